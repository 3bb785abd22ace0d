// One-instance component bases.
//
//   TevGlobalSingletonBase<TInstance, TConcrete>  lives for the whole run
//   TevSceneSingletonBase<TInstance, TConcrete>   lives with its scene
//
// TInstance is the type callers see (an interface, or the class itself);
// TConcrete is the concrete component class, which derives from the base
// closed over itself, is a TInstance and is default-constructible. The
// one-parameter forms (TevGlobalSingletonBase<T>) use T for both.
//
//   class TukLevelInfoService
//       : public tev::TevGlobalSingletonBase<ITukLevelInfoService, TukLevelInfoService>,
//         public virtual ITukLevelInfoService {
//   public:
//       void Initialize() override { ...; TevGlobalSingletonBase::Initialize(); }
//   protected:
//       void OnTeardown() override { ...; TevGlobalSingletonBase::OnTeardown(); }
//   };
//
//   if (ITukLevelInfoService* info = TukLevelInfoService::Instance()) info->...;
//
// Instance() yields null when there is nothing (after shutdown, see below),
// and for a global singleton also once its object has been torn down: always
// test it. The pointer is valid until the end of the frame; keep an
// eng::Ref<TInstance> across frames.
//
// The lookup (CreateNewInstance): the first component of type TConcrete (or
// derived) in the loaded scenes, inactive objects included, whose destruction
// has not been requested, initialised if it was not; else, when the type's
// shutdown flag is set, the warning "[ns::Type] Instance is already destroyed.
// Returning null." and nothing; else a new scene object with a new TConcrete
// (its OnCreated runs during the addition), named after Name() or the type
// without its namespace, then initialised.
//
// The shutdown flag of a closed type is set by the first OnAppQuitting or
// OnTeardown of one of its components and stays set for the run.
//
// Static state (the flag, the global's computed Instance, the scene's held
// instance) exists once per closed type per engine run: it lives in an
// eng::EngineModule of the current engine, so every test engine starts clean.
// Lookups run on the main thread.
#pragma once

#include <mutex>
#include <string>
#include <type_traits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "foundation/contracts.h"
#include "foundation/lazy.h"
#include "foundation/type_name.h"

namespace tev {

namespace detail {

// True unless the component, its object or one of the object's ancestors is
// torn down or has had its destruction requested.
bool IsPresentForLookup(const eng::Component& component);

template <class TInstance, class TConcrete>
struct TevSingletonState : eng::EngineModule {
    bool isShuttingDown = false;
    // Global kind: the once-computed Instance.
    std::unique_ptr<TevLazy<eng::Ref<TInstance>>> lazy;
    // Scene kind: the held instance.
    eng::Ref<TConcrete> instance;
};

template <class TInstance, class TConcrete>
TevSingletonState<TInstance, TConcrete>& SingletonState() {
    static std::mutex moduleMutex;
    std::lock_guard<std::mutex> lock(moduleMutex);
    return eng::Engine::Current().Module<TevSingletonState<TInstance, TConcrete>>();
}

}  // namespace detail

template <class TInstance, class TConcrete>
class TevSingletonBase : public eng::Component, public virtual ITevInitializable, public virtual ITevNamable {
public:
    bool IsInitialized() const override { return isInitialized_; }
    // Empty when created; names an object that the lookup creates. It is this
    // component's own object name (eng::Object::name()).
    std::string Name() const override { return name(); }
    void SetName(std::string value) override { eng::Object::SetName(std::move(value)); }
    // Sets IsInitialized through the overridable setter.
    void Initialize() override { SetIsInitialized(true); }

protected:
    virtual void SetIsInitialized(bool value) { isInitialized_ = value; }

    static bool IsShuttingDown() { return detail::SingletonState<TInstance, TConcrete>().isShuttingDown; }
    static void SetIsShuttingDown(bool value) { detail::SingletonState<TInstance, TConcrete>().isShuttingDown = value; }

