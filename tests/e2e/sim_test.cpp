// snakehunt-sim: its options, its lines, and runs over the shipped levels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "tools/snakehunt-sim/lib/sim.h"

namespace {

using sim::Outcome;

// The program name goes in front so the array has the shape of main's argv, and argc counts it: an
// empty list still passes argc 1. The vector is taken by value, so the insert leaves the caller's
// list alone.
sim::SimParse Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "snakehunt-sim");
    return sim::ParseSimOptions(static_cast<int>(args.size()), args.data());
}

// getline drops the newline and makes no empty entry after a final one, so "a\nb\n" gives two
// lines. The tests rely on this when they count lines exactly.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SimOptionsTest, ReadsEveryOption) {
    const sim::SimParse p = Parse({"--assets", "A", "--data-dir", "D", "--seed", "7", "--levels", "3", "--max-seconds",
                                   "42.5", "--frame-time", "0.02", "--json", "--log-level", "warning"});
    // An exitCode of -1 means the arguments were accepted and the run may start. 0 can't carry
    // that meaning, because it is the status --help stops with.
    ASSERT_EQ(p.exitCode, -1) << p.message;
    EXPECT_EQ(p.options.assetsDir, "A");
    EXPECT_EQ(p.options.dataDir, "D");
    EXPECT_EQ(p.options.seed, 7u);
    EXPECT_EQ(p.options.levels, 3);
    EXPECT_DOUBLE_EQ(p.options.maxSeconds, 42.5);
    EXPECT_DOUBLE_EQ(p.options.frameTime, 0.02);
    EXPECT_TRUE(p.options.json);
    EXPECT_EQ(p.options.logLevel, "warning");

    const sim::SimParse defaults = Parse({});
    ASSERT_EQ(defaults.exitCode, -1);
    EXPECT_EQ(defaults.options.levels, 1);
    EXPECT_FALSE(defaults.options.json);
}

// Each row pairs one bad command line with text its message has to contain. That text is the
// option's name, except for --log-level, where it is the rejected value itself. Both 0 and 1 are
// refused as a frame time, while 0.02 passes in the test above.
TEST(SimOptionsTest, BadArgumentsStopWithStatus2AndSayWhy) {
    const struct {
        std::vector<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--levels", "0"}, "--levels"},
        {{"--levels", "many"}, "--levels"},
        {{"--max-seconds", "0"}, "--max-seconds"},
        {{"--frame-time", "0"}, "--frame-time"},
        {{"--frame-time", "1"}, "--frame-time"},
        {{"--log-level", "loud"}, "loud"},
        {{"--seed", "-3"}, "--seed"},
        {{"--bogus"}, "--bogus"},
    };
    for (const auto& c : cases) {
        const sim::SimParse p = Parse(c.args);
        EXPECT_EQ(p.exitCode, 2) << c.args[0];
        EXPECT_NE(p.message.find(c.mentions), std::string::npos) << p.message;
    }
    // Asking for help also ends the program before a run, but as a success.
    EXPECT_EQ(Parse({"--help"}).exitCode, 0);
}

// The rows cover the ways the wording varies: a failure leaves out the eaten count and shows its
// cause only when there is one, and a timeout says "after" instead of "in". Seconds are cut to one
// decimal, so 31.46 reads 31.5, and 8.25, an exact tie in binary, goes to the even digit and reads
// 8.2.
TEST(SimLinesTest, OneLinePerLevelAndTheSummary) {
    const struct {
        sim::LevelResult result;
        const char* line;
    } cases[] = {
        {{"Level2", Outcome::Success, "", 31.46, 7, 7}, "Level2: success in 31.5 s, 7/7 eaten"},
        {{"Level3", Outcome::Fail, "poison", 12.0, 2, 8}, "Level3: fail (poison) in 12.0 s"},
        {{"Level3", Outcome::Fail, "", 3.0, 0, 8}, "Level3: fail in 3.0 s"},
        {{"Level1", Outcome::Escaped, "", 8.25, 2, 5}, "Level1: escaped in 8.2 s, 2/5 eaten"},
        {{"Level4", Outcome::Timeout, "", 180.0, 6, 10}, "Level4: timeout after 180.0 s, 6/10 eaten"},
    };
    // The same five results feed the summary, which has to count them by outcome: one success, two
    // fails, one escaped and one timeout make 5.
    sim::SimReport report;
    for (const auto& c : cases) {
        EXPECT_EQ(sim::FormatLevelLine(c.result), c.line);
        report.levels.push_back(c.result);
    }
    report.frames = 1234;
    report.wallSeconds = 0.456;
    EXPECT_EQ(sim::FormatSummaryLine(report),
              "levels: 5, success: 1, fail: 2, escaped: 1, timeout: 1, frames: 1234, wall: 0.5 s");
    const nlohmann::json j = nlohmann::json::parse(sim::FormatLevelJson(cases[1].result));
    EXPECT_EQ(j["scene"], "Level3");
    EXPECT_EQ(j["outcome"], "fail");
    EXPECT_EQ(j["cause"], "poison");
}

