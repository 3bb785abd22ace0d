/*
 * Checks the engine's vector types on value tables: tolerant equality, normalising with its cutoff
 * to zero, products and angles, projection and clamping, conversions, and damped motion. The tests
 * share no state and can run in any order. Within the damping test order does matter, because each
 * step takes the position and velocity the step before it left behind.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"

using namespace eng;
using eng::testing_util::Near;

TEST(Vector, EqualityUsesSquaredDifferenceBelowOneEMinusFiveSquared) {
    struct Case {
        Vector3 a, b;
        bool equal;
    } cases[] = {
        {{0, 0, 0}, {9e-6f, 0, 0}, true},
        {{0, 0, 0}, {1.01e-5f, 0, 0}, false},
        {{0, 0, 0}, {0.7e-5f, 0.7e-5f, 0}, true},     // squared 9.8e-11
        {{0, 0, 0}, {0.71e-5f, 0.71e-5f, 0}, false},  // squared 1.008e-10
        {{5, -3, 2}, {5, -3, 2.000005f}, true},
        {{5, -3, 2}, {5, -3, 2.0001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(c.a != c.b, !c.equal);
        // Vector2 drops z, so the expected answer carries over only where both z values agree. The
        // last row differs only in z and would compare equal in 2D.
        if (c.a.z == c.b.z) {
            EXPECT_EQ(Vector2(c.a) == Vector2(c.b), c.equal) << c.a << " vs " << c.b;
        }
        EXPECT_EQ(Vector4(c.a) == Vector4(c.b), c.equal);
    }
}

TEST(Vector, NormaliseYieldsZeroBelowOneEMinusFive) {
    // The rows bracket the cutoff from both sides. The 1e20 row squares to 1e40, past the float
    // maximum of about 3.4e38, so a length taken from a plain float sum of squares would become
    // infinite.
    struct Case {
        float length;
        float expectedLength;
    } cases[] = {{0.0f, 0.0f}, {0.99e-5f, 0.0f}, {1.01e-5f, 1.0f}, {1e-3f, 1.0f}, {7.0f, 1.0f}, {1e20f, 1.0f}};
    // (1, -2, 2) has length 3, so dividing by 3 gives a unit vector, and scaling it by c.length
    // gives exactly the length the row asks for.
    const Vector3 dir = Vector3{1, -2, 2} / 3.0f;
    for (const Case& c : cases) {
        const Vector3 v3 = dir * c.length;
        EXPECT_NEAR(v3.normalized().magnitude(), c.expectedLength, 1e-5f) << c.length;
        Vector3 m = v3;
        m.Normalize();
        // The in-place and the copying form must agree to the last bit, hence no tolerance here.
        EXPECT_EQ(m.x, v3.normalized().x);
        const Vector2 v2 = Vector2{0.6f, -0.8f} * c.length;
        EXPECT_NEAR(Vector2::Normalize(v2).magnitude(), c.expectedLength, 1e-5f) << c.length;
        EXPECT_NEAR(Vector4(v3).normalized().magnitude(), c.expectedLength, 1e-5f) << c.length;
    }
    EXPECT_TRUE(Near(Vector3{3, 0, 4}.normalized(), {0.6f, 0, 0.8f}, 1e-6f));
}

TEST(Vector, CrossAndAnglesFollowTheLeftHandedFrame) {
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right()));

    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45.0f, 1e-3f);
    // A zero vector has no direction; the result is exactly 0 instead of a NaN from dividing by
    // its length.
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Forward()), 0.0f);
    // The cosine of 1e-4 radians is about 1 - 5e-9, which rounds to 1 in float. Taking acos of
    // that would give 0 degrees instead of about 0.0057, outside the tolerance.
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {1, 1e-4f, 0}), 1e-4f * Mathf::Rad2Deg, 1e-3f) << "no acos clamp artefacts";
    // Turning forward towards right about up is positive.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f, 1e-4f);
    // In 2D a counter-clockwise turn is positive, while Angle below drops the sign.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2::Right(), Vector2::Down()), 90.0f, 1e-4f);
}

TEST(Vector, ProjectionReflectionAndClamping) {
    const Vector3 v{3, 4, 5};
    // The dot product 8 over the squared length 4 gives 2, and 2 * (0, 2, 0) is (0, 4, 0), so the
    // axis need not be a unit vector.
    EXPECT_TRUE(Near(Vector3::Project(v, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3::Zero()), Vector3::Zero()));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::Up()), {3, 0, 5}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 10}, 2), {0, 0, 2}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 1}, 2), {0, 0, 1}));
    EXPECT_TRUE(Near(Vector3::Scale({1, 2, 3}, {4, 5, 6}), {4, 10, 18}));
    EXPECT_TRUE(Near(Vector3::Min({1, 5, -3}, {2, 4, -4}), {1, 4, -4}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, -3}, {2, 4, -4}), {2, 5, -3}));
    // Lerp clamps the factor 1.5 to 1 and stops at the end point; LerpUnclamped runs on to 15.
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f), {15, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 30), {10, 0, 0}));
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
    // Conversions.
    EXPECT_TRUE(Near(Vector3(Vector2{1, 2}), {1, 2, 0}));
    EXPECT_EQ(Vector2(Vector3{1, 2, 3}), (Vector2{1, 2}));
    EXPECT_EQ(Vector3(Vector4{1, 2, 3, 4}), (Vector3{1, 2, 3}));
    Vector3 idx{7, 8, 9};
    idx[1] = 0;
    EXPECT_EQ(idx[0] + idx[1] + idx[2], 16.0f);
    EXPECT_EQ(Vector3Int(1, 2, 3), Vector3Int(1, 2, 3));
    EXPECT_NE(Vector2Int(1, 2), Vector2Int(2, 1));
}

TEST(Vector, SmoothDampApproachesWithoutOvershoot) {
    struct Case {
        Vector3 start, target;
        float smoothTime, maxSpeed;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 0.3f, Mathf::Infinity},
        {{5, 5, 5}, {-5, 2, 0}, 0.1f, Mathf::Infinity},
        {{0, 0, 0}, {0, 0, 100}, 0.5f, 20.0f},
        {{1, 1, 1}, {1, 1, 1}, 0.2f, Mathf::Infinity},
    };
    const float dt = 0.02f;
    for (const Case& c : cases) {
        // SmoothDamp reads and updates vel, so it has to outlive the inner loop; resetting it
        // every step would lose the built-up speed.
        Vector3 pos = c.start, vel;
        float prevDist = Vector3::Distance(pos, c.target);
        for (int i = 0; i < 1000; ++i) {
            const Vector3 next = Vector3::SmoothDamp(pos, c.target, vel, c.smoothTime, c.maxSpeed, dt);
            // With a limit of 20 a step may cover 0.4 units; for the infinite rows this check
            // cannot fail.
            EXPECT_LE(Vector3::Distance(next, pos), c.maxSpeed * dt * 1.001f + 1e-5f) << "speed limit";
            pos = next;
            const float dist = Vector3::Distance(pos, c.target);
            ASSERT_LE(dist, prevDist + 1e-5f) << "moved away from the target at step " << i;
            // The dot product turns negative once the position passes to the far side of the
            // target as seen from the start.
            ASSERT_GE(Vector3::Dot(pos - c.target, c.start - c.target), -1e-4f) << "overshot at step " << i;
            prevDist = dist;
        }
        EXPECT_TRUE(Near(pos, c.target, 1e-3f)) << c.start << " -> " << c.target;
    }
    // Arriving fast: the guard stops on the target and zeroes the velocity.
    Vector3 vel{500, 0, 0};
    // At 500 units a second, one step of 0.02 s could cover 10 units, but only 1 is left.
    const Vector3 out = Vector3::SmoothDamp({9, 0, 0}, {10, 0, 0}, vel, 0.3f, Mathf::Infinity, 0.02f);
    EXPECT_TRUE(Near(out, {10, 0, 0}, 1e-6f));
    EXPECT_TRUE(Near(vel, Vector3::Zero(), 1e-6f));
    // No time passing changes nothing and makes no NaN.
    Vector3 still{1, 0, 0};
    const Vector3 same = Vector3::SmoothDamp({2, 0, 0}, {10, 0, 0}, still, 0.3f, Mathf::Infinity, 0.0f);
    EXPECT_TRUE(Near(same, {2, 0, 0}, 0));
    EXPECT_TRUE(Near(still, {1, 0, 0}, 0));

    Vector2 vel2;
    Vector2 p2{0, 0};
    for (int i = 0; i < 500; ++i) p2 = Vector2::SmoothDamp(p2, {3, 4}, vel2, 0.2f, Mathf::Infinity, 0.02f);
    EXPECT_NEAR(Vector2::Distance(p2, {3, 4}), 0.0f, 1e-3f);
}
