// Scene loading, surviving objects and the find order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace {

using eng::Component;
using eng::Engine;
using eng::LoadSceneMode;
using eng::SceneManager;
using eng::SceneObject;

// Hooks have no access to the fixture, so they report through this pointer. The engine is
// destroyed after TearDown has set it to null, so the teardown hooks of objects still alive then
// find it null and Note drops their entries.
std::vector<std::string>* g_events = nullptr;

void Note(const std::string& what) {
    if (g_events) g_events->push_back(what);
}

struct Marker : Component {
    void OnCreated() override { Note("created " + sceneObject().name()); }
    void OnReady() override { Note("ready " + sceneObject().name()); }
    void OnTeardown() override { Note("teardown " + sceneObject().name()); }
};

// Isn't a Component, so a find for it has to cast across from the component to this base; the
// virtual destructor is what allows the dynamic_cast back to Component.
struct IShape {
    virtual ~IShape() = default;
};
struct Round : Component, IShape {};
struct Ball : Round {};

// Builds each scene from a table instead of a file: scene name -> object names.
class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events = &events;
        engine.SetBuildScenes({"Scenes/Boot.json", "Scenes/Level0.json", "Scenes/Level1.json"});
        engine.SetSceneFileLoader([this](const std::string& file, eng::SceneData& scene, std::string&) {
            // The scene's name, not the file path, picks the entry. A name missing from the table
            // gives an empty scene, since operator[] adds an empty list, and the load still
            // succeeds.
            for (const auto& name : contents[scene.name()]) {
                engine.NewSceneObject(name, nullptr, &scene)->AddComponent<Marker>();
            }
            (void)file;
            return true;
        });
        engine.sceneLoaded.Add([this](eng::Scene s, LoadSceneMode) { events.push_back("loaded " + s.name()); });
        engine.sceneUnloaded.Add([this](eng::Scene s) { events.push_back("unloaded " + s.name()); });
    }
    void TearDown() override { g_events = nullptr; }

    std::map<std::string, std::vector<std::string>> contents{{"Boot", {"Services"}},
                                                             {"Level0", {"Snake", "Human"}},
                                                             {"Level1", {"Wall"}}};
    std::vector<std::string> events;
    // Declared last so that it is destroyed first: its loader and scene listeners use contents and
    // events, which must still exist while the engine goes down.
    Engine engine;
};

using List = std::vector<std::string>;

