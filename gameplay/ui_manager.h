// The in-game HUD and the holder of the game status.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/data/registry.h"
#include "engine/rx/disposable.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/label.h"
#include "gameplay/public_enums.h"

namespace game {

class PlayerRopeBodyController;

// One per level scene. Enters play on the start record, counts eaten humans,
// publishes the success record when the last one is eaten and the restart
// record when its restart button is pressed.
class UIManager : public eng::Component {
public:
    // ---- editor settings ----
    eng::Ref<eng::Joystick> joyStick;
    eng::Ref<eng::Button> restartButton;
    eng::Ref<eng::SceneObject> ingamePanel;
    eng::Ref<eng::Label> levelIndextxt;
    eng::Ref<eng::Label> txtEatCount;
    // The current status; shown in the editor, overwritten at OnReady.
    enGameStatus gameStatus = enGameStatus::TabToStart;

    // ---- state ----
    eng::rx::CompositeDisposable disposable;
    eng::Ref<PlayerRopeBodyController> playerControl;
    std::int32_t humanCount = 0;
    std::int32_t currentEatenHumanCount = 0;

    static void Bind(eng::TypeBinder<UIManager>& b);

    enGameStatus GameStatus() const { return gameStatus; }
    void SetGameStatus(enGameStatus status) { gameStatus = status; }
    void PoisonedLevel() { gameStatus = enGameStatus::Poisoned; }
    void EscapedHuman() { gameStatus = enGameStatus::HumanEscaped; }

    // Counts one eaten human; the eat that reaches the total publishes the
    // success record, then disables the joystick, then plays the confetti.
    void Increase_EatCount();

    // The level label's text for a scene name: "lvl {N + 1}" where N is the
    // name without "Level" read as an integer; for other names (tutorial
    // levels) N is the name's trailing number. Empty when the name ends in
    // no number either.
    static std::string LevelLabelFor(const std::string& sceneName);

    void OnReady() override;
    void OnTeardown() override;
    std::string TypeName() const override { return "game::UIManager"; }

private:
    void ReLoadLevel();

    eng::EventToken restartToken_ = 0;
    eng::Ref<eng::Button> listenedButton_;
};

}  // namespace game
