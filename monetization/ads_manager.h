// The ads framework: how the system asks for an advert and what it learns
// about it.
//
//   ITevAdsManager            the contract: platform and test-id questions, the
//                             two configuration assets, the banner, interstitial
//                             and rewarded show operations
//   TevAdsManagerBase<I, C>   the base of every ads manager (a global singleton)
//   TevAdsConfig              data asset "Monetization/Ads/TevAdsConfig" (`key`)
//   TevAdUnitIds              data asset "Monetization/Ads/Tev<Platform>[Test]AdUnitIds"
//   TevAdShowResult and its banner, interstitial and rewarded forms
//   TevAdLoadException        the error a failed show carries
//   TevAdsEvents::OnInitialized  bus record, published when IsInitialized changes
//   TevAdPlatform             Unsupported, Android, iOS
//
// No ad network is part of the system: the only concrete manager is
// TevFakeAdsManager (fake_ads_manager.h), which completes every request at
// once. Show operations return an eng::Task that is already complete:
//
//   auto result = co_await manager->ShowRewardedAdAsync();   // no frame passes
//   if (result->IsReceivedReward()) ...
//
// Asset loading: Config and AdUnitIds return the editor-set asset, else load
// it once from the resources under Directory ("Monetization/Ads/" by
// default) and keep it; a missing asset writes the error line
// "Could not find any 'TevAdsConfig' file under '<Directory>' path" (or
// 'TevAdUnitIds', the type's name) and yields nothing, and the next read tries
// again. On a platform the manager does not support, both yield nothing
// without loading or logging. The unit-ids file is named after the running
// platform: "iOS" on iPhone builds, "Android" on every other platform.
//
// Initialize() on an unsupported platform takes the fake manager as the
// stand-by (FakeAdsManager), marks the manager initialised and writes the
// warning "<platform> is unsupported platform for 'Tev Ads'. Using fake one.";
// the base never routes a request to it itself. On a supported platform it
// does nothing: a manager that serves ads brings its own set-up.
//
// Main thread only.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "foundation/contracts.h"
#include "foundation/message_bus.h"
#include "foundation/singleton.h"

namespace tev {

enum class TevAdPlatform { Unsupported = 0, Android = 1, iOS = 2 };

// The configuration of an ad network. Nothing in the system reads it; the
// shipped asset's key is empty (a real key is set in the build's own copy,
// never in the repository).
class TevAdsConfig : public eng::DataAsset {
public:
    const std::string& Key() const { return key; }

    std::string key;

    std::string TypeName() const override { return "tev::TevAdsConfig"; }
    static void Bind(eng::TypeBinder<TevAdsConfig>& b) { b.Field("key", &TevAdsConfig::key); }
};

// The ad-unit ids of one platform. The defaults are the ad network's published
// test ids (Android form). Nothing in the system reads them.
class TevAdUnitIds : public eng::DataAsset {
public:
    const std::string& BannerAdUnitId() const { return bannerAdUnitId; }
    const std::string& InterstitialAdUnitId() const { return interstitialAdUnitId; }
    const std::string& RewardedAdUnitId() const { return rewardedAdUnitId; }

    std::string bannerAdUnitId = "ca-app-pub-3940256099942544/6300978111";
    std::string interstitialAdUnitId = "ca-app-pub-3940256099942544/1033173712";
    std::string rewardedAdUnitId = "ca-app-pub-3940256099942544/5224354917";

    std::string TypeName() const override { return "tev::TevAdUnitIds"; }
    static void Bind(eng::TypeBinder<TevAdUnitIds>& b) {
        b.Field("bannerAdUnitId", &TevAdUnitIds::bannerAdUnitId)
            .Field("interstitialAdUnitId", &TevAdUnitIds::interstitialAdUnitId)
            .Field("rewardedAdUnitId", &TevAdUnitIds::rewardedAdUnitId);
    }
};

// Why an advert could not be loaded or shown.
class TevAdLoadException : public std::runtime_error {
public:
    TevAdLoadException() : std::runtime_error("Exception of type 'tev::TevAdLoadException' was thrown.") {}
    explicit TevAdLoadException(const std::string& message) : std::runtime_error(message) {}
    TevAdLoadException(const std::string& message, std::exception_ptr innerException)
        : std::runtime_error(message), innerException_(std::move(innerException)) {}

