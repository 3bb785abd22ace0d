// The literal reference of the fire simulation: the spread tick and the
// triangle rasteriser written step by step the plain way, with a hash set for
// the flammable set, a searched list for the smoke set, the clipping of every
// neighbourhood from the cell's decomposed coordinates, and a searched list
// for each mesh's cells. The fire library's fast forms must give exactly the
// same cells; the tests and the benchmarks compare against these.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fire/fire_grid.h"
#include "fire/grid_extraction.h"  // IWYU pragma: keep

namespace fire_literal {

using tev::TevGridInfo;
using tev::Vector3;

// Builds a fire grid from triangle meshes and advances it tick by tick, changing the grid's cell
// arrays in place. LiteralGenerateGrid maps vertices to cell coordinates, sets the starting
// values, then has LiteralFillGrid mark the cells under each triangle and collect them per mesh.
// LiteralSpreader runs ticks on a finished grid. Cells are visited in index order and later cells
// see what earlier ones changed, so the order of visits, random draws and additions is part of the
// result.
constexpr float kEmitAmount = 0.25f;

// One spread tick on `grid`'s own cell arrays; true when some cell was burning.
class LiteralSpreader {
public:
    // Holds the grid by reference, so the grid must outlive the spreader. flammableSet_ and the
    // length of processed_ are fixed here, while Tick also reads the live Flammable() flags;
    // changing flammability or the cell count afterwards would leave the two out of step.
    explicit LiteralSpreader(TevGridInfo& grid)
        : grid_(grid),
          flammableSet_(grid.FlammableIndexesHashSet().begin(), grid.FlammableIndexesHashSet().end()),
          processed_(grid.CellCount(), false) {}

