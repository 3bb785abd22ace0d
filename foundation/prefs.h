// Typed preferences over the engine's store (eng::Preferences, which keeps
// integers, floats and texts).
//
// TevPrefs adds booleans, date-times, enumeration values and time spans, each
// kept as one of the store's own types, and takes keys of any type with a
// text form (texts, enumeration values by member name, numbers):
//
//   value       stored as   written form
//   bool        integer     1 / 0 (read: absent -> default, else != 0)
//   DateTime    text        2024-03-05T14:07:09.1234567Z | ...+02:00 | ... (by kind)
//   enum        text        member name, "A, B" for flags, else the number
//   TimeSpan    text        [-][d.]hh:mm:ss[.fffffff], e.g. 1.02:03:04
//
// The date-time, enumeration and time-span reads give the caller's default
// for an absent or empty text and raise the parser's error (FormatException,
// ArgumentException) for a text they reject. A key stored under another type
// reads as that type's default (GetBool of a text is false).
//
// TevPrefKeyExt puts the same operations on enumeration values used as keys
// (the key is the member name, so two key enums with a member LevelInfo
// address the same entry), plus records kept as JSON text (json_record.h):
//
//   auto info = tev::TevPrefKeyExt::GetObject<TukLevelInfoEntity>(TukPrefKeys::LevelInfo);
//   if (!info) { info = TukLevelInfoEntity{}; TevPrefKeyExt::SetObject(TukPrefKeys::LevelInfo, *info); }
//
// Nothing here asks the store to persist; it persists on the engine's schedule.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/data/preferences.h"
#include "foundation/date_time.h"
#include "foundation/enum_text.h"
#include "foundation/json_record.h"
#include "foundation/text.h"

namespace tev {

// The stored key of a key of any type: its text form.
template <class K>
std::string PrefKeyText(const K& key) {
    return ToText(key);
}

class TevPrefs : public eng::Preferences {
public:
    TevPrefs() = default;

    // ---- the store's own operations (by text key) stay as they are ----
    using eng::Preferences::DeleteKey;
    using eng::Preferences::GetFloat;
    using eng::Preferences::GetInt;
    using eng::Preferences::GetString;
    using eng::Preferences::HasKey;
    using eng::Preferences::SetFloat;
    using eng::Preferences::SetInt;
    using eng::Preferences::SetString;

    // ---- own operations by text key ----
    static bool GetBool(const std::string& key, bool defaultValue = false);
    static void SetBool(const std::string& key, bool value);
    static DateTime GetDateTime(const std::string& key, const DateTime& defaultValue = DateTime());
    static void SetDateTime(const std::string& key, const DateTime& value);
    static TimeSpan GetTimeSpan(const std::string& key, TimeSpan defaultValue = TimeSpan());
    static void SetTimeSpan(const std::string& key, TimeSpan value);
    // The enumeration type is E, the type of the default.
    template <class E>
    static E GetEnum(const std::string& key, E defaultValue = E{}) {
        static_assert(std::is_enum_v<E>, "GetEnum reads an enumeration value");
        const std::string text = eng::Preferences::GetString(key);
        if (text.empty()) return defaultValue;
        return EnumParse<E>(text);
    }
    template <class E>
    static void SetEnum(const std::string& key, E value) {
        static_assert(std::is_enum_v<E>, "SetEnum writes an enumeration value");
        eng::Preferences::SetString(key, EnumToText(value));
    }

    // ---- every operation by a key of any type (its text form) ----
    template <class K>
    static void DeleteKey(const K& key) {
        eng::Preferences::DeleteKey(PrefKeyText(key));
    }
    template <class K>
    static bool HasKey(const K& key) {
        return eng::Preferences::HasKey(PrefKeyText(key));
    }
    template <class K>
    static int GetInt(const K& key) {
        return eng::Preferences::GetInt(PrefKeyText(key));
    }
    template <class K>
    static int GetInt(const K& key, int defaultValue) {
        return eng::Preferences::GetInt(PrefKeyText(key), defaultValue);
    }
    template <class K>
    static void SetInt(const K& key, int value) {
        eng::Preferences::SetInt(PrefKeyText(key), value);
    }
    template <class K>
    static float GetFloat(const K& key) {
        return eng::Preferences::GetFloat(PrefKeyText(key));
    }
    template <class K>
    static float GetFloat(const K& key, float defaultValue) {
        return eng::Preferences::GetFloat(PrefKeyText(key), defaultValue);
    }
    template <class K>
    static void SetFloat(const K& key, float value) {
        eng::Preferences::SetFloat(PrefKeyText(key), value);
    }
    template <class K>
    static std::string GetString(const K& key) {
        return eng::Preferences::GetString(PrefKeyText(key));
    }
    template <class K>
    static std::string GetString(const K& key, const std::string& defaultValue) {
        return eng::Preferences::GetString(PrefKeyText(key), defaultValue);
    }
    template <class K>
    static void SetString(const K& key, const std::string& value) {
        eng::Preferences::SetString(PrefKeyText(key), value);
    }
    template <class K>
    static bool GetBool(const K& key, bool defaultValue = false) {
        return GetBool(PrefKeyText(key), defaultValue);
    }
    template <class K>
    static void SetBool(const K& key, bool value) {
        SetBool(PrefKeyText(key), value);
    }
    template <class K>
    static DateTime GetDateTime(const K& key, const DateTime& defaultValue = DateTime()) {
        return GetDateTime(PrefKeyText(key), defaultValue);
    }
    template <class K>
    static void SetDateTime(const K& key, const DateTime& value) {
        SetDateTime(PrefKeyText(key), value);
    }
    template <class K>
    static TimeSpan GetTimeSpan(const K& key, TimeSpan defaultValue = TimeSpan()) {
        return GetTimeSpan(PrefKeyText(key), defaultValue);
    }
    template <class K>
    static void SetTimeSpan(const K& key, TimeSpan value) {
        SetTimeSpan(PrefKeyText(key), value);
    }
    template <class E, class K>
    static E GetEnum(const K& key, E defaultValue = E{}) {
        return GetEnum<E>(PrefKeyText(key), defaultValue);
    }
    template <class E, class K>
    static void SetEnum(const K& key, E value) {
        SetEnum<E>(PrefKeyText(key), value);
    }
};

class TevPrefKeyExt {
public:
    // The stored key of an enumeration value: its member name (see enum_text.h).
    template <class K>
    static std::string Key(K src) {
        static_assert(std::is_enum_v<K>, "preference keys are enumeration values");
        return EnumToText(src);
    }

