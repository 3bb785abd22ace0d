// Engine-object extensions: get-or-add with destroyed components, nearest
// searches, the search at any cost, mesh extremes, layer masks, sprites,
// triggers, and the rigid-body and collider operations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/core.h"
#include "engine/media/animator.h"
#include "engine/media/mesh.h"
#include "engine/media/texture.h"
#include "engine/physics/physics.h"
#include "foundation/object_ext.h"
#include "foundation/physics_ext.h"

namespace {

using eng::SceneObject;
using eng::Vector3;
using tev::TevComponentExt;
using tev::TevSceneObjectExt;

// Exercises the extensions for scene objects, components, assets and physics against a live
// engine. Marker and Other are empty components that only give the lookups two distinct types to
// find or miss. Tests that need scene objects create them directly or through At, call the
// extension and then inspect the object itself. Where destruction matters, Step moves the engine
// on a frame, so that the state before and after it can be told apart.
class Marker : public eng::Component {};
class Other : public eng::Component {};

class ObjectExtTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so every test starts with its own
    // engine. As a member it exists before the test body creates any objects.
    eng::Engine engine;
    SceneObject* At(const char* name, const Vector3& position) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        return o;
    }
};

TEST_F(ObjectExtTest, GetOrAddComponentAddsWhenTheComponentIsMissingOrDestroyed) {
    SceneObject* o = SceneObject::Create("Holder");
    Other& self = o->AddComponent<Other>();

    Marker& added = TevComponentExt::GetOrAddComponent<Marker>(self);
    EXPECT_EQ(&TevComponentExt::GetOrAddComponent<Marker>(self), &added);  // live: returned, nothing added
    EXPECT_EQ(o->GetComponents<Marker>().size(), 1u);
    EXPECT_TRUE(TevComponentExt::HasComponent<Marker>(self));

    eng::Object::Destroy(&added);  // destroyed this frame: counts as absent
    EXPECT_FALSE(TevComponentExt::HasComponent<Marker>(self));
    Marker& fresh = TevComponentExt::GetOrAddComponent<Marker>(self);
    // The destroyed component must not be handed out again, even though its frame has not ended
    // yet.
    EXPECT_NE(&fresh, &added);
    // After the frame has passed, only the replacement may remain.
    engine.Step(0.02f);
    EXPECT_EQ(o->GetComponents<Marker>().size(), 1u);
    EXPECT_EQ(&TevSceneObjectExt::GetOrAddComponent<Marker>(*o), &fresh);

    // The null has a typed variable so that the component type can be deduced from the argument.
    Other* missing = nullptr;
    EXPECT_THROW(TevComponentExt::GetOrAddComponent<Marker>(missing), tev::NullReferenceException);
    EXPECT_THROW(TevSceneObjectExt::HasComponent<Marker>(static_cast<SceneObject*>(nullptr)),
                 tev::NullReferenceException);
}

TEST_F(ObjectExtTest, GetClosestSkipsMissingAndDestroyedElementsAndKeepsTheFirstOfATie) {
    Marker* far = &At("Far", {10, 0, 0})->AddComponent<Marker>();
    Marker* tieA = &At("TieA", {0, 2, 0})->AddComponent<Marker>();
    Marker* tieB = &At("TieB", {0, -2, 0})->AddComponent<Marker>();
    // At distance 0.5 this would beat the ties at 2, so the search gives the wrong answer if it
    // fails to skip destroyed elements.
    Marker* gone = &At("Gone", {0, 0, 0.5f})->AddComponent<Marker>();
    // Taken while the object is alive, so that the list can later hold a reference to something
    // destroyed.
    eng::Ref<Marker> goneRef(gone);
    eng::Object::Destroy(&gone->sceneObject());
    engine.Step(0.02f);

    const std::vector<eng::Ref<Marker>> refs = {goneRef, far, nullptr, tieA, tieB};
    // TieA and TieB are both 2 away from the origin; TieA wins because it comes first in the list.
    EXPECT_EQ(TevComponentExt::GetClosest(refs, Vector3::Zero()), tieA);
    EXPECT_EQ(TevComponentExt::GetClosest(std::vector<Marker*>{}, Vector3::Zero()), nullptr);
    EXPECT_EQ(TevComponentExt::GetClosest(std::vector<eng::Ref<Marker>>{goneRef, nullptr}, Vector3::Zero()), nullptr);
    // Measured from (9, 0, 0), Far is 1 away and TieB more than 9, so the given point decides and
    // not the origin.
    EXPECT_EQ(TevComponentExt::GetClosest(std::vector<Marker*>{far, tieB}, Vector3(9, 0, 0)), far);
}

