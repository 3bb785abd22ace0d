// Push-based observable streams and subjects.
//
//   rx::Subject<int> numbers;
//   rx::Disposable d = numbers.AsObservable().Subscribe(
//       [](const int& n) { ... },          // on next
//       [] { ... });                       // on completed
//   numbers.OnNext(3);
//
// Subscribe takes an on-next handler and optionally an on-error handler
// (std::exception_ptr) and an on-completed handler, and returns the
// Disposable that ends the subscription. After an error or a completion a
// subscriber gets nothing more. Delivery is synchronous, on the calling
// thread, in subscription order, over a snapshot of the subscribers taken
// when the value is sent: a subscriber added during a delivery does not get
// that value, one disposed during a delivery gets nothing from then on.
// An exception thrown by a handler propagates to the sender and the
// remaining subscribers do not get that value; the subscription stays.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/rx/disposable.h"

namespace eng::rx {

// The value of streams that carry nothing but the fact that something happened.
struct Unit {
    bool operator==(const Unit&) const = default;
};

template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onCompleted;
};

namespace detail {

// One subscriber's end of a stream. Sources hold it by shared_ptr; once
// stopped (disposed, completed or failed) it ignores everything. Its handlers
// are released when stopped, but never while one of them is running.
template <class T>
class Sink {
public:
    explicit Sink(Observer<T> observer) : observer_(std::move(observer)) {}

    bool stopped() const { return stopped_; }

    void Next(const T& value) {
        if (stopped_ || !observer_.onNext) return;
        CallScope scope(*this);
        observer_.onNext(value);
    }
    void Error(std::exception_ptr error) {
        if (stopped_) return;
        stopped_ = true;
        CallScope scope(*this);
        if (observer_.onError) observer_.onError(error);
    }
    void Complete() {
        if (stopped_) return;
        stopped_ = true;
        CallScope scope(*this);
        if (observer_.onCompleted) observer_.onCompleted();
    }
    void Stop() {
        stopped_ = true;
        if (depth_ == 0) observer_ = {};
    }

private:
    struct CallScope {
        explicit CallScope(Sink& s) : sink(s) { ++sink.depth_; }
        ~CallScope() {
            if (--sink.depth_ == 0 && sink.stopped_) sink.observer_ = {};
        }
        Sink& sink;
    };

    Observer<T> observer_;
    bool stopped_ = false;
    int depth_ = 0;
};

template <class T>
using SinkPtr = std::shared_ptr<Sink<T>>;

// The subscribers of one stream, in subscription order.
template <class T>
class SinkList {
public:
    std::uint64_t Add(SinkPtr<T> sink) {
        const std::uint64_t id = ++lastId_;
        sinks_.push_back({id, std::move(sink)});
        return id;
    }
    void Remove(std::uint64_t id) {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->id == id) {
                sinks_.erase(it);
                return;
            }
        }
    }
    std::vector<SinkPtr<T>> Snapshot() const {
        std::vector<SinkPtr<T>> out;
        out.reserve(sinks_.size());
        for (const auto& e : sinks_) out.push_back(e.sink);
        return out;
    }
    void Deliver(const T& value) const {
        if (sinks_.empty()) return;
        for (const auto& s : Snapshot()) s->Next(value);
    }
    std::vector<SinkPtr<T>> TakeAll() {
        auto out = Snapshot();
        sinks_.clear();
        return out;
    }
    std::size_t size() const { return sinks_.size(); }

private:
    struct Entry {
        std::uint64_t id;
        SinkPtr<T> sink;
    };
    std::vector<Entry> sinks_;
    std::uint64_t lastId_ = 0;
};

// A Disposable that removes a sink from a list kept alive by `list`.
template <class T, class ListOwner>
Disposable RemoveFrom(std::shared_ptr<ListOwner> owner, SinkList<T> ListOwner::*member, std::uint64_t id) {
    return Disposable([owner = std::move(owner), member, id] { (owner.get()->*member).Remove(id); });
}

}  // namespace detail

template <class T>
class Observable {
public:
    // Connects a new subscriber's sink to the source; returns what ends that
    // connection (the subscriber's sink is stopped separately).
    using SubscribeFn = std::function<Disposable(const detail::SinkPtr<T>&)>;

    // A stream that never sends anything.
    Observable() = default;
    explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

    Disposable Subscribe(Observer<T> observer) const {
        auto sink = std::make_shared<detail::Sink<T>>(std::move(observer));
        if (!subscribe_) return Disposable([sink] { sink->Stop(); });
        auto upstream = std::make_shared<Disposable>(subscribe_(sink));
        return Disposable([sink, upstream] {
            sink->Stop();
            upstream->Dispose();
        });
    }
    Disposable Subscribe(std::function<void(const T&)> onNext) const {
        return Subscribe(Observer<T>{std::move(onNext), {}, {}});
    }
    Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted) const {
        return Subscribe(Observer<T>{std::move(onNext), {}, std::move(onCompleted)});
    }
    Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError,
                         std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }

private:
    SubscribeFn subscribe_;
};

// A stream that its owner feeds by hand. Once completed or failed it stays
// so: later values are dropped and a later subscriber gets the completion
// (or the error) at once.
template <class T>
class Subject {
public:
    Subject() : state_(std::make_shared<State>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void OnNext(const T& value) {
        if (state_->done) return;
        state_->sinks.Deliver(value);
    }
    void OnError(std::exception_ptr error) {
        if (state_->done) return;
        state_->done = true;
        state_->error = error;
        for (const auto& s : state_->sinks.TakeAll()) s->Error(error);
    }
    void OnCompleted() {
        if (state_->done) return;
        state_->done = true;
        for (const auto& s : state_->sinks.TakeAll()) s->Complete();
    }

    bool isCompleted() const { return state_->done; }
    bool hasObservers() const { return state_->sinks.size() > 0; }

    Observable<T> AsObservable() const {
        std::shared_ptr<State> state = state_;
        return Observable<T>([state](const detail::SinkPtr<T>& sink) -> Disposable {
            if (state->done) {
                if (state->error) sink->Error(state->error);
                else sink->Complete();
                return Disposable();
            }
            return detail::RemoveFrom<T>(state, &State::sinks, state->sinks.Add(sink));
        });
    }

    template <class... Handlers>
    Disposable Subscribe(Handlers&&... handlers) const {
        return AsObservable().Subscribe(std::forward<Handlers>(handlers)...);
    }

private:
    struct State {
        detail::SinkList<T> sinks;
        bool done = false;
        std::exception_ptr error;
    };
    std::shared_ptr<State> state_;
};

}  // namespace eng::rx
