/*
 * Checks how MessageBroker hands a published record to its subscribers. Handlers subscribe through
 * Receive for one record type, and Publish calls them one after another before it returns, so each
 * test can compare a list of calls straight after publishing. Subscriptions last until their
 * Disposable, or the CompositeDisposable holding them, is disposed. The tests cover order, nested
 * publishing, type matching, changes made during a delivery, and exceptions thrown by a handler.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/rx/rx.h"

namespace {

using eng::rx::CompositeDisposable;
using eng::rx::Disposable;
using eng::rx::MessageBroker;

struct BaseRecord {};
// Derives from BaseRecord so that delivery by type can be told from delivery by inheritance. The
// empty braces in Success{{}, 1} initialise that base, and the 1 is the level.
struct Success : BaseRecord {
    int level = 0;
};
struct End : BaseRecord {};
struct Ping {};

TEST(MessageBroker, DeliversInSubscriptionOrderAndStopsAfterDispose) {
    std::vector<std::string> calls;
    CompositeDisposable d;
    d.Add(MessageBroker::Receive<Success>().Subscribe(
        [&](const Success& s) { calls.push_back("A" + std::to_string(s.level)); }));
    // Kept outside the composite so that B alone can be cancelled between two publishes.
    Disposable b = MessageBroker::Receive<Success>().Subscribe(
        [&](const Success& s) { calls.push_back("B" + std::to_string(s.level)); });
    d.Add(MessageBroker::Receive<Success>().Subscribe(
        [&](const Success& s) { calls.push_back("C" + std::to_string(s.level)); }));

    MessageBroker::Publish(Success{{}, 1});
    b.Dispose();
    MessageBroker::Publish(Success{{}, 2});
    d.Dispose();
    MessageBroker::Publish(Success{{}, 3});

    EXPECT_EQ(calls, (std::vector<std::string>{"A1", "B1", "C1", "A2", "C2"}));
    // The third record reaching nobody could also mean skipped handlers; the count shows that the
    // subscriptions are really gone.
    EXPECT_EQ(MessageBroker::SubscriberCount<Success>(), 0u);
}

TEST(MessageBroker, NestedPublishCompletesBeforeTheOuterDeliveryGoesOn) {
    // A and B receive Success; A publishes End while B still waits for its
    // Success: every End subscriber runs before B.
    std::vector<std::string> calls;
    CompositeDisposable d;
    d.Add(MessageBroker::Receive<Success>().Subscribe([&](const Success&) {
        calls.push_back("A:begin");
        // Returns only after End1 and End2 have run, which puts both between A's two entries.
        MessageBroker::Publish(End{});
        calls.push_back("A:end");
    }));
    d.Add(MessageBroker::Receive<Success>().Subscribe([&](const Success&) { calls.push_back("B"); }));
    d.Add(MessageBroker::Receive<End>().Subscribe([&](const End&) { calls.push_back("End1"); }));
    d.Add(MessageBroker::Receive<End>().Subscribe([&](const End&) { calls.push_back("End2"); }));

    MessageBroker::Publish(Success{});

    EXPECT_EQ(calls, (std::vector<std::string>{"A:begin", "End1", "End2", "A:end", "B"}));
}

TEST(MessageBroker, DeliversByExactStaticType) {
    int base = 0, derived = 0;
    CompositeDisposable d;
    d.Add(MessageBroker::Receive<BaseRecord>().Subscribe([&](const BaseRecord&) { ++base; }));
    d.Add(MessageBroker::Receive<Success>().Subscribe([&](const Success&) { ++derived; }));

    MessageBroker::Publish(Success{});
    EXPECT_EQ(base, 0) << "a derived record must not reach base subscribers";
    EXPECT_EQ(derived, 1);

    const Success s{};
    // The explicit template argument decides who receives the record: only BaseRecord handlers
    // run, although the object is a Success.
    MessageBroker::Publish<BaseRecord>(s);  // published as the base type
    EXPECT_EQ(base, 1);
    EXPECT_EQ(derived, 1);
}

TEST(MessageBroker, SubscribersAreASnapshotTakenAtPublish) {
    std::vector<std::string> calls;
    CompositeDisposable d;
    Disposable late;
    Disposable second;
    d.Add(MessageBroker::Receive<Ping>().Subscribe([&](const Ping&) {
        calls.push_back("first");
        // A default-constructed Disposable counts as disposed, so this subscribes on the first
        // delivery only. The new handler misses the record being delivered and gets the next one.
        if (late.isDisposed()) {
            late = MessageBroker::Receive<Ping>().Subscribe([&](const Ping&) { calls.push_back("late"); });
        }
        // Runs again on the second publish, when the subscription is already gone, and changes
        // nothing.
        second.Dispose();  // disposed during the delivery: skipped from now on
    }));
    second = MessageBroker::Receive<Ping>().Subscribe([&](const Ping&) { calls.push_back("second"); });

    MessageBroker::Publish(Ping{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

    calls.clear();
    MessageBroker::Publish(Ping{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(MessageBroker, PublishWithoutSubscribersDoesNothing) {
    // A type local to this test, so no other test can have subscribed to it.
    struct Nobody {};
    MessageBroker::Publish(Nobody{});
    // Records are not stored: a later subscriber gets only later records.
    int got = 0;
    Disposable d = MessageBroker::Receive<Nobody>().Subscribe([&](const Nobody&) { ++got; });
    EXPECT_EQ(got, 0);
    MessageBroker::Publish(Nobody{});
    EXPECT_EQ(got, 1);
}

TEST(MessageBroker, HandlerExceptionLeavesPublishAndSkipsLaterSubscribers) {
    std::vector<std::string> calls;
    // Captured by reference, so clearing it later stops the throwing without a new subscription.
    bool fail = true;
    CompositeDisposable d;
    d.Add(MessageBroker::Receive<Ping>().Subscribe([&](const Ping&) { calls.push_back("A"); }));
    d.Add(MessageBroker::Receive<Ping>().Subscribe([&](const Ping&) {
        // Recorded before the throw, so B appears in the list although it fails, while C is never
        // reached.
        calls.push_back("B");
        if (fail) throw std::runtime_error("handler failed");
    }));
    d.Add(MessageBroker::Receive<Ping>().Subscribe([&](const Ping&) { calls.push_back("C"); }));

    EXPECT_THROW(MessageBroker::Publish(Ping{}), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));

    // The subscriptions stay: the next record reaches everyone.
    fail = false;
    calls.clear();
    MessageBroker::Publish(Ping{});
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
