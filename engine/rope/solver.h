// The rope solver: a position-based simulation of the particles of its rope
// actors, kept in flat arrays indexed by solver index.
//
// Arrays (all of size particleCapacity(), indexed by solver index):
//   positions()   world-space centre of each particle (w unused, kept 0)
//   velocities()  world-space velocity in units per second (w unused)
//   invMasses()   1 / mass; 0 pins a particle in place
//   radii()       collision radius
// A slot that belongs to no actor is free: it is skipped by the step and maps
// to no actor. Every slot is one point-shaped collision primitive, so
// simplices()[p] == p; callers map a contact's body through simplices() all
// the same, as that is what the list is for.
//
// One step (Step(dt); the engine calls it in Phase::FixedStep at order 100,
// before the physics world, with dt = the fixed step):
//   1. onBeginStep(solver, dt): handlers may read and write velocities, which
//      the prediction below then uses
//   2. broad phase: the physics world's enabled, non-trigger colliders on a
//      layer of collisionLayers whose bounds meet a particle's swept sphere;
//      their order in this step's list is the contacts' collider body number
//   3. contact planes from the surfaces nearest to each particle, then
//      `substeps` times: prediction under gravity and damping, then
//      `iterations` passes of distance constraints, collider contacts and
//      particle contacts, then friction, then velocity = displacement / time
//   4. onCollision(solver, contacts) with the particle-collider contacts and
//      onParticleCollision(solver, contacts) with the particle-particle
//      contacts of the last substep (both raised every step, also when empty)
// Colliders are immovable for the rope: static, kinematic and dynamic ones
// alike push particles out and receive nothing back.
//
// Events are raised on the main thread, inside the fixed step. An exception
// escaping a handler is logged and the step goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;
class Collider;
class Rope;

// One contact of a step.
struct RopeContact {
    // Signed gap between the particle's surface and the other surface at the
    // end of the step: negative while penetrating, 0 when just touching.
    float distance = 0.0f;
    // Unit normal from the other body towards the particle (w = 0).
    Vector4 normal;
    // Closest point on the other body, world space (w = 0).
    Vector4 point;
    // The particle's collision primitive: simplices()[bodyA] is its solver index.
    int bodyA = -1;
    // Collisions: the collider's body number, colliderOf(bodyB) gives it.
    // Particle contacts: the other particle's primitive (simplices()[bodyB]).
    int bodyB = -1;
};

// Which actor owns a solver particle and where in that actor it sits.
struct RopeParticleRef {
    Rope* actor = nullptr;  // null for a free slot
    int indexInActor = -1;
};

class RopeSolver : public Component {
public:
    // ---- settings (scene-file fields) ----------------------------------
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    float damping = 0.0f;         // fraction of velocity lost per second
    int substeps = 4;             // substeps per step, at least 1
    int iterations = 3;           // constraint passes per substep, at least 1
    float contactOffset = 0.02f;  // contacts up to this gap are solved and reported
    float friction = 0.3f;        // friction coefficient against colliders
    LayerMask collisionLayers = LayerMask::Everything();
    bool particleCollisions = true;  // contacts between non-neighbouring particles

    static void Bind(TypeBinder<RopeSolver>& b);

    RopeSolver() = default;
    ~RopeSolver() override;

    // ---- events ----------------------------------------------------------
    // Before prediction; a velocity written here moves the particle in this step.
    Event<RopeSolver&, float> onBeginStep;
    Event<RopeSolver&, const std::vector<RopeContact>&> onCollision;
    Event<RopeSolver&, const std::vector<RopeContact>&> onParticleCollision;

    // ---- particle arrays by solver index ----------------------------------
    // Valid until an actor is added, grows or shrinks (the arrays may move).
    std::vector<Vector4>& positions() { return positions_; }
    const std::vector<Vector4>& positions() const { return positions_; }
    std::vector<Vector4>& velocities() { return velocities_; }
    const std::vector<Vector4>& velocities() const { return velocities_; }
    std::vector<float>& invMasses() { return invMasses_; }
    const std::vector<float>& invMasses() const { return invMasses_; }
    std::vector<float>& radii() { return radii_; }
    const std::vector<float>& radii() const { return radii_; }

