/*
 * Converts enum values to text and back using a list of member names and bit patterns. Formatting
 * prefers an exact member, then for flags a list of names, then the plain number. Parsing accepts
 * either one number or comma-separated names whose bits are combined, so it can read the lists
 * that formatting writes.
 */
#include "foundation/enum_text.h"

#include <cctype>

namespace tev::detail {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Returns false unless the whole text is a number that fits, so "12a" and overflow both fail. A
// negative number is stored as its 64-bit two's complement pattern: "-1" sets all bits.
bool ParseNumber(std::string_view s, bool isSigned, unsigned long long& out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    if (s.front() == '-') {
        if (!isSigned) return false;
        long long v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size()) return false;
        out = static_cast<unsigned long long>(v);
        return true;
    }
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace

std::string FormatEnum(unsigned long long bits, long long signedValue, bool isSigned, bool isFlags,
                       const std::vector<EnumMemberView>& members) {
    // The first declared member wins among equal values, and a named combination or a named zero
    // is found here too.
    for (const EnumMemberView& m : members)
        if (m.bits == bits) return std::string(m.name);
    std::string number = isSigned ? std::to_string(signedValue) : std::to_string(bits);
    if (!isFlags || bits == 0) return number;
    // Members by ascending value, first declared first among equal values.
    std::vector<EnumMemberView> sorted = members;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const EnumMemberView& a, const EnumMemberView& b) { return a.bits < b.bits; });
    unsigned long long rest = bits;
    std::vector<std::string_view> names;
    // Goes from the highest value down, so combinations are taken before their parts. With A=1,
    // B=2, AB=3 and C=4, the value 7 takes C, then AB, and gives "AB, C".
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (it->bits == 0 || (rest & it->bits) != it->bits) continue;
        // Skip a later duplicate of an already taken value.
        if (std::next(it) != sorted.rend() && std::next(it)->bits == it->bits) continue;
        rest &= ~it->bits;
        names.push_back(it->name);
        if (rest == 0) break;
    }
    // One bit without a name discards the names found, and the whole value is written as a number.
    if (rest != 0) return number;
    std::string out;
    // The names were gathered from high to low; reading them backwards lists them in ascending
    // order.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += ", ";
        out += *it;
    }
    return out;
}

unsigned long long ParseEnum(std::string_view text, bool isSigned, const std::vector<EnumMemberView>& members) {
    const std::string_view whole = Trim(text);
    if (whole.empty()) throw ArgumentException("Must specify valid information for parsing in the string.", "value");
    unsigned long long number = 0;
    const char first = whole.front();
    // A leading digit or sign commits to a number, so "1, A" fails. The number need not match a
    // member.
    if ((first >= '0' && first <= '9') || first == '-' || first == '+') {
        if (ParseNumber(whole, isSigned, number)) return number;
        throw ArgumentException("Requested value '" + std::string(text) + "' was not found.");
    }
    unsigned long long result = 0;
    std::string_view rest = whole;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view part = Trim(rest.substr(0, comma));
        bool found = false;
        for (const EnumMemberView& m : members) {
            // The comparison is case-sensitive, and the bits are combined whether or not the enum
            // is a flags type: names worth 1 and 2 give 3.
            if (m.name == part) {
                result |= m.bits;
                found = true;
                break;
            }
        }
        if (!found) throw ArgumentException("Requested value '" + std::string(part) + "' was not found.");
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

}  // namespace tev::detail
