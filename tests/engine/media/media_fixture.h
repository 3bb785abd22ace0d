// A fresh engine per test, and reading component or asset settings the way a
// scene file would, through the type registry.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/core.h"
#include "engine/data/registry.h"

namespace media_test {

class MediaTest : public ::testing::Test {
protected:
    eng::Engine engine;
};

// Resolves asset paths from a small table; objects by name.
class TableContext : public eng::ReadContext {
public:
    std::map<std::string, eng::Object*> assets;
    eng::SceneObject* ResolveObject(const std::string& ref) override {
        if (eng::SceneObject* o = eng::SceneObject::Find(ref)) return o;
        throw eng::FieldError("no object '" + ref + "'");
    }
    eng::Object* ResolveAsset(const std::string& path) override {
        auto it = assets.find(path);
        if (it == assets.end()) throw eng::FieldError("no asset '" + path + "'");
        return it->second;
    }
};

// Reads every field of `settings` ({"field": value, ...}) into `object`
// through its registered type `typeName`.
inline void ReadSettings(eng::Object& object, const std::string& typeName, const eng::Json& settings,
                         eng::ReadContext& ctx) {
    const eng::TypeInfo* info = eng::TypeRegistry::Instance().Find(typeName);
    if (!info) throw std::runtime_error("type '" + typeName + "' is not registered");
    for (const auto& [name, value] : settings.items()) {
        const eng::FieldInfo* field = info->FindField(name);
        if (!field) throw std::runtime_error(typeName + " has no field '" + name + "'");
        info->ReadField(*field, object, value, ctx);
    }
}

}  // namespace media_test
