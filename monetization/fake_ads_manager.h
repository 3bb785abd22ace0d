// An ads manager that shows nothing: every request completes at once with a
// result that reports a loaded advert that was closed; a rewarded request also
// reports the reward as received. Code that asks for adverts runs with it
// without any ad network, and TevAdsManagerBase takes it as the stand-by on a
// platform its manager does not support.
//
//   field              banner  interstitial  rewarded
//   Exception          empty   empty         empty
//   IsClicked          false   false         false
//   IsClosed           true    true          true
//   IsFailed           false   false         false
//   IsLoaded           true    true          true
//   IsOpened           false   false         false
//   IsReceivedReward   -       -             true
//
// A new result each call; the task is complete before the call returns, so
// awaiting it resumes at once. Nothing is logged, the manager's own state is
// not checked. A global singleton: the first lookup creates it and initialises
// it (one TevAdsEvents::OnInitialized).
#pragma once

#include "monetization/ads_manager.h"

namespace tev {

class TevFakeAdsManager : public TevAdsManagerBase<ITevAdsManager, TevFakeAdsManager> {
    using Base = TevAdsManagerBase<ITevAdsManager, TevFakeAdsManager>;

public:
    // Marks the manager initialised; no platform check.
    void Initialize() override;
    void HideBannerAd() override {}
    TevBannerAdTask ShowBannerAdAsync() override;
    TevInterstitialAdTask ShowInterstitialAdAsync() override;
    TevRewardedAdTask ShowRewardedAdAsync() override;

    std::string TypeName() const override { return "tev::TevFakeAdsManager"; }
    static void Bind(eng::TypeBinder<TevFakeAdsManager>& b) { b.Base<Base>(); }
};

}  // namespace tev
