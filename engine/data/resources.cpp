/*
 * Turns a resource path into one cached object per engine. LoadObject normalizes the path, looks
 * in the DataModule cache, then tries a registered factory, a .json file and the registered file
 * loaders, in that order. Whatever succeeds goes through Adopt, which fills the cache entry and
 * the reverse map that PathOf reads; what breaks goes through Fail, which leaves an entry with a
 * null object and an error for LastErrorFor. The cache belongs to the engine's module, while the
 * factories and loaders sit in one mutex-guarded table shared by the whole process.
 */
#include "engine/data/resources.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/data/asset.h"
#include "engine/data/data_internal.h"
#include "engine/data/preferences.h"

namespace eng {
namespace detail {

DataModule::~DataModule() {
    // Only a module that went through InstallDataModule writes preferences on its way out; one
    // merely created by a lookup leaves them alone.
    if (installed) Preferences::Save();
}

// Made on the first call and reused afterwards, so callers share one scene and must take their
// objects out of it again.
SceneData& DataModule::Staging() {
    if (!staging) staging = std::make_unique<SceneData>(-1, "<template check>", "", -1);
    return *staging;
}

DataModule& Data() { return Engine::Current().Module<DataModule>(); }

namespace {

// Registrations hold for the process, not for one engine, so they stay valid when a new engine
// starts with an empty cache. Take the mutex for every access.
struct Hooks {
    std::mutex mutex;
    std::map<std::string, Resources::Factory> builtins;
    std::map<std::string, Resources::FileLoader> loaders;  // by extension, ".png"
};

Hooks& H() {
    // A function-local static is built on first use, so registering from another file's static
    // initializer works whatever the initialization order.
    static Hooks hooks;
    return hooks;
}

// Resource paths are relative, '/'-separated and stay inside the Resources folder.
bool NormalizePath(const std::string& in, std::string& out, std::string& error, bool allowEmpty) {
    if (in.find('\\') != std::string::npos || in.find('\0') != std::string::npos) {
        error = "resource path '" + in + "' may only use '/' between names";
        return false;
    }
    if (!in.empty() && in[0] == '/') {
        error = "resource path '" + in + "' leaves the Resources folder";
        return false;
    }
    std::string result;
    std::size_t start = 0;
    // The <= lets the loop run once more for an empty part after a trailing '/'; that part is then
    // dropped like the one between two slashes.
    while (start <= in.size()) {
        std::size_t end = in.find('/', start);
        if (end == std::string::npos) end = in.size();
        const std::string part = in.substr(start, end - start);
        // Any ".." is refused, even in "a/../b" which would end up inside the folder, so no
        // counting of levels is needed.
        if (part == "..") {
            error = "resource path '" + in + "' leaves the Resources folder";
            return false;
        }
        if (!part.empty() && part != ".") result += (result.empty() ? "" : "/") + part;
        start = end + 1;
    }
    if (result.empty() && !allowEmpty) {
        error = "empty resource path";
        return false;
    }
    out = result;
    return true;
}

// Assets never point at scene objects; their references are other assets.
class AssetContext : public FileContext {
public:
    SceneObject* ResolveObject(const std::string&) override {
        throw FieldError("an asset cannot refer to scene objects");
    }
};

// Leaves the entry in the cache with a null object, so later loads return null without reading the
// file or logging again. The reverse map is keyed by the object's address, so its key must go
// before owned is reset.
void Fail(DataModule& data, ResourceEntry& entry, const std::string& error) {
    if (entry.object) data.paths.erase(entry.object);
    entry.object = nullptr;
    entry.owned.reset();
    entry.error = error;
    Log::Error("Resources: " + error);
}

// The entry takes ownership, and the raw pointer is taken before the move empties the argument.
// The object is named after the last path part, "Human" for "Prefabs/Human".
void Adopt(DataModule& data, ResourceEntry& entry, std::unique_ptr<Object> object, const std::string& path) {
    entry.object = object.get();
    entry.owned = std::move(object);
    const auto slash = path.rfind('/');
    entry.object->SetName(slash == std::string::npos ? path : path.substr(slash + 1));
    if (auto* asset = dynamic_cast<Asset*>(entry.object)) asset->SetResourcePathInternal(path);
    data.paths[entry.object] = path;
}

void LoadJsonResource(DataModule& data, ResourceEntry& entry, const std::string& path,
                      const std::filesystem::path& file) {
    Json doc;
    std::string error;
    if (!ReadJsonFile(file, doc, error)) return Fail(data, entry, error);
    const std::string source = file.string();

    // A top-level "type" key alone decides between asset and template, so a template root cannot
    // carry that key.
    if (doc.is_object() && doc.contains("type")) {
        // A registered asset type: {"type": "Name", "fields": {...}}.
        for (const auto& [key, value] : doc.items()) {
            if (key != "type" && key != "fields" && !IsComment(key))
                return Fail(data, entry,
                            source + ": unknown key '" + key + "' (an asset file has \"type\" and \"fields\")");
        }
        if (!doc["type"].is_string()) return Fail(data, entry, source + ": \"type\" must be an asset type name");
        const std::string typeName = doc["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        if (!type || type->category != TypeCategory::Asset)
            return Fail(data, entry, source + ": unknown asset type '" + typeName + "'");
        std::unique_ptr<Object> object = type->create();
        // The object enters the cache before its fields are read. A field that leads back to this
        // same path then gets this object from LoadObject instead of starting the load again
        // without end.
        Adopt(data, entry, std::move(object), path);
        // While this is set, LoadObject hands out the object without asking whether it is alive.
        // It has to be cleared on each way out below.
        entry.loading = true;
        if (doc.contains("fields")) {
            const Json& fields = doc["fields"];
            if (!fields.is_object()) {
                entry.loading = false;
                return Fail(data, entry, source + ": \"fields\" must be an object, got " + Describe(fields));
            }
            AssetContext ctx;
            ctx.source = source;
            for (const auto& [key, value] : fields.items()) {
                // A null value counts as not given, so the field keeps what type->create() put
                // there.
                if (IsComment(key) || value.is_null()) continue;
                const FieldInfo* field = type->FindField(key);
                std::string problem;
                if (!field) {
                    std::string names;
                    for (const FieldInfo& f : type->fields()) names += (names.empty() ? "" : ", ") + f.name;
                    problem = source + ": " + typeName + ": unknown field '" + key +
                              "' (fields: " + (names.empty() ? "none" : names) + ")";
                } else {
                    try {
                        type->ReadField(*field, *entry.object, value, ctx);
                    } catch (FieldError& e) {
                        problem = source + ": " + typeName + ": field '" + key + e.where() + "': " + e.what();
                    }
                }
                // The first bad field fails the whole asset; a half-filled one is never left in
                // the cache.
                if (!problem.empty()) {
                    entry.loading = false;
                    return Fail(data, entry, problem);
                }
            }
        }
        entry.loading = false;
        return;
    }

    // Anything else is a template: one object description.
    if (!doc.is_object())
        return Fail(data, entry,
                    source + ": expected an object description (a template) or {\"type\": ..., \"fields\": ...}");
    auto prefab = std::make_unique<Prefab>();
    // Ownership moves into the entry in Adopt, and the check still needs the prefab. After a Fail
    // this pointer is dead.
    Prefab* raw = prefab.get();
    raw->SetContentInternal(std::move(doc), source);
    Adopt(data, entry, std::move(prefab), path);
    // The template is in the cache before it is checked, so one that contains itself finds itself
    // there and BuildInstance can report the cycle.
    entry.loading = true;
    std::string problem;
    const bool ok = CheckPrefab(*raw, problem);
    entry.loading = false;
    if (!ok) Fail(data, entry, problem);
}

}  // namespace
}  // namespace detail

std::filesystem::path Resources::root() {
    Engine* e = Engine::CurrentOrNull();
    return (e ? e->config().assetsDir : std::filesystem::path()) / "Resources";
}

Object* Resources::LoadObject(const std::string& path) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) {
        Log::Error("Resources: '" + path + "' cannot be loaded without a running engine");
        return nullptr;
    }
    detail::DataModule& data = e->Module<detail::DataModule>();
    std::string norm, error;
    if (!detail::NormalizePath(path, norm, error, false)) {
        Log::Error("Resources: " + error);
        return nullptr;
    }
    if (auto it = data.resources.find(norm); it != data.resources.end()) {
        // A null object here means an earlier load failed or found nothing, and that answer
        // stands. The entry is dropped only when the object exists, is no longer alive and is not
        // being loaded.
        detail::ResourceEntry& cached = it->second;
        // A loaded asset that was destroyed since is loaded afresh.
        if (!cached.object || cached.object->alive() || cached.loading) return cached.object;
        data.paths.erase(cached.object);
        data.resources.erase(it);
    }
    // Creates the entry up front, so that nested loads of this path see it and a path with nothing
    // behind it stays recorded as null.
    detail::ResourceEntry& entry = data.resources[norm];

