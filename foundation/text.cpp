/*
 * Turns numbers, objects and composite format strings into text, converts between UTF-8 and
 * UTF-16, and classifies single UTF-16 units. FormatComposite parses the braces and hands each
 * item to ApplyFormat, which falls back on the argument's plain text when the format does not
 * apply. Malformed format strings raise FormatException, while malformed UTF-8 or UTF-16 becomes
 * U+FFFD. The only state kept between calls is the character locale that IsLetter uses.
 */
#include "foundation/text.h"

#include <locale.h>
#include <wctype.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/errors.h"

namespace tev {

namespace {

// Shortest round-trip digits of `value` in the general form: fixed notation
// for decimal exponents from -4 up to below `precision`, otherwise
// "d.dddE+XX" with at least two exponent digits.
template <class F>
std::string ShortestText(F value, int precision) {
    // The special values leave first, because the digit slicing below relies on an exponent mark
    // that "nan" and "inf" do not have.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Negative zero compares equal to zero, so only the sign bit tells them apart.
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    // Without a precision argument, to_chars writes the fewest digits that read back as the same
    // F, so a float must not be widened to double before it gets here.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    const std::string sci(buf, end);  // "-1.2345e+02"
    const std::size_t e = sci.find('e');
    const bool negative = sci[0] == '-';
    // The digits are collected without point or sign, and the exponent alone decides where the
    // point goes: 123.45 gives "12345" and 2.
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string out = negative ? "-" : "";
    // With precision 7, 1234567 has exponent 6 and stays fixed, while 12345678 has exponent 7 and
    // becomes "1.2345678E+07".
    if (exponent >= -4 && exponent < precision) {
        if (exponent < 0) {
            out += "0.";
            // 0.00123 has digits "123" and exponent -3, so two zeros follow the point.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            out += digits;
            // A whole number whose trailing zeros were dropped gets them back: 1500 has digits
            // "15" and exponent 3, so two zeros are added.
            out.append(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(exponent + 1));
        }
        return out;
    }
    out += digits[0];
    // A single digit takes no point, as in "1E+20".
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    char expBuf[16];
    std::snprintf(expBuf, sizeof expBuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + expBuf;
}

[[noreturn]] void BadFormat() { throw FormatException("Input string was not in a correct format."); }

std::string GroupThousands(const std::string& integerDigits) {
    std::string out;
    const std::size_t n = integerDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever the count of digits still to come is a multiple of three:
        // "1234567" gets one before the 2 and one before the 5. The input must be bare digits,
        // since a sign or point would be counted too.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += integerDigits[i];
    }
    return out;
}

// Applies a numeric format string (D, X, F, N with an optional precision) to
// a numeric argument; other format strings leave the plain text.
std::string ApplyFormat(const FormatArg& arg, std::string_view fmt) {
    // An argument without a number holds monostate, so its format string is ignored rather than
    // rejected.
    if (fmt.empty() || std::holds_alternative<std::monostate>(arg.number())) return arg.text();
    const char kind = fmt[0];
    int precision = -1;
    if (fmt.size() > 1) {
        int p = 0;
        auto [ptr, ec] = std::from_chars(fmt.data() + 1, fmt.data() + fmt.size(), p);
        // The precision must fill the rest of the format string, so "F2x" yields the plain text,
        // as does a number too large for int.
        if (ec != std::errc() || ptr != fmt.data() + fmt.size()) return arg.text();
        precision = p;
    }
    const auto& n = arg.number();
    const bool isFloat = std::holds_alternative<double>(n);
    switch (kind) {
        case 'D':
        case 'd': {
            if (isFloat) BadFormat();
            // The sign is split off so that zero padding counts digits only: -5 with D3 gives
            // "-005".
            const bool neg = std::holds_alternative<long long>(n) && std::get<long long>(n) < 0;
            // Negation is done in unsigned arithmetic because the smallest long long has no
            // positive counterpart and negating it as signed would overflow.
            std::string digits =
                std::holds_alternative<long long>(n)
                    ? std::to_string(neg ? 0ULL - static_cast<unsigned long long>(std::get<long long>(n))
                                         : static_cast<unsigned long long>(std::get<long long>(n)))
                    : std::to_string(std::get<unsigned long long>(n));
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            return (neg ? "-" : "") + digits;
        }
        case 'X':
        case 'x': {
            if (isFloat) BadFormat();
            // A negative value shows its 64-bit two's complement pattern, so -1 prints as sixteen
            // F digits.
            const unsigned long long bits = std::holds_alternative<long long>(n)
                                                ? static_cast<unsigned long long>(std::get<long long>(n))
                                                : std::get<unsigned long long>(n);
            char buf[32];
            std::snprintf(buf, sizeof buf, kind == 'X' ? "%llX" : "%llx", bits);
            std::string digits = buf;
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            return digits;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n': {
            const double v = isFloat ? std::get<double>(n)
                             : std::holds_alternative<long long>(n)
                                 ? static_cast<double>(std::get<long long>(n))
                                 : static_cast<double>(std::get<unsigned long long>(n));
            // Non-finite values keep their plain text, since printf spells them differently and
            // grouping would put commas into the letters.
            if (std::isnan(v) || std::isinf(v)) return arg.text();
            const int digitsAfter = precision < 0 ? 2 : precision;
            char buf[512];
            // The absolute value is printed, and the sign is decided only after rounding is known.
            std::snprintf(buf, sizeof buf, "%.*f", digitsAfter, std::fabs(v));
            std::string body = buf;
            if (kind == 'N' || kind == 'n') {
                const std::size_t dot = body.find('.');
                // Only the integer part is grouped: 1234.5 with N2 goes from "1234.50" to
                // "1,234.50". With precision 0 there is no point, and the whole body is grouped.
                body = GroupThousands(body.substr(0, dot)) + (dot == std::string::npos ? "" : body.substr(dot));
            }
            // A negative value that rounds to nothing but zeros loses its sign: -0.001 with F2
            // gives "0.00".
            bool allZero = true;
            for (char c : body)
                if (c >= '1' && c <= '9') allZero = false;
            return (v < 0 && !allZero ? "-" : "") + body;
        }
        default: return arg.text();
    }
}

// Created once on first use and kept for the run. It is null when the system lacks the locale,
// which callers must test for.
locale_t Utf8Locale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string FloatToText(float value) { return ShortestText(value, 7); }
std::string DoubleToText(double value) { return ShortestText(value, 15); }

std::string ObjectToText(const eng::Object& object) {
    // The liveness test comes first, so name and type are read from live objects only.
    if (!object.alive()) return "null";
    return object.name() + " (" + object.TypeName() + ")";
}

// Copies literal text and replaces each item in a single left-to-right pass. As an example,
// "{0,5:D3}" with the argument 7 formats to "007" and is padded to "  007".
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        const char c = format[i];
        // Items consume their own closing brace further down, so one met here must be doubled or
        // the string is malformed.
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            BadFormat();
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // A format item: {index[,alignment][:format]}
        ++i;
        std::size_t index = 0;
        bool any = false;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            // Testing the limit after every digit keeps the multiplication from overflowing on a
            // long run of digits.
            if (index > 1'000'000) BadFormat();
            any = true;
            ++i;
        }
        if (!any) BadFormat();
        while (i < n && format[i] == ' ') ++i;
        int alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            bool left = false;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            bool digits = false;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                alignment = alignment * 10 + (format[i] - '0');
                if (alignment > 1'000'000) BadFormat();
                digits = true;
                ++i;
            }
            if (!digits) BadFormat();
            if (left) alignment = -alignment;
            while (i < n && format[i] == ' ') ++i;
        }
        std::string itemFormat;
        if (i < n && format[i] == ':') {
            ++i;
            // The item format runs to the first closing brace, and doubled braces are not an
            // escape inside it.
            while (i < n && format[i] != '}') {
                if (format[i] == '{') BadFormat();
                itemFormat += format[i];
                ++i;
            }
        }
        if (i >= n || format[i] != '}') BadFormat();
        ++i;
        // The range is checked only after the item has parsed completely, so a malformed item
        // reports bad format even when its index is also too large.
        if (index >= args.size())
            throw FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the argument "
                "list.");
        std::string text = ApplyFormat(args[index], itemFormat);
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        // Alignment is a minimum width: longer text is never cut. Positive values pad on the left,
        // negative ones on the right.
        if (text.size() < width) {
            if (alignment > 0) text.insert(0, width - text.size(), ' ');
            else text.append(width - text.size(), ' ');
        }
        out += text;
    }
    return out;
}