    bool Tick(std::mt19937& random, float hitDelta) {
        tev::TevGridCells& cells = grid_.Cells();
        std::uniform_int_distribution<int> draw(0, 299);
        const int n = static_cast<int>(grid_.CellCount());
        bool anyBurning = false;
        std::vector<std::pair<int, float>> smokeSet;
        smokeSet.reserve(27);
        for (int c = 0; c < n; ++c) {
            int x, y, z;
            grid_.GetDimensionIndexes(c, x, y, z);
            const int xStart = x == 0 ? 0 : -1, xEnd = x == grid_.XLength() - 1 ? 0 : 1;
            const int yStart = y == 0 ? 0 : -1, yEnd = y == grid_.YLength() - 1 ? 0 : 1;
            const int zStart = z == 0 ? 0 : -1, zEnd = z == grid_.ZLength() - 1 ? 0 : 1;
            // Read once before the neighbourhood loop, because the cell is its own neighbour at
            // offset 0, 0, 0 and may be damaged or given smoke there. Damage from cells visited
            // earlier in this tick is already included.
            const float h = cells.hitPoint[c];
            const float s = cells.smoke[c];
            smokeSet.clear();
            smokeSet.emplace_back(c, s);
            for (int i = xStart; i <= xEnd; ++i) {
                for (int j = yStart; j <= yEnd; ++j) {
                    for (int k = zStart; k <= zEnd; ++k) {
                        const int nb = grid_.GetNeighbourIndex(c, i, j, k);
                        // A number is drawn only when all three conditions hold, so a form
                        // compared from the same seed must draw for the same cells in the same
                        // order. processed_ limits a cell to one hit per tick, however many
                        // burning neighbours it has.
                        if (h < 5.0f && grid_.Flammable()[nb] && !processed_[nb]) {
                            const int r = draw(random);
                            // With hitDelta 0.4 the largest draw, 299, gives 0.4 * 299 / 100 =
                            // 1.196 damage; a draw of 0 gives none, yet still marks the cell
                            // processed.
                            ApplySpread(cells, nb, (hitDelta * static_cast<float>(r)) / 100.0f);
                            cells.smoke[nb] += kEmitAmount;
                        }
                        if (s > 0.0f && flammableSet_.count(nb) == 0) {
                            // Only the visited cell itself can be found here, since it was put in
                            // first; without the search it would count twice in the average.
                            const bool inSet = std::any_of(smokeSet.begin(), smokeSet.end(),
                                                           [nb](const auto& p) { return p.first == nb; });
                            if (!inSet) smokeSet.emplace_back(nb, cells.smoke[nb]);
                        }
                    }
                }
            }
            if (smokeSet.size() >= 2) {
                // Added in list order, the visited cell first, since rounding makes the sum depend
                // on order. Smoke of 4, 0, 0, 0 becomes 1 in each of the four cells. The visited
                // cell counts with s, so the average replaces any smoke it emitted onto itself
                // above.
                double sum = 0.0;
                for (const auto& p : smokeSet) sum += p.second;
                const float avg = static_cast<float>(sum / static_cast<double>(smokeSet.size()));
                for (const auto& p : smokeSet) cells.smoke[p.first] = avg;
            }
            if (h < 5.0f) anyBurning = true;
        }
        for (int b : grid_.BorderIndexes()) {
            // Strictly above the threshold: at a threshold of 1.0, smoke of 1.2 drops to 0.95 and
            // sets the flag, while exactly 1.0 stays. The flag is only set here, never cleared.
            if (cells.smoke[b] > TevGridInfo::SmokeEmitTreshold) {
                cells.smoke[b] -= kEmitAmount;
                cells.borderEmit[b] = 1;
            }
        }
        for (const auto& entry : grid_.MeshToNodeMapping()) {
            if (entry.key < 0 || entry.key >= static_cast<int>(cells.meshBurnAmount.size())) continue;
            double sum = 0.0;
            for (int cell : entry.cells) sum += cells.lifeTime[cell];
            // The share of fuel used, with 100 as a full cell: life times 50, 50, 100, 100 give 1
            // - 300 / 400 = 0.25.
            cells.meshBurnAmount[entry.key] =
                static_cast<float>(1.0 - sum / static_cast<double>(static_cast<float>(entry.cells.size() * 100)));
        }
        std::fill(processed_.begin(), processed_.end(), false);
        return anyBurning;
    }

private:
    void ApplySpread(tev::TevGridCells& cells, int n, float damage) {
        // The floor is tested before subtracting, so one step can pass it: -29.5 less 1 gives
        // -30.5, and then the value stays. Fuel below is tested separately and keeps burning.
        if (cells.hitPoint[n] > -30.0f) cells.hitPoint[n] -= damage;
        // The clamp also pulls a life time above 100 down to at most 100 on its first hit.
        if (cells.lifeTime[n] > 0.0f) cells.lifeTime[n] = std::clamp(cells.lifeTime[n] - damage, 0.0f, 100.0f);
        processed_[n] = true;
    }

    TevGridInfo& grid_;
    std::unordered_set<int> flammableSet_;
    std::vector<bool> processed_;
};

// The grid build of the extractor, sample by sample, with each mesh's list
// searched for every sample. Same inputs and result as
// tev::TevMeshGridExtractor::GenerateGrid.
inline int LiteralGetIndex(float v, float min, float width, float dimension) {
    // Under the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes
    // 4.
    const float a = std::nearbyint((v - min) / width);
    // Must come before the cast, since std::min would pass a NaN through and converting it to int
    // is undefined.
    if (std::isnan(a)) throw std::overflow_error("Arithmetic operation resulted in an overflow.");
    return static_cast<int>(std::min(a, dimension));
}

// fireSpreaded is written false by every sample; a new grid holds false
// everywhere already, so the literal form leaves it alone.
inline void LiteralFillGrid(TevGridInfo& grid, const Vector3& a, const Vector3& b, const Vector3& c, int mesh) {
    const int source = grid.IndexOf(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.z));
    tev::TevGridCells& cells = grid.Cells();
    // The steps are accumulated in float, and that rounding decides which samples fall inside the
    // limit; counting in integers could change the cells reached.
    for (float wa = 0.0f; wa <= 0.99f; wa += 0.01f) {
        for (float wb = 0.0f; wb <= 0.99f && wa + wb <= 0.99f; wb += 0.01f) {
            // The weights wa, wb and 1 - wa - wb, summing to exactly 1.
            const Vector3 p = c + (a - c) * wa + (b - c) * wb;
            // Truncates rather than rounds, so a sample at 2.97 belongs to cell 2.
            const int px = static_cast<int>(p.x), py = static_cast<int>(p.y), pz = static_cast<int>(p.z);
            const int cell = grid.IndexOf(px, py, pz);
            grid.SetFlammable(px, py, pz, true);
            cells.hitPoint[cell] = cells.hitPoint[source];
            cells.lifeTime[cell] = cells.lifeTime[source];
            cells.smoke[cell] = 0.0f;
            std::vector<int>& list = grid.MeshToNodeMapping().GetOrAdd(mesh);
            // Keeps each cell once, in order of first visit; a duplicate would weigh twice in the
            // mesh's burn amount.
            if (std::find(list.begin(), list.end(), cell) == list.end()) list.push_back(cell);
        }
    }
}

