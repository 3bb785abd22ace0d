/*
 * Checks the engine's random numbers by their properties, with no exact sequence pinned: values
 * stay in range over 2000 rounds, and reseeding replays the same values.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"

TEST(Random, RangesFollowTheEngineRules) {
    eng::Random::InitState(7);
    for (int i = 0; i < 2000; ++i) {
        const int v = eng::Random::Range(0, 3);
        EXPECT_TRUE(v >= 0 && v < 3);
        const float f = eng::Random::Range(-1.0f, 1.0f);
        EXPECT_TRUE(f >= -1.0f && f <= 1.0f);
        const float u = eng::Random::value();
        EXPECT_TRUE(u >= 0.0f && u <= 1.0f);
    }
    EXPECT_EQ(eng::Random::Range(5, 5), 5);
    EXPECT_EQ(eng::Random::Range(5, 2), 5);  // max not above min yields min
}

TEST(Random, SameSeedSameSequence) {
    eng::Random::InitState(42);
    const int a = eng::Random::Range(0, 1000000);
    const float b = eng::Random::value();
    // Reseeding goes back to the start of the sequence, so the calls below keep the order of those
    // above.
    eng::Random::InitState(42);
    EXPECT_EQ(eng::Random::Range(0, 1000000), a);
    EXPECT_EQ(eng::Random::value(), b);
}
