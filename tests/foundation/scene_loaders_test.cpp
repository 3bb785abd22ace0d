// Scene loaders and the delayed invoker on the shipped build settings:
// by index and by name, at once and asynchronously, after the delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/data/prefab.h"
#include "foundation/fixed_names.h"
#include "foundation/scene_loaders.h"
#include "shipped_scenes_fixture.h"

namespace loader_fixtures {

// Counts the loads the invoker asks for, and loads by index as usual. The
// count outlives the loader, which goes with the scene it replaces.
class CountingLoader : public tev::TevSceneLoaderByIndex {
public:
    using TevSceneLoaderByIndex::Load;
    // Overriding one Load hides the base's other overloads, which the using-declaration above
    // brings back. The count rises when the load is asked for, before the scene changes, and the
    // qualified call avoids calling this override again.
    void Load() override {
        ++loads;
        TevSceneLoaderByIndex::Load();
    }
    static inline int loads = 0;
};

}  // namespace loader_fixtures

namespace {

using foundation_test::ShippedScenesFixture;
using loader_fixtures::CountingLoader;

// Adds a ready-made splash object to the booted engine. Splash returns the loader and leaves the
// invoker in a field, so a test can choose the scene through one and switch the object off or
// destroy it through the other. The field is a plain pointer and must not be used once a replacing
// load has removed the splash.
class SceneLoadersTest : public ShippedScenesFixture {
protected:
    // A splash object with a loader and an invoker, set up while inactive and
    // then activated, so that the invoker's OnCreated sees its settings.
    template <class Loader>
    Loader& Splash(float seconds, bool onAwake = false, bool onStart = true, bool withLoader = true) {
        eng::SceneObject* splash = eng::SceneObject::Create("Splash");
        // Adding components to an active object would run OnCreated before the fields below are
        // set.
        splash->SetActive(false);
        Loader& loader = splash->AddComponent<Loader>();
        invoker = &splash->AddComponent<tev::TevSceneInvokerAfterSeconds>();
        invoker->seconds = seconds;
        // Without this the invoker's reference stays empty, although a loader component still sits
        // on the same object.
        if (withLoader) invoker->sceneLoader = &loader;
        invoker->initializeOnAwake = onAwake;
        invoker->initializeOnStart = onStart;
        // With onAwake set, OnCreated runs inside this call, before the caller has the loader. A
        // scene chosen on the returned loader is therefore too late for an awake load with no
        // delay, but in time for one that waits.
        splash->SetActive(true);
        return loader;
    }
    // The counter is static and would otherwise carry over from the test before.
    void SetUp() override { CountingLoader::loads = 0; }
    tev::TevSceneInvokerAfterSeconds* invoker = nullptr;
};

TEST_F(SceneLoadersTest, BootsIntoTheShippedBootScene) {
    EXPECT_EQ(ActiveScene(), "Boot");
    EXPECT_EQ(eng::SceneManager::sceneCountInBuildSettings(), 6);
    // Other tests rely on this numbering: index 2 is Level1, 3 is Level2 and 4 is Level3.
    EXPECT_EQ(eng::SceneManager::GetSceneNameByBuildIndex(2), "Level1");
}

TEST_F(SceneLoadersTest, InvokerWithTheDefaultsLoadsTwoSecondsOfGameTimeAfterTheFirstFrame) {
    auto& loader = Splash<tev::TevSceneLoaderByName>(2.0f);
    loader.SetSceneName("Level1");
    Step();  // OnReady: the wait starts at this frame's game time
    const double started = eng::Time::time();
    int frames = 0;
    // The limit of 100 frames, 10 s of game time, ends the loop when the load never comes, and the
    // next check then fails.
    while (ActiveScene() == "Boot" && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_EQ(ActiveScene(), "Level1");
    // The scene can change only on a frame, so the measured wait may be off by one frame of 0.1 s
    // plus rounding.
    EXPECT_NEAR(eng::Time::time() - started, 2.0, kFrame + 1e-3);
    EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
}

TEST_F(SceneLoadersTest, InvokerWaitsInGameTimeSoTimeScaleZeroNeverLoads) {
    auto& loader = Splash<tev::TevSceneLoaderByIndex>(2.0f);
    loader.SetSceneBuildIndex(2);
    eng::Time::SetTimeScale(0.0f);
    // 100 frames would be 10 s at normal speed, five times the delay, but game time stands still.
    Step(100);
    EXPECT_EQ(ActiveScene(), "Boot");
    eng::Time::SetTimeScale(1.0f);
    // 25 frames of 0.1 s make 2.5 s, enough for the whole 2 s wait to pass after time resumes.
    Step(25);
    EXPECT_EQ(ActiveScene(), "Level1");
}

TEST_F(SceneLoadersTest, ZeroNegativeOrNotANumberSecondsLoadAtOnce) {
    // NaN compares false with any number, so it is a case of its own beside zero and the negative
    // value.
    for (const float seconds : {0.0f, -1.0f, std::nanf("")}) {
        // The previous round ended in Level2, so each round returns to Boot first. The load takes
        // effect in the following Step.
        eng::SceneManager::LoadScene(tev::TevScenes::Boot);
        Step();
        ASSERT_EQ(ActiveScene(), "Boot");
        CountingLoader::loads = 0;
        // Setting the index after the activation is early enough here, because awake loading is
        // off and OnReady first runs in the next Step.
        Splash<CountingLoader>(seconds).SetSceneBuildIndex(3);
        Step();  // OnReady calls the loader in this frame; the load follows at its end
        EXPECT_EQ(CountingLoader::loads, 1) << seconds;
        EXPECT_EQ(ActiveScene(), "Level2") << seconds;
    }
}

TEST_F(SceneLoadersTest, BothSwitchesOnLoadTheSceneOnceAndAwakeLoadsBeforeTheFirstFrameEnds) {
    // The index is set before the activation, where OnCreated loads at once.
    eng::SceneObject* splash = eng::SceneObject::Create("Splash");
    // Built by hand rather than through Splash, which would activate the object before the index
    // could be set.
    splash->SetActive(false);
    splash->AddComponent<CountingLoader>().SetSceneBuildIndex(2);
    auto& both = splash->AddComponent<tev::TevSceneInvokerAfterSeconds>();
    both.sceneLoader = splash->GetComponent<CountingLoader>();
    both.seconds = 0.0f;
    // initializeOnStart is left at its default, which is on, so both switches are set here.
    both.initializeOnAwake = true;
    splash->SetActive(true);
    EXPECT_EQ(CountingLoader::loads, 1);  // OnCreated, at the activation
    Step();                               // the frame's OnReady starts no second load
    EXPECT_EQ(CountingLoader::loads, 1);
    EXPECT_EQ(ActiveScene(), "Level1");

    CountingLoader::loads = 0;
    // Now with a delay: OnCreated starts the wait, the index is set while it runs, and 8 frames or
    // 0.8 s cover the 0.5 s. A second wait begun by OnReady would raise the count to 2.
    Splash<CountingLoader>(0.5f, true, true).SetSceneBuildIndex(3);
    Step(8);
    EXPECT_EQ(CountingLoader::loads, 1);
    EXPECT_EQ(ActiveScene(), "Level2");

    CountingLoader::loads = 0;
    // With both switches off nothing starts. The loader keeps its default index 0, so a stray load
    // would also show as a return to Boot.
    Splash<CountingLoader>(0.0f, false, false);
    Step(3);
    EXPECT_EQ(CountingLoader::loads, 0);
    EXPECT_EQ(ActiveScene(), "Level2");
}

TEST_F(SceneLoadersTest, BothSwitchesOnAndDeactivatedBeforeTheFirstFrameLoadOnceWhenActiveAgain) {
    // OnCreated's wait is stopped with the object; OnReady starts it again.
    Splash<CountingLoader>(0.5f, true, true).SetSceneBuildIndex(3);
    invoker->sceneObject().SetActive(false);
    Step(2);
    invoker->sceneObject().SetActive(true);
    // The wait starts afresh on reactivation, and 12 frames or 1.2 s leave ample room for a second
    // load to be counted.
    Step(12);
    EXPECT_EQ(CountingLoader::loads, 1);
    EXPECT_EQ(ActiveScene(), "Level2");

    // A disabled component keeps its routine: enabled again, OnReady starts no second one.
    eng::SceneManager::LoadScene(tev::TevScenes::Boot);
    Step();
    CountingLoader::loads = 0;
    Splash<CountingLoader>(0.5f, true, true).SetSceneBuildIndex(2);
    // Unlike deactivating the object, this leaves the running wait alone, so a restart on enabling
    // would make two.
    invoker->SetEnabled(false);
    invoker->SetEnabled(true);
    Step(12);
    EXPECT_EQ(CountingLoader::loads, 1);
    EXPECT_EQ(ActiveScene(), "Level1");
}

TEST_F(SceneLoadersTest, TheWaitEndsWithTheInvokersObjectDestroyedOrDeactivated) {
    auto& destroyed = Splash<CountingLoader>(0.5f);
    destroyed.SetSceneBuildIndex(2);
    // 0.2 s into a wait of 0.5 s, so the routine is under way when its object goes.
    Step(2);
    eng::Object::Destroy(&invoker->sceneObject());
    // Another full second, well past the moment the load would have come.
    Step(10);
    EXPECT_EQ(ActiveScene(), "Boot");

    Splash<CountingLoader>(0.5f).SetSceneBuildIndex(2);
    Step(2);
    invoker->sceneObject().SetActive(false);
    Step(10);
    // The counter is not reset between the two halves, so zero covers the destroyed invoker as
    // well as the deactivated one.
    EXPECT_EQ(CountingLoader::loads, 0);
    EXPECT_EQ(ActiveScene(), "Boot");
}

TEST_F(SceneLoadersTest, AnInvokerWithoutALoaderDoesNothingButWarnOnce) {
    // Both switches are on, so OnCreated and OnReady each meet the missing loader, yet a single
    // warning is expected.
    Splash<CountingLoader>(0.0f, true, true, false);
    Step(3);
    EXPECT_EQ(ActiveScene(), "Boot");
    EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1u);
    EXPECT_EQ(log->entries().back().message,
              "TevSceneInvokerAfterSeconds: no scene loader is set, so no scene is loaded");
    EXPECT_EQ(log->entries().back().context, "Splash");
}

TEST_F(SceneLoadersTest, LoadersByIndexAndNameUseTheirModeButOneArgumentFormsReplace) {
    eng::SceneObject* holder = eng::SceneObject::Create("Loaders");
    // The replacing loads below would otherwise destroy the holder and leave both component
    // references dangling.
    eng::Object::DontDestroyOnLoad(holder);
    auto& byIndex = holder->AddComponent<tev::TevSceneLoaderByIndex>();
    auto& byName = holder->AddComponent<tev::TevSceneLoaderByName>();
    EXPECT_EQ(byIndex.Mode(), eng::LoadSceneMode::Single);
    EXPECT_EQ(byIndex.SceneBuildIndex(), 0);
    EXPECT_EQ(byName.SceneName(), "");

    byIndex.SetMode(eng::LoadSceneMode::Additive);
    byIndex.SetSceneBuildIndex(2);
    byIndex.Load();  // adds Level1 beside Boot
    Step();
    EXPECT_EQ(eng::SceneManager::sceneCount(), 2);
    EXPECT_TRUE(eng::SceneManager::GetSceneByName("Level1").isLoaded());

    tev::ITevSceneLoaderByIndex& indexed = byIndex;
    EXPECT_EQ(indexed.SceneBuildIndex(), 2);
    indexed.Load(3);  // replaces, although the mode is add
    Step();
    EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
    EXPECT_EQ(ActiveScene(), "Level2");

    // Through the loader interfaces, as scene code holding an ITevSceneLoader... would.
    tev::ITevSceneLoaderByName& named = byName;
    // Three views of one component: the mode set through this one is read back through named.
    tev::ITevSceneLoader& any = byName;
    any.SetMode(eng::LoadSceneMode::Additive);
    named.SetSceneName("Level3");
    EXPECT_EQ(named.Mode(), eng::LoadSceneMode::Additive);
    any.Load();
    Step();
    EXPECT_EQ(eng::SceneManager::sceneCount(), 2);
    // The stored mode is still Additive, and the one-argument form ignores it.
    byName.Load("TutorialLevel0");  // replaces
    Step();
    EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
    EXPECT_EQ(ActiveScene(), "TutorialLevel0");
    // The two-argument form takes its mode from the call. Both loads are served in one frame, and
    // with TutorialLevel0 that makes three scenes.
    byName.Load("Level4", eng::LoadSceneMode::Additive);
    byIndex.Load(2, eng::LoadSceneMode::Additive);
    Step();
    EXPECT_EQ(eng::SceneManager::sceneCount(), 3);

    // An unknown name is handed to the engine, which reports it.
    byName.Load("NoSuchLevel");
    Step();
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u);
    // The failed load must not unload anything, even though the one-argument form asks for a
    // replacement.
    EXPECT_EQ(eng::SceneManager::sceneCount(), 3);
}

