/*
 * Loads a catalogue entry's scene by its build index. The overloads funnel into one synchronous
 * and one asynchronous scene manager call, so BuildIndex must be set first: a default entry would
 * load build scene 0.
 */
#include "levelflow/level_events.h"

namespace tuk {

void TukLevelScene::Load() const { Load(eng::LoadSceneMode::Single); }

void TukLevelScene::Load(eng::LoadSceneMode mode) const { eng::SceneManager::LoadScene(BuildIndex, mode); }

void TukLevelScene::Load(const LoadSceneParameters& parameters) const { Load(parameters.loadSceneMode); }

std::shared_ptr<eng::AsyncOperation> TukLevelScene::LoadAsync() const { return LoadAsync(eng::LoadSceneMode::Single); }

std::shared_ptr<eng::AsyncOperation> TukLevelScene::LoadAsync(eng::LoadSceneMode mode) const {
    return eng::SceneManager::LoadSceneAsync(BuildIndex, mode);
}

std::shared_ptr<eng::AsyncOperation> TukLevelScene::LoadAsync(const LoadSceneParameters& parameters) const {
    return LoadAsync(parameters.loadSceneMode);
}

}  // namespace tuk
