// A value computed once, on first use, and kept.
//
//   - Concurrent first reads wait for the one computation and all get its result.
//   - An error raised by the computation is kept and raised again by every
//     later read (the computation is never retried).
//   - IsValueCreated() never blocks; it is false while the value is being
//     computed and after a failed computation.
//   - A read from inside the computation itself (on the computing thread)
//     raises InvalidOperationException instead of waiting for ever.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "foundation/errors.h"

namespace tev {

template <class T>
class TevLazy {
public:
    explicit TevLazy(std::function<T()> factory) : factory_(std::move(factory)) {}
    TevLazy(const TevLazy&) = delete;
    TevLazy& operator=(const TevLazy&) = delete;

    const T& Value() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            switch (state_) {
                case State::Done: return *value_;
                case State::Failed: std::rethrow_exception(error_);
                case State::Running:
                    if (computingThread_ == std::this_thread::get_id())
                        throw InvalidOperationException(
                            "The lazily computed value was read while it was being computed.");
                    ready_.wait(lock);
                    continue;
                case State::NotStarted: break;
            }
            state_ = State::Running;
            computingThread_ = std::this_thread::get_id();
            lock.unlock();
            std::optional<T> result;
            std::exception_ptr error;
            try {
                result.emplace(factory_());
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            computingThread_ = {};
            if (error) {
                error_ = error;
                state_ = State::Failed;
            } else {
                value_ = std::move(result);
                state_ = State::Done;
                created_.store(true);
            }
            ready_.notify_all();
        }
    }

    bool IsValueCreated() const { return created_.load(); }

private:
    enum class State { NotStarted, Running, Done, Failed };

    std::function<T()> factory_;
    std::mutex mutex_;
    std::condition_variable ready_;
    State state_ = State::NotStarted;
    std::thread::id computingThread_;
    std::optional<T> value_;
    std::exception_ptr error_;
    std::atomic<bool> created_{false};
};

}  // namespace tev
