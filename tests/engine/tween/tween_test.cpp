/*
 * Drives tweens and sequences through a live engine and checks the values, callbacks and active
 * states they leave behind. The fixture owns the engine and one float, and time moves by hand in
 * frames of a tenth of a second unless a test picks finer ones. Getter and setter lambdas tie
 * tweens to local variables, so a variable has to outlive the frames that still write it. Later
 * tests use scene objects to cover teardown, killing by target and the ready-made helpers for
 * transforms, alpha and colour.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/tween.h"

namespace {

using eng::Ease;
using eng::Sequence;
using eng::Tween;

// A canvas-group-like component; writes are counted outside it, so that they
// can be checked after its teardown.
class FakeGroup : public eng::Component {
public:
    float value = 1.0f;
    // Not owned, and null means no counting. The counter must outlive the component, because it is
    // read after the component is gone.
    int* writes = nullptr;
    float alpha() const { return value; }
    void SetAlpha(float a) {
        value = a;
        if (writes) ++*writes;
    }
};

// A colour target that is not an engine object (no liveness to check).
struct PlainColor {
    eng::Color c = eng::Color::Black();
    eng::Color color() const { return c; }
    void SetColor(const eng::Color& v) { c = v; }
};

class Tweens : public ::testing::Test {
protected:
    eng::Engine engine;
    float x = 0.0f;

    // The target is null because x belongs to the fixture and has no engine object whose lifetime
    // could be checked.
    Tween TweenX(float end, float duration) {
        return eng::Tweens::To(
            nullptr, [this] { return x; }, [this](float v) { x = v; }, end, duration);
    }
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};

TEST_F(Tweens, RunsItsDurationFromTheNextFrameAndCompletesOnce) {
    int completions = 0;
    Tween t = TweenX(1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    // Creating the tween moves nothing; progress begins with the next step. Two frames of 0.1 s
    // out of 0.5 s give 0.4.
    Steps(2);
    EXPECT_NEAR(x, 0.4f, 1e-5f);
    Steps(2);
    EXPECT_FALSE(t.IsComplete());
    Steps(1);
    // The final write is the end value itself, so this comparison can be exact while values on the
    // way need a tolerance.
    EXPECT_EQ(x, 1.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
    Steps(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, DefaultEaseIsOutQuad) {
    Tween t = TweenX(1.0f, 1.0f);
    Steps(5);
    // Out-quad at half time is 1 - (1 - 0.5)^2 = 0.75, where a linear ease would give 0.5.
    EXPECT_NEAR(x, 0.75f, 1e-5f);
}

TEST_F(Tweens, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
    Tween t = TweenX(1.0f, 0.2f).SetEase(Ease::Linear).SetDelay(0.2f);
    Steps(1);
    x = 0.5f;  // changed during the delay: the tween starts from here
    Steps(1);
    EXPECT_EQ(x, 0.5f);
    Steps(1);
    // One frame into the 0.2 s run is half way from 0.5 to 1, so 0.5 + 0.5 * 0.5 = 0.75. A start
    // value read at creation would have given 0.5.
    EXPECT_NEAR(x, 0.75f, 1e-5f);
    Steps(1);
    EXPECT_EQ(x, 1.0f);
}

TEST_F(Tweens, GameTimeOrIndependentOfTheTimeScale) {
    float y = 0.0f;
    Tween game = TweenX(1.0f, 0.2f);
    Tween free = eng::Tweens::To(
                     nullptr, [&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.2f)
                     .SetUpdate(true);
    // A scale of 0 holds the game-time tween at its start while the SetUpdate(true) tween still
    // runs its full 0.2 s. Once the scale is back at 1, the held tween needs its whole duration.
    eng::Time::SetTimeScale(0.0f);
    Steps(2);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_TRUE(free.IsComplete());
    eng::Time::SetTimeScale(1.0f);
    Steps(2);
    EXPECT_EQ(x, 1.0f);
}

TEST_F(Tweens, KillWithAndWithoutCompleting) {
    int completions = 0;
    Tween a = TweenX(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Steps(3);
    a.Kill();
    Steps(10);
    EXPECT_NEAR(x, 0.3f, 1e-5f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(a.IsActive());

    // The lambda captures b by reference while b is still being initialised. That works because
    // the callback first runs inside Kill(true), when b is complete.
    Tween b = TweenX(5.0f, 1.0f).OnComplete([&] {
        ++completions;
        b.Restart();  // a killed tween does not restart, even from its own completion
    });
    // A completing kill writes the end value and runs the callback at once, without a step.
    b.Kill(true);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(completions, 1);
    x = 2.0f;
    Steps(5);
    EXPECT_EQ(x, 2.0f);
    b.Kill(true);  // a second kill does nothing
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, PausePlayAndRestartAfterCompletion) {
    int completions = 0;
    Tween t = TweenX(1.0f, 0.4f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Steps(2);
    t.Pause();
    Steps(5);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    t.Play();
    Steps(2);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(completions, 1);

    t.Restart();  // back to the start value read at the first start
    // Restart writes the start value immediately rather than on the next frame. The callback stays
    // attached, so the second run counts again.
    EXPECT_EQ(x, 0.0f);
    Steps(4);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(Tweens, FromJumpsToTheGivenValueAndTweensBack) {
    x = 3.0f;
    // From() swaps the ends: the given 1 is written at once as the start, and the current 3
    // becomes the end. Half way is therefore 2.
    Tween t = TweenX(1.0f, 0.2f).SetEase(Ease::Linear).From();
    EXPECT_EQ(x, 1.0f);
    Steps(1);
    EXPECT_NEAR(x, 2.0f, 1e-5f);
    Steps(1);
    EXPECT_EQ(x, 3.0f);
}

TEST_F(Tweens, DestroyedTargetStopsTheTweenWithoutTouchingIt) {
    int writes = 0, completions = 0;
    eng::SceneObject* obj = eng::SceneObject::Create("group");
    auto& group = obj->AddComponent<FakeGroup>();
    group.writes = &writes;
    Tween t = eng::TweenAlpha(group, 0.0f, 1.0f).OnComplete([&] { ++completions; });
    // A sequence must also stop when the target of its child is gone. Both callbacks share one
    // counter, so a completion from either would show.
    Sequence s = Sequence::Create();
    s.Append(eng::TweenAlpha(group, 0.5f, 1.0f)).OnComplete([&] { ++completions; });
    Steps(2);
    EXPECT_GT(writes, 0);

    eng::Object::Destroy(obj);
    Steps(1);  // torn down at the end of this frame
    // Sampled after the teardown frame, not right after Destroy, since the tweens may still write
    // during that frame.
    const int writesAtTeardown = writes;
    Steps(15);
    EXPECT_EQ(writes, writesAtTeardown);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(s.IsActive());
    t.Kill(true);  // harmless on a dead target
    t.Restart();
    EXPECT_EQ(writes, writesAtTeardown);
    EXPECT_EQ(completions, 0);
}

TEST_F(Tweens, KillTargetKillsOnlyThatTargetsTweens) {
    eng::SceneObject* obj = eng::SceneObject::Create("views");
    auto& a = obj->AddComponent<FakeGroup>();
    // Two components of the same type on one object show that the match is by component, not by
    // scene object.
    auto& b = obj->AddComponent<FakeGroup>();
    int completions = 0;
    Tween a1 = eng::TweenAlpha(a, 0.0f, 1.0f).OnComplete([&] { ++completions; });
    Tween a2 = eng::TweenAlpha(a, 0.5f, 1.0f).OnComplete([&] { ++completions; });
    a2.Pause();  // paused tweens are killed too
    Tween b1 = eng::TweenAlpha(b, 0.0f, 0.2f);
    Steps(1);
    EXPECT_EQ(eng::Tweens::KillTarget(&a), 2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(a1.IsActive());
    EXPECT_FALSE(a2.IsActive());
    EXPECT_TRUE(b1.IsActive());

    Tween a3 = eng::TweenAlpha(a, 0.25f, 1.0f);
    EXPECT_EQ(eng::Tweens::KillTarget(&a, true), 1);
    EXPECT_EQ(a.alpha(), 0.25f);
    Steps(1);
    // b1 lasts two frames and had one before the kills, so this frame finishes it and leaves
    // nothing active.
    EXPECT_EQ(b.alpha(), 0.0f);
    EXPECT_EQ(eng::Tweens::ActiveCount(), 0);
}

TEST_F(Tweens, TransformTweensAndColourOnAPlainTarget) {
    eng::SceneObject* obj = eng::SceneObject::Create("mover");
    eng::Transform& tr = obj->transform();
    PlainColor plain;
    // The returned handles are dropped on purpose: a tween keeps running without one.
    eng::TweenPosition(tr, {1, 2, 3}, 0.2f);
    eng::TweenScale(tr, {0, 0, 0}, 0.2f);
    eng::TweenColor(plain, eng::Color::Red(), 0.2f);
    Steps(2);
    EXPECT_EQ(tr.position(), eng::Vector3(1, 2, 3));
    EXPECT_EQ(tr.localScale(), eng::Vector3(0, 0, 0));
    EXPECT_EQ(plain.c, eng::Color::Red());

    eng::TweenPositionY(tr, 7.0f, 0.1f);
    eng::TweenRotation(tr, eng::Quaternion::Euler(0, 90, 0), 0.1f);
    Steps(1);
    EXPECT_EQ(tr.position(), eng::Vector3(1, 7, 3));
    EXPECT_LT(eng::Quaternion::Angle(tr.rotation(), eng::Quaternion::Euler(0, 90, 0)), 0.01f);
}

TEST_F(Tweens, PunchScaleSwingsOutAndEndsWhereItStarted) {
    eng::SceneObject* obj = eng::SceneObject::Create("punched");
    eng::Transform& tr = obj->transform();
    tr.SetLocalScale({2, 2, 2});
    int completions = 0;
    Tween t = eng::PunchScale(tr, {0.2f, 0.2f, 0.2f}, 0.25f, 10, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
    });
    // Both start outside the expected range, so the first sample replaces them. Frames of 0.01 s
    // are needed to catch the swings; the peak is 2 + 0.2 = 2.2.
    float highest = 0.0f, lowest = 10.0f;
    for (int i = 0; i < 25; ++i) {
        engine.Step(0.01f);
        highest = std::max(highest, tr.localScale().x);
        lowest = std::min(lowest, tr.localScale().x);
    }
    EXPECT_NEAR(highest, 2.2f, 0.01f);
    EXPECT_LT(lowest, 2.0f) << "elasticity 1 swings back past the start";
    EXPECT_EQ(tr.localScale(), eng::Vector3(2, 2, 2));
    EXPECT_EQ(completions, 1);

    // No vibrato, no elasticity: out once and back, never below the start.
    Tween plain = eng::PunchScale(tr, {1, 1, 1}, 0.2f, 0, 0.0f);
    lowest = 10.0f;
    for (int i = 0; i < 20; ++i) {
        engine.Step(0.01f);
        lowest = std::min(lowest, tr.localScale().x);
    }
    EXPECT_GE(lowest, 2.0f);
    EXPECT_EQ(tr.localScale(), eng::Vector3(2, 2, 2));

    // Killed first: no completion.
    Tween killed = eng::PunchScale(tr, {1, 1, 1}, 0.2f).OnComplete([&] { ++completions; });
    killed.Kill();
    Steps(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, SequencePlacesStepsOnItsTimeline) {
    std::vector<std::pair<std::string, long long>> events;
    // The name is captured by copy because the callback runs long after the parameter is gone; the
    // event list is shared by reference.
    auto note = [&](std::string name) {
        return [&events, name] { events.emplace_back(name, eng::Time::frameCount()); };
    };
    float y = 0.0f, z = 0.0f, w = 0.0f;
    auto make = [&](float& v, float duration, std::string name) {
        return eng::Tweens::To(
                   nullptr, [&v] { return v; }, [&v](float n) { v = n; }, 1.0f, duration)
            .SetEase(Ease::Linear)
            .OnComplete(note(name));
    };
    Sequence s = Sequence::Create();
    // This OnComplete replaces the one set inside make, which is why "A" is expected once.
    s.Append(make(x, 0.2f, "A").OnComplete([&] {
        events.emplace_back("A", eng::Time::frameCount());
        z = 0.5f;  // C has not started yet: it starts from this value
    }));
    s.Join(make(y, 0.2f, "B"));
    s.AppendInterval(0.1f);
    s.AppendCallback(note("callback"));
    s.Append(make(z, 0.2f, "C"));
    s.Insert(0.1f, make(w, 0.1f, "D"));
    s.OnComplete(note("sequence"));
    // A and B cover 0 to 0.2, D covers 0.1 to 0.2, the callback sits at 0.3 and C covers 0.3 to
    // 0.5. Insert takes an absolute time and does not push the end out here.
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);

    Steps(4);
    // After 0.4 s C is half way from 0.5 to 1, hence 0.75.
    EXPECT_NEAR(z, 0.75f, 1e-5f);
    Steps(2);
    // The numbers are frame counts. Steps that end in the same frame report in the order they were
    // added, and the sequence reports after its last step.
    const std::vector<std::pair<std::string, long long>> expected = {{"A", 2},        {"B", 2}, {"D", 2},
                                                                     {"callback", 3}, {"C", 5}, {"sequence", 5}};
    EXPECT_EQ(events, expected);
}

TEST_F(Tweens, LoopingFadeSequenceStopsForGoodOnKillWithComplete) {
    // A fade down and up that restarts itself when it completes, independent
    // of the time scale; a forced end leaves alpha 1 and does not restart it.
    eng::SceneObject* obj = eng::SceneObject::Create("fade");
    auto& group = obj->AddComponent<FakeGroup>();
    eng::Time::SetTimeScale(0.0f);
    int loops = 0;
    Sequence s = Sequence::Create();
    s.Append(eng::TweenAlpha(group, 0.0f, 0.5f)).Append(eng::TweenAlpha(group, 1.0f, 0.5f));
    s.SetUpdate(true).OnComplete([&] {
        ++loops;
        s.Restart();
    });
    Steps(5);
    EXPECT_EQ(group.alpha(), 0.0f);
    Steps(5);
    EXPECT_EQ(group.alpha(), 1.0f);
    EXPECT_EQ(loops, 1);
    Steps(5);
    EXPECT_EQ(group.alpha(), 0.0f) << "the restart plays both fades again";
    Steps(2);
    // Two frames into the second fade up. The completion callback still runs, which makes loops 2,
    // but the Restart inside it has no effect.
    s.Kill(true);
    EXPECT_EQ(group.alpha(), 1.0f);
    EXPECT_EQ(loops, 2);
    Steps(10);
    EXPECT_EQ(group.alpha(), 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Tweens, SetterExceptionIsLoggedAndKillsTheTween) {
    eng::ScopedLogCapture log;
    int calls = 0;
    Tween bad = eng::Tweens::To(
        nullptr, [] { return 0.0f; },
        [&](float) {
            ++calls;
            throw std::runtime_error("setter failed");
        },
        1.0f, 1.0f);
    Tween good = TweenX(1.0f, 0.2f);
    Steps(3);
    // The first throw ends the tween, so later frames do not call the setter again. The exception
    // does not leave Step either, and the other tween finishes normally.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(x, 1.0f);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Exception, "setter failed"));
}

}  // namespace
