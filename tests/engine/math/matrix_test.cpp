/*
 * Checks 4x4 transforms by their elements and by what they do to points. Composed matrices are
 * compared with the product of their parts, with direct quaternion arithmetic and with their own
 * inverses, while projections are probed at the limits of the view volume.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"

using namespace eng;
using eng::testing_util::Near;

namespace {

::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
    // The comparison is strict, so a tolerance of 0 still accepts equal elements.
    for (int i = 0; i < 16; ++i)
        if (Mathf::Abs(a.m[i] - b.m[i]) > tol)
            return ::testing::AssertionFailure() << "element " << i << "\n" << a << "\nvs\n" << b;
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Matrix4x4, TrsInverseRoundTrip) {
    struct Case {
        Vector3 pos, euler, scale;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {30, 45, 60}, {1, 1, 1}},
        {{-5, 0.5f, 12}, {-80, 190, 10}, {2, 0.5f, 3}},
        {{100, -100, 7}, {0, 90, 0}, {-1, 1, 1}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {-2, 3, 0.5f}};
    // The last case mirrors x, so the inverse also has to handle a negative determinant.
    for (const Case& c : cases) {
        const Quaternion rot = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, rot, c.scale);
        // The rightmost factor reaches the point first: scale, then rotation, then translation.
        EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(c.pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(c.scale)));
        const Matrix4x4 inv = m.inverse();
        EXPECT_TRUE(NearMatrix(m * inv, Matrix4x4::Identity())) << c.pos;
        EXPECT_TRUE(NearMatrix(inv * m, Matrix4x4::Identity())) << c.pos;
        for (const Vector3& p : points) {
            const Vector3 world = m.MultiplyPoint3x4(p);
            EXPECT_TRUE(Near(world, c.pos + rot * Vector3::Scale(c.scale, p), 1e-3f));
            // The bottom row of a TRS matrix is 0, 0, 0, 1, so w stays 1 and the general version
            // must agree with the 3x4 one.
            EXPECT_TRUE(Near(m.MultiplyPoint(p), world, 1e-3f));
            EXPECT_TRUE(Near(inv.MultiplyPoint3x4(world), p, 1e-3f));
            EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(c.scale, p), 1e-3f)) << "no translation";
        }
        EXPECT_TRUE(NearMatrix(m.transpose().transpose(), m, 0));
    }
    EXPECT_TRUE(NearMatrix(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::Zero(), 0)) << "singular -> zero";
    EXPECT_TRUE(Matrix4x4::Identity().isIdentity());
}

TEST(Matrix4x4, ProjectionsUseOpenGlClipSpace) {
    const Matrix4x4 p = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.5f, 100);
    // The view looks along -z, so the near distance 0.5 lies at z = -0.5 and maps to depth -1, and
    // the far distance to +1.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -100}).z, 1.0f, 1e-3f);
    // The top edge of the frustum at distance d sits at d * tan(30 deg).
    const float d = 10;
    EXPECT_NEAR(p.MultiplyPoint({0, d * std::tan(30 * Mathf::Deg2Rad), -d}).y, 1.0f, 1e-4f);

    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    EXPECT_TRUE(Near(o.MultiplyPoint({4, 2, -1}), {1, 1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -2, -11}), {-1, -1, 1}));
}

TEST(Matrix4x4, LookAtPlacesAnObjectFacingItsTarget) {
    const Vector3 eye{1, 2, 3}, target{4, 2, -1};
    const Matrix4x4 m = Matrix4x4::LookAt(eye, target, Vector3::Up());
    EXPECT_TRUE(Near(m.GetPosition(), eye));
    // Here +z faces the target, while the projections above look along -z, so the inverse of this
    // matrix needs its z flipped before it can feed them.
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::Forward()), (target - eye).normalized()));
    // target - eye is (3, 0, -4), whose length is 5.
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(target), {0, 0, 5}, 1e-3f)) << "target straight ahead in view";
}
