#include "monetization/fake_ads_manager.h"

ENG_REGISTER_COMPONENT(tev::TevFakeAdsManager, "TevFakeAdsManager");

namespace tev {

namespace detail {
ITevAdsManager* FakeAdsManagerInstance() { return TevGlobalSingletonBase<ITevAdsManager, TevFakeAdsManager>::Instance(); }
}  // namespace detail

void TevFakeAdsManager::Initialize() { SetIsInitialized(true); }

TevBannerAdTask TevFakeAdsManager::ShowBannerAdAsync() {
    auto result = std::make_shared<TevBannerAdShowResult>();
    result->SetException(nullptr);
    result->SetIsClicked(false);
    result->SetIsClosed(true);
    result->SetIsFailed(false);
    result->SetIsLoaded(true);
    return TevBannerAdTask::FromResult(std::move(result));
}

TevInterstitialAdTask TevFakeAdsManager::ShowInterstitialAdAsync() {
    auto result = std::make_shared<TevInterstitialAdShowResult>();
    result->SetException(nullptr);
    result->SetIsClicked(false);
    result->SetIsClosed(true);
    result->SetIsFailed(false);
    result->SetIsLoaded(true);
    result->SetIsOpened(false);
    return TevInterstitialAdTask::FromResult(std::move(result));
}

TevRewardedAdTask TevFakeAdsManager::ShowRewardedAdAsync() {
    auto result = std::make_shared<TevRewardedAdShowResult>();
    result->SetException(nullptr);
    result->SetIsClicked(false);
    result->SetIsClosed(true);
    result->SetIsFailed(false);
    result->SetIsLoaded(true);
    result->SetIsOpened(false);
    result->SetIsReceivedReward(true);
    return TevRewardedAdTask::FromResult(std::move(result));
}

}  // namespace tev
