// Member names of enumerations, for scene files, inspectors and logs.
//
// Declare them once, next to the enum, at global namespace scope:
//
//   enum class enGameStatus { InPlay, Poisoned, Escaped };
//   ENG_ENUM_NAMES(game::enGameStatus, "InPlay", "Poisoned", "Escaped")   // values 0..n-1
//
//   enum class RigidbodyConstraints { None = 0, FreezePositionX = 2, FreezeAll = 126 };
//   ENG_ENUM_VALUES(eng::RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezeAll", 126})
//
// A registered enum is a field kind of its own (see registry.h): written as its
// member name, or as a list of member names for a combination of bit flags, or
// as a plain integer for a value without a name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

struct EnumMember {
    std::string_view name;
    long long value;
};

// Specialised by ENG_ENUM_NAMES / ENG_ENUM_VALUES; `registered` is false otherwise.
template <class E>
struct EnumNames {
    static constexpr bool registered = false;
};

template <class E>
concept RegisteredEnum = std::is_enum_v<E> && EnumNames<E>::registered;

// The member name of `value`, or nothing when no member has that value.
template <RegisteredEnum E>
std::optional<std::string_view> EnumName(E value) {
    const auto v = static_cast<long long>(value);
    for (const EnumMember& m : EnumNames<E>::members)
        if (m.value == v) return m.name;
    return std::nullopt;
}

// The value of the member named `name` (case-sensitive), or nothing.
template <RegisteredEnum E>
std::optional<E> EnumParse(std::string_view name) {
    for (const EnumMember& m : EnumNames<E>::members)
        if (m.name == name) return static_cast<E>(m.value);
    return std::nullopt;
}

template <RegisteredEnum E>
std::vector<std::string> EnumMemberNames() {
    std::vector<std::string> out;
    out.reserve(EnumNames<E>::members.size());
    for (const EnumMember& m : EnumNames<E>::members) out.emplace_back(m.name);
    return out;
}

namespace detail {
template <std::size_t N>
constexpr std::array<EnumMember, N> SequentialMembers(const std::array<std::string_view, N>& names) {
    std::array<EnumMember, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = EnumMember{names[i], static_cast<long long>(i)};
    return out;
}
}  // namespace detail

}  // namespace eng

// Member names in declaration order; the values are 0, 1, 2, ...
#define ENG_ENUM_NAMES(Enum, ...)                                                             \
    namespace eng {                                                                           \
    template <>                                                                               \
    struct EnumNames<Enum> {                                                                  \
        static constexpr bool registered = true;                                              \
        static constexpr std::string_view typeName = #Enum;                                   \
        static constexpr auto members =                                                       \
            ::eng::detail::SequentialMembers(std::to_array<std::string_view>({__VA_ARGS__})); \
    };                                                                                        \
    }

// Explicit {name, value} pairs, for sparse enums and bit flags.
#define ENG_ENUM_VALUES(Enum, ...)                                                       \
    namespace eng {                                                                      \
    template <>                                                                          \
    struct EnumNames<Enum> {                                                             \
        static constexpr bool registered = true;                                         \
        static constexpr std::string_view typeName = #Enum;                              \
        static constexpr auto members = std::to_array<::eng::EnumMember>({__VA_ARGS__}); \
    };                                                                                   \
    }
