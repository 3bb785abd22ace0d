// The ads framework and the fake ads manager: the initialised record, the
// configuration assets from the shipped resources and from another folder,
// the unsupported-platform fallback, and the fake results.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/resources.h"
#include "engine/data/scene_file.h"
#include "foundation/message_bus.h"
#include "monetization/ads_manager.h"
#include "monetization/fake_ads_manager.h"

namespace monetest {
namespace {

namespace fs = std::filesystem;
using tev::TevAdsEvents;
using tev::TevAdUnitIds;
using tev::TevFakeAdsManager;

// Exercises the base ads manager through small test subclasses, then the fake manager itself. A
// manager finds its configuration and unit ids as assets by directory and file name, unless they
// were set on it or named in a scene file; on an unsupported platform it loads none and hands
// initialisation over to the fake manager. The fixture captures the log and counts the initialised
// records on the message bus, so tests can check what was not reported as well as what was. Asset
// folders are worked out from the location of this source.
const fs::path kTestsDir = fs::path(__FILE__).parent_path();
// Two parents up from tests/monetization is the repository root. This uses kTestsDir, which must
// stay defined first, as such constants in one file are initialised in order.
const fs::path kRepoAssets = kTestsDir.parent_path().parent_path() / "assets";

// A manager whose platform support and test-id switch a test sets.
template <class Self>
class TestAdsManagerOf : public tev::TevAdsManagerBase<Self> {
    using Base = tev::TevAdsManagerBase<Self>;

public:
    // Read from the field on each call, so a test can change the platform answer after the manager
    // is placed but before it asks for assets or initialises.
    bool IsSupportedPlatform() const override { return supported; }
    bool IsTestAdsEnabled() const override { return testAds; }
    void HideBannerAd() override {}
    tev::TevBannerAdTask ShowBannerAdAsync() override { return tev::TevBannerAdTask::FromResult(nullptr); }
    tev::TevInterstitialAdTask ShowInterstitialAdAsync() override {
        return tev::TevInterstitialAdTask::FromResult(nullptr);
    }
    tev::TevRewardedAdTask ShowRewardedAdAsync() override { return tev::TevRewardedAdTask::FromResult(nullptr); }

    using Base::FakeAdsManager;
    using Base::SetIsInitialized;

    bool supported = true;
    bool testAds = false;
};

class TestAdsManager : public TestAdsManagerOf<TestAdsManager> {};

// Not supported from the start, so that a lookup takes the fallback.
class UnsupportedAdsManager : public TestAdsManagerOf<UnsupportedAdsManager> {
public:
    // The lookup initialises the manager before a test gets hold of it, so the field has to be off
    // by the time the constructor ends. It belongs to a base class and so is assigned in the body.
    UnsupportedAdsManager() { supported = false; }
};

// Member order matters. The log capture comes before the engine, so it is in place when the engine
// starts and is destroyed after it; the subscription comes after the engine and is released before
// it. The counter has its initial value before the constructor body subscribes.
class AdsTest : public ::testing::Test {
protected:
    explicit AdsTest(const fs::path& assets = kRepoAssets) : engine(Config(assets)) {
        eng::InstallDataModule(engine);
        subscription = tev::TevMessageBus::OnEvent<TevAdsEvents::OnInitialized>().Subscribe(
            [this](const TevAdsEvents::OnInitialized&) { ++initialisedRecords; });
    }
    static eng::EngineConfig Config(const fs::path& assets) {
        eng::EngineConfig config;
        config.assetsDir = assets;
        return config;
    }
    // Puts the manager straight into the scene without a singleton lookup, so a test decides when
    // Initialize runs and may place two managers.
    TestAdsManager& Place() { return eng::SceneObject::Create("Ads")->AddComponent<TestAdsManager>(); }
    std::vector<std::string> Lines(eng::LogLevel level) {
        std::vector<std::string> out;
        for (const auto& e : log->entries())
            if (e.level == level) out.push_back(e.message);
        return out;
    }