    Factory builtin;
    // Copied under the lock and called after it is released. A factory or loader may itself load
    // or register resources, which would lock this non-recursive mutex a second time.
    std::map<std::string, FileLoader> loaders;
    {
        std::lock_guard lock(detail::H().mutex);
        if (auto it = detail::H().builtins.find(norm); it != detail::H().builtins.end()) builtin = it->second;
        loaders = detail::H().loaders;
    }
    if (builtin) {
        std::unique_ptr<Object> object = builtin();
        if (object) detail::Adopt(data, entry, std::move(object), norm);
        return entry.object;
    }
    const std::filesystem::path base = root() / norm;
    std::error_code ec;
    // The extension is appended, not replaced, so a name with a dot survives: "rock.v2" looks for
    // "rock.v2.json".
    const std::filesystem::path json = base.string() + ".json";
    if (std::filesystem::is_regular_file(json, ec)) {
        detail::LoadJsonResource(data, entry, norm, json);
        return entry.object;
    }
    // The map is sorted by extension and the first existing file wins, so with both registered
    // "wood.jpg" is taken before "wood.png". A file that fails to load ends the search too.
    for (const auto& [ext, loader] : loaders) {
        const std::filesystem::path file = base.string() + ext;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::string problem;
        std::unique_ptr<Object> object = loader(file, norm, problem);
        if (!object) {
            detail::Fail(data, entry, file.string() + ": " + (problem.empty() ? "could not be loaded" : problem));
        } else {
            detail::Adopt(data, entry, std::move(object), norm);
        }
        return entry.object;
    }
    return nullptr;  // missing: remembered as such for this run
}

