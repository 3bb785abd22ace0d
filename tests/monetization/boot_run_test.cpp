// A headless run through the game's real boot scene with the shipped (local)
// SDK backends: the level records of a short session are published on the
// bus and the analytics and social SDK files in the data directory are read.
//
// The run uses a copy of the assets folder whose build settings list the
// real boot scene and two tiny level scenes, so the level flow loads, moves
// on and restarts for real without the game's own levels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "engine/sdk/sdk.h"
#include "foundation/message_bus.h"
#include "levelflow/level_events.h"
#include "levelflow/level_load.h"
#include "levelflow/level_records.h"
#include "monetization/level_analytics_service.h"
#include "monetization/sdk_analytics.h"
#include "monetization/social_sdk_initializer.h"

namespace monetest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using tev::TevMessageBus;
using tuk::TukLevelEvents;

const fs::path kRepoAssets = fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

std::vector<Json> ReadJsonLines(const fs::path& file) {
    std::vector<Json> out;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class BootRunTest : public ::testing::Test {
protected:
    BootRunTest() {
        root = fs::temp_directory_path() / ("snakehunt-boot-run-" + std::to_string(::getpid()));
        fs::remove_all(root);
        assets = root / "assets";
        data = root / "data";
        fs::create_directories(data);
        // The real boot scene (copied: scene files must lie inside the assets
        // folder) and the real resources; two level scenes of our own.
        fs::create_directories(assets / "Scenes");
        fs::copy_file(kRepoAssets / "Scenes/Boot.json", assets / "Scenes/Boot.json");
        fs::create_directory_symlink(kRepoAssets / "Resources", assets / "Resources");
        for (const auto& entry : fs::directory_iterator(kRepoAssets)) {
            if (entry.is_regular_file() && entry.path().filename() != "build.json")
                fs::copy_file(entry.path(), assets / entry.path().filename());
        }
        WriteText(assets / "Scenes/Level0.json", R"({"objects": [{"name": "Level 0 ground"}]})");
        WriteText(assets / "Scenes/Level1.json", R"({"objects": [{"name": "Level 1 ground"}]})");
        WriteText(assets / "build.json",
                  R"({"scenes": ["Scenes/Boot.json", "Scenes/Level0.json", "Scenes/Level1.json"]})");
        eng::Preferences::ResetForTest();
    }
    ~BootRunTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    std::string LogText() {
        std::string out;
        for (const auto& e : log->entries()) out += std::string(eng::LogLevelName(e.level)) + ": " + e.message + "\n";
        return out;
    }

    fs::path root, assets, data;
    eng::ScopedLogCapture log;
};

// Steps until the level scene `name` has been loaded `times` times in all.
struct LoadWatch {
    std::vector<std::string> loaded;
    eng::rx::Disposable subscription = TevMessageBus::OnEvent<TukLevelEvents::OnLoad>().Subscribe(
        [this](const TukLevelEvents::OnLoad& e) { loaded.push_back(e.LevelScene ? e.LevelScene->Name : "?"); });
};

bool StepUntil(eng::Engine& engine, const std::function<bool()>& done, int maxFrames = 30) {
    for (int i = 0; i < maxFrames && !done(); ++i) engine.Step(1.0f / 60.0f);
    return done();
}

TEST_F(BootRunTest, ASessionReachesTheAnalyticsFileWithItsLevelNumbersAndTheSocialSdkStarts) {
    const fs::path analyticsFile = data / "analytics-events.jsonl";
    const fs::path socialFile = data / "social-events.jsonl";
    {
        eng::EngineConfig config;
        config.assetsDir = assets;
        config.dataDir = data;
        eng::Engine engine(config);
        eng::InstallDataModule(engine);
        ASSERT_EQ(eng::Sdk::UseBackendFromSettings(), eng::SdkBackend::Local) << LogText();
        LoadWatch watch;
        engine.Boot();

        ASSERT_TRUE(StepUntil(engine, [&] { return watch.loaded.size() == 1; })) << LogText();
        EXPECT_EQ(watch.loaded[0], "Level0");
        // The boot scene's services, as start-up lists them.
        EXPECT_EQ(eng::Object::FindObjectsOfType<tuk::TukLevelLoadService>(true).size(), 1u);
        EXPECT_EQ(eng::Object::FindObjectsOfType<tuk::TukLevelEndEventsListener>(true).size(), 1u);
        EXPECT_EQ(eng::Object::FindObjectsOfType<tuk::TukAutoSaveService>(true).size(), 1u);
        EXPECT_EQ(eng::Object::FindObjectsOfType<tuk::TukLevelAnalyticsService>(true).size(), 1u);
        EXPECT_EQ(eng::Object::FindObjectsOfType<tev::TevSocialSdkInitializer>(true).size(), 1u);
        // The adapter was made by the analytics service's lookup.
        EXPECT_EQ(eng::Object::FindObjectsOfType<tev::TevSdkAnalytics>(true).size(), 1u);

        // The first level, played to success.
        TevMessageBus::Publish(TukLevelEvents::OnStart{});
        TevMessageBus::Publish(TukLevelEvents::OnSuccess{});
        {
            // Flushed per event: the file holds it all while the run goes on.
            std::vector<Json> calls;
            for (const Json& line : ReadJsonLines(analyticsFile)) calls.push_back(line);
            ASSERT_EQ(calls.size(), 4u);
            EXPECT_EQ(calls[0]["call"], "initialize");
            EXPECT_EQ(calls[1]["call"], "initialize");
            EXPECT_EQ(calls[2]["call"], "progressionEvent");
            EXPECT_EQ(calls[2]["status"], 1);
            EXPECT_EQ(calls[2]["progression01"], "Level-0");
            EXPECT_EQ(calls[3]["status"], 2);
            EXPECT_EQ(calls[3]["progression01"], "Level-0");
        }

        // Next level, played to failure, restarted and started again.
        TevMessageBus::Publish(TukLevelEvents::OnLoadNext{});
        ASSERT_TRUE(StepUntil(engine, [&] { return watch.loaded.size() == 2; })) << LogText();
        EXPECT_EQ(watch.loaded[1], "Level1");
        TevMessageBus::Publish(TukLevelEvents::OnStart{});
        TevMessageBus::Publish(TukLevelEvents::OnFail{});
        TevMessageBus::Publish(TukLevelEvents::OnRestart{});
        ASSERT_TRUE(StepUntil(engine, [&] { return watch.loaded.size() == 3; })) << LogText();
        EXPECT_EQ(watch.loaded[2], "Level1");
        TevMessageBus::Publish(TukLevelEvents::OnStart{});
        engine.Step(1.0f / 60.0f);
        EXPECT_EQ(tuk::TukLevelInfoService::Instance()->LevelInfo()->FakeLevelIndex, 1);

        // Pause and resume: one more activation.
        engine.SetPaused(true);
        engine.SetPaused(false);
        engine.Step(1.0f / 60.0f);
    }

    const std::vector<Json> analytics = ReadJsonLines(analyticsFile);
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::string>> progressions;
    for (const Json& line : analytics) {
        calls.push_back(line["call"]);
        if (line["call"] == "progressionEvent") progressions.emplace_back(line["status"], line["progression01"]);
        EXPECT_EQ(line["session"], analytics.front()["session"]);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"initialize", "initialize", "progressionEvent", "progressionEvent",
                                               "progressionEvent", "progressionEvent", "progressionEvent"}));
    EXPECT_EQ(progressions, (std::vector<std::pair<int, std::string>>{
                                {1, "Level-0"}, {2, "Level-0"}, {1, "Level-1"}, {3, "Level-1"}, {1, "Level-1"}}));

    std::vector<std::string> social;
    for (const Json& line : ReadJsonLines(socialFile)) {
        if (line["call"] == "isInitialized") continue;  // the queries, with their answers
        social.push_back(line["call"].get<std::string>() +
                         (line.contains("enabled") ? "(" + line["enabled"].dump() + ")" : ""));
        EXPECT_EQ(line["session"], analytics.front()["session"]);
    }
    EXPECT_EQ(social, (std::vector<std::string>{"initialize", "initializeCompleted", "activateApp",
                                                "setAutoLogAppEventsEnabled(true)", "activateApp"}));
    for (const auto& e : log->entries()) EXPECT_LT(e.level, eng::LogLevel::Error) << e.message;
}

}  // namespace
}  // namespace monetest
