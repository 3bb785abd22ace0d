// The snakehunt command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

// The program name is put first because argv[0] is not an option. The pointers stay valid as
// `args` is not changed after they are taken.
app::ParseResult Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "snakehunt");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, AcceptsEveryOption) {
    // No expectation reads the log level back; the upper-case INFO is covered only by parsing
    // having succeeded.
    const auto r = Parse({"--headless", "--frames", "30", "--seconds", "2.5", "--frame-time", "0.02", "--data-dir", "d",
                          "--seed", "9", "--log-level", "INFO"});
    ASSERT_EQ(r.exitCode, -1) << r.message;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 30);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_DOUBLE_EQ(r.options.frameTime, 0.02);
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_EQ(r.options.seed, 9u);
}

TEST(CommandLine, DefaultsLeaveLimitsUnset) {
    const auto r = Parse({});
    ASSERT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.options.frames);
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.seed);
    // Unlike the limits, the frame time has a value without its option, about 0.0167 seconds.
    EXPECT_DOUBLE_EQ(r.options.frameTime, 1.0 / 60.0);
}

TEST(CommandLine, BadArgumentsStopWithStatusTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case pairs arguments with text the message must contain: mostly the option's name, but
    // for the log level the refused value itself.
    const std::vector<Case> cases = {
        {{"--frames", "0"}, "--frames"},    {{"--frames", "many"}, "--frames"},
        {{"--seconds", "-1"}, "--seconds"}, {{"--frame-time", "3"}, "--frame-time"},
        {{"--log-level", "loud"}, "loud"},  {{"--assets", "/no/such/folder"}, "--assets"},
        {{"--unknown"}, "--unknown"},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
}

// Status 0 still stops the program, unlike the -1 of a normal start.
TEST(CommandLine, HelpAndVersionStopWithStatusZero) {
    EXPECT_EQ(Parse({"--help"}).exitCode, 0);
    const auto v = Parse({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_NE(v.message.find("snakehunt"), std::string::npos);
}

// Without --assets the game looks for assets/build.json in the executable's
// folder and then in every folder above it; the nearest one wins, and an
// assets folder without build settings is passed over.
TEST(CommandLine, AssetsAreFoundInTheNearestFolderAboveTheExecutable) {
    namespace fs = std::filesystem;
    // The random suffix keeps runs sharing the temporary folder apart.
    const fs::path root = fs::temp_directory_path() / ("snakehunt-assets-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "a/b/c/bin");
    auto assets = [&](const std::string& dir, bool withBuild) {
        fs::create_directories(root / dir / "assets");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything looks for it.
        if (withBuild) std::ofstream(root / dir / "assets/build.json") << "{\"scenes\": []}";
        return (root / dir / "assets").string();
    };
    // No such file is created; only its path is handed over as the starting point of the search.
    const std::string exe = (root / "a/b/c/bin/snakehunt").string();
    // The folders are added as the test goes, and each step relies on those before it. The search
    // starts in a/b/c/bin and passes c and b before it reaches a.
    const std::string top = assets("a", true);
    EXPECT_EQ(app::ResolveAssetsDir("", exe), top) << "three folders above";
    // a/b/c is now nearer than a, yet the result must not change.
    assets("a/b/c", false);
    EXPECT_EQ(app::ResolveAssetsDir("", exe), top) << "an assets folder without build.json is passed over";
    const std::string near = assets("a/b", true);
    EXPECT_EQ(app::ResolveAssetsDir("", exe), near) << "the nearest wins";
    const std::string beside = assets("a/b/c/bin", true);
    EXPECT_EQ(app::ResolveAssetsDir("", exe), beside) << "beside the executable";
    // An explicit folder beats all those found, and comes back unchanged although the test never
    // creates it.
    EXPECT_EQ(app::ResolveAssetsDir("given", exe), "given");
    fs::remove_all(root);
}

TEST(CommandLine, DataDirFollowsXdgThenHome) {
    EXPECT_EQ(app::ResolveDataDir("given"), "given");
    ::setenv("XDG_DATA_HOME", "/x", 1);
    // Only the program's folder is added to the XDG path: "/x" gives "/x/snakehunt".
    EXPECT_EQ(app::ResolveDataDir(""), "/x/snakehunt");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/p", 1);
    // With XDG_DATA_HOME unset, .local/share under HOME takes its place.
    EXPECT_EQ(app::ResolveDataDir(""), "/home/p/.local/share/snakehunt");
}

}  // namespace
