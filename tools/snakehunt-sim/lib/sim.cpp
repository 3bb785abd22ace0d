/*
 * Turns the command line into options, plays the requested number of levels in one Session, and
 * writes a line per ended level and then a summary. ParseSimOptions checks the arguments; RunSim
 * settles the assets folder, the data folder and its lock, in that order, before it builds the
 * Session. Its loop steps the session frame by frame and copies new results from the level watch
 * into the SimReport, which the Format functions turn into text or JSON. Errors and trace lines go
 * to `err`, so `out` holds nothing but level and summary lines. The session is shut down before
 * the exit status is final, because the last save happens there.
 */
#include "tools/snakehunt-sim/lib/sim.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>

#include "app/cli_parse.h"
#include "app/options.h"
#include "engine/core/log.h"
#include "engine/data/data_folder_lock.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"
#include "tools/snakehunt-sim/lib/session.h"

namespace sim {

// The options are bound by reference to the result's own fields, so parsing fills the result in
// place. An exitCode still at -1 on return means the run may go ahead.
SimParse ParseSimOptions(int argc, const char* const* argv) {
    SimParse result;
    SimOptions& o = result.options;
    CLI::App cli{"Plays the game's levels headless with an autopilot and reports how each ended.", "snakehunt-sim"};
    cli.add_option("--assets", o.assetsDir, "Assets folder (default: found beside the program or in the source tree)");
    cli.add_option("--data-dir", o.dataDir, "Folder for the progress (default: a new temporary folder)");
    // Numbers are checked as written, before conversion: finite and within
    // their range, so the frame budget computed from them stays exact.
    cli.add_option("--seed", o.seed, "Seed of the random generator")
        ->check(app::UnsignedNumber())
        ->capture_default_str();
    // The option pointers of this and the next two numbers are kept because they tell, after
    // parsing, whether the option was given.
    auto* levels = cli.add_option("--levels", o.levels, "Levels to play in a row, from the stored progress")
                       ->check(app::WholeNumber(1, kMaxLevels))
                       ->capture_default_str();
    auto* maxSeconds =
        cli.add_option("--max-seconds", o.maxSeconds, "Game time per level before it counts as a timeout")
            ->check(app::FiniteNumber(0, kMaxLevelSeconds))
            ->capture_default_str();
    auto* frameTime = cli.add_option("--frame-time", o.frameTime, "Fixed frame time, in seconds")
                          ->check(app::FiniteNumber(1e-4, 0.25, true))
                          ->capture_default_str();
    cli.add_flag("--json", o.json, "Write JSON lines instead of text");
    cli.add_option("--trace", o.trace,
                   "Every S seconds of game time, a line on stderr with the snake's and the humans' state")
        ->check(app::FiniteNumber(0, kMaxLevelSeconds, true));
    cli.add_option("--log-level", o.logLevel, "Least level of the game's log: info, warning, error, exception")
        ->capture_default_str();
    // Copies the result out with the options read so far; callers look at exitCode before they use
    // them.
    auto stop = [&](const app::CliStop& why) {
        result.exitCode = why.exitCode;
        result.message = why.message;
        return result;
    };
    if (auto why = app::ParseCli(cli, "snakehunt-sim", argc, argv)) return stop(*why);
    auto fail = [&](const std::string& text) { return stop(app::UsageError("snakehunt-sim", text)); };
    // These tests look at the converted values, where the validators above saw the written text.
    // An option that was not given keeps its default and is not tested.
    if (*levels && o.levels < 1) return fail("--levels must be a whole number of at least 1");
    // Written as a negation so that a NaN, for which each comparison is false, is refused along
    // with zero and negative values.
    if (*maxSeconds && !(o.maxSeconds > 0)) return fail("--max-seconds must be a positive number");
    if (*frameTime && !(o.frameTime >= 1e-4 && o.frameTime <= 0.25))
        return fail("--frame-time must lie between 0.0001 and 0.25 second");
    // The parsed level is dropped: this only refuses an unknown name early, and RunSim parses the
    // string again.
    eng::LogLevel level;
    if (!eng::ParseLogLevel(o.logLevel, level)) return fail("unknown log level '" + o.logLevel + "'");
    return result;
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Success: return "success";
        case Outcome::Fail: return "fail";
        case Outcome::Escaped: return "escaped";
        case Outcome::Timeout: return "timeout";
    }
    // Reached only by a value outside the four enumerators. The switch has no default, so
    // compilers can warn when a new Outcome lacks a case.
    return "timeout";
}

