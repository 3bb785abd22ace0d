/*
 * Provides the arithmetic on positions, directions and integer coordinates that the matrix,
 * quaternion and rectangle code builds on. The types are plain values without shared state: binary
 * operators return new vectors, while compound operators and the member Normalize change the
 * object in place. Lerp clamps t and hands over to LerpUnclamped, and both normalized and the
 * member Normalize end in the static Normalize, which settles overflow and near-zero lengths.
 * Longer algorithms are only declared here.
 */
#pragma once
// Vectors: Vector2, Vector3, Vector4 (float) and Vector2Int, Vector3Int.
// Coordinates are left-handed: x right, y up, z forward. Angles are degrees.
//
// Equality is approximate: two vectors are equal when the squared length of
// their difference is below 1e-5 squared. Normalising a vector shorter than
// 1e-5 yields the zero vector.

#include <iosfwd>

#include "engine/math/mathf.h"

namespace eng {

// Declared ahead because the converting constructors of Vector2 and Vector3 take the next larger
// type, whose members are not known until later.
struct Vector3;
struct Vector4;

namespace detail {
// Largest absolute component. The static Normalize functions divide by it when a squared length
// overflows, because it involves no squaring and cannot overflow itself.
constexpr float MaxAbs(float a, float b) { return Mathf::Max(a < 0 ? -a : a, b < 0 ? -b : b); }
constexpr float MaxAbs(float a, float b, float c) { return MaxAbs(MaxAbs(a, b), c); }
constexpr float MaxAbs(float a, float b, float c, float d) { return MaxAbs(MaxAbs(a, b), MaxAbs(c, d)); }
}  // namespace detail

// Squared-length threshold of vector equality (1e-5 squared).
inline constexpr float kVectorEqualSqr = 9.999999e-11f;
// Vectors shorter than this normalise to zero.
inline constexpr float kVectorNormalizeEpsilon = 1e-5f;

struct Vector2 {
    float x = 0.0f, y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z.
    constexpr explicit Vector2(const Vector3& v);

    // Index 0 is x and any other value selects y, without a range check, so callers keep i to 0 or
    // 1.
    float& operator[](int i) { return i == 0 ? x : y; }
    const float& operator[](int i) const { return i == 0 ? x : y; }

