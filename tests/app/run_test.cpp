// Boot and run of the game from the command line's options, in process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/runner.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("snakehunt-run-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "Scenes");
        options.headless = true;
        options.frames = 30;
        options.dataDir = (root / "data").string();
        options.logLevel = "info";
    }
    void TearDown() override {
        fs::remove_all(root);
        eng::Log::SetMinLevel(eng::LogLevel::Info);
    }
    void Write(const fs::path& file, const std::string& text) { std::ofstream(root / file) << text; }

    fs::path root;
    app::Options options;
};

TEST_F(RunTest, TheShippedAssetsBootAndLogTheBootScene) {
    eng::ScopedLogCapture log;
    EXPECT_EQ(app::Run(options, "snakehunt"), 0);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Info, "Loaded scene Boot (build index 0)"));
}

TEST_F(RunTest, ACorruptPreferencesFileIsKeptAsideAndTheRunGoesOn) {
    fs::create_directories(root / "data");
    Write("data/prefs.json", "this is not json");
    options.frames = 5;
    eng::ScopedLogCapture log;
    EXPECT_EQ(app::Run(options, "snakehunt"), 0);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, (root / "data" / "prefs.json").string()));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(root / "data")) {
        if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
            ++kept;
            std::ifstream in(entry.path());
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "this is not json");
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(RunTest, BrokenBuildSettingsStopWithStatusTwo) {
    // No file at all, a broken file, a file naming a scene that does not exist.
    for (const char* text :
         {static_cast<const char*>(nullptr), "{\"scenes\": ", "{\"scenes\": [\"Scenes/Missing.json\"]}"}) {
        fs::remove(root / "assets" / "build.json");
        if (text) Write("assets/build.json", text);
        options.assetsDir = (root / "assets").string();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::Run(options, "snakehunt"), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("build.json"), std::string::npos) << err;
    }
}

// A headless run opens a sound device only when SDL_AUDIODRIVER asks for one:
// with nothing to hear, no device (and no audio thread to wait for at the
// exit); with the disk driver named, the device records to its file.
TEST_F(RunTest, AHeadlessRunOpensASoundDeviceOnlyWhenADriverIsAskedFor) {
    const char* outer = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = outer ? outer : "";
    const fs::path recording = root / "sound.raw";
    ::setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    options.frames = 5;
    for (const char* driver : {"", "disk"}) {
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        fs::remove(recording);
        eng::ScopedLogCapture log;
        EXPECT_EQ(app::Run(options, "snakehunt"), 0) << driver;
        const bool asked = *driver != 0;
        EXPECT_EQ(fs::exists(recording), asked) << "SDL_AUDIODRIVER=" << driver;
        EXPECT_EQ(log->Contains(eng::LogLevel::Info, "No sound device in a headless run"), !asked) << driver;
        EXPECT_FALSE(log->Contains(eng::LogLevel::Warning, "no sound")) << driver;
    }
    ::unsetenv("SDL_DISKAUDIOFILE");
    if (outer) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
