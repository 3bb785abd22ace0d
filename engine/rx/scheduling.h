// Time-driven streams and the main-thread dispatcher.
//
//   hideTimer.Set(rx::Timer(2.0).Subscribe([this](rx::Unit) { Hide(); }));
//   disposables.Add(rx::Interval(1.0).Subscribe([this](long long) { Tick(); }));
//   disposables.Add(rx::EveryValueChanged(group, [g = group] { return g->alpha(); })
//                       .Subscribe([this](const float& a) { ... }));
//
// All of these run on the main thread in the current engine's Frame phase
// (order 100: after OnFrame and the timed routines, before the tweens). They
// are not tied to any object's active state: a timer fires while its owner is
// inactive, and stops only when disposed (or, for EveryValueChanged with an
// owner, when that owner is torn down). Each engine keeps its own pending
// timers, so a new engine starts with none.
//
// Timing: a timer of d seconds subscribed at clock time t fires in the first
// Frame phase whose clock has reached t + d (allowing 10 microseconds for
// rounding in summed frame times), and never in the frame in which it was
// subscribed (so a timer of 0 seconds fires in the next frame). The clock is game time (scaled; it stands
// still at time scale 0) or, with TimeKind::Unscaled, unscaled time.
//
// An exception thrown by a handler is logged at exception level and ends only
// that call: a repeating stream goes on, a one-shot one is over.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/rx/observable.h"

namespace eng::rx {

enum class TimeKind { Game, Unscaled };

// Sends one Unit once `seconds` have passed, then completes.
Observable<Unit> Timer(double seconds, TimeKind kind = TimeKind::Game);
// Sends 0, 1, 2, ... every `period` seconds, the first after one period. At
// most one value per frame; the cadence is kept (a late tick does not shift
// the later ones). A period of 0 or less sends once every frame.
Observable<long long> Interval(double period, TimeKind kind = TimeKind::Game);
// Sends one Unit in the Frame phase of the next frame, then completes.
Observable<Unit> NextFrame();
// Sends the frame count in every Frame phase after the subscription.
Observable<long long> EveryUpdate();

// Polls `getter` once per frame and sends its value when it differs (by ==)
// from the last one sent. The current value is sent at once, inside
// Subscribe. With an `owner`, the stream completes (without calling the
// getter again) once the owner has been torn down.
template <class Getter>
auto EveryValueChanged(const Object* owner, Getter getter) -> Observable<std::decay_t<std::invoke_result_t<Getter&>>>;
template <class Getter>
auto EveryValueChanged(Getter getter) -> Observable<std::decay_t<std::invoke_result_t<Getter&>>> {
    return EveryValueChanged(nullptr, std::move(getter));
}

// Runs actions on the main thread. Post may be called from any thread; the
// actions run in the Frame phase of the current engine (before its timers),
// in the order posted. Actions posted while the queue is being run wait for
// the next frame. The dispatcher runs once the reactive layer is in use in
// the engine (any stream above, or Start()); actions still queued when an
// engine ends are dropped.
class MainThreadDispatcher {
public:
    static void Post(std::function<void()> action);
    // Main thread: makes sure the current engine runs the posted actions.
    static void Start();
    static std::size_t pendingCount();
};

// ---- internals ------------------------------------------------------------

namespace detail {

// One piece of per-frame work of the reactive layer. `tick` returns false
// when the work is over. A cancelled task is skipped and dropped.
struct FrameTask {
    std::function<bool()> tick;
    bool repeating = false;
    bool cancelled = false;
};

// Queues `task` with the current engine (from the next Frame phase run on).
void AddFrameTask(const std::shared_ptr<FrameTask>& task);
Disposable CancelOnDispose(const std::shared_ptr<FrameTask>& task);

}  // namespace detail

template <class Getter>
auto EveryValueChanged(const Object* owner, Getter getter) -> Observable<std::decay_t<std::invoke_result_t<Getter&>>> {
    using V = std::decay_t<std::invoke_result_t<Getter&>>;
    std::shared_ptr<eng::detail::Liveness> life = owner ? owner->liveness() : nullptr;
    auto shared = std::make_shared<Getter>(std::move(getter));
    return Observable<V>([shared, life](const detail::SinkPtr<V>& sink) -> Disposable {
        if (life && !life->object) {
            sink->Complete();
            return Disposable();
        }
        auto last = std::make_shared<V>((*shared)());
        auto task = std::make_shared<detail::FrameTask>();
        task->repeating = true;
        task->tick = [shared, life, sink, last] {
            if (sink->stopped()) return false;
            if (life && !life->object) {
                sink->Complete();
                return false;
            }
            V value = (*shared)();
            if (!(value == *last)) {
                *last = value;
                sink->Next(*last);
            }
            return true;
        };
        detail::AddFrameTask(task);
        Disposable d = detail::CancelOnDispose(task);
        sink->Next(*last);
        return d;
    });
}

}  // namespace eng::rx
