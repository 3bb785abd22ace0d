/*
 * Forwards a component's object queries to the owner set by AttachTo, and its routine calls and
 * enabled changes to the current engine.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(const std::string& t) const { return owner_->CompareTag(t); }
const std::string& Component::objectName() const { return owner_->name(); }
// Unlike the accessors above, this works before AttachTo.
std::string Component::LogName() const { return owner_ ? owner_->name() : name(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so isActiveAndEnabled gives the new value during this call;
    // without an engine only the flag changes.
    if (Engine* e = Engine::CurrentOrNull()) e->OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { Engine::Current().StopRoutine(id); }
void Component::StopAllRoutines() { Engine::Current().StopRoutinesOf(*this); }

std::string Component::TypeName() const {
    // typeid of *this gives the most derived type, so subclasses need no override.
    int status = 0;
    const char* mangled = typeid(*this).name();
    // __cxa_demangle returns malloc'd memory, hence std::free as deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace eng
