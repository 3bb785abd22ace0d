// The spread tick and its worker thread.
//
// The tick gives exactly the cells of the one-cell-at-a-time reading (each
// cell visiting its clipped 3 x 3 x 3 box, with a hash set for the flammable
// set and a searched list for the smoke set); it only skips work whose outcome
// is known:
//   - neighbourhoods are bit masks made once per spreader (the flammable set
//     as a bitmap; "not yet in the smoke set" is "not the cell itself", since
//     a neighbourhood lists distinct cells);
//   - a cell neither burning nor smoky at its turn changes nothing;
//   - damage changes only the damaged cell's smoke, so it may come first;
//   - along a row, the cells one cell evened out hold its mean: the next cell
//     reads only the rest, and each cell is written once it leaves the window;
//   - sums are taken left to right as written; a leading run of n equal
//     values is n times the value, which is exact for n up to 27; inside open
//     air the tick goes on with the sum taken in another order and checks it
//     against the sum as written (see OpenAirRun);
//   - (float)(sum / k) goes through a multiplication where that cannot round
//     differently.
#include "fire/fire_spreader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace tev {

// ---- TevAutoResetEvent -------------------------------------------------------

void TevAutoResetEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    wake_.notify_one();
}

void TevAutoResetEvent::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

// ---- TevSpreadTick -----------------------------------------------------------

namespace {
constexpr std::uint32_t kMaskBits = 0x7FFFFFFu;             // the 27 neighbour bits of a mask
constexpr std::uint32_t kAllAir = kMaskBits & ~(1u << 13);  // 26 neighbours, the cell excluded

// The number of set bits (the target's baseline has no popcount instruction).
inline int Bits(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((x * 0x01010101u) >> 24);
}

// 1 / k for the smoke set sizes.
constexpr std::array<double, 28> kInverse = [] {
    std::array<double, 28> a{};
    for (int k = 1; k < 28; ++k) a[k] = 1.0 / k;
    return a;
}();

// (float)(sum / k), through a multiplication where that gives the same float:
// sum * (1 / k) lies within three double ulps of sum / k, so both round to the
// same float unless they straddle a point halfway between two floats.
inline float MeanOf(double sum, int k) {
    const double q = sum * kInverse[k];
    std::uint64_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    const std::uint64_t dropped = bits & ((std::uint64_t{1} << 29) - 1);  // the bits a float has no room for
    const std::uint64_t half = std::uint64_t{1} << 28;
    const std::uint64_t fromHalf = dropped > half ? dropped - half : half - dropped;
    if (exponent >= 1023 - 125 && exponent <= 1023 + 126 && fromHalf > 16) return static_cast<float>(q);
    return static_cast<float>(sum / static_cast<double>(k));
}

// A run of open-air cells along a row, from c on (c is one, and the cell
// before it evened out its whole box to prevAvg): each cell's sum is 18 times
// the mean handed on and then its third column, and it evens out its box to
// its own mean. Returns the number of cells done; prevAvg is then the last
// cell's mean.
//
// The mean goes from cell to cell, so the nine additions in a row after it
// would set the pace. The third column is also added up apart, off that path;
// 18 prevAvg plus that is nearly always the same double (always when the sum
// is exact), and the run goes on with it while the sum as written confirms it.
// The branch is one the processor predicts, so it does not wait for the
// check; where the two differ, the sum as written is taken.
int OpenAirRun(float* smoke, const float* hp, const std::uint32_t* airMask, int c, int left, const int (&column)[9],
               float& prevAvg) {
    float* const r0 = smoke + column[0];
    float* const r1 = smoke + column[1];
    float* const r2 = smoke + column[2];
    float* const r3 = smoke + column[3];
    float* const r4 = smoke + column[4];
    float* const r5 = smoke + column[5];
    float* const r6 = smoke + column[6];
    float* const r7 = smoke + column[7];
    float* const r8 = smoke + column[8];
    float p = prevAvg;
    int k = 0;
    do {
        const int i = c + k + 1;  // the third column
        const double a0 = r0[i], a1 = r1[i], a2 = r2[i], a3 = r3[i], a4 = r4[i], a5 = r5[i], a6 = r6[i], a7 = r7[i],
                     a8 = r8[i];
        const double shared = 18.0 * static_cast<double>(p);
        const double asWritten = ((((((((shared + a0) + a1) + a2) + a3) + a4) + a5) + a6) + a7) + a8;
        const double apart = shared + ((((((((a0 + a1) + a2) + a3) + a4) + a5) + a6) + a7) + a8);
        std::uint64_t x, y;
        std::memcpy(&x, &asWritten, sizeof x);
        std::memcpy(&y, &apart, sizeof y);
        if (__builtin_expect(x == y, 1)) p = MeanOf(apart, 27);
        else p = MeanOf(asWritten, 27);
        const int j = c + k - 1;  // the first column, final now
        r0[j] = p;
        r1[j] = p;
        r2[j] = p;
        r3[j] = p;
        r4[j] = p;
        r5[j] = p;
        r6[j] = p;
        r7[j] = p;
        r8[j] = p;
        ++k;
    } while (k < left && p > 0.0f && !(hp[c + k] < 5.0f) && (airMask[c + k] & kMaskBits) == kAllAir);
    prevAvg = p;
    return k;
}
}  // namespace

