// The target position follower's smoothing and presets, and the random
// points between two bounds.
#include "components/target_follower.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

using tev::TevTargetPositionFollower;
using tev::TevVector3Util;

// Checks the follower's smoothed approach to target plus offset, its two camera presets, and
// random points that must lie on the segment between two bounds. Objects come from the fixture's
// Make, and positions are read after Frames has advanced the scene.
class TargetFollowerTest : public Kit1Test {};

TEST_F(TargetFollowerTest, SettlesAtTheOffsetWithoutOvershooting) {
    auto& follower = Make("Follower")->AddComponent<TevTargetPositionFollower>();
    SceneObject* target = Make("Target", {0, 0, 10});
    Frames(3);
    EXPECT_TRUE(Near(follower.transform().position(), Vector3::Zero()));  // no target: it stays
    follower.SetTarget(&target->transform());
    follower.SetOffset({0, 5, -5});
    Vector3 last = follower.transform().position();
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        const Vector3 p = follower.transform().position();
        // The goal is target plus offset, (0, 0, 10) + (0, 5, -5) = (0, 5, 5), so y and z share
        // the bound 5.
        EXPECT_LE(p.y, 5.0f + 1e-4f);
        EXPECT_LE(p.z, 5.0f + 1e-4f);
        EXPECT_GE(p.z, last.z - 1e-5f);  // approaching, never turning back
        last = p;
    }
    EXPECT_TRUE(Near(follower.transform().position(), {0, 5, 5}, 1e-3f));
}

TEST_F(TargetFollowerTest, CameraPresetsShiftAndReset) {
    auto& follower = Make("Follower")->AddComponent<TevTargetPositionFollower>();
    follower.SetCamera();
    follower.SetCamera();
    EXPECT_TRUE(Near(follower.Offset(), {2, 0, -10}));
    // 350 is -10 degrees expressed in the range 0 to 360.
    EXPECT_TRUE(Near(follower.transform().localEulerAngles(), {40, 350, 0}, 1e-3f));
    follower.ResetCamera();
    EXPECT_TRUE(Near(follower.Offset(), {0, 9.1f, -7.5f}));
    EXPECT_TRUE(Near(follower.transform().localEulerAngles(), {60, 0, 0}, 1e-3f));
}

TEST_F(TargetFollowerTest, RandomPointsLieOnTheSegmentBetweenTheBounds) {
    for (int i = 0; i < 200; ++i) {
        const Vector3 p = TevVector3Util::GetRandomVector3Between({0, 0, 0}, {10, 20, 30});
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 10.0f);
        // One random fraction t must drive all three axes: (10t, 20t, 30t) gives y = 2x and z =
        // 3x. Separate draws per axis would fail here.
        EXPECT_NEAR(p.y, 2 * p.x, 1e-4f);
        EXPECT_NEAR(p.z, 3 * p.x, 1e-4f);
        // The paddings are fractions of the segment: 0.1 of 10 at either end leaves x between 1
        // and 9.
        const Vector3 padded = TevVector3Util::GetRandomVector3Between({0, 0, 0}, {10, 0, 0}, 0.1f, 0.1f);
        EXPECT_GE(padded.x, 1.0f - 1e-5f);
        EXPECT_LE(padded.x, 9.0f + 1e-5f);
    }
    // Bounds that coincide must return that point, with or without padding.
    EXPECT_TRUE(Near(TevVector3Util::GetRandomVector3Between({1, 2, 3}, {1, 2, 3}), {1, 2, 3}));
    EXPECT_TRUE(Near(TevVector3Util::GetRandomVector3Between({1, 2, 3}, {1, 2, 3}, 0.2f, 0.3f), {1, 2, 3}));
}

}  // namespace
}  // namespace kit1_test
