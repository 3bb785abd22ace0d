// A rope actor: a chain of particles simulated by the RopeSolver on its own
// object or on the nearest parent that has one.
//
// Blueprint (scene-file fields, read when the rope becomes active):
//   particleCount  > 0: the rope has this many particles, `spacing()` apart
//                  0: the count follows from `length`
//   length         rest length when particleCount is 0
//   resolution     particles per diameter: spacing() = 2 * thickness / resolution
//   thickness      particle radius
//   mass           mass of each particle
//   direction      the rope's initial pose: particle 0 (the head) at the
//                  object's position, the others along this direction of the
//                  object's rotation, spacing apart
// A blueprint with fewer than two particles, a non-positive length, or a
// non-positive resolution, thickness or mass is an error naming the object;
// such a rope is not simulated (isSimulated() false, no particles).
//
// Segments: segment k joins particles k and k+1. Every segment rests at
// spacing() except the last one, which holds the remainder in (0, spacing()],
// so that restLength() is exactly the length asked for. Particle 0 is the
// head; a length change adds or removes particles at the tail end.
//
// Deactivating the rope takes its particles out of the solver; activating it
// again puts them back where they were.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;
class RopeSolver;

class Rope : public Component {
public:
    // ---- blueprint ----------------------------------------------------
    int particleCount = 0;
    float length = 1.0f;
    float resolution = 1.0f;
    float thickness = 0.05f;
    float mass = 0.1f;
    Vector3 direction{0.0f, 0.0f, -1.0f};
    bool selfCollisions = true;

    static void Bind(TypeBinder<Rope>& b);

    Rope() = default;
    ~Rope() override;

    // ---- state ----------------------------------------------------------
    // The solver simulating this rope, null while it is not simulated.
    RopeSolver* solver() const;
    bool isSimulated() const { return solver() != nullptr; }
    int activeParticleCount() const { return static_cast<int>(solverIndices_.size()); }
    float restLength() const;
    // For each particle of the rope, in order from the head, its solver index.
    const std::vector<int>& solverIndices() const { return solverIndices_; }
    // Rest length of segment k (between particles k and k+1).
    const std::vector<float>& segmentRestLengths() const { return restLengths_; }
    float spacing() const { return 2.0f * thickness / resolution; }

    // World-space particle data for a renderer (spheres or a tube).
    Vector3 ParticlePosition(int indexInActor) const;
    float ParticleRadius(int indexInActor) const;
    void GetParticlePositions(std::vector<Vector3>& out) const;

    // Checks the blueprint; false with `error` naming the object when it is
    // not simulatable.
    bool ValidateBlueprint(std::string& error) const;

    // Sets the rest length, adding particles beyond the tail or removing them
    // from the tail; particle 0 keeps its solver index. Returns false (and
    // changes nothing) when the rope is not simulated or `newLength` is not a
    // positive number. Synchronous: activeParticleCount() and solverIndices()
    // are final on return. Used by RopeCursor.
    bool ResizeTail(float newLength);

    std::string TypeName() const override { return "eng::Rope"; }

    void OnBecameActive() override;
    void OnReady() override;
    void OnBecameInactive() override;
    void OnTeardown() override;

    // ---- used by the solver ----------------------------------------------
    // Puts the particles into `solver` (from the saved state or the
    // blueprint); false when the blueprint is bad (logged).
    bool AttachTo(RopeSolver& solver);
    // Takes the particles out, keeping their state for a later AttachTo.
    void Detach();
    // The solver is going away: forget it without touching its arrays.
    void ForgetSolver();

private:
    int AppendParticle(const Vector3& position, const Vector3& velocity);

    RopeSolver* solver_ = nullptr;  // kept valid by the solver (it detaches us on teardown)
    std::vector<int> solverIndices_;
    std::vector<float> restLengths_;
    bool reportedNoSolver_ = false;
    bool blueprintFailed_ = false;

    // State kept while detached.
    std::vector<Vector3> savedPositions_, savedVelocities_;
    std::vector<float> savedRestLengths_;
};

}  // namespace eng