TevSpreadTick::TevSpreadTick(const TevGridInfo& grid)
    : xLength_(grid.XLength()),
      yLength_(grid.YLength()),
      zLength_(grid.ZLength()),
      n_(grid.CellCount()),
      flammable_(grid.Flammable()),
      processed_(grid.CellCount(), 0),
      borderIndexes_(grid.BorderIndexes()) {
    for (const auto& entry : grid.MeshToNodeMapping()) meshes_.emplace_back(entry.key, entry.cells);
    const int xl = xLength_, yl = yLength_, zl = zLength_;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                offsets_[(dx + 1) * 9 + (dy + 1) * 3 + (dz + 1)] = dx + xl * (dy + dz * yl);
    if (flammable_.size() < n_) return;  // CellPass reports it
    const std::vector<std::uint8_t> inSet = grid.FlammableIndexesHashSet().Bitmap(n_);
    flammableMask_.assign(n_, 0);
    airMask_.assign(n_, 0);

    std::size_t c = 0;
    for (int z = 0; z < zl; ++z)
        for (int y = 0; y < yl; ++y)
            for (int x = 0; x < xl; ++x, ++c) {
                std::uint32_t fm = 0, am = 0;
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || x + dx >= xl) continue;
                    for (int dy = -1; dy <= 1; ++dy) {
                        if (y + dy < 0 || y + dy >= yl) continue;
                        for (int dz = -1; dz <= 1; ++dz) {
                            if (z + dz < 0 || z + dz >= zl) continue;
                            const int o = (dx + 1) * 9 + (dy + 1) * 3 + (dz + 1);
                            const std::size_t n = c + static_cast<std::size_t>(offsets_[o]);
                            if (flammable_[n]) fm |= 1u << o;
                            if (n != c && !inSet[n]) am |= 1u << o;
                        }
                    }
                }
                // Bits 27 to 31: the number of air neighbours, and how many of
                // them the cell before shares when it evened out its set.
                const std::uint32_t shared = x > 0 ? am & ((airMask_[c - 1] & kMaskBits) | (1u << 13)) >> 9 : 0;
                flammableMask_[c] = fm | static_cast<std::uint32_t>(Bits(shared)) << 27;
                airMask_[c] = am | static_cast<std::uint32_t>(Bits(am)) << 27;
            }
}

bool TevSpreadTick::Run(TevGridCells& cells, std::mt19937& random, float hitDelta) {
    const bool burning = CellPass(cells, random, hitDelta);
    BorderPass(cells);
    BurnPass(cells);
    return burning;
}

