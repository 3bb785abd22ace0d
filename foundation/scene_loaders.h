// Scene loaders: components that load one scene of the build settings, by
// build index or by name, at once or asynchronously, with a load mode; and
// an invoker that triggers a loader some seconds after it starts, for a
// splash or boot scene that moves on by itself.
//
//   {"name": "Splash", "components": [
//     {"type": "TevSceneLoaderByName", "sceneName": "Level1", "mode": "Single"},
//     {"type": "TevSceneInvokerAfterSeconds", "sceneLoader": "Splash", "seconds": 2}]}
//
// Load() uses the `mode` setting; the one-argument forms Load(index) and
// Load(name) always replace the open scenes. The engine carries out a load at
// the end of the current frame, an asynchronous one at the end of the next;
// the asynchronous loaders do not keep or watch the operation. Indexes and
// names are not checked here: the engine logs an unknown scene.
//
// The invoker starts its delayed load in OnCreated when initializeOnAwake is
// set, and in OnReady when initializeOnStart is set; a start while a wait
// runs, or after the loader was called, does nothing, so with both set the
// scene is still loaded once. After `seconds` of game time (at once when not
// above 0) it calls sceneLoader->Load(). The wait stops, and nothing loads,
// when the invoker's object is destroyed or deactivated; deactivated after
// OnCreated and before its first frame, it starts again in OnReady once the
// object is active again. Without a loader it does nothing but log one
// warning.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/data/enum_names.h"
#include "engine/data/registry.h"

ENG_ENUM_NAMES(eng::LoadSceneMode, "Single", "Additive")

namespace tev {

class ITevSceneLoader {
public:
    virtual ~ITevSceneLoader() = default;
    virtual eng::LoadSceneMode Mode() const = 0;
    virtual void SetMode(eng::LoadSceneMode mode) = 0;
    virtual void Load() = 0;
};

class ITevSceneLoaderByIndex : public virtual ITevSceneLoader {
public:
    using ITevSceneLoader::Load;
    virtual int SceneBuildIndex() const = 0;
    virtual void SetSceneBuildIndex(int sceneBuildIndex) = 0;
    virtual void Load(int sceneBuildIndex) = 0;
    virtual void Load(int sceneBuildIndex, eng::LoadSceneMode mode) = 0;
};

class ITevSceneLoaderByName : public virtual ITevSceneLoader {
public:
    using ITevSceneLoader::Load;
    virtual const std::string& SceneName() const = 0;
    virtual void SetSceneName(std::string sceneName) = 0;
    virtual void Load(const std::string& sceneName) = 0;
    virtual void Load(const std::string& sceneName, eng::LoadSceneMode mode) = 0;
};

class TevSceneLoaderBase : public eng::Component, public virtual ITevSceneLoader {
public:
    eng::LoadSceneMode Mode() const override { return mode; }
    void SetMode(eng::LoadSceneMode value) override { mode = value; }
    void Load() override = 0;

    static void Bind(eng::TypeBinder<TevSceneLoaderBase>& b) { b.Field("mode", &TevSceneLoaderBase::mode); }

protected:
    eng::LoadSceneMode mode = eng::LoadSceneMode::Single;
};

class TevSceneLoaderByIndex : public TevSceneLoaderBase, public virtual ITevSceneLoaderByIndex {
public:
    int SceneBuildIndex() const override { return sceneBuildIndex; }
    void SetSceneBuildIndex(int value) override { sceneBuildIndex = value; }
    // Scene sceneBuildIndex, with the mode setting.
    void Load() override;
    // Scene `sceneBuildIndex`, replacing the open scenes.
    void Load(int sceneBuildIndex) override;
    void Load(int sceneBuildIndex, eng::LoadSceneMode mode) override;

    static void Bind(eng::TypeBinder<TevSceneLoaderByIndex>& b) {
        b.Base<TevSceneLoaderBase>().Field("sceneBuildIndex", &TevSceneLoaderByIndex::sceneBuildIndex);
    }

protected:
    int sceneBuildIndex = 0;
};

class TevSceneLoaderByName : public TevSceneLoaderBase, public virtual ITevSceneLoaderByName {
public:
    const std::string& SceneName() const override { return sceneName; }
    void SetSceneName(std::string value) override { sceneName = std::move(value); }
    // The scene named sceneName, with the mode setting.
    void Load() override;
    // The scene `sceneName`, replacing the open scenes.
    void Load(const std::string& sceneName) override;
    void Load(const std::string& sceneName, eng::LoadSceneMode mode) override;

    static void Bind(eng::TypeBinder<TevSceneLoaderByName>& b) {
        b.Base<TevSceneLoaderBase>().Field("sceneName", &TevSceneLoaderByName::sceneName);
    }

protected:
    std::string sceneName;
};

// Starts the loads asynchronously and lets them run unobserved.
class TevNonObservedAsyncSceneLoaderByIndex : public TevSceneLoaderByIndex {
public:
    using TevSceneLoaderByIndex::Load;
    void Load() override;
    void Load(int sceneBuildIndex) override;
    void Load(int sceneBuildIndex, eng::LoadSceneMode mode) override;

    static void Bind(eng::TypeBinder<TevNonObservedAsyncSceneLoaderByIndex>& b) { b.Base<TevSceneLoaderByIndex>(); }
};

class TevNonObservedAsyncSceneLoaderByName : public TevSceneLoaderByName {
public:
    using TevSceneLoaderByName::Load;
    void Load() override;
    void Load(const std::string& sceneName) override;
    void Load(const std::string& sceneName, eng::LoadSceneMode mode) override;

    static void Bind(eng::TypeBinder<TevNonObservedAsyncSceneLoaderByName>& b) { b.Base<TevSceneLoaderByName>(); }
};

class TevSceneInvokerAfterSeconds : public eng::Component {
public:
    bool initializeOnAwake = false;
    bool initializeOnStart = true;
    eng::Ref<TevSceneLoaderBase> sceneLoader;
    float seconds = 2.0f;

    static void Bind(eng::TypeBinder<TevSceneInvokerAfterSeconds>& b) {
        b.Field("initializeOnAwake", &TevSceneInvokerAfterSeconds::initializeOnAwake)
            .Field("initializeOnStart", &TevSceneInvokerAfterSeconds::initializeOnStart)
            .Field("sceneLoader", &TevSceneInvokerAfterSeconds::sceneLoader)
            .Field("seconds", &TevSceneInvokerAfterSeconds::seconds);
    }

protected:
    void OnCreated() override;
    void OnReady() override;

private:
    void StartDelayedLoad();
    eng::Routine DelayedLoad(std::shared_ptr<bool> waiting);

    std::shared_ptr<bool> waiting_ = std::make_shared<bool>(false);  // a delayed load routine runs
    bool loaded_ = false;                                            // a routine reached the loader
};

}  // namespace tev
