// Fire simulation costs, fast forms beside the literal reference (tests/fire).
//
//   FireTick/fast|literal/<cells>/<percent burning>
//       one spread tick from the same start state: a 2-cells-per-unit grid of
//       32k (40x20x40), 400k (100x40x100) or 2.4M (200x60x200) cells whose
//       flammable cells are the shells of box buildings (about 13 % of the
//       cells, one mesh each), the given share of them burning (hit point
//       -25), and 10 % of all cells smoky (smoke in 0..4)
//   FireExtract/fast|literal/<triangles>
//       the grid build of random small triangles (up to 2 units across) in a
//       50 x 20 x 50 unit box (a 100 x 40 x 100 grid), 10 meshes;
//       ns_per_sample = build time / (triangles * 5050)
//   FireMainThreadWait/<cells>
//       2 s of a simulated main loop with the spreader ticking back to back on
//       the 10 % burning grid: cooling at 50 Hz (the extinguisher, range 7)
//       and reads at 4 Hz (the fire visuals' pass over the flammable cells and
//       the burn amounts); max_wait_ms = the longest any of these waited for
//       the grid's lock (cooling: the whole call)
//   FireGridFile/write|read/<cells>
//       the grid file of the 400k grid; MB_per_s in file megabytes
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "fire/fire_spreader.h"
#include "fire/grid_extraction.h"
#include "fire/grid_files.h"
#include "tests/fire/fire_literal.h"