bool TevSpreadTick::CellPass(TevGridCells& cells, std::mt19937& random, float hitDelta) {
    if (cells.hitPoint.size() < n_ || cells.lifeTime.size() < n_ || cells.smoke.size() < n_ || flammable_.size() < n_)
        throw std::out_of_range("a cell array is shorter than the grid's " + std::to_string(n_) + " cells");
    float* const hp = cells.hitPoint.data();
    float* const life = cells.lifeTime.data();
    float* const smoke = cells.smoke.data();
    std::uint8_t* const processed = processed_.data();
    const std::uint32_t* const flammableMask = flammableMask_.data();
    const std::uint32_t* const airMask = airMask_.data();
    const int* const off = offsets_;
    std::uniform_int_distribution<int> draw(0, 299);
    bool burning = false;

    const int sy = xLength_, sz = xLength_ * yLength_;
    // The nine cells of a column of the 3 x 3 x 3 box, relative to its middle,
    // in the box's order.
    const int column[9] = {-sy - sz, -sy, -sy + sz, -sz, 0, sz, sy - sz, sy, sy + sz};
    constexpr std::uint32_t kColumnBefore = 0x1FFu;  // the neighbours at dx = -1
    constexpr std::uint32_t kSelf = 1u << 13;
    constexpr std::uint32_t kCellBefore = 1u << 4;  // (-1, 0, 0)
    constexpr std::uint32_t kCellAfter = 1u << 22;  // (+1, 0, 0)

    int c = 0;
    for (int z = 0; z < zLength_; ++z) {
        for (int y = 0; y < yLength_; ++y) {
            // Along a row, a cell whose smoke set was evened out to `prevAvg`
            // hands that on: the next cell's box shares the set's cells in its
            // first two columns, so it reads only the others. Its first column
            // is final after it; the set's cells in its other two columns are
            // only "pending" (they hold prevAvg, memory may not yet) until the
            // chain of such cells ends.
            bool prev = false;     // the cell before evened out prevSet (its own bits) to prevAvg
            bool pending = false;  // prevSet's cells at dx 0 and +1 are not yet written
            std::uint32_t prevSet = 0;
            float prevAvg = 0.0f;
            auto flush = [&] {
                if (!pending) return;
                for (std::uint32_t m = prevSet & ~kColumnBefore; m; m &= m - 1)
                    smoke[c - 1 + off[std::countr_zero(m)]] = prevAvg;
                pending = false;
            };
            for (int x = 0; x < xLength_; ++x, ++c) {
                const float h = hp[c];
                const bool hot = h < 5.0f;
                // The cell itself may be one of the pending cells.
                const bool selfPending = pending && (prevSet & kCellAfter);
                const float s = selfPending ? prevAvg : smoke[c];
                const bool smoky = s > 0.0f;
                const std::uint32_t am = airMask[c] & kMaskBits;
                if (prev && !hot && smoky && am == kAllAir && prevSet == (kAllAir | kSelf)) {
                    // Inside open air: the shared cells are the first two
                    // columns (the cell itself among them), the new ones the
                    // third, last in the box's order. Left to right the sum
                    // is 18 prevAvg (exact: every partial sum of equal floats
                    // up to 27 of them is) and then the third column in order.
                    // The open-air cells after it go the same way, in one run.
                    const int run = OpenAirRun(smoke, hp, airMask, c, xLength_ - x, column, prevAvg);
                    pending = true;
                    x += run - 1;
                    c += run - 1;
                    continue;
                }
                if (prev && !hot && smoky && am != 0) {
                    const std::uint32_t overlap = am & (prevSet >> 9);
                    const std::uint32_t freshSet = am & ~overlap;
                    const std::uint32_t firstFresh = freshSet & (~freshSet + 1);
                    double sum;
                    if ((prevSet & kCellAfter) && (freshSet == 0 || (overlap & ~(firstFresh - 1)) == 0)) {
                        // The cell itself holds prevAvg and the shared cells all
                        // come before the new ones: left to right the sum is
                        // exactly (shared + 1) prevAvg, then the new ones in order.
                        sum = static_cast<double>((flammableMask[c] >> 27) + 1) * static_cast<double>(prevAvg);
                        for (std::uint32_t m = freshSet; m; m &= m - 1) sum += smoke[c + off[std::countr_zero(m)]];
                    } else {
                        // Left to right, as written: the shared cells hold prevAvg.
                        sum = s;
                        for (std::uint32_t m = am; m; m &= m - 1) {
                            const int o = std::countr_zero(m);
                            sum += (overlap >> o & 1u) ? prevAvg : smoke[c + off[o]];
                        }
                    }
                    const float avg = MeanOf(sum, static_cast<int>(airMask[c] >> 27) + 1);
                    // The column before is final now: the set's cells there get
                    // avg, and the cell before keeps prevAvg when it is not one
                    // of them (a cell of the flammable set evens out its own).
                    if (pending && !(am & kCellBefore)) smoke[c - 1] = prevAvg;
                    for (std::uint32_t m = am & kColumnBefore; m; m &= m - 1) smoke[c + off[std::countr_zero(m)]] = avg;
                    prev = true;
                    pending = true;
                    prevSet = am | kSelf;
                    prevAvg = avg;
                    continue;
                }
                flush();
                if (!hot && !smoky) {  // nothing of this cell's turn changes anything
                    prev = false;
                    continue;
                }
                if (hot) {
                    burning = true;
                    // Damage only changes the damaged cell's own smoke, so doing
                    // all of it before reading the smoke set reads the same
                    // values as doing it neighbour by neighbour.
                    for (std::uint32_t m = flammableMask[c] & kMaskBits; m; m &= m - 1) {
                        const int nb = c + off[std::countr_zero(m)];
                        if (processed[nb]) continue;
                        const float damage = (hitDelta * static_cast<float>(draw(random))) / 100.0f;
                        if (hp[nb] > -30.0f) hp[nb] -= damage;
                        if (life[nb] > 0.0f) life[nb] = std::clamp(life[nb] - damage, 0.0f, 100.0f);
                        processed[nb] = 1;
                        smoke[nb] += EmitAmount;
                    }
                }
                if (!smoky || am == 0) {
                    prev = false;
                    continue;
                }
                // Left to right, as written.
                double sum = s;
                for (std::uint32_t m = am; m; m &= m - 1) sum += smoke[c + off[std::countr_zero(m)]];
                const float avg = MeanOf(sum, static_cast<int>(airMask[c] >> 27) + 1);
                smoke[c] = avg;
                for (std::uint32_t m = am; m; m &= m - 1) smoke[c + off[std::countr_zero(m)]] = avg;
                prev = true;
                pending = false;  // all written
                prevSet = am | kSelf;
                prevAvg = avg;
            }
            flush();
        }
    }
    std::memset(processed, 0, n_);
    return burning;
}

