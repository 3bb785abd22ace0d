/*
 * Turns touches and mouse drags into steering values and swipe events. The axis functions keep no
 * state and read the first touch afresh. The two detectors are polled once per frame and remember
 * where a gesture began, so the press has to be seen before a later move or release means
 * anything. One reports the whole drag as a vector with its duration, the other a direction
 * measured from an anchor that moves on after each report.
 */
#include "components/touch_input.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/media/camera.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_pointer.h"

namespace tev {

namespace {

// The signed axis value of one touch: the whole movement's length, the
// touch's own delta time, the sign of one component and the speed.
float TouchAxis(const eng::Touch& touch, float component, float speed) {
    // The component gives only the sign; the size is the whole movement's length. A delta of (-3,
    // 4) over 0.02 s at speed 3 gives 5 x 0.02 x 3 = 0.3, so x yields -0.3 and y yields 0.3.
    const float sign = component < 0.0f ? -1.0f : 1.0f;
    return touch.deltaPosition.magnitude() * touch.deltaTime * sign * speed;
}

}  // namespace

float TevInputUtil::GetCrossPlatformHorizontalAxis(float steeringSpeedForMobile) {
    if (eng::Input::touchCount() == 0) return 0.0f;
    const eng::Touch touch = eng::Input::GetTouch(0);
    // A purely vertical movement still has a length, and a zero component counts as positive in
    // TouchAxis, so without this test it would steer to the right.
    if (touch.deltaPosition.x == 0.0f) return 0.0f;
    if (touch.deltaPosition.magnitude() == 0.0f) return 0.0f;
    return eng::Mathf::Clamp(ConvertTouchToAxisX(touch, steeringSpeedForMobile), -1.0f, 1.0f);
}

float TevInputUtil::GetCrossPlatformVerticalAxis(float steeringSpeedForMobile) {
    if (eng::Input::touchCount() == 0) return 0.0f;
    const eng::Touch touch = eng::Input::GetTouch(0);
    if (touch.deltaPosition.y == 0.0f) return 0.0f;
    if (touch.deltaPosition.magnitude() == 0.0f) return 0.0f;
    return eng::Mathf::Clamp(ConvertTouchToAxisY(touch, steeringSpeedForMobile), -1.0f, 1.0f);
}

float TevInputUtil::ConvertTouchToAxisX(const eng::Touch& touch, float steeringSpeedForMobile) {
    return TouchAxis(touch, touch.deltaPosition.x, steeringSpeedForMobile);
}

float TevInputUtil::ConvertTouchToAxisY(const eng::Touch& touch, float steeringSpeedForMobile) {
    return TouchAxis(touch, touch.deltaPosition.y, steeringSpeedForMobile);
}

// ---------------------------------------------------------------------------

void TevSwipeDetector::OnFrame() { TouchDetection(); }

void TevSwipeDetector::TouchDetection() {
    if (eng::Input::touchCount() == 0) return;
    const eng::Touch touch = eng::Input::GetTouch(0);
    if (touch.phase == eng::TouchPhase::Began) {
        // The UI test asks about pointer 0, as the first touch's pointer.
        isTouchUI_ = eng::UiPointer::IsPointerOverUi(0);
        // The UI test is made only when the touch begins, and its result holds until the next one
        // begins. A finger that starts outside the UI and slides onto it still ends as a swipe.
        if (!isTouchUI_) {
            touchTimeStart_ = eng::Time::time();
            startPos_ = touch.position;
            OnSwipeStarted.Invoke(touch.position);
        }
    }
    if (touch.phase == eng::TouchPhase::Ended && !isTouchUI_) {
        OnSwipe.Invoke(startPos_ - touch.position, eng::Time::time() - touchTimeStart_);
    }
}

void TevSwipeDetector::MouseDetection() {
    const eng::Vector3 mouse = eng::Input::mousePosition();
    const eng::Vector2 position(mouse.x, mouse.y);
    // The press comes first, so that the held and release tests below already use the new start
    // and UI flag if they apply in the same frame. These fields are shared with TouchDetection.
    if (eng::Input::GetMouseButtonDown(0)) {
        isTouchUI_ = eng::UiPointer::IsPointerOverUi();
        if (!isTouchUI_) {
            touchTimeStart_ = eng::Time::time();
            startPos_ = position;
            OnSwipeStarted.Invoke(position);
        }
    }
    if (eng::Input::GetMouseButton(0) && !isTouchUI_) {
        OnSwipeUpdate.Invoke(startPos_ - position, eng::Time::time() - touchTimeStart_);
    }
    if (eng::Input::GetMouseButtonUp(0) && !isTouchUI_) {
        OnSwipe.Invoke(startPos_ - position, eng::Time::time() - touchTimeStart_);
    }
}

bool TevSwipeDetector::IsHitSceneObjectOnPosition(const eng::Vector2& position) const {
    eng::Camera* camera = eng::Camera::main();
    if (!camera) return false;
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(camera->ScreenPointToRay(eng::Vector3(position.x, position.y, 0.0f)), hit)) {
        return false;
    }
    // Compared by address: the hit must report this very transform, and any other object that the
    // ray meets first gives false.
    return hit.transform() == &transform();
}

