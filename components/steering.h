// Steering controllers: move and turn their own object from two axis values.
//
// TukSteerController::Steer(h, v) is one steering step; nothing calls it on
// its own (the owner of the object calls it once per frame). By mode:
//   AllDirections  d = (h, 0, v) in world axes: the object faces position + d
//                  (when rotatable) and moves by d x dt x CurrentSpeed.
//   Horizontal     the first finger's touch axis (TevInputUtil, speed 3)
//                  takes the place of h unless it is exactly 0; the object
//                  turns about its own up axis by dt x h x RotateSpeed
//                  degrees (when rotatable) and always advances along its
//                  own forward axis by dt x CurrentSpeed, sliding sideways
//                  by h instead of turning when it is not rotatable.
//   Vertical       nothing.
// Facing a zero direction keeps the current rotation (the engine's LookAt).
//
// TukJoystickSteerController::Steer() steers from the scene's on-screen
// joystick (eng::Joystick, found by type when none is set or it is gone).
// Without any joystick the step does nothing (one warning per component).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/enum_names.h"
#include "engine/ui/joystick.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tuk {

enum class TukSteerMode : int { AllDirections = 0, Horizontal = 1, Vertical = 2 };

class TukSteerController : public eng::Component {
public:
    TukSteerMode steerMode = TukSteerMode::AllDirections;
    float currentSpeed = 0.0f;  // units per second
    bool isRotatable = true;    // turns (true) or only translates (false)
    float rotateSpeed = 0.0f;   // degrees per second per unit of axis

    virtual bool IsRotatable() const { return isRotatable; }
    virtual void SetIsRotatable(bool value) { isRotatable = value; }
    virtual float CurrentSpeed() const { return currentSpeed; }
    virtual void SetCurrentSpeed(float value) { currentSpeed = value; }
    virtual float RotateSpeed() const { return rotateSpeed; }
    virtual void SetRotateSpeed(float value) { rotateSpeed = value; }
    virtual TukSteerMode SteerMode() const { return steerMode; }
    virtual void SetSteerMode(TukSteerMode value) { steerMode = value; }

    // One steering step with axis values normally in [-1, 1].
    virtual void Steer(float horizontalAxisValue, float verticalAxisValue);

    std::string TypeName() const override { return "tuk::TukSteerController"; }
    static void Bind(eng::TypeBinder<TukSteerController>& b);

protected:
    virtual void OnSteerAllDirections(float horizontalAxisValue, float verticalAxisValue);
    virtual void OnSteerHorizontal(float horizontalAxisValue);
};

class TukJoystickSteerController : public TukSteerController {
public:
    TukJoystickSteerController() { isRotatable = true; }

    eng::Ref<eng::Joystick> joystick;  // may be left empty: the scene's is found

    using TukSteerController::Steer;
    // Steer(joystick horizontal, joystick vertical); nothing without a joystick.
    virtual void Steer();

    std::string TypeName() const override { return "tuk::TukJoystickSteerController"; }
    static void Bind(eng::TypeBinder<TukJoystickSteerController>& b);

protected:
    // The held joystick while it exists; else the scene's, stored and returned.
    virtual eng::Joystick* Joystick();
    virtual void SetJoystick(eng::Joystick* value) { joystick.Reset(value); }

private:
    bool warnedNoJoystick_ = false;
};

}  // namespace tuk

ENG_ENUM_NAMES(tuk::TukSteerMode, "AllDirections", "Horizontal", "Vertical")
