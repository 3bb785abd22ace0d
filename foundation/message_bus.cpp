/*
 * Turns a component's deactivation into a reactive stream whose subject exists only once someone
 * has asked for it. Until then the inactive and teardown hooks do nothing, so earlier
 * deactivations are not kept for later subscribers. A duplicate on the same object removes itself
 * on creation.
 */
#include "foundation/message_bus.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/registry.h"

ENG_REGISTER_COMPONENT(tev::ObservableDisableTrigger, "ObservableDisableTrigger");

namespace tev {

eng::rx::Observable<eng::rx::Unit> ObservableDisableTrigger::OnBecameInactiveAsObservable() {
    if (!onBecameInactive) onBecameInactive = std::make_unique<eng::rx::Subject<eng::rx::Unit>>();
    return onBecameInactive->AsObservable();
}

ObservableDisableTrigger& ObservableDisableTrigger::Of(eng::SceneObject& object) {
    return object.GetOrAddComponent<ObservableDisableTrigger>();
}

void ObservableDisableTrigger::RaiseOnCompletedOnTeardown() {
    if (onBecameInactive) onBecameInactive->OnCompleted();
}

void ObservableDisableTrigger::OnBecameInactive() {
    if (onBecameInactive) onBecameInactive->OnNext(eng::rx::Unit{});
}

void ObservableDisableTrigger::OnCreated() {
    for (ObservableDisableTrigger* other : sceneObject().GetComponents<ObservableDisableTrigger>()) {
        // Reaching itself first means this trigger is the earliest listed and stays; with A listed
        // before B, B meets A first and is destroyed.
        if (other == this) break;
        eng::Log::Warning("An object holds at most one ObservableDisableTrigger; the second one on '" +
                              sceneObject().name() + "' is removed",
                          &sceneObject());
        eng::Object::Destroy(this);
        return;
    }
}

}  // namespace tev
