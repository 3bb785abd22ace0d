// The frame-time cap of the window loop, driven by a fake clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/frame_pacer.h"

namespace {

using eng::FramePacer;

// Clock and wait log shared by a pacer and its test. A wait only adds its seconds to `now`, so no
// test really sleeps and the time after a wait is exact.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
};

// The pacer's two callbacks hold `t` by reference, so the FakeTime must outlive the pacer; both
// tests declare it first.
FramePacer MakePacer(FakeTime& t) {
    return FramePacer([&t] { return t.now; },
                      [&t](double s) {
                          t.sleeps.push_back(s);
                          t.now += s;
                      });
}

TEST(FramePacer, WaitsOutTheTargetFrameTimeAndClampsStalls) {
    struct Case {
        const char* what;
        int target;
        double work;       // seconds the frame took before asking for the next
        double wantSleep;  // 0: no sleep
        double wantDelta;
    };
    const std::vector<Case> cases = {
        {"fast frame at 60", 60, 0.005, 1.0 / 60 - 0.005, 1.0 / 60},
        {"fast frame at 30", 30, 0.010, 1.0 / 30 - 0.010, 1.0 / 30},
        {"slow frame is not held back", 60, 0.030, 0, 0.030},
        {"a stall is clamped", 60, 2.0, 0, FramePacer::kMaxFrameTime},
        {"no target: no cap", 0, 0.004, 0, 0.004},
        {"negative target: no cap", -1, 0.004, 0, 0.004},
    };
    for (const Case& c : cases) {
        // A fresh clock and pacer for each case, so that the first call really is a first frame
        // and `sleeps` holds this case's waits alone.
        FakeTime t;
        FramePacer pacer = MakePacer(t);
        const float first = pacer.NextFrame(c.target);
        // Without a positive target the first frame still reports 1/60, as there is no earlier
        // frame to measure from.
        EXPECT_NEAR(first, c.target > 0 ? 1.0 / c.target : 1.0 / 60, 1e-6) << c.what << ": first frame";
        EXPECT_TRUE(t.sleeps.empty()) << c.what << ": the first frame does not wait";
        t.now += c.work;
        const float delta = pacer.NextFrame(c.target);
        EXPECT_NEAR(delta, c.wantDelta, 1e-6) << c.what;
        if (c.wantSleep > 0) {
            // ASSERT, since the next line reads `sleeps[0]`.
            ASSERT_EQ(t.sleeps.size(), 1u) << c.what;
            EXPECT_NEAR(t.sleeps[0], c.wantSleep, 1e-9) << c.what;
        } else {
            EXPECT_TRUE(t.sleeps.empty()) << c.what;
        }
    }
}

TEST(FramePacer, KeepsTheCadenceOverManyFrames) {
    FakeTime t;
    FramePacer pacer = MakePacer(t);
    pacer.NextFrame(60);
    const double start = t.now;
    double total = 0;
    for (int i = 0; i < 60; ++i) {
        t.now += 0.002;  // the frame's own work
        total += pacer.NextFrame(60);
    }
    // Each frame works 0.002 s and must wait 1/60 - 0.002, about 0.01467 s, so 60 of them add up
    // to one second.
    EXPECT_NEAR(t.now - start, 1.0, 1e-6);
    EXPECT_NEAR(total, 1.0, 1e-4);
}

}  // namespace