    eng::ScopedLogCapture log;
    eng::Engine engine;
    eng::rx::Disposable subscription;
    int initialisedRecords = 0;
};

TEST_F(AdsTest, SettingIsInitializedPublishesOneRecordPerChange) {
    TestAdsManager& ads = Place();
    ads.SetIsInitialized(true);
    // The second true is no change and publishes nothing; the count goes true (1), true (1), false
    // (2), false (2).
    ads.SetIsInitialized(true);
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(initialisedRecords, 1);
    ads.SetIsInitialized(false);  // back to false publishes too
    EXPECT_EQ(initialisedRecords, 2);
    ads.SetIsInitialized(false);
    EXPECT_EQ(initialisedRecords, 2);
}

TEST_F(AdsTest, TheShippedAssetsLoadOnceFromTheDefaultDirectory) {
    TestAdsManager& ads = Place();
    EXPECT_EQ(ads.Directory(), "Monetization/Ads/");
    tev::TevAdsConfig* config = ads.Config();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(eng::Resources::PathOf(*config), "Monetization/Ads/TevAdsConfig");
    EXPECT_EQ(config->Key(), "");  // no key ships
    EXPECT_EQ(ads.Config(), config);

    TevAdUnitIds* ids = ads.AdUnitIds();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(eng::Resources::PathOf(*ids), "Monetization/Ads/TevAndroidAdUnitIds");
    // A default object supplies the expected ids, so the shipped file and the initial values in
    // the class must be changed together.
    const TevAdUnitIds defaults;
    EXPECT_EQ(ids->BannerAdUnitId(), defaults.BannerAdUnitId());
    EXPECT_EQ(ids->InterstitialAdUnitId(), defaults.InterstitialAdUnitId());
    EXPECT_EQ(ids->RewardedAdUnitId(), defaults.RewardedAdUnitId());
    EXPECT_EQ(ads.AdUnitIds(), ids);
    EXPECT_TRUE(Lines(eng::LogLevel::Error).empty());

    // A second manager asks for the test ids, since the first already has its ids and has been
    // shown to return the same ones again.
    TestAdsManager& testAds = Place();
    testAds.testAds = true;
    ASSERT_NE(testAds.AdUnitIds(), nullptr);
    EXPECT_EQ(eng::Resources::PathOf(*testAds.AdUnitIds()), "Monetization/Ads/TevAndroidTestAdUnitIds");
}

TEST_F(AdsTest, EveryShippedUnitIdsAssetHoldsThreeIds) {
    for (const char* path : {"Monetization/Ads/TevAndroidAdUnitIds", "Monetization/Ads/TevAndroidTestAdUnitIds",
                             "Monetization/Ads/TeviOSAdUnitIds", "Monetization/Ads/TeviOSTestAdUnitIds"}) {
        SCOPED_TRACE(path);
        TevAdUnitIds* ids = eng::Resources::Load<TevAdUnitIds>(path);
        ASSERT_NE(ids, nullptr) << eng::Resources::LastErrorFor(path);
        EXPECT_FALSE(ids->BannerAdUnitId().empty());
        EXPECT_FALSE(ids->InterstitialAdUnitId().empty());
        EXPECT_FALSE(ids->RewardedAdUnitId().empty());
    }
}

TEST_F(AdsTest, TheUnitIdsFileIsNamedAfterTheRunningPlatform) {
    using P = eng::RuntimePlatform;
    // Only iOS gets files of its own; desktop, web and editor platforms take the Android ones, so
    // a run on a Linux machine resolves to those.
    for (P p : {P::Linux, P::Windows, P::MacOS, P::Android, P::WebGL, P::LinuxEditor, P::WindowsEditor, P::MacOSEditor})
        EXPECT_EQ(tev::detail::AdUnitIdsPlatformPart(p), "Android") << tev::detail::RuntimePlatformName(p);
    EXPECT_EQ(tev::detail::AdUnitIdsPlatformPart(P::IOS), "iOS");
}

TEST_F(AdsTest, AMissingAssetIsReportedWithTheDirectoryAndTriedAgain) {
    TestAdsManager& ads = Place();
    ads.SetDirectory("Monetization/Nowhere/");
    EXPECT_EQ(ads.Config(), nullptr);
    EXPECT_EQ(ads.AdUnitIds(), nullptr);
    // A failed load is not remembered: this third call searches again and adds the third line, so
    // repeated calls keep logging.
    EXPECT_EQ(ads.Config(), nullptr);
    EXPECT_EQ(Lines(eng::LogLevel::Error),
              (std::vector<std::string>{"Could not find any 'TevAdsConfig' file under 'Monetization/Nowhere/' path",
                                        "Could not find any 'TevAdUnitIds' file under 'Monetization/Nowhere/' path",
                                        "Could not find any 'TevAdsConfig' file under 'Monetization/Nowhere/' path"}));
}

TEST_F(AdsTest, AnAssetSetInTheEditorIsReturnedWithoutALoad) {
    TestAdsManager& ads = Place();
    // The directory leads nowhere, so a load attempt would leave an error; the empty log at the
    // end shows there was none.
    ads.SetDirectory("Monetization/Nowhere/");
    auto* config = engine.CreateAsset<tev::TevAdsConfig>();
    auto* ids = engine.CreateAsset<TevAdUnitIds>();
    ads.SetConfig(config);
    ads.SetAdUnitIds(ids);
    EXPECT_EQ(ads.Config(), config);
    EXPECT_EQ(ads.AdUnitIds(), ids);
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(AdsTest, AssetsNamedInASceneFileWinOverTheDirectory) {
    const eng::Json scene =
        eng::Json::parse(R"({"objects": [{"name": "Ads", "components": [{"type": "TevFakeAdsManager",
        "config": "Monetization/Ads/TevAdsConfig", "adUnitIds": "Monetization/Ads/TeviOSTestAdUnitIds"}]}]})");
    eng::SceneObject::Create("Ground");  // objects made in code open the active scene
    std::string error;
    {
        eng::Engine::HookBatch batch(engine);
        ASSERT_TRUE(eng::LoadSceneJson(scene, "inline", *engine.activeScene(), error)) << error;
    }
    auto* fake = eng::Object::FindObjectOfType<TevFakeAdsManager>(true);
    ASSERT_NE(fake, nullptr);
    // Changed after the scene is loaded, so that only the assets named in the scene can still be
    // returned. The iOS test ids are a telling choice: on Linux, neither the platform nor the test
    // switch would select them.
    fake->SetDirectory("Monetization/Nowhere/");
    ASSERT_NE(fake->AdUnitIds(), nullptr);
    EXPECT_EQ(eng::Resources::PathOf(*fake->AdUnitIds()), "Monetization/Ads/TeviOSTestAdUnitIds");
    ASSERT_NE(fake->Config(), nullptr);
    EXPECT_EQ(eng::Resources::PathOf(*fake->Config()), "Monetization/Ads/TevAdsConfig");
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u);
}

