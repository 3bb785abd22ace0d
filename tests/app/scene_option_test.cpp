// The development switch --scene NAME: opens Scenes/NAME.json in place of the
// boot scene, also a scene outside the build list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "app/runner.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

// An exitCode of -1 means the options were accepted and the program may go on; 2 refuses them,
// with a message that names the switch at fault.
TEST(SceneOption, TakesASceneNameWithoutFolders) {
    const char* ok[] = {"snakehunt", "--scene", "FireDemo"};
    const app::ParseResult parsed = app::ParseOptions(3, ok);
    EXPECT_EQ(parsed.exitCode, -1) << parsed.message;
    EXPECT_EQ(parsed.options.scene, "FireDemo");
    // The same array with a count of 1 ends before the switch, so the parser sees the program name
    // alone and the scene stays empty.
    EXPECT_EQ(app::ParseOptions(1, ok).options.scene, "") << "off by default";
    for (const char* bad : {"../Boot", "Scenes/FireDemo", "a\\b", "..", ""}) {
        const char* argv[] = {"snakehunt", "--scene", bad};
        const app::ParseResult r = app::ParseOptions(3, argv);
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.message.find("--scene"), std::string::npos) << r.message;
    }
}

class SceneRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder;
        // the removal that follows clears what an earlier process with the same id left.
        root = fs::temp_directory_path() / ("snakehunt-scene-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "Scenes");
        std::ofstream(root / "assets" / "build.json") << R"({"scenes": ["Scenes/Boot.json"]})";
        std::ofstream(root / "assets" / "Scenes" / "Boot.json") << R"({"objects": [{"name": "BootThing"}]})";
        // Workshop exists on disk but is left out of build.json. With Boot as the sole entry at
        // index 0, a scene opened from outside the list gets index 1, one past its end.
        std::ofstream(root / "assets" / "Scenes" / "Workshop.json") << R"({"objects": [{"name": "Bench"}]})";
        options.headless = true;
        options.frames = 3;
        options.assetsDir = (root / "assets").string();
        options.dataDir = (root / "data").string();
        options.logLevel = "info";
    }
    void TearDown() override {
        fs::remove_all(root);
        eng::Log::SetMinLevel(eng::LogLevel::Info);
    }
    fs::path root;
    app::Options options;
};

TEST_F(SceneRun, OpensASceneOutsideTheBuildListInPlaceOfTheBootScene) {
    options.scene = "Workshop";
    eng::ScopedLogCapture log;
    EXPECT_EQ(app::Run(options, "snakehunt"), 0);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Info, "Loaded scene Workshop (build index 1)"));
    // Without this check, a run that loaded Boot first and Workshop after it would also pass.
    EXPECT_FALSE(log->Contains(eng::LogLevel::Info, "Loaded scene Boot"));
}

TEST_F(SceneRun, ASceneInTheBuildListKeepsItsIndex) {
    options.scene = "Boot";
    eng::ScopedLogCapture log;
    EXPECT_EQ(app::Run(options, "snakehunt"), 0);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Info, "Loaded scene Boot (build index 0)"));
}

TEST_F(SceneRun, AMissingSceneStopsWithStatusTwoNamingTheFile) {
    options.scene = "Nowhere";
    // The capture ends with GetCapturedStderr, before the text is checked, so a failure message is
    // printed and not swallowed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::Run(options, "snakehunt"), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Nowhere.json"), std::string::npos) << err;
}

}  // namespace
