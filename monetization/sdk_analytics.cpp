/*
 * Forwards analytics events to the SDK, turning the framework's enumerations into integer codes on
 * the way. The Convert functions keep no state and give 0 for a value they do not know, so such an
 * event is still sent, not dropped. Initialize and SetUserId also update the base class, which
 * holds the adapter's own view of both.
 */
#include "monetization/sdk_analytics.h"

#include <array>

#include "engine/sdk/sdk.h"

ENG_REGISTER_COMPONENT(tev::TevSdkAnalytics, "TevSdkAnalytics");

namespace tev {

namespace {

// Code of the framework value v at index v - 1, for v from 1 to the size.
template <std::size_t N>
std::int32_t LookUp(const std::array<std::int32_t, N>& codes, std::int32_t value) {
    // The check must precede the subtraction and indexing: with three codes, 3 reads index 2,
    // while 0 and 4 return 0.
    if (value < 1 || value > static_cast<std::int32_t>(N)) return 0;
    return codes[static_cast<std::size_t>(value - 1)];
}

// The SDK's codes for an unchanged range 1..last, 0 outside it.
std::int32_t SameInRange(std::int32_t value, std::int32_t last) { return value >= 1 && value <= last ? value : 0; }

}  // namespace

// The table relies on the enumerators counting from 1 in this order: Loaded is 1, reads index 0
// and gives 6. Reordering the enumeration means reordering the table.
std::int32_t TevSdkAnalytics::ConvertAdActionToSdk(TevAdAction adAction) {
    // Loaded, Show, Error -> loaded, show, failed show.
    static constexpr std::array<std::int32_t, 3> codes{6, 2, 3};
    return LookUp(codes, static_cast<std::int32_t>(adAction));
}

// The codes are not consecutive, hence a table: Interstitial is 3, reads index 2 and gives 4.
std::int32_t TevSdkAnalytics::ConvertAdTypeToSdk(TevAdType adType) {
    // Video, RewardedVideo, Interstitial, Banner.
    static constexpr std::array<std::int32_t, 4> codes{1, 2, 4, 6};
    return LookUp(codes, static_cast<std::int32_t>(adType));
}

// A new error above 6 would be reported as 0 until this bound is raised.
std::int32_t TevSdkAnalytics::ConvertAdErrorToSdk(TevAdError noAdReason) {
    return SameInRange(static_cast<std::int32_t>(noAdReason), 6);
}

std::int32_t TevSdkAnalytics::ConvertProgressionStatusToSdk(TevAnalyticsProgressionStatus progressionStatus) {
    return SameInRange(static_cast<std::int32_t>(progressionStatus), 3);
}

// The SDK goes first, so the adapter is not marked initialised if that call throws.
void TevSdkAnalytics::Initialize() {
    eng::Sdk::Analytics().Initialize();
    SetIsInitialized(true);
}

std::optional<std::string> TevSdkAnalytics::UserId() const { return Base::UserId(); }

void TevSdkAnalytics::SetUserId(std::optional<std::string> value) {
    // Passed without a move because the value is needed again for the SDK.
    Base::SetUserId(value);
    eng::Sdk::Analytics().SetCustomUserId(value);
}

// Sends no error argument at all, which differs from the overload below sending code 0 for an
// unknown reason.
void TevSdkAnalytics::NewAdEvent(TevAdAction adAction, TevAdType adType, const std::string& adProviderName,
                                 const std::string& adPlacement) {
    eng::Sdk::Analytics().AdEvent(ConvertAdActionToSdk(adAction), ConvertAdTypeToSdk(adType), adProviderName,
                                  adPlacement);
}

void TevSdkAnalytics::NewAdEvent(TevAdAction adAction, TevAdType adType, const std::string& adProviderName,
                                 const std::string& adPlacement, TevAdError noAdReason) {
    eng::Sdk::Analytics().AdEvent(ConvertAdActionToSdk(adAction), ConvertAdTypeToSdk(adType), adProviderName,
                                  adPlacement, ConvertAdErrorToSdk(noAdReason));
}

void TevSdkAnalytics::NewDesignEvent(const std::string& eventName) { eng::Sdk::Analytics().DesignEvent(eventName); }

void TevSdkAnalytics::NewDesignEvent(const std::string& eventName, float eventValue) {
    eng::Sdk::Analytics().DesignEvent(eventName, eventValue);
}

void TevSdkAnalytics::NewProgressionEvent(TevAnalyticsProgressionStatus progressionStatus,
                                          const std::string& progression) {
    eng::Sdk::Analytics().ProgressionEvent(ConvertProgressionStatusToSdk(progressionStatus), progression);
}

// A score of 0 is still sent as a score; the overload above sends none.
void TevSdkAnalytics::NewProgressionEvent(TevAnalyticsProgressionStatus progressionStatus,
                                          const std::string& progression, std::int32_t score) {
    eng::Sdk::Analytics().ProgressionEvent(ConvertProgressionStatusToSdk(progressionStatus), progression, score);
}

}  // namespace tev
