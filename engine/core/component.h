// Components: behaviour attached to scene objects, driven by the engine's hooks.
//
// Lifecycle (see engine/README.md for the full rules):
//   OnCreated       once, when added to an object active in the hierarchy, else
//                   at that object's first activation (even if disabled)
//   OnBecameActive  after OnCreated when enabled, and on every later enabling
//   OnReady         once, at the start of the frame after it first became
//                   active and enabled, before its first OnFrame/OnPhysicsStep
//   OnPhysicsStep / OnFrame / OnLateFrame   each fixed step / frame
//   OnBecameInactive  when disabled, deactivated or before teardown
//   OnTeardown      at the end of the frame in which it (or its object) was
//                   destroyed, if OnCreated ran
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

struct Collision;
class Collider;

// Declares companion components that AddComponent<T> adds first:
//   class Snake : public Component { public: using RequiredComponents = Requires<Rigidbody>; };
namespace detail {
// Set by the default (empty) per-frame hooks, so that the engine learns which
// component types do not override them and leaves those out of its passes.
inline thread_local bool defaultHookRan = false;
}  // namespace detail

template <class... Ts>
struct Requires {
    using Types = std::tuple<Ts...>;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& sceneObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // The component's own name is its object's name.
    const std::string& objectName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Starts a timed routine owned by this component (see routine.h).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    std::string TypeName() const override;
    std::string LogName() const override;

    // ---- hooks -------------------------------------------------------
    // The per-frame hooks (OnFrame, OnLateFrame, OnPhysicsStep) of a type
    // that keeps the empty default are left out of the engine's passes once
    // a call has reached the default; an override does not call them.
    virtual void OnCreated() {}
    virtual void OnBecameActive() {}
    virtual void OnReady() {}
    virtual void OnFrame() { detail::defaultHookRan = true; }
    virtual void OnLateFrame() { detail::defaultHookRan = true; }
    virtual void OnPhysicsStep() { detail::defaultHookRan = true; }
    virtual void OnBecameInactive() {}
    virtual void OnTeardown() {}
    virtual void OnAppPaused(bool /*paused*/) {}
    virtual void OnAppQuitting() {}
    virtual void OnContactBegin(const Collision& /*collision*/) {}
    virtual void OnContactEnd(const Collision& /*collision*/) {}
    virtual void OnZoneEnter(Collider& /*other*/) {}
    virtual void OnZoneExit(Collider& /*other*/) {}
    virtual void OnEditorValidate() {}
    virtual void OnDrawDebug() {}
    virtual void OnDrawDebugSelected() {}

    // ---- engine bookkeeping -------------------------------------------
    struct State {
        bool created = false;  // OnCreated ran
        bool active = false;   // OnBecameActive delivered, OnBecameInactive not yet
        bool ready = false;    // OnReady ran
        bool readyQueued = false;
        bool tornDown = false;
    };
    State& state() { return state_; }
    const State& state() const { return state_; }
    void AttachTo(SceneObject* owner) { owner_ = owner; }

private:
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    State state_;
};

}  // namespace eng