int SimReport::Count(Outcome outcome) const {
    int n = 0;
    for (const auto& level : levels) n += level.outcome == outcome ? 1 : 0;
    return n;
}

namespace {

// One decimal, so 21.44 gives "21.4". snprintf cuts a text that would not fit the buffer instead
// of writing past it.
std::string Fixed1(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

}  // namespace

// A failure shows its cause in place of the eaten count; the parentheses vanish when the cause is
// empty.
std::string FormatLevelLine(const LevelResult& r) {
    const std::string eaten = ", " + std::to_string(r.eaten) + "/" + std::to_string(r.humans) + " eaten";
    switch (r.outcome) {
        case Outcome::Success: return r.scene + ": success in " + Fixed1(r.seconds) + " s" + eaten;
        case Outcome::Fail:
            return r.scene + ": fail" + (r.cause.empty() ? "" : " (" + r.cause + ")") + " in " + Fixed1(r.seconds) +
                   " s";
        case Outcome::Escaped: return r.scene + ": escaped in " + Fixed1(r.seconds) + " s" + eaten;
        case Outcome::Timeout: return r.scene + ": timeout after " + Fixed1(r.seconds) + " s" + eaten;
    }
    return r.scene;
}

std::string FormatSummaryLine(const SimReport& report) {
    return "levels: " + std::to_string(report.levels.size()) +
           ", success: " + std::to_string(report.Count(Outcome::Success)) +
           ", fail: " + std::to_string(report.Count(Outcome::Fail)) +
           ", escaped: " + std::to_string(report.Count(Outcome::Escaped)) +
           ", timeout: " + std::to_string(report.Count(Outcome::Timeout)) +
           ", frames: " + std::to_string(report.frames) + ", wall: " + Fixed1(report.wallSeconds) + " s";
}

// The object sorts its keys by name, so "cause" comes first whatever the order here. dump()
// without an indent stays on one line and escapes line breaks inside strings; it needs those
// strings to be UTF-8.
std::string FormatLevelJson(const LevelResult& r) {
    nlohmann::json j = {{"scene", r.scene}, {"outcome", OutcomeName(r.outcome)},
                        {"cause", r.cause}, {"seconds", r.seconds},
                        {"eaten", r.eaten}, {"humans", r.humans}};
    return j.dump();
}

// Carries more than the text summary: game time, speed and the data folder, which a reader of the
// JSON can use to find the progress of a run.
std::string FormatSummaryJson(const SimReport& report) {
    nlohmann::json j = {{"levels", report.levels.size()},
                        {"success", report.Count(Outcome::Success)},
                        {"fail", report.Count(Outcome::Fail)},
                        {"escaped", report.Count(Outcome::Escaped)},
                        {"timeout", report.Count(Outcome::Timeout)},
                        {"frames", report.frames},
                        {"wallSeconds", report.wallSeconds},
                        {"gameSeconds", report.gameSeconds},
                        {"framesPerWallSecond", report.FramesPerWallSecond()},
                        {"dataDir", report.dataDir}};
    return j.dump();
}

namespace {

// A new, empty folder under the system's temporary folder.
std::string MakeTemporaryDataDir(std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        error = "no temporary folder: " + ec.message();
        return {};
    }
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "snakehunt-sim-%08x", static_cast<unsigned>(rd()));
        const fs::path dir = base / name;
        // Creating the folder is itself the test for a free name: create_directory returns true
        // only when it made the folder, so two runs that draw the same number cannot both take it.
        // The loser draws again, up to 100 times. An empty return value tells the caller that it
        // failed.
        if (fs::create_directory(dir, ec)) return dir.string();
    }
    error = "cannot make a folder under " + base.string();
    return {};
}