TEST_F(ScenesTest, ReplaceLoadUnloadsFirstThenBuildsThenReportsThenReadiesNextFrame) {
    ASSERT_TRUE(engine.LoadSceneNow(0, LoadSceneMode::Single));
    // This frame uses up Boot's ready entry, so that after the clear events holds just what the
    // replace load causes.
    engine.Step(0.01f);
    events.clear();
    SceneManager::LoadScene("Level0");
    EXPECT_TRUE(events.empty());  // carried out at the end of the frame
    engine.Step(0.01f);
    EXPECT_EQ(events, (List{"teardown Services", "unloaded Boot", "created Snake", "created Human", "loaded Level0"}));
    events.clear();
    engine.Step(0.01f);
    EXPECT_EQ(events, (List{"ready Snake", "ready Human"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level0");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
}

TEST_F(ScenesTest, SurvivorsAreKeptAndComeFirstInFinds) {
    engine.LoadSceneNow(0, LoadSceneMode::Single);
    SceneObject* services = SceneObject::Find("Services");
    eng::Object::DontDestroyOnLoad(services);
    SceneManager::LoadScene(1);
    engine.Step(0.01f);
    EXPECT_NE(SceneObject::Find("Services"), nullptr);
    const auto markers = eng::Object::FindObjectsOfType<Marker>();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0]->sceneObject().name(), "Services");
    EXPECT_EQ(markers[1]->sceneObject().name(), "Snake");
    EXPECT_EQ(markers[2]->sceneObject().name(), "Human");
}

TEST_F(ScenesTest, AsyncLoadHappensAtTheEndOfTheNextFrameAndQueuedLoadsKeepTheirOrder) {
    engine.LoadSceneNow(0, LoadSceneMode::Single);
    auto op = SceneManager::LoadSceneAsync(1);
    SceneManager::LoadScene(2, LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    events.clear();
    engine.Step(0.01f);
    // The synchronous additive load goes first: it was due this frame.
    EXPECT_EQ(events, (List{"ready Services", "created Wall", "loaded Level1"}));
    EXPECT_FALSE(op->isDone());
    events.clear();
    engine.Step(0.01f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(events.back(), "loaded Level0");
    // The async load replaces: both Boot and the added Level1 are closed, which leaves Level0
    // alone.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(ScenesTest, AdditiveLoadKeepsOpenScenesAndUnknownScenesAreRefused) {
    eng::ScopedLogCapture log;
    engine.LoadSceneNow(0, LoadSceneMode::Single);
    SceneManager::LoadScene(2, LoadSceneMode::Additive);
    SceneManager::LoadScene("Nowhere");
    // Three scenes are listed, so 7 is past the last index, 2, and there is no operation to
    // return.
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    engine.Step(0.01f);
    // Boot and Level1: the refused requests opened nothing, and an additive load leaves the active
    // scene as it was.
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Boot");
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "'Nowhere' couldn't be loaded"));
}

TEST_F(ScenesTest, UnsubscribedListenersHearNothing) {
    int heard = 0;
    const auto token = SceneManager::sceneLoaded().Add([&](eng::Scene, LoadSceneMode) { ++heard; });
    engine.LoadSceneNow(0, LoadSceneMode::Single);
    SceneManager::sceneLoaded().Remove(token);
    // Without the removal this load would raise heard to 2.
    engine.LoadSceneNow(1, LoadSceneMode::Single);
    EXPECT_EQ(heard, 1);
}

TEST_F(ScenesTest, FindMatchesDerivedTypesAndInterfacesInHookOrder) {
    SceneObject* a = SceneObject::Create("a");
    a->AddComponent<Ball>();
    SceneObject* b = SceneObject::Create("b");
    SceneObject* hidden = SceneObject::Create("hidden", &b->transform());
    hidden->AddComponent<Round>();
    hidden->SetActive(false);
    // Added after the child's Round, so that order of creation and depth-first order differ and
    // the checks below can tell them apart.
    b->AddComponent<Round>();

    // The Ball on a counts as a Round and b has one of its own; the third sits on the inactive
    // child and is found only when inactive objects are asked for.
    EXPECT_EQ(eng::Object::FindObjectsOfType<Round>().size(), 2u);
    EXPECT_EQ(eng::Object::FindObjectsOfType<IShape>().size(), 2u);
    const auto all = eng::Object::FindObjectsOfType<IShape>(true);
    ASSERT_EQ(all.size(), 3u);
    // Depth first: b's own component comes before its child's.
    EXPECT_EQ(dynamic_cast<Component*>(all[1])->sceneObject().name(), "b");
    EXPECT_EQ(dynamic_cast<Component*>(all[2])->sceneObject().name(), "hidden");
    EXPECT_EQ(eng::Object::FindObjectOfType<Ball>()->sceneObject().name(), "a");
    EXPECT_NE(a->GetComponent<IShape>(), nullptr);
    EXPECT_EQ(b->GetComponentInChildren<Ball>(true), nullptr);
    EXPECT_EQ(b->GetComponentsInChildren<Round>().size(), 1u);
    EXPECT_EQ(b->GetComponentsInChildren<Round>(true).size(), 2u);
    // The search begins at the object itself, so hidden gets its own Round, not the one on b.
    EXPECT_EQ(hidden->GetComponentInParent<Round>(true), hidden->GetComponent<Round>());
}

// Each text breaks one rule of the file, and the error must be a runtime_error holding both the
// file's path and a phrase for the problem. Another exception type would escape the catch and fail
// the test.
TEST(BuildSettings, BrokenFilesNameTheFileAndTheProblem) {
    const auto dir = std::filesystem::temp_directory_path() / "snakehunt-build-settings-test";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {Case{"{not json", "not valid JSON"}, Case{"[]", "\"scenes\" array"},
                          Case{"{\"scenes\": []}", "empty"}, Case{"{\"scenes\": [3]}", "must be a text"},
                          Case{"{\"scenes\": [\"../x.json\"]}", "leaves the assets folder"}}) {
        const auto file = dir / "build.json";
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before the file is read; opening it also clears the previous case's text.
        std::ofstream(file) << c.text;
        try {
            eng::ReadBuildSettings(file.string());
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
