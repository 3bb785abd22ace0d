// Configuration records kept in the preferences.
//
// A record is a plain class derived from TevAppConfigBase, usually through
// TevAppConfig<T>, whose Instance() then offers the current record of T. It
// declares its JSON fields and registers once, in a .cpp:
//
//   namespace game {
//   class AudioConfig : public tev::TevAppConfig<AudioConfig> {
//   public:
//       float volume = 1.0f;
//       bool music = true;
//   };
//   TEV_JSON_RECORD(AudioConfig, volume, music)
//   }
//   TEV_REGISTER_APP_CONFIG("Game", game::AudioConfig);   // global scope, in the .cpp
//
//   if (auto audio = game::AudioConfig::Instance()) audio->volume ...
//
// A scene holds a TevAppConfigLoader. When it is created it loads every
// concrete record type, in the type registry's order (TevTypeUtil::
// GetChildrenTypes<TevAppConfigBase>()): from the stored text when there is
// one (no LoadDefaults then), else a fresh record that each ITevConfigLoader
// component on the loader's object receives through SetConfig and fills in
// LoadDefaults(). Each record is published to its type's Instance() and
// appended to configs().
//
// Storage: the preference "AppConfig" holds one JSON object with one member
// per record type, named by its full name, holding that record's JSON:
//   {"game::AudioConfig":{"volume":0.5,"music":true},"game::Controls":{...}}
// The records are written when the application is paused and when it quits.
// Members of record types that this run did not load are kept as they are.
// A text member that is not valid UTF-8 is stored with U+FFFD in place of the
// bad bytes (as every record of TevJson is); a float member that is NaN or
// infinite, which JSON cannot hold, is stored as the member's default (the
// record's constructor value), with one warning naming the record and member.
//
// Stored records that cannot be read never stop the others: a member that
// does not fit its record gives one error line naming the key and the type,
// and that record loads as its defaults (a fresh record, LoadDefaults() run),
// to be stored at the next save; stored text that is not a JSON object gives
// one error line, every record loads as its defaults, and the saves keep that
// text as it is (an error line each) for someone to mend. A concrete record
// type registered without TEV_REGISTER_APP_CONFIG (so with no way to make or
// read one) raises InvalidOperationException, which ends the loading; the
// records already loaded stay published.
//
// State (configs() and each Instance()) belongs to the current engine run.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/data/enum_names.h"
#include "foundation/errors.h"
#include "foundation/json_record.h"
#include "foundation/sequence.h"
#include "foundation/type_name.h"
#include "foundation/type_registry.h"

namespace tev {

// Marks configuration records.
class ITevAppConfig {
public:
    virtual ~ITevAppConfig() = default;
};

// The base of every configuration record.
class TevAppConfigBase : public ITevAppConfig {
public:
    TevAppConfigBase() = default;
};

// The preference keys of the configuration records.
enum class TevAppPrefs { AppConfig = 0 };

// Implemented by components on the loader's object: they receive each record
// and fill defaults into a fresh one.
class ITevConfigLoader {
public:
    virtual ~ITevConfigLoader() = default;
    virtual std::shared_ptr<TevAppConfigBase> Config() const = 0;
    virtual void SetConfig(std::shared_ptr<TevAppConfigBase> config) = 0;
    virtual void LoadDefaults() = 0;
};

// A configuration that fills its own defaults (no implementer in the kit).
class ITevConfig {
public:
    virtual ~ITevConfig() = default;
    virtual void LoadDefaults() = 0;
};

// Something that holds an ITevConfig (no implementer in the kit).
class ITevConfigurable {
public:
    virtual ~ITevConfigurable() = default;
    virtual std::shared_ptr<ITevConfig> Config() const = 0;
    virtual void SetConfig(std::shared_ptr<ITevConfig> config) = 0;
};

namespace detail {

// Per-run state of the configuration records.
struct TevAppConfigState : eng::EngineModule {
    std::vector<std::shared_ptr<TevAppConfigBase>> configs;
    std::vector<std::pair<std::type_index, std::shared_ptr<TevAppConfigBase>>> instances;

    std::shared_ptr<TevAppConfigBase> InstanceOf(const std::type_info& type) const;
    void SetInstanceOf(const std::type_info& type, std::shared_ptr<TevAppConfigBase> record);
};
// The state of the current engine run; null without one.
TevAppConfigState* AppConfigState();

}  // namespace detail

// A record type with a current record, Instance(), one per closed type and
// engine run, empty at start. T is the record type itself or one of its
// bases, so that the loader can publish the record here.
template <class T>
class TevAppConfig : public TevAppConfigBase {
public:
    // The type whose Instance() the loader sets to a record of a derived type.
    using InstanceType = T;

