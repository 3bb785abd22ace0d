#include "monetization/fake_ads_manager.h"

ENG_REGISTER_COMPONENT(tev::TevFakeAdsManager, "TevFakeAdsManager");

namespace tev {

namespace detail {
ITevAdsManager* FakeAdsManagerInstance() {
    return TevGlobalSingletonBase<ITevAdsManager, TevFakeAdsManager>::Instance();
}
}  // namespace detail

// The base version returns early while IsSupportedPlatform is true, which would leave this manager
// uninitialised. A repeated call publishes nothing, because the setter ignores an unchanged value.
void TevFakeAdsManager::Initialize() { SetIsInitialized(true); }

namespace {
// An ad that loaded, was shown and closed without a click or a failure.
template <class Result>
std::shared_ptr<Result> ClosedAd() {
    // IsOpened is not touched here; the banner result relies on its initial false.
    auto result = std::make_shared<Result>();
    result->SetException(nullptr);
    result->SetIsClicked(false);
    result->SetIsClosed(true);
    result->SetIsFailed(false);
    result->SetIsLoaded(true);
    return result;
}
}  // namespace

TevBannerAdTask TevFakeAdsManager::ShowBannerAdAsync() {
    return TevBannerAdTask::FromResult(ClosedAd<TevBannerAdShowResult>());
}

TevInterstitialAdTask TevFakeAdsManager::ShowInterstitialAdAsync() {
    auto result = ClosedAd<TevInterstitialAdShowResult>();
    result->SetIsOpened(false);
    return TevInterstitialAdTask::FromResult(std::move(result));
}

TevRewardedAdTask TevFakeAdsManager::ShowRewardedAdAsync() {
    auto result = ClosedAd<TevRewardedAdShowResult>();
    result->SetIsOpened(false);
    // Callers that grant a reward on IsReceivedReward will grant it on every call.
    result->SetIsReceivedReward(true);
    return TevRewardedAdTask::FromResult(std::move(result));
}

}  // namespace tev
