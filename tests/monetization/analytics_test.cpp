// The analytics contract, its base and the SDK adapter: the code tables, the
// "Level-" texts, virtual routing, user ids and the initialisations at start.
#include <climits>
#include <limits>

#include "engine/data/registry.h"
#include "monetization/sdk_analytics.h"
#include "monetization_fixture.h"

namespace monetest {
namespace {

using tev::TevAdAction;
using tev::TevAdError;
using tev::TevAdType;
using tev::TevAnalyticsProgressionStatus;
using tev::TevSdkAnalytics;

// Turns raw ints into enum values, including ones that name no member, such as 7 or INT_MIN, so
// the tests can feed the adapter input outside its tables.
template <class E>
E Cast(int value) {
    return static_cast<E>(value);
}

// The tests drive the adapter and then read the fixture's `analytics`, which lists the SDK calls
// in the order they were made. Step runs frames, and the first one brings a placed adapter to its
// ready hook.
class AnalyticsTest : public MonetizationTest {
protected:
    // An adapter placed on an object (created, not yet ready).
    TevSdkAnalytics& PlaceAdapter() { return eng::SceneObject::Create("Analytics")->AddComponent<TevSdkAnalytics>(); }
};

// The name lists are compared in order, so inserting, renaming or swapping a member fails here.
// The casts pin the last value of three of the enums: Banner is the fifth name, so counting from 0
// it must be 4.
TEST(AnalyticsEnums, MemberNamesAndValuesAreTheContract) {
    EXPECT_EQ(eng::EnumMemberNames<TevAnalyticsProgressionStatus>(), (Names{"Undefined", "Start", "Success", "Fail"}));
    EXPECT_EQ(eng::EnumMemberNames<TevAdAction>(), (Names{"Undefined", "Loaded", "Show", "Error"}));
    EXPECT_EQ(eng::EnumMemberNames<TevAdType>(),
              (Names{"Undefined", "Video", "RewardedVideo", "Interstitial", "Banner"}));
    EXPECT_EQ(eng::EnumMemberNames<TevAdError>(), (Names{"Undefined", "Unknown", "Offline", "NoFill", "InternalError",
                                                         "InvalidRequest", "UnableToPrecache"}));
    EXPECT_EQ(static_cast<int>(TevAdType::Banner), 4);
    EXPECT_EQ(static_cast<int>(TevAdError::UnableToPrecache), 6);
    EXPECT_EQ(static_cast<int>(TevAnalyticsProgressionStatus::Fail), 3);
}

// Each number is cast to both enums, so one row checks two separate tables in a single call.
TEST_F(AnalyticsTest, AdActionsAndTypesBecomeTheSdksCodes) {
    TevSdkAnalytics& adapter = PlaceAdapter();
    struct Case {
        int value;
        int action;  // SDK code of the value as a TevAdAction
        int type;    // ... as a TevAdType
    };
    // The contract's values are not the SDK's codes, so a plain cast would fail: Loaded is 1 but
    // goes out as 6, and Interstitial is 3 but goes out as 4. A value without a member becomes 0
    // in both tables.
    const Case cases[] = {
        {0, 0, 0},  // Undefined
        {1, 6, 1},  // Loaded -> loaded; Video -> video
        {2, 2, 2},  // Show -> show; RewardedVideo -> rewarded video
        {3, 3, 4},  // Error -> failed show; Interstitial -> interstitial
        {4, 0, 6},  // (no action 4); Banner -> banner
        {5, 0, 0},  // past the members
        {7, 0, 0}, {-1, 0, 0}, {INT_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Drops the previous row's event, so that calls()[0] below belongs to this row.
        analytics->Clear();
        adapter.NewAdEvent(Cast<TevAdAction>(c.value), Cast<TevAdType>(c.value), "provider", "placement");
        // Must stop the test on failure, because calls()[0] does not exist when nothing was
        // forwarded.
        ASSERT_EQ(analytics->calls().size(), 1u);
        const auto& call = analytics->calls()[0];
        EXPECT_EQ(call["call"], "adEvent");
        EXPECT_EQ(call["action"], c.action);
        EXPECT_EQ(call["type"], c.type);
        EXPECT_EQ(call["adSdkName"], "provider");
        EXPECT_EQ(call["placement"], "placement");
        // The overload without an error leaves the key out altogether rather than sending 0.
        EXPECT_FALSE(call.contains("noAdReason"));
    }
}

// Unlike the action and type codes, these values pass through unchanged while they name a member,
// and become 0 otherwise.
TEST_F(AnalyticsTest, NoAdReasonsAndProgressionStatusesKeepTheirValuesInRange) {
    TevSdkAnalytics& adapter = PlaceAdapter();
    for (int value : {-1, 0, 1, 2, 3, 4, 5, 6, 7, INT_MAX}) {
        SCOPED_TRACE(value);
        analytics->Clear();
        adapter.NewAdEvent(TevAdAction::Error, TevAdType::Interstitial, "p", "q", Cast<TevAdError>(value));
        adapter.NewProgressionEvent(Cast<TevAnalyticsProgressionStatus>(value), "Level-3");
        adapter.NewProgressionEvent(Cast<TevAnalyticsProgressionStatus>(value), "Level-3", 250);
        ASSERT_EQ(analytics->calls().size(), 3u);
        // The two enums end at different values, so the same number can be valid for one only: 5
        // gives reason 5 but status 0, while 7 and INT_MAX give 0 for both.
        const int reason = value >= 1 && value <= 6 ? value : 0;
        const int status = value >= 1 && value <= 3 ? value : 0;
        EXPECT_EQ(analytics->calls()[0]["action"], 3);
        EXPECT_EQ(analytics->calls()[0]["type"], 4);
        EXPECT_EQ(analytics->calls()[0]["noAdReason"], reason);
        // Comparing the whole object also proves that the form without a score sends no "score"
        // key.
        EXPECT_EQ(analytics->calls()[1], eng::Json::parse(R"({"call":"progressionEvent","status":)" +
                                                          std::to_string(status) + R"(,"progression01":"Level-3"})"));
        EXPECT_EQ(analytics->calls()[2]["status"], status);
        EXPECT_EQ(analytics->calls()[2]["score"], 250);
    }
}

// An empty event id is still sent, and the form without a value has no "value" key. The sample
// -0.5 has an exact binary form, so widening the float for the JSON comparison cannot change it.
TEST_F(AnalyticsTest, DesignEventsPassTheirArgumentsUnchanged) {
    TevSdkAnalytics& adapter = PlaceAdapter();
    adapter.NewDesignEvent("");
    adapter.NewDesignEvent("shop:open", -0.5f);
    ASSERT_EQ(analytics->calls().size(), 2u);
    EXPECT_EQ(analytics->calls()[0], eng::Json::parse(R"({"call":"designEvent","eventId":""})"));
    EXPECT_EQ(analytics->calls()[1], eng::Json::parse(R"({"call":"designEvent","eventId":"shop:open","value":-0.5})"));
}

// The number forms put "Level-" before the plain decimal number, with no padding, clamping or
// check of the sign, so -1 reads "Level--1". The text form is passed on without the prefix.
TEST_F(AnalyticsTest, LevelReportsAreProgressionEventsNamedAfterTheLevelNumber) {
    TevSdkAnalytics& adapter = PlaceAdapter();
    tev::ITevAnalytics& contract = adapter;
    contract.LevelStart(0);
    contract.LevelFail(12);
    contract.LevelSuccess(-1);
    contract.LevelStart(1000000);
    // The smallest int32 has no positive counterpart, so formatting that negated the number first
    // would overflow here.
    contract.LevelFail(std::numeric_limits<std::int32_t>::min());
    contract.LevelSuccess("Bonus-Round");
    EXPECT_EQ(analytics->progressions(), (Progressions{{1, "Level-0"},
                                                       {3, "Level-12"},
                                                       {2, "Level--1"},
                                                       {1, "Level-1000000"},
                                                       {3, "Level--2147483648"},
                                                       {2, "Bonus-Round"}}));
    EXPECT_EQ(analytics->calls().size(), 6u);  // nothing but the events
}

// An implementation that renames its level starts: the number form must reach
// the override, and the other reports must stay as they are.
class RenamingAnalytics : public tev::TevAnalyticsBase<RenamingAnalytics> {
public:
    using TevAnalyticsBase::LevelStart;
    // The qualified call is needed: an unqualified one would choose this override again and
    // recurse without end.
    void LevelStart(const std::string& progression) override { TevAnalyticsBase::LevelStart("World1/" + progression); }

    // Counts the call, then lets the base do the work that makes IsInitialized() true.
    void Initialize() override {
        ++starts;
        TevAnalyticsBase::Initialize();
    }
    // Notes the id before handing it on, since the move on the last line may leave `value` empty
    // of its text. A null id is written as "<null>" to tell it from an empty one.
    void SetUserId(std::optional<std::string> value) override {
        userIdsSet.push_back(value.value_or("<null>"));
        TevAnalyticsBase::SetUserId(std::move(value));
    }

    void NewAdEvent(tev::TevAdAction, tev::TevAdType, const std::string&, const std::string&) override {}
    void NewAdEvent(tev::TevAdAction, tev::TevAdType, const std::string&, const std::string&,
                    tev::TevAdError) override {}
    void NewDesignEvent(const std::string&) override {}
    void NewDesignEvent(const std::string&, float) override {}
    // Of the event methods only this one records anything; the status is kept as an int so that
    // the pairs compare directly with Progressions.
    void NewProgressionEvent(tev::TevAnalyticsProgressionStatus status, const std::string& progression) override {
        events.emplace_back(static_cast<int>(status), progression);
    }
    void NewProgressionEvent(tev::TevAnalyticsProgressionStatus, const std::string&, std::int32_t) override {}

    Progressions events;
    int starts = 0;
    std::vector<std::string> userIdsSet;
};

// LevelStart(5) builds "Level-5" and calls the text form, which is the override here. That adds
// "World1/" and goes through the base to NewProgressionEvent. LevelFail has no override, so its
// text stays "Level-5".
TEST_F(AnalyticsTest, EveryStepOfALevelReportIsAVirtualCall) {
    auto& impl = eng::SceneObject::Create()->AddComponent<RenamingAnalytics>();
    tev::ITevAnalytics& contract = impl;
    contract.LevelStart(5);
    contract.LevelFail(5);
    EXPECT_EQ(impl.events, (Progressions{{1, "World1/Level-5"}, {3, "Level-5"}}));
}

// Initialize(userId) sets the id only when it has text, then calls the plain Initialize() in every
// case.
TEST_F(AnalyticsTest, InitializeWithAnEmptyOrNullUserIdKeepsTheIdAndStillInitializes) {
    auto& impl = eng::SceneObject::Create()->AddComponent<RenamingAnalytics>();
    tev::ITevAnalytics& contract = impl;
    EXPECT_EQ(contract.UserId(), std::nullopt);
    contract.Initialize(std::string("u1"));
    EXPECT_EQ(contract.UserId(), "u1");
    EXPECT_EQ(impl.userIdsSet, (std::vector<std::string>{"u1"}));  // through the overridable setter
    contract.Initialize("");
    contract.Initialize(std::nullopt);
    EXPECT_EQ(contract.UserId(), "u1");
    // Still one entry, so the setter was not called at all for the empty and null ids, not even
    // with the old id.
    EXPECT_EQ(impl.userIdsSet.size(), 1u);
    // One start for each of the three Initialize(userId) calls above.
    EXPECT_EQ(impl.starts, 3);
    EXPECT_TRUE(contract.IsInitialized());
}

TEST_F(AnalyticsTest, TheAdapterForwardsUserIdsEmptyOnesIncluded) {
    TevSdkAnalytics& adapter = PlaceAdapter();
    adapter.Initialize(std::string("player-9"));
    // The id must reach the SDK before the initialisation does, so the order of the two names
    // matters.
    EXPECT_EQ(analytics->callNames(), (Names{"setCustomUserId", "initialize"}));
    EXPECT_EQ(analytics->calls()[0]["userId"], "player-9");
    analytics->Clear();

    adapter.Initialize("");
    EXPECT_EQ(analytics->callNames(), (Names{"initialize"}));
    EXPECT_EQ(adapter.UserId(), "player-9");
    analytics->Clear();

    // Only Initialize(userId) skips an empty id: the setter passes it on.
    adapter.SetUserId("");
    // An optional without a value does not equal "", so this also shows that the empty id is
    // stored as a real value.
    EXPECT_EQ(adapter.UserId(), "");
    ASSERT_EQ(analytics->callNames(), (Names{"setCustomUserId"}));
    EXPECT_EQ(analytics->calls()[0]["userId"], "");
}

TEST_F(AnalyticsTest, ALookupBeforeTheAdapterIsReadyInitializesItTwice) {
    // The level analytics service's case: the lookup creates the adapter.
    tev::ITevAnalytics* found = TevSdkAnalytics::Instance();
    ASSERT_NE(found, nullptr);
    // No frame has run yet: the lookup itself initialised the adapter it made.
    EXPECT_TRUE(found->IsInitialized());
    EXPECT_EQ(analytics->Count("initialize"), 1u);
    Step();  // OnReady initialises again, whatever the state
    EXPECT_EQ(analytics->callNames(), (Names{"initialize", "initialize"}));
    // Further frames add nothing, because the ready hook runs once per adapter.
    Step(3);
    EXPECT_EQ(analytics->Count("initialize"), 2u);
    EXPECT_EQ(TevSdkAnalytics::Instance(), found);
    // The created object is named after the type and survives scene loads.
    auto* object = &dynamic_cast<TevSdkAnalytics*>(found)->sceneObject();
    EXPECT_EQ(object->name(), "TevSdkAnalytics");
    EXPECT_EQ(object->scene(), eng::Engine::Current().survivors());
}

// The counterpart of the test above: here the ready hook comes first, and the later lookup finds
// an initialised adapter and leaves it alone, so the SDK sees one call instead of two.
TEST_F(AnalyticsTest, AnAdapterReadyBeforeItsLookupIsInitializedOnce) {
    TevSdkAnalytics& placed = PlaceAdapter();
    EXPECT_FALSE(placed.IsInitialized());
    EXPECT_EQ(analytics->calls().size(), 0u);  // nothing before it is ready
    Step();
    EXPECT_TRUE(placed.IsInitialized());
    EXPECT_EQ(TevSdkAnalytics::Instance(), static_cast<tev::ITevAnalytics*>(&placed));
    EXPECT_EQ(analytics->callNames(), (Names{"initialize"}));
}

TEST_F(AnalyticsTest, WithoutAutoInitialisationOnReadyLeavesItUninitialized) {
    eng::Json scene = eng::Json::parse(R"({"objects": [{"name": "Analytics",
        "components": [{"type": "TevSdkAnalytics", "isAutoInitialized": false}]}]})");
    eng::SceneObject::Create("Ground");  // objects made in code open the active scene
    eng::SceneData* data = engine.activeScene();
    ASSERT_NE(data, nullptr);
    std::string error;
    {
        // The hooks of the loaded objects wait until this batch goes out of scope, so they run
        // once the whole scene has been built.
        eng::Engine::HookBatch batch(engine);
        ASSERT_TRUE(eng::LoadSceneJson(scene, "inline", *data, error)) << error;
    }
    // Searched by type rather than through Instance(), since a lookup would initialise the adapter
    // and spoil the checks that follow.
    auto found = eng::Object::FindObjectsOfType<TevSdkAnalytics>(true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0]->IsAutoInitialized());
    Step(2);
    EXPECT_FALSE(found[0]->IsInitialized());
    EXPECT_EQ(analytics->calls().size(), 0u);
    // A lookup still initialises it.
    EXPECT_TRUE(TevSdkAnalytics::Instance()->IsInitialized());
    // Exactly one call: the ready hook made none, so this one comes from the lookup.
    EXPECT_EQ(analytics->callNames(), (Names{"initialize"}));
}

// An early event is neither held back nor dropped, and it does not trigger an initialisation: the
// SDK receives it ahead of "initialize".
TEST_F(AnalyticsTest, EventsBeforeTheFirstInitialisationAreForwardedAsTheyCome) {
    TevSdkAnalytics& adapter = PlaceAdapter();
    adapter.LevelStart(0);
    Step();
    EXPECT_EQ(analytics->callNames(), (Names{"progressionEvent", "initialize"}));
}

}  // namespace
}  // namespace monetest
