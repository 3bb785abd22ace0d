// Follows the level records on the bus and the HUD's game status, and turns
// them into one LevelResult per level attempt.
//
// An attempt begins when a level scene has loaded (OnLoad) and ends at the
// first of: OnSuccess (success), OnFail (a failure, "poison" when the status
// is Poisoned then), the status HumanEscaped (an escape: nothing is
// published), or the time limit (a timeout: maxSeconds of game time after the
// start, or 30 s after the load when the level never started). What the game
// does after the end (a poisoning after a win, say) does not change it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/rx/disposable.h"
#include "tools/snakehunt-sim/lib/sim.h"

namespace eng {
class SceneObject;
}
namespace game {
class UIManager;
class Human_AI;
class Snake_Head;
class Snake_EscapePoints;
class PlayerRopeBodyController;
}  // namespace game

namespace sim {

// What the autopilot looks at every frame, found once per level scene load
// (a single object that is not there yet is looked for again on the next
// access). Entries read as none once their objects are gone.
struct SceneRefs {
    eng::Ref<game::UIManager> hud;
    eng::Ref<game::Snake_Head> head;
    eng::Ref<game::PlayerRopeBodyController> snake;
    std::vector<eng::Ref<game::Human_AI>> humans;
    std::vector<eng::Ref<game::Snake_EscapePoints>> exits;
    std::vector<eng::Ref<eng::SceneObject>> poison;  // tagged "Poison"
};

class LevelWatch {
public:
    // A level that has loaded and not started within this much game time counts as a timeout.
    static constexpr double kStartTimeout = 30.0;

    explicit LevelWatch(double maxSeconds);
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    // Checks the status and the time limits; call after every frame.
    void Update();

    // ---- the current attempt ----
    bool inLevel() const { return inLevel_; }
    const std::string& scene() const { return scene_; }
    bool started() const { return startedAt_.has_value(); }
    // Set once the attempt has ended (until the next level loads).
    const std::optional<LevelResult>& ended() const { return ended_; }
    // The number of OnLoadNext and OnRestart records since the attempt ended:
    // the autopilot's follow-up got through.
    int followUps() const { return followUps_; }

    // Every attempt that has ended, in order.
    const std::vector<LevelResult>& results() const { return results_; }
    // Level scenes loaded so far.
    int loads() const { return loads_; }
    // Records seen, by name, in order ("OnLoad", "OnStart", "OnSuccess", ...).
    const std::vector<std::string>& records() const { return records_; }

    // The scene's HUD, or null.
    static game::UIManager* FindHud();
    // The same through the refs of the current scene.
    game::UIManager* hud() const;
    // The current scene's objects (see SceneRefs).
    const SceneRefs& refs() const;
    // Finds the scene's objects again at the next access (objects were added in code).
    void RefindRefs() { refsFound_ = false; }

private:
    void End(Outcome outcome, std::string cause);
    double Now() const;

    double maxSeconds_;
    eng::rx::CompositeDisposable subscriptions_;
    bool inLevel_ = false;
    std::string scene_;
    double loadedAt_ = 0;
    std::optional<double> startedAt_;
    std::optional<LevelResult> ended_;
    int followUps_ = 0;
    int loads_ = 0;
    std::vector<LevelResult> results_;
    std::vector<std::string> records_;
    mutable SceneRefs refs_;
    mutable bool refsFound_ = false;
};

}  // namespace sim
