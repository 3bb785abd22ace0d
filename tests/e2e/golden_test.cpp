// A seeded five-level run plays exactly as recorded: the same level lines,
// the same number of frames and the same state every two seconds of game
// time. Speed work on the engine must leave all of it unchanged; the files
// in golden/ are updated only together with a change of behaviour that is
// meant, and the commit says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "e2e_fixture.h"
#include "tools/snakehunt-sim/lib/sim.h"

namespace {

const std::filesystem::path kGolden = std::filesystem::path(__FILE__).parent_path() / "golden";

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The run's output without the wall time, which varies from run to run.
std::string WithoutWallTime(const std::string& out) {
    return std::regex_replace(out, std::regex(", wall: [0-9.]+ s\n"), "\n");
}

class GoldenRunTest : public e2e::E2eTest {};

TEST_F(GoldenRunTest, FiveLevelsWithSeed1PlayAsRecorded) {
    const std::string expectedLines = ReadFile(kGolden / "sim-levels5-seed1.txt");
    const std::string expectedTrace = ReadFile(kGolden / "sim-levels5-seed1-trace2s.txt");
    ASSERT_FALSE(expectedLines.empty()) << "missing golden file in " << kGolden;
    ASSERT_FALSE(expectedTrace.empty()) << "missing golden file in " << kGolden;

    sim::SimOptions options;
    options.assetsDir = assets;
    options.dataDir = data.str();
    options.levels = 5;
    options.seed = 1;
    options.trace = 2.0;
    sim::SimReport report;
    std::ostringstream out, err;
    ASSERT_EQ(sim::RunSim(options, report, out, err), 0) << err.str();
    EXPECT_EQ(WithoutWallTime(out.str()), expectedLines);
    EXPECT_EQ(err.str(), expectedTrace);
}

}  // namespace