    int particleCapacity() const { return static_cast<int>(positions_.size()); }
    // Particles that belong to an actor.
    int particleCount() const { return usedCount_; }
    bool IsParticleInUse(int solverIndex) const;

    // The solver particle of each collision primitive (see the file comment).
    const std::vector<int>& simplices() const { return simplices_; }
    // Solver index -> (actor, index within actor); {null, -1} for a free slot
    // or an index out of range.
    RopeParticleRef particleToActor(int solverIndex) const;
    const std::vector<RopeParticleRef>& particleToActorMap() const { return particleToActor_; }

    // The collider of a collision contact's bodyB in the latest step; null when
    // out of range or torn down since.
    Collider* colliderOf(int bodyB) const;
    int stepColliderCount() const { return static_cast<int>(stepColliders_.size()); }

    // The contacts of the latest step (the lists the events carried).
    const std::vector<RopeContact>& collisionContacts() const { return collisionContacts_; }
    const std::vector<RopeContact>& particleContacts() const { return particleContacts_; }

    // The actors simulated by this solver, in the order they were added.
    const std::vector<Rope*>& actors() const { return actors_; }

    // Runs one solver step of `dt` seconds (the engine does this each fixed step).
    void Step(float dt);

    // ---- used by the rope actor ---------------------------------------------
    // Takes a free slot (or a new one) for `actor`; returns its solver index.
    int AllocateParticle(Rope& actor, int indexInActor, const Vector3& position, const Vector3& velocity, float invMass,
                         float radius);
    void FreeParticle(int solverIndex);
    void SetParticleIndexInActor(int solverIndex, int indexInActor);
    void RegisterActor(Rope& actor);
    void UnregisterActor(Rope& actor);
    // An actor's segment rest lengths changed.
    void ActorChanged() { usedDirty_ = true; }

    std::string TypeName() const override { return "eng::RopeSolver"; }

    void OnBecameActive() override;
    void OnBecameInactive() override;
    void OnTeardown() override;

private:
    struct ColliderPair {
        int particle;
        int collider;  // index into stepColliders_
    };
    struct Plane {
        int particle;
        int collider;
        Vector3 point;
        Vector3 normal;
        float depth;  // normal correction applied this substep (for friction)
    };
    struct ParticlePair {
        int a, b;
    };
    struct SweepEntry {
        float x;
        int index;
    };

    void GatherColliders(float dt);
    void BuildPlanes(float dt);
    void BuildParticlePairs();
    void SolveDistances();
    void SolveColliderContacts();
    void SolveParticleContacts();
    void ApplyFriction();
    void ReportContacts();
    bool Excluded(int a, int b) const;
    template <class E, class... A>
    void Raise(const E& event, const char* what, A&&... args);
    void RebuildUsed();

    std::vector<Vector4> positions_, velocities_;
    std::vector<Vector3> previous_;
    std::vector<float> invMasses_, radii_;
    std::vector<std::uint8_t> inUse_;
    std::vector<int> simplices_;
    std::vector<RopeParticleRef> particleToActor_;
    std::vector<int> freeSlots_;
    std::vector<int> used_;  // solver indices in use, actor by actor in particle order
    int usedCount_ = 0;
    bool usedDirty_ = true;

    std::vector<Rope*> actors_;

    // Per step scratch, kept to avoid allocation in the loop.
    std::vector<Ref<Collider>> stepColliders_;
    std::vector<Bounds> stepColliderBounds_;
    std::vector<ColliderPair> candidates_;
    std::vector<Plane> planes_;
    std::vector<ParticlePair> particlePairs_;
    std::vector<RopeContact> collisionContacts_, particleContacts_;
    std::vector<float> arcLength_;  // rest distance from the actor's head, by solver index
    std::vector<float> scratchReach_;
    std::vector<SweepEntry> sweep_;

    EventToken stepToken_ = 0;
    Engine* stepEngine_ = nullptr;
};

}  // namespace eng
