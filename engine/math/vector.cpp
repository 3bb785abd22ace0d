/*
 * Computes angles, reflections, projections, length limits and stepwise movement for the vector
 * types. Angles are reduced to a dot product and a cross length and go through one scalar helper,
 * while movement functions forward to templates, so a change there reaches each dimension that
 * uses them. Nothing is kept between calls: damped movement carries its state in the velocity the
 * caller owns and passes back in.
 */
#include "engine/math/vector.h"

namespace eng {

namespace {

// Shared by the 2D and 3D forms: the angle between two vectors from their
// dot product and the length of their cross product (atan2 keeps small angles
// accurate where acos of a float dot would round them to 0). 0 when either
// vector is (near) zero.
float AngleFromDotAndCross(float dot, float crossLength, float sqrA, float sqrB) {
    // The squared lengths are multiplied, so two vectors of length 1e-8 give 1e-32 and count as
    // having no angle.
    if (sqrA * sqrB < 1e-30f) return 0.0f;
    // Both arguments carry the same factor |a||b|, so no normalising is needed. A non-negative
    // crossLength keeps the result in 0 to 180: dot 0 with cross 1 gives 90.
    return std::atan2(crossLength, dot) * Mathf::Rad2Deg;
}

// One step of the critically damped spring; V is Vector2 or Vector3.
template <typename V>
V SmoothDampVector(const V& current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    // Written as a negation so that a NaN step also returns here, leaving velocity untouched.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Rational approximation of e^-x: smoothTime 0.2 and deltaTime 0.1 give omega 10, x 1 and 1 /
    // 2.715 = 0.368.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // The limit below may move target, while the overshoot test needs the real one.
    const V originalTo = target;
    V change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrMax = maxChange * maxChange;
    const float sqr = change.sqrMagnitude();
    // Limiting the remaining distance to maxSpeed * smoothTime is what limits the speed. sqr is
    // above zero here, so the division is defined.
    if (sqr > sqrMax) change = change / std::sqrt(sqr) * maxChange;
    target = current - change;
    const V temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * exp;
    V output = target + (change + temp) * exp;
    // Never pass the target: when the step would cross it, stop on it.
    if (V::Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = V::Zero();
    }
    return output;
}

template <typename V>
V MoveTowardsVector(const V& current, const V& target, float maxDistanceDelta) {
    const V diff = target - current;
    const float sqr = diff.sqrMagnitude();
    // Squaring would lose the sign, hence the separate test: a delta of -5 at distance 3 must step
    // away, not snap to target. The zero test prevents 0 / 0 below.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + diff / std::sqrt(sqr) * maxDistanceDelta;
}

}  // namespace

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    return MoveTowardsVector(current, target, maxDistanceDelta);
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    return AngleFromDotAndCross(Dot(from, to), Mathf::Abs(from.x * to.y - from.y * to.x), from.sqrMagnitude(),
                                to.sqrMagnitude());
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
    // Expects a unit normal: (1, -1) off (0, 1) has dot -1 and becomes (1, 1).
    return inDirection - inNormal * (2.0f * Dot(inNormal, inDirection));
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    return MoveTowardsVector(current, target, maxDistanceDelta);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    return AngleFromDotAndCross(Dot(from, to), Cross(from, to).magnitude(), from.sqrMagnitude(), to.sqrMagnitude());
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = Dot(onNormal, onNormal);
    if (sqr < Mathf::Epsilon) return Zero();
    // Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (2, 0, 0) gives 6
    // / 4 = 1.5, so (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

// With a near-zero normal the projection is zero and v comes back unchanged.
Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    return inDirection - inNormal * (2.0f * Dot(inNormal, inDirection));
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    return MoveTowardsVector(current, target, maxDistanceDelta);
}

}  // namespace eng
