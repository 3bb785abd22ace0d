// The fire grid: the whole state of one fire.
//
// A `TevGridInfo` is a box of xLength x yLength x zLength equal cells laid over
// the meshes of one fire component. Its arrays are indexed by cell index
//     i = x + xLength * (y + yLength * z)
// and every position stored in or passed to it is in grid space: an offset
// along the world axes from the fire component's world position at the time
// the grid was built.
//
// Hit point scale of a cell:
//     50        intact (the start value, the cap of cooling, the value after stopping)
//     below 5   spreads damage to its neighbours on every spread tick
//     0, below  shows flames and counts for the fire audio
//     below 0   counts for damage queries and CheckLocalPositionIsOnFire
//     -25       the value ignition sets
//     -30       spread damage stops once a cell is at or below it
//
// Threads. The cell values (hit point, life time, smoke, border emit, mesh burn
// amount) are changed by a spread worker (fire_spreader.h) while the main
// thread ignites, cools, reads and draws. The grid's own arrays are the
// main thread's view: the state of the last finished tick with every edit made
// since. The worker ticks a copy of its own and holds `CellLock()` only for
// the hand-overs at the start and end of a tick, never for the whole tick.
// Main-thread code takes `CellLock()` around every read of cell arrays (the
// operations below take it themselves; it is re-entrant). Every change of cell
// values goes through an edit operation (FireLocalPosition, CoolWorldPosition,
// EditCells, the Set... setters): it is applied to the grid's arrays at once
// and, while a spreader is attached, queued for the worker, which applies it
// to its copy at the start of its next tick. fire/README.md has the whole scheme.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/data/registry.h"
#include "engine/math/vector.h"

namespace tev {

using eng::Vector3;

// The most cells a grid may have (about 1.7 GB of cell data); grid builds and
// grid files above it are refused.
inline constexpr std::size_t TevMaxGridCellCount = std::size_t{64} << 20;

// A set of cell indexes that keeps the order in which they were added, with
// a membership bitmap (indexes from 0 to a few tens of millions; any other
// index is kept aside and found by hashing).
class TevCellIndexSet {
public:
    TevCellIndexSet() = default;
    template <class It>
    TevCellIndexSet(It first, It last) {
        for (; first != last; ++first) Add(*first);
    }

    // Adds `index` unless present; true when it was added.
    bool Add(int index);
    bool Contains(int index) const {
        if (index >= 0 && static_cast<std::size_t>(index) < bits_.size()) return bits_[index] != 0;
        return !sparse_.empty() && sparse_.count(index) != 0;
    }
    void Clear();
    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    // The indexes in the order added.
    const std::vector<int>& Items() const { return order_; }
    auto begin() const { return order_.begin(); }
    auto end() const { return order_.end(); }
    // Membership flags of 0..n-1 (1 = member), for loops that test every cell.
    std::vector<std::uint8_t> Bitmap(std::size_t n) const;

private:
    std::vector<int> order_;
    std::vector<std::uint8_t> bits_;
    std::unordered_set<int> sparse_;
};

// For each mesh index, the cells its triangles touched, each listed once, in
// the order first touched. The map itself keeps the order in which the mesh
// indexes were added.
class TevMeshToNodeMapping {
public:
    struct Entry {
        int key = 0;
        std::vector<int> cells;
    };

    // The list of `key`, or null.
    const std::vector<int>* Find(int key) const;
    std::vector<int>* Find(int key);
    // The list of `key`, added empty at the end when missing.
    std::vector<int>& GetOrAdd(int key);
    void Clear();
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<int, std::size_t> slots_;
};

// The cell values that change while a fire burns, as the arrays of one state.
struct TevGridCells {
    std::vector<float> hitPoint;
    std::vector<float> lifeTime;
    std::vector<float> smoke;
    std::vector<std::uint8_t> borderEmit;
    std::vector<float> meshBurnAmount;
};

// A writable view of one state's cell values, handed to cell edits.
struct TevGridCellSpan {
    std::span<float> hitPoint;
    std::span<float> lifeTime;
    std::span<float> smoke;
    std::span<std::uint8_t> borderEmit;
    std::span<float> meshBurnAmount;

