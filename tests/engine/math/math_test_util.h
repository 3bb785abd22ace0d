#pragma once
// Tolerance comparisons for the maths tests.

#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace eng::testing_util {

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tol << ")";
}

// Same rotation (q and -q count as one), within tol degrees.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolDeg = 0.05f) {
    const float d = Mathf::Min(Mathf::Abs(Quaternion::Dot(a.normalized(), b.normalized())), 1.0f);
    const float angle = 2.0f * std::acos(d) * Mathf::Rad2Deg;
    if (angle <= tolDeg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b << " differ by " << angle << " degrees";
}

// Rotation of v about a unit axis by deg degrees (Rodrigues), independent of Quaternion.
inline Vector3 RotateAbout(const Vector3& v, const Vector3& axis, float deg) {
    const float r = deg * Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}

}  // namespace eng::testing_util
