// Presentation effects: the bounce's timing and its end when disabled, the
// canvas-group pulse (also at time scale 0) and its reset to alpha 1, and
// the effects player.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/ui/canvas.h"
#include "foundation/effects.h"

namespace {

using eng::SceneObject;

// Steps the engine in fixed frames of this length and reads height, alpha or active state at
// chosen frame counts. A bounce takes 5 frames up and 5 down, and a fade takes 10 out and 10 back
// in, so changing this value moves every timed check. Both effects run on their own once their
// component is added; the effects player acts only when called.
constexpr float kDt = 0.05f;

class EffectsTest : public ::testing::Test {
protected:
    eng::Engine engine;
    // Advances n frames, so 5 of them make 0.25 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kDt);
    }
};

TEST_F(EffectsTest, BounceRisesFallsAndRepeatsEveryBounceTime) {
    SceneObject* o = SceneObject::Create("Bouncer");
    o->AddComponent<tev::TevBounceEffect>();
    // Read before any frame has run: adding the component does not move the object by itself.
    EXPECT_FLOAT_EQ(o->transform().position().y, 0.0f);
    Frames(5);  // 0.25 s: the top
    EXPECT_NEAR(o->transform().position().y, 1.0f, 1e-4f);
    Frames(5);  // 0.5 s: back down, and the next bounce starts from there
    EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-4f);
    Frames(5);
    EXPECT_NEAR(o->transform().position().y, 1.0f, 1e-4f);
    Frames(5);
    EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-4f);
    // Many bounces later it has not drifted.
    Frames(40);
    EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-3f);
    // The 60 frames so far are six whole bounces, so five more reach the top of the seventh.
    Frames(5);
    EXPECT_NEAR(o->transform().position().y, 1.0f, 1e-3f);
}

TEST_F(EffectsTest, DisablingDuringTheRiseLetsTheBounceFinishAndStartsNoOther) {
    SceneObject* o = SceneObject::Create("Bouncer");
    // A starting height other than 0 shows that the bounce is relative: its top is 4 and it comes
    // to rest at 3.
    o->transform().SetPosition({0, 3, 0});
    auto& bounce = o->AddComponent<tev::TevBounceEffect>();
    // Two of the five rising frames, so the effect is disabled before the top.
    Frames(2);
    const float rising = o->transform().position().y;
    EXPECT_GT(rising, 3.0f);
    bounce.SetEnabled(false);
    // Completes the five frames of the rise with the component already disabled.
    Frames(3);
    EXPECT_NEAR(o->transform().position().y, 4.0f, 1e-4f);
    Frames(5);
    EXPECT_NEAR(o->transform().position().y, 3.0f, 1e-4f);
    // Time for two more bounces, in which the height must stay put.
    Frames(20);
    EXPECT_NEAR(o->transform().position().y, 3.0f, 1e-4f);
}

TEST_F(EffectsTest, FadePulsesTheGroupAlsoWhileTheGameIsPausedAndDisablingRestoresAlpha) {
    SceneObject* o = SceneObject::Create("Pulse");
    auto& group = o->AddComponent<eng::CanvasGroup>();
    // Set before the component is added, so the whole fade runs with scaled time standing still.
    eng::Time::SetTimeScale(0.0f);
    auto& fade = o->AddComponent<tev::TevContinuousCanvasGroupFadeInOutEffect>();
    // Nothing here assigns the field: the component found the group on its own object.
    EXPECT_EQ(fade.canvasGroup.get(), &group);
    Frames(10);  // 0.5 s unscaled: faded out
    EXPECT_NEAR(group.alpha(), 0.0f, 1e-4f);
    Frames(10);  // back in
    EXPECT_NEAR(group.alpha(), 1.0f, 1e-4f);
    Frames(5);  // and again
    // Half way out, only a loose bound is checked, so the test does not fix the shape of the
    // curve.
    EXPECT_LT(group.alpha(), 0.9f);
    Frames(5);
    EXPECT_NEAR(group.alpha(), 0.0f, 0.06f);

    fade.SetEnabled(false);
    // No frame runs in between, so disabling itself must restore alpha.
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    Frames(20);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    // The time scale is static and could carry over into later tests. The checks above are
    // expectations, which go on after a failure, so this line is still reached.
    eng::Time::SetTimeScale(1.0f);
}

TEST_F(EffectsTest, StartEffectRestartsFromFullAlphaAndStopEffectPauses) {
    SceneObject* o = SceneObject::Create("Pulse");
    auto& group = o->AddComponent<eng::CanvasGroup>();
    auto& fade = o->AddComponent<tev::TevContinuousCanvasGroupFadeInOutEffect>();
    Frames(4);
    // If the pulse had not begun, the pause and restart checks below would prove nothing.
    ASSERT_LT(group.alpha(), 0.9f);
    fade.StopEffect();
    const float paused = group.alpha();
    Frames(4);
    EXPECT_FLOAT_EQ(group.alpha(), paused);
    fade.StartEffect();
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    // Ten frames count from the restart; had the old pulse gone on, alpha would not be at 0 here.
    Frames(10);
    EXPECT_NEAR(group.alpha(), 0.0f, 1e-4f);
}

TEST_F(EffectsTest, FadeWithoutACanvasGroupReportsAndDoesNothing) {
    // The capture must exist before the component is added, because the error is expected before
    // any frame runs.
    eng::ScopedLogCapture log;
    SceneObject* o = SceneObject::Create("NoGroup");
    o->AddComponent<tev::TevContinuousCanvasGroupFadeInOutEffect>();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "no canvas group on 'NoGroup'"));
    Frames(3);
    // The component does not add a group to make up for the missing one.
    EXPECT_EQ(o->GetComponent<eng::CanvasGroup>(), nullptr);
}

TEST_F(EffectsTest, EffectsPlayerActivatesAndPlaceTheEffects) {
    SceneObject* host = SceneObject::Create("Host");
    auto& player = host->AddComponent<tev::TevEffectsPlayer>();
    SceneObject* sparks = SceneObject::Create("Sparks");
    sparks->SetActive(false);
    player.effects = sparks;

    player.Play();
    EXPECT_TRUE(sparks->activeSelf());
    player.PlayAt({1, 2, 3});  // already active: only moves
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_EQ(sparks->transform().position(), eng::Vector3(1, 2, 3));

    // Switched off again so that this PlayAt has to activate the object as well as move it.
    sparks->SetActive(false);
    player.PlayAt({4, 5, 6});
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_EQ(sparks->transform().position(), eng::Vector3(4, 5, 6));

    eng::ScopedLogCapture log;
    // With no object set, Play reports an error that names the host and returns normally.
    player.effects = nullptr;
    player.Play();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "no effects object is set on 'Host'"));
}

}  // namespace