    // The error that caused this one, empty when none.
    const std::exception_ptr& InnerException() const { return innerException_; }

private:
    std::exception_ptr innerException_;
};

// The outcome of one show. Every field is false (and Exception empty) when new.
class TevAdShowResult {
public:
    virtual ~TevAdShowResult() = default;

    virtual std::shared_ptr<TevAdLoadException> Exception() const { return exception_; }
    virtual void SetException(std::shared_ptr<TevAdLoadException> value) { exception_ = std::move(value); }
    virtual bool IsClicked() const { return isClicked_; }
    virtual void SetIsClicked(bool value) { isClicked_ = value; }
    virtual bool IsClosed() const { return isClosed_; }
    virtual void SetIsClosed(bool value) { isClosed_ = value; }
    virtual bool IsFailed() const { return isFailed_; }
    virtual void SetIsFailed(bool value) { isFailed_ = value; }
    virtual bool IsLoaded() const { return isLoaded_; }
    virtual void SetIsLoaded(bool value) { isLoaded_ = value; }
    virtual bool IsOpened() const { return isOpened_; }
    virtual void SetIsOpened(bool value) { isOpened_ = value; }

private:
    std::shared_ptr<TevAdLoadException> exception_;
    bool isClicked_ = false;
    bool isClosed_ = false;
    bool isFailed_ = false;
    bool isLoaded_ = false;
    bool isOpened_ = false;
};

class TevBannerAdShowResult : public TevAdShowResult {};
class TevInterstitialAdShowResult : public TevAdShowResult {};

class TevRewardedAdShowResult : public TevAdShowResult {
public:
    virtual bool IsReceivedReward() const { return isReceivedReward_; }
    virtual void SetIsReceivedReward(bool value) { isReceivedReward_ = value; }

private:
    bool isReceivedReward_ = false;
};

// The ads bus records.
class TevAdsEvents {
public:
    // IsInitialized of an ads manager changed. No fields.
    class OnInitialized : public TevBaseEvent {};
};

using TevBannerAdTask = eng::Task<std::shared_ptr<TevBannerAdShowResult>>;
using TevInterstitialAdTask = eng::Task<std::shared_ptr<TevInterstitialAdShowResult>>;
using TevRewardedAdTask = eng::Task<std::shared_ptr<TevRewardedAdShowResult>>;

class ITevAdsManager : public virtual ITevInitializable {
public:
    virtual bool IsSupportedPlatform() const = 0;
    virtual bool IsTestAdsEnabled() const = 0;
    virtual TevAdsConfig* Config() = 0;
    virtual void SetConfig(TevAdsConfig* value) = 0;
    virtual TevAdUnitIds* AdUnitIds() = 0;
    virtual void SetAdUnitIds(TevAdUnitIds* value) = 0;
    virtual std::string Directory() const = 0;
    virtual void SetDirectory(std::string value) = 0;
    virtual void HideBannerAd() = 0;
    virtual TevBannerAdTask ShowBannerAdAsync() = 0;
    virtual TevInterstitialAdTask ShowInterstitialAdAsync() = 0;
    virtual TevRewardedAdTask ShowRewardedAdAsync() = 0;
};

namespace detail {
// The fake ads manager's global instance (found or created, and initialised).
ITevAdsManager* FakeAdsManagerInstance();
// The engine's name of a running platform ("Linux", "Android", "IOS"...).
std::string RuntimePlatformName(eng::RuntimePlatform platform);
// "iOS" on iPhone builds, "Android" on every other platform.
std::string AdUnitIdsPlatformPart(eng::RuntimePlatform platform);
// "Could not find any '<assetName>' file under '<directory>' path".
std::string MissingAdsAssetMessage(const std::string& assetName, const std::string& directory);
}  // namespace detail

template <class TInstance, class TConcrete = TInstance>
class TevAdsManagerBase : public TevGlobalSingletonBase<TInstance, TConcrete>, public virtual ITevAdsManager {
    using Base = TevGlobalSingletonBase<TInstance, TConcrete>;

public:
    static constexpr const char* kDefaultDirectory = "Monetization/Ads/";

