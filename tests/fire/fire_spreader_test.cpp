// The spread tick (its cases and its equality with the literal reference) and
// the spread worker (signals, stopping, failures, and main-thread edits and
// reads during ticks).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "fire/fire_spreader.h"
#include "tests/fire/fire_literal.h"
#include "tests/fire/fire_test_grids.h"

namespace {

using fire_test::MakeGrid;
using fire_test::MakeRandomGrid;
using fire_test::RandomGridShape;
using tev::TevFireSpreader;
using tev::TevGridInfo;
using tev::TevSpreadTick;

// Runs one fast tick on `grid`'s own cells.
bool FastTick(TevGridInfo& grid, std::mt19937& random, float hitDelta) {
    TevSpreadTick tick(grid);
    return tick.Run(grid.Cells(), random, hitDelta);
}

template <class T>
::testing::AssertionResult SameArray(const char* what, const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << what << " lengths " << a.size() << " vs " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return ::testing::AssertionFailure() << what << "[" << i << "] " << +a[i] << " vs " << +b[i];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameCells(const TevGridInfo& a, const TevGridInfo& b) {
    for (auto r : {SameArray("hitPoint", a.HitPoint(), b.HitPoint()), SameArray("lifeTime", a.LifeTime(), b.LifeTime()),
                   SameArray("smoke", a.Smoke(), b.Smoke()), SameArray("borderEmit", a.BorderEmit(), b.BorderEmit()),
                   SameArray("meshBurnAmount", a.MeshBurnAmount(), b.MeshBurnAmount())})
        if (!r) return r;
    return ::testing::AssertionSuccess();
}

// Waits (up to 10 s) until `done` holds.
template <class F>
bool WaitFor(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Holds the worker inside its next tick until released.
struct TickGate {
    std::mutex mutex;
    std::condition_variable cv;
    bool armed = false, inside = false, open = false;
    void Hook() {
        std::unique_lock<std::mutex> lock(mutex);
        if (!armed) return;
        inside = true;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
        armed = inside = open = false;
    }
    void Arm() {
        std::lock_guard<std::mutex> lock(mutex);
        armed = true;
    }
    void WaitInside() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return inside; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
};

// ---- the tick ------------------------------------------------------------------

TEST(SpreadTick, WithoutBurningCellsOnlySmokeMovesAndTheFireIsOut) {
    TevGridInfo g = MakeRandomGrid(3, {.burning = 0.0, .lowHit = 0.0});
    const TevGridInfo before = g;
    std::mt19937 random(1);
    EXPECT_FALSE(FastTick(g, random, 0.4f));
    EXPECT_TRUE(SameArray("hitPoint", g.HitPoint(), before.HitPoint()));
    EXPECT_TRUE(SameArray("lifeTime", g.LifeTime(), before.LifeTime()));
    EXPECT_FALSE(SameArray("smoke", g.Smoke(), before.Smoke()));
}

TEST(SpreadTick, OneBurningCellDamagesEachOfItsNeighbourhoodOnceAndAddsSmoke) {
    TevGridInfo g = MakeGrid(3, 3, 3, true);
    const int centre = g.IndexOf(1, 1, 1);
    g.SetHitPointAt(centre, -25.0f);
    std::mt19937 random(7);
    EXPECT_TRUE(FastTick(g, random, 0.4f));
    for (int i = 0; i < 27; ++i) {
        const float start = i == centre ? -25.0f : 50.0f;
        const float damage = start - g.HitPoint()[i];
        EXPECT_GE(damage, 0.0f) << i;
        EXPECT_LE(damage, 1.196f + 1e-5f) << i;
        EXPECT_NEAR(100.0f - g.LifeTime()[i], damage, 1e-4f) << i;  // the same step
        EXPECT_EQ(g.Smoke()[i], 0.25f) << i;
    }
}

TEST(SpreadTick, HitPointFloorLifeTimeRangeAndDamageBelowTheFloor) {
    TevGridInfo g = MakeGrid(3, 1, 1, true);
    g.SetHitPoint({-30.0f, 50.0f, 50.0f});
    g.SetLifeTime({100.0f, 0.1f, 150.0f});
    std::mt19937 random(11);
    TevSpreadTick tick(g);
    for (int t = 0; t < 20; ++t) tick.Run(g.Cells(), random, 0.5f);
    EXPECT_EQ(g.HitPoint()[0], -30.0f);  // at the floor: no more hit point lost
    EXPECT_LT(g.LifeTime()[0], 100.0f);  // but fuel still burns
    EXPECT_LT(g.HitPoint()[1], 50.0f);   // and it still damages its neighbour
    EXPECT_EQ(g.LifeTime()[1], 0.0f);    // fuel stops at 0
    EXPECT_EQ(g.HitPoint()[2], 50.0f);   // out of reach
    EXPECT_EQ(g.LifeTime()[2], 150.0f);

    TevGridInfo h = MakeGrid(2, 1, 1, true);
    h.SetHitPoint({-25.0f, 50.0f});
    h.SetLifeTime({100.0f, 150.0f});
    std::mt19937 r2(5);
    TevSpreadTick(h).Run(h.Cells(), r2, 0.5f);
    EXPECT_LE(h.LifeTime()[1], 100.0f);  // clamped into 0..100 when damaged
}

TEST(SpreadTick, SmokeEvensOutOverAirAndVentsThroughTheBorder) {
    // 2 x 2 x 1 air cells, 4 in one: 1 everywhere; every cell is a border cell
    // at exactly 1.0, so nothing vents.
    TevGridInfo g = MakeGrid(2, 2, 1);
    g.SetSmoke({4.0f, 0.0f, 0.0f, 0.0f});
    std::mt19937 random(1);
    EXPECT_FALSE(FastTick(g, random, 0.4f));
    EXPECT_EQ(g.Smoke(), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(g.BorderEmit(), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    struct Case {
        float smoke;
        int x, y, z;
        float after;
        bool vents;
    };
    for (const Case& c : {Case{1.2f, 0, 1, 1, 0.95f, true}, Case{1.0f, 0, 1, 1, 1.0f, false},
                          Case{3.0f, 1, 0, 1, 3.0f, false}, Case{2.0f, 1, 2, 1, 1.75f, true}}) {
        // Every other cell flammable, so the smoke stays in its cell.
        TevGridInfo b = MakeGrid(3, 3, 3, true);
        const int i = b.IndexOf(c.x, c.y, c.z);
        b.SetSmoke([&] {
            std::vector<float> s(27, 0.0f);
            s[i] = c.smoke;
            return s;
        }());
        std::mt19937 r(1);
        FastTick(b, r, 0.4f);
        EXPECT_FLOAT_EQ(b.Smoke()[i], c.after) << c.smoke << " at " << c.x << c.y << c.z;
        EXPECT_EQ(b.BorderEmit()[i] != 0, c.vents) << c.smoke << " at " << c.x << c.y << c.z;
    }
}

TEST(SpreadTick, BurnAmountFollowsTheMeshesFuel) {
    struct Case {
        std::vector<float> life;
        float burn;
    };
    for (const Case& c :
         {Case{{100, 100, 100, 100}, 0.0f}, Case{{0, 0, 0, 0}, 1.0f}, Case{{50, 50, 100, 100}, 0.25f}}) {
        TevGridInfo g = MakeGrid(4, 1, 1, true);
        g.SetLifeTime(c.life);
        g.MeshToNodeMapping().GetOrAdd(1) = {0, 1, 2, 3};
        g.MeshToNodeMapping().GetOrAdd(9) = {0};  // beyond meshBurnAmount's 4 entries: skipped
        g.MeshToNodeMapping().GetOrAdd(2);        // no cells (a grid file may say so)
        g.SetMeshBurnAmount({0.0f, 0.0f, 0.5f, 0.0f});
        std::mt19937 random(1);
        FastTick(g, random, 0.4f);
        EXPECT_EQ(g.MeshBurnAmount()[1], c.burn);
        EXPECT_EQ(g.MeshBurnAmount()[0], 0.0f);
        EXPECT_EQ(g.MeshBurnAmount()[2], 0.0f) << "a mesh with no cells burns 0, not 0 / 0";
    }
}

TEST(SpreadTick, EqualsTheLiteralTickCellForCellOnRandomGrids) {
    const RandomGridShape shapes[] = {
        {},
        {.xl = 1, .yl = 5, .zl = 4},
        {.xl = 6, .yl = 1, .zl = 1},
        {.xl = 9, .yl = 9, .zl = 9, .flammable = 0.6, .burning = 0.5, .smoky = 0.5},
        {.xl = 17, .yl = 3, .zl = 11, .flammable = 0.1, .burning = 1.0, .smoky = 0.9, .lowHit = 0.3},
        {.xl = 20, .yl = 10, .zl = 20, .flammable = 0.25, .burning = 0.1, .smoky = 0.1},
        {.xl = 2, .yl = 2, .zl = 2, .flammable = 0.0, .smoky = 1.0},
        // Mostly air: long runs of cells evening out their whole box.
        {.xl = 24, .yl = 9, .zl = 13, .flammable = 0.01, .burning = 0.5, .smoky = 0.3, .lowHit = 0.01},
        {.xl = 16, .yl = 6, .zl = 7, .flammable = 0.0, .smoky = 0.05, .lowHit = 0.0, .spentFuel = 0.0},
        // Sums that do not come out exact in double precision.
        {.xl = 14, .yl = 8, .zl = 9, .flammable = 0.02, .smoky = 0.5, .extremeSmoke = 0.3},
        {.xl = 10, .yl = 10, .zl = 10, .flammable = 0.3, .smoky = 0.6, .extremeSmoke = 0.05},
    };
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        for (const RandomGridShape& shape : shapes) {
            TevGridInfo literal = MakeRandomGrid(seed * 101, shape);
            TevGridInfo fast = literal;
            fire_literal::LiteralSpreader reference(literal);
            TevSpreadTick tick(fast);
            std::mt19937 r1(seed), r2(seed);
            const float hitDelta = 0.3f + 0.05f * static_cast<float>(seed);
            for (int t = 0; t < 5; ++t) {
                const bool a = reference.Tick(r1, hitDelta);
                const bool b = tick.Run(fast.Cells(), r2, hitDelta);
                ASSERT_EQ(a, b) << "seed " << seed << " tick " << t;
                ASSERT_TRUE(SameCells(literal, fast))
                    << "seed " << seed << " " << shape.xl << "x" << shape.yl << "x" << shape.zl << " tick " << t;
            }
        }
    }
}

// A cell inside open air sums 18 equal values and then its third column.
// Here the column holds -1e30 and then 1e30: in the order as written the
// small part is lost to the first and the sum is 0; added up apart the two
// cancel and it is not. No cell of the rows before (y 1, z 1) is smoky (-1e30
// is not), and 1e30 lies in a later row, so nothing evens either of them out
// before that row's third cell.
TEST(SpreadTick, EqualsTheLiteralTickWhereTheOrderOfAdditionDecidesTheSum) {
    TevGridInfo literal = MakeGrid(5, 3, 3);
    std::vector<float> smoke(literal.CellCount(), 0.0f);
    smoke[literal.IndexOf(1, 1, 1)] = 1.0f;
    smoke[literal.IndexOf(3, 0, 0)] = -1e30f;
    smoke[literal.IndexOf(3, 2, 2)] = 1e30f;
    literal.SetSmoke(smoke);
    TevGridInfo fast = literal;
    fire_literal::LiteralSpreader reference(literal);
    TevSpreadTick tick(fast);
    std::mt19937 r1(1), r2(1);
    EXPECT_EQ(reference.Tick(r1, 0.4f), tick.Run(fast.Cells(), r2, 0.4f));
    EXPECT_TRUE(SameCells(literal, fast));
}

// ---- the worker ----------------------------------------------------------------

TEST(FireSpreader, WorkerTicksEqualTheLiteralTicksWithTheSameSeed) {
    const RandomGridShape shape{.xl = 15, .yl = 6, .zl = 13, .burning = 0.3, .smoky = 0.3};
    TevGridInfo literal = MakeRandomGrid(42, shape);
    auto grid = std::make_shared<TevGridInfo>(literal);
    TevFireSpreader spreader(grid, 1234);
    spreader.SetHitDelta(0.4f);
    spreader.Start();
    fire_literal::LiteralSpreader reference(literal);
    std::mt19937 random(1234);
    for (int t = 1; t <= 4; ++t) {
        spreader.Update({0, 0.75f, 0}, 1000.0f);
        ASSERT_TRUE(WaitFor([&] { return spreader.TicksFinished() == static_cast<std::uint64_t>(t); }));
        const bool burning = reference.Tick(random, 0.4f);
        std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
        ASSERT_TRUE(SameCells(literal, *grid)) << "tick " << t;
        EXPECT_EQ(spreader.IsFireExtinguished(), !burning);
    }
}

TEST(FireSpreader, MadeStoppedAndSignalled) {
    auto grid = std::make_shared<TevGridInfo>(MakeGrid(4, 4, 4, true));
    TevFireSpreader spreader(grid, 1);
    EXPECT_EQ(spreader.HitDelta(), 0.5f);
    EXPECT_FALSE(spreader.IsRunning());
    EXPECT_FALSE(spreader.IsFireExtinguished());
    EXPECT_EQ(TevFireSpreader::EmitAmount, 0.25f);
    // A signal before Start waits for the worker: the first tick runs at once.
    spreader.Update({}, 1000.0f);
    spreader.Start();
    EXPECT_TRUE(spreader.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return spreader.TicksFinished() == 1; }));
    EXPECT_TRUE(spreader.IsFireExtinguished());  // nothing burns
    spreader.Stop();
    ASSERT_TRUE(WaitFor([&] { return !spreader.IsRunning(); }));
    EXPECT_EQ(spreader.TicksFinished(), 1u);  // stopping runs no further tick
    spreader.Update({}, 1000.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(spreader.TicksFinished(), 1u);
}

TEST(FireSpreader, SignalsDuringATickCollapseIntoOneFurtherTick) {
    auto grid = std::make_shared<TevGridInfo>(MakeGrid(4, 4, 4, true));
    TevFireSpreader spreader(grid, 1);
    TickGate gate;
    spreader.SetTickStartedHook([&] { gate.Hook(); });
    spreader.Start();
    gate.Arm();
    spreader.Update({}, 1000.0f);
    gate.WaitInside();
    spreader.Update({}, 1000.0f);
    spreader.Update({}, 1000.0f);
    gate.Release();
    ASSERT_TRUE(WaitFor([&] { return spreader.TicksFinished() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(spreader.TicksFinished(), 2u);
}

TEST(FireSpreader, SpreadersAreSeededApart) {
    TevGridInfo base = MakeGrid(3, 3, 3, true);
    base.SetHitPointAt(13, -25.0f);
    auto a = std::make_shared<TevGridInfo>(base);
    auto b = std::make_shared<TevGridInfo>(base);
    TevFireSpreader sa(a), sb(b);
    sa.Start();
    sb.Start();
    sa.Update({}, 1000.0f);
    sb.Update({}, 1000.0f);
    ASSERT_TRUE(WaitFor([&] { return sa.TicksFinished() == 1 && sb.TicksFinished() == 1; }));
    std::scoped_lock lock(a->CellLock(), b->CellLock());
    EXPECT_NE(a->HitPoint(), b->HitPoint());
}

TEST(FireSpreader, AFailingPassIsLoggedEndsTheWorkerAndNeverReportsTheFireOut) {
    struct Case {
        const char* what;
        std::function<void(TevGridInfo&)> damage;
    };
    const Case cases[] = {
        {"cell pass", [](TevGridInfo& g) { g.SetSmoke(std::vector<float>(5, 0.0f)); }},
        {"border pass",
         [](TevGridInfo& g) {
             g.SetBorderIndexes({0, 64});
         }},
        {"burn pass",
         [](TevGridInfo& g) {
             g.MeshToNodeMapping().GetOrAdd(0) = {1, -3};
         }},
    };
    for (const Case& c : cases) {
        eng::ScopedLogCapture log;
        TevGridInfo g = MakeGrid(4, 4, 4, true);
        c.damage(g);
        auto grid = std::make_shared<TevGridInfo>(g);
        TevFireSpreader spreader(grid, 1);
        spreader.Start();
        spreader.Update({}, 1000.0f);
        ASSERT_TRUE(WaitFor([&] { return !spreader.IsRunning(); })) << c.what;
        EXPECT_FALSE(spreader.IsFireExtinguished()) << c.what;  // nothing burns, but the tick did not finish
        EXPECT_EQ((*log).Count(eng::LogLevel::Error), 1u) << c.what;
        EXPECT_TRUE((*log).Contains(eng::LogLevel::Error, "Fire spread stopped")) << c.what;
    }
}

TEST(FireSpreader, EditsDuringATickWaitNoTickAndActAsIfMadeRightAfterIt) {
    const RandomGridShape shape{.xl = 12, .yl = 5, .zl = 10, .burning = 0.2, .smoky = 0.2};
    TevGridInfo literal = MakeRandomGrid(9, shape);
    auto grid = std::make_shared<TevGridInfo>(literal);
    TevFireSpreader spreader(grid, 77);
    spreader.SetHitDelta(0.4f);
    TickGate gate;
    spreader.SetTickStartedHook([&] { gate.Hook(); });
    spreader.Start();

    gate.Arm();
    spreader.Update({}, 1000.0f);
    gate.WaitInside();
    // The worker is inside tick 1 and holds nothing: these return at once and
    // are seen at once by the main thread.
    grid->FireLocalPosition({3, 2, 3}, 1);
    grid->CoolWorldPosition({8, 1, 6}, 40.0f, 2);
    grid->SetBorderEmitAt(0, true);
    {
        std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
        EXPECT_EQ(grid->BorderEmit()[0], 1);
        EXPECT_EQ(spreader.TicksFinished(), 0u);
    }
    gate.Release();
    ASSERT_TRUE(WaitFor([&] { return spreader.TicksFinished() == 1; }));
    spreader.Update({}, 1000.0f);
    ASSERT_TRUE(WaitFor([&] { return spreader.TicksFinished() == 2; }));

    // The same as one lock held for each whole tick: tick 1, the edits, tick 2.
    fire_literal::LiteralSpreader reference(literal);
    std::mt19937 random(77);
    reference.Tick(random, 0.4f);
    literal.FireLocalPosition({3, 2, 3}, 1);
    literal.CoolWorldPosition({8, 1, 6}, 40.0f, 2);
    literal.SetBorderEmitAt(0, true);
    reference.Tick(random, 0.4f);
    std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
    EXPECT_TRUE(SameCells(literal, *grid));
}

// Under ThreadSanitizer this is the race test: ticks back to back while the
// main thread ignites, cools, clears flags and reads.
TEST(FireSpreader, TicksRaceWithMainThreadIgnitionCoolingAndReads) {
    auto grid = std::make_shared<TevGridInfo>(MakeRandomGrid(5, {.xl = 24, .yl = 8, .zl = 24}));
    auto spreader = std::make_unique<TevFireSpreader>(grid, 3);
    spreader->SetHitDelta(0.4f);
    spreader->Start();
    std::mt19937 random(8);
    std::uniform_real_distribution<float> coord(0.0f, 23.0f);
    double sum = 0.0;
    for (int step = 0; step < 400; ++step) {
        spreader->Update({0, 0.75f, 0}, 1000.0f);
        const tev::Vector3 p{coord(random), coord(random) / 3.0f, coord(random)};
        if (step % 3 == 0) grid->FireLocalPosition(p, 1);
        if (step % 3 == 1) grid->CoolWorldPosition(p, 0.15f, 7);
        if (step % 7 == 0) grid->SetBorderEmitAt(step % 50, false);
        sum += grid->CheckLocalPositionIsOnFire(p, 1) ? 1.0 : 0.0;
        {
            std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
            for (int i : grid->FlammableIndexes()) sum += grid->HitPoint()[i] <= 0.0f ? grid->Smoke()[i] : 0.0f;
            for (float m : grid->MeshBurnAmount()) sum += m;
        }
        (void)spreader->IsFireExtinguished();
        spreader->SetHitDelta(0.4f);
        if (step % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(spreader->TicksFinished(), 0u);
    spreader->Stop();
    spreader.reset();  // joins
    EXPECT_TRUE(std::isfinite(sum));
    // The grid is the main thread's alone again: edits apply directly.
    grid->SetHitPointAt(0, 1.0f);
    EXPECT_EQ(grid->HitPoint()[0], 1.0f);
}

}  // namespace
