// Text helpers shared by the foundation kit: the platform's new-line text,
// the text form of values (ToText), composite formatting with numbered
// placeholders, UTF-8 <-> UTF-16 conversion and the Unicode character tests
// the extensions use.
//
// ToText rules: texts as they are; bool "True"/"False"; integers in decimal;
// float and double in their shortest round-trip form ("1.5", "1E+20",
// "Infinity", "NaN"); registered enums by member name; engine objects as
// "name (Type)"; a null pointer as ""; anything with ToString() or an
// operator<< through that.
#pragma once

#include <concepts>
#include <exception>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/object.h"
#include "foundation/date_time.h"
#include "foundation/enum_text.h"

namespace tev {

// The platform's new-line text (a line feed on every target of this game).
inline constexpr std::string_view kNewLine = "\n";

std::string FloatToText(float value);
std::string DoubleToText(double value);
// "name (Type)" of a live engine object, "null" of a torn-down one.
std::string ObjectToText(const eng::Object& object);

template <class T>
concept HasToStringMember = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept Streamable = requires(std::ostream& os, const T& v) {
    os << v;
};

template <class T>
std::string ToText(const T& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        return std::string(value);
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
        return std::string(value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return value ? std::string(value) : std::string();
    } else if constexpr (std::is_same_v<D, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<D, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<D>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<D, float>) {
        return FloatToText(value);
    } else if constexpr (std::is_floating_point_v<D>) {
        return DoubleToText(static_cast<double>(value));
    } else if constexpr (std::is_enum_v<D>) {
        return EnumToText(value);
    } else if constexpr (std::is_pointer_v<D>) {
        if (!value) return std::string();
        return ToText(*value);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return std::string();
    } else if constexpr (std::is_base_of_v<eng::Object, D>) {
        return ObjectToText(value);
    } else if constexpr (requires { value.get(); } && std::is_pointer_v<decltype(value.get())>) {
        // eng::Ref, smart pointers
        return value.get() ? ToText(*value.get()) : std::string();
    } else if constexpr (std::is_base_of_v<std::exception, D>) {
        return value.what();
    } else if constexpr (std::is_same_v<D, DateTime>) {
        return value.ToRoundTripString();
    } else if constexpr (HasToStringMember<D>) {
        return value.ToString();
    } else if constexpr (Streamable<D>) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else {
        static_assert(!sizeof(T*), "no text form for this type");
    }
}

// One argument of a composite format: its text, and the number for the
// numeric format strings (D, X, F, N).
class FormatArg {
public:
    template <class T>
    FormatArg(const T& value) : text_(ToText(value)) {  // NOLINT: implicit on purpose
        using D = std::decay_t<T>;
        if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool> && !std::is_same_v<D, char>) {
            if constexpr (std::is_signed_v<D>) number_ = static_cast<long long>(value);
            else number_ = static_cast<unsigned long long>(value);
        } else if constexpr (std::is_floating_point_v<D>) {
            number_ = static_cast<double>(value);
        }
    }
    const std::string& text() const { return text_; }
    const std::variant<std::monostate, long long, unsigned long long, double>& number() const { return number_; }

private:
    std::string text_;
    std::variant<std::monostate, long long, unsigned long long, double> number_;
};

// Replaces {index[,alignment][:format]} items by the arguments' texts; "{{"
// and "}}" stand for single braces. Throws FormatException for an unmatched
// brace, a malformed item or an index without an argument.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatComposite(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatComposite(format, std::span<const FormatArg>(list, sizeof...(Args)));
    }
}

// ---- Unicode ---------------------------------------------------------------

// UTF-8 to UTF-16 code units (malformed bytes become U+FFFD) and back.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// Tests on one UTF-16 code unit (a surrogate is none of these).
bool IsDecimalDigit(char16_t c);  // Unicode category Nd
bool IsLetter(char16_t c);        // Unicode categories Lu, Ll, Lt, Lm, Lo
bool IsWhiteSpace(char16_t c);    // Unicode white space (Zs, Zl, Zp, tab to carriage return, U+0085)

}  // namespace tev
