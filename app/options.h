// The snakehunt command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The largest values of --frames and --seconds (the engine's counters stay exact far beyond).
inline constexpr long long kMaxFrames = 1'000'000'000'000;
inline constexpr double kMaxSeconds = 1e9;

struct Options {
    bool headless = false;            // no window (the default opens one)
    std::optional<long long> frames;  // stop after this many frames
    std::optional<double> seconds;    // stop after this much game time
    double frameTime = 1.0 / 60.0;    // fixed frame time of headless runs
    std::string assetsDir;            // empty: found beside the executable or in the source tree
    std::string dataDir;              // empty: the user's data directory
    std::optional<unsigned long long> seed;
    std::string logLevel = "warning";
    std::string inputScript;  // scripted input, headless or in the window
    std::string screenshot;   // PNG of the last drawn frame, written at the end
    std::string fontFile;     // label font of the window; empty: DejaVu Sans via fontconfig
    std::string scene;        // development: open Scenes/<scene>.json instead of the boot scene
    bool debugDraw = false;   // the window draws the debug drawers' shapes over the scene
};

struct ParseResult {
    Options options;
    int exitCode = -1;    // >= 0: stop now with this status (help, version, bad arguments)
    std::string message;  // what to print when stopping (usage text or the error)
};

// Parses argv. Bad arguments yield exit code 2 and a message naming the problem.
ParseResult ParseOptions(int argc, const char* const* argv);

// The assets folder: `--assets` if given, else the first "assets" folder with a
// build.json in the executable's folder or a folder above it, else the source
// tree's assets folder. Empty when none exists.
std::string ResolveAssetsDir(const std::string& given, const std::string& executablePath);
// The data folder: `--data-dir` if given, else $XDG_DATA_HOME/snakehunt, else
// ~/.local/share/snakehunt.
std::string ResolveDataDir(const std::string& given);

}  // namespace app
