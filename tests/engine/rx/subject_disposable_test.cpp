/*
 * Checks how a subject passes values, completion and errors to its subscribers, and how the
 * handles that end a subscription or run a cleanup action behave. The subject tests push by hand
 * and watch the callbacks. The handle tests wrap plain lambdas, whose effect on a counter or log
 * shows when and in which order each action ran. No engine is created here, so everything happens
 * inside the calls themselves.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/rx/rx.h"

namespace {

using namespace eng::rx;

TEST(Subject, DeliversValuesThenCompletionAndNothingAfter) {
    Subject<int> subject;
    std::vector<std::string> log;
    Disposable d = subject.AsObservable().Subscribe([&](const int& v) { log.push_back(std::to_string(v)); },
                                                    [&] { log.push_back("done"); });
    subject.OnNext(1);
    subject.OnNext(2);
    subject.OnCompleted();
    subject.OnNext(3);
    subject.OnCompleted();
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "done"}));
    EXPECT_FALSE(subject.hasObservers());

    // A subscriber that comes after the completion gets only the completion.
    int completions = 0;
    Disposable late = subject.Subscribe([](const int&) { FAIL(); }, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

TEST(Subject, ErrorReachesOnErrorAndEndsTheStream) {
    Subject<int> subject;
    std::string error;
    int values = 0;
    Disposable d = subject.Subscribe([&](const int&) { ++values; },
                                     [&](std::exception_ptr e) {
                                         try {
                                             std::rethrow_exception(e);
                                         } catch (const std::exception& ex) {
                                             error = ex.what();
                                         }
                                     });
    subject.OnError(std::make_exception_ptr(std::runtime_error("broken")));
    subject.OnNext(1);
    EXPECT_EQ(error, "broken");
    EXPECT_EQ(values, 0);
}

TEST(Subject, HandlerMayDisposeItsOwnSubscription) {
    Subject<int> subject;
    int calls = 0;
    Disposable d;
    // The handle is declared first so that the lambda can capture it by reference and end its own
    // subscription from inside the call. The second OnNext then finds nobody and calls stays 1.
    d = subject.Subscribe([&](const int&) {
        ++calls;
        d.Dispose();
    });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(subject.hasObservers());
}

TEST(Disposables, DisposeOnceAndOnDestruction) {
    int disposed = 0;
    {
        Disposable d([&] { ++disposed; });
        Disposable moved = std::move(d);
        // A move empties the source: d counts as disposed although its action has not run yet.
        EXPECT_TRUE(d.isDisposed());
        moved.Dispose();
        moved.Dispose();
        EXPECT_EQ(disposed, 1);
        // Nobody disposes this one by hand, so the end of the block has to; d and moved are spent
        // by then, and the count goes from 1 to 2.
        Disposable scoped([&] { ++disposed; });
    }
    EXPECT_EQ(disposed, 2) << "a handle disposes what it holds when destroyed";

    Disposable a([&] { ++disposed; });
    a = Disposable([&] { disposed += 10; });  // assignment disposes the previous one
    // 2 plus 1 from the replaced action; the new action adds its 10 only when a itself is
    // destroyed, after this check.
    EXPECT_EQ(disposed, 3);
}

TEST(Disposables, CompositeDisposesAllAndLaterAdditionsAtOnce) {
    std::vector<int> order;
    CompositeDisposable group;
    group.Add(Disposable([&] { order.push_back(1); }));
    group.Add(Disposable([&] { order.push_back(2); }));
    group.Clear();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(group.isDisposed());

    group.Add(Disposable([&] { order.push_back(3); }));
    EXPECT_EQ(order.size(), 2u) << "a cleared group stays usable";
    group.Dispose();
    // A disposed group stores nothing more: the action runs inside Add, so 4 is in the list at
    // once.
    group.Add(Disposable([&] { order.push_back(4); }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Disposables, SerialReplacesAndClears) {
    std::vector<std::string> log;
    SerialDisposable serial;
    serial.Set(Disposable([&] { log.push_back("first"); }));
    serial.Set(Disposable([&] { log.push_back("second"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    serial.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(serial.hasValue());

    serial.Set(Disposable([&] { log.push_back("third"); }));  // still usable after Clear
    EXPECT_TRUE(serial.hasValue());
    serial.Dispose();
    // Same rule for the serial holder: after Dispose, Set disposes its argument immediately.
    serial.Set(Disposable([&] { log.push_back("fourth"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

}  // namespace
