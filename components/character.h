// Character controllers: a walking character animated and moved from the
// on-screen joystick, each concern behind an interface.
//
// - ITukCharacterInputController gives axis values (TukCharacterInputController
//   reads them from the joystick at every get).
// - ITukCharacterMovementController moves and turns the character
//   (TukCharacterMovementController; TukContinuousCharacterMovementController
//   calls Move() every frame). Move(h, v) sets the animator's move speed to
//   the settings' animationSpeed, advances along the object's forward axis by
//   f x speed x dt, f being v or 1 when v is exactly 0 (so the character
//   always walks, at full speed without vertical input), and turns about its
//   up axis by rotationSpeed x h x dt degrees. With an eng::CharacterController
//   on the object the advance goes through its Move (it stops at walls);
//   otherwise the transform is translated.
// - ITukCharacterAnimationController drives the animator through the hashes
//   of TukCharacterAnimationParameterSettings (0 until Initialize; the
//   animator ignores unknown hashes). The death animations set IsDeath, after
//   which Move does nothing; nothing clears it.
// - ITukCharacterController ties the three together; its OnReady initialises
//   the animation controller (which computes the shared asset's hashes).
//
// Collaborator getters return the held reference while it exists, else look
// on the component's own object, then its (active) children, and store what
// they find. A missing collaborator (joystick, animator, settings, another
// controller) makes the call do nothing, with one warning per component.
#pragma once

#include <cstdint>
#include <string>

#include "components/steering.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/asset.h"
#include "engine/media/animator.h"
#include "engine/ui/joystick.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tuk {

// Steer mode and speeds of a character (an editor asset shared by reference).
class TukCharacterMovementSettings : public eng::DataAsset {
public:
    TukSteerMode steerMode = TukSteerMode::Horizontal;
    float speed = 7.0f;            // forward units per second
    float animationSpeed = 2.5f;   // the animator's move speed while moving
    float rotationSpeed = 100.0f;  // degrees per second per unit of axis

    virtual float AnimationSpeed() const { return animationSpeed; }
    virtual float RotationSpeed() const { return rotationSpeed; }
    virtual float Speed() const { return speed; }
    virtual TukSteerMode SteerMode() const { return steerMode; }

    std::string TypeName() const override { return "tuk::TukCharacterMovementSettings"; }
    static void Bind(eng::TypeBinder<TukCharacterMovementSettings>& b);
};

// Animator parameter names and their hashes (0 until Initialize).
class TukCharacterAnimationParameterSettings : public eng::DataAsset {
public:
    std::string idleParameterName = "Idle";
    std::string deathBackwardParameterName = "DeathBackward";
    std::string deathForwardParameterName = "DeathForward";
    std::string fightIdleParameterName = "FightIdle";
    std::string jumpParameterName = "Jump";
    std::string joyfulJumpParameterName = "JoyfulJump";
    std::string moveSpeedParameterName = "MoveSpeed";

    std::int32_t IdleParameterHashId() const { return idle_; }
    std::int32_t DeathBackwardParameterHashId() const { return deathBackward_; }
    std::int32_t DeathForwardParameterHashId() const { return deathForward_; }
    std::int32_t FightIdleParameterHashId() const { return fightIdle_; }
    std::int32_t JumpParameterHashId() const { return jump_; }
    std::int32_t JoyfulJumpParameterHashId() const { return joyfulJump_; }
    std::int32_t MoveSpeedParameterHashId() const { return moveSpeed_; }

    // Sets every hash to the animator's hash of its name.
    virtual void Initialize();

    std::string TypeName() const override { return "tuk::TukCharacterAnimationParameterSettings"; }
    static void Bind(eng::TypeBinder<TukCharacterAnimationParameterSettings>& b);

protected:
    void SetIdleParameterHashId(std::int32_t v) { idle_ = v; }
    void SetDeathBackwardParameterHashId(std::int32_t v) { deathBackward_ = v; }
    void SetDeathForwardParameterHashId(std::int32_t v) { deathForward_ = v; }
    void SetFightIdleParameterHashId(std::int32_t v) { fightIdle_ = v; }
    void SetJumpParameterHashId(std::int32_t v) { jump_ = v; }
    void SetJoyfulJumpParameterHashId(std::int32_t v) { joyfulJump_ = v; }
    void SetMoveSpeedParameterHashId(std::int32_t v) { moveSpeed_ = v; }

private:
    std::int32_t idle_ = 0, deathBackward_ = 0, deathForward_ = 0, fightIdle_ = 0, jump_ = 0, joyfulJump_ = 0,
                 moveSpeed_ = 0;
};

