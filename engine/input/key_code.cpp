/*
 * Converts key codes to text and back through one name table expanded from ENG_KEY_CODE_LIST, so a
 * table index and an enum value always agree. ParseKeyCode goes from the strictest match to the
 * loosest: exact name, single digit or letter, short form, then a member name in any case.
 */
#include "engine/input/key_code.h"

#include <array>
#include <cctype>
#include <string>

namespace eng {

namespace {

#define ENG_KEY_CODE_TEXT(name) std::string_view(#name),
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {ENG_KEY_CODE_LIST(ENG_KEY_CODE_TEXT)};
#undef ENG_KEY_CODE_TEXT

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    // The value may have been cast from any int, so the index is checked before the table is read;
    // entry 0 is None.
    const int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCodeCount ? kNames[static_cast<std::size_t>(i)] : kNames[0];
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    for (int i = 0; i < kKeyCodeCount; ++i)
        if (kNames[static_cast<std::size_t>(i)] == name) return static_cast<KeyCode>(i);
    const std::string lower = Lower(name);
    // Adding an offset needs Alpha0 to Alpha9, and A to Z below, to stay consecutive in the list:
    // "7" gives Alpha0 + 7 = Alpha7.
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (lower[0] - '0'));
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (lower[0] - 'a'));
    struct Alias {
        const char* text;
        KeyCode key;
    };
    static constexpr Alias kAliases[] = {
        {"up", KeyCode::UpArrow},          {"down", KeyCode::DownArrow},  {"left", KeyCode::LeftArrow},
        {"right", KeyCode::RightArrow},    {"shift", KeyCode::LeftShift}, {"ctrl", KeyCode::LeftControl},
        {"control", KeyCode::LeftControl}, {"alt", KeyCode::LeftAlt},     {"enter", KeyCode::Return},
        {"esc", KeyCode::Escape},
    };
    for (const Alias& a : kAliases)
        if (lower == a.text) return a.key;
    for (int i = 0; i < kKeyCodeCount; ++i)
        if (Lower(kNames[static_cast<std::size_t>(i)]) == lower) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace eng
