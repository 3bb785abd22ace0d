/*
 * Builds the game's options from argv and works out its folders. ParseOptions binds each option to
 * an Options field or a local, parses, then checks rules that span options and copies the locals
 * over. The Resolve functions work on the folder strings it leaves: a given path wins, then
 * fallbacks are tried in order, and neither function creates a folder.
 */
#include "app/options.h"

#include "app/cli_parse.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"

#ifndef SNAKEHUNT_SOURCE_DIR
#define SNAKEHUNT_SOURCE_DIR ""
#endif
#ifndef SNAKEHUNT_VERSION
#define SNAKEHUNT_VERSION "0.0.0"
#endif

namespace app {

ParseResult ParseOptions(int argc, const char* const* argv) {
    ParseResult result;
    // An alias into result, so what the parser writes lands directly in the value returned. After
    // a stop these fields may be partly filled; exitCode has to be looked at first.
    Options& o = result.options;
    CLI::App cli{"Snake Hunt: steer the rope snake and eat every human before they escape.", "snakehunt"};
    cli.set_version_flag("--version", std::string("snakehunt ") + SNAKEHUNT_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window");
    // Plain numbers for the parser to fill. They reach the optional fields only when the option
    // was given, so an absent --seed stays empty and does not become seed 0.
    long long frames = 0;
    double seconds = 0;
    unsigned long long seed = 0;
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")->check(WholeNumber(1, kMaxFrames));
    auto* secondsOpt =
        cli.add_option("--seconds", seconds, "Stop after S seconds of game time")->check(FiniteNumber(0, kMaxSeconds));
    auto* frameTimeOpt = cli.add_option("--frame-time", o.frameTime,
                                        "Fixed frame time of headless runs, in seconds (a frame longer than 1/3 s "
                                        "counts as 1/3 s)")
                             ->check(FiniteNumber(1e-4, 1.0, true));
    cli.add_option("--assets", o.assetsDir,
                   "Assets folder (default: the first assets/ with a build.json in the executable's folder or a folder "
                   "above it, else the source tree's)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--data-dir", o.dataDir, "Folder for progress and event logs");
    auto* seedOpt =
        cli.add_option("--seed", seed, "Seed of the random generator (default: the same fixed seed in every run)")
            ->check(UnsignedNumber());
    cli.add_option("--log-level", o.logLevel, "Least level logged to stderr: info, warning, error, exception")
        ->check([](const std::string& v) {
            // Only the verdict matters here: the level is dropped, the text stays in o.logLevel
            // and Run parses it again.
            eng::LogLevel level;
            return eng::ParseLogLevel(v, level) ? std::string() : "unknown log level '" + v + "'";
        });
    cli.add_option("--input", o.inputScript, "Per-frame input script, headless or in the window")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", o.screenshot, "Write the last drawn frame as a PNG when the run ends");
    cli.add_option("--font", o.fontFile, "Font file for the window's labels (default: DejaVu Sans, via fontconfig)")
        ->check(CLI::ExistingFile);
    cli.add_option("--scene", o.scene,
                   "Development: open the scene Scenes/NAME.json (also one outside the build list) instead of the "
                   "boot scene")
        ->check([](const std::string& v) {
            // The name becomes Scenes/NAME.json, so a separator would lead to another folder:
            // "FireDemo" passes, "../FireDemo" does not.
            const bool plain = !v.empty() && v != "." && v != ".." && v.find_first_of("/\\") == std::string::npos;
            return plain ? std::string() : "--scene takes a scene name without folders, e.g. FireDemo";
        });
    cli.add_flag("--debug-draw", o.debugDraw, "Draw the debug drawers' shapes over the scene (development)");

    auto stop = [&](const CliStop& why) {
        result.exitCode = why.exitCode;
        result.message = why.message;
        return result;
    };
    // The bound variables hold their defaults until this call, so every test on them has to come
    // after it.
    if (auto why = ParseCli(cli, "snakehunt", argc, argv)) return stop(*why);
    auto fail = [&](const std::string& text) { return stop(UsageError("snakehunt", text)); };
    if (*framesOpt && frames <= 0) return fail("--frames must be a positive whole number");
    // Written as a negated comparison so that a NaN, which compares false with everything, counts
    // as bad too.
    if (*secondsOpt && !(seconds > 0)) return fail("--seconds must be a positive number");
    if (*frameTimeOpt && !(o.frameTime >= 1e-4 && o.frameTime <= 1.0))
        return fail("--frame-time must lie between 0.0001 and 1 second");
    // A validator sees one option's text alone, so rules about pairs of options wait until the
    // whole line is parsed.
    if (o.headless && !o.screenshot.empty())
        return fail("--screenshot needs the window: a headless run draws no frames");
    if (o.headless && o.debugDraw) return fail("--debug-draw needs the window: a headless run draws no frames");
    if (*framesOpt) o.frames = frames;
    if (*secondsOpt) o.seconds = seconds;
    if (*seedOpt) o.seed = seed;
    return result;
}

std::string ResolveAssetsDir(const std::string& given, const std::string& executablePath) {
    namespace fs = std::filesystem;
    if (!given.empty()) return given;
    std::error_code ec;
    // With an error_code a failure gives an empty path instead of an exception; the loop below
    // then visits no folder and the source tree is tried.
    const fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec);
    // For /opt/game/bin/snakehunt this tries /opt/game/bin, /opt/game, /opt and /, and the nearest
    // match wins.
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "assets" / "build.json")) return (dir / "assets").string();
        // The root is its own parent, so without this break the walk would never end.
        if (dir == dir.root_path()) break;
    }
    const fs::path source = fs::path(SNAKEHUNT_SOURCE_DIR) / "assets";
    // Without the emptiness test, a blank source folder would make the path plain "assets", looked
    // up in the current folder.
    if (!std::string(SNAKEHUNT_SOURCE_DIR).empty() && fs::exists(source / "build.json")) return source.string();
    return {};
}

std::string ResolveDataDir(const std::string& given) {
    namespace fs = std::filesystem;
    if (!given.empty()) return given;
    // A variable that is set but blank counts as unset, as for HOME below.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "snakehunt").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "snakehunt").string();
    // With neither variable usable, the data goes under the folder the program was started in, so
    // it depends on where that is.
    return (fs::current_path() / "snakehunt-data").string();
}

}  // namespace app
