/*
 * Keeps one analytics and one social SDK per engine, with a session id, in an engine module, and
 * hands them out by reference. The getters first fill empty slots from the settings asset, while
 * the Use calls write the slots directly. When the settings cannot be loaded, both slots still get
 * recording objects, so a getter has something to return. The helpers at the end build the JSON
 * objects that the backends record.
 */
#include "engine/sdk/sdk.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"

ENG_REGISTER_ASSET(eng::SdkSettings, "SdkSettings");

namespace eng {

void SdkSettings::Bind(TypeBinder<SdkSettings>& b) {
    b.Field("backend", &SdkSettings::backend)
        .Field("analyticsGameKey", &SdkSettings::analyticsGameKey)
        .Field("analyticsSecretKey", &SdkSettings::analyticsSecretKey)
        .Field("socialAppId", &SdkSettings::socialAppId)
        .Field("socialClientToken", &SdkSettings::socialClientToken);
}

namespace {

// The id is made with the module and kept when backends are swapped, so lines from before and
// after a switch share one session. Both pointers are null until something is chosen.
struct SdkModule : EngineModule {
    std::string sessionId = NewSessionId();
    std::shared_ptr<IAnalyticsSdk> analytics;
    std::shared_ptr<ISocialSdk> social;
};

SdkModule& State() { return Engine::Current().Module<SdkModule>(); }

// The loader's reason without the file's own text: a JSON parse error ends
// with the text last read and a field of the wrong kind names the value it
// found, and in this asset either can be part of a key.
std::string WithoutQuotedValues(std::string reason) {
    // Everything from a marker to the end goes: "expected string, got 12" becomes "expected
    // string". A reason with neither marker is returned whole.
    for (const char* marker : {"; last read:", ", got "}) {
        const std::size_t at = reason.find(marker);
        if (at != std::string::npos) reason.erase(at);
    }
    return reason;
}

// Fills in what no one has chosen yet, keeping an SDK that was put in place.
void EnsureChosen(SdkModule& state) {
    if (state.analytics && state.social) return;
    // UseBackendFromSettings replaces both slots, so what was there is held here and put back.
    // With only a social fake in place, analytics comes from the settings and the fake stays.
    auto analytics = state.analytics;
    auto social = state.social;
    Sdk::UseBackendFromSettings();
    if (analytics) state.analytics = std::move(analytics);
    if (social) state.social = std::move(social);
}

}  // namespace

// The module owns the object, so the reference should not be kept across a later UseAnalytics or
// UseBackend, which may destroy it.
IAnalyticsSdk& Sdk::Analytics() {
    SdkModule& state = State();
    EnsureChosen(state);
    return *state.analytics;
}

ISocialSdk& Sdk::Social() {
    SdkModule& state = State();
    EnsureChosen(state);
    return *state.social;
}

void Sdk::UseAnalytics(std::shared_ptr<IAnalyticsSdk> sdk) {
    if (sdk) State().analytics = std::move(sdk);
}

void Sdk::UseSocial(std::shared_ptr<ISocialSdk> sdk) {
    if (sdk) State().social = std::move(sdk);
}

// Replaces both SDKs, including one put in place by UseAnalytics or UseSocial, so a fake has to be
// set after this call.
void Sdk::UseBackend(SdkBackend backend, const SdkSettings* settings) {
    SdkModule& state = State();
    const SdkSettings none;
    const SdkSettings& keys = settings ? *settings : none;
    if (backend == SdkBackend::Local) {
        const std::filesystem::path dataDir = Engine::Current().config().dataDir;
        state.analytics = std::make_shared<LocalAnalyticsSdk>(dataDir, state.sessionId, keys.analyticsGameKey,
                                                              keys.analyticsSecretKey);
        state.social =
            std::make_shared<LocalSocialSdk>(dataDir, state.sessionId, keys.socialAppId, keys.socialClientToken);
    } else {
        state.analytics = std::make_shared<RecordingAnalyticsSdk>();
        state.social = std::make_shared<RecordingSocialSdk>();
    }
}

SdkBackend Sdk::UseBackendFromSettings() {
    const SdkSettings* settings = Resources::Load<SdkSettings>(kSettingsPath);
    if (!settings) {
        std::string reason = WithoutQuotedValues(Resources::LastErrorFor(kSettingsPath));
        if (reason.empty()) reason = "there is no SdkSettings asset at that path";
        Log::Error(std::string("SDK settings ") + kSettingsPath + " (Resources/" + kSettingsPath +
                   ".json) cannot be used: " + reason + "; the SDKs record in memory only");
        UseBackend(SdkBackend::Recording);
        return SdkBackend::Recording;
    }
    UseBackend(settings->backend, settings);
    return settings->backend;
}

const std::string& Sdk::sessionId() { return State().sessionId; }

namespace detail {

nlohmann::ordered_json NewCall(const char* name) {
    nlohmann::ordered_json call = nlohmann::ordered_json::object();
    call["call"] = name;
    return call;
}

nlohmann::ordered_json StampCall(const std::string& sessionId, nlohmann::ordered_json call) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = UtcTimestamp();
    line["session"] = sessionId;
    // Without an engine the line simply has no frame number.
    if (Engine* engine = Engine::CurrentOrNull()) line["frame"] = engine->time().frameCount;
    // A call member named "time", "session" or "frame" would overwrite the stamp, so calls must
    // not use those names.
    for (auto& [key, value] : call.items()) line[key] = std::move(value);
    return line;
}

}  // namespace detail

}  // namespace eng
