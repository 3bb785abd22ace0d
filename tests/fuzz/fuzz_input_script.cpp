// libFuzzer harness: the input-script parser. Any text either becomes a
// driver or is refused with one line naming the script and the line; a
// driver never holds more steps than its lines can make, whatever ranges
// they name, and never names a frame past the script limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/input/scripted_input_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto driver = eng::ScriptedInputDriver::Parse(text, "fuzz.input", &error);
    if (!driver) {
        if (error.rfind("input script fuzz.input line ", 0) != 0) std::abort();
        return 0;
    }
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    // The most one line makes: a drag (move, press, path, release).
    if (driver->steps().size() > 4 * lines) std::abort();
    if (driver->lastFrame() > eng::ScriptedInputDriver::kMaxFrame + 1) std::abort();
    return 0;
}
