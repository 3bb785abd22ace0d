/*
 * Turns a pair of axis values into one frame's movement of the object, along a path chosen by the
 * steer mode. The joystick controller reads its stick and feeds the same two-argument Steer. Steps
 * are scaled by the frame's delta time, so a second call in one frame moves the object again.
 */
#include "components/steering.h"

#include "components/touch_input.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

namespace tuk {

namespace {
// The steering speed the horizontal mode gives the touch axis.
constexpr float kTouchSteeringSpeed = 3.0f;
}  // namespace

void TukSteerController::Bind(eng::TypeBinder<TukSteerController>& b) {
    b.Field("steerMode", &TukSteerController::steerMode)
        .Field("currentSpeed", &TukSteerController::currentSpeed)
        .Field("isRotatable", &TukSteerController::isRotatable)
        .Field("rotateSpeed", &TukSteerController::rotateSpeed);
}

void TukSteerController::Steer(float horizontalAxisValue, float verticalAxisValue) {
    switch (SteerMode()) {
        case TukSteerMode::Horizontal: {
            const float touchAxis = tev::TevInputUtil::GetCrossPlatformHorizontalAxis(kTouchSteeringSpeed);
            // Any non-zero touch value replaces the caller's axis outright; the two are not added.
            // Touch 0.1 with a passed 1.0 steers by 0.1.
            OnSteerHorizontal(touchAxis == 0.0f ? horizontalAxisValue : touchAxis);
            break;
        }
        case TukSteerMode::AllDirections: OnSteerAllDirections(horizontalAxisValue, verticalAxisValue); break;
        case TukSteerMode::Vertical: break;
    }
}

// The input's length carries into the speed: axes (0, 0.5) at speed 4 move 2 units per second. The
// step is taken in world space, so the LookAt turn just before it does not bend the path.
void TukSteerController::OnSteerAllDirections(float horizontalAxisValue, float verticalAxisValue) {
    const eng::Vector3 direction =
        eng::Vector3::Forward() * verticalAxisValue + eng::Vector3::Right() * horizontalAxisValue;
    eng::Transform& t = transform();
    if (IsRotatable()) t.LookAt(t.position() + direction);
    t.Translate(direction * eng::Time::deltaTime() * CurrentSpeed(), eng::Space::World);
}

// The object moves forward even with the axis at 0. When rotatable, it turns first and then steps
// along the new heading: axis 1 at rotate speed 90 over 0.02 s gives 1.8 degrees. Otherwise the
// axis becomes a sideways part of the step, so axis 1 moves along (1, 0, 1).
void TukSteerController::OnSteerHorizontal(float horizontalAxisValue) {
    eng::Transform& t = transform();
    const float dt = eng::Time::deltaTime();
    if (IsRotatable()) t.Rotate(eng::Vector3::Up() * (dt * horizontalAxisValue * RotateSpeed()), eng::Space::Self);
    eng::Vector3 direction = eng::Vector3::Forward();
    if (!IsRotatable()) direction += eng::Vector3(horizontalAxisValue, 0.0f, 0.0f);
    t.Translate(direction * dt * CurrentSpeed(), eng::Space::Self);
}

// ---------------------------------------------------------------------------

void TukJoystickSteerController::Bind(eng::TypeBinder<TukJoystickSteerController>& b) {
    b.Base<TukSteerController>().Field("joystick", &TukJoystickSteerController::joystick);
}

eng::Joystick* TukJoystickSteerController::Joystick() {
    if (eng::Joystick* held = joystick.get()) return held;
    // The scene is searched only when no live joystick is held, which means on every call while
    // there is none.
    joystick.Reset(eng::Object::FindObjectOfType<eng::Joystick>());
    return joystick.get();
}

void TukJoystickSteerController::Steer() {
    eng::Joystick* stick = Joystick();
    if (!stick) {
        // No joystick to read: this frame's step is skipped.
        if (!warnedNoJoystick_) {
            warnedNoJoystick_ = true;
            eng::Log::Warning("TukJoystickSteerController: no on-screen joystick in the scene, steering skipped", this);
        }
        return;
    }
    // The base still applies its mode, so in Horizontal mode the stick's vertical value is ignored
    // and a non-zero touch axis overrides its horizontal one.
    Steer(stick->Horizontal(), stick->Vertical());
}

}  // namespace tuk

ENG_REGISTER_COMPONENT(tuk::TukSteerController, "TukSteerController");
ENG_REGISTER_COMPONENT(tuk::TukJoystickSteerController, "TukJoystickSteerController");
