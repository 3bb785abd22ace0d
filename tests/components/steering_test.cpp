// Steering controllers in all directions and horizontally, from axes, touch
// input and the on-screen joystick.
#include "components/steering.h"
#include "engine/ui/ui.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

using tuk::TukJoystickSteerController;
using tuk::TukSteerController;
using tuk::TukSteerMode;

// The controller does not move by itself in these tests: a step sets the frame time, then the test
// calls Steer and looks at the transform.
class SteeringTest : public Kit1Test {
protected:
    void SetUp() override {
        object = Make("Steered");
        steer = &object->AddComponent<TukSteerController>();
        Frames(1);
    }
    SceneObject* object = nullptr;
    TukSteerController* steer = nullptr;
};

TEST_F(SteeringTest, DefaultsAndOneStepPerMode) {
    EXPECT_EQ(steer->SteerMode(), TukSteerMode::AllDirections);
    EXPECT_EQ(steer->CurrentSpeed(), 0.0f);
    EXPECT_TRUE(steer->IsRotatable());
    EXPECT_EQ(steer->RotateSpeed(), 0.0f);

    // One Steer call from the origin, facing +z, with the settings before it and the pose expected
    // after it. The rows are filled by position, so the field order matters.
    struct Case {
        const char* name;
        TukSteerMode mode;
        bool rotatable;
        float speed, rotate, dt, h, v;
        Vector3 position;
        Vector3 forward;
    };
    // Moves are speed x time x axis: 5 x 0.1 x 1 = 0.5. In all directions the object faces its
    // movement at once, even with rotate speed 0. In horizontal mode it also runs forward by
    // itself: 2 x 0.5 = 1 along z with v at 0, and h adds 1 along x. Turning uses the rotate
    // speed: 180 x 0.5 = 90 degrees.
    const Case cases[] = {
        {"all directions, right", TukSteerMode::AllDirections, true, 5, 0, 0.1f, 1, 0, {0.5f, 0, 0}, {1, 0, 0}},
        {"all directions, not rotatable",
         TukSteerMode::AllDirections,
         false,
         5,
         0,
         0.1f,
         0,
         -1,
         {0, 0, -0.5f},
         {0, 0, 1}},
        {"all directions, at rest keeps facing",
         TukSteerMode::AllDirections,
         true,
         5,
         0,
         0.1f,
         0,
         0,
         {0, 0, 0},
         {0, 0, 1}},
        {"horizontal, sliding", TukSteerMode::Horizontal, false, 2, 0, 0.5f, 1, 0, {1, 0, 1}, {0, 0, 1}},
        {"horizontal, turning 90", TukSteerMode::Horizontal, true, 0, 180, 0.5f, 1, 0, {0, 0, 0}, {1, 0, 0}},
        {"vertical does nothing", TukSteerMode::Vertical, true, 5, 90, 0.5f, 1, 1, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one object, so the pose left by the previous row is cleared first.
        object->transform().SetPositionAndRotation(Vector3::Zero(), Quaternion::Identity());
        steer->SetSteerMode(c.mode);
        steer->SetIsRotatable(c.rotatable);
        steer->SetCurrentSpeed(c.speed);
        steer->SetRotateSpeed(c.rotate);
        // The step comes before Steer because the distance and the turn are scaled by the length
        // of the current frame.
        engine.Step(c.dt);
        steer->Steer(c.h, c.v);
        EXPECT_TRUE(Near(object->transform().position(), c.position));
        EXPECT_TRUE(Near(object->transform().forward(), c.forward));
    }
}

TEST_F(SteeringTest, HorizontalModeTakesTheTouchAxisUnlessItIsZero) {
    steer->SetSteerMode(TukSteerMode::Horizontal);
    // Without turning, the local x axis stays on world x. With speed 1, the change in x is then
    // the axis value times the frame time, and the forward run along z does not disturb it.
    steer->SetIsRotatable(false);
    steer->SetCurrentSpeed(1);
    // A finger moving 20 px right at 0.02 s per frame: 20 x 0.02 x 3 = 1.2, clamped to 1.
    // Moving 6.667 px: 0.4.
    input->TouchDown(0, {100, 100});
    // The touch needs a frame at its starting point, so that the next frame sees a movement of 20
    // / 3 px: 6.667 x 0.02 x 3 = 0.4.
    Frames(1);
    input->TouchMove(0, {100.0f + 20.0f / 3.0f, 100});
    Frames(1);
    const Vector3 before = object->transform().position();
    steer->Steer(0.9f, 0);  // the caller's 0.9 is ignored for the touch's 0.4
    EXPECT_NEAR(object->transform().position().x - before.x, 0.4f * kFrame, 1e-5f);

    Frames(1);  // the finger rests: axis 0, the caller's value counts
    const Vector3 rest = object->transform().position();
    steer->Steer(0.7f, 0);
    EXPECT_NEAR(object->transform().position().x - rest.x, 0.7f * kFrame, 1e-5f);
}

TEST_F(SteeringTest, JoystickSteeringFindsTheScenesJoystickAgainAfterItIsGone) {
    auto& joystickSteer = Make("Joystick steered")->AddComponent<TukJoystickSteerController>();
    joystickSteer.SetCurrentSpeed(10);
    Frames(1);
    joystickSteer.Steer();  // no joystick: nothing, one warning
    // The second call also finds no joystick but must not add a second warning.
    joystickSteer.Steer();
    EXPECT_EQ(Warnings(), 1u) << Dump();
    EXPECT_TRUE(Near(joystickSteer.transform().position(), Vector3::Zero()));

    SceneObject* first = Make("Stick A");
    first->AddComponent<Joystick>().SetDirectionForTest({1, 0});
    Frames(1);
    joystickSteer.Steer();
    // The stick's x drives world x, and below its y drives world z.
    EXPECT_TRUE(Near(joystickSteer.transform().position(), {10 * kFrame, 0, 0}));

    // The destroyed stick goes away with the next frame, which also readies the new one, so Steer
    // is called only after it.
    Object::Destroy(first);
    Make("Stick B")->AddComponent<Joystick>().SetDirectionForTest({0, 1});
    Frames(1);
    joystickSteer.Steer();
    // The moves add up: x stays from the first stick and z comes from the second. Had the first
    // direction still been used, x would be 20 x kFrame and z 0.
    EXPECT_TRUE(Near(joystickSteer.transform().position(), {10 * kFrame, 0, 10 * kFrame}));
}

}  // namespace
}  // namespace kit1_test