    // The squares overflow to infinity once a component passes about 1.8e19, although the true
    // length may still fit in a float. Normalize handles that case; Distance returns the infinity.
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which also lets it be constexpr. Compare it with a squared limit: a
    // length below 3 means sqrMagnitude() below 9.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    // Yields unit length (up to rounding) or exactly zero. A NaN length fails the last comparison
    // and so also gives zero.
    static Vector2 Normalize(const Vector2& v) {
        const float m = v.magnitude();
        // For (3e20, 4e20) the squares exceed the float range. Dividing by s = 4e20 gives (0.75,
        // 1) with length 1.25, and the second pass returns (0.6, 0.8).
        if (m == Mathf::Infinity) {  // squared length overflowed: scale down first
            const float s = detail::MaxAbs(v.x, v.y);
            if (!(s < Mathf::Infinity)) return Zero();  // infinite components have no direction
            return Normalize(Vector2{v.x / s, v.y / s});
        }
        return m > kVectorNormalizeEpsilon ? Vector2{v.x / m, v.y / m} : Zero();
    }
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
    // Extrapolates for t outside [0, 1]: from (0, 0) to (10, 4) with t = 1.5 gives (15, 6).
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Returns target itself once it lies within maxDistanceDelta, so repeated positive steps end
    // exactly on it. A negative delta moves away from target.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
    // Unsigned angle in degrees, 0 when either vector is (near) zero.
    static float Angle(const Vector2& from, const Vector2& to);
    // Angle in degrees, positive when turning counter-clockwise from `from` to `to`.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
    // Shortens v to maxLength when it is longer, keeping its direction. maxLength should not be
    // negative, as only its square is compared.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    // Same result as the component-wise operator* of Vector2. Vector3 and Vector4 have no such
    // operator here, so Scale is the form that works for each float type.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Works per component, so the result may be neither input: Min((1, 5), (3, 2)) is (1, 2).
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // currentVelocity is both input and output: keep one variable per moving value, pass it
    // unchanged to the next call and start it at zero for a value at rest.
    static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(const Vector2& a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, const Vector2& a) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator/(const Vector2& a, float s) { return {a.x / s, a.y / s}; }
// Component-wise.
constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
// Not transitive, so unsuited to keys in sorted or hashed containers: (0, 0) equals (8e-6, 0),
// which equals (1.6e-5, 0), but the outer two differ, their squared distance being 2.56e-10. A NaN
// component makes a vector unequal even to itself.
constexpr bool operator==(const Vector2& a, const Vector2& b) { return (a - b).sqrMagnitude() < kVectorEqualSqr; }
constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Unlike the constructor from Vector2 this is not explicit, so a braced pair such as {1, 2}
    // converts to (1, 2, 0).
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // z = 0.
    constexpr explicit Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    // Drops w.
    constexpr explicit Vector3(const Vector4& v);

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Exactly zero for the result of normalising a near-zero vector, which is how
    // Quaternion::AngleAxis and LookRotation detect a missing axis or direction.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    // Quaternion::Euler turns y about Up, x about Right and z about Forward, so changing one of
    // these axes changes those rotations too.
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 PositiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector3 NegativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    static Vector3 Normalize(const Vector3& v) {
        const float m = v.magnitude();
        if (m == Mathf::Infinity) {  // squared length overflowed: scale down first
            const float s = detail::MaxAbs(v.x, v.y, v.z);
            if (!(s < Mathf::Infinity)) return Zero();  // infinite components have no direction
            // After scaling, the length lies between 1 and about 1.73, so the inner call cannot
            // come back to this branch.
            return Normalize(Vector3{v.x / s, v.y / s, v.z / s});
        }
        return m > kVectorNormalizeEpsilon ? Vector3{v.x / m, v.y / m, v.z / m} : Zero();
    }
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Cross(Right, Up) == Forward in this left-handed frame.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        // Order matters: swapping the arguments negates the result, and parallel vectors give
        // zero. Cross(Up, Forward) is (1 * 1 - 0 * 0, 0, 0) = Right, the order
        // Quaternion::LookRotation relies on to build its right axis.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) {
        return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude();
    }
    // No normalising takes place, so blending two unit directions gives shorter vectors on the
    // way: halfway from Right to Up is (0.5, 0.5, 0), length 0.71.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
    // Unsigned angle in degrees in [0, 180]; 0 when either vector is (near) zero.
    static float Angle(const Vector3& from, const Vector3& to);
    // Angle in degrees, signed by which side of `axis` the turn from->to lies
    // (positive when Cross(from, to) points along axis).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    // onNormal may have any length. A near-zero one gives the zero vector.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    // Removes the part of v along planeNormal, which leaves the part lying in the plane. Adding
    // Project(v, planeNormal) restores v up to rounding.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    // Needs a unit inNormal; a longer one scales the correction by its squared length.
    static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // Critically damped spring towards target (see Mathf::SmoothDamp). The
    // speed is limited to maxSpeed; the result never passes the target.
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, const Vector3& a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator/(const Vector3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
// The limit is absolute, not relative: just below 1000 neighbouring floats are about 6e-5 apart,
// so there the test amounts to exact equality.
constexpr bool operator==(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < kVectorEqualSqr; }
constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w = 0.
    constexpr explicit Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    // w decides what Matrix4x4 * Vector4 does with translation: 1 adds the fourth column, as for a
    // point, and 0 leaves it out, as for a direction.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr explicit Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    Vector4 normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Scales all four components to unit length. This is not the divide by w that turns a
    // homogeneous point into a 3D one; Matrix4x4::MultiplyPoint covers that.
    static Vector4 Normalize(const Vector4& v) {
        const float m = v.magnitude();
        if (m == Mathf::Infinity) {  // squared length overflowed: scale down first
            const float s = detail::MaxAbs(v.x, v.y, v.z, v.w);
            if (!(s < Mathf::Infinity)) return Zero();  // infinite components have no direction
            return Normalize(Vector4{v.x / s, v.y / s, v.z / s, v.w / s});
        }
        return m > kVectorNormalizeEpsilon ? Vector4{v.x / m, v.y / m, v.z / m, v.w / m} : Zero();
    }
    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) {
        return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}.magnitude();
    }
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // The distance is measured over all four components, so a difference in w uses up part of the
    // step.
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }

    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator*(float s, const Vector4& a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator/(const Vector4& a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
constexpr bool operator==(const Vector4& a, const Vector4& b) { return (a - b).sqrMagnitude() < kVectorEqualSqr; }
constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

// Defined here because the body reads members of Vector3, which is still an incomplete type inside
// Vector2. constexpr functions are implicitly inline, so several source files can include the
// header.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}
constexpr Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

// Whole-number pairs without rounding error. There is no implicit route to or from the float
// types: the caller picks RoundToInt or FloorToInt.
struct Vector2Int {
    int x = 0, y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

    // Can lose precision, since a float holds 24 significant bits: 16777217 becomes 16777216.
    constexpr explicit operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    static Vector2Int RoundToInt(const Vector2& v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
    // Flooring takes -0.25 to -1, where a plain cast to int would give 0, so unit cells keep the
    // same size on both sides of zero.
    static Vector2Int FloorToInt(const Vector2& v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }

    // Exact member-wise comparison, so unlike the float vectors it is transitive and fits
    // container keys. Under the C++20 rules != follows from it and needs no operator of its own.
    friend constexpr bool operator==(const Vector2Int&, const Vector2Int&) = default;
    // Signed overflow is undefined, so sums must stay within int.
    friend constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2Int operator*(const Vector2Int& a, int s) { return {a.x * s, a.y * s}; }
};

// Follows the same rules as Vector2Int: exact comparison, explicit conversions and a choice of
// rounding by the caller.
struct Vector3Int {
    int x = 0, y = 0, z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}

    constexpr explicit operator Vector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
    static Vector3Int FloorToInt(const Vector3& v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }

    friend constexpr bool operator==(const Vector3Int&, const Vector3Int&) = default;
    friend constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3Int operator*(const Vector3Int& a, int s) { return {a.x * s, a.y * s, a.z * s}; }
};

// "(x, y, z)" with two decimals, for logs and test messages.
std::ostream& operator<<(std::ostream& os, const Vector2& v);
std::ostream& operator<<(std::ostream& os, const Vector3& v);
std::ostream& operator<<(std::ostream& os, const Vector4& v);
// Integer vectors have their own overloads, since their conversion to the float types is explicit
// and would not be tried when printing.
std::ostream& operator<<(std::ostream& os, const Vector2Int& v);
std::ostream& operator<<(std::ostream& os, const Vector3Int& v);

}  // namespace eng
