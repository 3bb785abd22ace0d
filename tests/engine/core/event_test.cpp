// A component's own event: order and tokens, listeners added and removed (and
// the event cleared or destroyed) while it is raised, raises inside raises,
// a listener that throws, and copies.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/event.h"

namespace {

using eng::Event;
using eng::EventToken;

TEST(Event, RunsListenersInTheOrderAddedAndRemovesThemByToken) {
    Event<int> event;
    std::string log;
    event.Invoke(1);  // no listeners: nothing happens
    const EventToken a = event.Add([&](int v) { log += "a" + std::to_string(v); });
    const EventToken b = event.Add([&](int v) { log += "b" + std::to_string(v); });
    event.Add([&](int v) { log += "c" + std::to_string(v); });
    event.Invoke(1);
    EXPECT_EQ(log, "a1b1c1");
    EXPECT_TRUE(event.Remove(b));
    EXPECT_FALSE(event.Remove(b));
    EXPECT_FALSE(event.Remove(999));
    EXPECT_EQ(event.listenerCount(), 2u);
    log.clear();
    event.Invoke(2);
    EXPECT_EQ(log, "a2c2");
    EXPECT_TRUE(event.Remove(a));
    event.Clear();
    EXPECT_TRUE(event.empty());
    event.Invoke(3);
    EXPECT_EQ(log, "a2c2");
}

// A raise runs the listeners there were when it began, whatever they add or remove meanwhile.
TEST(Event, ARaiseRunsTheListenersThereWereWhenItBegan) {
    Event<> event;
    std::string log;
    EventToken second = 0;
    EventToken self = 0;
    EventToken added = 0;
    event.Add([&] {
        log += "1";
        if (second != 0) {
            event.Remove(second);  // a later listener removed: it still runs this time
            second = 0;
        }
        if (added == 0) added = event.Add([&] { log += "+"; });  // first runs on the next raise
    });
    second = event.Add([&] { log += "2"; });
    self = event.Add([&] {
        // Removes itself, then still reads what it captured.
        event.Remove(self);
        log += "3";
    });
    event.Invoke();
    EXPECT_EQ(log, "123");
    EXPECT_EQ(event.listenerCount(), 2u);  // the first one and the added one
    log.clear();
    event.Invoke();
    EXPECT_EQ(log, "1+");
}

TEST(Event, ARaiseInsideARaiseSeesTheListenersOfItsOwnStart) {
    Event<int> event;
    std::string log;
    EventToken late = 0;
    EventToken doomed = 0;
    event.Add([&](int depth) {
        log += "a" + std::to_string(depth);
        if (depth > 0) return;
        late = event.Add([&](int d) { log += "L" + std::to_string(d); });  // there for the inner raise only
        event.Invoke(1);
    });
    doomed = event.Add([&](int d) {
        log += "d" + std::to_string(d);
        if (d == 1) event.Remove(doomed);  // removed inside the inner raise: the outer one still runs it
    });
    event.Invoke(0);
    EXPECT_EQ(log, "a0a1d1L1d0");
    EXPECT_EQ(event.listenerCount(), 2u);
    log.clear();
    event.Invoke(1);
    EXPECT_EQ(log, "a1L1");
}

TEST(Event, AListenerThatThrowsLeavesTheEventWorking) {
    Event<> event;
    int runs = 0;
    EventToken removed = 0;
    event.Add([&] {
        event.Remove(removed);
        throw std::runtime_error("listener failed");
    });
    removed = event.Add([&] { ++runs; });
    EXPECT_THROW(event.Invoke(), std::runtime_error);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(event.listenerCount(), 1u);
    event.Clear();
    event.Add([&] { ++runs; });
    event.Invoke();
    EXPECT_EQ(runs, 1);
}

TEST(Event, ClearingOrDestroyingTheEventDuringARaise) {
    // Cleared: this raise still runs everyone, the next runs no one.
    Event<> cleared;
    int runs = 0;
    cleared.Add([&] {
        ++runs;
        cleared.Clear();
    });
    cleared.Add([&] { ++runs; });
    cleared.Invoke();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(cleared.empty());
    cleared.Invoke();
    EXPECT_EQ(runs, 2);

    // Destroyed by a listener, inside a raise inside a raise: the raises stop there.
    auto owned = std::make_unique<Event<int>>();
    std::string log;
    owned->Add([&](int depth) {
        log += "a" + std::to_string(depth);
        if (depth == 0) owned->Invoke(1);
    });
    owned->Add([&](int depth) {
        const std::string mark = "b" + std::to_string(depth);
        owned.reset();
        log += mark;  // the running listener outlives the event
    });
    owned->Add([&](int depth) { log += "c" + std::to_string(depth); });
    owned->Invoke(0);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(log, "a0a1b1");
}

TEST(Event, ACopyTakesTheListedListenersWithTheirTokens) {
    Event<> event;
    int runs = 0;
    const EventToken a = event.Add([&] { ++runs; });
    const EventToken b = event.Add([&] { runs += 10; });
    event.Remove(b);
    Event<> copy(event);
    EXPECT_EQ(copy.listenerCount(), 1u);
    copy.Invoke();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(copy.Remove(a));
    EXPECT_NE(copy.Add([] {}), a);  // tokens go on from the original's
    EXPECT_EQ(event.listenerCount(), 1u);
}

}  // namespace
