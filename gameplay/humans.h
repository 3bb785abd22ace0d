// The humans the snake hunts, the escape points they run to and the zones
// that turn a human's arrival into an escape.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"
#include "engine/media/animator.h"
#include "engine/media/material.h"
#include "engine/media/projector.h"
#include "engine/nav/navmesh_agent.h"
#include "engine/physics/physics.h"

namespace game {

class Snake_Head;
class ExdentTail;
class UIManager;

// Switches the material of the projector on its own object.
class Projector_Coloring : public eng::Component {
public:
    using RequiredComponents = eng::Requires<eng::Projector>;

    eng::Ref<eng::Material> warnedColor;
    eng::Ref<eng::Material> IdleColor;
    float ChangeColorTimeOut = 0.2f;      // read by nothing
    eng::Ref<eng::Material> ObjMaterial;  // the projector's own material, stored at OnReady

    static void Bind(eng::TypeBinder<Projector_Coloring>& b);

    void ChangeToIdleColor();
    void ChangeToWarnedColor();

    void OnReady() override;
    std::string TypeName() const override { return "game::Projector_Coloring"; }
};

// Marks an escape point; its position is the object's.
class Snake_EscapePoints : public eng::Component {
public:
    std::string TypeName() const override { return "game::Snake_EscapePoints"; }
};

// A human: walks the navigation mesh, runs to an escape point when a wall is
// near, flees from the snake's head when it sees it, and is eaten when the
// snake touches it. The object also needs a Rigidbody, a solid collider and
// the tag "Human".
class Human_AI : public eng::Component {
public:
    using RequiredComponents = eng::Requires<eng::NavMeshAgent, eng::Animator>;

    // ---- editor-visible ----
    std::vector<eng::Ref<Snake_EscapePoints>> pointsToEscape;  // filled at OnReady
    bool IsDead = false;
    eng::Vector3 currentTargetPos;
    eng::LayerMask walHitLayer;
    float wallLineOfSight = 0.0f;
    float lineOfSight = 0.0f;
    float tailLineOfSight = 0.0f;
    float inCollisionTimeout = 1.5f;
    eng::Ref<eng::SceneObject> projectorObj;

    // ---- state ----
    bool inCollision = false;  // alerted: fleeing from the head
    float collisionTime = 0.0f;
    eng::Ref<eng::NavMeshAgent> navMeshAgent;
    eng::Ref<eng::Rigidbody> rigidBody;
    eng::Ref<eng::Animator> anim;
    eng::Ref<Snake_Head> head;
    eng::Ref<Projector_Coloring> projectorColor;
    eng::Ref<eng::Projector> projector;
    bool hasbeenWalled = false;
    eng::Ref<ExdentTail> tailExtend;
    eng::Ref<UIManager> gameUI;

    // The layer of the zones that switch the "Running" flag.
    static constexpr int kRunZoneLayer = 12;
    // How long the eaten human shrinks, and when it is gone.
    static constexpr float kShrinkSeconds = 0.4f;
    static constexpr float kDestroySeconds = 0.5f;

    static void Bind(eng::TypeBinder<Human_AI>& b);

    void OnReady() override;
    void OnPhysicsStep() override;
    void OnContactBegin(const eng::Collision& collision) override;
    void OnZoneEnter(eng::Collider& other) override;
    void OnZoneExit(eng::Collider& other) override;
    // Wire spheres of the sight radii (red: the head, blue: the tail, yellow:
    // the walls) and a black wire cube at the destination, through
    // eng::DebugDraw (shown by the window under --debug-draw).
    void OnDrawDebug() override;
    std::string TypeName() const override { return "game::Human_AI"; }

private:
    void RayCastingSystem();
    void WallDecision();
    void InCollisionCheck();
    void CheckDestination();
    void SetAnim();
};

// A trigger zone at an escape point: a human entering it has escaped.
class EscapeChecker : public eng::Component {
public:
    eng::Ref<UIManager> uiManager;  // found at OnReady

    void OnReady() override;
    void OnZoneEnter(eng::Collider& other) override;
    std::string TypeName() const override { return "game::EscapeChecker"; }
};

}  // namespace game
