// Shared by the data module's own sources; not for other modules.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"

namespace eng::detail {

// A file (or copied tree) that cannot be built; the message names the file,
// the object path, the component and the field.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ResourceEntry {
    std::unique_ptr<Object> owned;
    Object* object = nullptr;
    std::string error;
    bool loading = false;
};

// Per-run state of the data module.
class DataModule : public EngineModule {
public:
    ~DataModule() override;

    bool installed = false;
    std::map<std::string, ResourceEntry> resources;
    std::unordered_map<const Object*, std::string> paths;
    // Template files being built, innermost last (a template that contains itself).
    std::vector<std::string> templateStack;
    // Build-settings scenes the installed loader could not build.
    int failedSceneLoads = 0;
    // Objects and components made by the outermost build under way (a scene
    // or template load, a copy) with every build nested in it: the checks of
    // the templates it loads and all their instances.
    std::size_t builtThisLoad = 0;
    int openBuilds = 0;
    // Holds the objects of trial builds (templates are built once when loaded, to check them).
    std::unique_ptr<SceneData> staging;
    SceneData& Staging();
};

DataModule& Data();

// The references of one file: paths from the file's top level, "#id" ids,
// and "@n" slots for references out of a copied tree.
class FileContext : public ReadContext {
public:
    std::string source;
    std::map<std::string, std::vector<SceneObject*>> byPath;
    std::map<std::string, SceneObject*> byId;
    const std::vector<std::shared_ptr<detail::Liveness>>* externals = nullptr;

    SceneObject* ResolveObject(const std::string& ref) override;
    Object* ResolveAsset(const std::string& path) override;
};

// Builds object trees from the file format: objects and components first,
// then every field (so references can point anywhere in the file). Nothing
// runs a hook while it builds (the caller holds a hook batch); on failure the
// caller discards `tops`.
class Builder {
public:
    // The deepest object tree a file may hold (children in children, template
    // instances counted with their own objects), and the deepest chain of
    // templates that use templates: far above any real scene.
    static constexpr int kMaxObjectDepth = 256;
    static constexpr int kMaxTemplateDepth = 64;
    // The most objects and components one load may make, counting every
    // template expansion and the checks of the templates it loads: the
    // largest shipped level makes under a thousand, while templates that each
    // use the next twice double with every file. Checked as each is made, so
    // a load past it fails before the memory is spent.
    static constexpr std::size_t kMaxObjectsPerLoad = 100'000;

    explicit Builder(Engine& engine);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    FileContext& NewFile(std::string source, const std::vector<std::shared_ptr<detail::Liveness>>* externals = nullptr);
    // One object node (plain or template instance) with its subtree; `prefix`
    // is its parent's path in `file` ("" at the top level).
    SceneObject* BuildNode(FileContext& file, const Json& node, Transform* parent, SceneData* scene,
                           const std::string& prefix);
    // The second pass: every field of every component built so far.
    void ApplyFields();
    // Removes everything built (nothing of it ran a hook).
    void Discard();

    // Objects made directly under the build's parent (or as roots).
    std::vector<SceneObject*> tops;
    Transform* topParent = nullptr;

private:
    struct Pending {
        FileContext* file;
        std::string path;
        SceneObject* object;
        Component* component;
        const TypeInfo* type;
        const Json* values;
        bool isOverride;
    };

    SceneObject* BuildPlain(FileContext& file, const Json& node, Transform* parent, SceneData* scene,
                            const std::string& prefix);
    SceneObject* BuildInstance(FileContext& file, const Json& node, Transform* parent, SceneData* scene,
                               const std::string& prefix);
    SceneObject* NewObject(FileContext& file, const std::string& path, const std::string& name, Transform* parent,
                           SceneData* scene);
    // Counts `count` more objects or components made; fails past kMaxObjectsPerLoad.
    void CountBuilt(const FileContext& file, const std::string& path, std::size_t count);
    void ApplyObjectKeys(FileContext& file, const Json& node, SceneObject& object, const std::string& path);
    void AddComponents(FileContext& file, const Json& list, SceneObject& object, const std::string& path);
    void Register(FileContext& file, SceneObject& object, const std::string& path, const Json& node);
    void RegisterSubtree(FileContext& file, SceneObject& object, const std::string& path);
    [[noreturn]] void Fail(const FileContext& file, const std::string& path, const std::string& what) const;

    Engine& engine_;
    DataModule& data_;
    std::vector<std::unique_ptr<FileContext>> files_;
    std::vector<Pending> pending_;
    int depth_ = 0;
};

// Writes object trees in the file format.
class TreeWriter : public WriteContext {
public:
    enum class Mode { File, Copy };
    TreeWriter(Mode mode, const std::vector<const SceneObject*>& roots);

    Json WriteObject(const SceneObject& object);
    Json ObjectRef(const SceneObject& target) override;
    Json AssetRef(const Object& asset) override;

    // Copy mode: the objects and assets referred to from outside the tree.
    std::vector<std::shared_ptr<detail::Liveness>> externals;

private:
    void Index(const SceneObject& object, const std::string& path);
    int External(const Object& target);

    Mode mode_;
    std::unordered_map<const SceneObject*, int> index_;
    std::vector<std::string> paths_;
    std::map<std::string, int> pathCount_;
};

// Parses a JSON file; false with `error` naming the file and the position.
bool ReadJsonFile(const std::filesystem::path& file, Json& out, std::string& error);
// True for keys that hold comments ("//", "// note") and are skipped.
inline bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Builds `prefab` (under `parent`, or as a root of `scene`/the active scene)
// inside the caller's hook batch; null with `error` set on failure (nothing left).
SceneObject* BuildPrefab(const Prefab& prefab, Transform* parent, SceneData* scene, std::string& error);
// Builds and discards a template, to check it; false with `error` set.
bool CheckPrefab(const Prefab& prefab, std::string& error);

}  // namespace eng::detail
