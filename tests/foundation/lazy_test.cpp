// The once-computed value behind the global and asset singletons.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "foundation/lazy.h"

namespace {

// Checks that a lazy value is computed once, whether threads race for it, the computation throws
// or it asks for its own value.
TEST(TevLazy, ConcurrentFirstReadsWaitForTheOneComputation) {
    std::atomic<int> computations{0};
    std::atomic<bool> release{false};
    tev::TevLazy<int> lazy([&] {
        ++computations;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 7;
    });
    int a = 0, b = 0;
    std::thread first([&] { a = lazy.Value(); });
    while (computations == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The first thread is now held inside the computation, so the value must not yet count as
    // created.
    EXPECT_FALSE(lazy.IsValueCreated());
    std::thread second([&] { b = lazy.Value(); });
    // Gives the second thread time to reach Value while the computation is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    first.join();
    second.join();
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(computations, 1);
    EXPECT_TRUE(lazy.IsValueCreated());
}

TEST(TevLazy, AFailedComputationIsRaisedAgainAndNeverRetried) {
    int computations = 0;
    tev::TevLazy<int> lazy([&]() -> int {
        ++computations;
        throw std::runtime_error("no value");
    });
    EXPECT_THROW(lazy.Value(), std::runtime_error);
    EXPECT_THROW(lazy.Value(), std::runtime_error);
    EXPECT_EQ(computations, 1);
    // The stored failure is not a value, although the computation is over.
    EXPECT_FALSE(lazy.IsValueCreated());
}

TEST(TevLazy, AReadFromInsideTheComputationFailsInsteadOfWaitingForEver) {
    tev::TevLazy<int>* self = nullptr;
    // The pointer is captured by reference, so the lambda sees the address assigned after
    // construction.
    tev::TevLazy<int> lazy([&] { return self->Value() + 1; });
    self = &lazy;
    EXPECT_THROW(lazy.Value(), tev::InvalidOperationException);
}

}  // namespace
