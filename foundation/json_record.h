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

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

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
}  // namespace detail

class TevJson {
public:
    // The compact JSON text of a record.
    template <class T>
    static std::string Serialize(const T& value) {
        try {
            TevJsonValue j = value;
            return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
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
#define TEV_JSON_RECORD(Type, ...)                                                                          \
    template <class BasicJsonType,                                                                          \
              ::nlohmann::detail::enable_if_t<::nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t) {                             \
        nlohmann_json_j = BasicJsonType::object();                                                          \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                            \
    }                                                                                                       \
    template <class BasicJsonType,                                                                          \
              ::nlohmann::detail::enable_if_t<::nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    void from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                           \
        ::tev::detail::RequireJsonObject(nlohmann_json_j, #Type);                                           \
        const Type nlohmann_json_default_obj{};                                                             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))             \
    }
