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
      inFlammableSet_(grid.FlammableIndexesHashSet().Bitmap(grid.CellCount())),
      processed_(grid.CellCount(), 0),
      borderIndexes_(grid.BorderIndexes()) {
    for (const auto& entry : grid.MeshToNodeMapping()) meshes_.emplace_back(entry.key, entry.cells);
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
    const std::uint8_t* const flammable = flammable_.data();
    const std::uint8_t* const inSet = inFlammableSet_.data();
    std::uint8_t* const processed = processed_.data();
    std::uniform_int_distribution<int> draw(0, 299);
    const int xl = xLength_, yl = yLength_, zl = zLength_;
    const int sy = xl, sz = xl * yl;
    int members[27];
    float values[27];
    bool burning = false;

    int c = 0;
    for (int z = 0; z < zl; ++z) {
        const int z0 = z > 0 ? -1 : 0, z1 = z < zl - 1 ? 1 : 0;
        for (int y = 0; y < yl; ++y) {
            const int y0 = y > 0 ? -1 : 0, y1 = y < yl - 1 ? 1 : 0;
            for (int x = 0; x < xl; ++x, ++c) {
                const float h = hp[c];
                const float s = smoke[c];
                const bool hot = h < 5.0f;
                const bool smoky = s > 0.0f;
                if (!hot && !smoky) continue;  // nothing of this cell's turn changes anything
                burning = burning || hot;
                const int x0 = x > 0 ? -1 : 0, x1 = x < xl - 1 ? 1 : 0;
                int k = 0;
                for (int dx = x0; dx <= x1; ++dx) {
                    for (int dy = y0; dy <= y1; ++dy) {
                        for (int dz = z0; dz <= z1; ++dz) {
                            const int n = c + dx + sy * dy + sz * dz;
                            if (hot && flammable[n] && !processed[n]) {
                                const float damage = (hitDelta * static_cast<float>(draw(random))) / 100.0f;
                                if (hp[n] > -30.0f) hp[n] -= damage;
                                if (life[n] > 0.0f) life[n] = std::clamp(life[n] - damage, 0.0f, 100.0f);
                                processed[n] = 1;
                                smoke[n] += EmitAmount;
                            }
                            if (smoky && n != c && !inSet[n]) {
                                members[k] = n;
                                values[k] = smoke[n];
                                ++k;
                            }
                        }
                    }
                }
                if (k > 0) {
                    double sum = s;
                    for (int i = 0; i < k; ++i) sum += values[i];
                    const float avg = static_cast<float>(sum / static_cast<double>(k + 1));
                    smoke[c] = avg;
                    for (int i = 0; i < k; ++i) smoke[members[i]] = avg;
                }
            }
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
