/*
 * Implements the non-template text, date-time, enum-annotation and type operations. Text tests
 * that require a value go through Need, which raises for a missing text, while the others settle
 * the missing case themselves. Searches and the Unicode test convert UTF-8 to UTF-16 first, so
 * indexes count code units, not bytes. The only state kept between calls is the annotation map and
 * its mutex, which the templates in the header lock and fill.
 */
#include "foundation/language_ext.h"

#include <cstdio>

namespace tev {

namespace {

// The returned view refers to the caller's characters, so it must not outlive them.
std::string_view Need(TevText source) {
    if (!source) throw NullReferenceException();
    return *source;
}

bool IsOneSpace(std::string_view s) { return s == " "; }

// An empty text passes because the loop finds nothing to reject, so IsBlank accepts both "" and "
// ", but not a tab.
bool AllSpaces(std::string_view s) {
    for (char c : s)
        if (c != ' ') return false;
    return true;
}

}  // namespace

bool TevStringExt::IsEmpty(TevText source) { return Need(source).empty(); }
bool TevStringExt::IsNotEmpty(TevText source) { return !Need(source).empty(); }
bool TevStringExt::IsNullOrEmpty(TevText source) { return !source || source->empty(); }
bool TevStringExt::IsNotNullOrEmpty(TevText source) { return source && !source->empty(); }
bool TevStringExt::IsWhitespace(TevText source) { return source && IsOneSpace(*source); }
// Being a plain negation, this is true for a missing text, whereas IsNotEmpty and IsNotBlank
// raise.
bool TevStringExt::IsNotWhitespace(TevText source) { return !IsWhitespace(source); }
bool TevStringExt::IsEmptyOrWhitespace(TevText source) {
    const std::string_view s = Need(source);
    return s.empty() || IsOneSpace(s);
}
bool TevStringExt::IsNotEmptyOrWhitespace(TevText source) {
    const std::string_view s = Need(source);
    return !s.empty() && !IsOneSpace(s);
}
bool TevStringExt::IsBlank(TevText source) { return AllSpaces(Need(source)); }
bool TevStringExt::IsNotBlank(TevText source) { return !IsBlank(source); }
bool TevStringExt::IsNullOrBlank(TevText source) { return !source || AllSpaces(*source); }
bool TevStringExt::IsNotNullOrBlank(TevText source) { return source && !AllSpaces(*source); }

bool TevStringExt::IsNullOrWhiteSpace(TevText source) {
    if (!source) return true;
    for (char16_t c : ToUtf16(*source))
        if (!tev::IsWhiteSpace(c)) return false;
    return true;
}
bool TevStringExt::IsNotNullOrWhiteSpace(TevText source) { return !IsNullOrWhiteSpace(source); }

std::string TevStringExt::AppendNewLineEnd(TevText source) {
    std::string out = source ? std::string(*source) : std::string();
    out += kNewLine;
    return out;
}

std::string TevStringExt::AppendNewLineStart(TevText source) {
    std::string out(kNewLine);
    if (source) out += *source;
    return out;
}

// For "é7" the result is 1, although the digit is the third byte of the UTF-8 text.
int TevStringExt::IndexOfFirstDigit(TevText source) {
    const std::u16string s = ToUtf16(Need(source));
    for (std::size_t i = 0; i < s.size(); ++i)
        if (IsDecimalDigit(s[i])) return static_cast<int>(i);
    return -1;
}

int TevStringExt::IndexOfFirstLetter(TevText source) {
    const std::u16string s = ToUtf16(Need(source));
    for (std::size_t i = 0; i < s.size(); ++i)
        if (IsLetter(s[i])) return static_cast<int>(i);
    return -1;
}

int TevStringExt::IndexOfNth(TevText source, char16_t value, int n) { return IndexOfNth(source, value, 0, n); }

int TevStringExt::IndexOfNth(TevText source, char16_t value, int startIndex, int n) {
    if (!source) throw ArgumentNullException("source");
    const std::u16string s = ToUtf16(*source);
    const int length = static_cast<int>(s.size());
    if (startIndex < 0 || startIndex > length)
        throw ArgumentOutOfRangeException(
            "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection");
    // Subtracting n from length avoids the overflow that startIndex + n could cause. With length 5
    // and startIndex 2, n = 3 passes (2 < 2 is false) and n = 4 raises (1 < 2).
    if (n < 0 || length - n < startIndex)
        throw ArgumentOutOfRangeException("n",
                                          "n must be positive and count must refer to a location within the string.");
    if (startIndex == length) return -1;
    int count = 0;
    for (int i = startIndex; i < length; ++i) {
        // The count grows only on a match: in "banana", 'a' from index 2 with n = 2 counts 1 at
        // index 3 and returns 5. An n of 0 never equals the count, so it ends in -1.
        if (s[static_cast<std::size_t>(i)] == value && ++count == n) return i;
    }
    return -1;
}

bool TevDateTimeExt::IsSameYear(const DateTime& a, const DateTime& b) { return a.Year() == b.Year(); }
// Each finer test first calls the next coarser one, so equal minutes on different days do not
// match.
bool TevDateTimeExt::IsSameMonth(const DateTime& a, const DateTime& b) {
    return IsSameYear(a, b) && a.Month() == b.Month();
}
bool TevDateTimeExt::IsSameDay(const DateTime& a, const DateTime& b) { return IsSameMonth(a, b) && a.Day() == b.Day(); }
bool TevDateTimeExt::IsSameHour(const DateTime& a, const DateTime& b) {
    return IsSameDay(a, b) && a.Hour() == b.Hour();
}
bool TevDateTimeExt::IsSameMinute(const DateTime& a, const DateTime& b) {
    return IsSameHour(a, b) && a.Minute() == b.Minute();
}
bool TevDateTimeExt::IsSameSecond(const DateTime& a, const DateTime& b) {
    return IsSameMinute(a, b) && a.Second() == b.Second();
}
bool TevDateTimeExt::IsSameMillisecond(const DateTime& a, const DateTime& b) {
    return IsSameSecond(a, b) && a.Millisecond() == b.Millisecond();
}

// Zero padding keeps every field at a fixed width: 5 March 2024, 07:08:09 with 42 ticks gives
// "202403050708090000042".
std::string TevDateTimeExt::ToLongTimeStampString(const DateTime& d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%07d", d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(),
                  d.Second(), d.TicksOfSecond());
    return buf;
}

