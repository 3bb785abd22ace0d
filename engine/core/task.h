// A task: the result of an operation, awaitable from a timed routine or any
// other coroutine.
//
//   eng::Task<int> Answer() { return eng::Task<int>::FromResult(42); }
//
//   eng::Routine Show() {
//       int value = co_await Answer();   // resumes at once: no frame passes
//   }
//
// This is the least form the engine needs so far: a task is made complete,
// with its result, by the operation that returns it (FromResult), so
// IsCompleted() is always true and awaiting it never suspends. Callers that
// do not await read Result() directly. Copies share nothing but hold equal
// results. Main thread only.
#pragma once

#include <coroutine>
#include <utility>

namespace eng {

template <class T>
class Task {
public:
    // A task that is already complete with `value`.
    static Task FromResult(T value) { return Task(std::move(value)); }

    // Always true: every task is complete when it is handed out.
    bool IsCompleted() const { return true; }
    const T& Result() const& { return value_; }
    T Result() && { return std::move(value_); }

    // Awaiting: never suspends, resumes with (a copy of) the result.
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    T await_resume() const& { return value_; }
    T await_resume() && { return std::move(value_); }

private:
    explicit Task(T value) : value_(std::move(value)) {}

    T value_;
};

}  // namespace eng
