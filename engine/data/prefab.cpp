/*
 * Turns stored JSON descriptions into live objects through the Builder. BuildPrefab does the work
 * for two callers: CheckPrefab, which builds into the staging scene and throws the result away,
 * and InstantiateAt, which keeps it. FromJson returns a template only after such a trial, while
 * FromObject goes the other way, writing a live tree as JSON without a trial.
 */
#include "engine/data/prefab.h"

#include "engine/core/log.h"
#include "engine/data/data_internal.h"

namespace eng {
namespace detail {
namespace {

std::string TemplateKey(const Prefab& prefab) {
    return prefab.resourcePath().empty() ? prefab.sourceName() : prefab.resourcePath();
}

}  // namespace

SceneObject* BuildPrefab(const Prefab& prefab, Transform* parent, SceneData* scene, std::string& error) {
    Engine& engine = Engine::Current();
    DataModule& data = Data();
    Builder builder(engine);
    builder.topParent = parent;
    // The catch below swallows standard exceptions, so the matching pop_back runs after a failed
    // build too.
    data.templateStack.push_back(TemplateKey(prefab));
    SceneObject* root = nullptr;
    try {
        FileContext& file = builder.NewFile(prefab.sourceName(), &prefab.externalsInternal());
        root = builder.BuildNode(file, prefab.root(), parent, scene, "");
        builder.ApplyFields();
    } catch (const std::exception& e) {
        // A failure in ApplyFields comes after root was set, so root is cleared once its object is
        // discarded.
        builder.Discard();
        error = e.what();
        root = nullptr;
    }
    data.templateStack.pop_back();
    return root;
}

bool CheckPrefab(const Prefab& prefab, std::string& error) {
    Engine& engine = Engine::Current();
    SceneData& staging = Data().Staging();
    // Lets the resize drop only what this trial added: with 2 roots staged before, the third goes
    // and the 2 stay.
    const std::size_t before = staging.roots().size();
    SceneObject* root = nullptr;
    {
        Engine::HookBatch batch(engine);
        root = BuildPrefab(prefab, nullptr, &staging, error);
        // Discarded while the batch is still open, before the point where hooks would run.
        if (root) engine.DiscardUnstarted(*root);
    }
    // The trial objects are gone; drop their places in the staging roots
    // (the engine does not know that scene).
    staging.mutableRoots().resize(before);
    return root != nullptr;
}

}  // namespace detail

namespace {

// Position and rotation are both given or both null; only position is tested before both are read.
SceneObject* InstantiateAt(const Prefab& prefab, Transform* parent, const Vector3* position,
                           const Quaternion* rotation) {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    SceneObject* root = nullptr;
    std::string error;
    {
        // Hooks run when the batch ends, after the whole tree is built and placed.
        Engine::HookBatch batch(*engine);
        root = detail::BuildPrefab(prefab, parent, nullptr, error);
        if (root && position) root->transform().SetPositionAndRotation(*position, *rotation);
    }
    if (!root) Log::Error("Instantiate: " + error, &prefab);
    return root;
}

}  // namespace

SceneObject* Instantiate(const Prefab& prefab, Transform* parent) {
    return InstantiateAt(prefab, parent, nullptr, nullptr);
}

SceneObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
    return InstantiateAt(prefab, parent, &position, &rotation);
}

Prefab* Prefab::FromJson(const Json& object, const std::string& sourceName, std::string* error) {
    Prefab* prefab = Engine::Current().CreateAsset<Prefab>();
    prefab->SetContentInternal(object, sourceName);
    // The description is still unchecked here, so its shape is tested first: {"name": 5} falls
    // back to the source name.
    prefab->SetName(object.is_object() && object.contains("name") && object["name"].is_string()
                        ? object["name"].get<std::string>()
                        : sourceName);
    std::string problem;
    if (!detail::CheckPrefab(*prefab, problem)) {
        if (error) *error = problem;
        Object::Destroy(prefab);
        return nullptr;
    }
    return prefab;
}

Prefab* Prefab::FromObject(const SceneObject& original) {
    detail::TreeWriter writer(detail::TreeWriter::Mode::Copy, {&original});
    Json node = writer.WriteObject(original);
    Prefab* prefab = Engine::Current().CreateAsset<Prefab>();
    prefab->SetContentInternal(std::move(node), "template of '" + original.name() + "'");
    prefab->SetName(original.name());
    // Copied after WriteObject, which collects the list; "@n" references in the JSON are slots in
    // it, so its order must stay.
    prefab->externalsInternal() = writer.externals;
    return prefab;
}

}  // namespace eng
