// The level catalogue, loading, next level and restart, and the
// end-of-level listener.
#include <gtest/gtest.h>

#include <stdexcept>

#include "levelflow_fixture.h"

namespace levelflow_test {
namespace {

using E = tuk::TukLevelEvents;

// Runs the level load service and its listener against made-up build lists and judges them by the
// stored record, the active scene, the captured log and the bus recorder. Most tests write
// preferences first, then call StartFlow, then publish a record or call the service and step a few
// frames. That order matters, because start-up already reads the stored record. Table tests call
// NewEngine for each row, which also empties the preferences, so a row has to store its record
// after that call.
class LevelLoadTest : public LevelFlowFixture {};

// Builds the catalogue of a build list without starting the flow.
std::vector<tuk::TukLevelScene> CatalogueOf(LevelFlowFixture& f, ProbeLoadService*& service) {
    // The object belongs to the current engine, so the service pointer handed back must not be
    // used after the next NewEngine.
    eng::SceneObject* o = eng::SceneObject::Create("LevelFlow");
    service = &o->AddComponent<ProbeLoadService>();
    // Construct is called by hand and no frame is stepped, so the catalogue can be inspected
    // without a level being loaded.
    service->Construct({tuk::TukLevelInfoService::Instance()});
    std::vector<tuk::TukLevelScene> out;
    // Entries are copied by value, which keeps the result independent of the service's own shared
    // entries.
    for (const auto& entry : service->LevelScenes()) out.push_back(*entry);
    (void)f;
    return out;
}

TEST_F(LevelLoadTest, TheCatalogueTakesLevelAndTutorialScenesFromTheBuildList) {
    struct Entry {
        std::string name;
        int levelIndex;
        bool tutorial;
        // Counts every scene of the build list, with Boot as 0. Names left out of the catalogue
        // still use up a number: MyTutorialLevel08 is the second entry but has build index 5.
        int buildIndex;
    };
    struct Case {
        std::vector<std::string> build;
        std::vector<Entry> expected;
        // Also true for an empty catalogue, as the last row shows, so code that relies on this
        // answer has to treat "no levels" separately.
        bool allTutorial;
    };
    // The second row holds the near misses: "Level" has no digits, "Level3x" has a letter after
    // them, "level4" differs in case and "Level 5" has a space before the digit. "08" is read as
    // decimal 8.
    const Case cases[] = {
        {{"Boot", "Level0", "TutorialLevel1", "Level2"},
         {{"Level0", 0, false, 1}, {"TutorialLevel1", 1, true, 2}, {"Level2", 2, false, 3}},
         false},
        // The marker may stand anywhere in the name as long as only digits follow it.
        {{"Boot", "BossLevel7", "Level", "Level3x", "level4", "MyTutorialLevel08", "Level 5"},
         {{"BossLevel7", 7, false, 1}, {"MyTutorialLevel08", 8, true, 5}},
         false},
        {{"Boot", "TutorialLevel0", "TutorialLevel1"},
         {{"TutorialLevel0", 0, true, 1}, {"TutorialLevel1", 1, true, 2}},
         true},
        {{"Boot", "Menu"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build[1]);
        NewEngine();
        UseBuildList(c.build);
        ProbeLoadService* service = nullptr;
        const auto catalogue = CatalogueOf(*this, service);
        // Stops the test on a size mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(catalogue.size(), c.expected.size());
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            EXPECT_EQ(catalogue[i].Name, c.expected[i].name);
            EXPECT_EQ(catalogue[i].LevelIndex, c.expected[i].levelIndex);
            EXPECT_EQ(catalogue[i].IsTutorial, c.expected[i].tutorial);
            EXPECT_EQ(catalogue[i].BuildIndex, c.expected[i].buildIndex);
            EXPECT_EQ(catalogue[i].Path, "Scenes/" + c.expected[i].name + ".json");
        }
        EXPECT_EQ(service->IsAllTutorialLevelScenes(), c.allTutorial);
    }
}

TEST_F(LevelLoadTest, ALevelNumberTooLargeForAnIntegerFailsTheCatalogue) {
    // 99999999999 is above 2147483647, the largest 32-bit int. The valid Level0 before it does not
    // rescue the catalogue: the error leaves Construct instead of the scene being dropped.
    UseBuildList({"Boot", "Level0", "Level99999999999"});
    auto& service = eng::SceneObject::Create("LevelFlow")->AddComponent<ProbeLoadService>();
    EXPECT_THROW(service.Construct({tuk::TukLevelInfoService::Instance()}), std::out_of_range);
}

TEST_F(LevelLoadTest, StartUpLoadsTheStoredLevelAndLeavesItsRecordAlone) {
    // The two numbers differ on purpose: 2 selects the scene, while 12 is only the running count
    // and matches no scene in the list.
    eng::Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":2,"FakeLevelIndex":12})");
    StartFlow({"Boot", "Level0", "Level1", "Level2"});
    EXPECT_EQ(ActiveSceneName(), "Level2");
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":2,"FakeLevelIndex":12})");
    // One record only, because the boot scene is not a catalogue entry and its own load is not
    // announced.
    ASSERT_EQ(recorder->loaded.size(), 1u);
    EXPECT_EQ(recorder->loaded[0]->Name, "Level2");
}