TEST_F(AdsTest, AnUnsupportedPlatformYieldsNoAssetsAndFallsBackToTheFakeManager) {
    TestAdsManager& ads = Place();
    ads.supported = false;
    EXPECT_EQ(ads.Config(), nullptr);
    EXPECT_EQ(ads.AdUnitIds(), nullptr);
    EXPECT_TRUE(log->entries().empty());  // nothing loaded, nothing logged

    ads.Initialize();
    const auto fakes = eng::Object::FindObjectsOfType<TevFakeAdsManager>(true);
    ASSERT_EQ(fakes.size(), 1u);
    EXPECT_EQ(ads.FakeAdsManager(), static_cast<tev::ITevAdsManager*>(fakes[0]));
    EXPECT_TRUE(fakes[0]->IsInitialized());
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(initialisedRecords, 2);  // the fake's first lookup, then this manager
    // The platform name is part of the text, so this expectation holds for a run on Linux.
    const std::string warning = "Linux is unsupported platform for 'Tev Ads'. Using fake one.";
    EXPECT_EQ(Lines(eng::LogLevel::Warning), std::vector<std::string>{warning});

    ads.Initialize();  // the warning again, the same fake, no record
    EXPECT_EQ(Lines(eng::LogLevel::Warning), (std::vector<std::string>{warning, warning}));
    EXPECT_EQ(eng::Object::FindObjectsOfType<TevFakeAdsManager>(true).size(), 1u);
    EXPECT_EQ(initialisedRecords, 2);
}

