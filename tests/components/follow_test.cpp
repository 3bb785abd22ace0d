// The follow camera, the clamped drag rotation, labels over world points and
// the two-point line.
#include "components/follow.h"
#include "engine/media/media.h"
#include "engine/ui/ui.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

using namespace tuk;

class FollowTest : public Kit1Test {};

TEST_F(FollowTest, FollowSnapsOrSmoothsTowardsTargetPlusOffsetAndStaysWithoutTarget) {
    auto& follow = Make("Camera", {1, 2, 3})->AddComponent<TukSmoothCameraFollow>();
    EXPECT_FALSE(follow.SmoothFollow());
    EXPECT_FLOAT_EQ(follow.SmoothTime(), 0.5f);
    Frames(3);
    EXPECT_TRUE(Near(follow.transform().position(), {1, 2, 3}));  // no target

    SceneObject* target = Make("Target", {0, 0, 10});
    follow.SetTarget(&target->transform());
    follow.SetFollowOffset({0, 5, -5});
    Frames(1);
    // Without smoothing one frame is enough to reach the goal: (0, 0, 10) + (0, 5, -5) = (0, 5,
    // 5).
    EXPECT_TRUE(Near(follow.transform().position(), {0, 5, 5}));

    follow.SetSmoothFollow(true);
    // Moves the goal from z = 5 to z = 15. After one smoothed frame the camera must lie strictly
    // between the two, neither still in place nor already there.
    target->transform().SetPosition({0, 0, 20});
    Frames(1);
    const float firstStep = follow.transform().position().z;
    EXPECT_GT(firstStep, 5.0f);
    EXPECT_LT(firstStep, 15.0f);
    // 200 frames are 4 seconds, eight times the smooth time of 0.5, which is enough to settle
    // within the tolerance.
    Frames(200);
    EXPECT_TRUE(Near(follow.transform().position(), {0, 5, 15}, 1e-2f));

    Object::Destroy(target);
    Frames(1);
    // Taken once the destroyed target is gone, so the two frames after it show that the camera
    // holds its place instead of falling back to the offset or the origin.
    const Vector3 parked = follow.transform().position();
    Frames(2);
    EXPECT_TRUE(Near(follow.transform().position(), parked));
}

TEST_F(FollowTest, ClampAngleWrapsNegativeLimits) {
    struct Case {
        float angle, from, to, expected;
    };
    // Results lie between 0 and 360, so the lower limit -30 appears as 330. An angle of 300 stands
    // for -60, which is below -30 and becomes 330. An angle of -10 is within the limits and comes
    // back as 350, and 50 is cut to 40.
    const Case cases[] = {{-10, -30, 40, 350}, {300, -30, 40, 330}, {50, -30, 40, 40},
                          {20, -30, 40, 20},   {340, -30, 40, 340}, {-50, -30, 40, 330}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TukClampedObjectRotationWithTouchAndMouse::ClampAngle(c.angle, c.from, c.to), c.expected)
            << c.angle;
    }
}

TEST_F(FollowTest, DraggingTurnsWithinTheLimits) {
    SceneObject* object = Make("Turntable");
    auto& rotation = object->AddComponent<TukClampedObjectRotationWithTouchAndMouse>();
    rotation.minX = -30;
    rotation.maxX = 40;
    rotation.minY = -90;
    rotation.maxY = 90;
    Frames(1);
    // A drag right by 100 px: y grows by dt x 5 x 100 = 10 degrees per frame.
    input->MouseMove({100, 100});
    input->MouseButtonDown(0);
    // The press gets a frame of its own, so the next frame measures its drag from (100, 100).
    Frames(1);
    input->MouseMove({200, 100});
    Frames(1);
    EXPECT_NEAR(object->transform().eulerAngles().y, 10.0f, 1e-3f);
    // Up by 1000 px tilts back: x = 0 - 0.02 x 5 x 1000 = -100, wrapped 260, kept at 330.
    input->MouseMove({200, 1100});
    Frames(1);
    EXPECT_NEAR(object->transform().eulerAngles().x, 330.0f, 1e-2f);
    EXPECT_NEAR(object->transform().eulerAngles().z, 0.0f, 1e-3f);
    input->MouseButtonUp(0);
    // The release must be seen before the pointer moves again, otherwise the jump below would
    // still count as a drag.
    Frames(1);
    // If it still counted, 700 px would add 0.02 x 5 x 700 = 70 degrees to y. That makes 80,
    // inside the limit of 90, so clamping could not hide the mistake.
    input->MouseMove({900, 100});
    Frames(1);  // released: no turn
    EXPECT_NEAR(object->transform().eulerAngles().y, 10.0f, 1e-2f);
}