TEST_F(LevelLoadTest, AStoredLevelTheBuildNoLongerHasFallsBackToTheFirstLevel) {
    eng::Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":9,"FakeLevelIndex":3})");
    StartFlow({"Boot", "Level0", "Level1"});
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error,
                              "Couldn't load level at index '9' because of not found in level scenes indexes"));
    EXPECT_EQ(ActiveSceneName(), "Level0");
    // The fallback corrects the saved index from 9 to 0 but keeps the count at 3, so the player's
    // progress number survives.
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":0,"FakeLevelIndex":3})");
}

// An empty catalogue has its own message, "build settings" instead of "level scenes indexes", and
// unlike the fallback above it leaves the stored index alone.
TEST_F(LevelLoadTest, WithoutLevelScenesNothingLoads) {
    eng::Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":1,"FakeLevelIndex":1})");
    StartFlow({"Boot", "Menu"});
    Step(3);
    EXPECT_TRUE(
        log->Contains(eng::LogLevel::Error, "Couldn't load level at index '1' because of not found in build settings"));
    EXPECT_EQ(ActiveSceneName(), "Boot");
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":1,"FakeLevelIndex":1})");
    EXPECT_TRUE(recorder->records.empty());
}

TEST_F(LevelLoadTest, WithoutALevelInfoServiceTheFlowReportsAndLoadsNothing) {
    // A level info service that is gone before anybody looked it up: the
    // lookup then yields nothing.
    eng::SceneObject* early = eng::SceneObject::Create("Early");
    early->AddComponent<tuk::TukLevelInfoService>();
    eng::Object::Destroy(early);
    // The frame lets the destruction take effect before StartFlow causes the service to be looked
    // up.
    Step();
    auto& service = StartFlow({"Boot", "Level0"});
    Step(2);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "Instance is already destroyed. Returning null."));
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "no level info service"));
    EXPECT_EQ(ActiveSceneName(), "Boot");
    EXPECT_NO_THROW(service.LoadNextLevel());
    // The call to LoadNextLevel must not create a record either, as there is no service to hold
    // one.
    EXPECT_FALSE(eng::Preferences::HasKey("LevelInfo"));
}

TEST_F(LevelLoadTest, LoadingAnUnknownLevelLogsAndKeepsTheScene) {
    auto& service = StartFlow({"Boot", "Level0", "Level1"});
    // Drops start-up messages, so the error checked below can only come from LoadLevel(5).
    log->Clear();
    // A direct request for a missing level has no fallback to the first one, in contrast to
    // start-up with a stale record.
    service.LoadLevel(5);
    Step(3);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error,
                              "Couldn't load level at index '5' because of not found in level scenes indexes"));
    EXPECT_EQ(ActiveSceneName(), "Level0");
}