class ITukCharacterInputController {
public:
    virtual ~ITukCharacterInputController() = default;
    virtual float HorizontalAxisValue() = 0;
    virtual void SetHorizontalAxisValue(float value) = 0;
    virtual float VerticalAxisValue() = 0;
    virtual void SetVerticalAxisValue(float value) = 0;
};

class ITukCharacterAnimationController {
public:
    virtual ~ITukCharacterAnimationController() = default;
    virtual eng::Animator* Animator() = 0;
    virtual void SetAnimator(eng::Animator* value) = 0;
    virtual bool IsDeath() const = 0;
    virtual void SetIsDeath(bool value) = 0;
    virtual TukCharacterAnimationParameterSettings* ParameterSettings() = 0;
    virtual void SetParameterSettings(TukCharacterAnimationParameterSettings* value) = 0;
    virtual void Initialize() = 0;
    virtual void Move(float value) = 0;
    virtual void PlayDeathBackwardAnimation() = 0;
    virtual void PlayDeathForwardAnimation() = 0;
    virtual void PlayFightIdleAnimation() = 0;
    virtual void PlayIdleAnimation() = 0;
    virtual void PlayJumpAnimation() = 0;
    virtual void PlayJoyfulJumpAnimation() = 0;
    virtual void StopMovement() = 0;
};

class ITukCharacterMovementController {
public:
    virtual ~ITukCharacterMovementController() = default;
    virtual ITukCharacterAnimationController* AnimationController() = 0;
    virtual void SetAnimationController(ITukCharacterAnimationController* value) = 0;
    virtual ITukCharacterInputController* InputController() = 0;
    virtual void SetInputController(ITukCharacterInputController* value) = 0;
    virtual TukCharacterMovementSettings* Settings() = 0;
    virtual void SetSettings(TukCharacterMovementSettings* value) = 0;
    virtual void Move() = 0;
    virtual void Move(float horizontalAxisValue) = 0;
    virtual void Move(float horizontalAxisValue, float verticalAxisValue) = 0;
};

class ITukCharacterController {
public:
    virtual ~ITukCharacterController() = default;
    virtual ITukCharacterAnimationController* AnimationController() = 0;
    virtual void SetAnimationController(ITukCharacterAnimationController* value) = 0;
    virtual ITukCharacterInputController* InputController() = 0;
    virtual void SetInputController(ITukCharacterInputController* value) = 0;
    virtual ITukCharacterMovementController* MovementController() = 0;
    virtual void SetMovementController(ITukCharacterMovementController* value) = 0;
};

// ---------------------------------------------------------------------------

class TukCharacterController : public eng::Component, public ITukCharacterController {
public:
    eng::Ref<ITukCharacterAnimationController> animationController;
    eng::Ref<ITukCharacterInputController> inputController;
    eng::Ref<ITukCharacterMovementController> movementController;

    ITukCharacterAnimationController* AnimationController() override;
    void SetAnimationController(ITukCharacterAnimationController* value) override { animationController.Reset(value); }
    ITukCharacterInputController* InputController() override;
    void SetInputController(ITukCharacterInputController* value) override { inputController.Reset(value); }
    ITukCharacterMovementController* MovementController() override;
    void SetMovementController(ITukCharacterMovementController* value) override { movementController.Reset(value); }

    // Initialises the animation controller (the parameter hashes).
    void OnReady() override;
    void OnFrame() override {}

    std::string TypeName() const override { return "tuk::TukCharacterController"; }
    static void Bind(eng::TypeBinder<TukCharacterController>& b);

private:
    bool warned_ = false;
};

class TukCharacterMovementController : public eng::Component, public ITukCharacterMovementController {
public:
    eng::Ref<ITukCharacterAnimationController> animationController;
    eng::Ref<ITukCharacterInputController> inputController;
    eng::Ref<TukCharacterMovementSettings> settings;

