// The stand-alone level manager and the progress reset switch.
#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// Runs the manager against a build list with a boot scene at index 0 and levels at 1 to 4. Tests
// that need stored progress write the preferences first and then start a second engine through
// StartRun.
class GameManagerTest : public GameplayTest {
protected:
    void SetUp() override {
        // The loader accepts every path without reading anything, so scenes load empty and no
        // scene files are needed.
        engine.SetSceneFileLoader([](const std::string&, SceneData&, std::string&) { return true; });
        engine.SetBuildScenes({"Scenes/Boot.json", "Scenes/Level1.json", "Scenes/Level2.json", "Scenes/Level3.json",
                               "Scenes/Level4.json"});
        ASSERT_TRUE(engine.LoadSceneNow(0, LoadSceneMode::Single));
    }
    GameManager& MakeManager() { return Make("GameManager")->AddComponent<GameManager>(); }
    static int ActiveIndex() { return SceneManager::GetActiveScene().buildIndex(); }
    // A second run in `e` (the stored progress as the test left it): the boot
    // scene, then a manager that has had its first two frames.
    GameManager& StartRun(Engine& e) {
        InstallDataModule(e);
        e.SetSceneFileLoader([](const std::string&, SceneData&, std::string&) { return true; });
        e.SetBuildScenes(engine.buildScenes());
        EXPECT_TRUE(e.LoadSceneNow(0, LoadSceneMode::Single));
        // Make takes no engine argument and works on the current engine, which here has to be the
        // one passed in.
        GameManager& manager = MakeManager();
        e.Step(kFrame);
        e.Step(kFrame);
        return manager;
    }
};

TEST_F(GameManagerTest, FirstRunLoadsIndexOneAndWritesNothing) {
    GameManager& manager = MakeManager();
    // The manager only requests its level at start-up, so frames must pass before the active scene
    // changes.
    Frames(2);
    EXPECT_EQ(ActiveIndex(), 1);
    EXPECT_EQ(manager.currentLevel, 1);
    EXPECT_EQ(manager.fakeLevel, 1);
    // The starting values of 1 are held in memory only; the keys first appear when LoadNextLevel
    // stores them.
    EXPECT_FALSE(Preferences::HasKey("currentLevel"));
    EXPECT_FALSE(Preferences::HasKey("fakeLevel"));
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(GameManager::Instance.get(), &manager);
}

TEST_F(GameManagerTest, NextLevelAdvancesStoresAndWrapsToIndexOne) {
    struct Case {
        int current, fake;
        int storedCurrent, storedFake, loaded;
    };
    // In the last case index 4 ends the list, so currentLevel wraps to 1 and skips the boot scene,
    // while fakeLevel keeps counting to 5. The middle case shows that the two numbers advance
    // independently.
    for (Case c : {Case{1, 1, 2, 2, 2}, Case{3, 7, 4, 8, 4}, Case{4, 4, 1, 5, 1}}) {
        Preferences::SetInt("currentLevel", c.current);
        Preferences::SetInt("fakeLevel", c.fake);
        // A fresh engine for each case, because the manager picks up stored progress when it
        // starts.
        Engine e;
        GameManager& manager = StartRun(e);
        EXPECT_EQ(ActiveIndex(), c.current);
        manager.LoadNextLevel();
        // The progress is stored and the requested scene loaded by the end of this step.
        e.Step(kFrame);
        EXPECT_EQ(Preferences::GetInt("currentLevel"), c.storedCurrent) << c.current;
        EXPECT_EQ(Preferences::GetInt("fakeLevel"), c.storedFake) << c.current;
        EXPECT_EQ(ActiveIndex(), c.loaded) << c.current;
        // The manager survived the load.
        EXPECT_EQ(GameManager::Instance.get(), &manager);
    }
}

TEST_F(GameManagerTest, StoredIndexOutsideTheBuildSettingsLoadsIndexOne) {
    // With five scenes, 5 is the first index past the end. 0 is in the list but is the boot scene,
    // so it is turned down like the negative value.
    for (int stored : {9, 5, 0, -3}) {
        Preferences::SetInt("currentLevel", stored);
        Engine e;
        GameManager& manager = StartRun(e);
        EXPECT_EQ(ActiveIndex(), 1) << stored;
        EXPECT_EQ(manager.currentLevel, 1) << stored;
    }
}

TEST_F(GameManagerTest, SecondManagerRemovesItselfAndLeavesTheFirstAlone) {
    GameManager& first = MakeManager();
    Frames(2);
    first.LoadNextLevel();
    Frames();
    ASSERT_EQ(ActiveIndex(), 2);
    SceneObject* later = Make("GameManager (level)");
    // The Ref turns false once the object is destroyed, whereas the raw pointer would dangle and
    // could not be tested.
    Ref<SceneObject> alive = later;
    // A level of 4 differs from the first manager's 2, so a load or an overwrite by the second one
    // would show in the checks below.
    later->AddComponent<GameManager>().currentLevel = 4;
    Frames(2);
    EXPECT_FALSE(alive);
    EXPECT_EQ(GameManager::Instance.get(), &first);
    EXPECT_EQ(first.currentLevel, 2);
    EXPECT_EQ(first.fakeLevel, 2);
    EXPECT_EQ(ActiveIndex(), 2);  // nothing loaded by the second one
}

TEST_F(GameManagerTest, WinAndFailShowTheCanvasWithOneButton) {
    GameManager& manager = MakeManager();
    SceneObject* canvas = Make("LevelEnd");
    canvas->SetActive(false);
    manager.levelEndCanvas = canvas;
    manager.nextButton = &Make("Next", {}, &canvas->transform())->AddComponent<Button>();
    manager.restartButton = &Make("Restart", {}, &canvas->transform())->AddComponent<Button>();
    manager.Win();
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_TRUE(manager.nextButton->sceneObject().activeSelf());
    EXPECT_FALSE(manager.restartButton->sceneObject().activeSelf());
    // Called straight after Win, so Fail has to hide the next button as well as show the restart
    // one.
    manager.Fail();
    EXPECT_FALSE(manager.nextButton->sceneObject().activeSelf());
    EXPECT_TRUE(manager.restartButton->sceneObject().activeSelf());
}

TEST_F(GameManagerTest, ResetSwitchDeletesEveryPreferenceWhenOn) {
    // Off must run before on: the log capture lasts for the whole test, so a message from an
    // earlier "on" pass would break the "off" check.
    for (bool on : {false, true}) {
        for (const char* key : {"currentLevel", "fakeLevel"}) Preferences::SetInt(key, 3);
        for (const char* key : {"LevelInfo", "UserInfo"}) Preferences::SetString(key, "{}");
        SceneObject* o = Make("Reset");
        // Inactive while the switch is set, because the deletion happens during activation,
        // without any engine step.
        o->SetActive(false);
        o->AddComponent<ResetGameProgress>().resetGameProgress = on;
        o->SetActive(true);  // created now
        for (const char* key : {"currentLevel", "fakeLevel", "LevelInfo", "UserInfo"})
            EXPECT_EQ(Preferences::HasKey(key), !on) << key;
        EXPECT_EQ(log->Contains(LogLevel::Info, "Progress Has been Deleted"), on);
    }
}

}  // namespace
}  // namespace gameplay_test