TEST_F(LevelLoadTest, NextLevelAdvancesWrapsAndStepsOverTutorialsAfterTheFirstPass) {
    struct Case {
        int current, fake;
        bool skip;
        std::string saved;
        std::string loaded;
    };
    // Entries 0 to 4, entry 0 a tutorial.
    const Case cases[] = {
        {4, 4, true, R"({"CurrentLevelIndex":1,"FakeLevelIndex":5})", "Level1"},
        {4, 2, true, R"({"CurrentLevelIndex":0,"FakeLevelIndex":3})", "TutorialLevel0"},
        {4, 9, false, R"({"CurrentLevelIndex":0,"FakeLevelIndex":10})", "TutorialLevel0"},
        {1, 1, true, R"({"CurrentLevelIndex":2,"FakeLevelIndex":2})", "Level2"},
        {3, 20, true, R"({"CurrentLevelIndex":4,"FakeLevelIndex":21})", "Level4"},
        // The count stops at the top of its range instead of wrapping negative.
        {2, 2147483646, true, R"({"CurrentLevelIndex":3,"FakeLevelIndex":2147483647})", "Level3"},
        {2, 2147483647, true, R"({"CurrentLevelIndex":3,"FakeLevelIndex":2147483647})", "Level3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        NewEngine();
        eng::Preferences::SetString("LevelInfo", "{\"CurrentLevelIndex\":" + std::to_string(c.current) +
                                                     ",\"FakeLevelIndex\":" + std::to_string(c.fake) + "}");
        StartFlow({"Boot", "TutorialLevel0", "Level1", "Level2", "Level3", "Level4"}, c.skip);
        // The listener turns this record into the call to LoadNextLevel within the publish, which
        // is why the saved text can be checked before any frame is stepped.
        tev::TevMessageBus::Publish(E::OnLoadNext{});
        EXPECT_EQ(Stored("LevelInfo"), c.saved);  // saved before the load starts
        Step(2);
        EXPECT_EQ(ActiveSceneName(), c.loaded);
    }
}

TEST_F(LevelLoadTest, IncreasingTheLevelIndexWrapsToTheFirstEntryAtOrPastTheEnd) {
    struct Case {
        std::vector<std::string> build;
        int from;
        int to;
        // The expected return value: true for a plain step forward, false when the index was sent
        // back to the first entry, be it from the end or from a value out of range such as -6.
        bool advanced;
    };
    const Case cases[] = {
        {{"Boot", "Level0", "Level1", "Level2"}, 1, 2, true},
        {{"Boot", "Level0", "Level1", "Level2"}, 2, 0, false},
        {{"Boot", "Level0", "Level1", "Level2"}, 7, 0, false},  // past the end
        {{"Boot", "Level0", "Level1", "Level2"}, -6, 0, false},
        {{"Boot", "Level3"}, 3, 3, false},  // wraps to the first entry's number
        {{"Boot"}, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        NewEngine();
        UseBuildList(c.build);
        ProbeLoadService* service = nullptr;
        // Called for the service it sets up; the returned copy of the catalogue is not needed
        // here.
        CatalogueOf(*this, service);
        // This is the record the load service itself works on, so setting the index here is enough
        // and nothing has to go through the preferences.
        auto record = tuk::TukLevelInfoService::Instance()->LevelInfo();
        record->CurrentLevelIndex = c.from;
        EXPECT_EQ(service->IncreaseCurrentLevelIndex(), c.advanced);
        EXPECT_EQ(record->CurrentLevelIndex, c.to);
    }
}

TEST_F(LevelLoadTest, SkippingWhenEveryLevelIsATutorialFailsWithoutSavingOrLoading) {
    const std::string stored = R"({"CurrentLevelIndex":1,"FakeLevelIndex":5})";
    eng::Preferences::SetString("LevelInfo", stored);
    auto& service = StartFlow({"Boot", "TutorialLevel0", "TutorialLevel1"});
    // The auto-save writes the record in memory at shutdown. With it present, a half-advanced
    // record left behind by the failed call would show up in the preferences at the end of the
    // test.
    eng::SceneObject* autoSave = eng::SceneObject::Create("AutoSave");
    eng::Object::DontDestroyOnLoad(autoSave);
    autoSave->AddComponent<tuk::TukAutoSaveService>();
    Step();
    ASSERT_EQ(ActiveSceneName(), "TutorialLevel1");
    try {
        // Skipping is on by default in StartFlow, and a count of 5 is well past the two entries,
        // so the service looks for a level that is no tutorial and finds none.
        service.LoadNextLevel();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "All levels is tutorial and you're trying to skip.");
    }
    EXPECT_EQ(Stored("LevelInfo"), stored);
    // The record in memory is as it was, so the auto-save at quit stores nothing new.
    const auto record = tuk::TukLevelInfoService::Instance()->LevelInfo();
    EXPECT_EQ(record->CurrentLevelIndex, 1);
    EXPECT_EQ(record->FakeLevelIndex, 5);
    // A reload of the same level would keep the scene name, so only the handle can show that
    // nothing was loaded.
    const int handle = eng::SceneManager::GetActiveScene().handle();
    Step(3);
    EXPECT_EQ(eng::SceneManager::GetActiveScene().handle(), handle);
    engine->Shutdown();
    EXPECT_EQ(Stored("LevelInfo"), stored);
}

TEST_F(LevelLoadTest, ACatalogueWithAGapInItsNumbersIsReportedOnce) {
    struct Case {
        std::vector<std::string> build;
        std::string reported;  // empty: no report
    };
    // The entry at position i is expected to carry the number i, tutorials included. In the second
    // and third rows both entries are out of place, yet only the first is reported.
    const Case cases[] = {
        {{"Boot", "Level0", "Level2"},
         "level scene 'Level2' (build index 2) carries the number 2 where the level "
         "numbers expect 1"},
        {{"Boot", "Level1", "Level2"},
         "level scene 'Level1' (build index 1) carries the number 1 where the level "
         "numbers expect 0"},
        {{"Boot", "Level1", "Level0"},
         "level scene 'Level1' (build index 1) carries the number 1 where the level "
         "numbers expect 0"},
        {{"Boot", "Level0", "TutorialLevel1", "Level2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build[1] + " " + c.build[2]);
        NewEngine();
        // The log capture belongs to the fixture and outlives NewEngine, so without this the
        // reports of earlier rows would be counted again.
        log->Clear();
        StartFlow(c.build);
        Step(3);
        if (c.reported.empty()) {
            EXPECT_FALSE(log->Contains("without gaps"));
            continue;
        }
        std::size_t reports = 0;
        for (const eng::LogEntry& e : log->entries())
            if (e.level == eng::LogLevel::Error && e.message.find("without gaps") != std::string::npos) {
                ++reports;
                EXPECT_NE(e.message.find(c.reported), std::string::npos) << e.message;
            }
        EXPECT_EQ(reports, 1u);
    }
}

// An empty catalogue counts as all tutorials, yet this call must not end in the skip error. The
// count still goes from 0 to 1 and is saved, while the index stays 0.
TEST_F(LevelLoadTest, NextLevelWithAnEmptyCatalogueReadsNothingOutsideIt) {
    auto& service = StartFlow({"Boot", "Menu"});
    EXPECT_NO_THROW(service.LoadNextLevel());
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":0,"FakeLevelIndex":1})");
    EXPECT_TRUE(log->Contains("because of not found in build settings"));
}

TEST_F(LevelLoadTest, RestartReloadsTheCurrentLevelWithTheRecordUnchanged) {
    eng::Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":1,"FakeLevelIndex":4})");
    StartFlow({"Boot", "Level0", "Level1"});
    const int handle = eng::SceneManager::GetActiveScene().handle();
    // Removes the OnLoad of start-up, so the list compared at the end holds the restart alone: the
    // request, then the unload, then the load.
    recorder->Clear();
    tev::TevMessageBus::Publish(E::OnRestart{});  // as the in-game restart button does, during play
    Step(2);
    EXPECT_EQ(ActiveSceneName(), "Level1");
    EXPECT_NE(eng::SceneManager::GetActiveScene().handle(), handle);
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":1,"FakeLevelIndex":4})");
    EXPECT_EQ(recorder->records, (std::vector<std::string>{"OnRestart", "OnUnLoad", "OnLoad"}));
}