// One line of the level's state: time, status, the head, the snake's length
// and each live human (position, alerted, walled).
std::string TraceLine(const Autopilot& autopilot) {
    // Reused for each piece; a piece longer than this, say from a long object name, is cut short.
    char buffer[256];
    std::string line = "t=" + Fixed1(eng::Time::time());
    // Each part is left out when its object is missing, so between scenes the line may be just
    // "t=12.3".
    if (const auto* hud = LevelWatch::FindHud())
        line += " status=" + std::to_string(static_cast<int>(hud->gameStatus)) +
                " eaten=" + std::to_string(hud->currentEatenHumanCount) + "/" + std::to_string(hud->humanCount);
    if (const auto* head = eng::Object::FindObjectOfType<game::Snake_Head>()) {
        const eng::Vector3 p = head->transform().position();
        std::snprintf(buffer, sizeof buffer, " head=(%.2f %.2f %.2f) stick=(%.2f %.2f)", p.x, p.y, p.z,
                      autopilot.lastDirection().x, autopilot.lastDirection().y);
        line += buffer;
    }
    if (const auto* snake = eng::Object::FindObjectOfType<game::PlayerRopeBodyController>(); snake && snake->rope) {
        std::snprintf(buffer, sizeof buffer, " rope=%.2f/%d", snake->rope->restLength(),
                      snake->rope->activeParticleCount());
        line += buffer;
        // Setting the variable to anything, even an empty text, adds the position of each active
        // rope particle.
        if (std::getenv("SNAKEHUNT_SIM_TRACE_ROPE")) {
            for (int i = 0; i < snake->rope->activeParticleCount(); ++i) {
                const eng::Vector3 q = snake->rope->ParticlePosition(i);
                std::snprintf(buffer, sizeof buffer, " (%.2f %.2f %.2f)", q.x, q.y, q.z);
                line += buffer;
            }
        }
    }
    for (const auto* human : eng::Object::FindObjectsOfType<game::Human_AI>()) {
        if (human->IsDead) continue;
        // Only x and z are printed for a human; the height is left out.
        const eng::Vector3 p = human->transform().position();
        std::snprintf(buffer, sizeof buffer, " [%s (%.1f %.1f)%s%s]", human->objectName().c_str(), p.x, p.z,
                      human->inCollision ? " alert" : "", human->hasbeenWalled ? " walled" : "");
        line += buffer;
    }
    return line;
}

}  // namespace

