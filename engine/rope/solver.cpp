/*
 * Runs a position-based simulation of the attached ropes. A fixed-step callback calls Step, which
 * predicts positions from velocity and gravity, corrects them against rest lengths, collider
 * planes and other particles, and derives the new velocities from the distance moved. Particles
 * live in parallel arrays indexed by slot, and a slot keeps its index while in use. Ropes allocate
 * and free slots, which marks used_ as dirty; Step rebuilds that list before reading it. Colliders
 * and planes are gathered once per step, particle pairs once per substep, and contacts are
 * reported through events at the end.
 */
#include "engine/rope/solver.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "engine/rope/actor.h"

ENG_REGISTER_COMPONENT(eng::RopeSolver, "RopeSolver");

namespace eng {

namespace {

Vector3 Xyz(const Vector4& v) { return {v.x, v.y, v.z}; }
// Leaves w as it is, and so does AddXyz.
void SetXyz(Vector4& v, const Vector3& p) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
}
void AddXyz(Vector4& v, const Vector3& d) {
    v.x += d.x;
    v.y += d.y;
    v.z += d.z;
}

}  // namespace

void RopeSolver::Bind(TypeBinder<RopeSolver>& b) {
    b.Field("gravity", &RopeSolver::gravity)
        .Field("damping", &RopeSolver::damping)
        .Field("substeps", &RopeSolver::substeps)
        .Field("iterations", &RopeSolver::iterations)
        .Field("contactOffset", &RopeSolver::contactOffset)
        .Field("friction", &RopeSolver::friction)
        .Field("collisionLayers", &RopeSolver::collisionLayers)
        .Field("particleCollisions", &RopeSolver::particleCollisions);
}

RopeSolver::~RopeSolver() {
    // The callback captures `this`, so it must not outlive the solver. stepEngine_ is used only
    // while it is still the current engine, as the pointer may otherwise be stale.
    if (stepToken_ != 0 && Engine::CurrentOrNull() == stepEngine_ && stepEngine_) {
        stepEngine_->RemovePhaseCallback(stepToken_);
    }
    for (Rope* actor : actors_) actor->ForgetSolver();
}

// ---- lifecycle ----------------------------------------------------------------

void RopeSolver::OnBecameActive() {
    // A token of 0 means no callback is registered, so a repeated activation cannot make the
    // solver step twice.
    if (stepToken_ == 0) {
        if (Engine* engine = Engine::CurrentOrNull()) {
            stepEngine_ = engine;
            stepToken_ = engine->AddPhaseCallback(Phase::FixedStep, 100, [this] { Step(Time::fixedDeltaTime()); });
        }
    }
    // Ropes that became active before this solver did.
    for (Rope* rope : GetComponentsInChildren<Rope>()) {
        if (rope->solver() || !rope->state().active) continue;
        // A rope below a nested solver belongs to that one, not to this solver further up.
        if (rope->GetComponentInParent<RopeSolver>() != this) continue;
        rope->AttachTo(*this);
    }
}

// Only the stepping stops. Ropes stay attached with their positions and velocities, and carry on
// from there when the solver is active again.
void RopeSolver::OnBecameInactive() {
    if (stepToken_ != 0 && stepEngine_ && Engine::CurrentOrNull() == stepEngine_) {
        stepEngine_->RemovePhaseCallback(stepToken_);
    }
    stepToken_ = 0;
    stepEngine_ = nullptr;
}

void RopeSolver::OnTeardown() {
    OnBecameInactive();
    // actors_ is emptied here so that the destructor, which walks it too, finds no ropes left to
    // call.
    const std::vector<Rope*> actors = actors_;
    actors_.clear();
    for (Rope* actor : actors) actor->ForgetSolver();
}

// ---- particles ----------------------------------------------------------------

bool RopeSolver::IsParticleInUse(int i) const {
    return i >= 0 && i < particleCapacity() && inUse_[static_cast<std::size_t>(i)] != 0;
}

