// Touch axes and swipe detectors over the engine's touches, mouse and UI
// pointer test.
//
// Positions are screen pixels (x right, y up), times seconds.
//
// - TevInputUtil turns the first finger's movement of the frame into a
//   steering axis value in [-1, 1] (0 without a touch or without movement
//   along the axis). The value is |movement| x the touch's delta time x the
//   sign of the axis component x a speed, so it depends on the frame rate.
// - TevSwipeDetector raises one OnSwipe per touch: the vector from the end
//   back to the start (a swipe to the right has a negative x) and the
//   seconds it took. A touch that begins over UI raises nothing.
// - TevDirectionalSwipeDetector raises OnSwipe with one of four directions
//   each time the finger has moved more than minDistanceForSwipe along an
//   axis from the last anchor (or only at release). In the record,
//   StartPosition is the finger's latest position and EndPosition the anchor.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/data/enum_names.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class TevInputUtil {
public:
    // The first touch's horizontal axis value, clamped to [-1, 1]; 0 with no
    // touch, no horizontal movement or no movement at all.
    static float GetCrossPlatformHorizontalAxis(float steeringSpeedForMobile);
    // The same for the vertical axis.
    static float GetCrossPlatformVerticalAxis(float steeringSpeedForMobile);
    // Unclamped: |deltaPosition| x deltaTime x sign(deltaPosition.x) x speed
    // (sign -1 only when x is negative).
    static float ConvertTouchToAxisX(const eng::Touch& touch, float steeringSpeedForMobile);
    static float ConvertTouchToAxisY(const eng::Touch& touch, float steeringSpeedForMobile);
};

enum class TevSwipeDirection : int { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// One detected directional swipe. StartPosition holds the finger's latest
// position and EndPosition the anchor it was measured from (kept so for the
// callers that read them this way).
struct TevSwipeData {
    TevSwipeDirection Direction = TevSwipeDirection::None;
    eng::Vector2 EndPosition;
    eng::Vector2 StartPosition;
};

class TevSwipeDetector : public eng::Component {
public:
    // A touch began outside UI: its position.
    eng::Event<eng::Vector2> OnSwipeStarted;
    // A touch ended: start minus end position, and the seconds it lasted.
    eng::Event<eng::Vector2, float> OnSwipe;
    // A mouse drag goes on (the mouse protocol only).
    eng::Event<eng::Vector2, float> OnSwipeUpdate;

    bool isTouchUI() const { return isTouchUI_; }
    float touchTimeStart() const { return touchTimeStart_; }
    eng::Vector2 startPos() const { return startPos_; }

    // Runs the touch protocol (the mouse protocol is not run by the hook).
    void OnFrame() override;

    std::string TypeName() const override { return "tev::TevSwipeDetector"; }

    // The mouse protocol and the ray test, kept for derived detectors and tests.
    void MouseDetectionForTest() { MouseDetection(); }
    bool IsHitSceneObjectOnPositionForTest(const eng::Vector2& position) const {
        return IsHitSceneObjectOnPosition(position);
    }

private:
    void TouchDetection();
    void MouseDetection();
    // A physics ray from the main camera through the point hits this
    // component's own object first.
    bool IsHitSceneObjectOnPosition(const eng::Vector2& position) const;

    bool isTouchUI_ = false;
    float touchTimeStart_ = 0.0f;
    eng::Vector2 startPos_;
};

class TevDirectionalSwipeDetector : public eng::Component {
public:
    bool detectSwipeOnlyAfterRelease = false;
    float minDistanceForSwipe = 20.0f;

    eng::Event<const TevSwipeData&> OnSwipe;

    eng::Vector2 fingerDownPosition() const { return fingerDownPosition_; }
    eng::Vector2 fingerUpPosition() const { return fingerUpPosition_; }

    void OnFrame() override;

    std::string TypeName() const override { return "tev::TevDirectionalSwipeDetector"; }
    static void Bind(eng::TypeBinder<TevDirectionalSwipeDetector>& b);

protected:
    // Raises OnSwipe with {direction, StartPosition = latest, EndPosition = anchor}.
    virtual void InvokeOnSwipe(TevSwipeDirection direction);

private:
    void DetectSwipe();
    bool IsSwipeAvailable() const;
    bool IsVerticalSwipe() const;
    float VerticalMovementDistance() const;
    float HorizontalMovementDistance() const;

    eng::Vector2 fingerDownPosition_;
    eng::Vector2 fingerUpPosition_;
};

}  // namespace tev

ENG_ENUM_NAMES(tev::TevSwipeDirection, "None", "Up", "Down", "Left", "Right")
