/*
 * Builds a rope as a chain of particles in a RopeSolver's arrays and keeps the slot indices and
 * segment rest lengths that tie the chain together, head first. A rope finds its solver when it
 * becomes active, or is adopted by one that activates later; both ways go through AttachTo, which
 * checks the blueprint first. While attached, positions and velocities live in the solver and are
 * read through solverIndices_. Detach copies them back so that the next AttachTo resumes the same
 * pose, while ForgetSolver drops them. A simulated rope has one more particle than segments, and
 * ResizeTail keeps it so.
 */
#include "engine/rope/actor.h"

#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/rope/solver.h"

ENG_REGISTER_COMPONENT(eng::Rope, "Rope");

namespace eng {

namespace {

// Guards against a blueprint that would allocate without bound.
constexpr int kMaxParticles = 100000;
// Relative slack when comparing a length with whole spacings.
constexpr float kSlack = 1e-4f;

// Refuses NaN as well, since NaN > 0 is false.
bool Positive(float v) { return v > 0.0f && std::isfinite(v); }

std::string Num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Segment rest lengths for a rope of `length` at `spacing`: whole spacings,
// the remainder in the last segment.
std::vector<float> SegmentsFor(float length, float spacing) {
    // The slack keeps rounding from adding a sliver of a segment: a ratio of 3.00001 gives 3
    // segments, not 4. Length 0.25 at spacing 0.1 gives ceil(2.4999) = 3 segments, resting at 0.1,
    // 0.1 and 0.05.
    const int segments = std::max(1, static_cast<int>(std::ceil(length / spacing - kSlack)));
    std::vector<float> rest(static_cast<std::size_t>(segments), spacing);
    rest.back() = length - spacing * static_cast<float>(segments - 1);
    return rest;
}

}  // namespace

void Rope::Bind(TypeBinder<Rope>& b) {
    b.Field("particleCount", &Rope::particleCount)
        .Field("length", &Rope::length)
        .Field("resolution", &Rope::resolution)
        .Field("thickness", &Rope::thickness)
        .Field("mass", &Rope::mass)
        .Field("direction", &Rope::direction)
        .Field("selfCollisions", &Rope::selfCollisions);
}

// Detaching here keeps the solver from holding pointers to a destroyed rope.
Rope::~Rope() {
    if (solver_) Detach();
}

RopeSolver* Rope::solver() const { return solver_; }

float Rope::restLength() const {
    if (solver_) {
        float sum = 0.0f;
        for (float r : restLengths_) sum += r;
        return sum;
    }
    // Before attaching, the blueprint answers, and a positive particleCount wins over length: 11
    // particles at spacing 0.1 give 1.0.
    if (particleCount > 0) return spacing() * static_cast<float>(particleCount - 1);
    return length;
}

Vector3 Rope::ParticlePosition(int k) const {
    // A bad index gives the origin, which a real particle may also occupy, so check the index
    // first where the difference matters.
    if (!solver_ || k < 0 || k >= activeParticleCount()) return Vector3::Zero();
    const Vector4& p = solver_->positions()[static_cast<std::size_t>(solverIndices_[static_cast<std::size_t>(k)])];
    return {p.x, p.y, p.z};
}

float Rope::ParticleRadius(int k) const {
    if (!solver_ || k < 0 || k >= activeParticleCount()) return 0.0f;
    return solver_->radii()[static_cast<std::size_t>(solverIndices_[static_cast<std::size_t>(k)])];
}

void Rope::GetParticlePositions(std::vector<Vector3>& out) const {
    // A rope that is not simulated has no indices, so `out` ends up empty.
    out.resize(solverIndices_.size());
    for (int k = 0; k < activeParticleCount(); ++k) out[static_cast<std::size_t>(k)] = ParticlePosition(k);
}

bool Rope::ValidateBlueprint(std::string& error) const {
    const std::string who = "Rope '" + objectName() + "': ";
    const std::string tail = "; the rope is not simulated";
    if (particleCount < 0 || particleCount == 1) {
        error =
            who + "a rope needs at least two particles (particleCount is " + std::to_string(particleCount) + ")" + tail;
        return false;
    }
    if (particleCount == 0 && !Positive(length)) {
        error = who + "the length must be positive (it is " + Num(length) + ")" + tail;
        return false;
    }
    if (!Positive(thickness)) {
        error = who + "the thickness must be positive (it is " + Num(thickness) + ")" + tail;
        return false;
    }
    if (!Positive(resolution)) {
        error = who + "the resolution must be positive (it is " + Num(resolution) + ")" + tail;
        return false;
    }
    if (!Positive(mass)) {
        error = who + "the particle mass must be positive (it is " + Num(mass) + ")" + tail;
        return false;
    }
    // Counted as a double so that a huge ratio meets the limit before SegmentsFor casts it to int.
    // Thickness and resolution are positive by now, but their quotient can still overflow or
    // shrink to zero, which the test on spacing() catches.
    const double count = particleCount > 0 ? particleCount : std::ceil(length / spacing() - kSlack) + 1.0;
    if (!Positive(spacing()) || count > kMaxParticles) {
        error = who + "the blueprint asks for more than " + std::to_string(kMaxParticles) + " particles" + tail;
        return false;
    }
    return true;
}

// ---- lifecycle ----------------------------------------------------------------

void Rope::OnBecameActive() {
    if (solver_) return;
    if (RopeSolver* s = GetComponentInParent<RopeSolver>()) AttachTo(*s);
    // Without a solver yet: one on this object or a parent may still become
    // active and adopt the rope; OnReady reports it if none did.
}

void Rope::OnReady() {
    if (solver_ || blueprintFailed_ || reportedNoSolver_) return;
    std::string error;
    // Checked here too, so that a bad blueprint is reported as such and not as a missing solver.
    if (!ValidateBlueprint(error)) {
        Log::Error(error, this);
        blueprintFailed_ = true;
        return;
    }
    Log::Error("Rope '" + objectName() + "': no active RopeSolver on the object or a parent; the rope is not simulated",
               this);
    reportedNoSolver_ = true;
}

void Rope::OnBecameInactive() {
    if (solver_) Detach();
    // Lets a blueprint that is still bad be logged again at the next activation.
    blueprintFailed_ = false;
}

void Rope::OnTeardown() {
    // Detach fills the saved arrays, so they are cleared after it.
    if (solver_) Detach();
    savedPositions_.clear();
    savedVelocities_.clear();
    savedRestLengths_.clear();
}

bool Rope::AttachTo(RopeSolver& solver) {
    // An attached rope is not moved to another solver: the caller must Detach it first.
    if (solver_) return solver_ == &solver;
    std::string error;
    if (!ValidateBlueprint(error)) {
        if (!blueprintFailed_) Log::Error(error, this);
        blueprintFailed_ = true;
        return false;
    }
    blueprintFailed_ = false;
    solver_ = &solver;
    solverIndices_.clear();

    // The saved shape wins over the blueprint's count, length and direction. Mass and thickness
    // still come from the current fields, through AppendParticle.
    if (!savedPositions_.empty()) {
        // Back where it was when it was deactivated.
        restLengths_ = savedRestLengths_;
        for (std::size_t k = 0; k < savedPositions_.size(); ++k)
            AppendParticle(savedPositions_[k], savedVelocities_[k]);
        savedPositions_.clear();
        savedVelocities_.clear();
        savedRestLengths_.clear();
    } else {
        const float s = spacing();
        if (particleCount > 0) restLengths_.assign(static_cast<std::size_t>(particleCount - 1), s);
        else restLengths_ = SegmentsFor(length, s);
        Vector3 dir = direction.normalized();
        if (dir == Vector3::Zero()) dir = Vector3::Back();
        dir = transform().rotation() * dir;
        const Vector3 head = transform().position();
        float along = 0.0f;
        // Runs one past the last segment, as there is one more particle than segments. Rest
        // lengths 0.1, 0.1 and 0.05 put particles at 0, 0.1, 0.2 and 0.25 along dir.
        for (std::size_t k = 0; k <= restLengths_.size(); ++k) {
            if (k > 0) along += restLengths_[k - 1];
            AppendParticle(head + dir * along, Vector3::Zero());
        }
    }
    // The solver steps the particles of registered ropes, so the chain joins the simulation here,
    // once complete.
    solver.RegisterActor(*this);
    return true;
}

int Rope::AppendParticle(const Vector3& position, const Vector3& velocity) {
    // The next index is the count so far, so particles must be appended in order from the head.
    const int k = activeParticleCount();
    const int index = solver_->AllocateParticle(*this, k, position, velocity, 1.0f / mass, thickness);
    solverIndices_.push_back(index);
    return index;
}

void Rope::Detach() {
    if (!solver_) return;
    savedPositions_.resize(solverIndices_.size());
    savedVelocities_.resize(solverIndices_.size());
    for (std::size_t k = 0; k < solverIndices_.size(); ++k) {
        const auto i = static_cast<std::size_t>(solverIndices_[k]);
        const Vector4& p = solver_->positions()[i];
        const Vector4& v = solver_->velocities()[i];
        savedPositions_[k] = {p.x, p.y, p.z};
        savedVelocities_[k] = {v.x, v.y, v.z};
    }
    savedRestLengths_ = restLengths_;
    // Freed after the copy above, because FreeParticle zeroes the velocity.
    for (int index : solverIndices_) solver_->FreeParticle(index);
    solver_->UnregisterActor(*this);
    solverIndices_.clear();
    restLengths_.clear();
    solver_ = nullptr;
}

// Saves nothing, so a later AttachTo lays the rope out from the blueprint again.
void Rope::ForgetSolver() {
    solver_ = nullptr;
    solverIndices_.clear();
    restLengths_.clear();
}

// ---- length changes ---------------------------------------------------------------

bool Rope::ResizeTail(float newLength) {
    if (!solver_ || !Positive(newLength) || restLengths_.empty()) return false;
    const float s = spacing();
    // The whole change goes into the tail segment, which may become longer than a spacing or
    // negative; the branches below turn that into particles added or dropped.
    float tailSegment = restLengths_.back() + (newLength - restLength());

    if (tailSegment > s * (1.0f + kSlack)) {
        // Grow: the tail segment fills up to a whole spacing, new particles
        // follow beyond the old tail, along the direction of the last segment.
        const int n = activeParticleCount();
        const auto tailIndex = static_cast<std::size_t>(solverIndices_[static_cast<std::size_t>(n - 1)]);
        const auto prevIndex = static_cast<std::size_t>(solverIndices_[static_cast<std::size_t>(n - 2)]);
        const Vector4& tp = solver_->positions()[tailIndex];
        const Vector4& pp = solver_->positions()[prevIndex];
        const Vector4& tv = solver_->velocities()[tailIndex];
        // Copied out because AppendParticle can grow the solver's arrays, which would leave tp and
        // tv dangling.
        const Vector3 tailPos{tp.x, tp.y, tp.z};
        const Vector3 tailVel{tv.x, tv.y, tv.z};
        Vector3 dir = (tailPos - Vector3{pp.x, pp.y, pp.z}).normalized();
        if (dir == Vector3::Zero()) dir = transform().rotation() * Vector3::Back();

        // New particles are placed as if the old tail already sat a full spacing from its
        // neighbour; the old tail itself is left for the solver to move. Going from 0.25 to 0.42
        // at spacing 0.1, the tail segment becomes 0.22: 0.1 stays with it, then segments of 0.1
        // and 0.02 are added at offsets 0.15 and 0.17.
        float offset = s - restLengths_.back();
        restLengths_.back() = s;
        tailSegment -= s;
        bool whole = true;
        while (whole) {
            whole = tailSegment > s * (1.0f + kSlack);
            const float seg = whole ? s : tailSegment;
            offset += seg;
            restLengths_.push_back(seg);
            AppendParticle(tailPos + dir * offset, tailVel);
            tailSegment -= seg;
        }
    } else {
        // Shrink: drop tail particles while the tail segment has no length left.
        const float tiny = s * kSlack;
        // Going back from 0.42 to 0.25, the tail segment is -0.15, then -0.05, then 0.05 after two
        // particles are dropped. The last segment is kept, so two particles remain however short
        // the rope gets.
        while (tailSegment <= tiny && restLengths_.size() > 1) {
            solver_->FreeParticle(solverIndices_.back());
            solverIndices_.pop_back();
            restLengths_.pop_back();
            tailSegment += restLengths_.back();
        }
        restLengths_.back() = restLengths_.size() == 1 ? newLength : tailSegment;
    }
    // A change within the tail segment allocates and frees nothing, so the solver has to be told
    // separately.
    solver_->ActorChanged();
    return true;
}

}  // namespace eng
