// The fire grid's index arithmetic, its cell operations and the hand-over of
// cell edits to a spread worker.
#include "fire/fire_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/core/random.h"
#include "foundation/inspector_attributes.h"

namespace tev {

namespace {
// Indexes above this are kept out of the membership bitmap.
constexpr int kDenseIndexLimit = 1 << 26;
}  // namespace

// ---- TevCellIndexSet --------------------------------------------------------

bool TevCellIndexSet::Add(int index) {
    // Indexes from 0 to kDenseIndexLimit - 1 are tracked in bits_, which grows to the highest one
    // seen: adding 5 to an empty set makes it 6 entries long. Negative and larger indexes go to
    // sparse_, so one stray value can't force a huge bitmap. Either way a duplicate returns false
    // before order_ is touched, which keeps order_ free of repeats and in order of first
    // insertion.
    if (index >= 0 && index < kDenseIndexLimit) {
        if (static_cast<std::size_t>(index) >= bits_.size()) bits_.resize(static_cast<std::size_t>(index) + 1, 0);
        if (bits_[index]) return false;
        bits_[index] = 1;
    } else if (!sparse_.insert(index).second) {
        return false;
    }
    order_.push_back(index);
    return true;
}

void TevCellIndexSet::Clear() {
    order_.clear();
    bits_.clear();
    sparse_.clear();
}

// The result has exactly n entries: members at n or above are cut off, and missing ones read 0.
// Members held in sparse_ never show up here.
std::vector<std::uint8_t> TevCellIndexSet::Bitmap(std::size_t n) const {
    std::vector<std::uint8_t> out(n, 0);
    std::copy_n(bits_.begin(), std::min(n, bits_.size()), out.begin());
    return out;
}

// ---- TevMeshToNodeMapping ---------------------------------------------------

const std::vector<int>* TevMeshToNodeMapping::Find(int key) const {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &entries_[it->second].cells;
}

// The pointer leads into entries_, so don't keep it across a GetOrAdd of a new key or a Clear.
std::vector<int>* TevMeshToNodeMapping::Find(int key) {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &entries_[it->second].cells;
}

std::vector<int>& TevMeshToNodeMapping::GetOrAdd(int key) {
    // slots_ maps a key to its position in entries_. The size before the push is the position the
    // new entry will get, so the push must follow directly, or the key would point at the wrong
    // entry.
    auto [it, added] = slots_.try_emplace(key, entries_.size());
    if (added) entries_.push_back({key, {}});
    return entries_[it->second].cells;
}

void TevMeshToNodeMapping::Clear() {
    entries_.clear();
    slots_.clear();
}

// ---- TevGridInfo: properties ---------------------------------------------------

std::size_t TevGridInfo::CellCount() const {
    // An unset or negative length makes the grid empty. The lengths are widened before multiplying
    // because the product can pass the int range: 2000 x 2000 x 2000 is 8,000,000,000.
    if (xLength <= 0 || yLength <= 0 || zLength <= 0) return 0;
    return static_cast<std::size_t>(xLength) * static_cast<std::size_t>(yLength) * static_cast<std::size_t>(zLength);
}

// Without a spreader the array is simply moved in, whatever its length. With one, the new values
// must travel as an edit, since a plain assignment would be lost when the worker's next state is
// swapped in.
void TevGridInfo::ReplaceCellArray(std::vector<float> TevGridCells::*member, std::vector<float> v) {
    std::lock_guard<std::recursive_mutex> lock(guard.mutex);
    if (!guard.owner) {
        cells.*member = std::move(v);
        return;
    }
    if (v.size() != (cells.*member).size())
        throw std::logic_error("a cell array of a grid that is spreading keeps its length");
    // The edit is copied into the queue and runs more than once, so its copies share one array
    // instead of each carrying their own.
    auto values = std::make_shared<std::vector<float>>(std::move(v));
    // Which span of the state the member is.
    const bool isHit = member == &TevGridCells::hitPoint;
    const bool isLife = member == &TevGridCells::lifeTime;
    const bool isSmoke = member == &TevGridCells::smoke;
    EditCells([values, isHit, isLife, isSmoke](const TevGridCellSpan& s) {
        // Whatever is not one of the three flagged members is taken as meshBurnAmount, so a
        // further float array needs its own case here.
        std::span<float> target = isHit ? s.hitPoint : isLife ? s.lifeTime : isSmoke ? s.smoke : s.meshBurnAmount;
        std::copy(values->begin(), values->end(), target.begin());
    });
}

void TevGridInfo::SetHitPoint(std::vector<float> v) { ReplaceCellArray(&TevGridCells::hitPoint, std::move(v)); }
void TevGridInfo::SetLifeTime(std::vector<float> v) { ReplaceCellArray(&TevGridCells::lifeTime, std::move(v)); }
void TevGridInfo::SetSmoke(std::vector<float> v) { ReplaceCellArray(&TevGridCells::smoke, std::move(v)); }
void TevGridInfo::SetMeshBurnAmount(std::vector<float> v) {
    ReplaceCellArray(&TevGridCells::meshBurnAmount, std::move(v));
}

// Follows the same two paths as ReplaceCellArray, which can't be used because these elements are
// bytes, not floats.
void TevGridInfo::SetBorderEmit(std::vector<std::uint8_t> v) {
    std::lock_guard<std::recursive_mutex> lock(guard.mutex);
    if (!guard.owner) {
        cells.borderEmit = std::move(v);
        return;
    }
    if (v.size() != cells.borderEmit.size())
        throw std::logic_error("a cell array of a grid that is spreading keeps its length");
    auto values = std::make_shared<std::vector<std::uint8_t>>(std::move(v));
    EditCells([values](const TevGridCellSpan& s) { std::copy(values->begin(), values->end(), s.borderEmit.begin()); });
}

// The arrays that a spread worker also changes are bound through their getters and setters, so
// writing them by name keeps the lock and the fixed length; the rest are bound as plain fields.
void TevGridInfo::Bind(eng::TypeBinder<TevGridInfo>& b) {
    b.Field("isFireStarted", &TevGridInfo::isFireStarted).Attribute(TevReadonlyAttribute{});
    b.Field("referencePoint", &TevGridInfo::referencePoint);
    b.Field("resolution", &TevGridInfo::resolution);
    b.Field("xLength", &TevGridInfo::xLength);
    b.Field("yLength", &TevGridInfo::yLength);
    b.Field("zLength", &TevGridInfo::zLength);
    b.Field("mins", &TevGridInfo::mins);
    b.Field("maxs", &TevGridInfo::maxs);
    b.Field("maxsMinsDif", &TevGridInfo::maxsMinsDif);
    b.Field("flammable", &TevGridInfo::flammable);
    b.Field("flammableIndexes", &TevGridInfo::flammableIndexes);
    b.Field("flammableIndexesHashSet", &TevGridInfo::flammableIndexesHashSet);
    b.Property("hitPoint", &TevGridInfo::HitPoint, &TevGridInfo::SetHitPoint);
    b.Property("lifeTime", &TevGridInfo::LifeTime, &TevGridInfo::SetLifeTime);
    b.Property("smoke", &TevGridInfo::Smoke, &TevGridInfo::SetSmoke).Attribute(TevFieldTooltipAttribute("0-100 range"));
    b.Field("fireSpreaded", &TevGridInfo::fireSpreaded);
    b.Field("borderIndexes", &TevGridInfo::borderIndexes);
    b.Property("borderEmit", &TevGridInfo::BorderEmit, &TevGridInfo::SetBorderEmit);
    b.Field("positions", &TevGridInfo::positions);
    b.Property("meshBurnAmount", &TevGridInfo::MeshBurnAmount, &TevGridInfo::SetMeshBurnAmount);
    b.Field("cellSize", &TevGridInfo::cellSize);
    b.Field("pivotPoint", &TevGridInfo::pivotPoint);
    b.Field("meshToNodeMapping", &TevGridInfo::meshToNodeMapping);
}

// ---- TevGridInfo: index arithmetic -------------------------------------------

void TevGridInfo::InitializeDimensions(int x, int y, int z) {
    // The lengths must be set first, because CellCount reads them. A hit point of 0 left here
    // means "not set yet" to EndInitialization, which also sizes borderEmit and meshBurnAmount.
    xLength = x;
    yLength = y;
    zLength = z;
    const std::size_t n = CellCount();
    flammable.assign(n, 0);
    cells.hitPoint.assign(n, 0.0f);
    cells.lifeTime.assign(n, 0.0f);
    cells.smoke.assign(n, 0.0f);
    fireSpreaded.assign(n, 0);
    positions.assign(n, Vector3());
}

// Undoes index = x + xLength * (y + yLength * z). In a 4 x 3 x 2 grid a layer has 12 cells, so
// index 17 gives z = 1 with 5 left over, then y = 1 and x = 1. xLength and yLength must not be 0.
void TevGridInfo::GetDimensionIndexes(int index, int& x, int& y, int& z) const {
    const int layer = xLength * yLength;
    z = index / layer;
    const int r = index - z * layer;
    y = r / xLength;
    x = r - y * xLength;
}

// Changes the flag alone; flammableIndexes and its set follow only when EndInitialization runs
// again.
void TevGridInfo::SetFlammable(int xIndex, int yIndex, int zIndex, bool value) {
    flammable[IndexOf(xIndex, yIndex, zIndex)] = value ? 1 : 0;
}

int TevGridInfo::AxisIndex(float v, float min, float width, int length) const {
    const float q = (v - min) / width;
    // Round half to even (the default rounding mode), checked before the cast.
    const float a = std::nearbyint(q);
    if (std::isnan(a) || a < -2147483648.0f || a >= 2147483648.0f)
        throw std::overflow_error("Arithmetic operation resulted in an overflow.");
    return std::min(static_cast<int>(a), length - 1);
}

void TevGridInfo::GetGridCellOfLocalPosition(const Vector3& position, int& x, int& y, int& z) const {
    x = AxisIndex(position.x, mins.x, cellSize.x, xLength);
    y = AxisIndex(position.y, mins.y, cellSize.y, yLength);
    z = AxisIndex(position.z, mins.z, cellSize.z, zLength);
}

int TevGridInfo::GetGridIndexOfLocalPosition(const Vector3& position) const {
    // The result can be negative, for example -1 for x = -1 in the first row and layer.
    int x = 0, y = 0, z = 0;
    GetGridCellOfLocalPosition(position, x, y, z);
    // A point far below the grid has axis indexes whose combined index would
    // leave the 32-bit range: that is the same overflow as an axis's own.
    const long long index =
        static_cast<long long>(x) +
        static_cast<long long>(xLength) *
            (static_cast<long long>(y) + static_cast<long long>(yLength) * static_cast<long long>(z));
    if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max())
        throw std::overflow_error("Arithmetic operation resulted in an overflow.");
    return static_cast<int>(index);
}

