// The message bus: exact-type delivery, order with a nested publish,
// subscriptions made or disposed during a delivery, errors; and the disable
// trigger's stream.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "foundation/foundation.h"

namespace {

// Checks the static message bus by publishing small record types and comparing the names that
// handlers append to a shared trace. A test subscribes, through Listen or directly, then publishes
// and reads the trace, so the order of the subscribe calls is part of what is tested. Handlers
// hold references to the fixture or to locals, so no record they listen for may be published once
// those are gone. The last two tests leave the bus for the component that streams an object's
// deactivations.
struct OnSuccess : tev::TevBaseEvent {
    int level = 0;
};
struct OnEnd : tev::TevBaseEvent {};
struct Unheard : tev::TevBaseEvent {};

using eng::rx::CompositeDisposable;
using tev::TevMessageBus;
using Trace = std::vector<std::string>;

class BusTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the engine outlives the subscriptions and the
    // trace.
    eng::Engine engine;
    CompositeDisposable subscriptions;
    Trace trace;

    // Appends the name before running the extra action, so a handler that publishes, subscribes or
    // throws has already left its mark. The name and the action are captured by copy because the
    // caller's temporaries are gone when a record arrives.
    template <class T>
    void Listen(const std::string& name, std::function<void(const T&)> also = {}) {
        subscriptions.Add(TevMessageBus::OnEvent<T>().Subscribe([this, name, also](const T& e) {
            trace.push_back(name);
            if (also) also(e);
        }));
    }
};

TEST_F(BusTest, NestedPublishIsDeliveredCompletelyBeforeTheOuterDeliveryGoesOn) {
    Listen<OnSuccess>("A", [](const OnSuccess&) { TevMessageBus::Publish(OnEnd{}); });
    Listen<OnEnd>("End1");
    Listen<OnSuccess>("B");
    Listen<OnEnd>("End2");
    // A publishes OnEnd from inside its handler, and both End handlers run within that call,
    // although End2 subscribed after B. B gets the outer record last, so a nested record is not
    // queued behind it.
    TevMessageBus::Publish(OnSuccess{});
    EXPECT_EQ(trace, (Trace{"A", "End1", "End2", "B"}));
}

TEST_F(BusTest, DeliveryGoesToExactlyThePublishedTypeWithTheRecordItself) {
    // Neither the default level 0 nor the published 7, so an unchanged -1 means the handler did
    // not run.
    int received = -1;
    Listen<tev::TevBaseEvent>("Base");
    subscriptions.Add(TevMessageBus::OnEvent<OnSuccess>().Subscribe([&](const OnSuccess& e) { received = e.level; }));
    OnSuccess record;
    record.level = 7;
    TevMessageBus::Publish(record);
    // OnEnd derives from the base event too, so the empty trace below covers two derived types.
    TevMessageBus::Publish(OnEnd{});
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(received, 7);

    // Published as the base type, it goes to the base's subscribers only.
    received = -1;
    // The explicit template argument picks the delivery type; deduction from the variable would
    // give OnSuccess.
    TevMessageBus::Publish<tev::TevBaseEvent>(record);
    EXPECT_EQ(trace, Trace{"Base"});
    EXPECT_EQ(received, -1);
}

TEST_F(BusTest, PublishingWithoutSubscribersDropsTheRecord) {
    TevMessageBus::Publish(Unheard{});
    // Subscribed after the first publish, so an entry at the next check would mean the bus had
    // kept the record for replay.
    Listen<Unheard>("Late");
    EXPECT_TRUE(trace.empty());
    TevMessageBus::Publish(Unheard{});
    EXPECT_EQ(trace, Trace{"Late"});
}

TEST_F(BusTest, SubscribingDuringADeliveryMissesThatRecordButGetsTheNext) {
    bool subscribed = false;
    Listen<OnSuccess>("A", [&](const OnSuccess&) {
        // Without this flag every delivery to A would add one more subscriber.
        if (subscribed) return;
        subscribed = true;
        Listen<OnSuccess>("New");
    });
    TevMessageBus::Publish(OnSuccess{});
    EXPECT_EQ(trace, Trace{"A"});
    TevMessageBus::Publish(OnSuccess{});
    EXPECT_EQ(trace, (Trace{"A", "A", "New"}));
}

