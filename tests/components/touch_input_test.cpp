// Touch axes from scripted finger moves, swipes and directional swipes.
#include <vector>

#include "components/touch_input.h"
#include "engine/input/scripted_input_driver.h"
#include "engine/media/media.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

using tev::TevDirectionalSwipeDetector;
using tev::TevInputUtil;
using tev::TevSwipeData;
using tev::TevSwipeDetector;
using tev::TevSwipeDirection;

// Checks how finger and mouse input turns into axis values, swipes and directional swipes. Tests
// script events on the fixture's input and then advance frames of 0.02 s, so the phases of a touch
// reach the components in separate frames. Listeners append what the detectors raise to vectors or
// counters, which the assertions read afterwards. The directional tests share a fixture that holds
// one detector and its recorded swipes.
class TouchInputTest : public Kit1Test {};

TEST_F(TouchInputTest, AxesFollowTheFirstFingersMoveLengthDeltaTimeAndSign) {
    // Both axes use the length of the whole move, and each takes only its sign from its own
    // component. A move of (3, 4) has length 5, so both axes give 5 * 3 * 0.02 = 0.3, while a
    // component of 0 gives 0. The 40 px move would give 2.4 and is limited to 1.
    struct Case {
        Vector2 move;
        float horizontal;
        float vertical;
    };
    // Frames of 0.02 s: the touch's delta time is 0.02; speed 3.
    const std::vector<Case> cases = {
        {{10, 0}, 0.6f, 0.0f}, {{40, 0}, 1.0f, 0.0f}, {{-10, 0}, -0.6f, 0.0f},
        {{0, 10}, 0.0f, 0.6f}, {{3, 4}, 0.3f, 0.3f},  {{-3, -4}, -0.3f, -0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move.x << ", " << c.move.y);
        input->TouchDown(0, {200, 300});
        Frames(1);
        input->TouchMove(0, Vector2(200, 300) + c.move);
        Frames(1);
        EXPECT_NEAR(TevInputUtil::GetCrossPlatformHorizontalAxis(3), c.horizontal, 1e-4f);
        EXPECT_NEAR(TevInputUtil::GetCrossPlatformVerticalAxis(3), c.vertical, 1e-4f);
        input->TouchUp(0, Vector2(200, 300) + c.move);
        // The first frame delivers the release and the second passes without a touch, so the next
        // case starts with a new finger.
        Frames(2);
    }
    // The unclamped value of the 40 px move.
    Touch fast;
    // A touch filled in by hand needs no frames. Getting 2.4 here and 1 above shows that the limit
    // is applied by the axis getters and not by the conversion.
    fast.deltaPosition = {40, 0};
    fast.deltaTime = 0.02f;
    EXPECT_NEAR(TevInputUtil::ConvertTouchToAxisX(fast, 3), 2.4f, 1e-4f);
}

TEST_F(TouchInputTest, AxesAreZeroWithoutATouchOrWithoutMovement) {
    Frames(1);
    EXPECT_EQ(TevInputUtil::GetCrossPlatformHorizontalAxis(3), 0.0f);
    input->TouchDown(0, {100, 100});
    Frames(1);
    EXPECT_EQ(TevInputUtil::GetCrossPlatformHorizontalAxis(3), 0.0f);  // began, no movement
    Frames(1);
    EXPECT_EQ(TevInputUtil::GetCrossPlatformVerticalAxis(3), 0.0f);  // stationary
}

TEST_F(TouchInputTest, SwipeReportsStartMinusEndAndItsDuration) {
    auto& detector = Make("Swipe")->AddComponent<TevSwipeDetector>();
    std::vector<Vector2> started;
    std::vector<std::pair<Vector2, float>> swipes;
    detector.OnSwipeStarted.Add([&](Vector2 p) { started.push_back(p); });
    detector.OnSwipe.Add([&](Vector2 v, float s) { swipes.emplace_back(v, s); });
    Frames(1);

    input->TouchDown(0, {100, 200});
    Frames(1);
    // The start is raised in the frame the finger goes down, before any movement.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], Vector2(100, 200));
    Frames(11);  // 0.22 s later
    input->TouchMove(0, {300, 210});
    Frames(1);
    input->TouchUp(0, {300, 210});
    Frames(1);  // ended: 13 frames of 0.02 s after the start is 0.26 s; 12 is 0.24
    ASSERT_EQ(swipes.size(), 1u);
    // Start minus end: (100, 200) - (300, 210) = (-200, -10), so a swipe to the right has a
    // negative x.
    EXPECT_EQ(swipes[0].first, Vector2(-200, -10));
    EXPECT_NEAR(swipes[0].second, 0.26f, 1e-4f);
}