TEST_F(AdsTest, ALookupOfAnUnsupportedManagerInitialisesItThroughTheFallback) {
    // No Initialize call follows: the lookup itself creates the manager and initialises it, and
    // the flag is set by way of the fallback.
    tev::ITevInitializable* ads = tev::TevGlobalSingletonBase<UnsupportedAdsManager>::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->IsInitialized());
    EXPECT_EQ(eng::Object::FindObjectsOfType<TevFakeAdsManager>(true).size(), 1u);
    EXPECT_EQ(Lines(eng::LogLevel::Warning).size(), 1u);
}

TEST_F(AdsTest, ASupportedPlatformInitialisesNothingInTheBase) {
    TestAdsManager& ads = Place();
    // On a supported platform the base leaves the work to the subclass: the flag stays false until
    // SetIsInitialized is called, and no fake is made.
    ads.Initialize();
    EXPECT_FALSE(ads.IsInitialized());
    EXPECT_EQ(ads.FakeAdsManager(), nullptr);
    EXPECT_EQ(initialisedRecords, 0);
    EXPECT_TRUE(eng::Object::FindObjectsOfType<TevFakeAdsManager>(true).empty());
}

class AdsElsewhereTest : public AdsTest {
protected:
    // The folder goes up through the base constructor because the engine is built there and takes
    // its asset directory at that point.
    AdsElsewhereTest() : AdsTest(kTestsDir / "fixtures") {}
};

TEST_F(AdsElsewhereTest, AnotherDirectoryIsWhereBothAssetsComeFrom) {
    TestAdsManager& ads = Place();
    ads.SetDirectory("Elsewhere/");
    ASSERT_NE(ads.Config(), nullptr);
    EXPECT_EQ(ads.Config()->Key(), "elsewhere-key");
    ASSERT_NE(ads.AdUnitIds(), nullptr);
    EXPECT_EQ(ads.AdUnitIds()->BannerAdUnitId(), "b");
    EXPECT_EQ(ads.AdUnitIds()->InterstitialAdUnitId(), "i");
    EXPECT_EQ(ads.AdUnitIds()->RewardedAdUnitId(), "r");

    TestAdsManager& testAds = Place();
    // A missing test file gives an error and a null, with no fall back to the ids b, i and r that
    // lie in the same folder.
    testAds.testAds = true;  // no test ids in that folder
    testAds.SetDirectory("Elsewhere/");
    EXPECT_EQ(testAds.AdUnitIds(), nullptr);
    EXPECT_EQ(Lines(eng::LogLevel::Error),
              std::vector<std::string>{"Could not find any 'TevAdUnitIds' file under 'Elsewhere/' path"});
}

// ---- the fake manager ----------------------------------------------------------

using FakeAdsTest = AdsTest;

// The flags are filled by position, so the order here, in Read and in the expected values must
// stay the same; swapping two bools would still compile.
struct Fields {
    bool hasException, isClicked, isClosed, isFailed, isLoaded, isOpened;
    bool operator==(const Fields&) const = default;
};
Fields Read(const tev::TevAdShowResult& r) {
    return {r.Exception() != nullptr, r.IsClicked(), r.IsClosed(), r.IsFailed(), r.IsLoaded(), r.IsOpened()};
}

