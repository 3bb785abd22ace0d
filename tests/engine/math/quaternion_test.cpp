/*
 * Pins the rotation conventions first, then the operations that rest on them: Euler angles,
 * look-at, from-to, interpolation and angle measurement. Expected values come from vectors with
 * known images, from axis-angle quaternions and from a vector formula that uses no quaternions, so
 * a sign error shared by the quaternion code can still be caught. Results are judged by angle or
 * by their effect on vectors rather than by raw components, because q and -q turn a vector the
 * same way.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"

using namespace eng;
using eng::testing_util::Near;
using eng::testing_util::RotateAbout;
using eng::testing_util::SameRotation;

TEST(Quaternion, AxisConventionsAreLeftHanded) {
    struct Case {
        Vector3 euler, input, expected;
    } cases[] = {
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},  // yaw right
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},  // positive pitch looks down
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},      // positive roll turns right to up
        {{0, 180, 0}, Vector3::Right(), Vector3::Left()},
    };
    // Each row uses a single Euler component, so a flipped sign on x, y or z fails a row of its
    // own.
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << "euler " << c.euler;
    }
    // The axis-angle form must turn the same way as the Euler yaw in the first row.
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right()));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    const Quaternion q = Quaternion::Euler(30, 45, 60);
    // The rightmost factor acts first, so z stands last in the product and y first.
    EXPECT_TRUE(SameRotation(q, Quaternion::AngleAxis(45, Vector3::Up()) * Quaternion::AngleAxis(30, Vector3::Right()) *
                                    Quaternion::AngleAxis(60, Vector3::Forward())));
    // Independently of AngleAxis: rotate a vector about z, then x, then y.
    const Vector3 v{0.3f, -1.2f, 2.0f};
    const Vector3 expected =
        RotateAbout(RotateAbout(RotateAbout(v, Vector3::Forward(), 60), Vector3::Right(), 30), Vector3::Up(), 45);
    EXPECT_TRUE(Near(q * v, expected));
    // Another order gives a different rotation, so the check above is meaningful.
    EXPECT_FALSE(
        SameRotation(q, Quaternion::AngleAxis(60, Vector3::Forward()) * Quaternion::AngleAxis(30, Vector3::Right()) *
                            Quaternion::AngleAxis(45, Vector3::Up())));
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // Canonical inputs (x within (-90, 90)) come back exactly, wrapped into [0, 360).
    struct Exact {
        Vector3 in, out;
    } exact[] = {
        {{0, 0, 0}, {0, 0, 0}},        {{30, 45, 60}, {30, 45, 60}},     {{-30, -45, -60}, {330, 315, 300}},
        {{10, 370, 720}, {10, 10, 0}}, {{89, 200, 359}, {89, 200, 359}},
    };
    for (const Exact& c : exact) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Comparing the wrapped difference lets 359.99 count as 0.01 away from 0, which
            // rounding can produce at the wrap point.
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.out[i]), 0.0f, 0.02f) << c.in << " -> " << e;
        }
    }
    // Any input, the gimbal cases included, gives angles that rebuild the same rotation.
    const Vector3 any[] = {{90, 30, 0},     {-90, 30, 40}, {89.999f, -97.5f, -270}, {-89.99f, 10, 20}, {180, 0, 0},
                           {135, 250, -80}, {270, 1, 1},   {90.001f, 45, 45}};
    // The angles themselves cannot be compared here, since several triples describe one rotation:
    // x = 135 equals x = 45 with y and z each turned by 180, and at x = 90 y and z turn about the
    // same line.
    for (const Vector3& in : any) {
        const Quaternion q = Quaternion::Euler(in);
        const Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The bound is strict because a tiny negative angle plus 360 rounds to 360 in float.
            EXPECT_LT(e[i], 360.0f);
        }
        const Vector3 v{0.3f, 0.5f, 0.8f};
        // The tolerance is ten times tighter than the default of Near, so precision lost close to
        // x = 90 shows up: an error of 0.01 degrees can move this vector by about 1.7e-4.
        EXPECT_TRUE(Near(Quaternion::Euler(e) * v, q * v, 1e-5f)) << in << " -> " << e;
    }
    // Straight up or down, the whole turn about the vertical goes into y.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 30, 0).eulerAngles(), {90, 30, 0}, 1e-3f));
    // With forward pointing straight up, the roll of 20 turns about the same vertical as y, so the
    // rotation equals y = 30 with z = 0. The pitch of -90 is reported as 270.
    const Vector3 down = Quaternion::Euler(-90, 10, 20).eulerAngles();
    EXPECT_NEAR(down.x, 270.0f, 1e-3f);
    EXPECT_NEAR(down.z, 0.0f, 1e-3f);
}

TEST(Quaternion, LookRotation) {
    // The last direction is almost straight down, so forward and the default up are nearly
    // parallel.
    const Vector3 forwards[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 0}, {-2, 0.5f, 3}, {0, -1, 0.001f}};
    for (const Vector3& f : forwards) {
        const Quaternion q = Quaternion::LookRotation(f);
        EXPECT_TRUE(Near(q * Vector3::Forward(), f.normalized())) << f;
        const Vector3 up = q * Vector3::Up();
        EXPECT_NEAR(Vector3::Dot(up, f.normalized()), 0.0f, 1e-4f) << f;
        // For the almost vertical direction up.y is only about 0.001, so the check can ask for no
        // more than a positive value.
        EXPECT_GT(up.y, 0.0f) << "up stays on the side of the requested up, " << f;
        EXPECT_NEAR((q * Vector3::Right()).y, 0.0f, 1e-4f) << "no roll, " << f;
    }
    // Forward +x is a quarter turn to the right.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1, 0, 0}), Quaternion::Euler(0, 90, 0)));
    // A custom up.
    const Quaternion sideways = Quaternion::LookRotation(Vector3::Forward(), Vector3::Right());
    EXPECT_TRUE(Near(sideways * Vector3::Up(), Vector3::Right()));
    EXPECT_TRUE(Near(sideways * Vector3::Forward(), Vector3::Forward()));
    // Up parallel to forward still faces forward.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up()));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::Down()) * Vector3::Forward(), Vector3::Down()));
    // Zero forward is the identity.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity()));
}

TEST(Quaternion, FromToRotation) {
    struct Case {
        Vector3 from, to;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {0, 0, 1}},     {{0, 0, 1}, {0, 0, -5}},
        {{1, 0, 0}, {-1, 0, 0}}, {{1, 2, 3}, {-3, 0.5f, 2}},
    };
    // Only directions matter, so both sides are normalized. Two rows have opposite vectors, where
    // the cross product is zero and gives no axis; any perpendicular axis is right there, so the
    // test checks where from lands and not the quaternion itself.
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::FromToRotation(c.from, c.to) * c.from.normalized(), c.to.normalized()))
            << c.from << " -> " << c.to;
    }
}

TEST(Quaternion, SlerpAndLerp) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::Up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::Up())));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3.0f), b)) << "t is clamped";
    // Without clamping, the turn goes on at the same rate: 2 * 90 = 180.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, Vector3::Up())));
    // Halfway, a straight blend and an arc give the same rotation by symmetry, so Lerp can be held
    // to the Slerp answer; at 0.25 the two would differ.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));

    // Nearly opposite orientations.
    const Quaternion far = Quaternion::AngleAxis(179, Vector3::Up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, far, 0.5f), Quaternion::AngleAxis(89.5f, Vector3::Up())));
    // The same target in the other hemisphere (negated) still takes the short way.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));
    // 270 degrees one way is 90 the other: halfway is -45.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::AngleAxis(270, Vector3::Up()), 0.5f),
                             Quaternion::AngleAxis(-45, Vector3::Up())));
    // Results are unit length.
    const Quaternion mid = Quaternion::Slerp(Quaternion::Euler(10, 20, 30), Quaternion::Euler(-70, 100, 5), 0.37f);
    // SameRotation normalizes its inputs and so cannot notice a result of the wrong length; this
    // checks it directly.
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
}

TEST(Quaternion, AngleRotateTowardsInverseAndEquality) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::Right());
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    // The tolerance is demanding because acos is steep near 1: a dot product rounded down to 1 -
    // 6e-8 would already read as about 0.04 degrees.
    EXPECT_NEAR(Quaternion::Angle(b, b), 0.0f, 1e-6f);

    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::AngleAxis(30, Vector3::Right())));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200), b)) << "does not overshoot";

    const Quaternion q = Quaternion::Euler(20, -130, 75);
    const Vector3 v{1, 2, 3};
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity()));

    float angle = 0;
    Vector3 axis;
    // The axis passed in has length 1.41, so it must be normalized on the way in; the one read
    // back is the unit axis.
    Quaternion::AngleAxis(70, Vector3{1, 1, 0}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3{1, 1, 0}.normalized()));
    Quaternion::Identity().ToAngleAxis(angle, axis);
    // Without a turn no axis is preferred, so only the angle is checked.
    EXPECT_EQ(angle, 0.0f);

    // == compares rotations: q and -q are the same one; small differences are not ignored.
    EXPECT_TRUE(q == (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_TRUE(q != Quaternion::Euler(20, -129, 75));
    // A zero quaternion has no length to divide by, so the identity is the expected fallback.
    EXPECT_TRUE(SameRotation(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::Identity()));
}
