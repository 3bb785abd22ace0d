// Starts the social network SDK when the app starts and tells it each time
// the app becomes active again, so that the social network counts app
// activations and logs app events automatically.
//
//   created, SDK initialised already   -> activate app
//   created, SDK not initialised       -> initialise; when it has finished:
//       initialised now -> activate app; otherwise the error line
//       "The social network SDK failed to initialize."
//       in both cases   -> enable automatic app-event logging
//   app resumes, SDK initialised       -> activate app
//
// The boot scene holds it; nothing looks it up. A second copy (whose object
// the singleton base destroys) still makes its creation calls. No retry
// follows a failed initialisation. Main thread only: the SDK reports the end
// of its initialisation on the main thread.
#pragma once

#include "foundation/singleton.h"

namespace tev {

class TevSocialSdkInitializer : public TevGlobalSingletonBase<TevSocialSdkInitializer> {
    using Base = TevGlobalSingletonBase<TevSocialSdkInitializer>;

public:
    // The error line of a failed initialisation.
    static constexpr const char* kInitFailedMessage = "The social network SDK failed to initialize.";

protected:
    void OnCreated() override;
    void OnAppPaused(bool paused) override;

private:
    // The SDK's initialisation-complete callback. It reads nothing of the
    // component, so it is safe when the component is gone by then.
    static void HandleOnSdkInitCallback();
};

}  // namespace tev