TEST_F(TouchInputTest, ATouchThatBeginsOverUiRaisesNothing) {
    // A full-screen image on a canvas covers every point.
    SceneObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* panel = Make("Panel", {}, &canvas->transform());
    panel->AddComponent<Image>();
    panel->GetComponent<UiRect>()->SetFullScreen();

    auto& detector = Make("Swipe")->AddComponent<TevSwipeDetector>();
    // One counter serves both events, so zero proves that neither the start nor the swipe was
    // raised.
    int raised = 0;
    detector.OnSwipeStarted.Add([&](Vector2) { ++raised; });
    detector.OnSwipe.Add([&](Vector2, float) { ++raised; });
    Frames(1);
    input->TouchDown(0, {100, 200});
    Frames(1);
    EXPECT_TRUE(detector.isTouchUI());
    // The same path is used again below without the panel, which leaves the UI as the only
    // difference between the two touches.
    input->TouchUp(0, {300, 200});
    Frames(2);
    EXPECT_EQ(raised, 0);

    // Without the UI the next touch counts again.
    panel->SetActive(false);
    input->TouchDown(0, {100, 200});
    Frames(1);
    input->TouchUp(0, {300, 200});
    Frames(1);
    // The flag is decided anew for the second touch and must not stay set from the covered one.
    EXPECT_FALSE(detector.isTouchUI());
    // One start and one swipe, both from the second touch.
    EXPECT_EQ(raised, 2);
}

TEST_F(TouchInputTest, MouseProtocolUpdatesWhileHeldAndSwipesOnRelease) {
    auto& detector = Make("Swipe")->AddComponent<TevSwipeDetector>();
    std::vector<Vector2> updates, swipes;
    detector.OnSwipeUpdate.Add([&](Vector2 v, float) { updates.push_back(v); });
    detector.OnSwipe.Add([&](Vector2 v, float) { swipes.push_back(v); });
    // The pointer is placed before the press, which makes (50, 50) the point that later vectors
    // are measured from.
    input->MouseMove({50, 50});
    input->MouseButtonDown(0);
    Frames(1);
    // The mouse path is run by hand, once after each frame, so that every call sees the button
    // state of its own frame.
    detector.MouseDetectionForTest();
    input->MouseMove({80, 50});
    Frames(1);
    detector.MouseDetectionForTest();
    input->MouseButtonUp(0);
    Frames(1);
    detector.MouseDetectionForTest();
    // Three calls give two updates, because the release raises the swipe and no further update.
    ASSERT_EQ(updates.size(), 2u);  // the press frame included
    EXPECT_EQ(updates[0], Vector2(0, 0));
    // Start minus current position: 50 - 80 = -30.
    EXPECT_EQ(updates[1], Vector2(-30, 0));
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0], Vector2(-30, 0));
}

// Holds one directional detector and records each swipe it raises, in order. The listener only
// appends, so a test that drags more than once has to clear the list in between.
class DirectionalSwipeTest : public Kit1Test {
protected:
    TevDirectionalSwipeDetector* detector = nullptr;
    std::vector<TevSwipeData> swipes;

    void SetUp() override {
        detector = &Make("Directional")->AddComponent<TevDirectionalSwipeDetector>();
        detector->OnSwipe.Add([this](const TevSwipeData& d) { swipes.push_back(d); });
        Frames(1);
    }
    // A drag in one move from (200, 200) by `by`, then a release there.
    void Drag(Vector2 by) {
        input->TouchDown(0, {200, 200});
        Frames(1);
        input->TouchMove(0, Vector2(200, 200) + by);
        // The move is seen a frame before the release. A long enough drag therefore swipes during
        // the move, and the release at the same point adds nothing.
        Frames(1);
        input->TouchUp(0, Vector2(200, 200) + by);
        Frames(2);
    }
};

TEST_F(DirectionalSwipeTest, DirectionFromTheLongerAxisBeyondTheMinimumDistance) {
    struct Case {
        Vector2 drag;
        // Empty where the drag must not raise a swipe.
        std::vector<TevSwipeDirection> expected;
    };
    const std::vector<Case> cases = {
        {{20, 0}, {}},  // exactly the minimum: nothing
        {{0, 21}, {TevSwipeDirection::Up}},
        {{0, -21}, {TevSwipeDirection::Down}},
        {{30, -30}, {TevSwipeDirection::Right}},  // a tie counts as horizontal
        {{-25, 40}, {TevSwipeDirection::Up}},
        {{-21, 5}, {TevSwipeDirection::Left}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << ", " << c.drag.y);
        swipes.clear();
        Drag(c.drag);
        // The sizes must match before the loop below indexes the expected list by the swipes'
        // positions.
        ASSERT_EQ(swipes.size(), c.expected.size());
        for (std::size_t i = 0; i < swipes.size(); ++i) EXPECT_EQ(swipes[i].Direction, c.expected[i]);
    }
}

