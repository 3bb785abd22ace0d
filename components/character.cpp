/*
 * Turns joystick axes into character movement and animator parameters. Move() on the movement
 * controller chooses the axes by steer mode, reads them from the input controller and ends in
 * Move(h, v), which sets the animation speed, then advances and turns the object. The animation
 * controller owns the death flag that Move(h, v) checks and reaches the animator through hashes
 * kept in a settings asset. Those hashes must be computed before parameters take effect, which
 * TukCharacterController does in OnReady. Collaborators are looked up on first use and kept in the
 * bound fields.
 */
#include "components/character.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/physics/character_controller.h"

namespace tuk {

namespace {

// The lookup rule of the collaborator getters: the held reference while it
// exists, else the first on the own object, then on its children; stored.
template <class T>
T* HeldOrFound(eng::Ref<T>& held, const eng::Component& self) {
    if (T* t = held.get()) return t;
    // A failed search stores null, so the next call searches again: a collaborator added later is
    // still found, at the price of one search per call until then.
    held.Reset(self.sceneObject().GetComponentInChildren<T>());
    return held.get();
}

// The flag belongs to the calling component and covers all its messages. Once missing settings
// have been reported, a missing input controller on the same component is no longer logged.
void WarnOnce(bool& warned, const eng::Component& self, const std::string& message) {
    if (warned) return;
    warned = true;
    eng::Log::Warning(message, &self);
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings assets

void TukCharacterMovementSettings::Bind(eng::TypeBinder<TukCharacterMovementSettings>& b) {
    // The strings are the names the values are stored under. Renaming one loses saved values
    // unless the old name is kept with FormerName, as is done for the animator field below.
    b.Field("steerMode", &TukCharacterMovementSettings::steerMode)
        .Field("speed", &TukCharacterMovementSettings::speed)
        .Field("animationSpeed", &TukCharacterMovementSettings::animationSpeed)
        .Field("rotationSpeed", &TukCharacterMovementSettings::rotationSpeed);
}

void TukCharacterAnimationParameterSettings::Bind(eng::TypeBinder<TukCharacterAnimationParameterSettings>& b) {
    using S = TukCharacterAnimationParameterSettings;
    // Only the names are bound, not the hashes, so a loaded asset needs Initialize before its
    // hashes are usable.
    b.Field("idleParameterName", &S::idleParameterName)
        .Field("deathBackwardParameterName", &S::deathBackwardParameterName)
        .Field("deathForwardParameterName", &S::deathForwardParameterName)
        .Field("fightIdleParameterName", &S::fightIdleParameterName)
        .Field("jumpParameterName", &S::jumpParameterName)
        .Field("joyfulJumpParameterName", &S::joyfulJumpParameterName)
        .Field("moveSpeedParameterName", &S::moveSpeedParameterName);
}

// The hashes are a snapshot: a name changed afterwards has no effect until this runs again.
// Characters sharing the asset may each call it, since unchanged names give the same hashes.
void TukCharacterAnimationParameterSettings::Initialize() {
    SetIdleParameterHashId(eng::Animator::StringToHash(idleParameterName));
    SetDeathBackwardParameterHashId(eng::Animator::StringToHash(deathBackwardParameterName));
    SetDeathForwardParameterHashId(eng::Animator::StringToHash(deathForwardParameterName));
    SetFightIdleParameterHashId(eng::Animator::StringToHash(fightIdleParameterName));
    SetJumpParameterHashId(eng::Animator::StringToHash(jumpParameterName));
    SetJoyfulJumpParameterHashId(eng::Animator::StringToHash(joyfulJumpParameterName));
    SetMoveSpeedParameterHashId(eng::Animator::StringToHash(moveSpeedParameterName));
}

// ---------------------------------------------------------------------------
// TukCharacterController

void TukCharacterController::Bind(eng::TypeBinder<TukCharacterController>& b) {
    b.Field("animationController", &TukCharacterController::animationController)
        .Field("inputController", &TukCharacterController::inputController)
        .Field("movementController", &TukCharacterController::movementController);
}

ITukCharacterAnimationController* TukCharacterController::AnimationController() {
    return HeldOrFound(animationController, *this);
}
ITukCharacterInputController* TukCharacterController::InputController() { return HeldOrFound(inputController, *this); }
ITukCharacterMovementController* TukCharacterController::MovementController() {
    return HeldOrFound(movementController, *this);
}

// Only the animation controller needs preparing here; the input and movement controllers are
// looked up when their getters are first called.
void TukCharacterController::OnReady() {
    if (ITukCharacterAnimationController* animation = AnimationController()) {
        animation->Initialize();
    } else {
        WarnOnce(warned_, *this, "TukCharacterController: no animation controller on the object or its children");
    }
}

// ---------------------------------------------------------------------------
// TukCharacterMovementController

void TukCharacterMovementController::Bind(eng::TypeBinder<TukCharacterMovementController>& b) {
    b.Field("animationController", &TukCharacterMovementController::animationController)
        .Field("inputController", &TukCharacterMovementController::inputController)
        .Field("settings", &TukCharacterMovementController::settings);
}

ITukCharacterAnimationController* TukCharacterMovementController::AnimationController() {
    return HeldOrFound(animationController, *this);
}
ITukCharacterInputController* TukCharacterMovementController::InputController() {
    return HeldOrFound(inputController, *this);
}

void TukCharacterMovementController::WarnMissing(const char* what) {
    WarnOnce(warned_, *this, std::string("TukCharacterMovementController: no ") + what + ", the character stays");
}

void TukCharacterMovementController::Move() {
    TukCharacterMovementSettings* s = Settings();
    if (!s) return WarnMissing("movement settings");
    const TukSteerMode mode = s->SteerMode();
    // Leaves before the input lookup, so this mode neither warns about a missing input controller
    // nor changes the animator's move speed.
    if (mode == TukSteerMode::Vertical) return;
    ITukCharacterInputController* input = InputController();
    if (!input) return WarnMissing("input controller");
    if (mode == TukSteerMode::Horizontal) {
        Move(input->HorizontalAxisValue());
    } else {
        // Read into a local first because C++ does not fix the order in which arguments are
        // evaluated; this way the horizontal axis is read before the vertical one.
        const float h = input->HorizontalAxisValue();
        Move(h, input->VerticalAxisValue());
    }
}

// The zero does not mean standing still: the two-axis overload turns it into a forward factor of
// 1.
void TukCharacterMovementController::Move(float horizontalAxisValue) { Move(horizontalAxisValue, 0.0f); }

// Checks its collaborators itself because it can be called directly, without passing through
// Move().
void TukCharacterMovementController::Move(float horizontalAxisValue, float verticalAxisValue) {
    ITukCharacterAnimationController* animation = AnimationController();
    if (!animation) return WarnMissing("animation controller");
    TukCharacterMovementSettings* s = Settings();
    if (!s) return WarnMissing("movement settings");
    // Must come before the animation call below, which would otherwise overwrite the zero speed
    // set by the death animations.
    if (animation->IsDeath()) return;

    animation->Move(s->AnimationSpeed());
    const float dt = eng::Time::deltaTime();
    // With speed 7 and a 0.02 s frame, v = 0.5 advances 0.07 units, v = 0 advances 0.14 and v =
    // -0.5 goes back 0.07.
    const float forward = verticalAxisValue == 0.0f ? 1.0f : verticalAxisValue;
    eng::Transform& t = transform();
    const float distance = forward * s->Speed() * dt;
    // Looked up on every call, so adding, removing or disabling the body takes effect on the next
    // move. A disabled body falls through to the plain translation.
    if (auto* body = GetComponent<eng::CharacterController>(); body && body->isActiveAndEnabled()) {
        // The body gets the object's forward direction already turned by its rotation, while
        // Translate in Self space gets the local axis and applies the rotation itself. Swapping
        // the two vectors would send the character the wrong way.
        body->Move(t.forward() * distance);
    } else {
        t.Translate(eng::Vector3::Forward() * distance, eng::Space::Self);
    }
    // Turning after the advance means this step still follows the old heading. With rotationSpeed
    // 100, h = 0.5 and a 0.02 s frame the turn is 1 degree.
    t.Rotate(eng::Vector3::Up() * (s->RotationSpeed() * horizontalAxisValue * dt), eng::Space::Self);
}

void TukContinuousCharacterMovementController::Bind(eng::TypeBinder<TukContinuousCharacterMovementController>& b) {
    b.Base<TukCharacterMovementController>();
}

// Move scales by the frame's delta time, so a further Move call in the same frame would advance
// the character twice.
void TukContinuousCharacterMovementController::OnFrame() { Move(); }

// ---------------------------------------------------------------------------
// TukCharacterInputController

void TukCharacterInputController::Bind(eng::TypeBinder<TukCharacterInputController>& b) {
    b.Field("joystick", &TukCharacterInputController::joystick);
}

// Unlike HeldOrFound, this searches the whole scene, as the joystick need not sit on the character
// or its children.
eng::Joystick* TukCharacterInputController::Joystick() {
    if (eng::Joystick* held = joystick.get()) return held;
    joystick.Reset(eng::Object::FindObjectOfType<eng::Joystick>());
    return joystick.get();
}

// A value given through the setter lasts only while there is no joystick; otherwise this read
// replaces it. With neither, the result is the initial 0.
float TukCharacterInputController::HorizontalAxisValue() {
    if (eng::Joystick* stick = Joystick()) {
        horizontalAxisValue_ = stick->Horizontal();
    } else {
        WarnOnce(warned_, *this, "TukCharacterInputController: no on-screen joystick in the scene");
    }
    return horizontalAxisValue_;
}

// Shares the warning flag with the horizontal getter, so a missing joystick is logged once for
// both axes.
float TukCharacterInputController::VerticalAxisValue() {
    if (eng::Joystick* stick = Joystick()) {
        verticalAxisValue_ = stick->Vertical();
    } else {
        WarnOnce(warned_, *this, "TukCharacterInputController: no on-screen joystick in the scene");
    }
    return verticalAxisValue_;
}

// ---------------------------------------------------------------------------
// TukCharacterAnimationController

void TukCharacterAnimationController::Bind(eng::TypeBinder<TukCharacterAnimationController>& b) {
    // FormerName applies to the field named just before it, so it has to stay directly after
    // "anim".
    b.Field("anim", &TukCharacterAnimationController::anim)
        .FormerName("animator")
        .Field("parameterSettings", &TukCharacterAnimationController::parameterSettings);
}

eng::Animator* TukCharacterAnimationController::Animator() { return HeldOrFound(anim, *this); }

// Both outputs are written even when the result is false, and either may then be null, so callers
// use them only on true.
bool TukCharacterAnimationController::Ready(eng::Animator*& a, TukCharacterAnimationParameterSettings*& s) {
    a = Animator();
    s = ParameterSettings();
    if (a && s) return true;
    // If both are missing, the message names only the animator.
    WarnOnce(warned_, *this,
             std::string("TukCharacterAnimationController: no ") + (a ? "parameter settings" : "animator") +
                 ", animations skipped");
    return false;
}

// Needs no animator: the hashes are computed from the names alone.
void TukCharacterAnimationController::Initialize() {
    if (TukCharacterAnimationParameterSettings* s = ParameterSettings()) {
        s->Initialize();
    } else {
        WarnOnce(warned_, *this, "TukCharacterAnimationController: no parameter settings, animations skipped");
    }
}

void TukCharacterAnimationController::Move(float value) {
    eng::Animator* a = nullptr;
    TukCharacterAnimationParameterSettings* s = nullptr;
    if (Ready(a, s)) a->SetFloat(s->MoveSpeedParameterHashId(), value);
}

// Zeroes the animator parameter only. The object itself keeps moving while Move(h, v) is called on
// a living character, and that call sets the speed again.
void TukCharacterAnimationController::StopMovement() { Move(0.0f); }

// Takes a getter rather than a hash, so the value is read only after Ready has confirmed that the
// settings exist.
void TukCharacterAnimationController::Trigger(std::int32_t (TukCharacterAnimationParameterSettings::*hash)() const) {
    eng::Animator* a = nullptr;
    TukCharacterAnimationParameterSettings* s = nullptr;
    if (Ready(a, s)) a->SetTrigger((s->*hash)());
}

// The flag goes first so the movement controller cannot raise the speed again. StopMovement still
// gets through, because this class's own Move does not check the flag.
void TukCharacterAnimationController::PlayDeathBackwardAnimation() {
    SetIsDeath(true);
    StopMovement();
    Trigger(&TukCharacterAnimationParameterSettings::DeathBackwardParameterHashId);
}

void TukCharacterAnimationController::PlayDeathForwardAnimation() {
    SetIsDeath(true);
    StopMovement();
    Trigger(&TukCharacterAnimationParameterSettings::DeathForwardParameterHashId);
}

// Neither sets nor checks the death flag, so the trigger is also sent for a dead character; the
// same holds for the three methods below.
void TukCharacterAnimationController::PlayFightIdleAnimation() {
    StopMovement();
    Trigger(&TukCharacterAnimationParameterSettings::FightIdleParameterHashId);
}

void TukCharacterAnimationController::PlayIdleAnimation() {
    StopMovement();
    Trigger(&TukCharacterAnimationParameterSettings::IdleParameterHashId);
}

// Plays the animation only; the object's height is not changed here.
void TukCharacterAnimationController::PlayJumpAnimation() {
    StopMovement();
    Trigger(&TukCharacterAnimationParameterSettings::JumpParameterHashId);
}

void TukCharacterAnimationController::PlayJoyfulJumpAnimation() {
    StopMovement();
    Trigger(&TukCharacterAnimationParameterSettings::JoyfulJumpParameterHashId);
}

}  // namespace tuk

// The registered names omit the tuk:: prefix that TypeName() returns, so code comparing the two
// has to allow for it.
ENG_REGISTER_ASSET(tuk::TukCharacterMovementSettings, "TukCharacterMovementSettings");
ENG_REGISTER_ASSET(tuk::TukCharacterAnimationParameterSettings, "TukCharacterAnimationParameterSettings");
ENG_REGISTER_COMPONENT(tuk::TukCharacterController, "TukCharacterController");
ENG_REGISTER_COMPONENT(tuk::TukCharacterMovementController, "TukCharacterMovementController");
ENG_REGISTER_COMPONENT(tuk::TukContinuousCharacterMovementController, "TukContinuousCharacterMovementController");
ENG_REGISTER_COMPONENT(tuk::TukCharacterInputController, "TukCharacterInputController");
ENG_REGISTER_COMPONENT(tuk::TukCharacterAnimationController, "TukCharacterAnimationController");
