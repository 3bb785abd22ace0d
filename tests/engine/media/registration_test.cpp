// Every media kind is registered under its name with its settings, so that
// scene files can author it.
#include <gtest/gtest.h>

#include "engine/data/registry.h"

namespace {

// Checks that the registry knows the media types by name, category and fields, and that a prefab
// written with such fields works as a self-removing effect. The first test walks a table and asks
// only the registry, without an engine. The second parses JSON into a prefab, instantiates it,
// plays the root system with its children and runs frames until the copy is gone.
TEST(MediaRegistration, EveryKindRegistersWithItsFieldsAndNoBindErrors) {
    struct Case {
        const char* type;
        eng::TypeCategory category;
        // Names the type must have at least; further fields do not fail the test. With an empty
        // list, as for Texture2D, only the name and category are checked.
        std::vector<const char*> fields;
    };
    using C = eng::TypeCategory;
    const Case cases[] = {
        {"Animator", C::Component, {"parameters", "speed"}},
        {"ParticleSystem",
         C::Component,
         {"duration", "loop", "startColor", "emissionRate", "destroyWhenFinished", "light", "lightsEnabled"}},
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
        // An ASSERT leaves the whole test, so the types after the first missing one are not looked
        // at in that run.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->category, c.category);
        for (const char* f : c.fields) EXPECT_NE(info->FindField(f), nullptr) << f;
    }
    // Asked once for the registry as a whole, not per table row.
    EXPECT_TRUE(eng::TypeRegistry::Instance().registrationErrors().empty());
}

}  // namespace

#include "engine/data/prefab.h"
#include "engine/media/media.h"

namespace {

// The way the game spawns an effect: a template whose root carries a particle
// system, copied at a point and played with its children.
TEST(MediaTemplates, EffectCopyPlaysWithItsChildrenAndRemovesItself) {
    // Declared first so that it is destroyed last, after the reference to the copy below.
    eng::Engine engine;
    std::string error;
    eng::Prefab* effect = eng::Prefab::FromJson(eng::Json::parse(R"({
        "name": "HumanDead",
        "components": [
            {"type": "ParticleSystem", "playOnAwake": false, "loop": false, "duration": 0.5,
             "startLifetime": 0.25, "burstCount": 8, "emissionRate": 0, "destroyWhenFinished": true,
             "lightsEnabled": true, "light": "HumanDead/Glow", "lightRatio": 0.5},
            {"type": "MeshFilter", "mesh": "builtin/Sphere"},
            {"type": "MeshRenderer"}],
        "children": [
            {"name": "Glow", "components": [{"type": "Light", "lightType": "Point", "range": 3}]},
            {"name": "Sparks", "components": [
                {"type": "ParticleSystem", "playOnAwake": false, "loop": false, "duration": 1,
                 "startLifetime": 0.25, "emissionRate": 20}]}]})"),
                                                "HumanDead", &error);
    ASSERT_NE(effect, nullptr) << error;

    eng::SceneObject* copy = eng::Instantiate(*effect, eng::Vector3(1, 0, 2), eng::Quaternion::Identity());
    ASSERT_NE(copy, nullptr);
    // Taken while the copy exists; after the run the raw pointer may dangle, and only the Ref can
    // tell.
    eng::Ref<eng::SceneObject> alive(copy);
    auto* root = copy->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->lights().light.get(), nullptr);
    EXPECT_EQ(root->lights().light->sceneObject().name(), "Glow") << "the reference points into the copy";
    // The name alone would also fit the template's own Glow; the parent proves that this light
    // belongs to the copy.
    EXPECT_EQ(root->lights().light->sceneObject().transform().parent(), &copy->transform());
    EXPECT_EQ(copy->GetComponent<eng::MeshFilter>()->sharedMesh(), eng::Mesh::Primitive(eng::PrimitiveType::Sphere));

    root->Play(true);
    // With an emission rate of 0 the burst of 8 is all the root has, and the child's particles are
    // not counted here.
    EXPECT_EQ(root->particleCount(), 8);
    // Particles start where the copy was placed, not at the template's origin.
    EXPECT_EQ(root->particles()[0].position, eng::Vector3(1, 0, 2));
    engine.Run(30, 0.05f);  // 1.5 s: the child emits for 1 s, its particles live 0.25 s
    // The root alone would be done at 0.5 + 0.25 = 0.75 s, but it waits for the child, which ends
    // at about 1 + 0.25 = 1.25 s. The run of 1.5 s leaves some five frames to spare.
    EXPECT_FALSE(alive);
}

}  // namespace