TEST_F(LevelLoadTest, SceneChangesOfCatalogueScenesBecomeLoadAndUnloadRecords) {
    auto& service = StartFlow({"Boot", "Level0", "Level1"});
    // A reference into the service, used to the end of the test, so it relies on the service
    // outliving the scene changes below.
    const auto& catalogue = service.LevelScenes();
    ASSERT_EQ(recorder->loaded.size(), 1u);
    EXPECT_EQ(recorder->loaded[0], catalogue[0]);  // the catalogue's own entry

    recorder->Clear();
    service.LoadLevel(1);
    Step(2);
    EXPECT_EQ(recorder->records, (std::vector<std::string>{"OnUnLoad", "OnLoad"}));
    // Compares shared pointers, so an equal copy of the entry would not pass.
    EXPECT_EQ(recorder->unloaded[0], catalogue[0]);
    EXPECT_EQ(recorder->loaded[0], catalogue[1]);

    recorder->Clear();
    eng::SceneManager::LoadScene(0);  // the boot scene is not in the catalogue
    Step();
    EXPECT_EQ(ActiveSceneName(), "Boot");
    EXPECT_EQ(recorder->records, (std::vector<std::string>{"OnUnLoad"}));
    EXPECT_EQ(recorder->unloaded[0], catalogue[1]);
}

