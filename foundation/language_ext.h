// Stateless operations on the language's own value kinds: texts, characters,
// date-times, enumeration values, objects, types and lists. Each holder is a
// class of static operations whose first argument is the value worked on.
//
// Texts are UTF-8 std::string values; a text that may be missing is passed as
// TevText (std::optional<std::string_view>, std::nullopt for a missing text,
// which differs from the empty text). Index results count UTF-16 code units
// from 0; -1 means not found. Where a missing text "fails", the operation
// raises NullReferenceException.
//
// The developer library's StringExt, CharExt, DateTimeExt, EnumExt, ObjectExt
// and TypeExt behave exactly like the framework operations of the same names.
#pragma once

#include <any>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/data/enum_names.h"
#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "foundation/type_registry.h"

namespace tev {

using TevText = std::optional<std::string_view>;

class TevStringExt {
public:
    // Exactly-one-space tests ("Whitespace"), spaces-only tests ("Blank") and
    // the Unicode white-space tests ("WhiteSpace") are three different tests.
    static bool IsEmpty(TevText source);
    static bool IsNotEmpty(TevText source);
    static bool IsNullOrEmpty(TevText source);
    static bool IsNotNullOrEmpty(TevText source);
    static bool IsWhitespace(TevText source);
    static bool IsNotWhitespace(TevText source);
    static bool IsEmptyOrWhitespace(TevText source);
    static bool IsNotEmptyOrWhitespace(TevText source);
    static bool IsBlank(TevText source);
    static bool IsNotBlank(TevText source);
    static bool IsNullOrBlank(TevText source);
    static bool IsNotNullOrBlank(TevText source);
    static bool IsNullOrWhiteSpace(TevText source);
    static bool IsNotNullOrWhiteSpace(TevText source);

    // source followed (or preceded) by the platform's new line; a missing
    // source gives the new line alone.
    static std::string AppendNewLineEnd(TevText source);
    static std::string AppendNewLineStart(TevText source);

    static int IndexOfFirstDigit(TevText source);
    static int IndexOfFirstLetter(TevText source);
    // The index of the n-th occurrence of `value` at or after startIndex.
    // Raises ArgumentNullException ("source"), ArgumentOutOfRangeException
    // ("startIndex" outside 0..length, "n" below 0 or beyond what fits).
    static int IndexOfNth(TevText source, char16_t value, int n);
    static int IndexOfNth(TevText source, char16_t value, int startIndex, int n);
};

class TevCharExt {
public:
    // True for the space character only.
    static bool IsWhitespace(char16_t source) { return source == u' '; }
    static bool IsNotWhitespace(char16_t source) { return source != u' '; }
};

class TevDateTimeExt {
public:
    // Calendar fields compared from the year down; the kind is ignored.
    static bool IsSameYear(const DateTime& source, const DateTime& value);
    static bool IsSameMonth(const DateTime& source, const DateTime& value);
    static bool IsSameDay(const DateTime& source, const DateTime& value);
    static bool IsSameHour(const DateTime& source, const DateTime& value);
    static bool IsSameMinute(const DateTime& source, const DateTime& value);
    static bool IsSameSecond(const DateTime& source, const DateTime& value);
    static bool IsSameMillisecond(const DateTime& source, const DateTime& value);
    // "yyyyMMddHHmmssfffffff" in the Gregorian calendar: 21 digits.
    static std::string ToLongTimeStampString(const DateTime& source);
};

class TevEnumExt {
public:
    // True when every given flag is set in source (a zero flag always is);
    // true for no flags. Flags are tested in order, stopping at the first
    // that decides.
    // The formatter (version 14) cannot lay out a requires-clause.
    // clang-format off
    template <class E, class... Flags>
        requires(std::is_enum_v<E> && (std::is_same_v<E, Flags> && ...))
    static bool HasFlags(E source, Flags... flags) {
        if constexpr (sizeof...(Flags) == 0) {
            (void)source;
            return true;
        } else {
            return (IsSet(source, flags) && ...);
        }
    }
    // clang-format on
    // True when at least one given flag is set in source; false for no flags.
    // clang-format off
    template <class E, class... Flags>
        requires(std::is_enum_v<E> && (std::is_same_v<E, Flags> && ...))
    static bool HasAnyFlag(E source, Flags... flags) {
        if constexpr (sizeof...(Flags) == 0) {
            (void)source;
            return false;
        } else {
            return (IsSet(source, flags) || ...);
        }
    }
    // clang-format on

    // Attaches an annotation to the member that names `member` (at start-up).
    template <class A, class E>
    static void Annotate(E member, A annotation) {
        static_assert(std::is_enum_v<E>, "annotations attach to enumeration members");
        std::lock_guard<std::mutex> lock(AnnotationMutex());
        Annotations()[{std::type_index(typeid(E)), static_cast<long long>(member)}].emplace_back(std::move(annotation));
    }

