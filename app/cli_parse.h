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

// Validators for numeric options, run on the text before CLI11 converts it,
// so a value is taken only when it is exactly a number in its range:
// "99999999999999999999999", "inf", "nan" or "1e999" stop the program with
// status 2 instead of turning into another number or no limit at all.
// A whole number from min to max (decimal digits, an optional leading '-').
CLI::Validator WholeNumber(long long min, long long max);
// An unsigned whole number, up to 2^64 - 1 (seeds).
CLI::Validator UnsignedNumber();
// A finite number above `lowest` (or from it, when `lowestIncluded`) and at most `max`.
CLI::Validator FiniteNumber(double lowest, double max, bool lowestIncluded = false);

// Parses argv with `cli`; returns the stop for --help, --version or a bad
// argument, nothing when the program should run.
std::optional<CliStop> ParseCli(CLI::App& cli, const std::string& program, int argc, const char* const* argv);

}  // namespace app
