// Timed routines: C++20 coroutines owned by a component.
//
//   eng::Routine Blink() {
//       co_await eng::WaitSeconds{0.5f};              // game time
//       co_await eng::WaitUntil{[this] { return ready; }};  // tested once per frame
//       co_await eng::NextFrame{};
//   }
//   StartRoutine(Blink());
//
// A started routine runs at once up to its first wait; afterwards it resumes
// in the frame's routine phase (after OnFrame). It stops when its component's
// object is destroyed or deactivated; a disabled component's routines go on.
// An exception inside a routine is logged and ends only that routine.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, SecondsRealtime, Until };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;             // duration for Seconds / SecondsRealtime
    std::function<bool()> condition;  // for Until
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once `seconds` of game time have passed.
struct WaitSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{RoutineWait::Kind::Seconds, seconds, {}}}; }
};
// Resumes once `seconds` of unscaled time have passed.
struct WaitSecondsRealtime {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{RoutineWait::Kind::SecondsRealtime, seconds, {}}}; }
};
// Resumes in the first routine phase in which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    detail::WaitAwaiter operator co_await() const { return {{RoutineWait::Kind::Until, 0.0, condition}}; }
};
// Resumes in the first routine phase in which the condition no longer holds.
struct WaitWhile {
    std::function<bool()> condition;
    detail::WaitAwaiter operator co_await() const {
        auto c = condition;
        return {{RoutineWait::Kind::Until, 0.0, [c] { return !c(); }}};
    }
};
// Resumes in the next frame's routine phase.
struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {{RoutineWait::Kind::NextFrame, 0.0, {}}}; }
};

// Identifies a started routine, to stop it.
using RoutineId = std::uint64_t;

}  // namespace eng