    static TevGridCellSpan Of(TevGridCells& cells) {
        return {cells.hitPoint, cells.lifeTime, cells.smoke, cells.borderEmit, cells.meshBurnAmount};
    }
};

// A change of cell values. It must be a deterministic function of the state it
// is given (it runs on the main thread's view and again on the worker's copy)
// and must not keep the span.
using TevCellEdit = std::function<void(const TevGridCellSpan&)>;

// An editor tooltip on a setting.
struct TevFieldTooltipAttribute : eng::FieldAttribute {
    explicit TevFieldTooltipAttribute(std::string text) : text(std::move(text)) {}
    std::string text;
};

class TevGridInfo {
public:
    // The starting and the highest hit point.
    static constexpr int HitPointTreshold = 50;
    // The smoke level above which a cell shows smoke and a border cell vents.
    static constexpr float SmokeEmitTreshold = 1.0f;

    // Kept for stored data that names it; nothing uses it.
    struct MeshMapping {
        int Key = 0;
        std::vector<int> Value;
        MeshMapping(int key, std::vector<int> value) : Key(key), Value(std::move(value)) {}
    };

    // An empty record: no arrays, all lengths 0, all vectors zero, an empty map.
    TevGridInfo() = default;
    // Copies the data; the copy has its own lock and no spreader attached.
    TevGridInfo(const TevGridInfo&) = default;
    TevGridInfo& operator=(const TevGridInfo&) = default;

    // ---- properties --------------------------------------------------------
    // Cell arrays are read under CellLock() on the main thread. Their setters
    // replace the array; on a grid with an attached spreader the new array must
    // have the old length (it is then applied as a cell edit), else
    // std::logic_error.

    // Set by the fire component whenever it ignites the grid; nothing reads it.
    bool IsFireStarted() const { return isFireStarted; }
    void SetIsFireStarted(bool v) { isFireStarted = v; }
    // World position of the fire component when the grid was taken into use.
    const Vector3& ReferencePoint() const { return referencePoint; }
    void SetReferencePoint(const Vector3& v) { referencePoint = v; }
    // Spacing of the cached cell positions (0.5 in built grids).
    float Resolution() const { return resolution; }
    void SetResolution(float v) { resolution = v; }
    int XLength() const { return xLength; }
    int YLength() const { return yLength; }
    int ZLength() const { return zLength; }
    void SetXLength(int v) { xLength = v; }
    void SetYLength(int v) { yLength = v; }
    void SetZLength(int v) { zLength = v; }
    // The cell count xLength * yLength * zLength (0 when a length is not positive).
    std::size_t CellCount() const;
    // Smallest and largest vertex coordinates of the meshes (grid space).
    const Vector3& Mins() const { return mins; }
    const Vector3& Maxs() const { return maxs; }
    const Vector3& MaxsMinsDif() const { return maxsMinsDif; }
    void SetMins(const Vector3& v) { mins = v; }
    void SetMaxs(const Vector3& v) { maxs = v; }
    void SetMaxsMinsDif(const Vector3& v) { maxsMinsDif = v; }
    // 1 where a mesh triangle touched the cell.
    const std::vector<std::uint8_t>& Flammable() const { return flammable; }
    void SetFlammable(std::vector<std::uint8_t> v) { flammable = std::move(v); }
    // Indexes of the flammable cells, ascending.
    const std::vector<int>& FlammableIndexes() const { return flammableIndexes; }
    void SetFlammableIndexes(std::vector<int> v) { flammableIndexes = std::move(v); }
    // The same indexes, for membership tests.
    const TevCellIndexSet& FlammableIndexesHashSet() const { return flammableIndexesHashSet; }
    void SetFlammableIndexesHashSet(TevCellIndexSet v) { flammableIndexesHashSet = std::move(v); }
    // Per cell: hit point, fuel (0..100), smoke (0 and up; "0-100 range").
    const std::vector<float>& HitPoint() const { return cells.hitPoint; }
    const std::vector<float>& LifeTime() const { return cells.lifeTime; }
    const std::vector<float>& Smoke() const { return cells.smoke; }
    void SetHitPoint(std::vector<float> v);
    void SetLifeTime(std::vector<float> v);
    void SetSmoke(std::vector<float> v);
    // Per cell; written false, never set true; carried in grid files.
    const std::vector<std::uint8_t>& FireSpreaded() const { return fireSpreaded; }
    void SetFireSpreaded(std::vector<std::uint8_t> v) { fireSpreaded = std::move(v); }
    // Indexes of the border cells, ascending.
    const std::vector<int>& BorderIndexes() const { return borderIndexes; }
    void SetBorderIndexes(std::vector<int> v) { borderIndexes = std::move(v); }
    // Per cell: set by the worker when a border cell vents smoke; cleared by the
    // fire component when it emits the smoke particle.
    const std::vector<std::uint8_t>& BorderEmit() const { return cells.borderEmit; }
    void SetBorderEmit(std::vector<std::uint8_t> v);
    // Cached grid-space position of each cell.
    const std::vector<Vector3>& Positions() const { return positions; }
    void SetPositions(std::vector<Vector3> v) { positions = std::move(v); }
    // How burnt each mesh is (0..1), by mesh index; as long as the flammable
    // cell count, not the mesh count.
    const std::vector<float>& MeshBurnAmount() const { return cells.meshBurnAmount; }
    void SetMeshBurnAmount(std::vector<float> v);
    const Vector3& CellSize() const { return cellSize; }
    void SetCellSize(const Vector3& v) { cellSize = v; }
    // World position of the fire component's origin when taken into use.
    const Vector3& PivotPoint() const { return pivotPoint; }
    void SetPivotPoint(const Vector3& v) { pivotPoint = v; }
    // For each mesh index, the flammable cells its triangles touched.
    TevMeshToNodeMapping& MeshToNodeMapping() { return meshToNodeMapping; }
    const TevMeshToNodeMapping& MeshToNodeMapping() const { return meshToNodeMapping; }