TEST_F(SceneLoadersTest, AsynchronousLoadersReturnAtOnceAndTheSceneArrivesLater) {
    eng::SceneObject* holder = eng::SceneObject::Create("Loaders");
    eng::Object::DontDestroyOnLoad(holder);
    auto& byName = holder->AddComponent<tev::TevNonObservedAsyncSceneLoaderByName>();
    auto& byIndex = holder->AddComponent<tev::TevNonObservedAsyncSceneLoaderByIndex>();

    byName.SetSceneName("Level1");
    byName.Load();
    EXPECT_EQ(ActiveScene(), "Boot");
    Step();
    EXPECT_EQ(ActiveScene(), "Boot");  // not in the frame it was asked in
    // The synchronous loaders finish within one Step, while these need a second one, hence the
    // Step(2) calls below.
    Step();
    EXPECT_EQ(ActiveScene(), "Level1");

    byIndex.SetMode(eng::LoadSceneMode::Additive);
    byIndex.SetSceneBuildIndex(3);
    byIndex.Load();
    Step(2);
    EXPECT_EQ(eng::SceneManager::sceneCount(), 2);
    byIndex.Load(4);  // replaces
    Step(2);
    EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
    EXPECT_EQ(ActiveScene(), "Level3");
    // Two loads pending at once must both arrive: Level3 stays and two scenes join it, giving
    // three.
    byIndex.Load(5, eng::LoadSceneMode::Additive);
    byName.Load("Level1", eng::LoadSceneMode::Additive);
    Step(2);
    EXPECT_EQ(eng::SceneManager::sceneCount(), 3);
    byName.Load("TutorialLevel0");
    Step(2);
    EXPECT_EQ(ActiveScene(), "TutorialLevel0");
    EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
}

