// A headless engine whose assets are tests/components/fixtures, for the pop-ups,
// the tutorial, the path drawer, the stroke meshes, the debug drawers and the
// small scene components.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"

namespace display_kit_test {

inline eng::EngineConfig FixtureConfig() {
    eng::EngineConfig config;
    config.assetsDir = std::filesystem::path(__FILE__).parent_path() / "fixtures";
    return config;
}

class DisplayKitTest : public ::testing::Test {
protected:
    DisplayKitTest() : engine(FixtureConfig()) {
        eng::InstallDataModule(engine);
        eng::Preferences::UseMemoryBackend();
    }
    ~DisplayKitTest() override { eng::Preferences::ResetForTest(); }

    // Loads one fixture scene ("Scenes/Drawers.json") in place of the open ones;
    // false with the log's lines in the test's failure message when it fails.
    ::testing::AssertionResult LoadScene(const std::string& path) {
        engine.SetBuildScenes({path});
        if (engine.LoadSceneNow(0, eng::LoadSceneMode::Single)) return ::testing::AssertionSuccess();
        std::string lines;
        for (const eng::LogEntry& e : log->entries()) lines += e.message + "\n";
        return ::testing::AssertionFailure() << path << " did not load:\n" << lines;
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    // The component T on the active object of that name; throws when there is none.
    template <class T>
    T& Find(const std::string& objectName) {
        eng::SceneObject* o = eng::SceneObject::Find(objectName);
        T* c = o ? o->GetComponent<T>() : nullptr;
        if (!c) throw std::runtime_error("no such component on " + objectName);
        return *c;
    }

    eng::ScopedLogCapture log;
    eng::Engine engine;
};

}  // namespace display_kit_test