TEST_F(ObjectExtTest, GetSoClosestCountsTheSourceItselfAndRefusesMissingElements) {
    Marker* src = &At("Src", {1, 0, 0})->AddComponent<Marker>();
    Marker* near = &At("Near", {2, 0, 0})->AddComponent<Marker>();
    Marker* far = &At("Far", {5, 0, 0})->AddComponent<Marker>();
    EXPECT_EQ(TevComponentExt::GetSoClosest(*src, std::vector<Marker*>{far, near}), near);
    // The source is at distance 0 from itself and so beats Near at distance 1. Callers that want
    // another object must leave the source out of the list.
    EXPECT_EQ(TevComponentExt::GetSoClosest(*src, std::vector<Marker*>{far, src, near}), src);
    EXPECT_EQ(TevComponentExt::GetSoClosest(*src, std::vector<Marker*>{}), nullptr);
    // A null element raises here, whereas GetClosest skips it.
    EXPECT_THROW(TevComponentExt::GetSoClosest(*src, std::vector<Marker*>{far, nullptr}), tev::NullReferenceException);
}

TEST_F(ObjectExtTest, GetComponentAtAnyCostSearchesDownThenUpThenAdds) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* mid = SceneObject::Create("Mid", &root->transform());
    SceneObject* leaf = SceneObject::Create("Leaf", &mid->transform());
    Marker& below = leaf->AddComponent<Marker>();
    EXPECT_EQ(&TevSceneObjectExt::GetComponentAtAnyCost<Marker>(*mid), &below);

    Other& above = root->AddComponent<Other>();
    // Leaf has nothing below it, so the search goes up past Mid and finds the component on Root.
    EXPECT_EQ(&TevSceneObjectExt::GetComponentAtAnyCost<Other>(*leaf), &above);

    leaf->SetActive(false);  // inactive objects are skipped by both searches
    // The only Marker sits on the inactive leaf, so both searches fail and a new one is added to
    // the object that was asked.
    Marker& added = TevSceneObjectExt::GetComponentAtAnyCost<Marker>(*mid);
    EXPECT_NE(&added, &below);
    EXPECT_EQ(&added.sceneObject(), mid);
}

TEST_F(ObjectExtTest, MeshExtremesMirrorTheTopAndRightVertices) {
    eng::Mesh* flat = engine.CreateAsset<eng::Mesh>();
    // All three vertices have y = 2, so the top vertex is a tie, and the first one is kept.
    flat->SetVertices({{1, 2, 3}, {4, 2, 5}, {-1, 2, 0}});
    EXPECT_EQ(tev::TevMeshExt::GetTopVertex(*flat), Vector3(1, 2, 3));
    // The bottom is the top vertex with y negated, not a vertex of the mesh: (1, 2, 3) becomes (1,
    // -2, 3).
    EXPECT_EQ(tev::TevMeshExt::GetBottomVertex(*flat), Vector3(1, -2, 3));
    EXPECT_EQ(tev::TevMeshExt::GetRightVertex(*flat), Vector3(4, 2, 5));
    // The same holds for left and right: (4, 2, 5) becomes (-4, 2, 5), although the mesh has a
    // vertex at x = -1.
    EXPECT_EQ(tev::TevMeshExt::GetLeftVertex(*flat), Vector3(-4, 2, 5));

    eng::Mesh* empty = engine.CreateAsset<eng::Mesh>();
    // Without vertices the top stays at negative infinity, and mirroring turns that into positive
    // infinity for the bottom. Callers have to expect non-finite results for an empty mesh.
    EXPECT_TRUE(std::isinf(tev::TevMeshExt::GetTopVertex(*empty).y));
    EXPECT_LT(tev::TevMeshExt::GetTopVertex(*empty).y, 0.0f);
    EXPECT_GT(tev::TevMeshExt::GetBottomVertex(*empty).y, 0.0f);
    EXPECT_LT(tev::TevMeshExt::GetRightVertex(*empty).x, 0.0f);
    EXPECT_GT(tev::TevMeshExt::GetLeftVertex(*empty).x, 0.0f);
}

TEST_F(ObjectExtTest, LayerMaskContainsTestsTheLayerModulo32) {
    const eng::LayerMask mask(0b10u);
    EXPECT_TRUE(tev::TevLayerMaskExt::Contains(mask, 1));
    // 33 modulo 32 is 1, the layer that is set in the mask.
    EXPECT_TRUE(tev::TevLayerMaskExt::Contains(mask, 33));
    EXPECT_FALSE(tev::TevLayerMaskExt::Contains(mask, 0));
    EXPECT_TRUE(tev::TevLayerMaskExt::Contains(eng::LayerMask(0x80000000u), 31));
    // -1 wraps to 31, the highest bit of the mask.
    EXPECT_TRUE(tev::TevLayerMaskExt::Contains(eng::LayerMask(0x80000000u), -1));
}