namespace {

using tev::TevGridInfo;
using tev::Vector3;

struct Dims {
    int x, y, z;
};

Dims DimsFor(long long cells) {
    if (cells <= 32000) return {40, 20, 40};
    if (cells <= 400000) return {100, 40, 100};
    return {200, 60, 200};
}

// The benchmark grid (see the top of the file), seeded.
TevGridInfo BenchGrid(long long cells, int percentBurning) {
    const Dims d = DimsFor(cells);
    TevGridInfo g;
    g.InitializeDimensions(d.x, d.y, d.z);
    const std::size_t n = g.CellCount();
    g.SetCellSize({0.5f, 0.5f, 0.5f});
    g.SetResolution(0.5f);
    g.SetMaxs({0.5f * (d.x - 1), 0.5f * (d.y - 1), 0.5f * (d.z - 1)});
    g.SetMaxsMinsDif(g.Maxs());
    std::vector<std::uint8_t> flammable(n, 0);
    std::vector<int> owner(n, -1);
    // Buildings of 10 x (y / 2) x 10 cells every 14 cells, their shells flammable.
    int mesh = 0;
    const int height = d.y / 2;
    for (int bx = 2; bx + 10 <= d.x; bx += 14) {
        for (int bz = 2; bz + 10 <= d.z; bz += 14, ++mesh) {
            for (int z = bz; z < bz + 10; ++z)
                for (int y = 0; y < height; ++y)
                    for (int x = bx; x < bx + 10; ++x) {
                        const bool shell = x == bx || x == bx + 9 || z == bz || z == bz + 9 || y == height - 1;
                        if (!shell) continue;
                        const int i = g.IndexOf(x, y, z);
                        flammable[i] = 1;
                        owner[i] = mesh;
                    }
        }
    }
    g.SetFlammable(flammable);
    g.SetHitPoint(std::vector<float>(n, 50.0f));
    g.SetLifeTime(std::vector<float>(n, 100.0f));
    std::vector<Vector3> positions(n);
    for (int i = 0; i < static_cast<int>(n); ++i) {
        int x, y, z;
        g.GetDimensionIndexes(i, x, y, z);
        positions[i] = Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * 0.5f;
    }
    g.SetPositions(std::move(positions));
    g.EndInitialization();
    for (int i : g.FlammableIndexes()) g.MeshToNodeMapping().GetOrAdd(owner[i]).push_back(i);

    std::mt19937 rng(20270101);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> hp = g.HitPoint(), smoke(n, 0.0f);
    for (int i : g.FlammableIndexes())
        if (u(rng) * 100.0f < static_cast<float>(percentBurning)) hp[i] = -25.0f;
    for (std::size_t i = 0; i < n; ++i)
        if (u(rng) < 0.1f) smoke[i] = 4.0f * u(rng);
    g.SetHitPoint(std::move(hp));
    g.SetSmoke(std::move(smoke));
    return g;
}

void CopyCells(const tev::TevGridCells& from, tev::TevGridCells& to) {
    to.hitPoint = from.hitPoint;
    to.lifeTime = from.lifeTime;
    to.smoke = from.smoke;
    to.borderEmit = from.borderEmit;
    to.meshBurnAmount = from.meshBurnAmount;
}

void BM_FireTickFast(benchmark::State& state) {
    const TevGridInfo start = BenchGrid(state.range(0), static_cast<int>(state.range(1)));
    tev::TevSpreadTick tick(start);
    tev::TevGridCells cells;
    std::mt19937 random(1);
    for (auto _ : state) {
        state.PauseTiming();
        CopyCells(start.Cells(), cells);
        random.seed(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tick.Run(cells, random, 0.4f));
    }
    state.counters["cells"] = static_cast<double>(start.CellCount());
}

void BM_FireTickLiteral(benchmark::State& state) {
    const TevGridInfo start = BenchGrid(state.range(0), static_cast<int>(state.range(1)));
    TevGridInfo grid = start;
    fire_literal::LiteralSpreader literal(grid);
    std::mt19937 random(1);
    for (auto _ : state) {
        state.PauseTiming();
        CopyCells(start.Cells(), grid.Cells());
        random.seed(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(literal.Tick(random, 0.4f));
    }
    state.counters["cells"] = static_cast<double>(start.CellCount());
}

void TickArgs(benchmark::internal::Benchmark* b) {
    for (long long cells : {32000LL, 400000LL, 2400000LL}) {
        for (int percent : {0, 10, 100}) b->Args({cells, percent});
    }
    b->Unit(benchmark::kMillisecond);
}

// No iteration counts are fixed (they would change the names): a literal tick
// of a second runs once, under the default minimum time.
BENCHMARK(BM_FireTickFast)->Name("FireTick/fast")->Apply(TickArgs);
BENCHMARK(BM_FireTickLiteral)->Name("FireTick/literal")->Apply(TickArgs);

// ---- extraction ------------------------------------------------------------------

struct Meshes {
    std::vector<std::vector<Vector3>> vertices;
    std::vector<std::vector<int>> triangles;
};

Meshes RandomMeshes(int triangles) {
    constexpr int kMeshes = 10;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0.0f, 50.0f), y(0.0f, 20.0f), off(-1.0f, 1.0f);
    Meshes m;
    m.vertices.resize(kMeshes);
    m.triangles.resize(kMeshes);
    // Corners of the box, so every size gets the same grid.
    m.vertices[0] = {{0, 0, 0}, {50, 20, 50}};
    for (int t = 0; t < triangles; ++t) {
        const int k = t % kMeshes;
        const Vector3 c{x(rng), y(rng), x(rng)};
        for (int j = 0; j < 3; ++j) {
            const Vector3 v = c + Vector3{off(rng), off(rng), off(rng)};
            m.vertices[k].push_back(
                {std::clamp(v.x, 0.0f, 50.0f), std::clamp(v.y, 0.0f, 20.0f), std::clamp(v.z, 0.0f, 50.0f)});
            m.triangles[k].push_back(static_cast<int>(m.vertices[k].size()) - 1);
        }
    }
    return m;
}

template <bool kLiteral>
void BM_FireExtract(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    const Meshes m = RandomMeshes(triangles);
    const Vector3 counts = tev::TevMeshGridExtractor::CellCountsFor(m.vertices);
    double seconds = 0.0;
    std::size_t cells = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TevGridInfo g = kLiteral
                            ? fire_literal::LiteralGenerateGrid(m.vertices, m.triangles, counts, 0.5f)
                            : tev::TevMeshGridExtractor::GenerateGrid(m.vertices, m.triangles, {}, {}, counts, 0.5f);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += s;
        cells = g.CellCount();
        benchmark::DoNotOptimize(g);
    }
    const double samples = static_cast<double>(state.iterations()) * triangles * 5050.0;
    state.counters["ns_per_sample"] = seconds * 1e9 / samples;
    state.counters["cells"] = static_cast<double>(cells);
}

BENCHMARK(BM_FireExtract<false>)
    ->Name("FireExtract/fast")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// The literal build searches each mesh's list for every sample: 1k triangles only.
BENCHMARK(BM_FireExtract<true>)->Name("FireExtract/literal")->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- main-thread waits -----------------------------------------------------------