    // The editor settings: every field under its own name; isFireStarted is
    // read-only and smoke carries the tooltip "0-100 range".
    static void Bind(eng::TypeBinder<TevGridInfo>& b);

    // ---- index arithmetic --------------------------------------------------

    // Sets the lengths and allocates flammable, hitPoint, lifeTime, smoke,
    // fireSpreaded and positions with N zeroed elements.
    void InitializeDimensions(int x, int y, int z);
    // x + xLength * (y + yLength * z).
    int IndexOf(int xIndex, int yIndex, int zIndex) const { return xIndex + xLength * (yIndex + yLength * zIndex); }
    // The way back from an index to (x, y, z).
    void GetDimensionIndexes(int index, int& x, int& y, int& z) const;
    // index + x + xLength * (y + z * yLength); no bounds checks.
    int GetNeighbourIndex(int index, int x, int y, int z) const { return index + x + xLength * (y + z * yLength); }
    // Sets one cell's flammable flag.
    void SetFlammable(int xIndex, int yIndex, int zIndex, bool flammable);

    // Index of the cell holding a grid-space point: per axis (v - min) / cellSize
    // rounded half to even, then at most length - 1 (clamped from above only, so
    // a point below `mins` gives a negative axis index and an aliased index).
    // Throws std::overflow_error for a coordinate that is not a number or whose
    // axis index, or the index made of the three, does not fit a 32-bit integer.
    int GetGridIndexOfLocalPosition(const Vector3& position) const;
    // The same look-up, axis by axis.
    void GetGridCellOfLocalPosition(const Vector3& position, int& x, int& y, int& z) const;

    // Derives the index lists and the emit and burn arrays: flammableIndexes
    // (ascending) and its set; flammable cells at hit point exactly 0 get 50;
    // borderIndexes (x, z at either end or y at the top; never the bottom
    // layer); borderEmit all false; meshBurnAmount one zero per flammable cell.
    void EndInitialization();

    // ---- operations on cells (main thread; each takes CellLock) -------------

    // Ignition: every flammable cell of the box of `circle` cells around the
    // cell of `p` (clipped to the grid on every side) gets hit point -25. A
    // point below the grid on any axis is ignored.
    void FireLocalPosition(const Vector3& p, int circle);
    // Cooling around the cell of grid-space `p0`: each cell at offset (i, j, k),
    // -range..range, inside the grid gains hitPoint - (d / (2 range)) hitPoint,
    // d = |(i, j, k)|, capped at 50. The box is clipped to the grid per axis,
    // so a point below the grid cools the cells its box reaches (a point above
    // it is clamped to the last cell by the look-up). A range of 0 or less
    // does nothing.
    void CoolWorldPosition(const Vector3& p0, float hitPoint, int range);
    // True when a cell of the clipped 3 x 3 x 3 box around the cell of `pos` has
    // a hit point below 0. `radius` is accepted and not used.
    bool CheckLocalPositionIsOnFire(const Vector3& pos, int radius) const;
    // Per axis, referencePoint + mins < pos < referencePoint + maxs (strict);
    // `pos` is a world position.
    bool IsInsideTheGrid(const Vector3& pos) const;

