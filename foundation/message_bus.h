// The message bus: the one channel through which components that don't know
// each other exchange records. A thin facade over the process-wide
// eng::rx::MessageBroker.
//
//   eng::rx::CompositeDisposable disposables;   // a member, disposed in OnTeardown
//   disposables.Add(tev::TevMessageBus::OnEvent<OnSuccess>().Subscribe(
//       [this](const OnSuccess& e) { ... }));
//   tev::TevMessageBus::Publish(OnSuccess{});
//
// Delivery goes to the subscribers of exactly the type argument of Publish
// (the record's own class at every call site): a subscriber of a base class
// gets nothing of a derived record. It is synchronous, in subscription order,
// over the subscribers present when Publish starts; a record published by a
// handler is delivered completely before that handler returns. Nothing is
// stored for later subscribers. A handler's exception leaves Publish and the
// later subscribers miss that record. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>

#include "engine/math/math.h"
#include "engine/rx/disposable.h"
#include "engine/rx/message_broker.h"
#include "engine/rx/observable.h"
#include "engine/rx/trigger.h"

namespace tev {

// The base of every bus record. Records are made by their publisher for each
// publish and never changed by subscribers.
class TevBaseEvent {
public:
    TevBaseEvent() = default;
};

class TevMessageBus {
public:
    template <class T>
    static void Publish(const T& evnt) {
        static_assert(std::is_base_of_v<TevBaseEvent, T>, "bus records derive from TevBaseEvent");
        eng::rx::MessageBroker::Publish<T>(evnt);
    }

    template <class T>
    static eng::rx::Observable<T> OnEvent() {
        static_assert(std::is_base_of_v<TevBaseEvent, T>, "bus records derive from TevBaseEvent");
        return eng::rx::MessageBroker::Receive<T>();
    }
};

// Records of the kit that no part of this game publishes or receives.
class TevGameIsStartedEvent : public TevBaseEvent {};
class TevTimeIsUpEvent : public TevBaseEvent {};

class TevScenarioEvent : public TevBaseEvent {
public:
    int NextScene = 0;

protected:
    TevScenarioEvent() = default;
};

class TevScenarioFailedEvent : public TevScenarioEvent {
public:
    TevScenarioFailedEvent() = default;
};

class TevScenarioSucceededEvent : public TevScenarioEvent {
public:
    TevScenarioSucceededEvent() = default;
    std::optional<eng::Vector3> Position;
};

// Turns its own disabling into a stream: one unit value each time the
// component (or its object) becomes inactive, once somebody has asked for the
// stream, and a completion when the object is torn down. An object holds at
// most one: a second one logs a warning and removes itself.
class ObservableDisableTrigger : public eng::rx::ObservableTriggerBase {
public:
    // Made on the first call; the same stream on every later call.
    eng::rx::Observable<eng::rx::Unit> OnBecameInactiveAsObservable();

    // The trigger of `object`, added when it has none.
    static ObservableDisableTrigger& Of(eng::SceneObject& object);

    std::string TypeName() const override { return "tev::ObservableDisableTrigger"; }

protected:
    void RaiseOnCompletedOnTeardown() override;
    void OnBecameInactive() override;
    void OnCreated() override;

private:
    std::unique_ptr<eng::rx::Subject<eng::rx::Unit>> onBecameInactive;
};

}  // namespace tev