TEST_F(LevelLoadTest, EndOfLevelIsPublishedInsideTheSuccessOrFailDelivery) {
    StartFlow({"Boot", "Level0"});
    // The handlers below are added after StartFlow, behind the listener's own. The listener
    // publishes OnEnd while OnSuccess is still being delivered, so "end" is noted before
    // "success"; subscribing earlier could reverse the pair.
    std::vector<std::string> order;
    eng::rx::CompositeDisposable d;
    d.Add(tev::TevMessageBus::OnEvent<E::OnEnd>().Subscribe([&](const E::OnEnd&) { order.push_back("end"); }));
    d.Add(tev::TevMessageBus::OnEvent<E::OnSuccess>().Subscribe(
        [&](const E::OnSuccess&) { order.push_back("success"); }));
    d.Add(tev::TevMessageBus::OnEvent<E::OnFail>().Subscribe([&](const E::OnFail&) { order.push_back("fail"); }));
    tev::TevMessageBus::Publish(E::OnSuccess{});
    tev::TevMessageBus::Publish(E::OnFail{});
    EXPECT_EQ(order, (std::vector<std::string>{"end", "success", "end", "fail"}));
    EXPECT_EQ(recorder->Count("OnEnd"), 2);
}

TEST_F(LevelLoadTest, AListenerWithoutALoadServiceReportsInsteadOfFailing) {
    UseBuildList({"Boot", "Level0"});
    eng::SceneObject::Create("Alone")->AddComponent<tuk::TukLevelEndEventsListener>();
    Step();
    tev::TevMessageBus::Publish(E::OnLoadNext{});
    tev::TevMessageBus::Publish(E::OnRestart{});
    // One error for each of the two requests that need the load service. OnFail needs none, so
    // OnEnd is still published below.
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 2u);
    tev::TevMessageBus::Publish(E::OnFail{});
    EXPECT_EQ(recorder->Count("OnEnd"), 1);
}

TEST_F(LevelLoadTest, ConstructRejectsACollaboratorOfTheWrongKind) {
    UseBuildList({"Boot", "Level0"});
    eng::SceneObject* o = eng::SceneObject::Create("LevelFlow");
    auto& service = o->AddComponent<ProbeLoadService>();
    auto& listener = o->AddComponent<tuk::TukLevelEndEventsListener>();
    // A component that is neither a level info service nor a load service, so both Construct calls
    // have to refuse it.
    auto& group = o->AddComponent<eng::CanvasGroup>();
    EXPECT_THROW(service.Construct({&group}), tev::InvalidCastException);
    EXPECT_THROW(listener.Construct({&group}), tev::InvalidCastException);
    // Null is accepted, unlike a wrong type: a listener may exist without a load service and
    // reports that when a request arrives.
    EXPECT_NO_THROW(listener.Construct({nullptr}));
}

}  // namespace
}  // namespace levelflow_test
