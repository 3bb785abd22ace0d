#include "engine/core/printable_line.h"

namespace eng {

std::string PrintableLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
        else if (u > 0x7F) c = '?';
    }
    return out;
}

std::string PrintablePrefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return PrintableLine(text);
    return PrintableLine(text.substr(0, maxBytes)) + "...";
}

}  // namespace eng
