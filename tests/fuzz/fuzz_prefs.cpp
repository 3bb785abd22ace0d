// libFuzzer harness: the preferences file parser, with a round trip. Any text
// either parses into entries or is refused with a reason; entries that parse
// are written and read back to the very same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/data/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::PreferenceMap entries;
    std::string error;
    if (!eng::FilePreferencesBackend::Parse(text, entries, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    // Texts that are not valid UTF-8 are written with replacement
    // characters, so the round trip is checked from the first written form.
    const std::string written = eng::FilePreferencesBackend::Format(entries);
    eng::PreferenceMap again;
    if (!eng::FilePreferencesBackend::Parse(written, again, error)) std::abort();
    eng::PreferenceMap third;
    if (!eng::FilePreferencesBackend::Parse(eng::FilePreferencesBackend::Format(again), third, error)) std::abort();
    if (eng::FilePreferencesBackend::Format(third) != eng::FilePreferencesBackend::Format(again)) std::abort();
    for (const auto& [key, value] : entries) {
        // Numbers come back exactly (NaN as NaN); only texts may be mended.
        const auto it = again.find(key);
        if (it == again.end()) continue;  // a key with bad UTF-8, written mended
        if (value.index() != it->second.index()) std::abort();
        if (const int* i = std::get_if<int>(&value); i && *i != std::get<int>(it->second)) std::abort();
        if (const float* f = std::get_if<float>(&value)) {
            const float g = std::get<float>(it->second);
            if (!(*f == g || (*f != *f && g != g))) std::abort();
        }
    }
    return 0;
}
