// The shipped boot scene and placeholder levels, played headless from the
// first tap to the next level and back through a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/scene_file.h"
#include "levelflow_fixture.h"

namespace levelflow_test {
namespace {

using E = tuk::TukLevelEvents;

// This program links the level flow only; the shipped scenes also hold the
// components of other subsystems (analytics, the game). The scene loader of
// this test leaves those out, with an info line for each, and loads the rest
// of the real files as the game does.
const std::filesystem::path& AssetsDir() {
    static const std::filesystem::path dir =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    return dir;
}

// True when every component of the object tree is registered in this program
// and every template it places is too; such a template loads without errors.
bool OnlyKnownParts(const eng::Json& node) {
    if (node.contains("template")) {
        std::ifstream in(AssetsDir() / "Resources" / (node["template"].get<std::string>() + ".json"));
        const eng::Json prefab = eng::Json::parse(in, nullptr, false);
        if (prefab.is_discarded() || !OnlyKnownParts(prefab)) return false;
    }
    if (node.contains("components") && node["components"].is_array()) {
        for (const auto& entry : node["components"])
            if (!eng::TypeRegistry::Instance().Find(entry.value("type", ""))) return false;
    }
    if (node.contains("children") && node["children"].is_array()) {
        for (const auto& child : node["children"])
            if (!OnlyKnownParts(child)) return false;
    }
    return true;
}

void LeaveOutForeignParts(eng::Json& node, const std::string& where) {
    if (node.contains("template")) return;
    if (node.contains("components") && node["components"].is_array()) {
        eng::Json kept = eng::Json::array();
        for (auto& entry : node["components"]) {
            const std::string type = entry.value("type", "");
            if (eng::TypeRegistry::Instance().Find(type)) {
                kept.push_back(entry);
            } else {
                eng::Log::Info("left out component " + type + " of " + where);
            }
        }
        node["components"] = kept;
    }
    if (node.contains("children") && node["children"].is_array()) {
        eng::Json kept = eng::Json::array();
        for (auto& child : node["children"]) {
            if (child.contains("template") && !OnlyKnownParts(child)) {
                eng::Log::Info("left out template " + child["template"].get<std::string>() + " in " + where);
                continue;
            }
            LeaveOutForeignParts(child, where + "/" + child.value("name", "?"));
            kept.push_back(child);
        }
        node["children"] = kept;
    }
}

bool LoadLevelFlowPartOfScene(const std::string& file, eng::SceneData& scene, std::string& error) {
    std::ifstream in(file);
    eng::Json document = eng::Json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.contains("objects")) {
        error = file + ": not a scene file";
        return false;
    }
    eng::Json root = {{"name", ""}, {"children", document["objects"]}};
    LeaveOutForeignParts(root, std::filesystem::path(file).stem().string());
    document["objects"] = root["children"];
    return eng::LoadSceneJson(document, file, scene, error);
}

class FlowEndToEndTest : public LevelFlowFixture {
protected:
    FlowEndToEndTest() {
        recorder.reset();
        engine.reset();
        eng::EngineConfig config;
        config.assetsDir = AssetsDir();
        engine = std::make_unique<eng::Engine>(config);
        eng::InstallDataModule(*engine);
        engine->SetSceneFileLoader(&LoadLevelFlowPartOfScene);
        input = std::make_shared<eng::ManualInputDriver>();
        eng::Input::AddDriver(input);
        recorder = std::make_unique<BusRecorder>();
    }

