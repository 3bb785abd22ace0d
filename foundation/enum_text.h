// Text forms of enumeration values, over the member names that an enum
// declares once with ENG_ENUM_NAMES / ENG_ENUM_VALUES:
//
//   - a value that a member has: that member's name ("LevelInfo");
//   - for a flag enum (marked with TEV_FLAGS_ENUM), a combination of members:
//     their names joined by a comma and a space, lowest value first ("A, B");
//   - any other value: its decimal number ("7").
//
// EnumParse accepts the same three forms, case-sensitively.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/data/enum_names.h"
#include "foundation/errors.h"

namespace tev {

// True for an enum whose values combine bit flags; set with TEV_FLAGS_ENUM.
template <class E>
struct TevIsFlagsEnum : std::false_type {};

namespace detail {

struct EnumMemberView {
    std::string_view name;
    unsigned long long bits;  // the value as unsigned bits of the underlying type
};

template <class E>
unsigned long long EnumBits(E value) {
    using U = std::make_unsigned_t<std::underlying_type_t<E>>;
    return static_cast<unsigned long long>(static_cast<U>(value));
}

template <class E>
E EnumFromBits(unsigned long long bits) {
    using U = std::make_unsigned_t<std::underlying_type_t<E>>;
    return static_cast<E>(static_cast<U>(bits));
}

template <class E>
std::vector<EnumMemberView> EnumMembers() {
    std::vector<EnumMemberView> out;
    if constexpr (eng::RegisteredEnum<E>) {
        for (const eng::EnumMember& m : eng::EnumNames<E>::members)
            out.push_back({m.name, EnumBits(static_cast<E>(m.value))});
    }
    return out;
}

std::string FormatEnum(unsigned long long bits, long long signedValue, bool isSigned, bool isFlags,
                       const std::vector<EnumMemberView>& members);
// Throws ArgumentException for an empty text or an unknown name.
unsigned long long ParseEnum(std::string_view text, bool isSigned, const std::vector<EnumMemberView>& members);

}  // namespace detail

template <class E>
std::string EnumToText(E value) {
    static_assert(std::is_enum_v<E>, "EnumToText takes an enumeration value");
    using Under = std::underlying_type_t<E>;
    return detail::FormatEnum(detail::EnumBits(value), static_cast<long long>(static_cast<Under>(value)),
                              std::is_signed_v<Under>, TevIsFlagsEnum<E>::value, detail::EnumMembers<E>());
}

template <class E>
E EnumParse(std::string_view text) {
    static_assert(std::is_enum_v<E>, "EnumParse reads an enumeration value");
    using Under = std::underlying_type_t<E>;
    return detail::EnumFromBits<E>(detail::ParseEnum(text, std::is_signed_v<Under>, detail::EnumMembers<E>()));
}

}  // namespace tev

// Marks an enum (already named with ENG_ENUM_VALUES) as a set of bit flags.
// Use at global namespace scope.
#define TEV_FLAGS_ENUM(Enum)                         \
    namespace tev {                                  \
    template <>                                      \
    struct TevIsFlagsEnum<Enum> : std::true_type {}; \
    }
