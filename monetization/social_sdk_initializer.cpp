/*
 * Drives the social SDK from creation and resume events, looking its global instance up at each
 * step and keeping no state of its own.
 */
#include "monetization/social_sdk_initializer.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/sdk/sdk.h"

ENG_REGISTER_COMPONENT(tev::TevSocialSdkInitializer, "TevSocialSdkInitializer");

namespace tev {

void TevSocialSdkInitializer::OnCreated() {
    Base::OnCreated();
    eng::ISocialSdk& sdk = eng::Sdk::Social();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    sdk.Initialize(&TevSocialSdkInitializer::HandleOnSdkInitCallback);
}

void TevSocialSdkInitializer::HandleOnSdkInitCallback() {
    eng::ISocialSdk& sdk = eng::Sdk::Social();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
    } else {
        eng::Log::Error(kInitFailedMessage);
    }
    sdk.SetAutoLogAppEventsEnabled(true);
}

void TevSocialSdkInitializer::OnAppPaused(bool paused) {
    // The hook reports both directions; only a resume counts as an activation.
    if (paused) return;
    eng::ISocialSdk& sdk = eng::Sdk::Social();
    // A resume may come before initialisation has finished; the completion callback then does the
    // activating.
    if (sdk.IsInitialized()) sdk.ActivateApp();
}

}  // namespace tev
