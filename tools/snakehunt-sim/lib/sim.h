// snakehunt-sim: plays the game's levels headless with the autopilot and
// reports how each level ended.
//
//   snakehunt-sim [--assets DIR] [--data-dir DIR] [--seed N] [--levels N]
//                 [--max-seconds S] [--frame-time S] [--json] [--trace S]
//
// It boots the real boot scene, which loads the level the stored record
// points at, and plays N levels in a row: the autopilot taps to start, hunts
// the humans, presses next after a success and restart after a failure, an
// escape or a timeout. One line per level as it ends, then a summary line:
//
//   TutorialLevel0: success in 21.4 s, 3/3 eaten
//   Level3: fail (poison) in 12.0 s
//   levels: 5, success: 4, fail: 1, escaped: 0, timeout: 0, frames: 9120, wall: 2.1 s
//
// Without --data-dir the progress goes to a new folder under the system's
// temporary folder (named on stderr), so a run never touches a player's
// progress. Exit status 0 when the run was played (whatever the outcomes), 1
// when the game stopped responding to the autopilot, 2 for bad arguments or
// assets (a level scene that cannot be loaded ends the run there), 3 when the
// run's last save of the progress failed (the level lines are printed as
// played; the progress on disk is what the last good save left).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

// The largest --levels and --max-seconds (a day of game time per level).
inline constexpr int kMaxLevels = 1'000'000;
inline constexpr double kMaxLevelSeconds = 86400.0;

struct SimOptions {
    std::string assetsDir;      // empty: found the way the game finds it
    std::string dataDir;        // empty: a new folder under the temporary folder
    std::uint64_t seed = 1;     // seed of the engine's random generator
    int levels = 1;             // levels to play in a row
    double maxSeconds = 180.0;  // game time from a level's start until it counts as a timeout
    double frameTime = 1.0 / 60.0;
    bool json = false;  // JSON lines instead of text lines
    double trace = 0;   // > 0: a state line to stderr every `trace` seconds of game time
    std::string logLevel = "error";
};

struct SimParse {
    SimOptions options;
    int exitCode = -1;    // >= 0: stop with this status (help, bad arguments)
    std::string message;  // what to print then
};

SimParse ParseSimOptions(int argc, const char* const* argv);

enum class Outcome { Success, Fail, Escaped, Timeout };
const char* OutcomeName(Outcome outcome);

// How one level (one attempt at a level scene) ended.
struct LevelResult {
    std::string scene;
    Outcome outcome = Outcome::Timeout;
    std::string cause;   // a failure's cause: "poison" when the snake was poisoned
    double seconds = 0;  // game time from the start (the tap) to the end
    int eaten = 0;
    int humans = 0;
};

struct SimReport {
    std::vector<LevelResult> levels;
    long long frames = 0;
    double wallSeconds = 0;
    double gameSeconds = 0;
    std::string dataDir;

    int Count(Outcome outcome) const;
    double FramesPerWallSecond() const { return wallSeconds > 0 ? frames / wallSeconds : 0; }
};

// "Level2: success in 31.5 s, 7/7 eaten", "Level3: fail (poison) in 12.0 s",
// "Level1: escaped in 8.2 s, 2/5 eaten", "Level4: timeout after 180.0 s, 6/10 eaten".
std::string FormatLevelLine(const LevelResult& result);
// "levels: 5, success: 5, fail: 0, escaped: 0, timeout: 0, frames: N, wall: S s".
std::string FormatSummaryLine(const SimReport& report);
// The same as one-line JSON objects.
std::string FormatLevelJson(const LevelResult& result);
std::string FormatSummaryJson(const SimReport& report);

// Runs the simulation; the level lines go to `out` as the levels end, errors
// to `err`. Returns the exit status (see the top of this file).
int RunSim(const SimOptions& options, SimReport& report, std::ostream& out, std::ostream& err);

}  // namespace sim
