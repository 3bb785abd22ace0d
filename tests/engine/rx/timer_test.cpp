/*
 * Checks timers, intervals and per-frame streams against an engine that the tests step by hand, so
 * no test waits for real time. A step advances the clock by the given dt and runs the handlers
 * that have become due, and the tests compare the frame or the count with the expected one. The
 * later tests add owners: a component that disposes its subscriptions at teardown, and a trigger
 * whose stream completes with its object. The Disposable from Subscribe has to be kept in a
 * variable, because its destruction ends the subscription.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/rx/rx.h"

namespace {

using namespace eng::rx;

// GoogleTest builds the fixture anew for each test, so a test begins with a fresh engine at frame
// 0 and without timers from the one before.
class RxTimers : public ::testing::Test {
protected:
    eng::Engine engine;

    // Steps until `done` holds (at most `limit` frames); returns the frame
    // count at that point, or -1.
    template <class F>
    long long StepUntil(F done, float dt, int limit = 1000) {
        // The step comes before the check, so the result is at least one frame later than the
        // call, even if the condition already holds.
        for (int i = 0; i < limit; ++i) {
            engine.Step(dt);
            if (done()) return eng::Time::frameCount();
        }
        return -1;
    }
};

struct TimerCase {
    float dt;
    double seconds;
    long long frame;  // the frame in which it fires
};

TEST_F(RxTimers, GameTimerFiresInTheFirstFrameThatReachesItsTime) {
    const TimerCase cases[] = {
        {0.1f, 0.5, 5},
        {0.02f, 0.5, 25},  // 0.02f is a little below 0.02: the summed clock must still count
        {1.0f / 60.0f, 0.75, 45},
        {0.05f, 0.0, 1},  // a zero timer fires in the next frame
    };
    for (const auto& c : cases) {
        // The cases share one engine and its frame count keeps growing, so only the distance from
        // here is compared.
        const long long start = eng::Time::frameCount();
        bool fired = false, completed = false;
        Disposable d = Timer(c.seconds).Subscribe([&](const Unit&) { fired = true; }, [&] { completed = true; });
        const long long at = StepUntil([&] { return fired; }, c.dt);
        EXPECT_EQ(at - start, c.frame) << "dt " << c.dt << " timer " << c.seconds;
        EXPECT_TRUE(completed);
    }
}

TEST_F(RxTimers, GameTimeStandsStillAtTimeScaleZeroUnscaledDoesNot) {
    eng::Time::SetTimeScale(0.0f);
    int game = 0, unscaled = 0;
    Disposable g = Timer(0.2).Subscribe([&](const Unit&) { ++game; });
    Disposable u = Timer(0.2, TimeKind::Unscaled).Subscribe([&](const Unit&) { ++unscaled; });
    engine.Step(0.1f);
    EXPECT_EQ(unscaled, 0);
    engine.Step(0.1f);
    EXPECT_EQ(unscaled, 1);
    for (int i = 0; i < 10; ++i) engine.Step(0.1f);
    EXPECT_EQ(game, 0);

    eng::Time::SetTimeScale(1.0f);
    // The time spent at scale zero did not count for the game timer: it still needs its full 0.2
    // s, which is two frames of 0.1 from here.
    engine.Step(0.1f);
    EXPECT_EQ(game, 0);
    engine.Step(0.1f);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(unscaled, 1);
}

TEST_F(RxTimers, DisposedTimerNeverFires) {
    int fired = 0;
    SerialDisposable pending;
    pending.Set(Timer(0.3).Subscribe([&](const Unit&) { ++fired; }));
    engine.Step(0.1f);
    // Set disposes the first timer 0.1 s into its 0.3 s, and the new one starts counting here. The
    // five steps below go past both due times, so a result of 10 rather than 11 shows that only
    // the second fired.
    pending.Set(Timer(0.3).Subscribe([&](const Unit&) { fired += 10; }));  // replaces the first
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_EQ(fired, 10);
}

TEST_F(RxTimers, IntervalKeepsItsCadence) {
    std::vector<std::pair<long long, long long>> ticks;  // (frame, value)
    Disposable d =
        Interval(0.25).Subscribe([&](const long long& n) { ticks.emplace_back(eng::Time::frameCount(), n); });
    // Due times are counted from the start, not from the last tick. The first tick comes at 0.3
    // (frame 3), and the next is due at 0.5 (frame 5); counting 0.25 on from 0.3 would give 0.55
    // and frame 6.
    for (int i = 0; i < 10; ++i) engine.Step(0.1f);
    // Due at 0.25, 0.5, 0.75, 1.0: the frames whose clock first reaches them.
    EXPECT_EQ(ticks, (std::vector<std::pair<long long, long long>>{{3, 0}, {5, 1}, {8, 2}, {10, 3}}));
}

TEST_F(RxTimers, NextFrameAndEveryUpdate) {
    engine.Step(0.1f);
    long long nextAt = -1, completedAt = -1;
    std::vector<long long> every;
    Disposable n = NextFrame().Subscribe([&](const Unit&) { nextAt = eng::Time::frameCount(); },
                                         [&] { completedAt = eng::Time::frameCount(); });
    // Both streams are subscribed in frame 1 and first send in frame 2, not in the current frame.
    // The handle is disposed after frame 3, so frame 4 is missing from the list.
    Disposable e = EveryUpdate().Subscribe([&](const long long& f) { every.push_back(f); });
    engine.Step(0.1f);
    engine.Step(0.1f);
    e.Dispose();
    engine.Step(0.1f);
    EXPECT_EQ(nextAt, 2);
    EXPECT_EQ(completedAt, 2);
    EXPECT_EQ(every, (std::vector<long long>{2, 3}));
}

TEST_F(RxTimers, EveryValueChangedSendsCurrentValueThenChangesUntilOwnerIsGone) {
    eng::SceneObject* owner = eng::SceneObject::Create("owner");
    float value = 0.0f;
    int reads = 0;
    std::vector<float> seen;
    bool completed = false;
    Disposable d = EveryValueChanged(owner, [&] {
                       ++reads;
                       return value;
                   }).Subscribe([&](const float& v) { seen.push_back(v); }, [&] { completed = true; });
    EXPECT_EQ(seen, (std::vector<float>{0.0f})) << "the current value comes at once";

    engine.Step(0.1f);
    value = 0.5f;
    owner->SetActive(false);  // keeps observing while the owner is inactive
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.5f}));

    eng::Object::Destroy(owner);
    engine.Step(0.1f);  // torn down at the end of this frame
    // Taken after the step and not before Destroy, because the owner lives until the end of that
    // frame and may still be read in it.
    const int readsAtTeardown = reads;
    value = 1.0f;
    engine.Step(0.1f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(reads, readsAtTeardown) << "no read after the owner is gone";
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RxTimers, HandlerExceptionIsLoggedAndOtherTimersRun) {
    // The handler's exception must end up in this log and not leave Step, where it would fail the
    // test and keep the other timer from running.
    eng::ScopedLogCapture log;
    int ticks = 0, other = 0;
    Disposable a = Interval(0.1).Subscribe([&](const long long&) {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    Disposable b = Timer(0.1).Subscribe([&](const Unit&) { ++other; });
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(ticks, 2) << "a failing interval goes on";
    EXPECT_TRUE(log->Contains(eng::LogLevel::Exception, "tick failed"));
}

TEST(RxTimersEngines, EachEngineStartsWithoutTimersAndOldHandlesStaySafe) {
    int fired = 0;
    // Declared outside the block so that the handle outlives the engine its timer was started in.
    Disposable old;
    {
        eng::Engine first;
        old = Timer(0.1).Subscribe([&](const Unit&) { ++fired; });
    }
    eng::Engine second;
    // Half a second is well past the 0.1 s of the old timer, so one carried over into the second
    // engine would show in the count.
    for (int i = 0; i < 5; ++i) second.Step(0.1f);
    EXPECT_EQ(fired, 0);
    old.Dispose();  // after its engine has gone
}

// A component that keeps its subscriptions in a group and disposes it at teardown.
class DelayedShow : public eng::Component {
public:
    int* shown = nullptr;  // outside the component, so it can be read after teardown
    // The lambda holds a bare this, so the subscription must end before the component does; that
    // is why the handle goes into the group. shown has to be set before the timer fires.
    void Schedule(double seconds) {
        disposables.Add(Timer(seconds).Subscribe([this](const Unit&) { ++*shown; }));
    }

protected:
    // Dispose rather than Clear: a timer scheduled after this point is disposed as soon as it is
    // added.
    void OnTeardown() override { disposables.Dispose(); }

private:
    CompositeDisposable disposables;
};

TEST_F(RxTimers, TimerFiresForAnInactiveOwnerAndNotAfterTeardown) {
    int shown = 0;
    eng::SceneObject* view = eng::SceneObject::Create("view");
    auto& show = view->AddComponent<DelayedShow>();
    show.shown = &shown;
    show.Schedule(0.2);
    view->SetActive(false);
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(shown, 1);

    show.Schedule(0.2);
    // The new timer is due in two frames, but the view is torn down at the end of the first.
    eng::Object::Destroy(view);
    for (int i = 0; i < 4; ++i) engine.Step(0.1f);
    EXPECT_EQ(shown, 1) << "the torn-down view's timer must not fire";
}

// A trigger that turns its object's disabling into a stream.
class DisableTrigger : public ObservableTriggerBase {
public:
    Observable<Unit> OnBecameInactiveAsObservable() {
        // Made on the first request and then shared by later callers. Until then the pointer is
        // null, which is why the two overrides below test it.
        if (!subject_) subject_ = std::make_unique<Subject<Unit>>();
        return subject_->AsObservable();
    }

protected:
    void OnBecameInactive() override {
        if (subject_) subject_->OnNext(Unit{});
    }
    void RaiseOnCompletedOnTeardown() override {
        if (subject_) subject_->OnCompleted();
    }

private:
    std::unique_ptr<Subject<Unit>> subject_;
};

TEST_F(RxTimers, TriggerCompletesItsStreamWhenTheObjectIsTornDown) {
    eng::SceneObject* obj = eng::SceneObject::Create("trigger");
    auto& trigger = obj->AddComponent<DisableTrigger>();
    obj->SetActive(false);  // before the stream exists: not seen
    obj->SetActive(true);
    int disables = 0;
    bool completed = false;
    Disposable d =
        trigger.OnBecameInactiveAsObservable().Subscribe([&](const Unit&) { ++disables; }, [&] { completed = true; });
    obj->SetActive(false);
    obj->SetActive(true);
    // Destroy takes effect in the next step, so the stream is still open right after it. Teardown
    // first disables the active object, which sends the second value, and then completes the
    // stream; the other way round that value would be lost.
    eng::Object::Destroy(obj);
    EXPECT_FALSE(completed);
    engine.Step(0.1f);
    EXPECT_EQ(disables, 2);  // the one above and the one before teardown
    EXPECT_TRUE(completed);
}

}  // namespace