    // Applies `edit` to the cell values now and, while a spreader is attached,
    // queues it for the worker's next tick. Indexes the edit writes must be in
    // range of the arrays it writes.
    void EditCells(const TevCellEdit& edit);
    // One cell's values, as cell edits.
    void SetHitPointAt(int index, float value);
    void SetBorderEmitAt(int index, bool value);

    // The grid's re-entrant cell lock (see the top of this file).
    std::recursive_mutex& CellLock() const { return guard.mutex; }

    // ---- positions ---------------------------------------------------------

    // positions[index].
    Vector3 GetCachedPositionAt(int index) const { return positions[index]; }
    // positions[index] plus an engine-random offset in [0, cellSize] per axis,
    // drawn x, then y, then z.
    Vector3 GetCachedRandomPositionAt(int index) const;
    // mins + maxsMinsDif * (x, y, z) / lengths, per axis, product first.
    Vector3 GetPositionAt(int index) const;
    // GetPositionAt plus the same random offset.
    Vector3 GetRandomPositionAt(int index) const;

    // ---- edge tests of the debug view --------------------------------------
    // Together they select the cells with at least two coordinates at an end of
    // their axis (the twelve edges of the grid box), given a cell's own
    // coordinates.
    bool CheckEdgeXAxis(int index, int axisIndex) const;
    bool CheckEdgeYAxis(int index, int axisIndex) const;
    bool CheckEdgeZAxis(int i, int axisIndex, int yAxisIndex) const;

    // ---- spreader hand-over (fire_spreader.cpp; callers hold CellLock) -----

    // Starts queueing cell edits for `owner`; `TakePendingEdits` hands them over.
    void AttachSpreader(const void* owner);
    // Stops queueing (no-op unless `owner` is the attached one).
    void DetachSpreader(const void* owner);
    bool IsSpreaderAttached(const void* owner) const { return guard.owner == owner && owner != nullptr; }
    std::vector<TevCellEdit> TakePendingEdits();
    // Replaces the cell values with `fresh` (the old ones are swapped into it)
    // and applies the edits still queued on top of them.
    void PublishCells(TevGridCells& fresh);
    TevGridCells& Cells() { return cells; }
    const TevGridCells& Cells() const { return cells; }

private:
    // The lock and the edit queue; a copied grid gets fresh ones.
    struct Guard {
        mutable std::recursive_mutex mutex;
        const void* owner = nullptr;
        std::vector<TevCellEdit> pending;
        Guard() = default;
        Guard(const Guard&) {}
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copies nothing, so self-assignment is harmless
        Guard& operator=(const Guard&) { return *this; }
    };

    static bool IsBetween(float value, float min, float max) { return min < value && value < max; }
    int AxisIndex(float v, float min, float width, int length) const;
    void ReplaceCellArray(std::vector<float> TevGridCells::*member, std::vector<float> v);
    Vector3 RandomOffset() const;

    bool isFireStarted = false;
    Vector3 referencePoint;
    float resolution = 0.0f;
    int xLength = 0;
    int yLength = 0;
    int zLength = 0;
    Vector3 mins;
    Vector3 maxs;
    Vector3 maxsMinsDif;
    std::vector<std::uint8_t> flammable;
    std::vector<int> flammableIndexes;
    TevCellIndexSet flammableIndexesHashSet;
    // hitPoint, lifeTime, smoke, borderEmit, meshBurnAmount.
    TevGridCells cells;
    std::vector<std::uint8_t> fireSpreaded;
    std::vector<int> borderIndexes;
    std::vector<Vector3> positions;
    Vector3 cellSize;
    Vector3 pivotPoint;
    TevMeshToNodeMapping meshToNodeMapping;
    Guard guard;
};

}  // namespace tev

namespace eng {
// In scene files: the set as a list of indexes, the map as an object with one
// list per mesh index ("0": [...]).
template <>
struct FieldCodec<tev::TevCellIndexSet> {
    static std::string Kind() { return "set<int>"; }
    static void Read(const Json& j, tev::TevCellIndexSet& out, ReadContext& ctx);
    static Json Write(const tev::TevCellIndexSet& v, WriteContext& ctx);
};
template <>
struct FieldCodec<tev::TevMeshToNodeMapping> {
    static std::string Kind() { return "map<int, list<int>>"; }
    static void Read(const Json& j, tev::TevMeshToNodeMapping& out, ReadContext& ctx);
    static Json Write(const tev::TevMeshToNodeMapping& v, WriteContext& ctx);
};
}  // namespace eng
