// The engine's lookups: the objects and components of the loaded scenes in
// hook order, the per-type index behind Object::FindObjectsOfType, and the
// scenes by handle.
//
// The hook-order lists are collected once per structure version (see
// Engine::MarkStructureChanged) and kept until the next change, so a lookup in
// a frame that changed nothing costs what it returns. The per-type lists are
// filtered from them, matching each dynamic type against the asked-for type
// once (the offset of the match is kept per dynamic type).
#include <typeinfo>

#include "engine/core/engine.h"

namespace eng {

// Walks depth first: an object's own components come out before those of its children, and
// siblings keep their order. A dead object ends the walk for its whole subtree, as does an
// inactive one unless includeInactive is set. That is why testing activeSelf alone is enough: a
// child below an inactive parent is never reached. A component's own enabled state is not tested
// here.
void Engine::CollectFrom(SceneObject& object, bool includeInactive, std::vector<Component*>& out) const {
    if (!object.alive()) return;
    if (!includeInactive && !object.activeSelf()) return;
    for (const auto& c : object.components()) {
        if (c->alive()) out.push_back(c.get());
    }
    for (Transform* child : object.transform().children()) CollectFrom(child->sceneObject(), includeInactive, out);
}

void Engine::CollectObjectsFrom(SceneObject& object, bool includeInactive, std::vector<SceneObject*>& out) const {
    if (!object.alive()) return;
    if (!includeInactive && !object.activeSelf()) return;
    out.push_back(&object);
    for (Transform* child : object.transform().children())
        CollectObjectsFrom(child->sceneObject(), includeInactive, out);
}

const std::vector<Component*>& Engine::ComponentsInHookOrder(bool includeInactive) const {
    CachedList<Component*>& cache = components_[includeInactive ? 1 : 0];
    // Caches start at version 0 and structureVersion_ at 1, so the first call always fills the
    // list.
    if (cache.version != structureVersion_) {
        cache.items.clear();
        // Survivors come before the scenes, which follow in the order of scenes_; hook order
        // depends on this.
        for (SceneObject* root : survivors_->roots()) CollectFrom(*root, includeInactive, cache.items);
        for (const auto& scene : scenes_) {
            for (SceneObject* root : scene->roots()) CollectFrom(*root, includeInactive, cache.items);
        }
        cache.version = structureVersion_;
    }
    return cache.items;
}

const std::vector<SceneObject*>& Engine::ObjectsInHookOrder(bool includeInactive) const {
    CachedList<SceneObject*>& cache = objectsCache_[includeInactive ? 1 : 0];
    if (cache.version != structureVersion_) {
        cache.items.clear();
        for (SceneObject* root : survivors_->roots()) CollectObjectsFrom(*root, includeInactive, cache.items);
        for (const auto& scene : scenes_) {
            for (SceneObject* root : scene->roots()) CollectObjectsFrom(*root, includeInactive, cache.items);
        }
        cache.version = structureVersion_;
    }
    return cache.items;
}

// Returns a copy, so a caller can change the structure while iterating; the cached vector would be
// refilled in place by the next lookup.
std::vector<Component*> Engine::CollectComponents(bool includeInactive) const {
    return ComponentsInHookOrder(includeInactive);
}

std::vector<SceneObject*> Engine::CollectObjects(bool includeInactive) const {
    return ObjectsInHookOrder(includeInactive);
}

const std::vector<void*>& Engine::ComponentsOfType(const std::type_info& type, detail::TypeMatch match,
                                                   bool includeInactive) const {
    TypeIndex& index = typeIndex_[std::type_index(type)];
    CachedList<void*>& cache = index.found[includeInactive ? 1 : 0];
    if (cache.version == structureVersion_) return cache.items;
    cache.items.clear();
    // Only the pointers are rebuilt after a structure change. The offsets depend on the type alone
    // and carry over.
    for (Component* c : ComponentsInHookOrder(includeInactive)) {
        const std::type_info* dynamicType = &typeid(*c);
        auto it = index.offsets.find(dynamicType);
        if (it == index.offsets.end()) {
            void* matched = match(c);
            // Objects of one dynamic type share a layout, so one match serves them all: if the
            // matched base lies 16 bytes past the Component, 16 is added for each later instance.
            // Zero is a valid offset, hence the separate kNoMatch.
            const std::ptrdiff_t offset = matched ? static_cast<char*>(matched) - reinterpret_cast<char*>(c) : kNoMatch;
            it = index.offsets.emplace(dynamicType, offset).first;
        }
        if (it->second != kNoMatch) cache.items.push_back(reinterpret_cast<char*>(c) + it->second);
    }
    // Stamped last, so a fill cut short by an exception is redone on the next call.
    cache.version = structureVersion_;
    return cache.items;
}

SceneData* Engine::FindScene(int handle) const {
    if (handle == survivors_->handle()) return survivors_.get();
    for (const auto& s : scenes_) {
        if (s->handle() == handle) return s.get();
    }
    return nullptr;
}

// Falls back to unloaded scenes, so an old handle still yields its name. For an unknown handle the
// result is null and path and buildIndex stay untouched; either may be null.
const std::string* Engine::SceneNameForHandle(int handle, std::string* path, int* buildIndex) const {
    const SceneData* found = FindScene(handle);
    if (!found) {
        for (const auto& s : unloadedScenes_) {
            if (s->handle() == handle) found = s.get();
        }
    }
    if (!found) return nullptr;
    if (path) *path = found->path();
    if (buildIndex) *buildIndex = found->buildIndex();
    return &found->name();
}

void Engine::SetActiveSceneData(SceneData* scene) {
    if (scene == activeScene_) return;
    const Scene previous = activeScene_ ? Scene(activeScene_->handle()) : Scene();
    // Set before the event is raised, so listeners that ask for the active scene already get the
    // new one. A null scene is reported as a default Scene.
    activeScene_ = scene;
    activeSceneChanged.Invoke(previous, scene ? Scene(scene->handle()) : Scene());
}

}  // namespace eng