// Run this once the dimensions and flammable flags are in place: it derives the index lists from
// them, and hitPoint and fireSpreaded must already hold one entry per cell.
void TevGridInfo::EndInitialization() {
    std::lock_guard<std::recursive_mutex> lock(guard.mutex);
    const int n = static_cast<int>(CellCount());
    flammableIndexes.clear();
    for (int i = 0; i < n && i < static_cast<int>(flammable.size()); ++i)
        if (flammable[i]) flammableIndexes.push_back(i);
    flammableIndexesHashSet = TevCellIndexSet(flammableIndexes.begin(), flammableIndexes.end());
    for (int i : flammableIndexes) {
        // Only cells still at 0 get the full hit point. Any other value, such as that of a cell
        // already burning, is kept.
        if (cells.hitPoint[i] == 0.0f) {
            cells.hitPoint[i] = static_cast<float>(HitPointTreshold);
            fireSpreaded[i] = 0;
        }
    }
    borderIndexes.clear();
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0, z = 0;
        GetDimensionIndexes(i, x, y, z);
        // Border cells are those on the sides and the top; a floor cell counts only if it also
        // touches a side. In a 3 x 3 x 3 grid that is 25 cells: all but the centre and the middle
        // of the floor.
        if (x == 0 || x == xLength - 1 || z == 0 || z == zLength - 1 || y == yLength - 1) borderIndexes.push_back(i);
    }
    cells.borderEmit.assign(static_cast<std::size_t>(n), 0);
    cells.meshBurnAmount.assign(flammableIndexes.size(), 0.0f);
}