TEST_F(SceneLoadersTest, ASplashMadeFromTheFileFormatMovesOnByItself) {
    std::string error;
    // The reference "#splash" names the prefab's own id and must resolve to the loader component
    // on the instantiated object, not to the object itself.
    const eng::Prefab* prefab = eng::Prefab::FromJson(
        eng::Json::parse(R"({"name": "Splash", "id": "splash", "components": [)"
                         R"({"type": "TevSceneLoaderByName", "sceneName": "Level2", "mode": "Single"},)"
                         R"({"type": "TevSceneInvokerAfterSeconds", "sceneLoader": "#splash", "seconds": 0.5}]})"),
        "<splash>", &error);
    ASSERT_NE(prefab, nullptr) << error;
    eng::SceneObject* splash = eng::Instantiate(*prefab);
    auto* invoker = splash->GetComponent<tev::TevSceneInvokerAfterSeconds>();
    ASSERT_NE(invoker, nullptr);
    // Neither switch is given in the JSON, so these two checks pin the component's defaults.
    EXPECT_FALSE(invoker->initializeOnAwake);
    EXPECT_TRUE(invoker->initializeOnStart);
    EXPECT_EQ(invoker->sceneLoader.get(), splash->GetComponent<tev::TevSceneLoaderByName>());
    // 0.3 s is short of the 0.5 s delay. The five further frames bring it to 0.8 s.
    Step(3);
    EXPECT_EQ(ActiveScene(), "Boot");
    Step(5);
    EXPECT_EQ(ActiveScene(), "Level2");
}

}  // namespace
