#include "app/cli_parse.h"

namespace app {

CliStop UsageError(const std::string& program, const std::string& problem) {
    return {2, program + ": " + problem + "\nRun with --help for the options."};
}

std::optional<CliStop> ParseCli(CLI::App& cli, const std::string& program, int argc, const char* const* argv) {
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
