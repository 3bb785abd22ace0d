#include "engine/rope/path_smoother.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

ENG_REGISTER_COMPONENT(eng::RopePathSmoother, "RopePathSmoother");

namespace eng {

namespace {

// Any unit vector perpendicular to `t`.
Vector3 AnyPerpendicular(const Vector3& t) {
    const Vector3 axis = std::abs(t.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    return Vector3::Cross(Vector3::Cross(t, axis), t).normalized();
}

// `v` made perpendicular to the unit vector `t` and normalised; `fallback` when
// nothing is left of it.
Vector3 Orthonormal(const Vector3& v, const Vector3& t, const Vector3& fallback) {
    const Vector3 p = (v - t * Vector3::Dot(v, t)).normalized();
    return p == Vector3::Zero() ? fallback : p;
}

}  // namespace

void RopePathSmoother::Bind(TypeBinder<RopePathSmoother>& b) { b.Field("up", &RopePathSmoother::up); }

bool RopePathSmoother::SameChain(const std::vector<Vector3>& points, const Vector3& worldUp) const {
    // Exact comparisons: any change of a bit computes the chain again.
    auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (!chainValid_ || points.size() != points_.size() || !same(worldUp, chainUp_)) return false;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!same(points[k], points_[k])) return false;
    }
    return true;
}

void RopePathSmoother::RebuildChain(const Vector3& worldUp) const {
    points_.swap(scratch_);
    const std::size_t n = points_.size();
    arc_.resize(n);
    arc_[0] = 0.0f;
    for (std::size_t k = 1; k < n; ++k) arc_[k] = arc_[k - 1] + Vector3::Distance(points_[k - 1], points_[k]);

    // Tangents at the points (central differences), normals carried from the
    // head along the chain.
    auto tangentAt = [&](std::size_t k) {
        const std::size_t a = k == 0 ? 0 : k - 1;
        const std::size_t b = std::min(n - 1, k + 1);
        return (points_[b] - points_[a]).normalized();
    };
    normals_.resize(n);
    Vector3 t0 = tangentAt(0);
    if (t0 == Vector3::Zero()) t0 = Vector3::Forward();
    normals_[0] = Orthonormal(worldUp, t0, AnyPerpendicular(t0));
    for (std::size_t k = 1; k < n; ++k) {
        const Vector3 t = tangentAt(k);
        normals_[k] = t == Vector3::Zero() ? normals_[k - 1] : Orthonormal(normals_[k - 1], t, AnyPerpendicular(t));
    }
    t0_ = t0;
    chainUp_ = worldUp;
    chainValid_ = true;
}

float RopePathSmoother::SmoothLength() const {
    Rope* r = rope();
    if (!r) return 0.0f;
    float sum = 0.0f;
    for (int k = 1; k < r->activeParticleCount(); ++k)
        sum += Vector3::Distance(r->ParticlePosition(k - 1), r->ParticlePosition(k));
    return sum;
}

RopeFrame RopePathSmoother::GetSectionAt(float mu) const {
    RopeFrame frame;
    Rope* r = rope();
    const int n = r ? r->activeParticleCount() : 0;
    if (n < 2) return frame;

    // The chain's arc lengths and normals depend only on the particle
    // positions and `up`: computed once for each new set of positions (once
    // per solver step) and shared by every section asked for until then.
    r->GetParticlePositions(scratch_);
    const Vector3 worldUp = up == Vector3::Zero() ? Vector3::Up() : up.normalized();
    if (!SameChain(scratch_, worldUp)) RebuildChain(worldUp);
    const Vector3 t0 = t0_;
    // The segment holding the arc position mu * length.
    const float total = arc_.back();
    const float target = Mathf::Clamp01(std::isfinite(mu) ? mu : 0.0f) * total;
    std::size_t seg = 0;
    if (total > 0.0f) {
        seg = static_cast<std::size_t>(std::upper_bound(arc_.begin(), arc_.end(), target) - arc_.begin());
        seg = seg == 0 ? 0 : seg - 1;
        seg = std::min(seg, points_.size() - 2);
    }
    const float segLength = arc_[seg + 1] - arc_[seg];
    const float t = segLength > 0.0f ? Mathf::Clamp01((target - arc_[seg]) / segLength) : 0.0f;

    // Catmull-Rom through P1..P2, the end points repeated beyond the ends.
    const Vector3& p1 = points_[seg];
    const Vector3& p2 = points_[seg + 1];
    const Vector3& p0 = seg == 0 ? p1 : points_[seg - 1];
    const Vector3& p3 = seg + 2 < points_.size() ? points_[seg + 2] : p2;
    const Vector3 c1 = p2 - p0;
    const Vector3 c2 = p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3;
    const Vector3 c3 = p1 * 3.0f - p0 - p2 * 3.0f + p3;
    const float t2 = t * t, t3 = t2 * t;
    const Vector3 position = (p1 * 2.0f + c1 * t + c2 * t2 + c3 * t3) * 0.5f;
    Vector3 tangent = ((c1 + c2 * (2.0f * t) + c3 * (3.0f * t2)) * 0.5f).normalized();
    if (tangent == Vector3::Zero()) tangent = (p2 - p1).normalized();
    if (tangent == Vector3::Zero()) tangent = t0;
    const Vector3 blended = Vector3::LerpUnclamped(normals_[seg], normals_[seg + 1], t);
    const Vector3 normal =
        Orthonormal(blended, tangent, Orthonormal(normals_[seg], tangent, AnyPerpendicular(tangent)));

    const Transform& tr = transform();
    frame.position = tr.InverseTransformPoint(position);
    frame.tangent = tr.InverseTransformDirection(tangent);
    frame.normal = tr.InverseTransformDirection(normal);
    frame.binormal = Vector3::Cross(frame.tangent, frame.normal);
    return frame;
}

}  // namespace eng
