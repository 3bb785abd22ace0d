// The --debug-draw switch of the snakehunt command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// argv points into the strings of `args`, so `args` must not change once the loop has run; being a
// by-value parameter, it outlives the ParseOptions call.
app::ParseResult ParseArgs(std::vector<std::string> args) {
    args.insert(args.begin(), "snakehunt");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(DebugDrawOption, OffByDefaultOnWithTheSwitchAndRefusedHeadless) {
    EXPECT_FALSE(ParseArgs({}).options.debugDraw);
    const auto on = ParseArgs({"--debug-draw", "--frames", "3"});
    // -1 means that parsing asks for no exit; other values are process exit statuses.
    ASSERT_EQ(on.exitCode, -1) << on.message;
    EXPECT_TRUE(on.options.debugDraw);

    // Each switch is valid alone; the combination is what gives status 2.
    const auto headless = ParseArgs({"--headless", "--debug-draw"});
    EXPECT_EQ(headless.exitCode, 2);
    EXPECT_NE(headless.message.find("--debug-draw needs the window"), std::string::npos) << headless.message;
}

}  // namespace
