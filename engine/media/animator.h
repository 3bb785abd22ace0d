// The animator: named parameters of four kinds that game code sets and a
// renderer (or a test) reads. There is no state machine: a trigger stays set
// until ResetTrigger clears it.
//
// Parameters are authored in the scene (the "parameters" list, each with a
// name, a kind and a default) or added in code with AddParameter. Names are
// also reachable through Animator::StringToHash(name), a stable 32-bit hash.
// Setting or reading a name or hash that is not a parameter of that kind does
// nothing (reads give false / 0) and writes one warning per animator and name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/enum_names.h"

namespace eng {

template <class T>
class TypeBinder;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;

    int nameHash() const;
    static void Bind(TypeBinder<AnimatorParameter>& b);
};

class Animator : public Component {
public:
    // FNV-1a over the name's bytes, as a signed 32-bit value. Never 0 for a
    // non-empty name (0 is mapped to 1), so 0 always means "no parameter".
    static int StringToHash(std::string_view name);

    // Adds a parameter (replacing one of the same name).
    void AddParameter(const std::string& name, AnimatorParameterType type);
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    int parameterCount() const { return static_cast<int>(parameters_.size()); }
    bool HasParameter(std::string_view name, AnimatorParameterType type) const;

    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetBool(int hash, bool value) { SetBool(hash, value, {}); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int hash) const;

    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetFloat(int hash, float value) { SetFloat(hash, value, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int hash) const;

    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value, name); }
    void SetInteger(int hash, int value) { SetInteger(hash, value, {}); }
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int hash) const;

    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
    void SetTrigger(int hash) { SetTrigger(hash, {}); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name), name); }
    void ResetTrigger(int hash) { ResetTrigger(hash, {}); }
    bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
    bool IsTriggerSet(int hash) const;
    // How many times SetTrigger reached this trigger (tests count calls).
    int TriggerSetCount(std::string_view name) const { return TriggerSetCount(StringToHash(name)); }
    int TriggerSetCount(int hash) const;

    // Playback speed for a renderer that animates; not used by the logic.
    float speed = 1.0f;

    std::string TypeName() const override { return "eng::Animator"; }
    static void Bind(TypeBinder<Animator>& b);

private:
    struct Value {
        AnimatorParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
        int setCount = 0;
    };
    // Builds the values from the authored list (once, lazily).
    void EnsureValues() const;
    Value* Find(int hash, AnimatorParameterType type, std::string_view name, const char* op);
    const Value* Find(int hash, AnimatorParameterType type) const;
    void SetBool(int hash, bool value, std::string_view name);
    void SetFloat(int hash, float value, std::string_view name);
    void SetInteger(int hash, int value, std::string_view name);
    void SetTrigger(int hash, std::string_view name);
    void ResetTrigger(int hash, std::string_view name);

    std::vector<AnimatorParameter> parameters_;
    mutable std::unordered_map<int, Value> values_;
    mutable bool valuesBuilt_ = false;
    std::unordered_set<int> warned_;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::AnimatorParameterType, "Float", "Int", "Bool", "Trigger")
