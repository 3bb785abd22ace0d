/*
 * Turns level events from the message bus, plus a look at the HUD on each Update, into at most one
 * result per load. The handlers keep the current level's state, and the first ending to arrive
 * goes through End, which stores it as the current ending and in the list of results. Scene
 * objects are looked up on demand, and a load or unload makes the next call search again.
 */
#include "tools/snakehunt-sim/lib/level_watch.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "foundation/message_bus.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"
#include "levelflow/level_events.h"

namespace sim {

using Events = tuk::TukLevelEvents;

// The handlers capture this, so the object must stay at the same address while its subscriptions
// live.
LevelWatch::LevelWatch(double maxSeconds) : maxSeconds_(maxSeconds) {
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnLoad>().Subscribe([this](const Events::OnLoad& e) {
        records_.push_back("OnLoad");
        refsFound_ = false;
        ++loads_;
        inLevel_ = true;
        scene_ = e.LevelScene ? e.LevelScene->Name : std::string();
        loadedAt_ = Now();
        startedAt_.reset();
        // Cleared on load rather than on unload, so a restart or next-level event that comes after
        // the unload still counts as a follow-up.
        ended_.reset();
        followUps_ = 0;
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnUnLoad>().Subscribe([this](const Events::OnUnLoad&) {
        records_.push_back("OnUnLoad");
        refsFound_ = false;
        // A level left before it ended (restarted by someone else) gives no result.
        inLevel_ = false;
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnStart>().Subscribe([this](const Events::OnStart&) {
        records_.push_back("OnStart");
        // A repeated start must not move the clock, or the measured time would come out short.
        if (inLevel_ && !startedAt_) startedAt_ = Now();
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnSuccess>().Subscribe([this](const Events::OnSuccess&) {
        records_.push_back("OnSuccess");
        if (inLevel_ && !ended_) End(Outcome::Success, "");
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnFail>().Subscribe([this](const Events::OnFail&) {
        records_.push_back("OnFail");
        if (inLevel_ && !ended_) {
            // The cause comes from the HUD's status at this moment; with no active HUD it stays
            // empty.
            const game::UIManager* hud = this->hud();
            const bool poisoned = hud && hud->gameStatus == game::enGameStatus::Poisoned;
            End(Outcome::Fail, poisoned ? "poison" : "");
        }
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnEnd>().Subscribe(
        [this](const Events::OnEnd&) { records_.push_back("OnEnd"); }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnRestart>().Subscribe([this](const Events::OnRestart&) {
        records_.push_back("OnRestart");
        if (ended_) ++followUps_;
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnLoadNext>().Subscribe([this](const Events::OnLoadNext&) {
        records_.push_back("OnLoadNext");
        if (ended_) ++followUps_;
    }));
}

double LevelWatch::Now() const { return static_cast<double>(eng::Time::time()); }

game::UIManager* LevelWatch::FindHud() { return eng::Object::FindObjectOfType<game::UIManager>(); }

namespace {

template <class T>
std::vector<eng::Ref<T>> RefsOf(const std::vector<T*>& found) {
    return std::vector<eng::Ref<T>>(found.begin(), found.end());
}

// The ref's target when it is still on an active object (as a lookup would find it).
template <class T>
T* Active(const eng::Ref<T>& ref) {
    T* t = ref.get();
    return t && t->sceneObject().activeInHierarchy() ? t : nullptr;
}

}  // namespace

const SceneRefs& LevelWatch::refs() const {
    // The lists are filled once per load or unload, so objects that appear later are missing from
    // them, and callers must check each entry before use.
    if (!refsFound_) {
        refsFound_ = true;
        refs_ = SceneRefs{};
        refs_.humans = RefsOf(eng::Object::FindObjectsOfType<game::Human_AI>());
        refs_.exits = RefsOf(eng::Object::FindObjectsOfType<game::Snake_EscapePoints>());
        refs_.poison = RefsOf(eng::SceneObject::FindAllWithTag("Poison"));
    }
    // Single objects that were not there are looked for until they are.
    if (!Active(refs_.hud)) refs_.hud.Reset(FindHud());
    if (!Active(refs_.head)) refs_.head.Reset(eng::Object::FindObjectOfType<game::Snake_Head>());
    if (!Active(refs_.snake)) refs_.snake.Reset(eng::Object::FindObjectOfType<game::PlayerRopeBodyController>());
    return refs_;
}

game::UIManager* LevelWatch::hud() const { return Active(refs().hud); }

void LevelWatch::End(Outcome outcome, std::string cause) {
    LevelResult result;
    result.scene = scene_;
    result.outcome = outcome;
    result.cause = std::move(cause);
    // Loaded at 10, started at 12 and ended at 40 gives 28; without a start it gives 30.
    result.seconds = startedAt_ ? Now() - *startedAt_ : Now() - loadedAt_;
    if (const game::UIManager* hud = this->hud()) {
        result.eaten = hud->currentEatenHumanCount;
        result.humans = hud->humanCount;
    }
    ended_ = result;
    followUps_ = 0;
    results_.push_back(std::move(result));
}

void LevelWatch::Update() {
    if (!inLevel_ || ended_) return;
    // No handler above reports an escape, so it is polled here, ahead of the time limit so that an
    // escape wins when both hold.
    if (const game::UIManager* hud = this->hud(); hud && hud->gameStatus == game::enGameStatus::HumanEscaped) {
        End(Outcome::Escaped, "");
        return;
    }
    const double now = Now();
    // With maxSeconds_ at 60 and a start at 12, the first call at 72 or later ends the level.
    // Before a start, kStartTimeout runs from the load instead.
    if (startedAt_ ? now - *startedAt_ >= maxSeconds_ : now - loadedAt_ >= kStartTimeout) End(Outcome::Timeout, "");
}

}  // namespace sim
