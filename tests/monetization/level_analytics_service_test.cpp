// The level analytics service: which records are reported, with which number,
// and what happens without collaborators or after teardown.
#include "monetization/level_analytics_service.h"
#include "foundation/message_bus.h"
#include "levelflow/level_events.h"
#include "levelflow/level_records.h"
#include "monetization/sdk_analytics.h"
#include "monetization_fixture.h"

namespace monetest {
namespace {

using tev::TevMessageBus;
using tuk::TukLevelEvents;

// Opens the service's protected parts for the tests.
class OpenLevelAnalyticsService : public tuk::TukLevelAnalyticsService {
public:
    using TukLevelAnalyticsService::Analytics;
    using TukLevelAnalyticsService::LevelInfoService;
};

// Tests call Boot first, which fills both pointers, then publish level records on the bus and read
// what reached the SDK through `analytics`.
class LevelAnalyticsServiceTest : public MonetizationTest {
protected:
    // The boot scene's part: the level info service, read by the level load
    // service at start, and the analytics service.
    void Boot() {
        levelInfo = tuk::TukLevelInfoService::Instance();
        ASSERT_NE(levelInfo, nullptr);
        // The info service has no level record until Construct has run, and without that record
        // the analytics service reports nothing.
        levelInfo->Construct({});
        service = &eng::SceneObject::Create("Services")->AddComponent<OpenLevelAnalyticsService>();
        // Runs the ready hooks. By the end of this frame the adapter has been initialised twice:
        // by the service's lookup, which creates it, and by its own ready hook.
        Step();
    }
    // Needs Boot to have run, as the level record is used without a null check.
    void SetFakeLevelIndex(int value) { levelInfo->LevelInfo()->FakeLevelIndex = value; }