    // The named object of the level views, active or not.
    static eng::SceneObject* View(const std::string& name) {
        for (eng::SceneObject* o : eng::Engine::Current().CollectObjects(true)) {
            if (o->name() == name && o->transform().parent() &&
                o->transform().parent()->sceneObject().name() == "LevelViews")
                return o;
        }
        return nullptr;
    }
    static eng::Button* ButtonOf(const std::string& view, const std::string& button) {
        eng::SceneObject* v = View(view);
        eng::Transform* t = v ? v->transform().Find(button) : nullptr;
        return t ? t->sceneObject().GetComponent<eng::Button>() : nullptr;
    }
    // A tap where the button is on the screen, through the UI's pointer handling.
    void TapOn(eng::Button& button) {
        const eng::Vector2 at = button.GetComponent<eng::UiRect>()->screenRect().center();
        input->TouchDown(0, at);
        Step();
        input->TouchUp(0, at);
        Step();
    }
    std::string LevelNumberText() {
        eng::SceneObject* hud = View("HudCanvas");
        eng::Transform* t = hud ? hud->transform().Find("LevelNumber") : nullptr;
        return t ? t->sceneObject().GetComponent<eng::Label>()->text() : "";
    }
};

TEST_F(FlowEndToEndTest, TapWinNextAndRestartThroughTheShippedScenes) {
    engine->Boot();
    StepUntil([] { return ActiveSceneName() == "TutorialLevel0"; }, 10);
    ASSERT_EQ(ActiveSceneName(), "TutorialLevel0");
    EXPECT_EQ(Stored("LevelInfo"), kNewLevelRecord);
    Step();
    EXPECT_EQ(Stored("UserInfo"), kNewUserRecord);
    EXPECT_EQ(LevelNumberText(), "Level 1");
    EXPECT_EQ(log->Count(eng::LogLevel::Error) + log->Count(eng::LogLevel::Exception), 0u);

    // The start view arrives visible; the end views hide themselves.
    Step(6);
    ASSERT_NE(View("StartView"), nullptr);
    EXPECT_TRUE(View("StartView")->activeSelf());
    EXPECT_FALSE(View("SuccessView")->activeSelf());
    EXPECT_FALSE(View("FailView")->activeSelf());

    // Tap to start.
    input->TouchDown(0, {270, 480});
    Step();
    input->TouchUp(0, {270, 480});
    EXPECT_EQ(recorder->Count("OnStart"), 1);
    Step(6);
    EXPECT_FALSE(View("StartView")->activeSelf());
    EXPECT_FLOAT_EQ(View("FadeView")->GetComponent<eng::CanvasGroup>()->alpha(), 1.0f);

    // Win: the fade view fades out, the success view shows 0.75 s later.
    tev::TevMessageBus::Publish(E::OnSuccess{});
    EXPECT_EQ(recorder->Count("OnEnd"), 1);
    Step(5);
    EXPECT_FALSE(View("FadeView")->activeSelf());
    Step(16);
    ASSERT_TRUE(View("SuccessView")->activeSelf());
    Step(5);

    // Next: the record moves on and is saved, and the next level loads.
    eng::Button* next = ButtonOf("SuccessView", "NextButton");
    ASSERT_NE(next, nullptr);
    TapOn(*next);
    EXPECT_EQ(recorder->Count("OnLoadNext"), 1);
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":1,"FakeLevelIndex":1})");
    StepUntil([] { return ActiveSceneName() == "Level1"; }, 10);
    ASSERT_EQ(ActiveSceneName(), "Level1");
    EXPECT_EQ(LevelNumberText(), "Level 2");
    Step(6);
    EXPECT_TRUE(View("StartView")->activeSelf());

    // Lose and try again: the same level loads again, the record unchanged.
    input->TouchDown(0, {270, 480});
    Step();
    input->TouchUp(0, {270, 480});
    Step(6);
    tev::TevMessageBus::Publish(E::OnFail{});
    Step(21);
    ASSERT_TRUE(View("FailView")->activeSelf());
    const int handle = eng::SceneManager::GetActiveScene().handle();
    TapOn(*ButtonOf("FailView", "RestartButton"));
    EXPECT_EQ(recorder->Count("OnRestart"), 1);
    StepUntil([handle] { return eng::SceneManager::GetActiveScene().handle() != handle; }, 10);
    EXPECT_EQ(ActiveSceneName(), "Level1");
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":1,"FakeLevelIndex":1})");

    // The services survived both loads; quitting saves the record.
    engine->Shutdown();
    EXPECT_EQ(prefs->stored.count("LevelInfo"), 1u);
    EXPECT_EQ(std::get<std::string>(prefs->stored.at("LevelInfo")), R"({"CurrentLevelIndex":1,"FakeLevelIndex":1})");
    EXPECT_EQ(log->Count(eng::LogLevel::Error) + log->Count(eng::LogLevel::Exception), 0u);
}

}  // namespace
}  // namespace levelflow_test