TEST_F(ObjectExtTest, ConvertToSpriteCoversTheTextureAtOneHundredPixelsPerUnit) {
    eng::Texture2D* texture = engine.CreateAsset<eng::Texture2D>(256, 128);
    eng::Sprite* sprite = tev::TevTexture2DExt::ConvertToSprite(*texture);
    ASSERT_NE(sprite, nullptr);
    // 256 pixels at 100 per unit are 2.56 units wide, and 128 pixels are 1.28 high.
    EXPECT_FLOAT_EQ(sprite->bounds().size().x, 2.56f);
    EXPECT_FLOAT_EQ(sprite->bounds().size().y, 1.28f);
    EXPECT_EQ(sprite->bounds().center, Vector3::Zero());
}

TEST_F(ObjectExtTest, ResetTriggersClearsEveryTriggerOnly) {
    auto& animator = SceneObject::Create("Anim")->AddComponent<eng::Animator>();
    animator.AddParameter("Eat", eng::AnimatorParameterType::Trigger);
    animator.AddParameter("Run", eng::AnimatorParameterType::Bool);
    animator.AddParameter("Die", eng::AnimatorParameterType::Trigger);
    animator.SetTrigger("Eat");
    animator.SetTrigger("Die");
    // Set to true so that a reset which also touched Bool parameters would be noticed below.
    animator.SetBool("Run", true);
    tev::TevAnimatorExt::ResetTriggers(animator);
    EXPECT_FALSE(animator.IsTriggerSet("Eat"));
    EXPECT_FALSE(animator.IsTriggerSet("Die"));
    EXPECT_TRUE(animator.GetBool("Run"));
}

TEST_F(ObjectExtTest, ThrowVelocityMeetsTheTargetAtEveryHeight) {
    const float g = 9.81f;
    const Vector3 level = tev::TevRigidbodyExt::ThrowVelocity({0, 0, 0}, {10, 0, 0}, 45.0f, g);
    // On level ground the speed is sqrt(g * d / sin(2 * angle)): sqrt(9.81 * 10 / 1) is about
    // 9.905, and at 45 degrees each component is that times 0.7071, about 7.004.
    EXPECT_NEAR(level.magnitude(), 9.905f, 0.001f);
    EXPECT_NEAR(level.x, 7.004f, 0.001f);
    EXPECT_NEAR(level.y, 7.004f, 0.001f);
    EXPECT_NEAR(level.z, 0.0f, 1e-6f);

    // The arc's height where it has covered the horizontal distance is the target's.
    for (const Vector3 target : {Vector3(10, 5, 0), Vector3(10, -5, 0), Vector3(3, 1, 4)}) {
        const Vector3 v = tev::TevRigidbodyExt::ThrowVelocity({0, 0, 0}, target, 45.0f, g);
        const float horizontalSpeed = std::sqrt(v.x * v.x + v.z * v.z);
        const float dist = std::sqrt(target.x * target.x + target.z * target.z);
        // The horizontal speed is constant, so this is the time at which the arc is above or below
        // the target. For (3, 1, 4) the distance is 5.
        const float t = dist / horizontalSpeed;
        EXPECT_NEAR(v.y * t - 0.5f * g * t * t, target.y, 1e-3f);
        EXPECT_NEAR(v.x * t, target.x, 1e-3f);
        EXPECT_NEAR(v.z * t, target.z, 1e-3f);
    }
    // No arc at that angle: no change instead of a non-finite velocity.
    EXPECT_EQ(tev::TevRigidbodyExt::ThrowVelocity({0, 0, 0}, {10, 0, 0}, 0.0f, g), Vector3::Zero());
    // Straight up, the throw never covers the 10 units to the target.
    EXPECT_EQ(tev::TevRigidbodyExt::ThrowVelocity({0, 0, 0}, {10, 0, 0}, 90.0f, g), Vector3::Zero());
    // A 45-degree line is only 1 high at distance 1, and gravity bends the arc below it, so a
    // height of 5 is out of reach.
    EXPECT_EQ(tev::TevRigidbodyExt::ThrowVelocity({0, 0, 0}, {1, 5, 0}, 45.0f, g), Vector3::Zero());
    // The target is directly overhead, so there is no horizontal distance to throw across.
    EXPECT_EQ(tev::TevRigidbodyExt::ThrowVelocity({0, 0, 0}, {0, 3, 0}, 45.0f, g), Vector3::Zero());
}