// The build without EndInitialization, as TevMeshGridExtractor::GenerateGrid.
inline TevGridInfo LiteralGenerateGrid(const std::vector<std::vector<Vector3>>& vertices,
                                       const std::vector<std::vector<int>>& triangles, const Vector3& cellCount,
                                       float resolution) {
    Vector3 mins{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 maxs{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (const auto& mesh : vertices)
        for (const Vector3& v : mesh)
            for (int a = 0; a < 3; ++a) {
                mins[a] = std::min(mins[a], v[a]);
                maxs[a] = std::max(maxs[a], v[a]);
            }
    Vector3 size, dim;
    int lengths[3];
    for (int a = 0; a < 3; ++a) {
        const float d = maxs[a] - mins[a];
        // The added 1 keeps the size above zero on a flat axis. An extent of 4 with a cell count
        // of 10 gives size 0.5, dim 8 and 9 cells, so the count asked for is not always the count
        // made.
        size[a] = (d + 1.0f) / cellCount[a];
        dim[a] = std::nearbyint(d / size[a]);
        lengths[a] = static_cast<int>(dim[a]) + 1;
    }
    TevGridInfo grid;
    grid.InitializeDimensions(lengths[0], lengths[1], lengths[2]);
    std::vector<std::vector<Vector3>> cellSpace(vertices.size());
    for (std::size_t m = 0; m < vertices.size(); ++m)
        for (const Vector3& v : vertices[m])
            cellSpace[m].push_back({static_cast<float>(LiteralGetIndex(v.x, mins.x, size.x, dim.x)),
                                    static_cast<float>(LiteralGetIndex(v.y, mins.y, size.y, dim.y)),
                                    static_cast<float>(LiteralGetIndex(v.z, mins.z, size.z, dim.z))});
    const std::size_t n = grid.CellCount();
    // Set before any triangle is filled, because LiteralFillGrid copies hit points and life time
    // from the first corner's cell.
    grid.SetHitPoint(std::vector<float>(n, 50.0f));
    grid.SetLifeTime(std::vector<float>(n, 100.0f));
    grid.SetSmoke(std::vector<float>(n, 0.0f));
    for (std::size_t m = 0; m < triangles.size(); ++m) {
        const auto& t = triangles[m];
        // Testing k + 2 ignores an incomplete last triple and avoids unsigned wrap-around on an
        // empty list.
        for (std::size_t k = 0; k + 2 < t.size(); k += 3)
            LiteralFillGrid(grid, cellSpace[m][t[k]], cellSpace[m][t[k + 1]], cellSpace[m][t[k + 2]],
                            static_cast<int>(m));
    }
    grid.SetMins(mins);
    grid.SetMaxs(maxs);
    grid.SetMaxsMinsDif(maxs - mins);
    grid.SetCellSize(size);
    grid.SetResolution(resolution);
    std::vector<Vector3> positions(n);
    for (int i = 0; i < static_cast<int>(n); ++i) {
        int x, y, z;
        grid.GetDimensionIndexes(i, x, y, z);
        // Spaced by resolution, not by the size used for indexing: mins.x 2, x 3 and resolution
        // 0.5 give 3.5.
        positions[i] = mins + Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * resolution;
    }
    grid.SetPositions(std::move(positions));
    return grid;
}

}  // namespace fire_literal
