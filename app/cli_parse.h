// Shared command-line handling of the game's programs (snakehunt and the tools).
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace app {

// Why a program stops instead of running: the exit status and what to print.
struct CliStop {
    int exitCode;         // 0 for --help and --version, 2 for a bad argument
    std::string message;  // the usage text, the version, or the problem
};

// "<program>: <problem>" and a pointer to --help.
CliStop UsageError(const std::string& program, const std::string& problem);

// Parses argv with `cli`; returns the stop for --help, --version or a bad
// argument, nothing when the program should run.
std::optional<CliStop> ParseCli(CLI::App& cli, const std::string& program, int argc, const char* const* argv);

}  // namespace app
