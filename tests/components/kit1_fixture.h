// A headless engine for the moving, looking and sensing components: scripted
// input, captured log, fixture scenes from tests/components/fixtures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "engine/input/manual_input_driver.h"

namespace kit1_test {

using namespace eng;

constexpr float kFrame = 0.02f;  // one fixed step per frame

inline EngineConfig Kit1Config() {
    EngineConfig config;
    config.assetsDir = std::filesystem::path(__FILE__).parent_path() / "fixtures";
    config.maximumDeltaTime = 1.0f;  // frames of up to a second keep their length
    return config;
}

class Kit1Test : public ::testing::Test {
protected:
    Kit1Test() : engine(Kit1Config()) {
        InstallDataModule(engine);
        Preferences::UseMemoryBackend();
        Input::AddDriver(input);
        Random::InitState(20270101);
    }
    ~Kit1Test() override { Preferences::ResetForTest(); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }

    SceneObject* Make(const std::string& name, const Vector3& position = {}, Transform* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->transform().SetPosition(position);
        return o;
    }

    // Loads tests/components/fixtures/Scenes/<file> as the only scene.
    bool LoadScene(const std::string& file) {
        engine.SetBuildScenes({"Scenes/" + file});
        return engine.LoadSceneNow(0, LoadSceneMode::Single);
    }

    std::string Dump() {
        std::string out;
        for (const LogEntry& e : log->entries()) out += e.message + "\n";
        return out;
    }

    std::size_t Warnings() { return log->Count(LogLevel::Warning); }

    ScopedLogCapture log;
    Engine engine;
    std::shared_ptr<ManualInputDriver> input = std::make_shared<ManualInputDriver>();
};

// Near-equality of vectors with a readable failure.
inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

}  // namespace kit1_test