// ---------------------------------------------------------------------------

void TevDirectionalSwipeDetector::Bind(eng::TypeBinder<TevDirectionalSwipeDetector>& b) {
    b.Field("detectSwipeOnlyAfterRelease", &TevDirectionalSwipeDetector::detectSwipeOnlyAfterRelease)
        .Field("minDistanceForSwipe", &TevDirectionalSwipeDetector::minDistanceForSwipe);
}

void TevDirectionalSwipeDetector::OnFrame() {
    // Every touch of the frame works on the one pair of positions.
    for (const eng::Touch& touch : eng::Input::touches()) {
        // Both positions start equal, so the distance is zero and nothing left from an earlier
        // touch can count as a swipe.
        if (touch.phase == eng::TouchPhase::Began) {
            fingerUpPosition_ = touch.position;
            fingerDownPosition_ = touch.position;
        }
        if (!detectSwipeOnlyAfterRelease && touch.phase == eng::TouchPhase::Moved) {
            fingerDownPosition_ = touch.position;
            DetectSwipe();
        }
        // Release is tested in both modes. When moves are reported too, only the distance since
        // the last report counts here.
        if (touch.phase == eng::TouchPhase::Ended) {
            fingerDownPosition_ = touch.position;
            DetectSwipe();
        }
    }
}

// The anchor stays put until a swipe is reported, so small moves add up. With a minimum of 20,
// steps of 8 pixels to the right reach 8, 16 and 24; the third reports Right and the measuring
// starts again from there.
void TevDirectionalSwipeDetector::DetectSwipe() {
    if (!IsSwipeAvailable()) return;
    if (IsVerticalSwipe()) {
        const float dy = fingerDownPosition_.y - fingerUpPosition_.y;
        InvokeOnSwipe(dy > 0.0f ? TevSwipeDirection::Up : TevSwipeDirection::Down);
    } else {
        const float dx = fingerDownPosition_.x - fingerUpPosition_.x;
        InvokeOnSwipe(dx > 0.0f ? TevSwipeDirection::Right : TevSwipeDirection::Left);
    }
    // Must follow InvokeOnSwipe, which still reads the old anchor for the record.
    fingerUpPosition_ = fingerDownPosition_;
}

void TevDirectionalSwipeDetector::InvokeOnSwipe(TevSwipeDirection direction) {
    TevSwipeData data;
    data.Direction = direction;
    data.StartPosition = fingerDownPosition_;
    data.EndPosition = fingerUpPosition_;
    OnSwipe.Invoke(data);
}

bool TevDirectionalSwipeDetector::IsSwipeAvailable() const {
    // The axes are tested separately and strictly: exactly 20 is not enough, and a diagonal of
    // (15, 15) is not a swipe although it is about 21 long.
    return VerticalMovementDistance() > minDistanceForSwipe || HorizontalMovementDistance() > minDistanceForSwipe;
}

bool TevDirectionalSwipeDetector::IsVerticalSwipe() const {
    // Equal distances count as horizontal.
    return VerticalMovementDistance() > HorizontalMovementDistance();
}

float TevDirectionalSwipeDetector::VerticalMovementDistance() const {
    return std::fabs(fingerDownPosition_.y - fingerUpPosition_.y);
}

float TevDirectionalSwipeDetector::HorizontalMovementDistance() const {
    return std::fabs(fingerDownPosition_.x - fingerUpPosition_.x);
}

}  // namespace tev

ENG_REGISTER_COMPONENT(tev::TevSwipeDetector, "TevSwipeDetector");
ENG_REGISTER_COMPONENT(tev::TevDirectionalSwipeDetector, "TevDirectionalSwipeDetector");
