/*
 * Drives the humans from wandering to being eaten or escaping. Human_AI gathers its scene
 * references in OnReady, then on each physics step looks for walls first and the snake's head
 * second, and steers by handing currentTargetPos to the navigation agent. The flag inCollision
 * ties these steps together: seeing the head sets it, and until it times out neither walls nor the
 * head change the destination. Contact with the player sets IsDead, which ends the sensing and
 * starts the shrinking and removal. EscapeChecker works from the zone's side and reports an
 * arriving human through the UIManager's game status.
 */
#include "gameplay/humans.h"

#include <array>

#include "engine/core/debug_draw.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "foundation/debug.h"
#include "gameplay/public_enums.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"

namespace game {

// ---- Projector_Coloring ----------------------------------------------------

void Projector_Coloring::OnReady() {
    if (auto* projector = GetComponent<eng::Projector>()) ObjMaterial.Reset(projector->material());
}

void Projector_Coloring::ChangeToIdleColor() {
    if (auto* projector = GetComponent<eng::Projector>()) projector->SetMaterial(IdleColor.get());
}

void Projector_Coloring::ChangeToWarnedColor() {
    if (auto* projector = GetComponent<eng::Projector>()) projector->SetMaterial(warnedColor.get());
}

// ---- Human_AI --------------------------------------------------------------

void Human_AI::OnReady() {
    // The list is visible in the editor, so entries saved there are dropped first; otherwise they
    // would stand beside the points found in the scene.
    pointsToEscape.clear();
    for (Snake_EscapePoints* point : eng::Object::FindObjectsOfType<Snake_EscapePoints>())
        pointsToEscape.emplace_back(point);
    navMeshAgent.Reset(GetComponent<eng::NavMeshAgent>());
    anim.Reset(GetComponent<eng::Animator>());
    head.Reset(eng::Object::FindObjectOfType<Snake_Head>());
    IsDead = false;
    rigidBody.Reset(GetComponent<eng::Rigidbody>());
    // The projector is optional. Its size is taken from lineOfSight, the same distance that
    // decides whether the head is seen, so the projected mark grows and shrinks with the sight
    // radius.
    if (projectorObj) {
        projectorColor.Reset(projectorObj->GetComponent<Projector_Coloring>());
        projector.Reset(projectorObj->GetComponent<eng::Projector>());
        if (projector) projector->orthographicSize = lineOfSight;
    }
    tailExtend.Reset(eng::Object::FindObjectOfType<ExdentTail>());
    gameUI.Reset(eng::Object::FindObjectOfType<UIManager>());

    // These three references may stay null: their uses test them, so a missing one costs its
    // feature and a warning here, not a crash.
    if (!head) eng::Log::Warning("Human_AI: the scene has no Snake_Head; this human never sees the snake", this);
    if (!tailExtend) eng::Log::Warning("Human_AI: the scene has no ExdentTail; eating this human grows nothing", this);
    if (!gameUI) eng::Log::Warning("Human_AI: the scene has no UIManager; eating this human is not counted", this);
}

void Human_AI::OnPhysicsStep() {
    // Clearing the spin on every step keeps bumps from leaving the human turning.
    if (rigidBody) rigidBody->SetAngularVelocity(eng::Vector3::Zero());
    // A dead human is held in place while it shrinks, and it no longer looks for walls or the
    // snake.
    if (IsDead) {
        if (rigidBody) rigidBody->SetVelocity(eng::Vector3::Zero());
        return;
    }
    // The timeout is checked after the sensing, so on the step that ends an alert the sensing has
    // already been skipped; the human can react again from the next step on.
    RayCastingSystem();
    InCollisionCheck();
}

void Human_AI::RayCastingSystem() {
    const eng::Vector3 position = transform().position();
    // Only the first collider of the overlap (in the world's order) is needed.
    std::array<eng::Collider*, 1> first{};
    // The Collide setting lets trigger colliders on walHitLayer count as walls too.
    const int walls = eng::Physics::OverlapSphereNonAlloc(position, wallLineOfSight, first, walHitLayer,
                                                          eng::QueryTriggerInteraction::Collide);
    // A wall takes precedence: the return below skips the head test, so a human that is not yet
    // alerted does not notice the snake while a wall is in range.
    if (walls > 0 && !inCollision) {
        WallDecision();
        const eng::SceneObject& wall = first[0]->sceneObject();
        eng::Log::Info(" Current Wall Collision: " + wall.name() + " :" + wall.tag());
        return;
    }
    if (!head || inCollision) return;
    const eng::Vector3 headPosition = head->transform().position();
    if (eng::Vector3::Distance(position, headPosition) <= lineOfSight) {
        inCollision = true;
        collisionTime = eng::Time::time();
        // As far beyond the human as the head lies before it.
        currentTargetPos = position + (position - headPosition);
        // With the human at x = 2 and the head at x = 5, the target is 2 + (2 - 5) = -1, three
        // units off on the far side. It is fixed once per alert and does not follow the head's
        // later movement.
        if (navMeshAgent) navMeshAgent->SetDestination(currentTargetPos);
        transform().LookAt(currentTargetPos);
    }
}

void Human_AI::InCollisionCheck() {
    // With the default timeout of 1.5, an alert raised at time 10 still holds at 11.5 and ends on
    // the first step after that.
    if (inCollision && eng::Time::time() > collisionTime + inCollisionTimeout) inCollision = false;
}

void Human_AI::WallDecision() {
    // Nothing to run to: the human keeps its destination.
    if (pointsToEscape.empty()) return;
    hasbeenWalled = true;
    // The upper bound is exclusive, so the last escape point is never drawn.
    const int i = eng::Random::Range(0, static_cast<int>(pointsToEscape.size()) - 1);
    // The list was filled once at OnReady, so an entry may refer to a point that has gone since;
    // the test below then leaves the old destination in place.
    Snake_EscapePoints* point = pointsToEscape[static_cast<std::size_t>(i)].get();
    if (!point) return;  // that escape point has been removed
    currentTargetPos = point->transform().position();
    if (navMeshAgent) navMeshAgent->SetDestination(currentTargetPos);
}

void Human_AI::OnContactBegin(const eng::Collision& collision) {
    // Contacts arrive per collider pair, so a head with two colliders touches a
    // human twice in one step: it is eaten (counted, grown on) only once.
    if (IsDead) return;
    if (!HasTag(collision.sceneObject.get(), enTagNames::Player)) return;
    tev::debug::Log("exit");
    // Set before the rewards so that further contacts stop at the test above; OnPhysicsStep reads
    // the same flag to hold the body still.
    IsDead = true;
    if (tailExtend) tailExtend->HumanAddTail();
    if (gameUI) gameUI->Increase_EatCount();
    // As a trigger the collider no longer pushes against the snake, which can pass through the
    // shrinking body.
    if (auto* collider = GetComponent<eng::Collider>()) collider->SetIsTrigger(true);
    // The shrinking takes 0.4 seconds and the removal comes at 0.5, so the tween has 0.1 seconds
    // to spare before its transform goes away.
    eng::TweenScale(transform(), eng::Vector3::Zero(), kShrinkSeconds);
    eng::Object::Destroy(&sceneObject(), kDestroySeconds);
}

void Human_AI::OnZoneEnter(eng::Collider& other) {
    // The zone's layer alone decides here; the flag says that the human is inside such a zone, not
    // that its agent is moving.
    if (other.sceneObject().layer() == kRunZoneLayer && anim)
        anim->SetBool(AnimText(enHumanAIAnimStatus::Running), true);
}

void Human_AI::OnZoneExit(eng::Collider& other) {
    if (other.sceneObject().layer() == kRunZoneLayer && anim)
        anim->SetBool(AnimText(enHumanAIAnimStatus::Running), false);
}

void Human_AI::CheckDestination() {
    if (eng::Vector3::Distance(transform().position(), currentTargetPos) <= 0.5f) {
        hasbeenWalled = false;
    } else if (hasbeenWalled && navMeshAgent) {
        navMeshAgent->SetDestination(currentTargetPos);
    }
}

void Human_AI::SetAnim() {
    if (!anim) return;
    const std::string dead = AnimText(enHumanAIAnimStatus::Dead);
    const std::string running = AnimText(enHumanAIAnimStatus::Running);
    if (IsDead) {
        anim->SetBool(dead, true);
        anim->SetBool(running, false);
        tev::debug::Log("0");
        return;
    }
    const float d = eng::Vector3::Distance(transform().position(), currentTargetPos);
    if (d <= 0.5f) {
        anim->SetBool(dead, false);
        anim->SetBool(running, false);
        tev::debug::Log("1");
        return;
    }
    if (d > 1.0f && currentTargetPos != eng::Vector3::Zero()) {
        anim->SetBool(dead, false);
        anim->SetBool(running, true);
    } else if (d <= 0.7f) {
        anim->SetBool(dead, false);
        anim->SetBool(running, false);
        tev::debug::Log("3");
    }
    if (inCollision) {
        anim->SetBool(running, true);
        if (projectorColor) projectorColor->ChangeToWarnedColor();
    } else if (projectorColor) {
        projectorColor->ChangeToIdleColor();
    }
}

void Human_AI::OnDrawDebug() {
    const eng::Vector3 position = transform().position();
    // Each colour is set just before the shape it belongs to, so the pairs have to stay together
    // if the order changes.
    eng::DebugDraw::SetColor(eng::Color{1.0f, 0.0f, 0.0f, 1.0f});
    eng::DebugDraw::WireSphere(position, lineOfSight);
    eng::DebugDraw::SetColor(eng::Color{0.0f, 0.0f, 1.0f, 1.0f});
    eng::DebugDraw::WireSphere(position, tailLineOfSight);
    eng::DebugDraw::SetColor(eng::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    eng::DebugDraw::WireSphere(position, wallLineOfSight);
    eng::DebugDraw::SetColor(eng::Color{0.0f, 0.0f, 0.0f, 1.0f});
    eng::DebugDraw::WireCube(currentTargetPos, eng::Vector3{2.0f, 2.0f, 2.0f});
}

// ---- EscapeChecker ---------------------------------------------------------

void EscapeChecker::OnReady() {
    uiManager.Reset(eng::Object::FindObjectOfType<UIManager>());
    if (!uiManager) eng::Log::Warning("EscapeChecker: the scene has no UIManager; escapes change nothing", this);
}

void EscapeChecker::OnZoneEnter(eng::Collider& other) {
    if (!HasTag(&other.sceneObject(), enTagNames::Human)) return;
    eng::Log::Info("Human Has Escaped");
    // Only the game status changes: the human is neither stopped nor removed here, and each later
    // arrival sets the same status again.
    if (uiManager) uiManager->gameStatus = enGameStatus::HumanEscaped;
}

}  // namespace game
