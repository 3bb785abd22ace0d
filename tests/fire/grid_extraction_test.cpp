// Grid extraction: extents and cell counts, the rasterising of a few
// triangles, equality with the literal reference on random meshes, failures,
// and the asynchronous build handed back on the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

#include "engine/core/core.h"
#include "engine/media/media.h"
#include "engine/rx/rx.h"
#include "fire/grid_extraction.h"
#include "tests/fire/fire_literal.h"

namespace {

using tev::TevGridInfo;
using tev::TevMeshGridExtractor;
using tev::Vector3;
using Meshes = std::vector<std::vector<Vector3>>;
using Triangles = std::vector<std::vector<int>>;

// Builds fire grids from hand-made and random triangle meshes and checks them cell by cell. The
// plain tests go through Build, which derives the cell counts from the vertices, runs GenerateGrid
// at resolution 0.5 and then EndInitialization, so that the index lists are ready to compare. The
// random test calls GenerateGrid directly and holds its result against the literal build, field by
// field. The fixture tests run the extraction through GenerateGridAsync, where the grid or the
// error only arrives while the test keeps stepping the engine's frames.
TevGridInfo Build(const Meshes& v, const Triangles& t) {
    TevGridInfo g = TevMeshGridExtractor::GenerateGrid(v, t, {}, {}, TevMeshGridExtractor::CellCountsFor(v), 0.5f);
    g.EndInitialization();
    return g;
}

// The flammable cells of `g` as (x, y, z) triples.
std::vector<std::array<int, 3>> Marked(const TevGridInfo& g) {
    std::vector<std::array<int, 3>> out;
    // The triples follow the order of FlammableIndexes, which a later test holds to ascending cell
    // index, so expected lists must be written in that order too.
    for (int i : g.FlammableIndexes()) {
        int x, y, z;
        g.GetDimensionIndexes(i, x, y, z);
        out.push_back({x, y, z});
    }
    return out;
}

TEST(GridExtraction, CellCountsAndLengthsFromTheExtents) {
    struct Case {
        float extent;
        float count;
        float cellSize;
        int length;
    };
    // The rows fit count = ceil(2 * extent + 1), cell size = (extent + 1) / count and length =
    // floor(extent / cell size) + 1. For extent 3.3 that is ceil(7.6) = 8, then 4.3 / 8 = 0.5375,
    // then 6.14 cut to 6, plus 1 = 7. Extent 0 must still give one cell.
    for (const Case& c : {Case{10.0f, 21.0f, 11.0f / 21.0f, 20}, Case{0.0f, 1.0f, 1.0f, 1}, Case{0.2f, 2.0f, 0.6f, 1},
                          Case{3.3f, 8.0f, 4.3f / 8.0f, 7}}) {
        // Two vertices along x leave y and z without extent, so those axes must come out as a
        // single cell of size 1.
        const Meshes v{{{0, 0, 0}, {c.extent, 0, 0}}};
        const Vector3 counts = TevMeshGridExtractor::CellCountsFor(v);
        EXPECT_EQ(counts.x, c.count) << c.extent;
        EXPECT_EQ(counts.y, 1.0f);
        const TevGridInfo g = Build(v, {{}});
        EXPECT_FLOAT_EQ(g.CellSize().x, c.cellSize) << c.extent;
        EXPECT_EQ(g.XLength(), c.length) << c.extent;
        EXPECT_EQ(g.YLength(), 1);
        EXPECT_EQ(g.CellSize().y, 1.0f);
        EXPECT_EQ(g.MaxsMinsDif().x, c.extent);
    }
    EXPECT_FLOAT_EQ(Build({{{0, 0, 0}, {10, 0, 0}}}, {{}}).CellSize().x, 0.5238095f);
}

TEST(GridExtraction, TrianglesMarkTheCellsTheyLieIn) {
    // Bounds 0..10 on every axis: cell size 11/21, so the point 10 * 11/21
    // lies at cell-space 10.
    const float at10 = 10.0f * 11.0f / 21.0f;
    // In cell units the corners are (10, 10, 10), (10.19, 10, 9.81) and (10, 10.38, 10). Each is
    // nearest to cell 10 on every axis, though cutting 9.81 down would give 9.
    const float c10[3][3] = {{at10, at10, at10}, {at10 + 0.1f, at10, at10 - 0.1f}, {at10, at10 + 0.2f, at10}};
    struct Case {
        const char* name;
        Meshes v;
        Triangles t;
        std::vector<std::array<int, 3>> marked;
    };
    // The vertices (0, 0, 0) and (10, 10, 10) pin the bounds even where no triangle uses them. A
    // repeated index is legal: {2, 2, 2} is a point and {2, 3, 3} an edge. The far corner lies at
    // 10 / (11/21) = 19.09, which is cell 19, the last of 20.
    const Case cases[] = {
        // Weights summing to 1: a triangle inside cell (10, 10, 10) marks that
        // cell, not (9, 9, 9).
        {"one point at 10", {{{0, 0, 0}, {10, 10, 10}, {at10, at10, at10}}}, {{2, 2, 2}}, {{10, 10, 10}}},
        {"small triangle at 10",
         {{{0, 0, 0},
           {10, 10, 10},
           {c10[0][0], c10[0][1], c10[0][2]},
           {c10[1][0], c10[1][1], c10[1][2]},
           {c10[2][0], c10[2][1], c10[2][2]}}},
         {{2, 3, 4}},
         {{10, 10, 10}}},
        {"at the origin", {{{0, 0, 0}, {10, 10, 10}}}, {{0, 0, 0}}, {{0, 0, 0}}},
        {"at the far corner", {{{0, 0, 0}, {10, 10, 10}}}, {{1, 1, 1}}, {{19, 19, 19}}},
        // An edge along x from cell 2 to cell 5 marks 2, 3, 4 and 5.
        {"edge along x",
         {{{0, 0, 0}, {10, 10, 10}, {2 * 11 / 21.0f, 0, 0}, {5 * 11 / 21.0f, 0, 0}}},
         {{2, 3, 3}},
         {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}},
    };
    for (const Case& c : cases) {
        const TevGridInfo g = Build(c.v, c.t);
        EXPECT_EQ(Marked(g), c.marked) << c.name;
    }
}

TEST(GridExtraction, CellsStartIntactAndEachMeshListsItsCellsOnceInFirstTouchedOrder) {
    // Two meshes over the same cells: each lists the shared cells once.
    const Meshes v{{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{4, 0, 0}, {0, 0, 4}, {4, 0, 4}}};
    // Mesh 0 holds the same triangle twice, so each of its cells is touched again by the second
    // pass and must not be listed again.
    const TevGridInfo g = Build(v, {{0, 1, 2, 0, 1, 2}, {0, 1, 2}});
    ASSERT_EQ(g.MeshToNodeMapping().size(), 2u);
    EXPECT_EQ(g.MeshToNodeMapping().Entries()[0].key, 0);
    EXPECT_EQ(g.MeshToNodeMapping().Entries()[1].key, 1);
    for (const auto& e : g.MeshToNodeMapping()) {
        // Sorting a copy brings duplicates side by side for adjacent_find and leaves the list
        // itself in touched order, which the check of its first cell needs.
        std::vector<int> sorted = e.cells;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "mesh " << e.key;
    }
    const std::vector<int>& first = g.MeshToNodeMapping().Entries()[0].cells;
    const std::vector<int>& second = g.MeshToNodeMapping().Entries()[1].cells;
    // The shared diagonal is in both lists.
    int shared = 0;
    for (int c : first) shared += std::count(second.begin(), second.end(), c) > 0;
    // Extent 4 gives 9 counts, cells of 5/9 and 8 cells per axis, so the diagonal from (4, 0, 0)
    // to (0, 0, 4) passes through about eight cells. The bound of 3 stays well below that.
    EXPECT_GT(shared, 3);
    // The first sample of a triangle is vertex C: the first cell listed is C's.
    EXPECT_EQ(first.front(), g.IndexOf(0, 0, g.ZLength() - 1));

    std::vector<int> marked;
    for (int i = 0; i < static_cast<int>(g.CellCount()); ++i) {
        EXPECT_EQ(g.HitPoint()[i], 50.0f);
        EXPECT_EQ(g.LifeTime()[i], 100.0f);
        EXPECT_EQ(g.Smoke()[i], 0.0f);
        if (g.Flammable()[i]) marked.push_back(i);
    }
    // `marked` was gathered by counting up, so this also requires FlammableIndexes to be ascending
    // and free of duplicates.
    EXPECT_EQ(g.FlammableIndexes(), marked);
    EXPECT_EQ(g.MeshBurnAmount().size(), marked.size());
    int x, y, z;
    g.GetDimensionIndexes(static_cast<int>(g.CellCount()) - 1, x, y, z);
    // Positions step by the resolution, not by the cell size: the last cell has x = 7 and lies at
    // 3.5, where cells of 5/9 would put it near 3.89.
    EXPECT_EQ(g.GetCachedPositionAt(g.IndexOf(x, y, z)).x, 0.5f * static_cast<float>(x));
}

TEST(GridExtraction, BadMeshDataFailsTheBuild) {
    // Build calls both CellCountsFor and GenerateGrid, so either may throw; the exception type is
    // what is pinned. The rows are a NaN vertex, an index count that is not a multiple of three,
    // index 3 with only three vertices, a mesh without vertices, and a grid that is too big.
    EXPECT_THROW(Build({{{0, 0, 0}, {std::nanf(""), 1, 1}, {1, 1, 1}}}, {{0, 1, 2}}), std::overflow_error);
    EXPECT_THROW(Build({{{0, 0, 0}, {1, 1, 1}, {1, 0, 1}}}, {{0, 1}}), std::invalid_argument);
    EXPECT_THROW(Build({{{0, 0, 0}, {1, 1, 1}, {1, 0, 1}}}, {{0, 1, 3}}), std::out_of_range);
    EXPECT_THROW(Build({{}}, {{}}), std::invalid_argument);
    EXPECT_THROW(Build({{{0, 0, 0}, {5000, 5000, 5000}}}, {{}}), std::invalid_argument);  // 10^12 cells
}

// Random meshes of small and large triangles around a few centres.
void RandomMeshes(std::uint32_t seed, int meshCount, int trianglesPerMesh, float extent, float triangleSize, Meshes& v,
                  Triangles& t) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(0.0f, extent), off(-triangleSize, triangleSize);
    v.assign(meshCount, {});
    t.assign(meshCount, {});
    for (int m = 0; m < meshCount; ++m) {
        for (int k = 0; k < trianglesPerMesh; ++k) {
            // Scaling y by 0.4 flattens the meshes, so the axis lengths differ and mixed-up axes
            // would show. Braced initialisers are evaluated left to right, which keeps the random
            // draws in a fixed order for a seed.
            const Vector3 c{pos(rng), pos(rng) * 0.4f, pos(rng)};
            for (int j = 0; j < 3; ++j) {
                // Vertices shared between triangles now and then.
                if (k > 0 && j == 0 && rng() % 3 == 0) {
                    // The list holds 3 * k indexes here, so size - 2 is the second corner of the
                    // previous triangle. That corner belongs to another centre, so the new
                    // triangle is often stretched far beyond triangleSize.
                    t[m].push_back(t[m][t[m].size() - 2]);
                    continue;
                }
                // The offsets can take a vertex below zero, so the grid's Mins is in general not
                // the origin.
                v[m].push_back(c + Vector3{off(rng), off(rng), off(rng)});
                t[m].push_back(static_cast<int>(v[m].size()) - 1);
            }
        }
    }
}

