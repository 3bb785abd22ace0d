// Small hand-made grids and seeded random grids for the fire tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "fire/fire_grid.h"

namespace fire_test {

// A grid of unit cells from the origin, every cell at hit point 50, life time
// 100 and smoke 0, positions on the cells; with `allFlammable` every cell is
// flammable. EndInitialization has run.
inline tev::TevGridInfo MakeGrid(int xl, int yl, int zl, bool allFlammable = false) {
    tev::TevGridInfo g;
    g.InitializeDimensions(xl, yl, zl);
    g.SetCellSize({1.0f, 1.0f, 1.0f});
    g.SetResolution(1.0f);
    g.SetMaxs({static_cast<float>(xl - 1), static_cast<float>(yl - 1), static_cast<float>(zl - 1)});
    g.SetMaxsMinsDif(g.Maxs());
    const std::size_t n = g.CellCount();
    std::vector<tev::Vector3> positions(n);
    for (int i = 0; i < static_cast<int>(n); ++i) {
        int x, y, z;
        g.GetDimensionIndexes(i, x, y, z);
        positions[i] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    g.SetPositions(std::move(positions));
    g.SetFlammable(std::vector<std::uint8_t>(n, allFlammable ? 1 : 0));
    g.SetHitPoint(std::vector<float>(n, 50.0f));
    g.SetLifeTime(std::vector<float>(n, 100.0f));
    g.EndInitialization();
    return g;
}

// What a random grid holds.
struct RandomGridShape {
    int xl = 12, yl = 7, zl = 9;
    double flammable = 0.3;      // share of flammable cells
    double burning = 0.1;        // share of flammable cells at hit point -25
    double smoky = 0.1;          // share of cells with smoke in (0, 4)
    double lowHit = 0.05;        // share of cells at a random hit point in [-40, 10)
    double spentFuel = 0.05;     // share of cells at a random life time in [0, 100]
    int meshes = 5;              // flammable cells are spread over this many meshes
    bool setOutsideList = true;  // a few flammable cells missing from the set, a few air cells in it
    double extremeSmoke = 0.0;   // share of smoky cells with very small or very large smoke
};

// A seeded random grid in use: flags, hit points, fuel and smoke drawn from
// `seed`, meshes mapping disjoint and shared cells.
inline tev::TevGridInfo MakeRandomGrid(std::uint32_t seed, const RandomGridShape& shape = {}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    tev::TevGridInfo g = MakeGrid(shape.xl, shape.yl, shape.zl);
    const int n = static_cast<int>(g.CellCount());
    std::vector<std::uint8_t> flammable(n, 0);
    for (int i = 0; i < n; ++i) flammable[i] = u(rng) < shape.flammable;
    g.SetFlammable(flammable);
    g.EndInitialization();
    std::vector<float> hp(g.HitPoint()), life(g.LifeTime()), smoke(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        if (flammable[i] && u(rng) < shape.burning) hp[i] = -25.0f;
        if (u(rng) < shape.lowHit) hp[i] = static_cast<float>(-40.0 + 50.0 * u(rng));
        if (u(rng) < shape.spentFuel) life[i] = static_cast<float>(100.0 * u(rng));
        if (u(rng) < shape.smoky) smoke[i] = static_cast<float>(4.0 * u(rng));
        if (smoke[i] > 0.0f && u(rng) < shape.extremeSmoke)
            smoke[i] = u(rng) < 0.5 ? 1e-30f * smoke[i] : 1e9f * smoke[i];
    }
    g.SetHitPoint(hp);
    g.SetLifeTime(life);
    g.SetSmoke(smoke);
    if (shape.setOutsideList) {
        // The damage test reads the flammable flags, the smoke test the set:
        // a file may make them disagree, and both ticks must agree on that too.
        tev::TevCellIndexSet set;
        for (int i : g.FlammableIndexes())
            if (u(rng) > 0.05) set.Add(i);
        for (int i = 0; i < n; ++i)
            if (!flammable[i] && u(rng) < 0.02) set.Add(i);
        g.SetFlammableIndexesHashSet(std::move(set));
    }
    for (int i : g.FlammableIndexes()) {
        const int m = static_cast<int>(rng() % static_cast<unsigned>(shape.meshes));
        g.MeshToNodeMapping().GetOrAdd(m).push_back(i);
        if (u(rng) < 0.1) {
            const int other = static_cast<int>(rng() % static_cast<unsigned>(shape.meshes));
            std::vector<int>& list = g.MeshToNodeMapping().GetOrAdd(other);
            if (other != m) list.push_back(i);
        }
    }
    return g;
}

// True when both grids hold bit-for-bit the same cell values.
inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace fire_test
