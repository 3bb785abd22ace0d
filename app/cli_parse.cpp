/*
 * Turns command-line text into either accepted values or a reason to stop. The validator factories
 * return checks that answer an empty string for good text and a message for bad; ParseCli runs the
 * parser, where those checks fire, and turns its exceptions into a CliStop. Nothing here prints or
 * exits: that is left to the caller.
 */
#include "app/cli_parse.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace app {

namespace {
std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
}  // namespace

CLI::Validator WholeNumber(long long min, long long max) {
    const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            long long v = 0;
            const char* end = text.data() + text.size();
            const auto r = std::from_chars(text.data(), end, v);
            // from_chars stops at the first character it cannot use, so "12x" and "1.5" parse a
            // prefix and fail the end test, while a value too large for long long sets ec.
            if (text.empty() || r.ec != std::errc() || r.ptr != end || v < min || v > max)
                return "'" + text + "' is not " + range;
            return {};
        },
        "INT in [" + std::to_string(min) + " - " + std::to_string(max) + "]");
}

CLI::Validator UnsignedNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            unsigned long long v = 0;
            const char* end = text.data() + text.size();
            // An unsigned from_chars takes no minus sign, so "-1" is refused instead of wrapping
            // round to a huge value.
            const auto r = std::from_chars(text.data(), end, v);
            if (text.empty() || r.ec != std::errc() || r.ptr != end)
                return "'" + text + "' is not a whole number from 0 to " +
                       std::to_string(std::numeric_limits<unsigned long long>::max());
            return {};
        },
        "UINT");
}

CLI::Validator FiniteNumber(double lowest, double max, bool lowestIncluded) {
    // With 0 excluded and a maximum of 1e9 this reads "a number above 0 and at most 1e+09", as %g
    // writes it.
    const std::string range = std::string("a number ") + (lowestIncluded ? "from " : "above ") + Number(lowest) +
                              (lowestIncluded ? " to " : " and at most ") + Number(max);
    return CLI::Validator(
        [lowest, max, lowestIncluded, range](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            const bool parsed = !text.empty() && end == text.c_str() + text.size();
            // strtod reads "inf" and "nan" as numbers and gives infinity for "1e999", so isfinite
            // has to turn them away.
            const bool inRange = std::isfinite(v) && (lowestIncluded ? v >= lowest : v > lowest) && v <= max;
            if (!parsed || !inRange) return "'" + text + "' is not " + range;
            return {};
        },
        "NUMBER");
}

CliStop UsageError(const std::string& program, const std::string& problem) {
    return {2, program + ": " + problem + "\nRun with --help for the options."};
}

std::optional<CliStop> ParseCli(CLI::App& cli, const std::string& program, int argc, const char* const* argv) {
    // Help and version requests derive from CLI::ParseError, so their handlers must come first;
    // otherwise --help would end with status 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return CliStop{0, cli.help()};
    } catch (const CLI::CallForVersion&) {
        return CliStop{0, cli.version()};
    } catch (const CLI::ParseError& e) {
        return UsageError(program, e.what());
    }
    return std::nullopt;
}

}  // namespace app