// Created on first use, so annotations attached by static initialisers find it ready. Callers must
// hold AnnotationMutex. GetAttribute returns pointers into these vectors, and growth can move
// their elements, so attach a member's annotations before looking them up.
std::map<TevEnumExt::AnnotationKey, std::vector<std::any>>& TevEnumExt::Annotations() {
    static std::map<AnnotationKey, std::vector<std::any>> annotations;
    return annotations;
}

std::mutex& TevEnumExt::AnnotationMutex() {
    static std::mutex mutex;
    return mutex;
}

bool TevTypeExt::IsTypeOrSubclassOf(const TevType* src, const TevType* type) {
    if (!src || !type) throw NullReferenceException();
    return src == type || src->IsSubclassOf(*type);
}

std::vector<const TevType*> TevTypeExt::GetConcreteTypes(const TevType* type) {
    if (!type) throw NullReferenceException();
    std::vector<const TevType*> out;
    for (const TevType* t : TevTypeRegistry::OfModule(type->module))
        if (!t->isAbstract) out.push_back(t);
    return out;
}

// Unlike IsTypeOrSubclassOf, this has no equality test, so inclusion rests on IsSubclassOf alone.
std::vector<const TevType*> TevTypeExt::GetConcreteTypesSubclassOf(const TevType* type) {
    if (!type) throw NullReferenceException();
    std::vector<const TevType*> out;
    for (const TevType* t : TevTypeRegistry::OfModule(type->module))
        if (!t->isAbstract && t->IsSubclassOf(*type)) out.push_back(t);
    return out;
}

}  // namespace tev
