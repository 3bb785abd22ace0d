/*
 * Handles what happens when the snake touches something, and moves the camera after its head.
 * ParticlePlay sorts a contact by the other object's tag: a wall plays its effect at once, the
 * other effects wait in the Timeout routine, and poison also ends the run. BonusController answers
 * from the bonus's own side and grows the tail through ExdentTail. Scene references are looked up
 * in OnReady and tested before use, so a scene that lacks one loses only the reactions that depend
 * on it.
 */
#include "gameplay/head_contacts.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/message_bus.h"
#include "gameplay/public_enums.h"
#include "gameplay/rope_snake.h"
#include "gameplay/ui_manager.h"
#include "levelflow/level_events.h"

namespace game {

// ---- ParticlePlay ----------------------------------------------------------

void ParticlePlay::OnReady() {
    p = std::make_unique<ParticlePlay_System>();
    player_headObj.Reset(eng::Object::FindObjectOfType<Snake_Head>());
    playerController.Reset(eng::Object::FindObjectOfType<PlayerRopeBodyController>());
    if (!player_headObj) {
        eng::Log::Error("Player has no head Part");
    } else {
        headAnimator.Reset(player_headObj->GetComponent<eng::Animator>());
    }
}

void ParticlePlay::SetEatTrigger() {
    // Without a head animator there is nothing to animate.
    if (headAnimator) headAnimator->SetTrigger(EatAnimParameter);
}

void ParticlePlay::OnContactBegin(const eng::Collision& collision) {
    eng::SceneObject* other = collision.sceneObject.get();
    if (!other) return;
    // Covers a contact that arrives before OnReady has created the object.
    if (!p) p = std::make_unique<ParticlePlay_System>();
    const std::string tag = other->tag();
    if (tag == TagText(enTagNames::Wall)) {
        p->playParticleAtPlace(particlePlayPoint.get(), wallHitParticle.get());
    }
    if (tag == TagText(enTagNames::Bonus)) {
        SetEatTrigger();
        StartRoutine(Timeout(bonusTakenParticle));
    }
    if (tag == TagText(enTagNames::Human)) {
        SetEatTrigger();
        StartRoutine(Timeout(humanDeadParticle));
    }
    if (tag == TagText(enTagNames::Poison)) {
        SetEatTrigger();
        eng::Object::Destroy(other);
        // The dead flag and the Poisoned status are set before OnFail is published, so its
        // handlers already find both in place.
        if (playerController) {
            playerController->isDead = true;
            if (playerController->uiManager) playerController->uiManager->gameStatus = enGameStatus::Poisoned;
        }
        tev::TevMessageBus::Publish(tuk::TukLevelEvents::OnFail{});
        StartRoutine(Timeout(playerDeadParticle));
    }
}

// The prefab reference is taken by value so that the suspended routine owns a copy; a reference
// parameter could dangle by the time the wait is over.
eng::Routine ParticlePlay::Timeout(eng::Ref<eng::Prefab> particle) {
    co_await eng::WaitSeconds{kEffectDelay};
    // The point is read now, so the effect plays where the head is by then.
    if (p) p->playParticleAtPlace(particlePlayPoint.get(), particle.get());
}

// ---- BonusController -------------------------------------------------------

void BonusController::OnReady() {
    extendTail.Reset(eng::Object::FindObjectOfType<ExdentTail>());
    snakeHead.Reset(eng::Object::FindObjectOfType<Snake_Head>());
    if (!extendTail) eng::Log::Error("There is no Tail Extender Bonuses will be Failed");
}

void BonusController::OnContactBegin(const eng::Collision& collision) {
    // A snake with several colliders can touch the bonus more than once; bonusGiven makes the
    // later contacts return before the tail grows again.
    if (!HasTag(collision.sceneObject.get(), enTagNames::Player) || bonusGiven) return;
    if (extendTail) extendTail->BonusAddTail();
    if (snakeHead) snakeHead->StartHeadAnimation();
    bonusGiven = true;
    eng::Object::Destroy(&sceneObject());
}

// ---- CustomSmoothCameraFollow ----------------------------------------------

void CustomSmoothCameraFollow::OnReady() {
    targetObj.Reset(eng::Object::FindObjectOfType<Snake_Head>());
    Target.Reset(targetObj ? &targetObj->transform() : nullptr);
}

void CustomSmoothCameraFollow::OnPhysicsStep() {
    eng::Transform* target = Target.get();
    if (!target) return;
    // The offset is added without the head's rotation, so the camera does not swing round when the
    // head turns.
    const eng::Vector3 goal = target->position() + followOffset;
    if (!smoothFollow) {
        transform().SetPosition(goal);
        return;
    }
    // SmoothDamp reads and updates velocity, which therefore has to persist from step to step; the
    // infinite limit leaves the speed uncapped.
    transform().SetPosition(eng::Vector3::SmoothDamp(transform().position(), goal, velocity, smoothTime,
                                                     eng::Mathf::Infinity, eng::Time::deltaTime()));
}

}  // namespace game
