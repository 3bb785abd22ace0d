// Boots the game and runs its loop until the run ends.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

// Runs the game as the options say; returns the process exit status (0 on a
// normal end, 1 when the screenshot cannot be written, 2 for missing or broken
// assets or, without --headless, no display).
int Run(const Options& options, const std::string& executablePath);

}  // namespace app