void BM_FireMainThreadWait(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto grid = std::make_shared<TevGridInfo>(BenchGrid(state.range(0), 10));
        tev::TevFireSpreader spreader(grid, 1);
        spreader.SetHitDelta(0.4f);
        spreader.Start();
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> ux(0.0f, grid->Maxs().x), uy(0.0f, grid->Maxs().y),
            uz(0.0f, grid->Maxs().z);
        double maxWait = 0.0, coolWait = 0.0, readWait = 0.0;
        long long cools = 0, reads = 0;
        const auto begin = Clock::now();
        auto nextCool = begin, nextRead = begin;
        double sink = 0.0;
        while (Clock::now() - begin < std::chrono::seconds(2)) {
            // Keep the worker ticking back to back.
            if (spreader.IsRunning()) spreader.Update({0, 0.75f, 0}, 1000.0f);
            const auto now = Clock::now();
            if (now >= nextCool) {
                const Vector3 p{ux(rng), uy(rng), uz(rng)};
                const auto t0 = Clock::now();
                grid->CoolWorldPosition(p, 0.15f, 7);
                const double w = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                coolWait = std::max(coolWait, w);
                ++cools;
                nextCool += std::chrono::milliseconds(20);
            }
            if (now >= nextRead) {
                const auto t0 = Clock::now();
                std::unique_lock<std::recursive_mutex> lock(grid->CellLock());
                const double w = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                readWait = std::max(readWait, w);
                for (int i : grid->FlammableIndexes())
                    if (grid->HitPoint()[i] <= 0.0f) sink += grid->GetCachedPositionAt(i).x;
                for (float b : grid->MeshBurnAmount()) sink += b;
                lock.unlock();
                ++reads;
                nextRead += std::chrono::milliseconds(250);
            }
            // A main loop is busy between its events (and the benchmark then
            // counts its 2 s as its own time, running it once).
            while (Clock::now() < std::min(nextCool, nextRead)) std::this_thread::yield();
        }
        maxWait = std::max(coolWait, readWait);
        benchmark::DoNotOptimize(sink);
        spreader.Stop();
        state.counters["max_wait_ms"] = maxWait;
        state.counters["max_cool_ms"] = coolWait;
        state.counters["max_read_wait_ms"] = readWait;
        state.counters["ticks"] = static_cast<double>(spreader.TicksFinished());
        state.counters["cools"] = static_cast<double>(cools);
        state.counters["reads"] = static_cast<double>(reads);
    }
}

BENCHMARK(BM_FireMainThreadWait)->Name("FireMainThreadWait")->Arg(400000)->Arg(2400000)->Unit(benchmark::kMillisecond);

// ---- grid files ------------------------------------------------------------------

struct FileBench {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fire-bench-" + std::to_string(::getpid()));
    std::unique_ptr<eng::Engine> engine;
    std::shared_ptr<tev::TevPersistentGridInfoJsonFileInfo> where;

    FileBench() {
        eng::Log::SetStderrEnabled(false);
        eng::EngineConfig c;
        c.dataDir = dir;
        engine = std::make_unique<eng::Engine>(c);
        where = std::make_shared<tev::TevPersistentGridInfoJsonFileInfo>("Bench");
    }
    ~FileBench() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_FireGridFileWrite(benchmark::State& state) {
    FileBench f;
    const TevGridInfo g = BenchGrid(state.range(0), 10);
    tev::TevGridInfoJsonWriter writer(f.where);
    for (auto _ : state) writer.Write(g);
    const double mb = static_cast<double>(std::filesystem::file_size(f.where->GetFullPath())) / 1e6;
    state.counters["MB_per_s"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = mb;
}

void BM_FireGridFileRead(benchmark::State& state) {
    FileBench f;
    tev::TevGridInfoJsonWriter(f.where).Write(BenchGrid(state.range(0), 10));
    tev::TevGridInfoJsonReader reader(f.where);
    for (auto _ : state) benchmark::DoNotOptimize(reader.Read());
    const double mb = static_cast<double>(std::filesystem::file_size(f.where->GetFullPath())) / 1e6;
    state.counters["MB_per_s"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = mb;
}

BENCHMARK(BM_FireGridFileWrite)->Name("FireGridFile/write")->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FireGridFileRead)->Name("FireGridFile/read")->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