// ---- TevGridInfo: cell operations --------------------------------------------

void TevGridInfo::FireLocalPosition(const Vector3& p, int circle) {
    // The mutex is recursive because EditCells locks it again below. Holding it throughout keeps
    // the choice of cells and the edit together.
    std::lock_guard<std::recursive_mutex> lock(guard.mutex);
    int x = 0, y = 0, z = 0;
    GetGridCellOfLocalPosition(p, x, y, z);
    // A point below the grid has no cell to start from; decided per axis, so
    // it never aliases to a cell of another row or layer.
    if (x < 0 || y < 0 || z < 0) return;
    // Each side of the box is shortened to what the grid has left. For x = 2, circle = 5 and
    // xLength = 10 the box runs from 0 to 7; for x = 8 it runs from 3 to 9. A circle of 0 leaves
    // the one cell.
    const int x0 = x - std::min(x, circle), x1 = x + std::min(circle, xLength - 1 - x);
    const int y0 = y - std::min(y, circle), y1 = y + std::min(circle, yLength - 1 - y);
    const int z0 = z - std::min(z, circle), z1 = z + std::min(circle, zLength - 1 - z);
    // Only flammable cells burn: an air cell set burning would never be drawn,
    // never damaged, and would keep the fire from ever counting as out.
    auto targets = std::make_shared<std::vector<int>>();
    for (int k = z0; k <= z1; ++k)
        for (int j = y0; j <= y1; ++j)
            for (int i = x0; i <= x1; ++i) {
                const int c = IndexOf(i, j, k);
                if (flammable[c]) targets->push_back(c);
            }
    if (targets->empty()) return;
    // The cells are chosen beforehand, so the edit needs nothing but the span and its own list
    // when the worker runs it later. The value is set, not added: lighting a burning cell again
    // puts it back to -25.
    EditCells([targets](const TevGridCellSpan& s) {
        for (int c : *targets) s.hitPoint[c] = -25.0f;
    });
}

