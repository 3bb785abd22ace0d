// Shared set-up of the level flow tests: one engine per test with an
// in-memory preferences store, a manual input driver, a log capture, a bus
// recorder and helpers to start the level load service on a build list.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/input/manual_input_driver.h"
#include "engine/rx/disposable.h"
#include "engine/ui/ui.h"
#include "foundation/message_bus.h"
#include "levelflow/levelflow.h"

namespace levelflow_test {

// Frame time of the tests: 0.25 s is 5 frames, 0.2 s 4, 0.75 s 15.
inline constexpr float kFrame = 0.05f;

inline const std::string kNewLevelRecord = R"({"CurrentLevelIndex":0,"FakeLevelIndex":0})";
inline const std::string kNewUserRecord = R"({"UserName":"You"})";

// The level load service with its protected parts opened for the tests.
class ProbeLoadService : public tuk::TukLevelLoadService {
public:
    using TukLevelLoadService::IncreaseCurrentLevelIndex;
    using TukLevelLoadService::IsAllTutorialLevelScenes;
    using TukLevelLoadService::LevelScenes;
};

// Records the level records published on the bus, by name, in order.
class BusRecorder {
public:
    BusRecorder() {
        using E = tuk::TukLevelEvents;
        Listen<E::OnLoad>("OnLoad");
        Listen<E::OnUnLoad>("OnUnLoad");
        Listen<E::OnStart>("OnStart");
        Listen<E::OnSuccess>("OnSuccess");
        Listen<E::OnFail>("OnFail");
        Listen<E::OnRestart>("OnRestart");
        Listen<E::OnLoadNext>("OnLoadNext");
        Listen<E::OnEnd>("OnEnd");
        disposables_.Add(tev::TevMessageBus::OnEvent<E::OnLoad>().Subscribe(
            [this](const E::OnLoad& e) { loaded.push_back(e.LevelScene); }));
        disposables_.Add(tev::TevMessageBus::OnEvent<E::OnUnLoad>().Subscribe(
            [this](const E::OnUnLoad& e) { unloaded.push_back(e.LevelScene); }));
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& r : records) n += r == name ? 1 : 0;
        return n;
    }
    void Clear() {
        records.clear();
        loaded.clear();
        unloaded.clear();
    }

    std::vector<std::string> records;
    std::vector<std::shared_ptr<tuk::TukLevelScene>> loaded, unloaded;

private:
    template <class T>
    void Listen(std::string name) {
        disposables_.Add(
            tev::TevMessageBus::OnEvent<T>().Subscribe([this, name](const T&) { records.push_back(name); }));
    }
    eng::rx::CompositeDisposable disposables_;
};

// Sets an editor setting of a registered component as a scene file would;
// references name objects by their name (inactive ones too) and assets by
// their resource path.
inline void SetSetting(eng::Component& component, const std::string& field, const eng::Json& value) {
    struct ByName : eng::ReadContext {
        eng::SceneObject* ResolveObject(const std::string& ref) override {
            for (eng::SceneObject* o : eng::Engine::Current().CollectObjects(true)) {
                if (o->name() == ref) return o;
            }
            throw eng::FieldError("no object named '" + ref + "'");
        }
        eng::Object* ResolveAsset(const std::string& path) override { return eng::Resources::LoadObject(path); }
    } refs;
    const eng::TypeInfo* type = eng::TypeRegistry::Instance().FindFor(component);
    ASSERT_NE(type, nullptr) << "unregistered component";
    const eng::FieldInfo* info = type->FindField(field);
    ASSERT_NE(info, nullptr) << "no field " << field;
    type->ReadField(*info, component, value, refs);
}

class LevelFlowFixture : public ::testing::Test {
protected:
    LevelFlowFixture() { NewEngine(); }
    ~LevelFlowFixture() override {
        if (HasFailure()) {
            for (const eng::LogEntry& e : log->entries())
                std::fprintf(stderr, "  log %s: %s\n", eng::LogLevelName(e.level), e.message.c_str());
        }
        recorder.reset();
        engine.reset();
        eng::Preferences::ResetForTest();
    }

    // A fresh engine, preferences store, input driver and recorder (for
    // tables whose cases each need a clean run).
    void NewEngine() {
        recorder.reset();
        engine.reset();
        eng::Preferences::ResetForTest();
        prefs = &eng::Preferences::UseMemoryBackend();
        engine = std::make_unique<eng::Engine>();
        input = std::make_shared<eng::ManualInputDriver>();
        eng::Input::AddDriver(input);
        recorder = std::make_unique<BusRecorder>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kFrame);
    }
    // Steps until `done` holds, at most `limit` frames; the number of frames stepped.
    template <class Done>
    int StepUntil(Done done, int limit = 400) {
        int frames = 0;
        while (!done() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    static std::string Stored(const std::string& key) { return eng::Preferences::GetString(key); }
    static std::string ActiveSceneName() { return eng::SceneManager::GetActiveScene().name(); }

    // Scene paths "Scenes/<name>.json" for the names; the scenes load empty.
    void UseBuildList(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const auto& n : names) paths.push_back("Scenes/" + n + ".json");
        engine->SetBuildScenes(paths);
        engine->LoadSceneNow(0, eng::LoadSceneMode::Single);
    }

    // The load service and the listener on one object of the boot scene,
    // started on the given build list (scene 0 is the boot scene); steps
    // until the first level has loaded (or a few frames when none does).
    ProbeLoadService& StartFlow(const std::vector<std::string>& names, bool skipTutorials = true) {
        UseBuildList(names);
        eng::SceneObject* flow = eng::SceneObject::Create("LevelFlow");
        ProbeLoadService& service = flow->AddComponent<ProbeLoadService>();
        service.willSkipTutorialLevelsTheNextTime = skipTutorials;
        flow->AddComponent<tuk::TukLevelEndEventsListener>();
        StepUntil([] { return eng::SceneManager::GetActiveScene().buildIndex() > 0; }, 4);
        return service;
    }

    eng::MemoryPreferencesBackend* prefs = nullptr;
    std::unique_ptr<eng::Engine> engine;
    std::shared_ptr<eng::ManualInputDriver> input;
    std::unique_ptr<BusRecorder> recorder;
    eng::ScopedLogCapture log;
};

}  // namespace levelflow_test