std::vector<Object*> Resources::LoadAllObjects(const std::string& folder) {
    std::vector<Object*> out;
    std::string norm, error;
    if (!detail::NormalizePath(folder, norm, error, true)) {
        Log::Error("Resources: " + error);
        return out;
    }
    const std::filesystem::path base = root();
    const std::filesystem::path dir = norm.empty() ? base : base / norm;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    std::set<std::string> extensions = {".json"};
    {
        std::lock_guard lock(detail::H().mutex);
        for (const auto& [ext, loader] : detail::H().loaders) extensions.insert(ext);
    }
    // Paths are gathered before anything is loaded, which fixes the order whatever the directory
    // iteration gives. Built-in assets are not found here, as only files on disk are walked.
    std::set<std::string> paths;  // sorted, one per asset even with two files
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = it->path().extension().string();
        if (!extensions.count(ext)) continue;
        // Relative to Resources and not to the folder asked for, because LoadObject expects full
        // resource paths: "Textures/wood.png" gives "Textures/wood".
        std::filesystem::path rel = it->path().lexically_relative(base);
        rel.replace_extension();
        paths.insert(rel.generic_string());
    }
    for (const std::string& p : paths) {
        if (Object* o = LoadObject(p)) out.push_back(o);
    }
    return out;
}

std::string Resources::PathOf(const Object& asset) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return "";
    auto* data = e->FindModule<detail::DataModule>();
    if (!data) return "";
    auto it = data->paths.find(&asset);
    return it == data->paths.end() ? "" : it->second;
}

std::string Resources::LastErrorFor(const std::string& path) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return "";
    auto* data = e->FindModule<detail::DataModule>();
    std::string norm, error;
    // A refused path never gets a cache entry, so its error is worked out again here. For a path
    // that was merely missing the result is "", which is how callers tell missing from broken.
    if (!detail::NormalizePath(path, norm, error, false)) return error;
    if (!data) return "";
    auto it = data->resources.find(norm);
    return it == data->resources.end() ? "" : it->second.error;
}

void Resources::RegisterBuiltin(const std::string& name, Factory factory) {
    std::lock_guard lock(detail::H().mutex);
    // The name is stored as given but looked up in normalized form, so register it without doubled
    // or trailing slashes. A second registration replaces the first, though an object already
    // cached stays.
    detail::H().builtins[name] = std::move(factory);
}

void Resources::RegisterFileLoader(const std::string& extension, FileLoader loader) {
    std::lock_guard lock(detail::H().mutex);
    std::string ext = extension;
    // Both "png" and ".png" end up as ".png", the form that is appended to the path and compared
    // with a file's extension.
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    detail::H().loaders[ext] = std::move(loader);
}

// typeid on a dereferenced polymorphic object gives the run-time type, so derived assets report
// their own name without overriding this.
std::string Asset::TypeName() const { return detail::ShortTypeName(typeid(*this)); }

}  // namespace eng
