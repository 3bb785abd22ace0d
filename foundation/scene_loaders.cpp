#include "foundation/scene_loaders.h"

#include "engine/core/log.h"

ENG_REGISTER_COMPONENT(tev::TevSceneLoaderByIndex, "TevSceneLoaderByIndex");
ENG_REGISTER_COMPONENT(tev::TevSceneLoaderByName, "TevSceneLoaderByName");
ENG_REGISTER_COMPONENT(tev::TevNonObservedAsyncSceneLoaderByIndex, "TevNonObservedAsyncSceneLoaderByIndex");
ENG_REGISTER_COMPONENT(tev::TevNonObservedAsyncSceneLoaderByName, "TevNonObservedAsyncSceneLoaderByName");
ENG_REGISTER_COMPONENT(tev::TevSceneInvokerAfterSeconds, "TevSceneInvokerAfterSeconds");

namespace tev {

void TevSceneLoaderByIndex::Load() { Load(sceneBuildIndex, mode); }
void TevSceneLoaderByIndex::Load(int index) { Load(index, eng::LoadSceneMode::Single); }
void TevSceneLoaderByIndex::Load(int index, eng::LoadSceneMode loadMode) {
    eng::SceneManager::LoadScene(index, loadMode);
}

void TevSceneLoaderByName::Load() { Load(sceneName, mode); }
void TevSceneLoaderByName::Load(const std::string& name) { Load(name, eng::LoadSceneMode::Single); }
void TevSceneLoaderByName::Load(const std::string& name, eng::LoadSceneMode loadMode) {
    eng::SceneManager::LoadScene(name, loadMode);
}

void TevNonObservedAsyncSceneLoaderByIndex::Load() { Load(sceneBuildIndex, mode); }
void TevNonObservedAsyncSceneLoaderByIndex::Load(int index) { Load(index, eng::LoadSceneMode::Single); }
void TevNonObservedAsyncSceneLoaderByIndex::Load(int index, eng::LoadSceneMode loadMode) {
    eng::SceneManager::LoadSceneAsync(index, loadMode);
}

void TevNonObservedAsyncSceneLoaderByName::Load() { Load(sceneName, mode); }
void TevNonObservedAsyncSceneLoaderByName::Load(const std::string& name) { Load(name, eng::LoadSceneMode::Single); }
void TevNonObservedAsyncSceneLoaderByName::Load(const std::string& name, eng::LoadSceneMode loadMode) {
    eng::SceneManager::LoadSceneAsync(name, loadMode);
}

void TevSceneInvokerAfterSeconds::OnCreated() {
    if (initializeOnAwake) StartDelayedLoad();
}

void TevSceneInvokerAfterSeconds::OnReady() {
    if (initializeOnStart) StartDelayedLoad();
}

namespace {
// Clears the invoker's "a routine is waiting" flag when the routine's frame
// goes: at its end, or when the engine stops it with a deactivated object.
struct ClearsWhenGone {
    std::shared_ptr<bool> flag;
    ~ClearsWhenGone() { *flag = false; }
};
}  // namespace

// Both switches set would start the routine twice and load the scene twice:
// while a routine waits, and once one has called the loader, a second start
// does nothing. A routine stopped before its load (the object deactivated
// after OnCreated, before the first frame) lets OnReady start it again.
void TevSceneInvokerAfterSeconds::StartDelayedLoad() {
    if (*waiting_ || loaded_) return;
    *waiting_ = true;
    StartRoutine(DelayedLoad(waiting_));
}

eng::Routine TevSceneInvokerAfterSeconds::DelayedLoad(std::shared_ptr<bool> waiting) {
    const ClearsWhenGone clear{std::move(waiting)};
    if (seconds > 0.0f) co_await eng::WaitSeconds{seconds};
    loaded_ = true;
    if (TevSceneLoaderBase* loader = sceneLoader.get()) {
        loader->Load();
    } else {
        eng::Log::Warning("TevSceneInvokerAfterSeconds: no scene loader is set, so no scene is loaded", this);
    }
}

}  // namespace tev
