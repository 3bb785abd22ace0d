// The level records: the vocabulary in which the level flow, the game and the
// analytics talk about a level's life on the message bus.
//
//   loaded -> OnLoad (with its catalogue entry)    unloaded -> OnUnLoad
//   started -> OnStart
//   won -> OnSuccess, then at once, inside its delivery, OnEnd
//   lost -> OnFail, then OnEnd likewise
//   next level wanted -> OnLoadNext            same level again -> OnRestart
//
// A publisher makes a new record for each publish; receivers only read it.
//
//   tev::TevMessageBus::Publish(tuk::TukLevelEvents::OnSuccess{});
//   disposables.Add(tev::TevMessageBus::OnEvent<tuk::TukLevelEvents::OnStart>()
//                       .Subscribe([this](const auto&) { EnterPlay(); }));
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "foundation/date_time.h"
#include "foundation/message_bus.h"

namespace tuk {

// Load parameters of a scene: how it joins the open scenes.
struct LoadSceneParameters {
    eng::LoadSceneMode loadSceneMode = eng::LoadSceneMode::Single;
};

// One entry of the level catalogue: a scene of the build settings whose name
// ends in "Level" (or "TutorialLevel") and digits.
class TukLevelScene {
public:
    TukLevelScene() = default;

    bool IsTutorial = false;
    // The scene's index in the build settings.
    int BuildIndex = 0;
    // The level number taken from the end of the scene's name.
    int LevelIndex = 0;
    // The file name without folder and extension ("Level3").
    std::string Name;
    // The path as the build settings give it ("Scenes/Level3.json").
    std::string Path;

    // Load the scene by BuildIndex. The forms without an argument replace
    // every open scene; the synchronous forms load at the end of this frame,
    // the asynchronous ones at the end of the next.
    void Load() const;
    void Load(eng::LoadSceneMode mode) const;
    void Load(const LoadSceneParameters& parameters) const;
    std::shared_ptr<eng::AsyncOperation> LoadAsync() const;
    std::shared_ptr<eng::AsyncOperation> LoadAsync(eng::LoadSceneMode mode) const;
    std::shared_ptr<eng::AsyncOperation> LoadAsync(const LoadSceneParameters& parameters) const;
};

// The base of the framework's bus records.
class TukBaseEvent : public tev::TevBaseEvent {
public:
    TukBaseEvent() = default;
};

// The base of the level records.
class TukLevelEventBase : public TukBaseEvent {
public:
    // How long after the record an end view shows; absent: the view's default.
    std::optional<tev::TimeSpan> ShowViewDelaySeconds;

protected:
    TukLevelEventBase() = default;
};

// Holds the eight level records.
class TukLevelEvents final {
public:
    TukLevelEvents() = default;

    // A level scene has just loaded.
    class OnLoad : public TukLevelEventBase {
    public:
        OnLoad() = default;
        // The catalogue's own entry (the same object every time that scene loads).
        std::shared_ptr<TukLevelScene> LevelScene;
    };

    // A level scene has just unloaded.
    class OnUnLoad : public TukLevelEventBase {
    public:
        OnUnLoad() = default;
        std::shared_ptr<TukLevelScene> LevelScene;
    };

    // The player has started the level.
    class OnStart : public TukLevelEventBase {
    public:
        OnStart() = default;
    };

    // The level is won.
    class OnSuccess : public TukLevelEventBase {
    public:
        OnSuccess() = default;
        // Where the success effects are to play; absent: where they stand.
        std::optional<eng::Vector3> EffectsPlayerPosition;
    };

    // The level is lost.
    class OnFail : public TukLevelEventBase {
    public:
        OnFail() = default;
    };

    // The current level is to be loaded again.
    class OnRestart : public TukLevelEventBase {
    public:
        OnRestart() = default;
    };

    // The next level is to be loaded.
    class OnLoadNext : public TukLevelEventBase {
    public:
        OnLoadNext() = default;
    };

    // The level has ended, won or lost.
    class OnEnd : public TukLevelEventBase {
    public:
        OnEnd() = default;
    };
};

}  // namespace tuk
