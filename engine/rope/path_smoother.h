// The path smoother: a smooth curve through a rope's particles and an
// oriented frame anywhere along it.
//
// The curve is a Catmull-Rom spline through the particle centres (the end
// points repeated), parametrised by arc length of the particle chain:
// mu = 0 is the head end (particle 0), mu = 1 the tail end (the last
// particle); mu outside [0, 1] is clamped.
//
// A frame holds position, tangent, normal and binormal in the smoother's
// local space (its object's transform); apply transform().TransformPoint and
// the transform's rotation to get world values. The tangent points from the
// head towards the tail. The normal starts at the head as `up` made
// perpendicular to the tangent and is carried along the rope by parallel
// transport, so it does not flip where the rope turns; binormal =
// Cross(tangent, normal).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/rope/actor.h"

namespace eng {

template <class T>
class TypeBinder;

struct RopeFrame {
    Vector3 position;
    Vector3 tangent{0.0f, 0.0f, 1.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Vector3 binormal{1.0f, 0.0f, 0.0f};
};

class RopePathSmoother : public Component {
public:
    using RequiredComponents = Requires<Rope>;

    // World direction the head's normal leans towards.
    Vector3 up{0.0f, 1.0f, 0.0f};

    static void Bind(TypeBinder<RopePathSmoother>& b);

    // The frame at normalised position mu along the smoothed rope. A rope
    // that is not simulated gives the default frame at the local origin.
    RopeFrame GetSectionAt(float mu) const;
    // Length of the particle chain (world units) as of now.
    float SmoothLength() const;

    Rope* rope() const { return GetComponent<Rope>(); }

    std::string TypeName() const override { return "eng::RopePathSmoother"; }

private:
    // True when `points` and `worldUp` are those the chain was computed from.
    bool SameChain(const std::vector<Vector3>& points, const Vector3& worldUp) const;
    // Computes the chain from the positions in scratch_.
    void RebuildChain(const Vector3& worldUp) const;

    // The chain as computed for the last positions seen.
    mutable std::vector<Vector3> points_;   // world-space control points
    mutable std::vector<float> arc_;        // cumulative chord lengths
    mutable std::vector<Vector3> normals_;  // transported normals at the points
    mutable Vector3 t0_;                    // tangent at the head
    mutable Vector3 chainUp_;
    mutable bool chainValid_ = false;
    mutable std::vector<Vector3> scratch_;  // the positions as read now
};

}  // namespace eng