// Expects an empty report: the loop compares the size of report.levels with the levels asked for,
// so leftover entries would end the run early.
int RunSim(const SimOptions& options, SimReport& report, std::ostream& out, std::ostream& err) {
    eng::LogLevel level = eng::LogLevel::Error;
    eng::ParseLogLevel(options.logLevel, level);
    eng::Log::SetMinLevel(level);

    SessionConfig config;
    config.assetsDir = app::ResolveAssetsDir(options.assetsDir, "/proc/self/exe");
    // Checked before the data folder is made, so a wrong assets path leaves no new folder behind.
    if (config.assetsDir.empty() || !std::filesystem::exists(std::filesystem::path(config.assetsDir) / "build.json")) {
        err << "snakehunt-sim: no assets folder with a build.json"
            << (options.assetsDir.empty() ? " found beside the program or in the source tree; pass --assets DIR"
                                          : " at " + options.assetsDir)
            << "\n";
        return 2;
    }
    config.dataDir = options.dataDir;
    if (config.dataDir.empty()) {
        std::string error;
        config.dataDir = MakeTemporaryDataDir(error);
        if (config.dataDir.empty()) {
            err << "snakehunt-sim: " << error << "\n";
            return 2;
        }
        err << "snakehunt-sim: progress goes to " << config.dataDir << "\n";
    }
    std::error_code ec;
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    std::filesystem::create_directories(config.dataDir, ec);
    if (ec) {
        err << "snakehunt-sim: cannot make the data folder " << config.dataDir << ": " << ec.message() << "\n";
        return 2;
    }
    // One process per data folder: a second one would write over this one's progress.
    std::string lockError;
    // Declared before the session and so destroyed after it: the folder stays locked until the
    // session has shut down.
    const std::unique_ptr<eng::DataFolderLock> lock = eng::DataFolderLock::Acquire(config.dataDir, lockError);
    if (!lock) {
        err << "snakehunt-sim: " << lockError << "\n";
        return 2;
    }
    config.seed = options.seed;
    config.maxSeconds = options.maxSeconds;
    config.frameTime = options.frameTime;
    report.dataDir = config.dataDir;

    // Must come after the lock, because the constructor directs the preferences to a file in the
    // data folder.
    Session session(config);
    std::string error;
    if (!session.Boot(error)) {
        err << "snakehunt-sim: " << error << "\n";
        return 2;
    }

    // Frames allowed per level: its time limit, the start and the end views,
    // with room to spare. A run that needs more has stopped responding.
    const double perLevel = options.maxSeconds + LevelWatch::kStartTimeout + 30.0;
    // With the defaults, 180 + 30 + 30 = 240 s per level at 60 frames a second gives about 14,400
    // frames, plus 600. The largest options allowed give under 10^15, which fits a long long.
    const auto frameCap = static_cast<long long>(perLevel * options.levels / options.frameTime) + 600;
    // Starts after the boot, so loading the boot scene does not count as wall time; the shutdown
    // does.
    const auto wallStart = std::chrono::steady_clock::now();
    std::size_t printed = 0;
    int status = 0;
    LevelWatch& watch = session.watch();
    double nextTrace = 0;
    // The run normally goes one load past the last level: with --levels 2 it ends once two results
    // are reported and a third level scene has loaded.
    while (true) {
        session.Step();
        if (options.trace > 0 && eng::Time::time() >= nextTrace) {
            // Counted from the current frame, so gaps round up to whole frames. With frames at
            // multiples of 0.25 s and --trace 0.6, a line at 1.0 s is followed by one at 1.75 s.
            nextTrace = eng::Time::time() + options.trace;
            err << TraceLine(session.autopilot()) << "\n";
        }
        // `printed` is the index of the next result to report. The second bound drops attempts
        // that end while the loop waits for the last follow-up.
        for (; printed < watch.results().size() && printed < static_cast<std::size_t>(options.levels); ++printed) {
            const LevelResult& r = watch.results()[printed];
            report.levels.push_back(r);
            out << (options.json ? FormatLevelJson(r) : FormatLevelLine(r)) << "\n" << std::flush;
        }
        // Done once the last level's follow-up has loaded the next scene, so
        // that the progress it saved is on disk.
        if (static_cast<int>(report.levels.size()) >= options.levels && watch.loads() > options.levels) break;
        // The status stays 0 here, and the summary covers the levels reported so far.
        if (session.engine().quitRequested()) break;
        // A level that cannot be loaded (its error line is logged) leaves
        // nothing to play: the run ends as one on broken assets.
        if (eng::FailedSceneLoads() > 0) {
            // Leaves the loop instead of returning, so the shutdown and the summary line still
            // happen.
            status = 2;
            break;
        }
        // Tested last, so a run that finishes on the very frame of the cap still counts as played.
        if (session.frames() >= frameCap) {
            err << "snakehunt-sim: the game stopped responding to the autopilot"
                << (watch.inLevel() ? " in " + watch.scene() : std::string(" (no level loaded)")) << "\n";
            status = 1;
            break;
        }
    }
    // Called here because the destructor would run after the status is returned; its own call then
    // does nothing. A status of 2 outranks a failed save, while 0 or 1 gives way to 3.
    session.Shutdown();
    // After the quit save: a run whose last save failed has not kept its
    // progress, whatever the level lines said (the store's error line says why).
    if (status != 2 && eng::Preferences::lastWriteFailed()) status = 3;
    report.frames = session.frames();
    report.gameSeconds = eng::Time::time();
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << (options.json ? FormatSummaryJson(report) : FormatSummaryLine(report)) << "\n" << std::flush;
    return status;
}

}  // namespace sim