TEST(GridExtraction, EqualsTheLiteralBuildOnRandomMeshes) {
    struct Spec {
        int meshes, triangles;
        float extent, size;
    };
    // The sizes run from triangles smaller than a cell (0.2) to ones spanning a large part of the
    // grid (12 in an extent of 30).
    for (const Spec& s :
         {Spec{1, 20, 5.0f, 1.0f}, Spec{3, 40, 20.0f, 2.0f}, Spec{4, 15, 30.0f, 12.0f}, Spec{2, 60, 8.0f, 0.2f}}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            Meshes v;
            Triangles t;
            RandomMeshes(seed, s.meshes, s.triangles, s.extent, s.size, v, t);
            const Vector3 counts = TevMeshGridExtractor::CellCountsFor(v);
            // EndInitialization is run on neither grid, so only what the two builds themselves
            // fill in is compared.
            const TevGridInfo fast = TevMeshGridExtractor::GenerateGrid(v, t, {}, {}, counts, 0.5f);
            const TevGridInfo literal = fire_literal::LiteralGenerateGrid(v, t, counts, 0.5f);
            ASSERT_EQ(fast.XLength(), literal.XLength());
            ASSERT_EQ(fast.YLength(), literal.YLength());
            ASSERT_EQ(fast.ZLength(), literal.ZLength());
            EXPECT_EQ(fast.Flammable(), literal.Flammable()) << seed;
            EXPECT_EQ(fast.HitPoint(), literal.HitPoint());
            EXPECT_EQ(fast.LifeTime(), literal.LifeTime());
            EXPECT_EQ(fast.Smoke(), literal.Smoke());
            EXPECT_EQ(fast.FireSpreaded(), literal.FireSpreaded());
            ASSERT_EQ(fast.Positions().size(), literal.Positions().size());
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers
            // but differ here.
            EXPECT_EQ(std::memcmp(fast.Positions().data(), literal.Positions().data(),
                                  fast.Positions().size() * sizeof(Vector3)),
                      0);
            EXPECT_EQ(std::memcmp(&fast.CellSize(), &literal.CellSize(), sizeof(Vector3)), 0);
            EXPECT_EQ(std::memcmp(&fast.Mins(), &literal.Mins(), sizeof(Vector3)), 0);
            ASSERT_EQ(fast.MeshToNodeMapping().size(), literal.MeshToNodeMapping().size());
            for (std::size_t m = 0; m < fast.MeshToNodeMapping().size(); ++m) {
                EXPECT_EQ(fast.MeshToNodeMapping().Entries()[m].key, literal.MeshToNodeMapping().Entries()[m].key);
                EXPECT_EQ(fast.MeshToNodeMapping().Entries()[m].cells, literal.MeshToNodeMapping().Entries()[m].cells)
                    << "seed " << seed << " mesh " << m;
            }
        }
    }
}

