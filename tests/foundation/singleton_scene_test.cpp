// A global singleton placed in scene files: the boot scene's object survives
// the next scene load, and the next scene's copy removes itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "foundation/singleton.h"

namespace scene_fixtures {

// Runs a global singleton through two scene files written to a temporary directory. The boot
// scene's copy becomes the instance and moves to the surviving scene, then Level1 brings a second
// copy that must remove its own object and leave the rest of the level alone. The component is
// registered under the type name the files use, and the files must exist before the engine loads
// them.
class BootService : public tev::TevGlobalSingletonBase<BootService> {
public:
    // Makes the base's flag readable from the tests.
    static bool ShuttingDown() { return IsShuttingDown(); }
};

}  // namespace scene_fixtures

ENG_REGISTER_COMPONENT(scene_fixtures::BootService, "FixtureBootService");

namespace {

using scene_fixtures::BootService;

class SceneFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() / ("foundation-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "Scenes");
        Write("Scenes/Boot.json",
              R"({"objects": [{"name": "Services", "components": [{"type": "FixtureBootService"}]}]})");
        Write("Scenes/Level1.json",
              R"({"objects": [{"name": "Level Services", "components": [{"type": "FixtureBootService"}]},)"
              R"( {"name": "Ground"}]})");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // scene is loaded.
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }

    std::filesystem::path dir_;
};

TEST_F(SceneFilesTest, BootSceneServiceSurvivesAndTheNextScenesCopyRemovesItself) {
    eng::EngineConfig config;
    config.assetsDir = dir_;
    eng::Engine engine(config);
    eng::InstallDataModule(engine);
    eng::ScopedLogCapture log;
    // List order sets the build index: Boot is 0 and Level1 is 1.
    engine.SetBuildScenes({"Scenes/Boot.json", "Scenes/Level1.json"});
    ASSERT_TRUE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
    engine.Step(0.02f);

    BootService* service = BootService::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->sceneObject().name(), "Services");
    EXPECT_EQ(service->sceneObject().scene(), engine.survivors());
    EXPECT_TRUE(service->IsInitialized());

    eng::SceneManager::LoadScene(1);
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name(), "Level1");
    // The instance is still the boot scene's object, not the newer copy.
    EXPECT_EQ(BootService::Instance(), service);
    EXPECT_TRUE(eng::IsAlive(service));
    EXPECT_EQ(eng::SceneObject::Find("Level Services"), nullptr);
    EXPECT_NE(eng::SceneObject::Find("Ground"), nullptr);
    // The copy's removal sets the flag even though the real instance lives on. The flag alone
    // therefore does not mean that the service is gone.
    EXPECT_TRUE(BootService::ShuttingDown());
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u);
    EXPECT_EQ(log->Count(eng::LogLevel::Exception), 0u);
}

}  // namespace
