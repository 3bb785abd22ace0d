// Resources: assets loaded by path from assets/Resources, without the file
// extension ("Prefabs/Human" is assets/Resources/Prefabs/Human.json), cached
// per engine run (a second Load returns the same object).
//
// File kinds:
//   <path>.json with {"type": "Name", "fields": {...}}   an asset of a type
//        registered with ENG_REGISTER_ASSET (data assets, materials...)
//   <path>.json holding an object                          a template (eng::Prefab)
//   <path>.<ext> for an extension with a registered file loader (".png" -> textures)
// Built-in assets ("builtin/Cube") come from factories registered with
// RegisterBuiltin, made once per run on first use.
//
// A missing asset or one of another type reads as null without a message; a
// broken file is reported once per run with an error naming the file and what
// is wrong, and reads as null. A path that would leave the Resources folder
// ("../x", "/etc/x") is refused with an error.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class Resources {
public:
    template <class T>
    static T* Load(const std::string& path) {
        return dynamic_cast<T*>(LoadObject(path));
    }
    // Every asset of type T under a folder ("" for all of Resources), in path
    // order. Broken files are reported and skipped.
    template <class T>
    static std::vector<T*> LoadAll(const std::string& folder) {
        std::vector<T*> out;
        for (Object* o : LoadAllObjects(folder)) {
            if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
        }
        return out;
    }

    static Object* LoadObject(const std::string& path);
    static std::vector<Object*> LoadAllObjects(const std::string& folder);

    // The resource path an asset was loaded from, "" for one made in code.
    static std::string PathOf(const Object& asset);
    // The error that made a path fail to load in this run, "" when none did.
    static std::string LastErrorFor(const std::string& path);

    // A built-in asset by name, made by `factory` on first use in each run.
    using Factory = std::function<std::unique_ptr<Object>()>;
    static void RegisterBuiltin(const std::string& name, Factory factory);

    // Loads files with another extension (".png"): returns the asset, or null
    // with `error` set. `resourcePath` is the path without extension.
    using FileLoader = std::function<std::unique_ptr<Object>(const std::filesystem::path& file,
                                                             const std::string& resourcePath, std::string& error)>;
    static void RegisterFileLoader(const std::string& extension, FileLoader loader);

    // The folder that resource paths are relative to (<assetsDir>/Resources).
    static std::filesystem::path root();
};

}  // namespace eng