    template <class K>
    static bool GetBool(K src, bool defaultValue = false) {
        return TevPrefs::GetBool(Key(src), defaultValue);
    }
    template <class K>
    static void SetBool(K src, bool value) {
        TevPrefs::SetBool(Key(src), value);
    }
    template <class K>
    static int GetInt(K src) {
        return eng::Preferences::GetInt(Key(src));
    }
    template <class K>
    static int GetInt(K src, int defaultValue) {
        return eng::Preferences::GetInt(Key(src), defaultValue);
    }
    template <class K>
    static void SetInt(K src, int value) {
        eng::Preferences::SetInt(Key(src), value);
    }
    template <class K>
    static float GetFloat(K src) {
        return eng::Preferences::GetFloat(Key(src));
    }
    template <class K>
    static float GetFloat(K src, float defaultValue) {
        return eng::Preferences::GetFloat(Key(src), defaultValue);
    }
    template <class K>
    static void SetFloat(K src, float value) {
        eng::Preferences::SetFloat(Key(src), value);
    }
    // There is no text read here: read a text through TevPrefs under the member name.
    template <class K>
    static void SetString(K src, const std::string& value) {
        eng::Preferences::SetString(Key(src), value);
    }
    template <class E, class K>
    static E GetEnum(K src, E defaultValue = E{}) {
        return TevPrefs::GetEnum<E>(Key(src), defaultValue);
    }
    template <class E, class K>
    static void SetEnum(K src, E value) {
        TevPrefs::SetEnum<E>(Key(src), value);
    }
    template <class K>
    static DateTime GetDateTime(K src, const DateTime& defaultValue = DateTime()) {
        return TevPrefs::GetDateTime(Key(src), defaultValue);
    }
    template <class K>
    static void SetDateTime(K src, const DateTime& value) {
        TevPrefs::SetDateTime(Key(src), value);
    }
    template <class K>
    static TimeSpan GetTimeSpan(K src, TimeSpan defaultValue = TimeSpan()) {
        return TevPrefs::GetTimeSpan(Key(src), defaultValue);
    }
    template <class K>
    static void SetTimeSpan(K src, TimeSpan value) {
        TevPrefs::SetTimeSpan(Key(src), value);
    }
    template <class K>
    static bool HasKey(K src) {
        return eng::Preferences::HasKey(Key(src));
    }
    template <class K>
    static void DeleteKey(K src) {
        eng::Preferences::DeleteKey(Key(src));
    }

    // The record stored under the key: nothing for an absent or empty text
    // and for the text null; JsonException for text that does not fit T.
    template <class T, class K>
    static std::optional<T> GetObject(K src) {
        return TevJson::Deserialize<T>(eng::Preferences::GetString(Key(src)));
    }
    // The same for a record type named at run time (null for nothing).
    template <class K>
    static std::shared_ptr<void> GetObject(K src, const TevJsonRecordType& type) {
        return type.read(eng::Preferences::GetString(Key(src)));
    }
    // Writes the record's JSON text; nothing (null or an empty optional)
    // writes the text null.
    template <class K, class T>
    static void SetObject(K src, const T& value) {
        eng::Preferences::SetString(Key(src), TevJson::Serialize(value));
    }
    template <class K, class T>
    static void SetObject(K src, const std::optional<T>& value) {
        eng::Preferences::SetString(Key(src), value ? TevJson::Serialize(*value) : std::string("null"));
    }
    // The same for a record of a type named at run time.
    template <class K>
    static void SetObject(K src, const TevJsonRecordType& type, const void* record) {
        eng::Preferences::SetString(Key(src), type.write(record));
    }
    template <class K>
    static void SetObject(K src, std::nullptr_t) {
        eng::Preferences::SetString(Key(src), "null");
    }
};

}  // namespace tev
