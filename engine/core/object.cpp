/*
 * Gives each engine object its id and its shared liveness record, and forwards the static
 * operations on objects to the current engine. Without a current engine these do nothing or return
 * null or an empty list.
 */
#include "engine/core/object.h"

#include <atomic>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {
namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<detail::Liveness>()) { life_->object = this; }

// Refs share ownership of the record, so it outlives the object and they read null from here on.
Object::~Object() { life_->object = nullptr; }

std::string Object::TypeName() const { return "eng::Object"; }

void Object::Destroy(Object* object, float delay) {
    if (!object || !object->alive()) return;
    if (Engine* e = Engine::CurrentOrNull()) e->RequestDestroy(object, delay);
}

void Object::DontDestroyOnLoad(Object* object) {
    Engine* e = Engine::CurrentOrNull();
    if (!e || !IsAlive(object)) return;
    SceneObject* so = dynamic_cast<SceneObject*>(object);
    if (!so) {
        // A component stands for its scene object. The whole root is moved below, so passing a
        // grandchild keeps its top ancestor.
        if (auto* c = dynamic_cast<Component*>(object)) so = &c->sceneObject();
    }
    if (!so) return;
    e->MoveToSurvivors(so->transform().root().sceneObject());
}

SceneObject* Object::Instantiate(const SceneObject& original, Transform* parent) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    if (!e->objectCloner()) {
        Log::Error("Instantiate: no object cloner is installed", &original);
        return nullptr;
    }
    return e->objectCloner()(original, parent);
}

const std::vector<void*>& Object::FindAllOfType(const std::type_info& type, detail::TypeMatch match,
                                                bool includeInactive) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<void*> none;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return none;
    return e->ComponentsOfType(type, match, includeInactive);
}

}  // namespace eng
