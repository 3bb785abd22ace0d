// The process-wide message broker: records travel by their exact static type.
//
//   rx::CompositeDisposable disposables;
//   disposables.Add(rx::MessageBroker::Receive<OnSuccess>().Subscribe(
//       [this](const OnSuccess& e) { ... }));
//   rx::MessageBroker::Publish(OnSuccess{});
//
// Delivery rules:
//   - The stream is chosen by the static type T of Publish<T>: a subscriber of
//     a base class gets nothing when a derived record is published.
//   - Publish delivers synchronously, on the calling thread, to the current
//     subscribers of T in subscription order, and returns when all have run.
//   - The subscribers are a snapshot taken when Publish starts: one added
//     during the delivery (even of the same type) does not get that record;
//     one disposed during the delivery gets nothing from then on.
//   - A handler that publishes a record (of another type, or the same) has it
//     delivered to all of that record's subscribers before its own Publish
//     call returns, so the outer delivery resumes only after the inner one.
//   - A record published while T has no subscriber is dropped; nothing is
//     stored for later subscribers.
//   - A handler's exception is not caught: it leaves Publish in the
//     publisher's code, and the subscribers after the failing one do not get
//     that record. The subscriptions themselves stay.
//
// The broker exists once per process, is made on first use and never goes
// away; subscriptions end only when disposed. Main thread only (no locking).
#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>

#include "engine/rx/observable.h"

namespace eng::rx {

namespace detail {
// The channel of each record type, made on first use.
std::shared_ptr<void>& BrokerChannel(std::type_index type);
std::shared_ptr<void> FindBrokerChannel(std::type_index type);

template <class T>
struct Channel {
    SinkList<T> sinks;
};
}  // namespace detail

class MessageBroker {
public:
    template <class T>
    static void Publish(const T& record) {
        using R = std::remove_cvref_t<T>;
        auto channel = std::static_pointer_cast<detail::Channel<R>>(detail::FindBrokerChannel(typeid(R)));
        if (!channel) return;
        channel->sinks.Deliver(record);
    }

    template <class T>
    static Observable<T> Receive() {
        static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "receive a plain record type");
        auto& slot = detail::BrokerChannel(typeid(T));
        if (!slot) slot = std::make_shared<detail::Channel<T>>();
        auto channel = std::static_pointer_cast<detail::Channel<T>>(slot);
        return Observable<T>([channel](const detail::SinkPtr<T>& sink) -> Disposable {
            return detail::RemoveFrom<T>(channel, &detail::Channel<T>::sinks, channel->sinks.Add(sink));
        });
    }

    // Current subscribers of T (diagnostics and tests).
    template <class T>
    static std::size_t SubscriberCount() {
        auto channel = std::static_pointer_cast<detail::Channel<T>>(detail::FindBrokerChannel(typeid(T)));
        return channel ? channel->sinks.size() : 0;
    }
};

}  // namespace eng::rx
