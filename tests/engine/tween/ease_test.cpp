/*
 * Checks the easing function at both ends of every listed curve, at chosen points in between, and
 * at half time for the in-out curves. Evaluate takes a curve and a progress and returns the eased
 * value, so the checks need no engine and no order.
 */
#include <gtest/gtest.h>

#include "engine/tween/ease.h"

namespace {

using eng::Ease;

// Kept by hand: a curve added to the enum is tested only once it is added here too.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAll) {
        const int id = static_cast<int>(e);
        // A bare formula can miss the ends: 2^(10(t-1)), which fits the InExpo value in the table
        // below, gives about 0.001 at t = 0, far outside this tolerance.
        EXPECT_NEAR(eng::Evaluate(e, 0.0f), 0.0f, 1e-6f) << "ease " << id;
        EXPECT_NEAR(eng::Evaluate(e, 1.0f), 1.0f, 1e-6f) << "ease " << id;
        // Progress outside [0, 1] is clamped.
        EXPECT_NEAR(eng::Evaluate(e, -0.5f), 0.0f, 1e-6f) << "ease " << id;
        EXPECT_NEAR(eng::Evaluate(e, 1.5f), 1.0f, 1e-6f) << "ease " << id;
    }
}

TEST(Ease, KnownValuesInBetween) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // An Out curve mirrors its In curve, Out(t) = 1 - In(1 - t): InQuad gives 0.25 at 0.5 and
    // OutQuad 0.75. Back and elastic curves leave the range 0 to 1, so only the progress may be
    // clamped, not the result.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},   {Ease::InQuint, 0.5f, 0.03125f},     {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 0.2928932f},  {Ease::OutSine, 0.5f, 0.7071068f},   {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InCirc, 0.5f, 0.1339746f},    {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f}, {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutCubic, 0.75f, 0.9375f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(eng::Evaluate(c.ease, c.t), c.value, 1e-5f) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
    }
    // Every in-out curve is half way at half time.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce}) {
        // The two halves meet here: for InOutQuad the first half is 2t², which gives 2 * 0.25 =
        // 0.5.
        EXPECT_NEAR(eng::Evaluate(e, 0.5f), 0.5f, 1e-5f) << "ease " << static_cast<int>(e);
    }
}

}  // namespace
