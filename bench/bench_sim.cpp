// A simulated level run: the real boot scene and a shipped level played to
// its end by the autopilot, headless, at the game's 60 frames per second.
// The counter "frames" is the rate of simulated frames per wall second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "tools/snakehunt-sim/lib/session.h"

namespace {

std::filesystem::path FreshDataDir(int level) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("snakehunt-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "prefs.json") << R"({"LevelInfo": {"string": "{\"CurrentLevelIndex\":)" << level
                                      << R"(,\"FakeLevelIndex\":)" << level << R"(}"}})";
    return dir;
}

void BM_PlayLevel(benchmark::State& state) {
    eng::Log::SetMinLevel(eng::LogLevel::Error);
    const std::string assets = app::ResolveAssetsDir("", "/proc/self/exe");
    const int level = static_cast<int>(state.range(0));
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = FreshDataDir(level);
        sim::SessionConfig config;
        config.assetsDir = assets;
        config.dataDir = dir.string();
        auto session = std::make_unique<sim::Session>(config);
        std::string error;
        if (!session->Boot(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();
        session->StepUntil([&] { return !session->watch().results().empty(); }, 300.0);
        frames += session->frames();
        state.PauseTiming();
        session.reset();
        eng::Preferences::ResetForTest();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PlayLevel)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
