/*
 * Builds transform and projection matrices and inverts them. Elements are stored by column, so row
 * r, column c sits at m[c * 4 + r], and points are column vectors on the right of the matrix. The
 * rotating builders get their columns by turning unit axes with the quaternion, and LookAt is
 * built on TRS. determinant and inverse share one cofactor routine in double and narrow its
 * results to float.
 */
#include "engine/math/matrix.h"

namespace eng {

// Indices 12 to 14 lie in the last column, which w multiplies: points with w = 1 shift by v,
// directions with w = 0 do not.
Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 r = Identity();
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const Vector3 c0 = q * Vector3::Right();
    const Vector3 c1 = q * Vector3::Up();
    const Vector3 c2 = q * Vector3::Forward();
    return {Vector4(c0, 0.0f), Vector4(c1, 0.0f), Vector4(c2, 0.0f), {0.0f, 0.0f, 0.0f, 1.0f}};
}

// Relies on a default-constructed matrix being all zeros; only the diagonal is written.
Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 r;
    r.m[0] = v.x;
    r.m[5] = v.y;
    r.m[10] = v.z;
    r.m[15] = 1.0f;
    return r;
}

// Equals Translate * Rotate * Scale without the two products, so scale acts first. With no
// rotation, scale 2 and position (5, 0, 0), the point (1, 0, 0) goes to (7, 0, 0).
Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
    const Vector3 c0 = rot * Vector3::Right() * scale.x;
    const Vector3 c1 = rot * Vector3::Up() * scale.y;
    const Vector3 c2 = rot * Vector3::Forward() * scale.z;
    return {Vector4(c0, 0.0f), Vector4(c1, 0.0f), Vector4(c2, 0.0f), Vector4(pos, 1.0f)};
}

// The view looks down -z: after the divide by w, z = -zNear maps to -1 and z = -zFar to 1. With
// planes 1 and 3 the depth row holds -2 and -3, so z = -3 gives 3 over w = 3. aspect must not be
// zero and the planes must differ.
Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    r(3, 2) = -1.0f;
    return r;
}

// Each range maps linearly to -1..1: left 0 and right 10 give scale 0.2 and offset -1. Opposite
// limits must differ.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r = Identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// Gives the local-to-world placement of an object at eye; a view matrix would be its inverse.
Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    return TRS(eye, Quaternion::LookRotation(target - eye, up), Vector3::One());
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector4 r = *this * Vector4(p, 1.0f);
    // Affine matrices leave w at 1. A zero w yields the zero vector rather than infinities.
    const float w = r.w != 0.0f ? 1.0f / r.w : 0.0f;
    return {r.x * w, r.y * w, r.z * w};
}

namespace {

// Cofactor expansion in double; returns the adjugate in `inv` and the determinant.
double Adjugate(const float* a, double* inv) {
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = a[i];
    // Each entry is a signed 3x3 minor, stored transposed. The first four read nothing from m[0]
    // to m[3], so the return line can reuse them.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Expands along m[0] to m[3] with cofactors already computed; the identity gives 1.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

}  // namespace

float Matrix4x4::determinant() const {
    double adj[16];
    return static_cast<float>(Adjugate(m, adj));
}

Matrix4x4 Matrix4x4::inverse() const {
    double adj[16];
    const double det = Adjugate(m, adj);
    Matrix4x4 r;
    // A singular matrix or non-finite determinant yields the zero matrix. The test has no
    // tolerance, so small scales still invert: 0.001 on each axis has a determinant near 1e-9 and
    // inverts to about 1000.
    if (det == 0.0 || !std::isfinite(det)) return r;
    const double invDet = 1.0 / det;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(adj[i] * invDet);
    return r;
}

bool Matrix4x4::isIdentity() const { return *this == Identity(); }

}  // namespace eng
