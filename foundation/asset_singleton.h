// One-instance data-asset bases.
//
//   TevLoadedCustomAssetSingletonBase<TInstance, TConcrete>     the first loaded
//       asset of the type (assets loaded from resources or made in code in this
//       run), else a new in-memory one; never initialised by the lookup.
//   TevResourcesCustomAssetSingletonBase<TInstance, TConcrete>  the first asset
//       of the type under InstanceLookupPath in the resources folders ("" for
//       all of them), returned without initialising it; else a new in-memory
//       one, initialised.
//
// Instance() is computed once per run, as for TevGlobalSingletonBase: it stays
// whatever it was (also nothing) and an error of the computation is raised
// again by every read. It reads as null once the asset has gone.
//
//   class TukBootSceneLoader : public tev::TevLoadedCustomAssetSingletonBase<TukBootSceneLoader> { ... };
//   ENG_REGISTER_ASSET(tuk::TukBootSceneLoader, "TukBootSceneLoader");
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/asset.h"
#include "engine/data/resources.h"
#include "foundation/contracts.h"
#include "foundation/lazy.h"

namespace tev {

namespace detail {

// Every custom-asset singleton object made in this engine run, in the order
// made (the engine keeps no list of its loaded assets that other modules can
// walk, so the base tracks its own).
struct TevAssetTracker : eng::EngineModule {
    std::vector<eng::Ref<eng::Object>> assets;
};
void TrackAsset(eng::Object* asset);
std::vector<eng::Object*> TrackedAssets();

template <class TInstance, class TConcrete>
struct TevAssetSingletonState : eng::EngineModule {
    std::unique_ptr<TevLazy<eng::Ref<TInstance>>> lazy;
    std::string lookupPath;
};

template <class TInstance, class TConcrete>
TevAssetSingletonState<TInstance, TConcrete>& AssetSingletonState() {
    return eng::Engine::Current().Module<TevAssetSingletonState<TInstance, TConcrete>>();
}

template <class TInstance, class TConcrete, class Create>
TevLazy<eng::Ref<TInstance>>& AssetLazy(Create create) {
    auto& state = AssetSingletonState<TInstance, TConcrete>();
    if (!state.lazy) {
        state.lazy = std::make_unique<TevLazy<eng::Ref<TInstance>>>([create] {
            TConcrete* found = create();
            return eng::Ref<TInstance>(found ? static_cast<TInstance*>(found) : nullptr);
        });
    }
    return *state.lazy;
}

}  // namespace detail

template <class TInstance, class TConcrete>
class TevCustomAssetSingletonBase : public eng::DataAsset, public virtual ITevInitializable {
public:
    TevCustomAssetSingletonBase() { detail::TrackAsset(this); }

    bool IsInitialized() const override { return isInitialized_; }
    // Sets IsInitialized through the overridable setter.
    void Initialize() override { SetIsInitialized(true); }

protected:
    virtual void SetIsInitialized(bool value) { isInitialized_ = value; }

private:
    bool isInitialized_ = false;
};

template <class TInstance, class TConcrete = TInstance>
class TevLoadedCustomAssetSingletonBase : public TevCustomAssetSingletonBase<TInstance, TConcrete> {
public:
    static TInstance* Instance() { return LazyInstance().Value().get(); }

protected:
    static TevLazy<eng::Ref<TInstance>>& LazyInstance() {
        return detail::AssetLazy<TInstance, TConcrete>(&CreateNewInstance);
    }

    static TConcrete* CreateNewInstance() {
        static_assert(std::is_base_of_v<TInstance, TConcrete>, "TConcrete must be a TInstance");
        static_assert(std::is_default_constructible_v<TConcrete>, "TConcrete must be default-constructible");
        for (eng::Object* object : detail::TrackedAssets()) {
            if (auto* found = dynamic_cast<TConcrete*>(object)) return found;
        }
        return eng::Engine::Current().CreateAsset<TConcrete>();
    }
};

template <class TInstance, class TConcrete = TInstance>
class TevResourcesCustomAssetSingletonBase : public TevCustomAssetSingletonBase<TInstance, TConcrete> {
public:
    static TInstance* Instance() { return LazyInstance().Value().get(); }

protected:
    static TevLazy<eng::Ref<TInstance>>& LazyInstance() {
        return detail::AssetLazy<TInstance, TConcrete>(&CreateNewInstance);
    }

    // The resources folder searched when Instance is first computed.
    static const std::string& InstanceLookupPath() {
        return detail::AssetSingletonState<TInstance, TConcrete>().lookupPath;
    }
    // The check misses the move into a member of a template-dependent type.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): moved into the state
    static void SetInstanceLookupPath(std::string path) {
        detail::AssetSingletonState<TInstance, TConcrete>().lookupPath = std::move(path);
    }

    static TConcrete* CreateNewInstance() {
        static_assert(std::is_base_of_v<TInstance, TConcrete>, "TConcrete must be a TInstance");
        static_assert(std::is_default_constructible_v<TConcrete>, "TConcrete must be default-constructible");
        const std::vector<TConcrete*> all = eng::Resources::LoadAll<TConcrete>(InstanceLookupPath());
        if (!all.empty() && eng::IsAlive(all.front())) return all.front();
        TConcrete* created = eng::Engine::Current().CreateAsset<TConcrete>();
        created->Initialize();
        return created;
    }
};

}  // namespace tev
