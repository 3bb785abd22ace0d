// What the snake's head does with what it touches, the bonuses, and the
// camera that follows the head.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"
#include "engine/media/animator.h"
#include "engine/physics/physics.h"
#include "gameplay/shared_pieces.h"

namespace game {

class PlayerRopeBodyController;
class ExdentTail;

// On the head (tag "Player", with a collider and a kinematic Rigidbody):
// walls give a hit effect, bonuses and humans the eat animation and an
// effect, poison kills the snake and fails the level.
class ParticlePlay : public eng::Component {
public:
    // ---- editor settings: effect templates and where they play ----
    eng::Ref<eng::Prefab> wallHitParticle;
    eng::Ref<eng::Prefab> playerDeadParticle;
    eng::Ref<eng::Prefab> humanDeadParticle;
    eng::Ref<eng::Prefab> bonusTakenParticle;
    eng::Ref<eng::Transform> particlePlayPoint;

    // ---- state ----
    eng::Ref<eng::Animator> headAnimator;
    eng::Ref<PlayerRopeBodyController> playerController;
    eng::Ref<Snake_Head> player_headObj;
    std::unique_ptr<ParticlePlay_System> p;

    static constexpr const char* EatAnimParameter = "Eat";
    // Delay of the bonus, human and player-dead effects.
    static constexpr float kEffectDelay = 0.1f;

    static void Bind(eng::TypeBinder<ParticlePlay>& b);

    void OnReady() override;
    void OnContactBegin(const eng::Collision& collision) override;
    std::string TypeName() const override { return "game::ParticlePlay"; }

private:
    eng::Routine Timeout(eng::Ref<eng::Prefab> particle);
    void SetEatTrigger();
};

// On each bonus (tag "Bonus", with a collider): grows the rope once when the
// snake touches it, then removes itself.
class BonusController : public eng::Component {
public:
    bool bonusGiven = false;
    eng::Ref<ExdentTail> extendTail;
    eng::Ref<Snake_Head> snakeHead;

    void OnReady() override;
    void OnContactBegin(const eng::Collision& collision) override;
    std::string TypeName() const override { return "game::BonusController"; }
};

// On the camera: keeps it at a fixed offset from the head, optionally smoothed.
class CustomSmoothCameraFollow : public eng::Component {
public:
    bool smoothFollow = false;
    float smoothTime = 0.5f;
    eng::Vector3 followOffset;
    eng::Ref<Snake_Head> targetObj;
    eng::Ref<eng::Transform> Target;
    eng::Vector3 velocity;  // the smoothing's running velocity

    static void Bind(eng::TypeBinder<CustomSmoothCameraFollow>& b);

    void OnReady() override;
    void OnPhysicsStep() override;
    std::string TypeName() const override { return "game::CustomSmoothCameraFollow"; }
};

}  // namespace game
