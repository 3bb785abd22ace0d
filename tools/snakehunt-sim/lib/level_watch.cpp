#include "tools/snakehunt-sim/lib/level_watch.h"

#include "engine/core/engine.h"
#include "foundation/message_bus.h"
#include "gameplay/ui_manager.h"
#include "levelflow/level_events.h"

namespace sim {

using Events = tuk::TukLevelEvents;

LevelWatch::LevelWatch(double maxSeconds) : maxSeconds_(maxSeconds) {
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnLoad>().Subscribe([this](const Events::OnLoad& e) {
        records_.push_back("OnLoad");
        ++loads_;
        inLevel_ = true;
        scene_ = e.LevelScene ? e.LevelScene->Name : std::string();
        loadedAt_ = Now();
        startedAt_.reset();
        ended_.reset();
        followUps_ = 0;
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnUnLoad>().Subscribe([this](const Events::OnUnLoad&) {
        records_.push_back("OnUnLoad");
        // A level left before it ended (restarted by someone else) gives no result.
        inLevel_ = false;
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnStart>().Subscribe([this](const Events::OnStart&) {
        records_.push_back("OnStart");
        if (inLevel_ && !startedAt_) startedAt_ = Now();
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnSuccess>().Subscribe([this](const Events::OnSuccess&) {
        records_.push_back("OnSuccess");
        if (inLevel_ && !ended_) End(Outcome::Success, "");
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnFail>().Subscribe([this](const Events::OnFail&) {
        records_.push_back("OnFail");
        if (inLevel_ && !ended_) {
            const game::UIManager* hud = FindHud();
            const bool poisoned = hud && hud->gameStatus == game::enGameStatus::Poisoned;
            End(Outcome::Fail, poisoned ? "poison" : "");
        }
    }));
    subscriptions_.Add(tev::TevMessageBus::OnEvent<Events::OnEnd>().Subscribe([this](const Events::OnEnd&) {
        records_.push_back("OnEnd");
    }));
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

void LevelWatch::End(Outcome outcome, std::string cause) {
    LevelResult result;
    result.scene = scene_;
    result.outcome = outcome;
    result.cause = std::move(cause);
    result.seconds = startedAt_ ? Now() - *startedAt_ : Now() - loadedAt_;
    if (const game::UIManager* hud = FindHud()) {
        result.eaten = hud->currentEatenHumanCount;
        result.humans = hud->humanCount;
    }
    ended_ = result;
    followUps_ = 0;
    results_.push_back(std::move(result));
}

void LevelWatch::Update() {
    if (!inLevel_ || ended_) return;
    if (const game::UIManager* hud = FindHud(); hud && hud->gameStatus == game::enGameStatus::HumanEscaped) {
        End(Outcome::Escaped, "");
        return;
    }
    const double now = Now();
    if (startedAt_ ? now - *startedAt_ >= maxSeconds_ : now - loadedAt_ >= kStartTimeout)
        End(Outcome::Timeout, "");
}

}  // namespace sim
