// A level manager of the game's own that works without the level flow: its
// progress lives in the preferences "currentLevel" and "fakeLevel".
#pragma once

#include <any>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/registry.h"
#include "engine/ui/button.h"

namespace game {

class GameManager : public eng::Component {
public:
    // The one live manager (none before the first is created).
    static eng::Ref<GameManager> Instance;

    eng::Ref<eng::SceneObject> levelEndCanvas;
    eng::Ref<eng::Button> nextButton;
    eng::Ref<eng::Button> restartButton;
    // The build index of the level to load, and the count of levels played
    // through (it never wraps).
    std::int32_t currentLevel = 1;
    std::int32_t fakeLevel = 1;

    static constexpr const char* kCurrentLevelKey = "currentLevel";
    static constexpr const char* kFakeLevelKey = "fakeLevel";

    static void Bind(eng::TypeBinder<GameManager>& b);

    // Loads the scene at build index currentLevel, replacing the open scenes.
    void LoadLevel();
    // Advances and stores the progress (wrapping to index 1 after the last
    // scene) and loads the level.
    void LoadNextLevel();
    void Win();
    void Fail();

    void OnCreated() override;
    void OnReady() override;
    std::string TypeName() const override { return "game::GameManager"; }

private:
    std::map<std::string, std::any> getLevelParameter() const;
};

// A developer switch: with resetGameProgress set, every preference is deleted
// when the object is created.
class ResetGameProgress : public eng::Component {
public:
    bool resetGameProgress = false;

    static void Bind(eng::TypeBinder<ResetGameProgress>& b);

    void OnCreated() override;
    std::string TypeName() const override { return "game::ResetGameProgress"; }
};

}  // namespace game
