/*
 * Drives timed streams and posted actions from one callback in the engine's Frame phase.
 * Subscribing to a stream builds a FrameTask whose tick closure holds the subscriber's sink, and
 * adds it to the current engine's RxModule. A pass runs the posted actions first, then ticks the
 * tasks in the order added, then drops the cancelled ones. Tasks belong to one engine and are
 * touched without a lock, while the post queue is shared by the whole process and guarded by its
 * mutex.
 */
#include "engine/rx/scheduling.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng::rx {

namespace {

// Allowance for rounding in clocks summed from float frame times.
constexpr double kClockSlack = 1e-5;

// The main-thread dispatcher's queue is process-wide, since other threads
// cannot tell which engine is current.
struct PostQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> actions;
};
// Allocated once and never freed, so a thread that posts during process shutdown still finds a
// live queue.
PostQueue& Posts() {
    static auto* queue = new PostQueue();
    return *queue;
}
std::atomic<std::thread::id> g_mainThread{};

void RunPosts() {
    // Swapping the queue out means the lock is not held while actions run. An action may therefore
    // call Post without deadlocking on the mutex, and what it posts waits for the next pass.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(Posts().mutex);
        batch.swap(Posts().actions);
    }
    for (auto& action : batch) {
        try {
            if (action) action();
        } catch (...) {
            LogCurrentException("a posted action");
        }
    }
}

// The reactive layer's state in one engine.
class RxModule final : public EngineModule {
public:
    ~RxModule() override {
        std::lock_guard<std::mutex> lock(Posts().mutex);
        Posts().actions.clear();
    }

    void RunFrame() {
        RunPosts();
        // The count is fixed before the loop, so a task added by a handler first ticks in the next
        // pass, whereas one added by a posted action above already ticks in this one.
        const std::size_t count = tasks_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Held by value: a handler may add tasks, which can move the vector.
            std::shared_ptr<detail::FrameTask> task = tasks_[i];
            if (task->cancelled) continue;
            try {
                if (!task->tick()) task->cancelled = true;
            } catch (...) {
                LogCurrentException("a timer handler");
                // When a one-shot's handler throws, its tick never reaches Complete or its return,
                // so without this it would fire again next frame.
                if (!task->repeating) task->cancelled = true;
            }
        }
        std::erase_if(tasks_, [](const std::shared_ptr<detail::FrameTask>& t) { return t->cancelled; });
    }

    std::vector<std::shared_ptr<detail::FrameTask>> tasks_;
    bool registered_ = false;
};

RxModule& CurrentModule() {
    Engine& engine = Engine::Current();
    RxModule& module = engine.Module<RxModule>();
    if (!module.registered_) {
        // Set once per engine; a second callback would tick every task twice per frame.
        module.registered_ = true;
        RxModule* m = &module;
        engine.AddPhaseCallback(Phase::Frame, 100, [m] { m->RunFrame(); });
    }
    // Until this has run once, g_mainThread holds the id of no thread, so Post only queues.
    g_mainThread.store(std::this_thread::get_id());
    return module;
}

double Clock(TimeKind kind) {
    const Engine::TimeState& t = Engine::Current().time();
    return kind == TimeKind::Game ? t.time : t.unscaledTime;
}

long long FrameCount() { return Engine::Current().time().frameCount; }

// With due at 2.0, a clock of 1.999995 counts as reached, because the slack brings it to 2.000005.
bool Reached(TimeKind kind, double due) { return Clock(kind) + kClockSlack >= due; }

}  // namespace

namespace detail {

void AddFrameTask(const std::shared_ptr<FrameTask>& task) { CurrentModule().tasks_.push_back(task); }

Disposable CancelOnDispose(const std::shared_ptr<FrameTask>& task) {
    // Only flagged here: the task may be running right now (disposed from its
    // own handler); the module drops it after the pass.
    return Disposable([task] { task->cancelled = true; });
}

}  // namespace detail

Observable<Unit> Timer(double seconds, TimeKind kind) {
    return Observable<Unit>([seconds, kind](const detail::SinkPtr<Unit>& sink) -> Disposable {
        auto task = std::make_shared<detail::FrameTask>();
        // Worked out at subscription, so each subscriber to the same Timer has its own deadline.
        const double due = Clock(kind) + seconds;
        const long long subscribedFrame = FrameCount();
        task->tick = [sink, kind, due, subscribedFrame] {
            if (sink->stopped()) return false;
            if (FrameCount() == subscribedFrame || !Reached(kind, due)) return true;
            sink->Next(Unit{});
            sink->Complete();
            return false;
        };
        detail::AddFrameTask(task);
        return detail::CancelOnDispose(task);
    });
}

Observable<long long> Interval(double period, TimeKind kind) {
    return Observable<long long>([period, kind](const detail::SinkPtr<long long>& sink) -> Disposable {
        auto task = std::make_shared<detail::FrameTask>();
        task->repeating = true;
        struct State {
            double due;
            long long count = 0;
            long long subscribedFrame;
        };
        auto state = std::make_shared<State>(State{Clock(kind) + period, 0, FrameCount()});
        task->tick = [sink, kind, period, state] {
            if (sink->stopped()) return false;
            if (FrameCount() == state->subscribedFrame || !Reached(kind, state->due)) return true;
            // The next deadline follows from the previous one, not from the clock: with period 1
            // and deadline 11, a tick at 11.4 sets 12. If the clock jumps to 13.5, the overdue
            // values go out one per frame until the deadline has caught up. Advancing before Next
            // means a handler that throws does not get the same tick again.
            state->due = period > 0 ? state->due + period : Clock(kind);
            sink->Next(state->count++);
            return true;
        };
        detail::AddFrameTask(task);
        return detail::CancelOnDispose(task);
    });
}

Observable<Unit> NextFrame() {
    return Observable<Unit>([](const detail::SinkPtr<Unit>& sink) -> Disposable {
        auto task = std::make_shared<detail::FrameTask>();
        const long long target = FrameCount() + 1;
        task->tick = [sink, target] {
            if (sink->stopped()) return false;
            if (FrameCount() < target) return true;
            sink->Next(Unit{});
            sink->Complete();
            return false;
        };
        detail::AddFrameTask(task);
        return detail::CancelOnDispose(task);
    });
}

Observable<long long> EveryUpdate() {
    return Observable<long long>([](const detail::SinkPtr<long long>& sink) -> Disposable {
        auto task = std::make_shared<detail::FrameTask>();
        task->repeating = true;
        task->tick = [sink] {
            if (sink->stopped()) return false;
            sink->Next(FrameCount());
            return true;
        };
        detail::AddFrameTask(task);
        return detail::CancelOnDispose(task);
    });
}

void MainThreadDispatcher::Post(std::function<void()> action) {
    {
        std::lock_guard<std::mutex> lock(Posts().mutex);
        Posts().actions.push_back(std::move(action));
    }
    // On the main thread the current engine can be reached safely; make sure
    // it runs the queue.
    if (std::this_thread::get_id() == g_mainThread.load() && Engine::CurrentOrNull()) CurrentModule();
}

void MainThreadDispatcher::Start() { CurrentModule(); }

// Actions already swapped out by a running pass are not counted.
std::size_t MainThreadDispatcher::pendingCount() {
    std::lock_guard<std::mutex> lock(Posts().mutex);
    return Posts().actions.size();
}

}  // namespace eng::rx
