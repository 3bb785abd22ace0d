/*
 * Loads, publishes and saves configuration records through a table of per-type operations that
 * registrars fill. GetConfigs builds a lazy walk over the registered concrete types, taking each
 * record from one stored JSON object or making a fresh one, and LoadConfigs publishes and keeps
 * each as it arrives. SaveConfigs merges the kept records back into the stored object. The table
 * is shared by the whole process under a mutex, whereas the records and current instances live in
 * a module of the running engine.
 */
#include "foundation/app_config.h"

#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/data_file.h"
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

// A function-local static is built on first use, so registrars that run during static
// initialisation in other source files find the mutex and the table ready, whatever the order.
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
        // The library's parse error becomes a JsonException, so callers have one type to catch for
        // every kind of unusable text.
        stored = TevJsonValue::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw JsonException("preference " + StoreKey() +
                            ": the stored text is not JSON: " + eng::JsonErrorReason(e.what()));
    }
    // A stored JSON null counts as nothing stored, like blank text.
    if (stored.is_null()) return TevJsonValue::object();
    if (!stored.is_object())
        throw JsonException("preference " + StoreKey() + ": the stored text is not a JSON object of records, got " +
                            std::string(stored.type_name()));
    return stored;
}

// True when `value` holds, anywhere, a number that JSON has no text for (NaN, infinite).
bool HoldsNonFinite(const TevJsonValue& value) {
    // Only floating-point values can be NaN or infinite; objects and arrays are searched
    // recursively, and other kinds fall through to false.
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const TevJsonValue& item : value)
            if (HoldsNonFinite(item)) return true;
    }
    return false;
}

// JSON would write a non-finite number as null, which no later load accepts.
// Each member of `record` that holds one takes the member of `defaults` (the
// record's constructor values) instead; a nested record is mended member by
// member; a member whose default is not finite either is left out, so that
// it loads as its constructor value. One warning per member mended.
void StoreDefaultsForNonFinite(TevJsonValue& record, const TevJsonValue& defaults, const std::string& where,
                               const eng::Object* context) {
    if (!record.is_object()) return;
    // The iterator is advanced by hand in each branch, since erase already returns the next
    // position.
    for (auto it = record.begin(); it != record.end();) {
        if (!HoldsNonFinite(it.value())) {
            ++it;
            continue;
        }
        const std::string member = where + "." + it.key();
        const TevJsonValue* fallback = nullptr;
        if (defaults.is_object()) {
            const auto d = defaults.find(it.key());
            if (d != defaults.end()) fallback = &*d;
        }
        // With record {"a":{"x":NaN,"y":2}} and defaults {"a":{"x":1,"y":0}}, the recursion sets
        // only x, giving {"a":{"x":1,"y":2}}. Replacing "a" whole would lose y. An array has no
        // such descent: one bad element makes the whole array take its default.
        if (fallback && it.value().is_object() && fallback->is_object()) {
            StoreDefaultsForNonFinite(it.value(), *fallback, member, context);
            ++it;
        } else if (fallback && !HoldsNonFinite(*fallback)) {
            eng::Log::Warning("TevAppConfigLoader: " + member + " is not a finite number; its default " +
                                  TevJson::Dump(*fallback) + " is stored in its place",
                              context);
            it.value() = *fallback;
            ++it;
        } else {
            eng::Log::Warning("TevAppConfigLoader: " + member +
                                  " is not a finite number; it is not stored, so it loads as its default",
                              context);
            it = record.erase(it);
        }
    }
}

// typeid on the reference gives the record's dynamic type, so a record held through the base
// pointer still finds its own registration.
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

// Replaces the entry of a type already present and appends otherwise, so each type has at most one
// entry and InstanceOf can stop at the first match.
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
    // Taken before type is moved into the registry below.
    const std::type_index index(*type.cppType);
    {
        std::lock_guard<std::mutex> lock(OpsMutex());
        // emplace keeps the operations already held if the same type is registered twice.
        OpsTable().emplace(index, ops);
    }
    TevTypeRegistry::Register(std::move(type));
}

}  // namespace detail

