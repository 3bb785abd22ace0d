// One headless run of the game: the engine with the modules the game
// installs (the preferences file of the data folder, scene files, object
// copies), the level watch and the autopilot, booted from the assets' build
// settings. The simulator and the end-to-end tests drive it frame by frame.
//
//   sim::Session session({.assetsDir = assets, .dataDir = dir});
//   if (!session.Boot(error)) ...;
//   while (session.watch().results().empty()) session.Step();
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "tools/snakehunt-sim/lib/autopilot.h"
#include "tools/snakehunt-sim/lib/level_watch.h"

namespace sim {

struct SessionConfig {
    std::string assetsDir;  // holds build.json
    std::string dataDir;    // progress (prefs.json) goes here; made when missing
    std::uint64_t seed = 1;
    double maxSeconds = 180.0;
    double frameTime = 1.0 / 60.0;
    Goal goal = Goal::Humans;
};

class Session {
public:
    explicit Session(const SessionConfig& config);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the build settings and loads the boot scene; false with `error`
    // naming the file and the problem.
    bool Boot(std::string& error);
    // One frame of the configured frame time.
    void Step();
    // Steps until `done()` holds or `seconds` of game time have passed; true when it held.
    template <class F>
    bool StepUntil(F&& done, double seconds) {
        const double end = eng::Time::time() + seconds;
        while (!done()) {
            if (eng::Time::time() >= end) return false;
            Step();
        }
        return true;
    }
    // Delivers the quit hooks (the records are saved) and ends the run.
    void Shutdown();

    eng::Engine& engine() { return *engine_; }
    LevelWatch& watch() { return *watch_; }
    Autopilot& autopilot() { return *autopilot_; }
    long long frames() const { return frames_; }
    const SessionConfig& config() const { return config_; }

private:
    SessionConfig config_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<LevelWatch> watch_;
    std::shared_ptr<Autopilot> autopilot_;
    long long frames_ = 0;
    bool shutDown_ = false;
};

}  // namespace sim
