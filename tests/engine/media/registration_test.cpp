// Every media kind is registered under its name with its settings, so that
// scene files can author it.
#include <gtest/gtest.h>

#include "engine/data/registry.h"

namespace {

TEST(MediaRegistration, EveryKindRegistersWithItsFieldsAndNoBindErrors) {
    struct Case {
        const char* type;
        eng::TypeCategory category;
        std::vector<const char*> fields;
    };
    using C = eng::TypeCategory;
    const Case cases[] = {
        {"Animator", C::Component, {"parameters", "speed"}},
        {"ParticleSystem", C::Component, {"duration", "loop", "startColor", "emissionRate", "destroyWhenFinished",
                                          "light", "lightsEnabled"}},
        {"AudioSource", C::Component, {"clip", "volume", "loop", "playOnAwake"}},
        {"AudioClip", C::Asset, {"length"}},
        {"Light", C::Component, {"lightType", "color", "intensity", "range"}},
        {"Material", C::Asset, {"shader", "color", "mainTexture", "renderQueue", "floats", "textures"}},
        {"Texture2D", C::Asset, {}},
        {"Sprite", C::Asset, {"texture", "rect", "pivot", "pixelsPerUnit"}},
        {"Mesh", C::Asset, {"vertices", "triangles", "normals", "uv"}},
        {"MeshFilter", C::Component, {"mesh"}},
        {"MeshRenderer", C::Component, {"materials"}},
        {"SkinnedMeshRenderer", C::Component, {"materials", "mesh"}},
        {"LineRenderer", C::Component, {"materials", "positions", "startWidth", "endColor", "useWorldSpace"}},
        {"Projector", C::Component, {"orthographic", "orthographicSize", "material"}},
        {"Camera", C::Component, {"fieldOfView", "orthographic", "orthographicSize", "nearClipPlane"}},
        {"VirtualCamera", C::Component, {"priority", "follow", "lookAt", "amplitudeGain", "frequencyGain"}},
        {"CameraBrain", C::Component, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const eng::TypeInfo* info = eng::TypeRegistry::Instance().Find(c.type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->category, c.category);
        for (const char* f : c.fields) EXPECT_NE(info->FindField(f), nullptr) << f;
    }
    EXPECT_TRUE(eng::TypeRegistry::Instance().registrationErrors().empty());
}

}  // namespace
