// JSON text of plain records, as the preferences store keeps them.
//
// A record declares its fields once, in its own namespace, right after the
// class, in the order they are written:
//
//   namespace tuk {
//   struct TukLevelInfoEntity {
//       int CurrentLevelIndex = 0;
//       int FakeLevelIndex = 0;
//   };
//   TEV_JSON_RECORD(TukLevelInfoEntity, CurrentLevelIndex, FakeLevelIndex)
//   }
//
//   tev::TevJson::Serialize(TukLevelInfoEntity{})   // {"CurrentLevelIndex":0,"FakeLevelIndex":0}
//
// Writing: compact text, the fields under their C++ names in the declared
// order, no type information. Reading: a JSON object; fields that are absent
// keep the value the record's default constructor gives, unknown fields are
// ignored, a field of the wrong JSON type (or null) is an error. The record
// must be default-constructible. Fields may be numbers, bool, std::string,
// std::vector, or records declared the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/errors.h"
#include "foundation/type_name.h"

namespace tev {

using TevJsonValue = nlohmann::ordered_json;

namespace detail {
template <class J>
void RequireJsonObject(const J& j, const char* typeName) {
    if (!j.is_object())
        throw JsonException(std::string("expected a JSON object for a ") + typeName + " record, got " +
                            std::string(j.type_name()));
}
bool IsBlankJsonText(std::string_view text);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Reads one JSON value into a record field. Numbers must fit their field: an
// integer field takes a whole number within its range (never a boolean or a
// fraction), a boolean field only a boolean, so a corrupt text is an error
// rather than a silently different value. Other types convert as the JSON
// library does (strings, nested records).
template <class J, class T>
void ReadJsonValue(const J& j, T& out, const std::string& where) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) throw JsonException(where + ": expected a boolean, got " + std::string(j.type_name()));
        out = j.template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        const auto outOfRange = [&] {
            return JsonException(where + ": " + j.dump() + " is not a whole number in the field's range");
        };
        if (j.is_number_unsigned()) {
            const auto v = j.template get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw outOfRange();
            out = static_cast<T>(v);
        } else if (j.is_number_integer()) {
            const auto v = j.template get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    throw outOfRange();
            } else {
                if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    throw outOfRange();
            }
            out = static_cast<T>(v);
        } else if (j.is_number_float()) {
            const double v = j.template get<double>();
            if (!(v == std::floor(v)) || v < static_cast<double>(std::numeric_limits<T>::min()) ||
                v > static_cast<double>(std::numeric_limits<T>::max()))
                throw outOfRange();
            out = static_cast<T>(v);
        } else {
            throw JsonException(where + ": expected a number, got " + std::string(j.type_name()));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) throw JsonException(where + ": expected a number, got " + std::string(j.type_name()));
        out = j.template get<T>();
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) throw JsonException(where + ": expected an array, got " + std::string(j.type_name()));
        T items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type item{};
            ReadJsonValue(j[i], item, where + "[" + std::to_string(i) + "]");
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else {
        j.get_to(out);
    }
}

// A field of a record: absent keeps the default-constructed value.
template <class J, class T>
void ReadJsonField(const J& j, const char* name, T& out, const char* typeName) {
    const auto it = j.find(name);
    if (it == j.end()) return;
    ReadJsonValue(*it, out, std::string(typeName) + "." + name);
}
}  // namespace detail

class TevJson {
public:
    // The compact JSON text of a value, as records are stored: bytes of a
    // text that are not valid UTF-8 are written as U+FFFD rather than failing.
    static std::string Dump(const TevJsonValue& value) {
        return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

    // The compact JSON text of a record (see Dump).
    template <class T>
    static std::string Serialize(const T& value) {
        try {
            TevJsonValue j = value;
            return Dump(j);
        } catch (const nlohmann::json::exception& e) {
            throw JsonException(std::string("cannot write a ") + ShortTypeName<T>() + " record: " + e.what());
        }
    }

    // The record read from `text`; nothing for an empty (or blank) text and
    // for the text null. Raises JsonException for text that is not JSON or
    // does not fit the record.
    template <class T>
    static std::optional<T> Deserialize(std::string_view text) {
        static_assert(std::is_default_constructible_v<T>, "a record is default-constructible");
        if (detail::IsBlankJsonText(text)) return std::nullopt;
        try {
            const TevJsonValue j = TevJsonValue::parse(text);
            if (j.is_null()) return std::nullopt;
            T value{};
            j.get_to(value);
            return value;
        } catch (const nlohmann::json::exception& e) {
            throw JsonException(std::string("not a valid ") + ShortTypeName<T>() + " record: " + e.what());
        }
    }
};

// A record type named at run time (for readers that pick the type from a list).
struct TevJsonRecordType {
    std::string name;
    const std::type_info* type = nullptr;
    // Reads the text as this record type; null for nothing (see TevJson::Deserialize).
    std::function<std::shared_ptr<void>(std::string_view text)> read;
    // The JSON text of a record of this type ("null" for a null pointer).
    std::function<std::string(const void* record)> write;

    template <class T>
    static TevJsonRecordType Of() {
        TevJsonRecordType type;
        type.name = FullTypeName<T>();
        type.type = &typeid(T);
        type.read = [](std::string_view text) -> std::shared_ptr<void> {
            auto value = TevJson::Deserialize<T>(text);
            if (!value) return nullptr;
            return std::make_shared<T>(std::move(*value));
        };
        type.write = [](const void* record) -> std::string {
            return record ? TevJson::Serialize(*static_cast<const T*>(record)) : std::string("null");
        };
        return type;
    }
};

}  // namespace tev

// Declares the JSON fields of a record (see above). Use in the record's namespace.
#define TEV_JSON_RECORD(Type, ...)                                                                               \
    template <class BasicJsonType,                                                                               \
              ::nlohmann::detail::enable_if_t<::nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t) {                                  \
        nlohmann_json_j = BasicJsonType::object();                                                               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                                 \
    }                                                                                                            \
    template <class BasicJsonType,                                                                               \
              ::nlohmann::detail::enable_if_t<::nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    void from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                                \
        ::tev::detail::RequireJsonObject(nlohmann_json_j, #Type);                                                \
        [[maybe_unused]] const char* nlohmann_json_type_name = #Type;                                            \
        nlohmann_json_t = Type{};                                                                                \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TEV_JSON_READ_FIELD, __VA_ARGS__))                              \
    }
#define TEV_JSON_READ_FIELD(field) \
    ::tev::detail::ReadJsonField(nlohmann_json_j, #field, nlohmann_json_t.field, nlohmann_json_type_name);
