/*
 * Builds scene objects and handles their lookup by name or tag, layer, active state, scene and
 * component list. Creation, searches and change notices go through the current Engine; without
 * one, searches find nothing and the notices are skipped. Effective active state and scene are
 * worked out by walking up the parent transforms.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

SceneObject::SceneObject(std::string name) {
    SetName(std::move(name));
    auto t = std::make_unique<Transform>();
    t->AttachTo(this);
    // The transform has no hooks; it counts as started from the beginning.
    t->state().created = t->state().active = t->state().ready = true;
    // The raw pointer is taken before ownership moves into components_, where the transform
    // becomes the first entry.
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    return Engine::Current().NewSceneObject(std::move(name), parent, nullptr);
}

SceneObject* SceneObject::Find(const std::string& name) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    for (SceneObject* o : e->ObjectsInHookOrder(false)) {
        if (o->name() == name && !o->destroyRequested()) return o;
    }
    return nullptr;
}

SceneObject* SceneObject::FindWithTag(const std::string& tag) {
    auto all = FindAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(const std::string& tag) {
    std::vector<SceneObject*> out;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return out;
    for (SceneObject* o : e->ObjectsInHookOrder(false)) {
        if (o->tag_ == tag && !o->destroyRequested()) out.push_back(o);
    }
    return out;
}

void SceneObject::SetLayer(int layer) {
    // Out-of-range layers are pulled in, not refused: 40 becomes 31 and -3 becomes 0.
    layer_ = std::clamp(layer, 0, 31);
    // The physics reads the layer of a collider's object.
    if (transform_) transform_->MarkChanged();
}

bool SceneObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        if (!t->sceneObject().activeSelf_) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before the flag flips, to compare effective states. Under an inactive parent both reads
    // are false, so OnActiveChanged is not called although activeSelf_ changed.
    const bool before = activeInHierarchy();
    activeSelf_ = active;
    if (Engine* e = Engine::CurrentOrNull()) e->MarkStructureChanged();
    if (before != activeInHierarchy()) {
        if (Engine* e = Engine::CurrentOrNull()) e->OnActiveChanged(*this);
    }
}

SceneData* SceneObject::scene() const {
    // Only the root's scene_ counts; SetParent clears it on an object that gains a parent.
    const Transform* t = transform_;
    while (t->parent()) t = t->parent();
    return t->sceneObject().scene_;
}

Component& SceneObject::AddComponentInstance(std::unique_ptr<Component> component) {
    Component& ref = *component;
    // The owner must be set before the engine is told, since a component's own GetComponent goes
    // through it.
    ref.AttachTo(this);
    components_.push_back(std::move(component));
    if (Engine* e = Engine::CurrentOrNull()) e->OnComponentAdded(ref);
    return ref;
}

void SceneObject::PurgeDeadComponents() {
    // Erasing frees the components, so pointers to them dangle afterwards; the remaining ones keep
    // their order.
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](const std::unique_ptr<Component>& c) { return !c->alive(); }),
                      components_.end());
}

}  // namespace eng