    ITukCharacterAnimationController* AnimationController() override;
    void SetAnimationController(ITukCharacterAnimationController* value) override { animationController.Reset(value); }
    ITukCharacterInputController* InputController() override;
    void SetInputController(ITukCharacterInputController* value) override { inputController.Reset(value); }
    TukCharacterMovementSettings* Settings() override { return settings.get(); }
    void SetSettings(TukCharacterMovementSettings* value) override { settings.Reset(value); }

    // By the settings' steer mode: Horizontal Move(h), AllDirections Move(h, v), Vertical nothing.
    void Move() override;
    void Move(float horizontalAxisValue) override;
    void Move(float horizontalAxisValue, float verticalAxisValue) override;

    std::string TypeName() const override { return "tuk::TukCharacterMovementController"; }
    static void Bind(eng::TypeBinder<TukCharacterMovementController>& b);

protected:
    // Logs one warning per component naming what is missing.
    void WarnMissing(const char* what);

private:
    bool warned_ = false;
};

// Calls Move() once per frame.
class TukContinuousCharacterMovementController : public TukCharacterMovementController {
public:
    void OnFrame() override;

    std::string TypeName() const override { return "tuk::TukContinuousCharacterMovementController"; }
    static void Bind(eng::TypeBinder<TukContinuousCharacterMovementController>& b);
};

class TukCharacterInputController : public eng::Component, public ITukCharacterInputController {
public:
    eng::Ref<eng::Joystick> joystick;  // the scene's on-screen joystick when empty

    // Each get reads the joystick and stores the value; without a joystick
    // the stored value is returned.
    float HorizontalAxisValue() override;
    void SetHorizontalAxisValue(float value) override { horizontalAxisValue_ = value; }
    float VerticalAxisValue() override;
    void SetVerticalAxisValue(float value) override { verticalAxisValue_ = value; }

    // The held joystick while it exists; else the scene's, stored and returned.
    eng::Joystick* Joystick();

    std::string TypeName() const override { return "tuk::TukCharacterInputController"; }
    static void Bind(eng::TypeBinder<TukCharacterInputController>& b);

private:
    float horizontalAxisValue_ = 0.0f;
    float verticalAxisValue_ = 0.0f;
    bool warned_ = false;
};

class TukCharacterAnimationController : public eng::Component, public ITukCharacterAnimationController {
public:
    // Read from files as "anim"; the earlier name "animator" is still read.
    eng::Ref<eng::Animator> anim;
    eng::Ref<TukCharacterAnimationParameterSettings> parameterSettings;

    eng::Animator* Animator() override;
    void SetAnimator(eng::Animator* value) override { anim.Reset(value); }
    bool IsDeath() const override { return isDeath_; }
    void SetIsDeath(bool value) override { isDeath_ = value; }
    TukCharacterAnimationParameterSettings* ParameterSettings() override { return parameterSettings.get(); }
    void SetParameterSettings(TukCharacterAnimationParameterSettings* value) override {
        parameterSettings.Reset(value);
    }

    void Initialize() override;
    // The move-speed float parameter.
    void Move(float value) override;
    void StopMovement() override;
    // IsDeath, StopMovement, then the trigger (IsDeath is set also without an animator).
    void PlayDeathBackwardAnimation() override;
    void PlayDeathForwardAnimation() override;
    // StopMovement, then the trigger.
    void PlayFightIdleAnimation() override;
    void PlayIdleAnimation() override;
    void PlayJumpAnimation() override;
    void PlayJoyfulJumpAnimation() override;

    std::string TypeName() const override { return "tuk::TukCharacterAnimationController"; }
    static void Bind(eng::TypeBinder<TukCharacterAnimationController>& b);

private:
    // The animator and the settings, or false (one warning) when either is missing.
    bool Ready(eng::Animator*& a, TukCharacterAnimationParameterSettings*& s);
    void Trigger(std::int32_t (TukCharacterAnimationParameterSettings::*hash)() const);

    bool isDeath_ = false;
    bool warned_ = false;
};

}  // namespace tuk
