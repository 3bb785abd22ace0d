// Scene objects: a name, a tag, a layer, an own active flag, a transform with a
// parent and children, and components in the order added.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace eng {

class SceneData;

class SceneObject : public Object {
public:
    // Creates an object in the active scene (or under `parent`). Created
    // objects are active; their components' hooks run as they are added.
    static SceneObject* Create(std::string name = "New Object", Transform* parent = nullptr);
    // Finds an active object by name among the loaded scenes (first in hook order).
    static SceneObject* Find(const std::string& name);
    static SceneObject* FindWithTag(const std::string& tag);
    static std::vector<SceneObject*> FindAllWithTag(const std::string& tag);

    ~SceneObject() override;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // The scene this object's root belongs to.
    SceneData* scene() const;

    // Adds a component of type T (and first the components T requires).
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Adds an already constructed component (used by the scene loader).
    Component& AddComponentInstance(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // The component of type T on this object; added when there is none.
    template <class T>
    T& GetOrAddComponent();

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    std::string TypeName() const override { return "eng::SceneObject"; }

    // ---- engine bookkeeping -------------------------------------------
    void SetSceneInternal(SceneData* scene) { scene_ = scene; }
    // Removes torn-down components (end of frame).
    void PurgeDeadComponents();
    explicit SceneObject(std::string name);

private:
    template <class Tuple, std::size_t... I>
    void AddRequired(std::index_sequence<I...>);

    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    SceneData* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ---------------------------------------------------------

template <class Tuple, std::size_t... I>
void SceneObject::AddRequired(std::index_sequence<I...>) {
    (GetOrAddComponent<std::tuple_element_t<I, Tuple>>(), ...);
}

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    if constexpr (requires { typename T::RequiredComponents::Types; }) {
        using Tuple = typename T::RequiredComponents::Types;
        AddRequired<Tuple>(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
    }
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    AddComponentInstance(std::move(owned));
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (!c->alive() || c->destroyRequested()) continue;
        if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (!c->alive() || c->destroyRequested()) continue;
        if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
        if (T* t = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->children()) {
        for (T* t : child->sceneObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        if (!includeInactive && !o.activeInHierarchy()) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T& SceneObject::GetOrAddComponent() {
    if (T* existing = GetComponent<T>()) return *existing;
    return AddComponent<T>();
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace eng