    // The current record of T; null before a load and outside an engine run.
    static std::shared_ptr<T> Instance() {
        detail::TevAppConfigState* state = detail::AppConfigState();
        if (!state) return nullptr;
        return std::dynamic_pointer_cast<T>(state->InstanceOf(typeid(T)));
    }
    // Needs a current engine (InvalidOperationException otherwise).
    static void SetInstance(std::shared_ptr<T> record) {
        detail::TevAppConfigState* state = detail::AppConfigState();
        if (!state) throw InvalidOperationException("TevAppConfig: no engine is running to hold the record");
        if constexpr (std::is_base_of_v<TevAppConfigBase, T>) {
            state->SetInstanceOf(typeid(T), std::move(record));
        } else {
            static_assert(std::is_base_of_v<TevAppConfigBase, T>,
                          "TevAppConfig<T>::Instance holds records: T derives from TevAppConfigBase");
        }
    }
};

// What the loader needs of one record type: make a fresh one, read and write
// its JSON, and publish it to its Instance().
struct TevAppConfigOps {
    std::shared_ptr<TevAppConfigBase> (*create)() = nullptr;  // null: no constructor without arguments
    std::shared_ptr<TevAppConfigBase> (*read)(const TevJsonValue& json) = nullptr;  // throws JsonException
    TevJsonValue (*write)(const TevAppConfigBase& record) = nullptr;
    void (*publish)(const std::shared_ptr<TevAppConfigBase>& record) = nullptr;

    // The operations of a registered record type, null when it has none.
    static const TevAppConfigOps* Find(const std::type_info& type);
};

// The loader component. Place one in a scene (registered as "TevAppConfigLoader").
class TevAppConfigLoader : public eng::Component {
public:
    // The records loaded in this run, in the order loaded; every load
    // appends (a second loader, a scene loaded again), nothing removes.
    static std::vector<std::shared_ptr<TevAppConfigBase>>& configs();

    // One record per concrete record type, each made or read when the walk
    // reaches it (see the file comment). Empty when no active loader is in
    // the loaded scenes.
    static TevSeq<std::shared_ptr<TevAppConfigBase>> GetConfigs();

protected:
    // Loads the records.
    void OnCreated() override;
    // Saves the records when paused; nothing on resume.
    void OnAppPaused(bool pause) override;
    // Saves the records: closing the window quits without a pause.
    void OnAppQuitting() override;

private:
    void LoadConfigs();
    void SaveConfigs();
};

namespace detail {

template <class T>
TevAppConfigOps MakeAppConfigOps() {
    static_assert(std::is_base_of_v<TevAppConfigBase, T>, "a configuration record derives from TevAppConfigBase");
    static_assert(!std::is_abstract_v<T>, "register abstract record bases with TEV_REGISTER_TYPE");
    TevAppConfigOps ops;
    if constexpr (std::is_default_constructible_v<T>) {
        ops.create = []() -> std::shared_ptr<TevAppConfigBase> { return std::make_shared<T>(); };
        ops.read = [](const TevJsonValue& json) -> std::shared_ptr<TevAppConfigBase> {
            try {
                auto record = std::make_shared<T>();
                json.get_to(*record);
                return record;
            } catch (const nlohmann::json::exception& e) {
                throw JsonException("not a valid " + FullTypeName<T>() + " record: " + e.what());
            } catch (const JsonException& e) {
                throw JsonException("not a valid " + FullTypeName<T>() + " record: " + e.Message());
            }
        };
    }
    ops.write = [](const TevAppConfigBase& record) -> TevJsonValue {
        TevJsonValue j = static_cast<const T&>(record);
        return j;
    };
    ops.publish = [](const std::shared_ptr<TevAppConfigBase>& record) {
        if constexpr (requires { typename T::InstanceType; }) {
            using I = typename T::InstanceType;
            if constexpr (std::is_base_of_v<I, T> && std::is_base_of_v<TevAppConfigBase, I>) {
                TevAppConfig<I>::SetInstance(std::static_pointer_cast<I>(std::static_pointer_cast<T>(record)));
            } else {
                throw InvalidCastException::Of(FullTypeName<T>(), FullTypeName<I>());
            }
        }
    };
    return ops;
}

// The registry entry of a record type: its given bases, or TevAppConfigBase.
template <class T, class... Bases>
TevType MakeAppConfigType(const char* module) {
    if constexpr (sizeof...(Bases) == 0) return MakeTevType<T, TevAppConfigBase>(module, false, false);
    else return MakeTevType<T, Bases...>(module, false, false);
}

struct TevAppConfigRegistrar {
    TevAppConfigRegistrar(TevType type, TevAppConfigOps ops);
};

}  // namespace detail

}  // namespace tev

ENG_ENUM_NAMES(tev::TevAppPrefs, "AppConfig")

// Registers a configuration record type (one line in its .cpp, global scope):
// in the type registry, deriving from the registered record base given after
// it (tev::TevAppConfigBase when none is given), with the operations the
// loader needs. The type declares its fields with TEV_JSON_RECORD.
#define TEV_REGISTER_APP_CONFIG(Module, Type, ...)                                                    \
    static const ::tev::detail::TevAppConfigRegistrar TEV_TYPE_CONCAT(tev_app_config_, __COUNTER__) { \
        ::tev::detail::MakeAppConfigType<Type __VA_OPT__(, ) __VA_ARGS__>(Module),                    \
            ::tev::detail::MakeAppConfigOps<Type>()                                                   \
    }
