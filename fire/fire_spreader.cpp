// The spread tick and its worker thread.
//
// The tick gives exactly the cells of the one-cell-at-a-time reading (each
// cell visiting its clipped 3 x 3 x 3 box, with a hash set for the flammable
// set and a searched list for the smoke set); it only skips work whose outcome
// is known: a cell that is neither burning nor smoky at its turn changes
// nothing, the flammable set is a bitmap, and "not yet in the smoke set" is
// "not the cell itself" because a neighbourhood lists distinct cells.
#include "fire/fire_spreader.h"

#include <algorithm>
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
            for (int dz = -1; dz <= 1; ++dz) offsets_[(dx + 1) * 9 + (dy + 1) * 3 + (dz + 1)] = dx + xl * (dy + dz * yl);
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
                flammableMask_[c] = fm;
                airMask_[c] = am;
            }
}

bool TevSpreadTick::Run(TevGridCells& cells, std::mt19937& random, float hitDelta) {
    const bool burning = CellPass(cells, random, hitDelta);
    BorderPass(cells);
    BurnPass(cells);
    return burning;
}


namespace {

// True when adding `v` to sums of values that passed before keeps every
// partial sum exact: tracked through the largest bits, the smallest nonzero
// bits and the sign of everything seen.
struct ExactTracker {
    std::uint32_t hi = 0, lo = 0xFFFFFFFFu, sign = 0;
    void Add(float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        sign |= b;
        hi = std::max(hi, b);
        lo = std::min(lo, b == 0 ? 0xFFFFFFFFu : b);
    }
    bool Exact() const {
        const int hiExp = static_cast<int>(hi >> 23);
        const int loExp = lo == 0xFFFFFFFFu ? hiExp : std::max(1, static_cast<int>(lo >> 23));
        return (sign & 0x80000000u) == 0 && hiExp < 255 && hiExp - loExp <= 24;
    }
};

constexpr std::uint32_t kAllAir = 0x7FFFFFFu & ~(1u << 13);  // 26 neighbours, the cell excluded

}  // namespace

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
    const int sy = xLength_, sz = xLength_ * yLength_;
    // The nine cells of a column of the 3 x 3 x 3 box, relative to its middle.
    const int column[9] = {-sy - sz, -sy, -sy + sz, -sz, 0, sz, sy - sz, sy, sy + sz};
    std::uniform_int_distribution<int> draw(0, 299);
    int members[27];
    float values[27];
    bool burning = false;

    int c = 0;
    for (int z = 0; z < zLength_; ++z) {
        for (int y = 0; y < yLength_; ++y) {
            // Runs of interior air cells along the row. After a cell whose whole
            // box was evened out to `runAvg`, the next cell's box holds runAvg
            // in its first two columns (its own included) and fresh values in
            // the third; when the sum is exact its value is 18 runAvg plus the
            // third column, whatever the order of adding. Its first column is
            // final then; the other two stay pending (they hold runAvg in
            // truth) until the run ends.
            bool run = false;
            float runAvg = 0.0f;
            int pendingFrom = 0;  // the first pending column's middle cell (two columns)
            auto flush = [&] {
                if (!run) return;
                for (int col = pendingFrom; col <= pendingFrom + 1; ++col)
                    for (int o : column) smoke[col + o] = runAvg;
                run = false;
            };
            for (int x = 0; x < xLength_; ++x, ++c) {
                if (run && airMask[c] == kAllAir && !(hp[c] < 5.0f) && runAvg > 0.0f) {
                    ExactTracker exact;
                    exact.Add(runAvg);
                    float fresh[9];
                    for (int i = 0; i < 9; ++i) {
                        fresh[i] = smoke[c + 1 + column[i]];
                        exact.Add(fresh[i]);
                    }
                    if (exact.Exact()) {
                        double sum = 18.0 * static_cast<double>(runAvg);
                        for (float v : fresh) sum += v;
                        const float avg = static_cast<float>(sum / 27.0);
                        for (int o : column) smoke[c - 1 + o] = avg;
                        runAvg = avg;
                        pendingFrom = c;
                        continue;
                    }
                }
                flush();

                const float h = hp[c];
                const float s = smoke[c];
                const bool hot = h < 5.0f;
                const bool smoky = s > 0.0f;
                if (!hot && !smoky) continue;  // nothing of this cell's turn changes anything
                if (hot) {
                    burning = true;
                    // Damage only changes the damaged cell's own smoke, so doing
                    // all of it before reading the smoke set reads the same
                    // values as doing it neighbour by neighbour.
                    for (std::uint32_t m = flammableMask[c]; m; m &= m - 1) {
                        const int nb = c + off[std::countr_zero(m)];
                        if (processed[nb]) continue;
                        const float damage = (hitDelta * static_cast<float>(draw(random))) / 100.0f;
                        if (hp[nb] > -30.0f) hp[nb] -= damage;
                        if (life[nb] > 0.0f) life[nb] = std::clamp(life[nb] - damage, 0.0f, 100.0f);
                        processed[nb] = 1;
                        smoke[nb] += EmitAmount;
                    }
                }
                if (!smoky) continue;
                int k = 0;
                ExactTracker exact;
                exact.Add(s);
                for (std::uint32_t m = airMask[c]; m; m &= m - 1) {
                    const int nb = c + off[std::countr_zero(m)];
                    members[k] = nb;
                    values[k] = smoke[nb];
                    exact.Add(values[k]);
                    ++k;
                }
                if (k == 0) continue;
                double sum = s;
                if (exact.Exact()) {
                    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
                    int i = 0;
                    for (; i + 4 <= k; i += 4) {
                        sum += values[i];
                        a1 += values[i + 1];
                        a2 += values[i + 2];
                        a3 += values[i + 3];
                    }
                    for (; i < k; ++i) sum += values[i];
                    sum = (sum + a1) + (a2 + a3);
                } else {
                    for (int i = 0; i < k; ++i) sum += values[i];
                }
                const float avg = static_cast<float>(sum / static_cast<double>(k + 1));
                smoke[c] = avg;
                for (int i = 0; i < k; ++i) smoke[members[i]] = avg;
                if (airMask[c] == kAllAir) {
                    // Its whole box is runAvg now: the next cell may run on.
                    run = true;
                    runAvg = avg;
                    pendingFrom = c;  // columns c and c + 1 are written already; rewriting them is harmless
                }
            }
            flush();
        }
    }
    std::memset(processed, 0, n_);
    return burning;
}

void TevSpreadTick::BorderPass(TevGridCells& cells) const {
    for (int b : borderIndexes_) {
        if (b < 0 || static_cast<std::size_t>(b) >= cells.smoke.size() || static_cast<std::size_t>(b) >= cells.borderEmit.size())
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

TevFireSpreader::TevFireSpreader(std::shared_ptr<TevGridInfo> grid) : TevFireSpreader(std::move(grid), RandomDeviceSeed()) {}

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
