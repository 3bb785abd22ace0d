// Names of values that the engine and the kit fix: the folders of the
// resources tree by kind of asset, the engine's built-in layers, their masks
// and its built-in tags, the build index of the boot scene, and where the
// kit keeps data files. Nothing here changes at run time and nothing is
// instantiated.
//
//   tev::TevAssets::Materials::Get("Red")        // "Materials/Red"
//   tev::TevLayerMasks::Water == 1 << tev::TevLayers::Water
//   eng::SceneManager::LoadScene(tev::TevScenes::Boot);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/enum_names.h"

namespace tev {

namespace detail {
// One kind of asset: its folder under the resources tree. The texts are
// function-local statics, filled on first use, so that they are ready also
// when another static initialiser reads them (static data members of a class
// template may start in either order).
template <const char* kFolder>
struct TevAssetFolder {
    // The folder name of the kind ("Materials").
    static const std::string& Path() {
        static const std::string path = kFolder;
        return path;
    }
    // The folder name followed by "/" ("Materials/").
    static const std::string& Path_() {
        static const std::string path_ = Path() + "/";
        return path_;
    }
    // The resource path of `resource` in this folder: Path_() followed by `resource`.
    static std::string Get(std::string_view resource) { return Path_() + std::string(resource); }
};
inline constexpr char kAnimations[] = "Animations";
inline constexpr char kAnimators[] = "Animators";
inline constexpr char kData[] = "Data";
inline constexpr char kFonts[] = "Fonts";
inline constexpr char kMaterials[] = "Materials";
inline constexpr char kModels[] = "Models";
inline constexpr char kPhysicMaterials[] = "PhysicMaterials";
inline constexpr char kPrefabs[] = "Prefabs";
inline constexpr char kShaders[] = "Shaders";
inline constexpr char kTextures[] = "Textures";
}  // namespace detail

// The folders of the resources tree, one nested holder per kind of asset,
// each with Path(), Path_() and Get(resource).
struct TevAssets {
    struct Animations : detail::TevAssetFolder<detail::kAnimations> {};
    struct Animators : detail::TevAssetFolder<detail::kAnimators> {};
    struct Data : detail::TevAssetFolder<detail::kData> {};
    struct Fonts : detail::TevAssetFolder<detail::kFonts> {};
    struct Materials : detail::TevAssetFolder<detail::kMaterials> {};
    struct Models : detail::TevAssetFolder<detail::kModels> {};
    struct PhysicMaterials : detail::TevAssetFolder<detail::kPhysicMaterials> {};
    struct Prefabs : detail::TevAssetFolder<detail::kPrefabs> {};
    struct Shaders : detail::TevAssetFolder<detail::kShaders> {};
    struct Textures : detail::TevAssetFolder<detail::kTextures> {};
    TevAssets() = delete;
};

// The engine's built-in layer numbers (layer 3 has no name).
struct TevLayers {
    static constexpr std::int32_t Default = 0;
    static constexpr std::int32_t TransparentFX = 1;
    static constexpr std::int32_t IgnoreRaycast = 2;
    static constexpr std::int32_t Water = 4;
    static constexpr std::int32_t UI = 5;
    TevLayers() = delete;
};

// The masks of the built-in layers (bit number = layer number), all and none.
struct TevLayerMasks {
    static constexpr std::int32_t Everything = -1;
    static constexpr std::int32_t Nothing = 0;
    static constexpr std::int32_t Default = 1;
    static constexpr std::int32_t TransparentFX = 2;
    static constexpr std::int32_t IgnoreRaycast = 4;
    static constexpr std::int32_t Water = 16;
    static constexpr std::int32_t UI = 32;
    TevLayerMasks() = delete;
};

// The engine's built-in object tags, each equal to its own name.
struct TevTags {
    static constexpr std::string_view EditorOnly = "EditorOnly";
    static constexpr std::string_view Finish = "Finish";
    static constexpr std::string_view GameController = "GameController";
    static constexpr std::string_view MainCamera = "MainCamera";
    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view Respawn = "Respawn";
    static constexpr std::string_view Untagged = "Untagged";
    TevTags() = delete;
};

// Build indexes of the scenes the kit knows.
struct TevScenes {
    // The boot scene, first in the build settings.
    static constexpr std::int32_t Boot = 0;
    TevScenes() = delete;
};

// Where a data file lives. Its users decide what Default means.
enum class TevAppDataPath : std::int32_t {
    Default = 0,
    // Below the application's persistent data folder.
    PersistentDataPath = 1,
    // In the read-only resources of the build.
    Resources = 2,
};

}  // namespace tev

// Scene files write a TevAppDataPath setting by member name.
ENG_ENUM_NAMES(tev::TevAppDataPath, "Default", "PersistentDataPath", "Resources")