    // The one annotation of kind A attached to the member that names src's
    // value; null when it has none. More than one raises
    // InvalidOperationException; a value without a member name raises
    // ArgumentNullException.
    template <class A, eng::RegisteredEnum E>
    static const A* GetAttribute(E src) {
        if (!eng::EnumName(src)) throw ArgumentNullException("name");
        std::lock_guard<std::mutex> lock(AnnotationMutex());
        auto it = Annotations().find({std::type_index(typeid(E)), static_cast<long long>(src)});
        if (it == Annotations().end()) return nullptr;
        const A* found = nullptr;
        for (const std::any& a : it->second) {
            if (const A* typed = std::any_cast<A>(&a)) {
                if (found) throw InvalidOperationException("Multiple custom attributes of the same type found.");
                found = typed;
            }
        }
        return found;
    }

private:
    template <class E>
    static bool IsSet(E source, E flag) {
        using U = std::underlying_type_t<E>;
        const U f = static_cast<U>(flag);
        return (static_cast<U>(source) & f) == f;
    }
    using AnnotationKey = std::pair<std::type_index, long long>;
    static std::map<AnnotationKey, std::vector<std::any>>& Annotations();
    static std::mutex& AnnotationMutex();
};

class TevObjectExt {
public:
    // True when obj is present and is a T (of type T, derived or implementing it).
    template <class T, class U>
    static bool Is(const U* obj) {
        if (!obj) return false;
        if constexpr (std::is_base_of_v<T, U>) {
            return true;
        } else if constexpr (std::is_polymorphic_v<U>) {
            return dynamic_cast<const T*>(obj) != nullptr;
        } else {
            return false;
        }
    }
    template <class T, class U>
    static bool Is(const eng::Ref<U>& obj) {
        return Is<T>(obj.get());
    }
    template <class T, class U>
    static bool IsNot(const U* obj) {
        return !Is<T>(obj);
    }
    template <class T, class U>
    static bool IsNot(const eng::Ref<U>& obj) {
        return !Is<T>(obj.get());
    }
};

class TevTypeExt {
public:
    // True when src is type, or derives from the class type (implementing an
    // interface does not count). A missing argument raises NullReferenceException.
    static bool IsTypeOrSubclassOf(const TevType* src, const TevType* type);
    // The non-abstract registered types of type's module, in module order.
    static std::vector<const TevType*> GetConcreteTypes(const TevType* type);
    // The non-abstract types of type's module that derive from it.
    static std::vector<const TevType*> GetConcreteTypesSubclassOf(const TevType* type);
};

class TevArrayExt {
public:
    // The element at an index drawn from the engine's random generator;
    // an empty array raises IndexOutOfRangeException.
    template <class T>
    static const T& GetRandom(std::span<const T> array) {
        const int index = eng::Random::Range(0, static_cast<int>(array.size()));
        if (array.empty()) throw IndexOutOfRangeException();
        return array[static_cast<std::size_t>(index)];
    }
    template <class T>
    static const T& GetRandom(const std::vector<T>& list) {
        return GetRandom(std::span<const T>(list.data(), list.size()));
    }
};

class TevIListExt {
public:
    // Shuffles the list in place with a new generator seeded for this call.
    template <class List>
    static void Shuffle(List& source) {
        std::mt19937 generator{std::random_device{}()};
        Shuffle(source, generator);
    }
    // The same with the caller's generator (tests).
    template <class List, class Generator>
    static void Shuffle(List& source, Generator& generator) {
        using std::swap;
        std::size_t k = source.size();
        while (k > 1) {
            std::uniform_int_distribution<std::size_t> pick(0, k - 1);
            const std::size_t j = pick(generator);
            --k;
            swap(source[j], source[k]);
        }
    }
};

// ---- the developer library's twins ----------------------------------------

class StringExt : public TevStringExt {};
class CharExt : public TevCharExt {};
class DateTimeExt : public TevDateTimeExt {};
class ObjectExt : public TevObjectExt {};

class EnumExt {
public:
    // clang-format off
    template <class E, class... Flags>
        requires(std::is_enum_v<E> && (std::is_same_v<E, Flags> && ...))
    static bool HasFlags(E source, Flags... flags) {
        return TevEnumExt::HasFlags(source, flags...);
    }
    // clang-format on
    // clang-format off
    template <class E, class... Flags>
        requires(std::is_enum_v<E> && (std::is_same_v<E, Flags> && ...))
    static bool HasAnyFlag(E source, Flags... flags) {
        return TevEnumExt::HasAnyFlag(source, flags...);
    }
    // clang-format on
};

class TypeExt {
public:
    static std::vector<const TevType*> GetConcreteTypes(const TevType* type) {
        return TevTypeExt::GetConcreteTypes(type);
    }
    static std::vector<const TevType*> GetConcreteTypesSubclassOf(const TevType* type) {
        return TevTypeExt::GetConcreteTypesSubclassOf(type);
    }
};

}  // namespace tev