    void OnAppQuitting() override { SetIsShuttingDown(true); }
    void OnTeardown() override { SetIsShuttingDown(true); }

    static TConcrete* CreateNewInstance() {
        static_assert(std::is_base_of_v<TInstance, TConcrete>, "TConcrete must be a TInstance");
        static_assert(std::is_base_of_v<TevSingletonBase, TConcrete>, "TConcrete must derive from its base");
        static_assert(std::is_default_constructible_v<TConcrete>, "TConcrete must be default-constructible");
        for (TConcrete* found : eng::Object::FindObjectsOfType<TConcrete>(true)) {
            if (!detail::IsPresentForLookup(*found)) continue;
            if (!found->IsInitialized()) found->Initialize();
            return found;
        }
        if (IsShuttingDown()) {
            eng::Log::Warning("[" + FullTypeName<TConcrete>() + "] Instance is already destroyed. Returning null.");
            return nullptr;
        }
        eng::SceneObject* object = eng::SceneObject::Create();
        TConcrete& created = object->AddComponent<TConcrete>();
        const std::string name = created.Name();
        object->SetName(!name.empty() ? name : ShortTypeName<TConcrete>());
        created.Initialize();
        return &created;
    }

private:
    bool isInitialized_ = false;
};

template <class TInstance, class TConcrete = TInstance>
class TevGlobalSingletonBase : public TevSingletonBase<TInstance, TConcrete> {
    using Base = TevSingletonBase<TInstance, TConcrete>;

public:
    // The once-computed singleton, null when the computation found nothing or
    // its object has been torn down since. An error raised by the first
    // computation is raised again by every read.
    static TInstance* Instance() { return LazyInstance().Value().get(); }

protected:
    static TevLazy<eng::Ref<TInstance>>& LazyInstance() {
        auto& state = detail::SingletonState<TInstance, TConcrete>();
        if (!state.lazy) {
            state.lazy = std::make_unique<TevLazy<eng::Ref<TInstance>>>([] {
                TConcrete* found = Base::CreateNewInstance();
                return eng::Ref<TInstance>(found ? static_cast<TInstance*>(found) : nullptr);
            });
        }
        return *state.lazy;
    }
    // Replaces the computation (before the first read of Instance).
    static void SetLazyInstance(std::function<eng::Ref<TInstance>()> compute) {
        detail::SingletonState<TInstance, TConcrete>().lazy =
            std::make_unique<TevLazy<eng::Ref<TInstance>>>(std::move(compute));
    }

    // A second object that wakes after Instance was computed for another one
    // (or for nothing) destroys its own scene object; otherwise the object is
    // kept across scene loads.
    void OnCreated() override {
        auto& lazy = LazyInstance();
        if (lazy.IsValueCreated()) {
            const eng::Object* computed = nullptr;
            if (TInstance* value = lazy.Value().get()) computed = dynamic_cast<const eng::Object*>(value);
            if (computed != static_cast<const eng::Object*>(this)) {
                eng::Object::Destroy(&this->sceneObject());
                return;
            }
        }
        eng::Object::DontDestroyOnLoad(&this->sceneObject());
    }
};

template <class TInstance, class TConcrete = TInstance>
class TevSceneSingletonBase : public TevSingletonBase<TInstance, TConcrete> {
    using Base = TevSingletonBase<TInstance, TConcrete>;

public:
    // The held instance while its object lives; otherwise the result of a new
    // lookup (possibly nothing), held from then on.
    static TInstance* Instance() {
        std::lock_guard<std::recursive_mutex> lock(lockObject);
        auto& state = detail::SingletonState<TInstance, TConcrete>();
        TConcrete* held = state.instance.get();
        if (!held) {
            held = Base::CreateNewInstance();
            state.instance.Reset(held);
        }
        return held ? static_cast<TInstance*>(held) : nullptr;
    }

protected:
    // The closed type's re-entrant lock around the look-up-or-create.
    inline static std::recursive_mutex lockObject;
};

}  // namespace tev