const TevAppConfigOps* TevAppConfigOps::Find(const std::type_info& type) {
    std::lock_guard<std::mutex> lock(OpsMutex());
    auto it = OpsTable().find(std::type_index(type));
    // The pointer stays usable after the lock is released, because map nodes do not move when
    // other types are added.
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
    // Nothing is looked up until the first pull. Each call of this outer lambda starts its own
    // Walk, and copies of the inner lambda share that Walk through the shared_ptr.
    return TevSeq<Record>([]() -> Pull {
        // The check follows the JSON value's implicit members into the library; nothing here throws.
        struct Walk {  // NOLINT(bugprone-exception-escape)
            bool started = false;
            std::vector<ITevConfigLoader*> loaders;
            std::vector<const TevType*> types;
            std::size_t next = 0;
            TevJsonValue stored;
            const TevAppConfigLoader* loader = nullptr;  // the context of the error lines
        };
        auto walk = std::make_shared<Walk>();
        return [walk]() -> std::optional<Record> {
            if (!walk->started) {
                // Set before the setup, which thus runs once. If the setup ends early, types is
                // still empty and later pulls stop at the size check.
                walk->started = true;
                TevAppConfigLoader* loader = eng::Object::FindObjectOfType<TevAppConfigLoader>(false);
                if (!loader) return std::nullopt;  // without an active loader there is nothing to load
                walk->loader = loader;
                // These are plain pointers collected once, so the components must stay alive until
                // the walk ends.
                walk->loaders = loader->sceneObject().GetComponents<ITevConfigLoader>();
                for (const TevType* t : TevTypeUtil::GetChildrenTypes<TevAppConfigBase>())
                    if (!t->isAbstract && !t->isInterface) walk->types.push_back(t);
                if (walk->types.empty()) return std::nullopt;
                try {
                    walk->stored = ReadStoredObject();
                } catch (const JsonException& e) {
                    // The save keeps such a text as it is (see SaveConfigs).
                    eng::Log::Error("TevAppConfigLoader: " + e.Message() +
                                        "; every record loads as its defaults, and the stored text is kept",
                                    loader);
                    walk->stored = TevJsonValue::object();
                }
            }
            if (walk->next >= walk->types.size()) return std::nullopt;
            // The position moves on before anything below can throw, so another pull would go to
            // the following type.
            const TevType& type = *walk->types[walk->next++];
            const TevAppConfigOps* ops = TevAppConfigOps::Find(*type.cppType);

            const auto member = walk->stored.find(type.fullName);
            // A member stored as null is treated as absent and gets a fresh record.
            if (member != walk->stored.end() && !member->is_null()) {
                if (!ops || !ops->read)
                    throw InvalidOperationException("configuration record type " + type.fullName +
                                                    " cannot be read: register it with TEV_REGISTER_APP_CONFIG");
                Record record;
                try {
                    record = ops->read(*member);
                } catch (const JsonException& e) {
                    // One record that cannot be read never keeps the others from loading.
                    eng::Log::Error("TevAppConfigLoader: preference " + StoreKey() + ": " +
                                        eng::JsonErrorReason(e.Message()) + "; it loads as its defaults",
                                    walk->loader);
                }
                // A record that was read goes to the loaders without LoadDefaults, which could
                // overwrite its stored values. A failed read leaves record null and falls through
                // to the fresh one below.
                if (record) {
                    for (ITevConfigLoader* l : walk->loaders) l->SetConfig(record);
                    return record;
                }
            }
            if (!ops || !ops->create)
                throw InvalidOperationException("configuration record type " + type.fullName +
                                                " has no constructor without arguments registered "
                                                "(TEV_REGISTER_APP_CONFIG)");
            Record record = ops->create();
            // All loaders share the same record, and each is given it before its LoadDefaults
            // runs, so a later loader can overwrite what an earlier one filled in.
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
    // The sequence is lazy, so each record is published before the next is made, and an exception
    // midway leaves the earlier ones in place.
    for (const std::shared_ptr<TevAppConfigBase>& record : GetConfigs()) {
        const TevAppConfigOps* ops = TevAppConfigOps::Find(typeid(*record));
        if (ops && ops->publish) ops->publish(record);
        configs().push_back(record);
    }
}

void TevAppConfigLoader::SaveConfigs() {
    const auto& records = configs();
    // With nothing loaded there is nothing to merge, and the stored text is left alone.
    if (records.empty()) return;
    // Members of types that this run did not load stay as they are. A stored
    // text that cannot be read is not written over (the load reported it).
    TevJsonValue out;
    try {
        out = ReadStoredObject();
    } catch (const JsonException& e) {
        eng::Log::Error("TevAppConfigLoader: the records are not saved, to keep the stored text: " + e.Message(), this);
        return;
    }
    // The preference is set once, after this loop, so an exception here leaves the stored text
    // unchanged.
    for (const std::shared_ptr<TevAppConfigBase>& record : records) {
        const TevType& type = RegisteredTypeOf(*record);
        const TevAppConfigOps* ops = TevAppConfigOps::Find(*type.cppType);
        if (!ops || !ops->write)
            throw InvalidOperationException("configuration record type " + type.fullName +
                                            " cannot be written: register it with TEV_REGISTER_APP_CONFIG");
        TevJsonValue json = ops->write(*record);
        if (HoldsNonFinite(json)) {
            // These are plain constructor values, without LoadDefaults. If the type has no create,
            // defaults is null, no fallback is found, and the affected members are erased.
            const TevJsonValue defaults = ops->create ? ops->write(*ops->create()) : TevJsonValue();
            StoreDefaultsForNonFinite(json, defaults, type.fullName, this);
        }
        // If a type was loaded twice, the later record wins: configs of A1, B1, A2 store A2 under
        // A's name.
        out[type.fullName] = std::move(json);
    }
    // Text members that are not valid UTF-8 are stored replaced, as every record is.
    TevPrefKeyExt::SetString(TevAppPrefs::AppConfig, TevJson::Dump(out));
}

}  // namespace tev