void TevSpreadTick::BorderPass(TevGridCells& cells) const {
    for (int b : borderIndexes_) {
        if (b < 0 || static_cast<std::size_t>(b) >= cells.smoke.size() ||
            static_cast<std::size_t>(b) >= cells.borderEmit.size())
            throw std::out_of_range("border index " + std::to_string(b) + " is outside the grid");
        if (cells.smoke[b] > TevGridInfo::SmokeEmitTreshold) {
            cells.smoke[b] -= EmitAmount;
            cells.borderEmit[b] = 1;
        }
    }
}

void TevSpreadTick::BurnPass(TevGridCells& cells) const {
    for (const auto& [m, list] : meshes_) {
        if (m < 0 || static_cast<std::size_t>(m) >= cells.meshBurnAmount.size()) continue;
        // A mesh with no cells has no fuel to burn: 0, not 0 / 0.
        if (list.empty()) {
            cells.meshBurnAmount[m] = 0.0f;
            continue;
        }
        double sum = 0.0;
        for (int cell : list) {
            if (cell < 0 || static_cast<std::size_t>(cell) >= cells.lifeTime.size())
                throw std::out_of_range("mesh " + std::to_string(m) + " lists cell " + std::to_string(cell) +
                                        ", outside the grid");
            sum += cells.lifeTime[cell];
        }
        const float divisor = static_cast<float>(static_cast<long long>(list.size()) * 100);
        cells.meshBurnAmount[m] = static_cast<float>(1.0 - sum / static_cast<double>(divisor));
    }
}