std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // A byte that cannot start a sequence, such as a stray continuation byte, keeps these
        // defaults and becomes one U+FFFD.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= s.size();
            // The shift leaves just the payload bits of the lead byte: five, four or three for
            // lengths two, three and four. For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
            char32_t v = b & (0x7F >> len);
            for (std::size_t k = 1; ok && k < len; ++k) {
                const unsigned char cb = static_cast<unsigned char>(s[i + k]);
                if ((cb & 0xC0) != 0x80) ok = false;
                else v = (v << 6) | (cb & 0x3F);
            }
            // Smallest value each length may encode, indexed by length. It rejects overlong forms
            // such as C0 80, which would decode to 0.
            static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                // Only the lead byte is consumed after a failure, so the next bytes are examined
                // afresh: E2 41 gives U+FFFD and then "A".
                len = 1;
                cp = 0xFFFD;
            }
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate counts only with a low one right after it. The pair is consumed
        // together, and a surrogate standing alone falls to the next branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Takes one UTF-16 unit, so digits outside the Basic Multilingual Plane, which arrive as
// surrogates, are not recognised.
bool IsDecimalDigit(char16_t c) {
    // First code points of the runs of ten decimal digits in the Basic
    // Multilingual Plane.
    static const char16_t kZeros[] = {0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
                                      0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
                                      0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620,
                                      0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
    for (char16_t z : kZeros)
        if (c >= z && c < z + 10) return true;
    return false;
}

bool IsLetter(char16_t c) {
    // ASCII is settled without the locale, so it works even when the locale could not be created.
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    // Some C libraries class non-ASCII digits as alphabetic, so they are excluded before
    // iswalpha_l is asked.
    if (IsDecimalDigit(c)) return false;
    // Letter numbers (Roman numerals and the like) are not letters.
    if ((c >= 0x2160 && c <= 0x2188) || c == 0x3007 || (c >= 0x3021 && c <= 0x3029) || (c >= 0x3038 && c <= 0x303A) ||
        (c >= 0x16EE && c <= 0x16F0) || (c >= 0xA6E6 && c <= 0xA6EF))
        return false;
    const locale_t locale = Utf8Locale();
    // Without the locale, no character beyond ASCII counts as a letter.
    if (!locale) return false;
    return iswalpha_l(static_cast<wint_t>(c), locale) != 0;
}

// Uses fixed ranges and no locale, so the answer is the same on every system. The zero-width space
// U+200B lies just past the second range and is not white space here.
bool IsWhiteSpace(char16_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace tev