TEST_F(DirectionalSwipeTest, TheRecordHoldsTheLatestPositionAsStartAndTheAnchorAsEnd) {
    Drag({0, 30});
    ASSERT_EQ(swipes.size(), 1u);
    // Start is where the finger is now (200 + 30 = 230) and end is where it went down, so the
    // travel of the finger is start minus end, here (0, 30).
    EXPECT_EQ(swipes[0].StartPosition, Vector2(200, 230));
    EXPECT_EQ(swipes[0].EndPosition, Vector2(200, 200));
}

TEST_F(DirectionalSwipeTest, ASlowDragSwipesSeveralTimesOrOnceAtReleaseWhenAsked) {
    const auto slowLeftDrag = [this] {
        input->TouchDown(0, {300, 300});
        Frames(1);
        // At 1 px a frame the distance first exceeds the minimum of 20 at 21 px. Each swipe then
        // moves the anchor to the current position, so the next one needs another 21 px: 300, 279,
        // 258, 237.
        for (int px = 1; px <= 65; ++px) {
            input->TouchMove(0, {300.0f - static_cast<float>(px), 300});
            Frames(1);
        }
        input->TouchUp(0, {235, 300});
        Frames(2);
    };
    slowLeftDrag();
    ASSERT_EQ(swipes.size(), 3u);
    for (const TevSwipeData& s : swipes) EXPECT_EQ(s.Direction, TevSwipeDirection::Left);
    EXPECT_EQ(swipes[0].StartPosition, Vector2(279, 300));  // 21 px
    EXPECT_EQ(swipes[1].StartPosition, Vector2(258, 300));  // 42 px
    EXPECT_EQ(swipes[2].StartPosition, Vector2(237, 300));  // 63 px; 2 px more at release is too little

    swipes.clear();
    // With this set, moves raise nothing and leave the anchor alone. The release then compares 235
    // with 300 and raises a single swipe for the whole 65 px.
    detector->detectSwipeOnlyAfterRelease = true;
    slowLeftDrag();
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0].Direction, TevSwipeDirection::Left);
    EXPECT_EQ(swipes[0].EndPosition, Vector2(300, 300));
}

TEST_F(DirectionalSwipeTest, AScriptedDragSwipesFromTheScriptFile) {
    // 60 px up over frames 10 to 15 (12 px a frame), released in frame 16.
    auto script = ScriptedInputDriver::Parse("frames 10-15: touch 3 drag 100 100 -> 100 160\n", "swipe.input");
    ASSERT_NE(script, nullptr);
    Input::AddDriver(script);
    // The finger passes y = 100, 112, 124, 136, 148, 160. At 124 it is 24 px from the anchor and
    // swipes, the anchor moves there, and 148 is the next point more than 20 px away. Twenty
    // frames run past the release.
    Frames(20);
    ASSERT_EQ(swipes.size(), 2u);  // at 24 and 48 px; the last 12 px are too few
    EXPECT_EQ(swipes[0].Direction, TevSwipeDirection::Up);
    EXPECT_EQ(swipes[1].StartPosition, Vector2(100, 148));
}

TEST_F(TouchInputTest, TheRayTestHitsOnlyTheDetectorsOwnObject) {
    SceneObject* camera = Make("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    SceneObject* box = Make("Box", {0, 0, 5});
    box->AddComponent<BoxCollider>();
    auto& detector = box->AddComponent<TevSwipeDetector>();
    // This detector lies on the same central ray but behind the box and without a collider, so the
    // ray hits the box and not its object.
    auto& elsewhere = Make("Elsewhere", {0, 0, 20})->AddComponent<TevSwipeDetector>();
    Frames(1);
    // The camera sits at the origin, so the ray through the middle of the screen runs straight to
    // the box at z = 5, while (5, 5) is near a corner and misses it.
    const Vector2 centre(Screen::width() / 2.0f, Screen::height() / 2.0f);
    EXPECT_TRUE(detector.IsHitSceneObjectOnPositionForTest(centre));
    EXPECT_FALSE(detector.IsHitSceneObjectOnPositionForTest({5, 5}));
    EXPECT_FALSE(elsewhere.IsHitSceneObjectOnPositionForTest(centre));
}

}  // namespace
}  // namespace kit1_test
