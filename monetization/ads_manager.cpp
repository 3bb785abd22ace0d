/*
 * Registers the two ads asset types and builds the text TevAdsManagerBase uses for its unit-ids
 * path, its missing-asset error and its unsupported-platform warning.
 */
#include "monetization/ads_manager.h"

ENG_REGISTER_ASSET(tev::TevAdsConfig, "TevAdsConfig");
ENG_REGISTER_ASSET(tev::TevAdUnitIds, "TevAdUnitIds");

namespace tev::detail {

std::string RuntimePlatformName(eng::RuntimePlatform platform) {
    switch (platform) {
        case eng::RuntimePlatform::Linux: return "Linux";
        case eng::RuntimePlatform::Windows: return "Windows";
        case eng::RuntimePlatform::MacOS: return "MacOS";
        case eng::RuntimePlatform::Android: return "Android";
        case eng::RuntimePlatform::IOS: return "IOS";
        case eng::RuntimePlatform::WebGL: return "WebGL";
        case eng::RuntimePlatform::LinuxEditor: return "LinuxEditor";
        case eng::RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case eng::RuntimePlatform::MacOSEditor: return "MacOSEditor";
    }
    // Reached only by a value with no case above, so the warning text still gets a name.
    return "Unknown";
}

std::string AdUnitIdsPlatformPart(eng::RuntimePlatform platform) {
    // Editors and desktops take the Android branch: on WindowsEditor, with the default directory
    // and test ads off, the path becomes "Monetization/Ads/TevAndroidAdUnitIds".
    return platform == eng::RuntimePlatform::IOS ? "iOS" : "Android";
}

std::string MissingAdsAssetMessage(const std::string& assetName, const std::string& directory) {
    return "Could not find any '" + assetName + "' file under '" + directory + "' path";
}

}  // namespace tev::detail
