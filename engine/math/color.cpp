/*
 * Converts colours between floats, 8-bit channels and HTML-style text. Both directions pass
 * through Color32: parsing builds bytes from a name or hex digits and widens them with ToColor,
 * while formatting rounds with FromColor and prints the bytes. Nothing here keeps state; the only
 * shared data is a constant table of names.
 */
#include "engine/math/color.h"

#include <array>
#include <cctype>

namespace eng {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping comes before scaling so the cast stays within 0..255. Halves round to even: 0.5 gives
// 127.5, hence 128.
std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f));
}

struct NamedColor {
    std::string_view name;
    std::uint8_t r, g, b;
};

// Searched in order. Here "green" is half intensity, while "lime" is the full green that
// Color::Green() returns.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", 255, 0, 0},           {"cyan", 0, 255, 255},    {"blue", 0, 0, 255},      {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},  {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},     {"magenta", 255, 0, 255}, {"white", 255, 255, 255}, {"silver", 192, 192, 192},
    {"grey", 128, 128, 128},      {"gray", 128, 128, 128},  {"black", 0, 0, 0},       {"orange", 255, 165, 0},
    {"brown", 165, 42, 42},       {"maroon", 128, 0, 0},    {"green", 0, 128, 0},     {"olive", 128, 128, 0},
    {"navy", 0, 0, 128},          {"teal", 0, 128, 128},    {"aqua", 0, 255, 255},
}};

// The casts matter: std::tolower is undefined for a negative char, which non-ASCII text can hold.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// High nibble first: 165 becomes "A5".
void AppendHex(std::string& out, std::uint8_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back(kDigits[v >> 4]);
    out.push_back(kDigits[v & 0xF]);
}

}  // namespace

Color32 Color32::FromColor(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        for (const NamedColor& n : kNamedColors)
            if (EqualsIgnoreCase(text, n.name)) {
                out = Color32{n.r, n.g, n.b, 255}.ToColor();
                return true;
            }
        return false;
    }
    const std::string_view hex = text.substr(1);
    int digits[8] = {};
    // This check keeps the loop below within the eight slots of `digits`.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0) return false;
    }
    // Alpha starts opaque and stays so when the text has three or six digits.
    std::uint8_t ch[4] = {0, 0, 0, 255};
    if (hex.size() <= 4) {
        // The short form repeats each digit, since d * 17 equals d * 16 + d: 8 gives 136, which is
        // 0x88.
        for (std::size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<std::uint8_t>(digits[i] * 17);
    } else {
        for (std::size_t i = 0; i < hex.size() / 2; ++i)
            ch[i] = static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    out = Color32{ch[0], ch[1], ch[2], ch[3]}.ToColor();
    return true;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& c) {
    const Color32 c32 = Color32::FromColor(c);
    std::string s;
    s.reserve(6);
    AppendHex(s, c32.r);
    AppendHex(s, c32.g);
    AppendHex(s, c32.b);
    return s;
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& c) {
    std::string s = ToHtmlStringRGB(c);
    AppendHex(s, Color32::FromColor(c).a);
    return s;
}

}  // namespace eng