RopeParticleRef RopeSolver::particleToActor(int i) const {
    // A free slot also gives an empty reference, because FreeParticle resets it.
    if (i < 0 || i >= particleCapacity()) return {};
    return particleToActor_[static_cast<std::size_t>(i)];
}

// Takes bodyB of a collider contact, an index into this step's collider list, so look it up before
// the next step refills the list. In a particle contact bodyB is a particle slot and does not
// belong here.
Collider* RopeSolver::colliderOf(int bodyB) const {
    if (bodyB < 0 || bodyB >= static_cast<int>(stepColliders_.size())) return nullptr;
    return stepColliders_[static_cast<std::size_t>(bodyB)].get();
}

int RopeSolver::AllocateParticle(Rope& actor, int indexInActor, const Vector3& position, const Vector3& velocity,
                                 float invMass, float radius) {
    int index;
    if (!freeSlots_.empty()) {
        // Lowest free slot first, so a fresh rope gets ascending indices.
        auto lowest = std::min_element(freeSlots_.begin(), freeSlots_.end());
        index = *lowest;
        freeSlots_.erase(lowest);
    } else {
        // The index is read before the arrays grow. Each per-slot array must gain exactly one
        // entry here, or slot indices stop matching between them.
        index = particleCapacity();
        positions_.emplace_back();
        velocities_.emplace_back();
        previous_.emplace_back();
        invMasses_.push_back(0.0f);
        radii_.push_back(0.0f);
        inUse_.push_back(0);
        simplices_.push_back(index);
        particleToActor_.emplace_back();
        arcLength_.push_back(0.0f);
    }
    const auto i = static_cast<std::size_t>(index);
    positions_[i] = Vector4(position, 0.0f);
    velocities_[i] = Vector4(velocity, 0.0f);
    previous_[i] = position;
    invMasses_[i] = invMass;
    radii_[i] = radius;
    inUse_[i] = 1;
    particleToActor_[i] = {&actor, indexInActor};
    ++usedCount_;
    usedDirty_ = true;
    return index;
}

void RopeSolver::FreeParticle(int index) {
    // Ignoring a slot that is already free keeps it from entering freeSlots_ twice and later being
    // given to two particles.
    if (!IsParticleInUse(index)) return;
    const auto i = static_cast<std::size_t>(index);
    inUse_[i] = 0;
    invMasses_[i] = 0.0f;
    velocities_[i] = Vector4::Zero();
    particleToActor_[i] = {};
    freeSlots_.push_back(index);
    --usedCount_;
    usedDirty_ = true;
}

// Excluded uses this index to recognise neighbours, so it has to follow the order along the rope.
void RopeSolver::SetParticleIndexInActor(int index, int indexInActor) {
    if (IsParticleInUse(index)) particleToActor_[static_cast<std::size_t>(index)].indexInActor = indexInActor;
}

void RopeSolver::RegisterActor(Rope& actor) {
    if (std::find(actors_.begin(), actors_.end(), &actor) == actors_.end()) actors_.push_back(&actor);
    usedDirty_ = true;
}

void RopeSolver::UnregisterActor(Rope& actor) {
    actors_.erase(std::remove(actors_.begin(), actors_.end(), &actor), actors_.end());
    usedDirty_ = true;
}

// Flattens the registered ropes into one list of slots, head to tail, so the step's loops never
// visit free slots. arcLength_ gets each particle's rest distance from its head: segments of 0.1,
// 0.1 and 0.05 give 0, 0.1, 0.2 and 0.25.
void RopeSolver::RebuildUsed() {
    used_.clear();
    for (Rope* actor : actors_) {
        const std::vector<int>& indices = actor->solverIndices();
        const std::vector<float>& rest = actor->segmentRestLengths();
        float arc = 0.0f;
        for (std::size_t k = 0; k < indices.size(); ++k) {
            if (k > 0 && k - 1 < rest.size()) arc += rest[k - 1];
            used_.push_back(indices[k]);
            arcLength_[static_cast<std::size_t>(indices[k])] = arc;
        }
    }
    usedDirty_ = false;
}

