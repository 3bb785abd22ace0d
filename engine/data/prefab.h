// Object templates: a tree of objects described in a template file
// (assets/Resources/<path>.json, see README.md) that can be placed in a scene
// file ({"template": "Prefabs/Human", ...}) or copied into the running scene.
#pragma once

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"

namespace eng {

class Prefab : public Asset {
public:
    // The template's root object in the file format (already checked).
    const Json& root() const { return root_; }
    // The file the template came from, for messages ("Prefabs/Human.json" or
    // a name given in code).
    const std::string& sourceName() const { return source_; }

    // A template from an object description in the file format, owned by the
    // current engine. Null (with `error` set, when given) when the description
    // does not build: an unknown type or field, a wrong value, a dangling reference.
    static Prefab* FromJson(const Json& object, const std::string& sourceName = "<code>", std::string* error = nullptr);
    // A template that copies a live object tree (its registered components and
    // fields; references out of the tree are kept as they are).
    static Prefab* FromObject(const SceneObject& original);

    std::string TypeName() const override { return "eng::Prefab"; }

    // For the data module.
    void SetContentInternal(Json root, std::string source) {
        root_ = std::move(root);
        source_ = std::move(source);
    }
    // References out of the tree of a template made by FromObject.
    std::vector<std::shared_ptr<detail::Liveness>>& externalsInternal() { return externals_; }
    const std::vector<std::shared_ptr<detail::Liveness>>& externalsInternal() const { return externals_; }

private:
    Json root_;
    std::string source_;
    std::vector<std::shared_ptr<detail::Liveness>> externals_;
};

// Copies the template into the active scene (or under `parent`, keeping the
// template's local position, rotation and scale). Hooks run for the active
// copies once the whole tree is built. Null, with an error in the log, when
// the tree cannot be built.
SceneObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
// The same, placing the copy's root at a world position and rotation.
SceneObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

}  // namespace eng