TEST_F(FakeAdsTest, EveryShowCompletesAtOnceWithALoadedClosedAdvert) {
    // Placed directly, not looked up: a show before Initialize() gives the same results.
    auto& fake = eng::SceneObject::Create("Fake")->AddComponent<TevFakeAdsManager>();
    EXPECT_FALSE(fake.IsInitialized());
    const Fields loadedAndClosed{false, false, true, false, true, false};

    auto banner = fake.ShowBannerAdAsync();
    auto interstitial = fake.ShowInterstitialAdAsync();
    auto rewarded = fake.ShowRewardedAdAsync();
    // Fatal, because the results of all three tasks are dereferenced next.
    ASSERT_TRUE(banner.IsCompleted() && interstitial.IsCompleted() && rewarded.IsCompleted());
    EXPECT_EQ(Read(*banner.Result()), loadedAndClosed);
    EXPECT_EQ(Read(*interstitial.Result()), loadedAndClosed);
    EXPECT_EQ(Read(*rewarded.Result()), loadedAndClosed);
    EXPECT_TRUE(rewarded.Result()->IsReceivedReward());

    auto second = fake.ShowRewardedAdAsync();
    // The first task is still held, so its result is alive and a new one cannot have the same
    // address by chance.
    EXPECT_NE(second.Result(), rewarded.Result());  // a new result each call
    EXPECT_TRUE(second.Result()->IsReceivedReward());
    EXPECT_NE(fake.ShowBannerAdAsync().Result(), banner.Result());
    fake.HideBannerAd();
    EXPECT_TRUE(log->entries().empty());
    EXPECT_EQ(initialisedRecords, 0);
}

// Awaits a rewarded advert inside a routine.
class AdWatcher : public eng::Component {
public:
    // The manager is taken by reference and used inside a coroutine, so it must outlive the
    // routine.
    eng::Routine Watch(tev::ITevAdsManager& ads) {
        auto result = co_await ads.ShowRewardedAdAsync();
        rewarded = result->IsReceivedReward();
        resumedInFrame = eng::Time::frameCount();
    }
    bool rewarded = false;
    // The -1 matches no frame, so a routine that never resumed fails the comparison instead of
    // passing on frame 0.
    long long resumedInFrame = -1;
};

TEST_F(FakeAdsTest, AwaitingAShowResumesAtOnce) {
    auto& fake = eng::SceneObject::Create("Fake")->AddComponent<TevFakeAdsManager>();
    auto& watcher = eng::SceneObject::Create("Watcher")->AddComponent<AdWatcher>();
    watcher.StartRoutine(watcher.Watch(fake));
    // The routine finished inside StartRoutine: no frame has passed.
    EXPECT_TRUE(watcher.rewarded);
    EXPECT_EQ(watcher.resumedInFrame, eng::Time::frameCount());
}

TEST_F(FakeAdsTest, TheFirstLookupPublishesOneRecordAndALaterInitializeNone) {
    using FakeLookup = tev::TevGlobalSingletonBase<tev::ITevAdsManager, TevFakeAdsManager>;
    // The lookup goes by the interface, with the fake as the type behind it. This first call also
    // initialises the fake, which accounts for the single record; the explicit Initialize
    // afterwards finds the flag already true.
    tev::ITevAdsManager* fake = FakeLookup::Instance();
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(fake->IsInitialized());
    EXPECT_EQ(initialisedRecords, 1);
    fake->Initialize();
    EXPECT_EQ(initialisedRecords, 1);
    EXPECT_EQ(FakeLookup::Instance(), fake);
    // The fake keeps the base's platform answers and assets.
    EXPECT_TRUE(fake->IsSupportedPlatform());
    EXPECT_FALSE(fake->IsTestAdsEnabled());
    EXPECT_NE(fake->Config(), nullptr);
}

}  // namespace
}  // namespace monetest
