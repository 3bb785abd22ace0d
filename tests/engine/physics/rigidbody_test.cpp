// Rigid-body motion: force modes, gravity, constraints, drag, kinematic
// moves and interpolation.
#include "physics_fixture.h"

namespace physics_test {
namespace {

// Runs bodies through fixed steps and compares velocity and position with simple mechanics. A
// helper makes each dynamic body as a sphere with a given mass, and tests adjust it before
// stepping. Gravity is set to zero where it would blur the numbers. The expected values rest on a
// step of 0.02 seconds, so 50 steps make one second, and changes to a body are mostly followed by
// steps before its motion is read.
class BodyTest : public PhysicsTest {
protected:
    Rigidbody& Body(const Vector3& at, float mass = 1.0f) {
        SceneObject* o = Make("Body", at);
        auto& b = o->AddComponent<Rigidbody>();
        b.SetMass(mass);
        o->AddComponent<SphereCollider>();
        return b;
    }
};

TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
    Physics::SetGravity(Vector3::Zero());
    struct Case {
        ForceMode mode;
        float expected;  // x velocity after one step of a 2 kg body pushed with 10
    };
    // For 2 kg, a push of 10 and a step of 0.02, the x velocities are 0.1, 0.2, 5 and 10. Only
    // Force and Impulse divide by the mass, and only Force and Acceleration scale with the step.
    for (const Case& c : {Case{ForceMode::Force, 10.0f / 2.0f * kStep}, Case{ForceMode::Acceleration, 10.0f * kStep},
                          Case{ForceMode::Impulse, 10.0f / 2.0f}, Case{ForceMode::VelocityChange, 10.0f}}) {
        Rigidbody& b = Body(Vector3::Zero(), 2.0f);
        b.SetAngularDrag(0.0f);
        Steps(1);  // settle the settings
        b.AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(b.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        // Continuous modes last one step only.
        Steps(1);
        EXPECT_NEAR(b.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        // The next case puts its body at the origin too. The old one is destroyed and a step run
        // first, so that the two spheres do not meet and disturb the velocity.
        Object::Destroy(&b.sceneObject());
        Steps(1);
    }
}

TEST_F(BodyTest, GravityDragAndConstraints) {
    Rigidbody& falling = Body({0, 100, 0});
    Rigidbody& floating = Body({10, 100, 0});
    floating.SetUseGravity(false);
    Rigidbody& frozen = Body({20, 100, 0});
    frozen.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    Rigidbody& dragged = Body({30, 100, 0});
    dragged.SetDrag(5.0f);
    Steps(50);  // one second
    EXPECT_NEAR(falling.velocity().y, -9.81f, 0.02f);
    // The exact fall is 4.905, but stepping adds velocity before moving: 9.81 * 0.0004 * (1 + 2 +
    // ... + 50) is about 5.003. The tolerance of 0.15 leaves room for that difference of about
    // 0.1.
    EXPECT_NEAR(falling.position().y, 100.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_EQ(falling.transform().position(), falling.position());
    EXPECT_EQ(floating.position(), Vector3(10, 100, 0));
    EXPECT_NEAR(frozen.position().y, 100.0f, 1e-5f);
    frozen.SetVelocity({1, 5, 0});
    // The frozen y part is dropped by the setter itself, as no step runs before the read.
    EXPECT_EQ(frozen.velocity(), Vector3(1, 0, 0));
    // Near the terminal speed of about g / drag.
    EXPECT_GT(dragged.velocity().y, -2.2f);
    // Here g / drag is 9.81 / 5, about 1.96, which lies between the two bounds.
    EXPECT_LT(dragged.velocity().y, -1.9f);

    Physics::SetGravity({0, 0, 0});
    // Taken after gravity is switched off and before the steps, so any later change would come
    // from the steps.
    const float vy = falling.velocity().y;
    Steps(10);
    EXPECT_NEAR(falling.velocity().y, vy, 1e-4f);
}

TEST_F(BodyTest, TransformOfDynamicBodyTeleportsItAndInterpolationFollowsSteps) {
    Physics::SetGravity(Vector3::Zero());
    Rigidbody& b = Body(Vector3::Zero());
    b.SetVelocity({1, 0, 0});
    Steps(3);
    EXPECT_NEAR(b.position().x, 0.06f, 1e-5f);
    b.transform().SetPosition({5, 0, 0});
    Steps(1);
    // The teleport replaces the position but keeps the velocity, so one step at speed 1 leads from
    // 5 to 5.02.
    EXPECT_NEAR(b.position().x, 5.02f, 1e-5f);
    EXPECT_NEAR(b.velocity().x, 1.0f, 1e-5f);
    Steps(2);
    // Half a step after the last one: halfway between the last two poses.
    engine.Step(kStep * 0.5f);
    // The last two poses are 5.04 and 5.06. Half a step is too short to simulate another, so only
    // the interpolated position changes.
    EXPECT_NEAR(b.interpolatedPosition().x, 5.05f, 1e-4f);
    EXPECT_NEAR(b.position().x, 5.06f, 1e-5f);
}

TEST_F(BodyTest, KinematicMovePositionPushesDynamicBody) {
    Physics::SetGravity(Vector3::Zero());
    SceneObject* pusher = Make("Pusher", {-2, 0, 0});
    auto& kin = pusher->AddComponent<Rigidbody>();
    kin.SetIsKinematic(true);
    pusher->AddComponent<BoxCollider>();
    Rigidbody& ball = Body({0, 0, 0});
    Steps(1);
    for (int i = 1; i <= 40; ++i) {
        // Each target lies 0.05 beyond the last, so the box sweeps forward and meets the ball
        // instead of jumping past it. At 0.02 seconds a step, that is the speed of 2.5 checked
        // below.
        kin.MovePosition({-2.0f + 0.05f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(kin.velocity().x, 2.5f, 1e-3f);
    EXPECT_GT(ball.position().x, 0.9f);  // pushed ahead of the box face at 0.5
    EXPECT_GT(ball.velocity().x, 1.0f);
    EXPECT_EQ(kin.velocity().y, 0.0f);
}

TEST_F(BodyTest, BodyLeavingTheWorldKeepsItsVelocityAndItsCollidersTurnStatic) {
    Physics::SetGravity(Vector3::Zero());
    Rigidbody& b = Body(Vector3::Zero());
    b.SetVelocity({0, 0, 2});
    Steps(1);
    b.SetEnabled(false);  // a disabled body leaves the world: it stops, its collider stays as a static one
    Steps(1);
    EXPECT_NEAR(b.transform().position().z, 0.04f, 1e-5f);
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0.04f}, 0.1f));
    b.SetEnabled(true);
    b.sceneObject().SetActive(false);
    // The velocity survives both the disabling and the deactivation, so it can be read while the
    // object is inactive.
    EXPECT_EQ(b.velocity(), Vector3(0, 0, 2));
    b.sceneObject().SetActive(true);
    Steps(1);
    // One step at speed 2 adds 0.04 to the 0.04 reached before; the time spent disabled added
    // nothing.
    EXPECT_NEAR(b.position().z, 0.08f, 1e-5f);
    SceneObject& object = b.sceneObject();  // outlives the body destroyed here
    Object::Destroy(&b);
    Steps(2);
    // Read only after two steps have let the destruction take effect; from here on the object must
    // not move at all.
    const Vector3 at = object.transform().position();
    Steps(2);
    EXPECT_EQ(object.transform().position(), at);
}

}  // namespace
}  // namespace physics_test