TEST_F(FollowTest, WithTheDefaultLimitsDraggingKeepsTheAnglesAtZero) {
    SceneObject* object = Make("Locked");
    // A roll that dragging does not preserve: the first frame of the press already brings z back
    // to 0 along with the other angles.
    object->transform().SetEulerAngles({0, 0, 15});
    object->AddComponent<TukClampedObjectRotationWithTouchAndMouse>();
    Frames(1);
    input->TouchDown(0, {100, 100});  // the first finger presses mouse button 0
    Frames(1);
    EXPECT_TRUE(Near(object->transform().eulerAngles(), {0, 0, 0}, 1e-3f));  // the press frame snaps
    for (Vector2 p : {Vector2(300, 100), Vector2(300, 400), Vector2(0, 0)}) {
        input->TouchMove(0, p);
        Frames(1);
        const Vector3 e = object->transform().eulerAngles();
        // Rounding can put an angle just below a full turn, so a value near 360 counts as zero
        // too.
        EXPECT_TRUE(std::fabs(e.x) < 1e-3f || std::fabs(e.x - 360) < 1e-3f) << e.x;
        EXPECT_TRUE(std::fabs(e.y) < 1e-3f || std::fabs(e.y - 360) < 1e-3f) << e.y;
    }
}

TEST_F(FollowTest, TheLabelFollowsItsWorldPointOnTheScreen) {
    SceneObject* camera = Make("Main Camera", {0, 0, -10});
    // The follower is given no camera and relies on the main one, which is found by this tag.
    camera->SetTag("MainCamera");
    auto& cam = camera->AddComponent<Camera>();
    SceneObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* labelObject = Make("Label", {}, &canvas->transform());
    labelObject->AddComponent<Label>();
    auto& follower = labelObject->AddComponent<TukTargetFollower>();
    SceneObject* target = Make("Target", {2, 1, 5});
    Frames(2);  // no target yet: one warning, nothing moves
    EXPECT_EQ(Warnings(), 1u) << Dump();

    follower.target = &target->transform();
    follower.offset = {0, 1, 0};
    // The second point is on the other side and farther away, so the label has to follow the
    // projection rather than a fixed shift.
    for (Vector3 at : {Vector3(2, 1, 5), Vector3(-3, 0, 20)}) {
        target->transform().SetPosition(at);
        Frames(1);
        // The offset is added in world space before projecting, so its size on the screen shrinks
        // with distance.
        const Vector3 screen = cam.WorldToScreenPoint(at + Vector3(0, 1, 0));
        const Vector2 shown = labelObject->GetComponent<UiRect>()->screenPosition();
        EXPECT_NEAR(shown.x, screen.x, 0.01f);
        EXPECT_NEAR(shown.y, screen.y, 0.01f);
    }
    Object::Destroy(camera);  // no main camera: it stays, no further warnings
    // The count stays at 1, the warning from before the target was set.
    Frames(3);
    EXPECT_EQ(Warnings(), 1u) << Dump();
}

TEST_F(FollowTest, TheLineHidesWhenItsTargetIsGoneAndReturnsWithANewOne) {
    SceneObject* start = Make("Start", {0, 1, 0});
    SceneObject* end = Make("End", {4, 1, 0});
    SceneObject* lineObject = Make("Line");
    auto& setter = lineObject->AddComponent<TukLineRendererSetter>();
    auto* line = lineObject->GetComponent<LineRenderer>();
    ASSERT_NE(line, nullptr);  // required and added
    setter.startPoint = &start->transform();
    setter.targetPoint = &end->transform();
    Frames(1);
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_TRUE(Near(line->GetPosition(0), {0, 1, 0}));
    EXPECT_TRUE(Near(line->GetPosition(1), {4, 1, 0}));

    Object::Destroy(end);
    Frames(2);
    // Hiding means dropping the positions to zero; the line component itself stays.
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_TRUE(setter.isTargetNulled());

    SceneObject* next = Make("Next", {0, 1, 6});
    setter.SetTarget(&next->transform());
    // SetTarget() restores both positions at once. The end point is checked only after a further
    // frame, which writes the new place.
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FALSE(setter.isTargetNulled());
    Frames(1);
    EXPECT_TRUE(Near(line->GetPosition(1), {0, 1, 6}));

    // Without a start point the line stays as it was, with one warning.
    Object::Destroy(start);
    Frames(3);
    // A missing start is treated differently from a missing target: the line keeps its two
    // positions instead of dropping to zero.
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(Warnings(), 1u) << Dump();
}

}  // namespace
}  // namespace kit1_test
