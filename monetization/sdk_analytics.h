// The analytics adapter: the framework's analytics contract forwarded to the
// analytics SDK (eng::Sdk::Analytics(), see engine/sdk), with the framework's
// enumerations translated into the SDK's codes.
//
//   framework                 SDK code                          anything else
//   TevAdAction               Loaded 6, Show 2, Error 3          0 (undefined)
//   TevAdType                 Video 1, RewardedVideo 2,
//                             Interstitial 4, Banner 6           0
//   TevAdError                1..6 unchanged                     0
//   progression status        Start 1, Success 2 (complete),
//                             Fail 3                             0
//
// Each operation makes exactly one SDK call with exactly these arguments.
// Setting UserId stores it and passes it on (an empty id too); Initialize()
// calls the SDK's initialise and marks the adapter initialised, every time it
// is called. The level analytics service reaches the adapter through its
// global instance as an ITevAnalytics:
//
//   tev::ITevAnalytics* analytics = tev::TevSdkAnalytics::Instance();
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "monetization/analytics.h"

namespace tev {

class TevSdkAnalytics : public TevAnalyticsBase<ITevAnalytics, TevSdkAnalytics> {
    using Base = TevAnalyticsBase<ITevAnalytics, TevSdkAnalytics>;

public:
    using Base::Initialize;

    // Starts the SDK (one initialise call), then marks the adapter initialised.
    void Initialize() override;

    std::optional<std::string> UserId() const override;
    // Stores `value`, then passes it to the SDK's set-custom-user-id call.
    void SetUserId(std::optional<std::string> value) override;

    void NewAdEvent(TevAdAction adAction, TevAdType adType, const std::string& adProviderName,
                    const std::string& adPlacement) override;
    void NewAdEvent(TevAdAction adAction, TevAdType adType, const std::string& adProviderName,
                    const std::string& adPlacement, TevAdError noAdReason) override;
    void NewDesignEvent(const std::string& eventName) override;
    void NewDesignEvent(const std::string& eventName, float eventValue) override;
    void NewProgressionEvent(TevAnalyticsProgressionStatus progressionStatus, const std::string& progression) override;
    void NewProgressionEvent(TevAnalyticsProgressionStatus progressionStatus, const std::string& progression,
                             std::int32_t score) override;

    static void Bind(eng::TypeBinder<TevSdkAnalytics>& b) { b.Base<Base>(); }

private:
    static std::int32_t ConvertAdActionToSdk(TevAdAction adAction);
    static std::int32_t ConvertAdTypeToSdk(TevAdType adType);
    static std::int32_t ConvertAdErrorToSdk(TevAdError noAdReason);
    static std::int32_t ConvertProgressionStatusToSdk(TevAnalyticsProgressionStatus progressionStatus);
};

}  // namespace tev