TEST_F(ObjectExtTest, RigidbodyThrowResetAndLock) {
    SceneObject* o = At("Ball", {0, 0, 0});
    auto& body = o->AddComponent<eng::Rigidbody>();
    // A velocity from before the throw shows that ThrowAt adds to it and does not replace it.
    body.SetVelocity({1, 0, 0});
    tev::TevRigidbodyExt::ThrowAt(body, {10, 0, 0}, 45.0f);
    const Vector3 expected =
        Vector3(1, 0, 0) +
        tev::TevRigidbodyExt::ThrowVelocity({0, 0, 0}, {10, 0, 0}, 45.0f, eng::Physics::gravity().magnitude());
    EXPECT_NEAR((body.velocity() - expected).magnitude(), 0.0f, 1e-3f);

    body.SetAngularVelocity({0, 2, 0});
    tev::TevRigidbodyExt::ResetVelocity(body);
    EXPECT_EQ(body.velocity(), Vector3::Zero());
    EXPECT_EQ(body.angularVelocity(), Vector3::Zero());
    tev::TevRigidbodyExt::Lock(body);
    EXPECT_EQ(body.constraints(), eng::RigidbodyConstraints::FreezeAll);
}

TEST_F(ObjectExtTest, CollidingBoundsIncludeTouchingFacesAndEmptyListsAreFalse) {
    auto& a = At("A", {0, 0, 0})->AddComponent<eng::BoxCollider>();
    // The centres are 1 apart, so the two boxes meet at x = 0.5 without overlapping, and that
    // already counts as colliding.
    auto& touching = At("B", {1, 0, 0})->AddComponent<eng::BoxCollider>();
    auto& apart = At("C", {3, 0, 0})->AddComponent<eng::BoxCollider>();
    using tev::TevColliderExt;
    EXPECT_TRUE(TevColliderExt::IsColliding(a, touching));
    EXPECT_FALSE(TevColliderExt::IsColliding(a, apart));
    std::vector<eng::Collider*> none;
    std::vector<eng::Collider*> some = {&apart, &touching};
    EXPECT_FALSE(TevColliderExt::IsColliding(a, none));
    EXPECT_FALSE(TevColliderExt::IsColliding(none, a));
    EXPECT_FALSE(TevColliderExt::IsColliding(none, some));
    // One colliding element is enough: C is apart from A, but B touches it.
    EXPECT_TRUE(TevColliderExt::IsColliding(a, some));
    EXPECT_TRUE(TevColliderExt::IsColliding(some, a));
    // The same collider is in both lists, and it is compared with itself like any other pair.
    EXPECT_TRUE(TevColliderExt::IsColliding(std::vector<eng::Collider*>{&apart}, some));  // apart meets itself
    // The null stands after a collider that does not meet A, so the search has to go on and reach
    // it.
    std::vector<eng::Collider*> holed = {&apart, nullptr};
    EXPECT_THROW(TevColliderExt::IsColliding(a, holed), tev::NullReferenceException);
    TevColliderExt::DisableCollisions(a);
    EXPECT_FALSE(a.enabled());
}

TEST_F(ObjectExtTest, RandomPointsLieInsideTheBoxInWorldSpace) {
    SceneObject* o = At("Box", {10, 0, 0});
    o->transform().SetLocalScale({2, 1, 1});
    auto& box = o->AddComponent<eng::BoxCollider>();
    box.size = {1, 2, 4};
    // The size and centre are local: x spans 1 * 2 = 2 around 10, so 9 to 11; y spans 2 around 1,
    // so 0 to 2; z spans 4 around 0, so -2 to 2.
    box.center = {0, 1, 0};
    eng::Random::InitState(3);
    for (int i = 0; i < 200; ++i) {
        const Vector3 p = tev::TevBoxColliderExt::GetRandomPoint(box);
        // The small margin allows for rounding in the change from local to world space.
        EXPECT_GE(p.x, 9.0f - 1e-4f);
        EXPECT_LE(p.x, 11.0f + 1e-4f);
        EXPECT_GE(p.y, 0.0f - 1e-4f);
        EXPECT_LE(p.y, 2.0f + 1e-4f);
        EXPECT_GE(p.z, -2.0f - 1e-4f);
        EXPECT_LE(p.z, 2.0f + 1e-4f);
    }
}

}  // namespace
