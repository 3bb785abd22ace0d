// The fire demo scene (assets/Scenes/FireDemo.json) headless: what a burning
// fire costs the frame loop, and what its set-up costs.
//
//   BM_FireDemoFrame      one engine frame (1/60 s) of the burning demo: the
//                         extinguisher's ray and cooling every physics step,
//                         flames at 4 Hz, smoke and sound at 1 Hz, particles,
//                         the spread interval waking the worker (whose tick
//                         runs on its own thread). Counters: burning cells,
//                         live particles.
//   BM_FireDemoGridBuild  from loading the scene to the fire burning, grid
//                         build included (no grid file: a fresh data folder
//                         each time), in real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "app/options.h"
#include "engine/core/core.h"
#include "engine/data/scene_file.h"
#include "engine/media/media.h"
#include "fire/fire_component.h"
#include "fire/fire_grid.h"

namespace {

namespace fs = std::filesystem;

struct Demo {
    fs::path data;
    std::unique_ptr<eng::Engine> engine;
    tev::TevFireCreator* fire = nullptr;
    bool started = false;

    Demo() {
        eng::Log::SetStderrEnabled(false);
        std::random_device rd;
        data = fs::temp_directory_path() / ("snakehunt-bench-fire-" + std::to_string(rd()));
        eng::EngineConfig config;
        config.assetsDir = app::ResolveAssetsDir("", "/proc/self/exe");
        config.dataDir = data;
        engine = std::make_unique<eng::Engine>(config);
        eng::InstallDataModule(*engine);
        eng::Random::InitState(1);
        engine->SetBuildScenes({"Scenes/FireDemo.json"});
        engine->LoadSceneNow(0, eng::LoadSceneMode::Single);
        fire = eng::Object::FindObjectOfType<tev::TevFireCreator>();
        if (fire) fire->OnGridCreated().Add([this] { started = true; });
    }
    ~Demo() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    // Steps until the fire burns (the build runs on a thread: give it time).
    bool Start() {
        for (int i = 0; i < 5000 && fire && !started; ++i) {
            engine->Step(1.0f / 60.0f);
            if (eng::Time::time() > 1.0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return started;
    }
    int Burning() const {
        const tev::TevGridInfo* g = fire->Grid();
        std::lock_guard<std::recursive_mutex> lock(g->CellLock());
        int n = 0;
        for (int c : g->FlammableIndexes()) n += g->HitPoint()[static_cast<std::size_t>(c)] <= 0.0f ? 1 : 0;
        return n;
    }
    int Particles() const {
        int n = 0;
        for (auto* ps : eng::Object::FindObjectsOfType<eng::ParticleSystem>()) n += ps->particleCount();
        return n;
    }
};

void BM_FireDemoFrame(benchmark::State& state) {
    Demo demo;
    if (!demo.Start()) {
        state.SkipWithError("the fire demo did not start");
        return;
    }
    // Let it burn for four seconds of game time first.
    for (int i = 0; i < 240; ++i) {
        demo.engine->Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (auto _ : state) demo.engine->Step(1.0f / 60.0f);
    state.counters["burning_cells"] = demo.Burning();
    state.counters["particles"] = demo.Particles();
}
BENCHMARK(BM_FireDemoFrame)->Unit(benchmark::kMicrosecond);

void BM_FireDemoGridBuild(benchmark::State& state) {
    for (auto _ : state) {
        Demo demo;
        if (!demo.Start()) {
            state.SkipWithError("the fire demo did not start");
            return;
        }
        state.PauseTiming();
        demo.engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FireDemoGridBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
