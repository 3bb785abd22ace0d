// The SDK stand-ins of a run: which analytics and social SDK the game talks
// to, chosen by the settings asset, and how tests put fakes in their place.
//
//   eng::Sdk::Analytics().ProgressionEvent(1, "Level-0");
//   eng::Sdk::Social().ActivateApp();
//
//   // a test, after making its engine:
//   auto social = std::make_shared<eng::RecordingSocialSdk>();
//   eng::Sdk::UseSocial(social);
//
// Each engine run has its own SDK objects and its own session id (a new
// random identifier that the local backends stamp on every line). On first
// use, when nothing was chosen yet, the run reads the settings asset (as
// UseBackendFromSettings does). The app chooses at start-up.
//
// The settings asset, assets/Resources/Settings/SdkSettings.json:
//   {"type": "SdkSettings", "fields": {"backend": "Local",
//     "analyticsGameKey": "...", "analyticsSecretKey": "...",
//     "socialAppId": "...", "socialClientToken": "..."}}
// "backend" is "Local" (the files in the data directory) or "Recording"
// (memory only, nothing written). Keys and ids are given to the backends and
// never written to a file or the log.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data/asset.h"
#include "engine/data/enum_names.h"
#include "engine/data/registry.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/sdk/social_sdk.h"

namespace eng {

enum class SdkBackend { Local, Recording };

class SdkSettings : public DataAsset {
public:
    SdkBackend backend = SdkBackend::Local;
    std::string analyticsGameKey;
    std::string analyticsSecretKey;
    std::string socialAppId;
    std::string socialClientToken;

    static void Bind(TypeBinder<SdkSettings>& b);
};

class Sdk {
public:
    // The resource path of the settings asset.
    static constexpr const char* kSettingsPath = "Settings/SdkSettings";

    // The current run's SDKs (chosen from the settings on first use).
    static IAnalyticsSdk& Analytics();
    static ISocialSdk& Social();

    // Puts an SDK in place for the rest of the run (tests; null is ignored).
    static void UseAnalytics(std::shared_ptr<IAnalyticsSdk> sdk);
    static void UseSocial(std::shared_ptr<ISocialSdk> sdk);
    // Makes both SDKs of `backend`, with the keys of `settings` (none when null).
    static void UseBackend(SdkBackend backend, const SdkSettings* settings = nullptr);
    // Reads the settings asset and uses the backend it names. A missing or
    // broken asset is reported with an error naming the file, and the run
    // uses the recording backend (nothing is written). Returns the backend used.
    static SdkBackend UseBackendFromSettings();

    // The run's session id.
    static const std::string& sessionId();
};

namespace detail {
// A recorded call with no arguments yet: {"call": name}.
nlohmann::ordered_json NewCall(const char* name);
// {"time", "session", "frame" (when an engine runs), then the call's members}.
nlohmann::ordered_json StampCall(const std::string& sessionId, nlohmann::ordered_json call);
}  // namespace detail

}  // namespace eng

ENG_ENUM_NAMES(eng::SdkBackend, "Local", "Recording")