// ---- TevFireSpreader ---------------------------------------------------------

namespace {
std::uint32_t RandomDeviceSeed() {
    std::random_device device;
    return device();
}
}  // namespace

TevFireSpreader::TevFireSpreader(std::shared_ptr<TevGridInfo> grid)
    : TevFireSpreader(std::move(grid), RandomDeviceSeed()) {}

TevFireSpreader::TevFireSpreader(std::shared_ptr<TevGridInfo> g, std::uint32_t seed)
    : grid(std::move(g)), random(seed), tick_(*grid) {
    std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
    working_ = grid->Cells();
    grid->AttachSpreader(this);
}

TevFireSpreader::~TevFireSpreader() {
    Stop();
    if (bgWorker.joinable()) bgWorker.join();
    std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
    grid->DetachSpreader(this);
}

void TevFireSpreader::Start() {
    if (bgWorker.joinable()) return;
    running_.store(true);
    bgWorker = std::thread([this] { Loop(); });
}

void TevFireSpreader::Update(const Vector3& w, float dt) {
    wind = w;
    deltaTime = dt;
    ev.Set();
}

void TevFireSpreader::Stop() {
    if (!bgWorker.joinable() || !running_.load()) return;
    cancel_.store(true);
    ev.Set();
}

void TevFireSpreader::Loop() {
    while (!cancel_.load()) {
        ev.Wait();
        if (cancel_.load()) break;
        if (!Tick()) break;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
        grid->DetachSpreader(this);
    }
    running_.store(false);
}

bool TevFireSpreader::Tick() {
    const float hitDelta = hitDelta_.load();
    std::vector<TevCellEdit> edits;
    {
        std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
        edits = grid->TakePendingEdits();
    }
    const TevGridCellSpan view = TevGridCellSpan::Of(working_);
    for (const TevCellEdit& edit : edits) edit(view);
    if (tickStartedHook_) tickStartedHook_();

    // As in a tick that fails part-way, the passes after a failed cell pass
    // still run; the first failure is logged and ends the worker.
    std::string failure;
    bool burning = false;
    try {
        burning = tick_.CellPass(working_, random, hitDelta);
    } catch (const std::exception& e) {
        failure = std::string("the cell pass failed: ") + e.what();
    }
    try {
        tick_.BorderPass(working_);
        tick_.BurnPass(working_);
    } catch (const std::exception& e) {
        if (failure.empty()) failure = e.what();
    }
    const bool ok = failure.empty();
    if (!ok) eng::Log::Error("Fire spread stopped: " + failure);

    spare_.hitPoint = working_.hitPoint;
    spare_.lifeTime = working_.lifeTime;
    spare_.smoke = working_.smoke;
    spare_.borderEmit = working_.borderEmit;
    spare_.meshBurnAmount = working_.meshBurnAmount;
    {
        std::lock_guard<std::recursive_mutex> lock(grid->CellLock());
        if (grid->IsSpreaderAttached(this)) grid->PublishCells(spare_);
    }
    // A tick that did not look at every cell cannot tell that the fire is out.
    if (ok) isFireExtinguished_.store(!burning);
    ticksFinished_.fetch_add(1);
    return ok;
}

}  // namespace tev