class SimRunTest : public e2e::E2eTest {};

TEST_F(SimRunTest, MissingAssetsStopWithStatus2) {
    sim::SimOptions options;
    options.assetsDir = data.str();  // no build.json here
    options.dataDir = data.str();
    sim::SimReport report;
    std::ostringstream out, err;
    // The status is the same 2 that bad arguments give. The message goes to err and names the
    // folder, and out stays empty, so a reader of the output never meets a partial result.
    EXPECT_EQ(sim::RunSim(options, report, out, err), 2);
    EXPECT_NE(err.str().find(data.str()), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
}

// Five wins in a row from a fresh data folder count five levels advanced and
// point the record past the tutorial, which the next pass steps over.
TEST_F(SimRunTest, FiveLevelsInARowThenTheNextPassSkipsTheTutorial) {
    sim::SimOptions options;
    options.assetsDir = assets;
    options.dataDir = data.str();
    options.levels = 5;
    // The checks below need five wins out of five, so the seed is pinned here and not left to the
    // default.
    options.seed = 1;
    sim::SimReport report;
    std::ostringstream out, err;
    ASSERT_EQ(sim::RunSim(options, report, out, err), 0) << err.str();

    const auto lines = Lines(out.str());
    // Five level lines and the summary. This has to be an ASSERT, since the code below indexes
    // lines up to 5.
    ASSERT_EQ(lines.size(), 6u) << out.str();
    const char* scenes[] = {"TutorialLevel0", "Level1", "Level2", "Level3", "Level4"};
    for (int i = 0; i < 5; ++i) {
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The time and the eaten count after the prefix stay unchecked.
        EXPECT_EQ(lines[i].rfind(std::string(scenes[i]) + ": success in ", 0), 0u) << lines[i];
        EXPECT_EQ(report.levels[i].scene, scenes[i]);
    }
    EXPECT_EQ(lines[5].rfind("levels: 5, success: 5, fail: 0, escaped: 0, timeout: 0, frames: ", 0), 0u) << lines[5];
    EXPECT_GT(report.frames, 0);
    const e2e::LevelRecord record = e2e::ReadLevelRecord(data.path());
    // The two numbers part ways here: fake counts all five levels advanced, while current is 1,
    // the place of Level1 in the scenes list above, and not 0, the tutorial's.
    EXPECT_EQ(record.fake, 5);
    EXPECT_EQ(record.current, 1);

    // The next pass goes on from the stored record: Level1, not the tutorial.
    options.levels = 1;
    // The options still name the same data folder, which is what carries the record over. A fresh
    // folder would start at the tutorial again.
    options.json = true;
    sim::SimReport next;
    std::ostringstream out2, err2;
    ASSERT_EQ(sim::RunSim(options, next, out2, err2), 0) << err2.str();
    const auto jsonLines = Lines(out2.str());
    // With json set, each line is a complete object of its own, the level first and the summary
    // last, so they are parsed one by one.
    ASSERT_EQ(jsonLines.size(), 2u) << out2.str();
    const nlohmann::json level = nlohmann::json::parse(jsonLines[0]);
    EXPECT_EQ(level["scene"], "Level1");
    const nlohmann::json summary = nlohmann::json::parse(jsonLines[1]);
    // The summary covers this run only: 1, not 6.
    EXPECT_EQ(summary["levels"], 1);
    EXPECT_EQ(summary["dataDir"], data.str());
}

}  // namespace
