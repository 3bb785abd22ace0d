/*
 * Keeps an animator's parameter values in a map from name hash to kind, value and trigger count.
 * The map is filled from the parameter list on first use, so getters and setters all pass through
 * Find, which builds it and then checks both hash and kind. A setter that misses warns once per
 * hash, while a getter returns false or 0 without logging. Assigning a new list through Bind
 * empties the map, and the next access builds it again.
 */
#include "engine/media/animator.h"

#include <cstdint>

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace eng {

namespace {
const char* KindName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "integer";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

int Animator::StringToHash(std::string_view name) {
    // Bytes are read unsigned so that values above 127 are not sign-extended in the XOR, and the
    // product wraps modulo 2^32. "a" gives 3826002220, which becomes -468965076 as an int; an
    // empty name keeps the start value, -2128831035.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    if (h == 0) h = 1;
    return static_cast<int>(h);
}

int AnimatorParameter::nameHash() const { return Animator::StringToHash(name); }

void Animator::AddParameter(const std::string& name, AnimatorParameterType type) {
    // Once this has run, the lazy build will not visit parameters_ again, so the new entry has to
    // be written into values_ below. Replacing a name also resets its current value and trigger
    // count to zero.
    EnsureValues();
    AnimatorParameter p;
    p.name = name;
    p.type = type;
    bool replaced = false;
    for (AnimatorParameter& existing : parameters_) {
        if (existing.name == name) {
            existing = p;
            replaced = true;
        }
    }
    if (!replaced) parameters_.push_back(p);
    values_[p.nameHash()] = Value{type};
}

bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
    return Find(StringToHash(name), type) != nullptr;
}

void Animator::EnsureValues() const {
    if (valuesBuilt_) return;
    valuesBuilt_ = true;
    for (const AnimatorParameter& p : parameters_) {
        Value v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // A trigger ignores defaultBool, so it starts out cleared.
        v.b = p.type == AnimatorParameterType::Trigger ? false : p.defaultBool;
        values_[p.nameHash()] = v;
    }
}

const Animator::Value* Animator::Find(int hash, AnimatorParameterType type) const {
    EnsureValues();
    auto it = values_.find(hash);
    // A parameter of another kind counts as missing: GetFloat on an Int parameter gives 0, not a
    // converted value.
    return it != values_.end() && it->second.type == type ? &it->second : nullptr;
}

Animator::Value* Animator::Find(int hash, AnimatorParameterType type, std::string_view name, const char* op) {
    if (const Value* v = static_cast<const Animator*>(this)->Find(hash, type)) return const_cast<Value*>(v);
    // The hash alone is remembered, so after a failed SetBool a failed SetFloat on the same hash
    // stays silent.
    if (warned_.insert(hash).second) {
        const std::string what = name.empty() ? "hash " + std::to_string(hash) : "'" + std::string(name) + "'";
        Log::Warning("Animator on '" + objectName() + "': " + op + " ignored, no " + KindName(type) + " parameter " +
                         what,
                     this);
    }
    return nullptr;
}

void Animator::SetBool(int hash, bool value, std::string_view name) {
    if (Value* v = Find(hash, AnimatorParameterType::Bool, name, "SetBool")) v->b = value;
}
bool Animator::GetBool(int hash) const {
    const Value* v = Find(hash, AnimatorParameterType::Bool);
    return v && v->b;
}

void Animator::SetFloat(int hash, float value, std::string_view name) {
    if (Value* v = Find(hash, AnimatorParameterType::Float, name, "SetFloat")) v->f = value;
}
float Animator::GetFloat(int hash) const {
    const Value* v = Find(hash, AnimatorParameterType::Float);
    return v ? v->f : 0.0f;
}

void Animator::SetInteger(int hash, int value, std::string_view name) {
    if (Value* v = Find(hash, AnimatorParameterType::Int, name, "SetInteger")) v->i = value;
}
int Animator::GetInteger(int hash) const {
    const Value* v = Find(hash, AnimatorParameterType::Int);
    return v ? v->i : 0;
}

void Animator::SetTrigger(int hash, std::string_view name) {
    if (Value* v = Find(hash, AnimatorParameterType::Trigger, name, "SetTrigger")) {
        v->b = true;
        // The count rises even if the trigger is already set, and ResetTrigger leaves it alone:
        // two sets and one reset give a cleared trigger with a count of 2.
        ++v->setCount;
    }
}
void Animator::ResetTrigger(int hash, std::string_view name) {
    if (Value* v = Find(hash, AnimatorParameterType::Trigger, name, "ResetTrigger")) v->b = false;
}
bool Animator::IsTriggerSet(int hash) const {
    const Value* v = Find(hash, AnimatorParameterType::Trigger);
    return v && v->b;
}
int Animator::TriggerSetCount(int hash) const {
    const Value* v = Find(hash, AnimatorParameterType::Trigger);
    return v ? v->setCount : 0;
}

void AnimatorParameter::Bind(TypeBinder<AnimatorParameter>& b) {
    b.Field("name", &AnimatorParameter::name)
        .Field("kind", &AnimatorParameter::type)
        .Field("defaultFloat", &AnimatorParameter::defaultFloat)
        .Field("defaultInt", &AnimatorParameter::defaultInt)
        .Field("defaultBool", &AnimatorParameter::defaultBool);
}

void Animator::Bind(TypeBinder<Animator>& b) {
    b.Property(
         "parameters", [](const Animator& a) { return a.parameters_; },
         [](Animator& a, std::vector<AnimatorParameter> list) {
             // Current values and trigger counts are dropped with the old list, not carried over
             // to parameters of the same name.
             a.parameters_ = std::move(list);
             a.values_.clear();
             a.valuesBuilt_ = false;
         })
        .Field("speed", &Animator::speed);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Animator, "Animator");
