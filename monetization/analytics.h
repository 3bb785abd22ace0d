// The framework's analytics contract and the base of every analytics
// implementation.
//
// ITevAnalytics reports to an analytics service: initialise it (optionally
// with a user id), report a level's start, success and failure, and send
// design, progression and ad events. TevAnalyticsBase is a global singleton
// component that initialises itself when it becomes ready and turns the level
// reports into progression events named "Level-" and the level number:
//
//   analytics->LevelStart(0);    // NewProgressionEvent(Start, "Level-0")
//   analytics->LevelFail(12);    // NewProgressionEvent(Fail, "Level-12")
//   analytics->LevelSuccess(-1); // NewProgressionEvent(Success, "Level--1")
//
// Every step is a virtual call, so an implementation that overrides the text
// form of a level report also changes what the number form sends. The six
// event operations are the implementation's (TevSdkAnalytics forwards them to
// the analytics SDK).
//
// Start-up: the singleton lookup initialises an instance it finds
// uninitialised, and OnReady initialises it again whatever its state, so an
// instance looked up before it became ready is initialised twice.
//
// Main thread only; everything is synchronous.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/data/enum_names.h"
#include "engine/data/registry.h"
#include "foundation/contracts.h"
#include "foundation/singleton.h"

namespace tev {

enum class TevAnalyticsProgressionStatus : std::int32_t { Undefined = 0, Start = 1, Success = 2, Fail = 3 };
enum class TevAdAction : std::int32_t { Undefined = 0, Loaded = 1, Show = 2, Error = 3 };
enum class TevAdType : std::int32_t { Undefined = 0, Video = 1, RewardedVideo = 2, Interstitial = 3, Banner = 4 };
enum class TevAdError : std::int32_t {
    Undefined = 0,
    Unknown = 1,
    Offline = 2,
    NoFill = 3,
    InternalError = 4,
    InvalidRequest = 5,
    UnableToPrecache = 6,
};

}  // namespace tev

ENG_ENUM_NAMES(tev::TevAnalyticsProgressionStatus, "Undefined", "Start", "Success", "Fail")
ENG_ENUM_NAMES(tev::TevAdAction, "Undefined", "Loaded", "Show", "Error")
ENG_ENUM_NAMES(tev::TevAdType, "Undefined", "Video", "RewardedVideo", "Interstitial", "Banner")
ENG_ENUM_NAMES(tev::TevAdError, "Undefined", "Unknown", "Offline", "NoFill", "InternalError", "InvalidRequest",
               "UnableToPrecache")

namespace tev {

class ITevAnalytics : public virtual ITevInitializable, public virtual ITevNamable {
public:
    using ITevInitializable::Initialize;

    virtual bool IsAutoInitialized() const = 0;
    virtual void SetIsAutoInitialized(bool value) = 0;
    // Null until set.
    virtual std::optional<std::string> UserId() const = 0;
    virtual void SetUserId(std::optional<std::string> value) = 0;

    // Sets UserId when `userId` is neither null nor empty, then initialises.
    virtual void Initialize(const std::optional<std::string>& userId) = 0;
    virtual void LevelFail(std::int32_t levelIndex) = 0;
    virtual void LevelFail(const std::string& progression) = 0;
    virtual void LevelSuccess(std::int32_t levelIndex) = 0;
    virtual void LevelSuccess(const std::string& progression) = 0;
    virtual void LevelStart(std::int32_t levelIndex) = 0;
    virtual void LevelStart(const std::string& progression) = 0;
    virtual void NewAdEvent(TevAdAction adAction, TevAdType adType, const std::string& adProviderName,
                            const std::string& adPlacement) = 0;
    virtual void NewAdEvent(TevAdAction adAction, TevAdType adType, const std::string& adProviderName,
                            const std::string& adPlacement, TevAdError noAdReason) = 0;
    virtual void NewDesignEvent(const std::string& eventName) = 0;
    virtual void NewDesignEvent(const std::string& eventName, float eventValue) = 0;
    virtual void NewProgressionEvent(TevAnalyticsProgressionStatus progressionStatus,
                                     const std::string& progression) = 0;
    virtual void NewProgressionEvent(TevAnalyticsProgressionStatus progressionStatus, const std::string& progression,
                                     std::int32_t score) = 0;
};

template <class TInstance, class TConcrete = TInstance>
class TevAnalyticsBase : public TevGlobalSingletonBase<TInstance, TConcrete>, public virtual ITevAnalytics {
    using Base = TevGlobalSingletonBase<TInstance, TConcrete>;

public:
    using Base::Initialize;

    // The prefix of the progression text of a level report.
    static constexpr const char* levelPrefix = "Level-";

    bool IsAutoInitialized() const override { return isAutoInitialized; }
    void SetIsAutoInitialized(bool value) override { isAutoInitialized = value; }
    std::optional<std::string> UserId() const override { return userId_; }
    void SetUserId(std::optional<std::string> value) override { userId_ = std::move(value); }

    void Initialize(const std::optional<std::string>& userId) override {
        if (userId && !userId->empty()) SetUserId(userId);
        Initialize();
    }

    void LevelFail(std::int32_t levelIndex) override { LevelFail(LevelText(levelIndex)); }
    void LevelFail(const std::string& progression) override {
        NewProgressionEvent(TevAnalyticsProgressionStatus::Fail, progression);
    }
    void LevelSuccess(std::int32_t levelIndex) override { LevelSuccess(LevelText(levelIndex)); }
    void LevelSuccess(const std::string& progression) override {
        NewProgressionEvent(TevAnalyticsProgressionStatus::Success, progression);
    }
    void LevelStart(std::int32_t levelIndex) override { LevelStart(LevelText(levelIndex)); }
    void LevelStart(const std::string& progression) override {
        NewProgressionEvent(TevAnalyticsProgressionStatus::Start, progression);
    }

    // Editor settings.
    static void Bind(eng::TypeBinder<TevAnalyticsBase>& b) {
        b.Field("isAutoInitialized", &TevAnalyticsBase::isAutoInitialized);
    }

protected:
    // Automatic initialisation: with IsAutoInitialized, starts the service
    // (whether or not it was started already) and marks it initialised.
    void OnReady() override {
        if (!IsAutoInitialized()) return;
        Initialize();
        this->SetIsInitialized(true);
    }

    // "Level-" and the plain decimal number (no padding or separators, a
    // leading minus sign when negative, whatever the locale).
    static std::string LevelText(std::int32_t levelIndex) { return levelPrefix + std::to_string(levelIndex); }

public:
    // Whether the service starts itself when the component becomes ready.
    bool isAutoInitialized = true;

private:
    std::optional<std::string> userId_;
};

}  // namespace tev
