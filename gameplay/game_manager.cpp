/*
 * Keeps one manager alive across scene loads and takes it through the scenes of the build list.
 * The first instance claims the static Instance at creation, reads its stored progress once it is
 * ready and loads that level; LoadNextLevel stores the advanced progress before it loads. Win and
 * Fail open the same canvas and differ only in which button they leave active.
 */
#include "gameplay/game_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/data/preferences.h"

namespace game {

eng::Ref<GameManager> GameManager::Instance;

void GameManager::OnCreated() {
    if (!Instance) {
        Instance.Reset(this);
        // LoadLevel replaces the open scenes, which would otherwise take this object with them.
        eng::Object::DontDestroyOnLoad(&sceneObject());
    } else if (Instance.get() != this) {
        eng::Object::Destroy(&sceneObject());
    }
}

void GameManager::OnReady() {
    // A second manager is on its way out; it must not load anything.
    if (Instance.get() != this) return;
    eng::Application::SetTargetFrameRate(60);
    currentLevel = eng::Preferences::GetInt(kCurrentLevelKey, 1);
    fakeLevel = eng::Preferences::GetInt(kFakeLevelKey, 1);
    LoadLevel();
}

void GameManager::LoadLevel() {
    const int count = eng::SceneManager::sceneCountInBuildSettings();
    if (count < 2) {
        eng::Log::Error("GameManager: the build settings hold no level after the boot scene", this);
        return;
    }
    // With four scenes in the build list the accepted indices are 1 to 3. The fallback changes
    // only the member; the preference keeps the old index until LoadNextLevel writes it.
    if (currentLevel < 1 || currentLevel >= count) {
        // A stored index from a longer build list: start again at the first level.
        eng::Log::Warning("GameManager: level index " + std::to_string(currentLevel) +
                              " is outside the build settings; loading index 1",
                          this);
        currentLevel = 1;
    }
    eng::SceneManager::LoadScene(currentLevel, eng::LoadSceneMode::Single);
}

void GameManager::LoadNextLevel() {
    // With four scenes, finishing index 3 gives 4, which wraps to 1, while fakeLevel simply counts
    // on.
    ++currentLevel;
    ++fakeLevel;
    eng::Preferences::SetInt(kFakeLevelKey, fakeLevel);
    // Index 0 is the boot scene: after the last scene the list starts at 1.
    if (currentLevel >= eng::SceneManager::sceneCountInBuildSettings()) {
        currentLevel = 1;
        eng::Preferences::SetInt(kCurrentLevelKey, 1);
    } else {
        eng::Preferences::SetInt(kCurrentLevelKey, currentLevel);
    }
    LoadLevel();
}

void GameManager::Win() {
    if (levelEndCanvas) levelEndCanvas->SetActive(true);
    if (nextButton) nextButton->sceneObject().SetActive(true);
    if (restartButton) restartButton->sceneObject().SetActive(false);
}

void GameManager::Fail() {
    if (levelEndCanvas) levelEndCanvas->SetActive(true);
    if (nextButton) nextButton->sceneObject().SetActive(false);
    if (restartButton) restartButton->sceneObject().SetActive(true);
}

std::map<std::string, std::any> GameManager::getLevelParameter() const { return {{"Level Number", fakeLevel}}; }

void ResetGameProgress::OnCreated() {
    if (!resetGameProgress) return;
    eng::Preferences::DeleteAll();
    eng::Log::Info("Progress Has been Deleted");
}

}  // namespace game