// Despite the name, p0 is taken in grid space, so the caller converts a world point first. Unlike
// FireLocalPosition, this changes every cell of the box, flammable or not.
void TevGridInfo::CoolWorldPosition(const Vector3& p0, float hitPoint, int range) {
    std::lock_guard<std::recursive_mutex> lock(guard.mutex);
    // A range of 0 would divide 0 by 0 in the falloff and leave a NaN cell.
    if (range <= 0) return;
    int x = 0, y = 0, z = 0;
    GetGridCellOfLocalPosition(p0, x, y, z);
    // The box is clipped to the grid axis by axis: a point below the grid
    // (a negative axis index) cools the cells its box still reaches, as one
    // above it does (its index is clamped to the last cell), and no offset
    // ever wraps into another row or layer.
    int lo[3], hi[3];
    const int at[3] = {x, y, z}, lengths[3] = {xLength, yLength, zLength};
    for (int a = 0; a < 3; ++a) {
        // Offsets are kept so that at + offset stays within 0 and length - 1. With length 10 and
        // range 7, a point at index -3 gets offsets 3 to 7, which are cells 0 to 4; at index -9
        // the first offset, 9, exceeds the last, 7, and nothing is cooled. The wide type matters
        // because negating the lowest int would overflow.
        const long long first = std::max<long long>(-range, -static_cast<long long>(at[a]));
        const long long last = std::min<long long>(range, static_cast<long long>(lengths[a]) - 1 - at[a]);
        if (first > last) return;  // the box does not reach the grid on this axis
        lo[a] = static_cast<int>(first);
        hi[a] = static_cast<int>(last);
    }
    // The edit captures the lengths, the box and the cell by value, so it can run later without
    // reading the grid.
    const int xL = xLength, yL = yLength;
    EditCells([=](const TevGridCellSpan& s) {
        const float cap = static_cast<float>(HitPointTreshold);
        for (int i = lo[0]; i <= hi[0]; ++i) {
            const int cx = x + i;
            for (int j = lo[1]; j <= hi[1]; ++j) {
                const int cy = y + j;
                for (int k = lo[2]; k <= hi[2]; ++k) {
                    const int cz = z + k;
                    const float d = std::sqrt(static_cast<float>(i * i + j * j + k * k));
                    float& hp = s.hitPoint[cx + xL * (cy + yL * cz)];
                    // The full amount goes to the centre and falls off linearly with distance. At
                    // range 7 a cell 7 away along one axis gets half, and a corner, about 12.1
                    // away, still gets about 13 percent. Because this adds to the value in the
                    // span, the worker's copy is cooled from its own current value, not
                    // overwritten.
                    hp += hitPoint - (d / (2.0f * static_cast<float>(range))) * hitPoint;
                    if (hp > cap) hp = cap;
                }
            }
        }
    });
}

