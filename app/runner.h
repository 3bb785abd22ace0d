// Boots the game and runs its loop until the run ends.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

// The process exit statuses of a run (README.md, "Exit status").
inline constexpr int kStatusNoScreenshot = 1;  // the screenshot could not be written
inline constexpr int kStatusCannotRun = 2;     // bad arguments, missing or broken assets, no display, folder in use
inline constexpr int kStatusNotSaved = 3;      // the run's last save of the progress failed

// Runs the game as the options say; returns the process exit status: 0 on a
// normal end, else one of the above. A level scene that cannot be loaded ends
// the run with kStatusCannotRun (after the quit save); otherwise a failed
// last save gives kStatusNotSaved, before a screenshot that could not be written.
int Run(const Options& options, const std::string& executablePath);

}  // namespace app