// ---- the asynchronous build --------------------------------------------------

class GridExtractionAsync : public ::testing::Test {
protected:
    eng::Engine engine;

    eng::MeshFilter* MeshObject(const char* name, const Vector3& at, std::vector<Vector3> vertices,
                                std::vector<int> tris, eng::Transform* parent) {
        eng::SceneObject* o = eng::SceneObject::Create(name, parent);
        // This is a world position, set after parenting: 101 under a root at 100 ends up as 1 in
        // grid space.
        o->transform().SetPosition(at);
        eng::Mesh* mesh = engine.CreateAsset<eng::Mesh>();
        mesh->SetVertices(std::move(vertices));
        mesh->SetTriangles(std::move(tris));
        auto& filter = o->AddComponent<eng::MeshFilter>();
        filter.SetSharedMesh(mesh);
        return &filter;
    }

    // Steps frames until `done` or 300 frames.
    template <class F>
    void StepUntil(F done) {
        // Running out of frames is not reported here, so callers must check their condition again
        // afterwards. The sleep gives the worker real time, since simulated frames alone could all
        // pass before it finishes.
        for (int i = 0; i < 300 && !done(); ++i) {
            engine.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(GridExtractionAsync, BuildsInGridSpaceOffTheMainThreadAndHandsTheGridBackInALaterFrame) {
    eng::SceneObject* root = eng::SceneObject::Create("Fire");
    root->transform().SetPosition({100, 0, 50});
    auto* a = MeshObject("A", {101, 0, 50}, {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}}, {0, 1, 2}, &root->transform());
    auto* b = MeshObject("B", {100, 1, 53}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, &root->transform());
    TevMeshGridExtractor extractor({a, b});
    std::shared_ptr<TevGridInfo> result;
    long long frameAtCall = eng::Time::frameCount();
    long long frameAtResult = -1;
    extractor.GenerateGridAsync({}, &root->transform(), [&](std::shared_ptr<TevGridInfo> g) {
        result = std::move(g);
        frameAtResult = eng::Time::frameCount();
    });
    // The callback must not have run inside the call itself; the frame comparison below then
    // requires a strictly later frame.
    EXPECT_FALSE(result);
    StepUntil([&] { return result != nullptr; });
    ASSERT_TRUE(result);
    EXPECT_GT(frameAtResult, frameAtCall);
    // These are the vertices relative to the root: A sits at (101, 0, 50) - (100, 0, 50) = (1, 0,
    // 0) and B at (0, 1, 3).
    const Meshes v{{{1, 0, 0}, {4, 0, 0}, {1, 2, 0}}, {{0, 1, 3}, {1, 1, 3}, {0, 1, 4}}};
    TevGridInfo expected = Build(v, {{0, 1, 2}, {0, 1, 2}});
    EXPECT_EQ(result->XLength(), expected.XLength());
    EXPECT_EQ(result->Flammable(), expected.Flammable());
    // Build has run EndInitialization on the expected grid, so equal index lists mean that the
    // asynchronous result arrives already initialised.
    EXPECT_EQ(result->FlammableIndexes(), expected.FlammableIndexes());
    EXPECT_EQ(result->BorderIndexes(), expected.BorderIndexes());
    EXPECT_EQ(result->Mins().x, 0.0f);
    EXPECT_EQ(result->Maxs().z, 4.0f);
    EXPECT_EQ(result->Resolution(), 0.5f);
}

TEST_F(GridExtractionAsync, AResultForATornDownOwnerIsDroppedAndAFailedBuildLogsOneError) {
    eng::SceneObject* root = eng::SceneObject::Create("Fire");
    auto* a = MeshObject("A", {}, {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}}, {0, 1, 2}, &root->transform());
    bool called = false;
    // Started and its owner destroyed inside one frame, as a component's hook
    // would: the destroy takes effect at the end of that frame, before any
    // completion can run, however fast the worker is.
    eng::rx::MainThreadDispatcher::Start();
    eng::rx::MainThreadDispatcher::Post([&] {
        // The extractor is a temporary that is gone at the end of this statement, while the build
        // may still be running.
        TevMeshGridExtractor(std::vector<eng::MeshFilter*>{a})
            .GenerateGridAsync(
                {}, &root->transform(), [&](std::shared_ptr<TevGridInfo>) { called = true; }, a);
        eng::Object::Destroy(a);
    });
    // There is no condition to wait for when nothing should happen, so a fixed 30 frames, at least
    // 60 ms, give a wrong callback time to show up.
    for (int i = 0; i < 30; ++i) {
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(called);

    // Capturing starts only now, so the count of one below belongs to the failing build alone.
    eng::ScopedLogCapture log;
    // The same kind of NaN vertex makes the direct build throw; here the failure has to surface as
    // a log line, with the callback left uncalled.
    auto* bad = MeshObject("Bad", {}, {{0, 0, 0}, {std::nanf(""), 0, 0}, {0, 2, 0}}, {0, 1, 2}, &root->transform());
    TevMeshGridExtractor(std::vector<eng::MeshFilter*>{bad})
        .GenerateGridAsync({}, &root->transform(), [&](std::shared_ptr<TevGridInfo>) { called = true; });
    StepUntil([&] { return (*log).Count(eng::LogLevel::Error) > 0; });
    EXPECT_FALSE(called);
    EXPECT_EQ((*log).Count(eng::LogLevel::Error), 1u);
    EXPECT_TRUE((*log).Contains(eng::LogLevel::Error, "Fire grid extraction failed"));
}

}  // namespace