TEST_F(BusTest, DisposedSubscriptionsGetNothingMore) {
    // Kept out of the shared composite so that it can be disposed alone while A stays subscribed.
    eng::rx::Disposable b =
        TevMessageBus::OnEvent<OnSuccess>().Subscribe([&](const OnSuccess&) { trace.push_back("B"); });
    Listen<OnSuccess>("A");
    TevMessageBus::Publish(OnSuccess{});
    b.Dispose();
    TevMessageBus::Publish(OnSuccess{});
    EXPECT_EQ(trace, (Trace{"B", "A", "A"}));
    // Ends A as well, so the last publish leaves the trace at three entries.
    subscriptions.Dispose();
    TevMessageBus::Publish(OnSuccess{});
    EXPECT_EQ(trace.size(), 3u);
}

TEST_F(BusTest, AHandlerErrorLeavesPublishAndLaterSubscribersMissTheRecord) {
    Listen<OnSuccess>("A", [](const OnSuccess&) { throw std::runtime_error("handler failed"); });
    Listen<OnSuccess>("B");
    // The error comes out of Publish itself, and the missing B shows that it cut the delivery
    // short.
    EXPECT_THROW(TevMessageBus::Publish(OnSuccess{}), std::runtime_error);
    EXPECT_EQ(trace, Trace{"A"});
}

TEST_F(BusTest, ScenarioRecordsCarryTheirFields) {
    tev::TevScenarioSucceededEvent e;
    EXPECT_EQ(e.NextScene, 0);
    EXPECT_FALSE(e.Position.has_value());
    // Differs from the default 0 and from the 3 sent below, so the check proves that the field
    // arrived.
    int nextScene = -1;
    subscriptions.Add(TevMessageBus::OnEvent<tev::TevScenarioSucceededEvent>().Subscribe(
        [&](const tev::TevScenarioSucceededEvent& r) { nextScene = r.NextScene; }));
    e.NextScene = 3;
    TevMessageBus::Publish(e);
    EXPECT_EQ(nextScene, 3);
}

// ---- ObservableDisableTrigger -----------------------------------------------

TEST_F(BusTest, DisableTriggerEmitsOnePerDisableOnceAskedAndCompletesWithTheObject) {
    eng::SceneObject* o = eng::SceneObject::Create("Watched");
    auto& trigger = tev::ObservableDisableTrigger::Of(*o);
    o->SetActive(false);  // before anybody asked: nothing to see
    o->SetActive(true);

    int values = 0;
    bool completed = false;
    eng::rx::Disposable d = trigger.OnBecameInactiveAsObservable().Subscribe([&](const eng::rx::Unit&) { ++values; },
                                                                             [&] { completed = true; });
    o->SetActive(false);
    o->SetActive(true);
    trigger.SetEnabled(false);
    trigger.SetEnabled(true);
    // One value came from deactivating the object and one from disabling the component; switching
    // either back on emits nothing.
    EXPECT_EQ(values, 2);
    EXPECT_FALSE(completed);

    // The same stream on every call.
    int second = 0;
    // Joins after two emissions and ends at 1, so earlier values are not replayed to a late
    // subscriber.
    eng::rx::Disposable d2 = trigger.OnBecameInactiveAsObservable().Subscribe([&](const eng::rx::Unit&) { ++second; });
    eng::Object::Destroy(o);
    // One frame runs so that the destruction has taken effect before the counts are read.
    engine.Step(0.02f);
    EXPECT_EQ(values, 3);  // the teardown disables it once more
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(completed);
}

TEST_F(BusTest, ASecondDisableTriggerOnOneObjectRemovesItself) {
    eng::ScopedLogCapture log;
    eng::SceneObject* o = eng::SceneObject::Create("Watched");
    auto& first = o->AddComponent<tev::ObservableDisableTrigger>();
    o->AddComponent<tev::ObservableDisableTrigger>();
    // The warning is present before any frame runs, while the component count is checked only
    // after a step.
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "at most one ObservableDisableTrigger"));
    engine.Step(0.02f);
    // An assertion, because the next line reads element 0.
    ASSERT_EQ(o->GetComponents<tev::ObservableDisableTrigger>().size(), 1u);
    EXPECT_EQ(o->GetComponents<tev::ObservableDisableTrigger>()[0], &first);
    EXPECT_EQ(&tev::ObservableDisableTrigger::Of(*o), &first);
}

}  // namespace