bool TevGridInfo::CheckLocalPositionIsOnFire(const Vector3& pos, int /*radius*/) const {
    std::lock_guard<std::recursive_mutex> lock(guard.mutex);
    int x = 0, y = 0, z = 0;
    GetGridCellOfLocalPosition(pos, x, y, z);
    // A point far below the grid reaches no cell (and x - 1 must not overflow).
    if (x < -1 || y < -1 || z < -1) return false;
    // Looks at the cell and its neighbours, 27 at most, skipping those outside the grid. A point
    // one step below the grid (index -1) still sees cell 0 through the +1 offset.
    for (int i = -1; i <= 1; ++i) {
        const int cx = x + i;
        if (cx < 0 || cx >= xLength) continue;
        for (int j = -1; j <= 1; ++j) {
            const int cy = y + j;
            if (cy < 0 || cy >= yLength) continue;
            for (int k = -1; k <= 1; ++k) {
                const int cz = z + k;
                if (cz < 0 || cz >= zLength) continue;
                if (cells.hitPoint[IndexOf(cx, cy, cz)] < 0.0f) return true;
            }
        }
    }
    return false;
}

// The bounds here are shifted by referencePoint, whereas GetGridCellOfLocalPosition measures from
// mins alone, so the two expect positions in different spaces unless referencePoint is zero.
bool TevGridInfo::IsInsideTheGrid(const Vector3& pos) const {
    return IsBetween(pos.x, referencePoint.x + mins.x, referencePoint.x + maxs.x) &&
           IsBetween(pos.y, referencePoint.y + mins.y, referencePoint.y + maxs.y) &&
           IsBetween(pos.z, referencePoint.z + mins.z, referencePoint.z + maxs.z);
}

// The edit runs at once, so readers see it immediately, and is queued while a spreader is
// attached, so the worker's state gets it too. An edit can therefore run several times on
// different spans: it must use only the span and captured values, and must not rely on references
// to the caller's locals.
void TevGridInfo::EditCells(const TevCellEdit& edit) {
    std::lock_guard<std::recursive_mutex> lock(guard.mutex);
    edit(TevGridCellSpan::Of(cells));
    if (guard.owner) guard.pending.push_back(edit);
}

void TevGridInfo::SetHitPointAt(int index, float value) {
    EditCells([index, value](const TevGridCellSpan& s) { s.hitPoint[index] = value; });
}

void TevGridInfo::SetBorderEmitAt(int index, bool value) {
    // Going through EditCells matters when a flag is cleared: the queued edit clears it in the
    // worker's state as well, so the same venting isn't shown again from there.
    EditCells([index, value](const TevGridCellSpan& s) { s.borderEmit[index] = value ? 1 : 0; });
}

// ---- TevGridInfo: positions --------------------------------------------------

Vector3 TevGridInfo::RandomOffset() const {
    const float ox = eng::Random::Range(0.0f, cellSize.x);
    const float oy = eng::Random::Range(0.0f, cellSize.y);
    const float oz = eng::Random::Range(0.0f, cellSize.z);
    return {ox, oy, oz};
}

Vector3 TevGridInfo::GetCachedRandomPositionAt(int index) const { return positions[index] + RandomOffset(); }

Vector3 TevGridInfo::GetPositionAt(int index) const {
    int x = 0, y = 0, z = 0;
    GetDimensionIndexes(index, x, y, z);
    // Spreads the cells evenly over the extent. With mins.x = -2, maxsMinsDif.x = 8 and xLength =
    // 4, x = 1 gives 0 and the last cell, x = 3, gives 4; the far end, 6, is never returned.
    return {mins.x + (maxsMinsDif.x * static_cast<float>(x)) / static_cast<float>(xLength),
            mins.y + (maxsMinsDif.y * static_cast<float>(y)) / static_cast<float>(yLength),
            mins.z + (maxsMinsDif.z * static_cast<float>(z)) / static_cast<float>(zLength)};
}

Vector3 TevGridInfo::GetRandomPositionAt(int index) const { return GetPositionAt(index) + RandomOffset(); }

// ---- TevGridInfo: edge tests ---------------------------------------------------

namespace {
// With a length of 1 the single index is both ends.
bool AtEnd(int v, int length) { return v == 0 || v == length - 1; }
}  // namespace

