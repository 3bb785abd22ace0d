#include "foundation/app_config.h"

#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/data/registry.h"
#include "foundation/prefs.h"
#include "foundation/type_util.h"

TEV_REGISTER_INTERFACE("Foundation", tev::ITevAppConfig);
TEV_REGISTER_TYPE("Foundation", tev::TevAppConfigBase, tev::ITevAppConfig);
ENG_REGISTER_COMPONENT(tev::TevAppConfigLoader, "TevAppConfigLoader");

namespace tev {

namespace {

std::mutex& OpsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::type_index, TevAppConfigOps>& OpsTable() {
    static std::map<std::type_index, TevAppConfigOps> table;
    return table;
}

std::string StoreKey() { return TevPrefKeyExt::Key(TevAppPrefs::AppConfig); }

// The stored object of records; an empty object when nothing is stored.
// Raises JsonException for text that is not a JSON object.
TevJsonValue ReadStoredObject() {
    const std::string text = eng::Preferences::GetString(StoreKey());
    if (detail::IsBlankJsonText(text)) return TevJsonValue::object();
    TevJsonValue stored;
    try {
        stored = TevJsonValue::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw JsonException("preference " + StoreKey() + ": the stored text is not JSON: " + e.what());
    }
    if (stored.is_null()) return TevJsonValue::object();
    if (!stored.is_object())
        throw JsonException("preference " + StoreKey() + ": the stored text is not a JSON object of records, got " +
                            std::string(stored.type_name()));
    return stored;
}

const TevType& RegisteredTypeOf(const TevAppConfigBase& record) {
    const TevType* type = TevTypeRegistry::Find(typeid(record));
    if (!type)
        throw InvalidOperationException("configuration record type " + DemangledName(typeid(record)) +
                                        " is not registered (TEV_REGISTER_APP_CONFIG)");
    return *type;
}

}  // namespace

// ---- per-run state ----------------------------------------------------------

namespace detail {

std::shared_ptr<TevAppConfigBase> TevAppConfigState::InstanceOf(const std::type_info& type) const {
    for (const auto& [t, record] : instances)
        if (t == std::type_index(type)) return record;
    return nullptr;
}

void TevAppConfigState::SetInstanceOf(const std::type_info& type, std::shared_ptr<TevAppConfigBase> record) {
    for (auto& [t, held] : instances) {
        if (t == std::type_index(type)) {
            held = std::move(record);
            return;
        }
    }
    instances.emplace_back(std::type_index(type), std::move(record));
}

TevAppConfigState* AppConfigState() {
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    return engine ? &engine->Module<TevAppConfigState>() : nullptr;
}

TevAppConfigRegistrar::TevAppConfigRegistrar(TevType type, TevAppConfigOps ops) {
    const std::type_index index(*type.cppType);
    {
        std::lock_guard<std::mutex> lock(OpsMutex());
        OpsTable().emplace(index, ops);
    }
    TevTypeRegistry::Register(std::move(type));
}

}  // namespace detail

const TevAppConfigOps* TevAppConfigOps::Find(const std::type_info& type) {
    std::lock_guard<std::mutex> lock(OpsMutex());
    auto it = OpsTable().find(std::type_index(type));
    return it == OpsTable().end() ? nullptr : &it->second;
}

// ---- the loader -------------------------------------------------------------

std::vector<std::shared_ptr<TevAppConfigBase>>& TevAppConfigLoader::configs() {
    detail::TevAppConfigState* state = detail::AppConfigState();
    if (!state) throw InvalidOperationException("TevAppConfigLoader: no engine is running");
    return state->configs;
}

TevSeq<std::shared_ptr<TevAppConfigBase>> TevAppConfigLoader::GetConfigs() {
    using Record = std::shared_ptr<TevAppConfigBase>;
    using Pull = TevSeq<Record>::Pull;
    return TevSeq<Record>([]() -> Pull {
        // The check follows the JSON value's implicit members into the library; nothing here throws.
        struct Walk {  // NOLINT(bugprone-exception-escape)
            bool started = false;
            std::vector<ITevConfigLoader*> loaders;
            std::vector<const TevType*> types;
            std::size_t next = 0;
            TevJsonValue stored;
        };
        auto walk = std::make_shared<Walk>();
        return [walk]() -> std::optional<Record> {
            if (!walk->started) {
                walk->started = true;
                TevAppConfigLoader* loader = eng::Object::FindObjectOfType<TevAppConfigLoader>(false);
                if (!loader) return std::nullopt;  // without an active loader there is nothing to load
                walk->loaders = loader->sceneObject().GetComponents<ITevConfigLoader>();
                for (const TevType* t : TevTypeUtil::GetChildrenTypes<TevAppConfigBase>())
                    if (!t->isAbstract && !t->isInterface) walk->types.push_back(t);
                if (walk->types.empty()) return std::nullopt;
                walk->stored = ReadStoredObject();
            }
            if (walk->next >= walk->types.size()) return std::nullopt;
            const TevType& type = *walk->types[walk->next++];
            const TevAppConfigOps* ops = TevAppConfigOps::Find(*type.cppType);

            const auto member = walk->stored.find(type.fullName);
            if (member != walk->stored.end() && !member->is_null()) {
                if (!ops || !ops->read)
                    throw InvalidOperationException("configuration record type " + type.fullName +
                                                    " cannot be read: register it with TEV_REGISTER_APP_CONFIG");
                Record record;
                try {
                    record = ops->read(*member);
                } catch (const JsonException& e) {
                    throw JsonException("preference " + StoreKey() + ": " + e.Message());
                }
                for (ITevConfigLoader* l : walk->loaders) l->SetConfig(record);
                return record;
            }
            if (!ops || !ops->create)
                throw InvalidOperationException("configuration record type " + type.fullName +
                                                " has no constructor without arguments registered "
                                                "(TEV_REGISTER_APP_CONFIG)");
            Record record = ops->create();
            for (ITevConfigLoader* l : walk->loaders) {
                l->SetConfig(record);
                l->LoadDefaults();
            }
            return record;
        };
    });
}

void TevAppConfigLoader::OnCreated() { LoadConfigs(); }

void TevAppConfigLoader::OnAppPaused(bool pause) {
    if (pause) SaveConfigs();
}

void TevAppConfigLoader::OnAppQuitting() { SaveConfigs(); }

void TevAppConfigLoader::LoadConfigs() {
    for (const std::shared_ptr<TevAppConfigBase>& record : GetConfigs()) {
        const TevAppConfigOps* ops = TevAppConfigOps::Find(typeid(*record));
        if (ops && ops->publish) ops->publish(record);
        configs().push_back(record);
    }
}

void TevAppConfigLoader::SaveConfigs() {
    const auto& records = configs();
    if (records.empty()) return;
    // Members of types that this run did not load stay as they are. A stored
    // text that cannot be read is not written over (the load reported it).
    TevJsonValue out;
    try {
        out = ReadStoredObject();
    } catch (const JsonException& e) {
        eng::Log::Error("TevAppConfigLoader: the records are not saved, to keep the stored text: " + e.Message(),
                        this);
        return;
    }
    for (const std::shared_ptr<TevAppConfigBase>& record : records) {
        const TevType& type = RegisteredTypeOf(*record);
        const TevAppConfigOps* ops = TevAppConfigOps::Find(*type.cppType);
        if (!ops || !ops->write)
            throw InvalidOperationException("configuration record type " + type.fullName +
                                            " cannot be written: register it with TEV_REGISTER_APP_CONFIG");
        out[type.fullName] = ops->write(*record);
    }
    TevPrefKeyExt::SetString(TevAppPrefs::AppConfig, out.dump());
}

}  // namespace tev