    tuk::ITukLevelInfoService* levelInfo = nullptr;
    // Not owned: the pointer is good only until the end of the frame in which its object is
    // destroyed.
    OpenLevelAnalyticsService* service = nullptr;
};

TEST_F(LevelAnalyticsServiceTest, TheFirstLevelReportsStartThenSuccessAsLevel0AfterTwoInitialisations) {
    Boot();
    TevMessageBus::Publish(TukLevelEvents::OnStart{});
    TevMessageBus::Publish(TukLevelEvents::OnSuccess{});
    EXPECT_EQ(analytics->callNames(), (Names{"initialize", "initialize", "progressionEvent", "progressionEvent"}));
    EXPECT_EQ(analytics->progressions(), (Progressions{{1, "Level-0"}, {2, "Level-0"}}));
    // Its collaborators are the adapter's and the level info service's instances.
    EXPECT_EQ(service->Analytics(), tev::TevSdkAnalytics::Instance());
    EXPECT_EQ(service->LevelInfoService(), levelInfo);
}

// The number is looked up when a record arrives, not stored at start, so changing the index
// between two publishes changes the next report: 4 gives "Level-4", and 7 then gives "Level-7".
TEST_F(LevelAnalyticsServiceTest, OnlyStartSuccessAndFailAreReportedWithTheNumberReadOnDelivery) {
    Boot();
    analytics->Clear();
    SetFakeLevelIndex(4);
    TevMessageBus::Publish(TukLevelEvents::OnFail{});
    TevMessageBus::Publish(TukLevelEvents::OnEnd{});
    TevMessageBus::Publish(TukLevelEvents::OnRestart{});
    TevMessageBus::Publish(TukLevelEvents::OnUnLoad{});
    TevMessageBus::Publish(TukLevelEvents::OnLoad{});
    TevMessageBus::Publish(TukLevelEvents::OnStart{});
    SetFakeLevelIndex(7);  // after the list wrapped: the count goes on
    TevMessageBus::Publish(TukLevelEvents::OnLoadNext{});
    TevMessageBus::Publish(TukLevelEvents::OnStart{});
    TukLevelEvents::OnSuccess success;
    success.EffectsPlayerPosition = eng::Vector3(1, 2, 3);  // the record's own contents are not read
    TevMessageBus::Publish(success);
    EXPECT_EQ(analytics->progressions(),
              (Progressions{{3, "Level-4"}, {1, "Level-4"}, {1, "Level-7"}, {2, "Level-7"}}));
    // Counts every SDK call, so the five other kinds of record caused no call of any sort.
    EXPECT_EQ(analytics->calls().size(), 4u);
}

TEST_F(LevelAnalyticsServiceTest, AfterTeardownRecordsCauseNoReport) {
    Boot();
    analytics->Clear();
    // Destroy only asks for the teardown, which happens at the end of the frame. The record
    // published before Step is therefore still reported, and the three after it are not.
    eng::Object::Destroy(&service->sceneObject());
    TevMessageBus::Publish(TukLevelEvents::OnStart{});  // still alive until the end of the frame
    Step();
    TevMessageBus::Publish(TukLevelEvents::OnStart{});
    TevMessageBus::Publish(TukLevelEvents::OnFail{});
    TevMessageBus::Publish(TukLevelEvents::OnSuccess{});
    EXPECT_EQ(analytics->progressions(), (Progressions{{1, "Level-0"}}));
}

TEST_F(LevelAnalyticsServiceTest, ARecordWithACollaboratorMissingIsSkippedWithoutFailing) {
    Boot();
    analytics->Clear();
    // Counts deliveries to a subscriber that joined after the service, to show that a skipped
    // record still travels on to the others.
    int laterSubscriberGot = 0;
    auto later = TevMessageBus::OnEvent<TukLevelEvents::OnStart>().Subscribe(
        [&](const TukLevelEvents::OnStart&) { ++laterSubscriberGot; });

    struct Case {
        const char* name;
        tev::TevDeps deps;
    };
    tev::ITevAnalytics* adapter = tev::TevSdkAnalytics::Instance();
    // The order in the list matters: analytics comes first, level info second.
    const Case cases[] = {
        {"no analytics", {nullptr, levelInfo}},
        {"no level info", {adapter, nullptr}},
        {"neither", {nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the collaborators the service found at start, nulls included; it does not look
        // them up again.
        service->Construct(c.deps);
        EXPECT_NO_THROW(TevMessageBus::Publish(TukLevelEvents::OnStart{}));
        EXPECT_NO_THROW(TevMessageBus::Publish(TukLevelEvents::OnFail{}));
        EXPECT_NO_THROW(TevMessageBus::Publish(TukLevelEvents::OnSuccess{}));
    }
    // One OnStart for each of the three cases.
    EXPECT_EQ(laterSubscriberGot, 3);
    EXPECT_EQ(analytics->calls().size(), 0u);

    // A level info service without its record yet, then one that is gone.
    auto& unread = eng::SceneObject::Create("Unread")->AddComponent<tuk::TukLevelInfoService>();
    service->Construct({adapter, &unread});
    TevMessageBus::Publish(TukLevelEvents::OnStart{});
    service->Construct({adapter, levelInfo});
    // The interface is not itself a component, so a cast across to Component is needed to reach
    // the object.
    eng::Object::Destroy(&dynamic_cast<eng::Component*>(levelInfo)->sceneObject());
    Step();
    // The service reports a destroyed collaborator as null instead of handing out the old pointer.
    EXPECT_EQ(service->LevelInfoService(), nullptr);
    TevMessageBus::Publish(TukLevelEvents::OnStart{});
    EXPECT_EQ(analytics->calls().size(), 0u);
    // Covers errors that are caught and logged during delivery, which EXPECT_NO_THROW would not
    // see.
    EXPECT_EQ(log->Count(eng::LogLevel::Exception), 0u) << LogText();
}

// Each position accepts only its own kind. {info, info} fails on the first place and {adapter,
// adapter} on the second, while a list of one entry runs out before level info is read.
TEST_F(LevelAnalyticsServiceTest, ConstructChecksTheKindsOfItsCollaborators) {
    auto& bare = eng::SceneObject::Create("Bare")->AddComponent<OpenLevelAnalyticsService>();
    tuk::ITukLevelInfoService* info = tuk::TukLevelInfoService::Instance();
    tev::ITevAnalytics* adapter = tev::TevSdkAnalytics::Instance();
    EXPECT_THROW(bare.Construct({info, info}), tev::InvalidCastException);
    EXPECT_THROW(bare.Construct({adapter, adapter}), tev::InvalidCastException);
    EXPECT_THROW(bare.Construct({adapter}), tev::IndexOutOfRangeException);
    EXPECT_NO_THROW(bare.Construct({adapter, info}));
    EXPECT_EQ(bare.Analytics(), adapter);
    EXPECT_EQ(bare.LevelInfoService(), info);
    // Null passes the kind check in both places and clears the collaborators set just before;
    // Analytics() then stays null and does not fall back to the shared instance.
    EXPECT_NO_THROW(bare.Construct({nullptr, nullptr}));
    EXPECT_EQ(bare.Analytics(), nullptr);
}

}  // namespace
}  // namespace monetest
