// The fire spread worker: one background thread per grid that runs a spread
// tick each time it is woken.
//
//   auto grid = std::make_shared<tev::TevGridInfo>(...);   // a grid ready for use
//   tev::TevFireSpreader spreader(grid);
//   spreader.SetHitDelta(0.4f);
//   spreader.Start();
//   spreader.Update(wind, 1000.0f);       // main thread, once per spread interval
//   if (spreader.IsFireExtinguished()) ...
//   spreader.Stop();
//
// One tick, in cell index order (the order and the draws are part of the
// result, so the tick is never split or reordered):
//   1. cell pass: a cell c with hit point below 5 damages every flammable cell
//      of its 3 x 3 x 3 neighbourhood (clipped to the grid, c included) that has
//      not been damaged in this tick: damage = HitDelta * r / 100, r a uniform
//      integer in 0..299; hit point -= damage while above -30; life time -=
//      damage, kept in 0..100; smoke += 0.25. A cell with smoke above 0 evens
//      its smoke out with its neighbours that are not in the flammable set: all
//      of them get the mean (summed in double precision).
//   2. border pass: a border cell with smoke above 1.0 loses 0.25 and sets its
//      borderEmit flag.
//   3. burn pass: meshBurnAmount[m] = 1 - (sum of life time over m's cells) /
//      (count * 100), for each mesh index below the array's length; a mesh
//      with no cells burns 0.
//   4. IsFireExtinguished = no cell had a hit point below 5 in step 1.
//
// Threads: the worker ticks its own copy of the cell values and touches the
// grid only under its CellLock, for two short hand-overs per tick: at the start
// it takes the cell edits the main thread queued (ignite, cool, stop, clear a
// flag) and applies them to its copy; at the end it hands its copy to the grid
// as the new main-thread view and re-applies the edits made meanwhile. So a
// main-thread call never waits for a whole tick; fire/README.md has the scheme.
// A failure in any pass is logged at error level and ends the worker; such a
// tick never reports the fire extinguished.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "fire/fire_grid.h"

namespace tev {

// Wakes one waiting thread; holds at most one signal, so signals sent while
// nobody waits collapse into one wake-up.
class TevAutoResetEvent {
public:
    void Set();
    // Waits for a signal and consumes it.
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
};

// One spread tick over one state's cell values, for the frozen structure of
// a grid (lengths, flammable flags, the flammable set, border cells, the mesh
// map), copied when made. The worker's hot loop; tests and benchmarks run it
// directly.
class TevSpreadTick {
public:
    // The smoke a cell gains per damage step and a border cell vents per tick.
    static constexpr float EmitAmount = 0.25f;

    explicit TevSpreadTick(const TevGridInfo& grid);

    // Steps 1 to 3 on `cells`; true when some cell was burning (hit point
    // below 5). Throws std::out_of_range when an array is shorter than the
    // grid's cell count, a border index or a mesh's cell is out of range.
    bool Run(TevGridCells& cells, std::mt19937& random, float hitDelta);
    bool CellPass(TevGridCells& cells, std::mt19937& random, float hitDelta);
    void BorderPass(TevGridCells& cells) const;
    void BurnPass(TevGridCells& cells) const;

    std::size_t cellCount() const { return n_; }

private:
    int xLength_ = 0, yLength_ = 0, zLength_ = 0;
    std::size_t n_ = 0;
    std::vector<std::uint8_t> flammable_;
    std::vector<std::uint8_t> processed_;
    // Per cell, bit o for neighbour offset o (x outermost, then y, then z; the
    // box clipped to the grid): flammable neighbours (the cell included), and
    // neighbours outside the flammable set (the cell excluded).
    std::vector<std::uint32_t> flammableMask_;
    std::vector<std::uint32_t> airMask_;
    int offsets_[27] = {};

    std::vector<int> borderIndexes_;
    std::vector<std::pair<int, std::vector<int>>> meshes_;
};

class TevFireSpreader {
public:
    static constexpr float EmitAmount = TevSpreadTick::EmitAmount;

    // A spreader for `grid` (ready for use), seeded from a random device.
    // From now on, cell edits of the grid are queued for this spreader's ticks.
    explicit TevFireSpreader(std::shared_ptr<TevGridInfo> grid);
    // The same with a fixed seed (repeatable damage draws).
    TevFireSpreader(std::shared_ptr<TevGridInfo> grid, std::uint32_t seed);
    // Stops the worker and waits for it to end (at most the rest of one tick).
    ~TevFireSpreader();
    TevFireSpreader(const TevFireSpreader&) = delete;
    TevFireSpreader& operator=(const TevFireSpreader&) = delete;

    // Starts the worker thread. Called once; later calls do nothing.
    void Start();
    // Stores `wind` and `deltaTime` (not read by the tick) and wakes the worker
    // for one tick. Before Start the signal waits for the worker.
    void Update(const Vector3& wind, float deltaTime);
    // Asks the worker to end and wakes it; a tick under way finishes first.
    // Does not wait.
    void Stop();
    // Stop; the spreader is not used afterwards.
    void Dispose() { Stop(); }

    // The worker exists and has not ended.
    bool IsRunning() const { return running_.load(); }
    // False until a tick finds no burning cell; set once at the end of a tick.
    bool IsFireExtinguished() const { return isFireExtinguished_.load(); }
    // The damage scale; 0.5 when made. Read at the start of each tick.
    float HitDelta() const { return hitDelta_.load(); }
    void SetHitDelta(float value) { hitDelta_.store(value); }

    const std::shared_ptr<TevGridInfo>& Grid() const { return grid; }
    // Ticks finished so far (for tests and benchmarks).
    std::uint64_t TicksFinished() const { return ticksFinished_.load(); }
    // For tests: runs on the worker at the start of every tick, before the
    // cell pass. Set before Start.
    void SetTickStartedHook(std::function<void()> hook) { tickStartedHook_ = std::move(hook); }

private:
    void Loop();
    // One tick; false when a pass failed (the worker ends).
    bool Tick();

    TevAutoResetEvent ev;
    std::shared_ptr<TevGridInfo> grid;
    std::mt19937 random;
    std::thread bgWorker;
    // Stored, not read by the tick.
    float deltaTime = 0.0f;
    Vector3 wind;

    TevSpreadTick tick_;
    TevGridCells working_;  // the worker's copy of the cell values
    TevGridCells spare_;    // handed to the grid at the end of a tick
    std::atomic<bool> isFireExtinguished_{false};
    std::atomic<float> hitDelta_{0.5f};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> ticksFinished_{0};
    std::function<void()> tickStartedHook_;
};

}  // namespace tev
