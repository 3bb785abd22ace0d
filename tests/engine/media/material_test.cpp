// Materials: per-renderer copies, the property bag, authored settings.
#include <gtest/gtest.h>

#include "engine/media/material.h"
#include "engine/media/renderer.h"
#include "media_fixture.h"

namespace {

using eng::Color;
using eng::Material;
using eng::MeshRenderer;
using eng::Ref;
using eng::SceneObject;
using media_test::MediaTest;

// Checks that a renderer makes private copies of shared materials on request, and that the
// property bag and authored fields read back what was put in. The first two tests share one green
// "Skin" among renderers, then compare pointers to tell copy from original and colours to see
// whether a write reached the wrong one. The other two work on materials alone, the last one
// filling its material from JSON through the type registry.
class MaterialTest : public MediaTest {
protected:
    Material* Skin() {
        Material* m = engine.CreateAsset<Material>();
        m->SetName("Skin");
        m->SetColor(Color::Green());
        // Stored even though it is 0: GetFloat also returns 0 for a name that was never set, so
        // only HasProperty can show that a copy carried the entry over.
        m->SetFloat("_Mode", 0.0f);
        return m;
    }
    MeshRenderer& Renderer(const char* name, Material* m) {
        MeshRenderer& r = SceneObject::Create(name)->AddComponent<MeshRenderer>();
        r.SetSharedMaterial(m);
        return r;
    }
};

TEST_F(MaterialTest, MaterialCopiesOnceAndLeavesTheSharedOneAlone) {
    Material* skin = Skin();
    MeshRenderer& a = Renderer("PartA", skin);
    MeshRenderer& b = Renderer("PartB", skin);

    Material* own = a.material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, skin);
    EXPECT_EQ(a.material(), own) << "the second call returns the same copy";
    EXPECT_EQ(own->name(), "Skin (Instance)");
    EXPECT_EQ(own->color(), Color::Green());
    EXPECT_FLOAT_EQ(own->GetFloat("_Mode"), 0.0f);
    EXPECT_TRUE(own->HasProperty("_Mode"));

    own->SetColor(Color::Red());
    EXPECT_EQ(skin->color(), Color::Green());
    // Copying is per renderer, so b still holds the original after a has made its copy.
    EXPECT_EQ(b.sharedMaterial(), skin);
    EXPECT_EQ(a.sharedMaterial(), own);  // the copy took the slot
    EXPECT_TRUE(a.OwnsInstance(own));

    // Assigning a shared material again: the next material() copies anew.
    a.SetMaterial(skin);
    Material* second = a.material();
    EXPECT_NE(second, skin);
    EXPECT_NE(second, own);
    // Green, not red: the new copy is taken from skin, so the write to the first copy does not
    // carry over.
    EXPECT_EQ(second->color(), Color::Green());
}

TEST_F(MaterialTest, MaterialsCopiesEverySlotAndCopiesDieWithTheRenderer) {
    Material* skin = Skin();
    Material* glass = engine.CreateAsset<Material>();
    MeshRenderer& r = Renderer("Window", skin);
    // The empty third slot must come back as null in its own place, so that indices still match
    // the slots.
    r.SetSharedMaterials({Ref<Material>(skin), Ref<Material>(glass), Ref<Material>()});
    std::vector<Material*> own = r.materials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_NE(own[0], skin);
    EXPECT_NE(own[1], glass);
    EXPECT_EQ(own[2], nullptr);
    EXPECT_EQ(r.materials(), own);

    // Taken before the destroy, because the raw pointer in own cannot be asked whether its object
    // still exists.
    Ref<Material> copy(own[0]);
    eng::Object::Destroy(&r.sceneObject());
    engine.Run(1);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(eng::IsAlive(skin));
}

TEST_F(MaterialTest, PropertyBagDefaultsAndTextures) {
    Material* m = engine.CreateAsset<Material>();
    EXPECT_TRUE(m->HasProperty("_Color"));
    EXPECT_TRUE(m->HasProperty("_MainTex"));
    EXPECT_FALSE(m->HasProperty("_BurnAmount"));
    EXPECT_FLOAT_EQ(m->GetFloat("_BurnAmount"), 0.0f);
    EXPECT_EQ(m->GetColor("_Color"), Color::White());
    EXPECT_EQ(m->GetTextureScale("_BumpMap"), eng::Vector2(1, 1));

    eng::Texture2D* bump = engine.CreateAsset<eng::Texture2D>(4, 4);
    m->SetTexture("_BumpMap", bump);
    m->SetTextureScale("_BumpMap", {2, 3});
    // "_Color" and color() are two ways to one value, so a write by name shows in the accessor.
    m->SetColor("_Color", Color::Blue());
    EXPECT_EQ(m->color(), Color::Blue());
    EXPECT_EQ(m->GetTexture("_BumpMap"), bump);
    EXPECT_EQ(m->GetTextureScale("_BumpMap"), eng::Vector2(2, 3));
    Material copy(*m);
    // The copy refers to the same texture object; the texture itself is not duplicated.
    EXPECT_EQ(copy.GetTexture("_BumpMap"), bump);
    EXPECT_EQ(copy.renderQueue(), Material::kGeometryQueue);
}

TEST_F(MaterialTest, AuthoredMaterialReadsItsFields) {
    Material* m = engine.CreateAsset<Material>();
    eng::Texture2D* tex = engine.CreateAsset<eng::Texture2D>(2, 2);
    media_test::TableContext ctx;
    // Must be filled before the read, since ResolveAsset throws for a path that is not in the
    // table.
    ctx.assets["Textures/Burn"] = tex;
    media_test::ReadSettings(*m, "Material", eng::Json::parse(R"({
        "shader": "Burn", "renderQueue": 3002, "color": "#FF0000",
        "mainTexture": "Textures/Burn",
        "floats": [{"name": "_BurnAmount", "value": 0.25}],
        "textures": [{"name": "_BumpMap", "texture": "Textures/Burn", "scale": [2, 2]}]})"),
                             ctx);
    EXPECT_EQ(m->shader(), "Burn");
    EXPECT_EQ(m->renderQueue(), 3002);
    EXPECT_EQ(m->color(), Color::Red());
    EXPECT_EQ(m->mainTexture(), tex);
    EXPECT_FLOAT_EQ(m->GetFloat("_BurnAmount"), 0.25f);
    EXPECT_EQ(m->GetTextureScale("_BumpMap"), eng::Vector2(2, 2));
}

}  // namespace
