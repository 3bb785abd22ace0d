// Assets: engine objects loaded from files below assets/Resources (templates,
// data assets, materials, textures...) or made in code. Loaded assets belong
// to the engine run that loaded them and live until it ends.
#pragma once

#include <string>

#include "engine/core/object.h"

namespace eng {

class Asset : public Object {
public:
    // The resource path it was loaded from ("Prefabs/Human"), "" when made in code.
    const std::string& resourcePath() const { return resourcePath_; }
    std::string TypeName() const override;

    // For the resource loader.
    void SetResourcePathInternal(std::string path) { resourcePath_ = std::move(path); }

private:
    std::string resourcePath_;
};

// Base of editor-authored settings records. A data asset type registers with
// ENG_REGISTER_ASSET(Type, "Name") and binds its fields like a component; its
// file is {"type": "Name", "fields": {...}}.
class DataAsset : public Asset {};

}  // namespace eng