    bool IsInitialized() const override { return Base::IsInitialized(); }

    bool IsSupportedPlatform() const override { return true; }
    bool IsTestAdsEnabled() const override { return false; }

    TevAdsConfig* Config() override {
        if (TevAdsConfig* held = config.get()) return held;
        if (!IsSupportedPlatform()) return nullptr;
        config.Reset(eng::Resources::Load<TevAdsConfig>(Directory() + "TevAdsConfig"));
        if (!config) eng::Log::Error(detail::MissingAdsAssetMessage("TevAdsConfig", Directory()));
        return config.get();
    }
    void SetConfig(TevAdsConfig* value) override { config.Reset(value); }

    TevAdUnitIds* AdUnitIds() override {
        if (TevAdUnitIds* held = adUnitIds.get()) return held;
        if (!IsSupportedPlatform()) return nullptr;
        adUnitIds.Reset(eng::Resources::Load<TevAdUnitIds>(AdUnitIdsPath()));
        if (!adUnitIds) eng::Log::Error(detail::MissingAdsAssetMessage("TevAdUnitIds", Directory()));
        return adUnitIds.get();
    }
    void SetAdUnitIds(TevAdUnitIds* value) override { adUnitIds.Reset(value); }

    std::string Directory() const override { return directory_; }
    void SetDirectory(std::string value) override { directory_ = std::move(value); }

    void Initialize() override {
        if (IsSupportedPlatform()) return;
        SetFakeAdsManager(detail::FakeAdsManagerInstance());
        SetIsInitialized(true);
        eng::Log::Warning(detail::RuntimePlatformName(eng::Application::platform()) +
                          " is unsupported platform for 'Tev Ads'. Using fake one.");
    }

    // Editor settings: the two assets, loaded on first read when left unset.
    eng::Ref<TevAdUnitIds> adUnitIds;
    eng::Ref<TevAdsConfig> config;

    static void Bind(eng::TypeBinder<TevAdsManagerBase>& b) {
        b.Field("adUnitIds", &TevAdsManagerBase::adUnitIds).Field("config", &TevAdsManagerBase::config);
    }

protected:
    // Publishes TevAdsEvents::OnInitialized on every change (true -> false too).
    void SetIsInitialized(bool value) override {
        if (value == Base::IsInitialized()) return;
        Base::SetIsInitialized(value);
        TevMessageBus::Publish(TevAdsEvents::OnInitialized{});
    }

    // The stand-by manager taken on an unsupported platform; none until then.
    virtual ITevAdsManager* FakeAdsManager() const { return fakeAdsManager_.get(); }
    virtual void SetFakeAdsManager(ITevAdsManager* value) { fakeAdsManager_.Reset(value); }

    // Directory + "Tev" + platform + ("Test" when IsTestAdsEnabled) + "AdUnitIds".
    std::string AdUnitIdsPath() const {
        return Directory() + "Tev" + detail::AdUnitIdsPlatformPart(eng::Application::platform()) +
               (IsTestAdsEnabled() ? "Test" : "") + "AdUnitIds";
    }

private:
    std::string directory_ = kDefaultDirectory;
    eng::Ref<ITevAdsManager> fakeAdsManager_;
};

}  // namespace tev
