/*
 * Pins the scalar helpers where they are easiest to break: angle wrap-around, rounding ties,
 * comparisons near zero, clamped interpolation and damped motion. Many checks run from tables of
 * inputs and expected results. The damping test instead feeds each position and velocity into the
 * next call, so it judges a whole motion and not single values.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"

using namespace eng;

TEST(Mathf, AngleWrapping) {
    struct Case {
        float current, target, delta;
    } deltas[] = {
        {0, 180, 180}, {0, -180, 180}, {0, 190, -170}, {10, -10, -20}, {350, 10, 20},
        {0, 540, 180}, {0, -181, 179}, {0, 360, 0},    {720, 0, 0},    {-90, 90, 180},
    };
    // The difference is wrapped into (-180, 180]: 0 to 190 gives -170, and a half turn comes out
    // as +180 whichever way it was written.
    for (const Case& c : deltas) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
    }
    struct RepeatCase {
        float t, length, expected;
    } repeats[] = {
        {3, 3, 0}, {-1, 3, 2}, {7.5f, 2.5f, 0}, {-0.0f, 360, 0}, {361, 360, 1}, {-1e-7f, 360, 0}, {-720, 360, 0},
    };
    for (const RepeatCase& c : repeats) {
        // For -1e-7 a plain wrap would add 360 and round to exactly 360 in float, which is the
        // length itself; the strict upper check below catches that.
        const float r = Mathf::Repeat(c.t, c.length);
        EXPECT_NEAR(r, c.expected, 1e-4f) << c.t << " mod " << c.length;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, c.length) << "stays below the length for " << c.t;
    }
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 2), 0);
    EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
    // The result is the start plus part of the shortest turn and is not wrapped: 350 + 0.5 * 20 =
    // 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // A step larger than the 20 degrees left returns the target as given, 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
}

TEST(Mathf, RoundsHalfToEven) {
    struct Case {
        float in;
        float out;
    } cases[] = {{0.5f, 0},   {1.5f, 2}, {2.5f, 2}, {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2},
                 {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {7, 7}};
    for (const Case& c : cases) {
        // EXPECT_EQ treats -0 and 0 as equal, so the sign of zero for -0.5 is not tested.
        EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
}

TEST(Mathf, ComparisonsAndInterpolation) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-44f));  // within eight of the smallest float
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-40f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    // The tolerance grows with the values: a gap of 0.5 passes at 1e6, though 1e-5 fails at 1.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));

    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, -1), -10);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 4), 4);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 40), -10);
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(65));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(-4));
    EXPECT_EQ(Mathf::NextPowerOfTwo(65), 128);
}

TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
    struct Case {
        float start, target, smoothTime, maxSpeed;
    } cases[] = {{0, 10, 0.3f, Mathf::Infinity}, {10, -10, 0.05f, Mathf::Infinity}, {0, 100, 1.0f, 5.0f}};
    for (const Case& c : cases) {
        float x = c.start, vel = 0;
        // 3000 steps of 0.02 make 60 time units; the capped case needs at least 100 / 5 = 20 of
        // them.
        for (int i = 0; i < 3000; ++i) {
            const float next = Mathf::SmoothDamp(x, c.target, vel, c.smoothTime, c.maxSpeed, 0.02f);
            ASSERT_LE(Mathf::Abs(next - x), c.maxSpeed * 0.02f * 1.001f + 1e-5f);
            ASSERT_LE(Mathf::Abs(c.target - next), Mathf::Abs(c.target - x) + 1e-5f) << "step " << i;
            // The product stays positive while x is on its starting side, whether the motion rises
            // or falls.
            ASSERT_GE((c.target - next) * (c.target - c.start), 0.0f) << "overshot at step " << i;
            x = next;
        }
        EXPECT_NEAR(x, c.target, 1e-3f);
    }
    // At this speed one step would cover 300 * 0.02 = 6 with only 1 left, so the result must stop
    // on the target and the velocity must be cleared.
    float vel = 300;
    EXPECT_EQ(Mathf::SmoothDamp(9, 10, vel, 0.3f, Mathf::Infinity, 0.02f), 10.0f);
    EXPECT_EQ(vel, 0.0f);
    // A zero time step must leave both position and velocity alone.
    vel = 2;
    EXPECT_EQ(Mathf::SmoothDamp(3, 10, vel, 0.3f, Mathf::Infinity, 0.0f), 3.0f);
    EXPECT_EQ(vel, 2.0f);
}