// Neighbours along a rope, and particles of one rope whose rest distance along
// it leaves them touching anyway, never collide with each other.
bool RopeSolver::Excluded(int a, int b) const {
    const RopeParticleRef& ra = particleToActor_[static_cast<std::size_t>(a)];
    const RopeParticleRef& rb = particleToActor_[static_cast<std::size_t>(b)];
    if (ra.actor != rb.actor) return false;
    if (!ra.actor->selfCollisions) return true;
    if (std::abs(ra.indexInActor - rb.indexInActor) <= 1) return true;
    // With radius 0.05 and spacing 0.05, particles two apart rest 0.1 from each other, equal to
    // their radii together, and are excluded; three apart, at 0.15, they may collide.
    const float along = std::abs(arcLength_[static_cast<std::size_t>(a)] - arcLength_[static_cast<std::size_t>(b)]);
    return along <= radii_[static_cast<std::size_t>(a)] + radii_[static_cast<std::size_t>(b)];
}

// ---- the step ----------------------------------------------------------------------

template <class E, class... A>
void RopeSolver::Raise(const E& event, const char* what, A&&... args) {
    // An exception from a handler is logged and goes no further, so the rest of the step still
    // runs.
    try {
        event.Invoke(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Log::Exception("RopeSolver '" + objectName() + "': a " + what + " handler threw: " + e.what(), this);
    } catch (...) {
        Log::Exception("RopeSolver '" + objectName() + "': a " + what + " handler threw", this);
    }
}

void RopeSolver::Step(float dt) {
    // Also refuses NaN; the velocity update divides by the substep length, so zero must not get
    // through.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Raise(onBeginStep, "begin-step", *this, dt);
    // A handler may have changed a rope's length.
    if (usedDirty_) RebuildUsed();

    GatherColliders(dt);

    const int subs = std::max(1, substeps);
    const int iters = std::max(1, iterations);
    const float h = dt / static_cast<float>(subs);
    // Clamped so that strong damping stops a particle instead of reversing it: damping 300 with h
    // = 0.005 would give a factor of -0.5.
    const float keep = std::max(0.0f, 1.0f - damping * h);

    // Built from the positions before any prediction and then held fixed through all the substeps.
    BuildPlanes(dt);

    for (int s = 0; s < subs; ++s) {
        // Depth collects the push-out of one substep, which bounds the friction on that same
        // substep's displacement.
        for (Plane& plane : planes_) plane.depth = 0.0f;
        // Prediction.
        for (int index : used_) {
            const auto i = static_cast<std::size_t>(index);
            Vector3 x = Xyz(positions_[i]);
            previous_[i] = x;
            Vector3 v = Xyz(velocities_[i]);
            // An inverse mass of 0 marks a pinned particle: gravity and damping skip it, but it
            // still moves by its own velocity below.
            if (invMasses_[i] > 0.0f) {
                v = (v + gravity * h) * keep;
                SetXyz(velocities_[i], v);
            }
            SetXyz(positions_[i], x + v * h);
        }
        // Runs after the prediction, so pairs are found where the particles are heading in this
        // substep.
        if (particleCollisions) BuildParticlePairs();
        else particlePairs_.clear();

        // Each solve moves positions at once and the next one starts from the result, so they
        // disturb one another; repeating them brings the chain closer to meeting all the
        // constraints.
        for (int it = 0; it < iters; ++it) {
            SolveDistances();
            SolveColliderContacts();
            SolveParticleContacts();
        }
        // Must follow the iterations, which complete the plane depths, and precede the velocity
        // update, through which the lost sliding also slows the particle.
        ApplyFriction();

        // Velocity from the displacement; pinned particles keep theirs.
        for (int index : used_) {
            const auto i = static_cast<std::size_t>(index);
            if (invMasses_[i] <= 0.0f) continue;
            SetXyz(velocities_[i], (Xyz(positions_[i]) - previous_[i]) / h);
        }
    }

    // Contacts are complete before any handler runs. The handlers get references to lists that the
    // next step refills, so they must copy what they want to keep.
    ReportContacts();
    Raise(onCollision, "collision", *this, static_cast<const std::vector<RopeContact>&>(collisionContacts_));
    Raise(onParticleCollision, "particle-collision", *this,
          static_cast<const std::vector<RopeContact>&>(particleContacts_));
}

// The colliders near the rope, and for each particle the colliders its swept
// sphere may reach during this step.
void RopeSolver::GatherColliders(float dt) {
    // Cleared before the early returns, so a step without particles or physics world sees no
    // colliders from the step before.
    stepColliders_.clear();
    stepColliderBounds_.clear();
    candidates_.clear();
    if (used_.empty()) return;
    Engine* engine = Engine::CurrentOrNull();
    PhysicsWorld* world = engine ? engine->FindModule<PhysicsWorld>() : nullptr;
    if (!world) return;

    // Reach of a particle in this step: its speed, gravity and the offset.
    const float g = gravity.magnitude();
    std::vector<float>& reach = scratchReach_;
    reach.resize(used_.size());
    Bounds all;
    for (std::size_t u = 0; u < used_.size(); ++u) {
        const auto i = static_cast<std::size_t>(used_[u]);
        const float speed = Xyz(velocities_[i]).magnitude();
        // An upper bound on the travel: radius 0.05, offset 0.01, speed 2 and gravity 9.81 over
        // 0.02 s give 0.06 + 2.196 * 0.02, about 0.104.
        reach[u] = radii_[i] + contactOffset + (speed + g * dt) * dt;
        // Doubled because the box extends by the reach to both sides of the centre.
        const Bounds b(Xyz(positions_[i]), Vector3::One() * (2.0f * reach[u]));
        if (u == 0) all = b;
        else all.Encapsulate(b);
    }

    world->ForEachCollider(
        [&](Collider& c) {
            const Bounds cb = c.bounds();
            if (!cb.Intersects(all)) return;
            // Collider and bounds are pushed together, as both lists share the index that
            // candidates_ stores.
            stepColliders_.emplace_back(&c);
            stepColliderBounds_.push_back(cb);
        },
        collisionLayers, QueryTriggerInteraction::Ignore);

    for (std::size_t u = 0; u < used_.size(); ++u) {
        const auto i = static_cast<std::size_t>(used_[u]);
        const Bounds b(Xyz(positions_[i]), Vector3::One() * (2.0f * reach[u]));
        for (std::size_t k = 0; k < stepColliderBounds_.size(); ++k) {
            if (stepColliderBounds_[k].Intersects(b)) candidates_.push_back({used_[u], static_cast<int>(k)});
        }
    }
}

// Contact planes for this step, from the surface nearest to each particle at
// the start of the step: the particle may not cross the plane during the
// step, whatever its predicted positions (no tunnelling through thin
// colliders). Surfaces beyond the particle's reach in this step are skipped.
void RopeSolver::BuildPlanes(float dt) {
    planes_.clear();
    const float g = gravity.magnitude();
    for (const ColliderPair& pair : candidates_) {
        Collider* c = stepColliders_[static_cast<std::size_t>(pair.collider)].get();
        // The collider may have gone since it was gathered, so the reference is tested before use.
        if (!c) continue;
        const auto i = static_cast<std::size_t>(pair.particle);
        const Vector3 x = Xyz(positions_[i]);
        SurfacePoint sp;
        if (!c->ClosestPointAndNormal(x, sp)) continue;
        // Leaves out the radius, which the next line subtracts from the distance instead.
        // Overlapping boxes do not mean that the surface itself is within reach.
        const float reach = contactOffset + (Xyz(velocities_[i]).magnitude() + g * dt) * dt;
        if (sp.distance - radii_[i] > reach) continue;
        planes_.push_back({pair.particle, pair.collider, sp.point, sp.normal, 0.0f});
    }
}

void RopeSolver::BuildParticlePairs() {
    particlePairs_.clear();
    if (used_.size() < 2) return;
    // Sweep along x: sort by the left edge, compare while the edges overlap.
    float maxRadius = 0.0f;
    sweep_.clear();
    for (int index : used_) {
        const auto i = static_cast<std::size_t>(index);
        maxRadius = std::max(maxRadius, radii_[i]);
        sweep_.push_back({positions_[i].x, index});
    }
    std::sort(sweep_.begin(), sweep_.end(), [](const SweepEntry& a, const SweepEntry& b) { return a.x < b.x; });
    for (std::size_t p = 0; p < sweep_.size(); ++p) {
        const int a = sweep_[p].index;
        const auto ia = static_cast<std::size_t>(a);
        // The partner's radius is not known yet, so the largest one is assumed. With radii of 0.05
        // and an offset of 0.01 the scan stops at the first particle more than 0.11 further along
        // x; the rest of the sorted list lies beyond it.
        const float limit = radii_[ia] + maxRadius + contactOffset;
        for (std::size_t q = p + 1; q < sweep_.size() && sweep_[q].x - sweep_[p].x <= limit; ++q) {
            const int b = sweep_[q].index;
            const auto ib = static_cast<std::size_t>(b);
            const float reachAB = radii_[ia] + radii_[ib] + contactOffset;
            if ((Xyz(positions_[ia]) - Xyz(positions_[ib])).sqrMagnitude() > reachAB * reachAB) continue;
            if (Excluded(a, b)) continue;
            // Each pair is found once, as q starts after p, and is stored with the lower slot
            // first.
            particlePairs_.push_back({std::min(a, b), std::max(a, b)});
        }
    }
}

void RopeSolver::SolveDistances() {
    for (Rope* actor : actors_) {
        const std::vector<int>& indices = actor->solverIndices();
        const std::vector<float>& rest = actor->segmentRestLengths();
        // Works from head to tail, so each segment starts from the correction of the one before
        // it.
        for (std::size_t k = 0; k + 1 < indices.size() && k < rest.size(); ++k) {
            const auto a = static_cast<std::size_t>(indices[k]);
            const auto b = static_cast<std::size_t>(indices[k + 1]);
            const float wa = invMasses_[a], wb = invMasses_[b];
            const float w = wa + wb;
            if (w <= 0.0f) continue;
            const Vector3 d = Xyz(positions_[b]) - Xyz(positions_[a]);
            const float len = d.magnitude();
            if (len < 1e-9f) continue;
            // Splits the error by inverse mass, for stretched and compressed segments alike. At
            // length 0.12, rest length 0.1 and equal masses, each end moves 0.01 towards the
            // other; a pinned end stays and the other moves the full 0.02.
            const Vector3 corr = d * ((len - rest[k]) / (len * w));
            AddXyz(positions_[a], corr * wa);
            AddXyz(positions_[b], corr * -wb);
        }
    }
}

void RopeSolver::SolveColliderContacts() {
    for (Plane& plane : planes_) {
        const auto i = static_cast<std::size_t>(plane.particle);
        if (invMasses_[i] <= 0.0f) continue;
        // Negative when the sphere crosses the plane: a centre 0.03 above it with radius 0.05
        // gives -0.02, so the particle is moved out by 0.02 and depth grows by as much.
        const float c = Vector3::Dot(Xyz(positions_[i]) - plane.point, plane.normal) - radii_[i];
        if (c >= 0.0f) continue;
        AddXyz(positions_[i], plane.normal * -c);
        plane.depth += -c;
    }
}

void RopeSolver::SolveParticleContacts() {
    for (const ParticlePair& pair : particlePairs_) {
        const auto a = static_cast<std::size_t>(pair.a);
        const auto b = static_cast<std::size_t>(pair.b);
        const float wa = invMasses_[a], wb = invMasses_[b];
        const float w = wa + wb;
        if (w <= 0.0f) continue;
        const Vector3 d = Xyz(positions_[a]) - Xyz(positions_[b]);
        const float len = d.magnitude();
        const float overlap = radii_[a] + radii_[b] - len;
        if (overlap <= 0.0f) continue;
        // Coincident centres have no direction between them, so Up is used to separate them.
        const Vector3 n = len > 1e-9f ? d / len : Vector3::Up();
        // Shared by inverse mass, so a pinned particle stays and the other takes the whole
        // overlap.
        AddXyz(positions_[a], n * (overlap * wa / w));
        AddXyz(positions_[b], n * (-overlap * wb / w));
    }
}

// Coulomb friction on the substep's displacement along each surface, bounded
// by the friction coefficient times the normal correction.
void RopeSolver::ApplyFriction() {
    if (friction <= 0.0f) return;
    for (const Plane& plane : planes_) {
        if (plane.depth <= 0.0f) continue;
        const auto i = static_cast<std::size_t>(plane.particle);
        if (invMasses_[i] <= 0.0f) continue;
        const Vector3 dx = Xyz(positions_[i]) - previous_[i];
        const Vector3 tangential = dx - plane.normal * Vector3::Dot(dx, plane.normal);
        const float len = tangential.magnitude();
        if (len < 1e-12f) continue;
        const float limit = friction * plane.depth;
        // With friction 0.5 and depth 0.02 the limit is 0.01: a slide of 0.04 is cut to 0.03,
        // while one of 0.008 is cancelled entirely, which holds the particle in place.
        AddXyz(positions_[i], tangential * -std::min(1.0f, limit / len));
    }
}

// The contacts at the end of the step, measured at the final positions.
void RopeSolver::ReportContacts() {
    collisionContacts_.clear();
    particleContacts_.clear();
    for (const ColliderPair& pair : candidates_) {
        Collider* c = stepColliders_[static_cast<std::size_t>(pair.collider)].get();
        if (!c) continue;
        const auto i = static_cast<std::size_t>(pair.particle);
        SurfacePoint sp;
        if (!c->ClosestPointAndNormal(Xyz(positions_[i]), sp)) continue;
        const float gap = sp.distance - radii_[i];
        // A positive gap below contactOffset is reported too, so a contact does not prove
        // touching; a negative distance means overlap.
        if (gap >= contactOffset) continue;
        RopeContact contact;
        contact.distance = gap;
        contact.normal = Vector4(sp.normal, 0.0f);
        contact.point = Vector4(sp.point, 0.0f);
        contact.bodyA = pair.particle;  // the particle's primitive (simplices are one per slot)
        contact.bodyB = pair.collider;
        collisionContacts_.push_back(contact);
    }
    // Uses the pairs of the last substep, so excluded pairs are not reported, and the list is
    // empty while particleCollisions is off.
    for (const ParticlePair& pair : particlePairs_) {
        const auto a = static_cast<std::size_t>(pair.a);
        const auto b = static_cast<std::size_t>(pair.b);
        const Vector3 d = Xyz(positions_[a]) - Xyz(positions_[b]);
        const float len = d.magnitude();
        const float gap = len - radii_[a] - radii_[b];
        if (gap >= contactOffset) continue;
        const Vector3 n = len > 1e-9f ? d / len : Vector3::Up();
        RopeContact contact;
        contact.distance = gap;
        contact.normal = Vector4(n, 0.0f);
        // The normal points from b to a, so this is the point of b's surface that faces a.
        contact.point = Vector4(Xyz(positions_[b]) + n * radii_[b], 0.0f);
        contact.bodyA = pair.a;
        contact.bodyB = pair.b;
        particleContacts_.push_back(contact);
    }
}

}  // namespace eng