bool TevGridInfo::CheckEdgeXAxis(int index, int axisIndex) const {
    // True at the first or last place along x within the first or last z layer. The layer comes
    // from the cell index, while axisIndex is a separate counter reduced to its place in the row.
    return AtEnd(axisIndex % xLength, xLength) && AtEnd(index / (xLength * yLength), zLength);
}

bool TevGridInfo::CheckEdgeYAxis(int index, int axisIndex) const {
    return AtEnd(axisIndex % yLength, yLength) && AtEnd(index / (xLength * yLength), zLength);
}

bool TevGridInfo::CheckEdgeZAxis(int i, int axisIndex, int yAxisIndex) const {
    // Here yAxisIndex is compared as it is, so it must already be a plain y index. The first place
    // along z is excluded.
    return axisIndex % zLength != 0 && AtEnd(i % xLength, xLength) && AtEnd(yAxisIndex, yLength);
}

// ---- TevGridInfo: spreader hand-over ----------------------------------------

void TevGridInfo::AttachSpreader(const void* owner) {
    guard.owner = owner;
    guard.pending.clear();
}

void TevGridInfo::DetachSpreader(const void* owner) {
    // Only the current owner can detach, so a late call from a replaced spreader doesn't cut off
    // its successor or drop the edits queued for it.
    if (guard.owner != owner) return;
    guard.owner = nullptr;
    guard.pending.clear();
}

std::vector<TevCellEdit> TevGridInfo::TakePendingEdits() {
    std::vector<TevCellEdit> out;
    // The swap leaves the queue empty, so what it holds afterwards are edits made since this call,
    // which is what PublishCells relies on.
    out.swap(guard.pending);
    return out;
}

void TevGridInfo::PublishCells(TevGridCells& fresh) {
    // The caller gets the previous state back in fresh. The view must be taken after the swap,
    // because swapping vectors exchanges their buffers and an earlier span would show the old
    // values.
    std::swap(cells, fresh);
    const TevGridCellSpan view = TevGridCellSpan::Of(cells);
    // Edits that arrived during the tick are missing from the new state, so they are run on it
    // again. If a cell at 10 was cooled by 5 meanwhile and the worker publishes 8, readers see 13.
    // The queue isn't cleared, since the worker's own copy still needs these edits.
    for (const TevCellEdit& edit : guard.pending) edit(view);
}

}  // namespace tev

namespace eng {

void FieldCodec<tev::TevCellIndexSet>::Read(const Json& j, tev::TevCellIndexSet& out, ReadContext& ctx) {
    // Stored as a plain list in insertion order; the membership data is not written but rebuilt
    // from the list.
    std::vector<int> items;
    FieldCodec<std::vector<int>>::Read(j, items, ctx);
    out = tev::TevCellIndexSet(items.begin(), items.end());
}

Json FieldCodec<tev::TevCellIndexSet>::Write(const tev::TevCellIndexSet& v, WriteContext& ctx) {
    return FieldCodec<std::vector<int>>::Write(v.Items(), ctx);
}

void FieldCodec<tev::TevMeshToNodeMapping>::Read(const Json& j, tev::TevMeshToNodeMapping& out, ReadContext& ctx) {
    if (!j.is_object()) detail::ThrowKind("an object of lists by mesh index", j);
    // Cleared only after the kind check, so a value that is not an object leaves the mapping as it
    // was. An error further down leaves it partly filled.
    out.Clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        int key = 0;
        const std::string& name = it.key();
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), key);
        // The whole name must be a number that fits an int: "12" and "-3" pass, while "", "12a"
        // and "+3" are refused.
        if (error != std::errc() || end != name.data() + name.size() || name.empty())
            throw FieldError("mesh index \"" + name + "\" is not an integer");
        FieldCodec<std::vector<int>>::Read(it.value(), out.GetOrAdd(key), ctx);
    }
}

Json FieldCodec<tev::TevMeshToNodeMapping>::Write(const tev::TevMeshToNodeMapping& v, WriteContext& ctx) {
    Json o = Json::object();
    // Each key has a single entry, so no list overwrites another in the object.
    for (const auto& e : v) o[std::to_string(e.key)] = FieldCodec<std::vector<int>>::Write(e.cells, ctx);
    return o;
}

}  // namespace eng
