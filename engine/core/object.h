// Engine objects and the weak references between them.
//
// Every scene object, component and asset derives from eng::Object. Objects
// refer to each other through eng::Ref<T>, a liveness-checked handle: once its
// target has been torn down (at the end of the frame in which it was destroyed)
// the Ref reads as none. Raw pointers handed out by lookups are valid until the
// end of the current frame only; keep a Ref across frames.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace eng {

class Object;
class SceneObject;
class Transform;
class Component;

namespace detail {
// Shared between an object and every Ref to it; cleared when the object is
// torn down, so a Ref can tell that its target is gone without touching it.
struct Liveness {
    Object* object = nullptr;
};
// Turns a component into a pointer to T (as void*), or null when it is no T.
using TypeMatch = void* (*)(Component*);
template <class T>
void* MatchAs(Component* c) {
    return dynamic_cast<T*>(c);
}

// dynamic_cast<T*> of a component, with the answer for each dynamic type
// kept (per thread): the offset from the Component to its T, or none. The
// same answer as the cast, without searching the type tree every time.
template <class T, class C>
T* ComponentAs(C* c) {
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* dynamicType = &typeid(*c);
    auto it = offsets.find(dynamicType);
    if (it == offsets.end()) {
        T* t = dynamic_cast<T*>(c);
        const std::ptrdiff_t offset =
            t ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) - reinterpret_cast<char*>(c) : kNone;
        it = offsets.emplace(dynamicType, offset).first;
    }
    return it->second == kNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + it->second);
}
}  // namespace detail

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    // Unique, increasing id of this object for the whole process.
    std::uint64_t instanceId() const { return id_; }

    // True from the Destroy call until the object is torn down at the end of
    // the frame. A destroyed object still answers calls until then.
    bool destroyRequested() const { return destroyRequested_; }
    // False once the object has been torn down (Refs read as none from then on).
    bool alive() const { return life_->object != nullptr; }

    // Requests destruction at the end of the current frame (or after `delay`
    // seconds of game time). Destroying a scene object destroys its children;
    // destroying a component removes it from its object. Null is ignored.
    static void Destroy(Object* object, float delay = 0.0f);
    // Keeps a scene object's root alive across scene loads in replace mode.
    static void DontDestroyOnLoad(Object* object);

    // Components of type T (a component class or any interface a component
    // implements) on objects of the loaded scenes, in hook order: surviving
    // objects first, then scenes in load order, objects depth first in file or
    // creation order, components in the order added. Disabled components are
    // included; inactive objects only when asked.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);

    // Copies a scene object with its children and components into the active
    // scene (or under `parent`); hooks run for the active copies.
    static SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

    // A readable type name for logs ("eng::Transform", "game::Human_AI").
    virtual std::string TypeName() const;
    // The name that ends a log line written with this object as context: its
    // own name; for a component, its scene object's name.
    virtual std::string LogName() const { return name_; }

    // For the engine only.
    const std::shared_ptr<detail::Liveness>& liveness() const { return life_; }
    void MarkDestroyRequested() { destroyRequested_ = true; }
    void Kill() { life_->object = nullptr; }

private:
    static const std::vector<void*>& FindAllOfType(const std::type_info& type, detail::TypeMatch match,
                                                   bool includeInactive);

    std::string name_;
    std::uint64_t id_;
    bool destroyRequested_ = false;
    std::shared_ptr<detail::Liveness> life_;
};

// A weak, liveness-checked handle to an engine object or to an interface that
// an engine object implements. Reads as none once the target is torn down.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : life_(other.liveness()), ptr_(other.get()) {
        if (!ptr_) life_.reset();
    }

    // The target, or null when none was set or it has been torn down.
    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        life_.reset();
        if (!target) return;
        const Object* object = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = target;
        } else {
            object = dynamic_cast<const Object*>(target);
        }
        if (object) life_ = object->liveness();
        else ptr_ = nullptr;
    }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    const std::shared_ptr<detail::Liveness>& liveness() const { return life_; }

private:
    std::shared_ptr<detail::Liveness> life_;
    T* ptr_ = nullptr;
};

// True when `object` is set and not yet torn down: the engine's meaning of
// "alive" for raw pointers returned by lookups within a frame.
inline bool IsAlive(const Object* object) { return object && object->alive(); }
template <class T>
bool IsAlive(const Ref<T>& ref) {
    return static_cast<bool>(ref);
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        static_assert(!std::is_same_v<T, T>, "find components, not scene objects");
    } else {
        const std::vector<void*>& found = FindAllOfType(typeid(T), &detail::MatchAs<T>, includeInactive);
        out.reserve(found.size());
        for (void* p : found) out.push_back(static_cast<T*>(p));
    }
    return out;
}

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    const std::vector<void*>& found = FindAllOfType(typeid(T), &detail::MatchAs<T>, includeInactive);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
}

}  // namespace eng
