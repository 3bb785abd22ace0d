// The log viewer remover, placed through a scene file: its two switches, a
// manual Execute, no viewer set, and a viewer given as one of its components.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/data/scene_file.h"
#include "monetization/log_viewer_invoker.h"

namespace monetest {
namespace {

using tev::TevLogViewerInvoker;

class LogViewerInvokerTest : public ::testing::Test {
protected:
    LogViewerInvokerTest() { eng::InstallDataModule(engine); }

    // Loads a log viewer (with a child) and a remover with these settings.
    void Load(const std::string& removerFields) {
        const std::string text = R"({"objects": [
            {"name": "LogViewer", "children": [{"name": "Panel"}]},
            {"name": "Remover", "components": [{"type": "TevLogViewerInvoker")" +
                                 removerFields + R"(}]}]})";
        eng::SceneObject::Create("Ground");  // objects made in code open the active scene
        std::string error;
        {
            eng::Engine::HookBatch batch(engine);
            ASSERT_TRUE(eng::LoadSceneJson(eng::Json::parse(text), "inline", *engine.activeScene(), error)) << error;
            // Found before the hooks run, which may already ask for their destruction.
            viewer.Reset(eng::SceneObject::Find("LogViewer"));
            panel.Reset(eng::SceneObject::Find("Panel"));
            remover.Reset(eng::SceneObject::Find("Remover"));
        }
        ASSERT_TRUE(viewer && panel && remover);
    }
    // Kept as Refs: the objects' memory goes at the end of the frame that tears them down.
    static bool Alive(const eng::Ref<eng::SceneObject>& o) { return o && !o->destroyRequested(); }

    eng::ScopedLogCapture log;
    eng::Engine engine;
    eng::Ref<eng::SceneObject> viewer;
    eng::Ref<eng::SceneObject> panel;
    eng::Ref<eng::SceneObject> remover;
};

TEST_F(LogViewerInvokerTest, TheSwitchesDecideWhenTheViewerAndTheRemoverGo) {
    struct Case {
        const char* fields;
        bool requestedAtCreation;  // destruction requested as soon as the scene is built
        bool goneAfterFirstFrame;
    };
    const Case cases[] = {
        {R"(, "logViewerObject": "LogViewer")", false, true},  // defaults: on ready
        {R"(, "logViewerObject": "LogViewer", "invokeOnAwake": true, "invokeOnStart": false)", true, true},
        {R"(, "logViewerObject": "LogViewer", "invokeOnAwake": false, "invokeOnStart": false)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Load(c.fields);
        EXPECT_EQ(!Alive(viewer), c.requestedAtCreation);
        EXPECT_EQ(!Alive(remover), c.requestedAtCreation);
        EXPECT_TRUE(eng::IsAlive(viewer));  // nothing goes before the end of a frame
        engine.Step(0.02f);
        EXPECT_EQ(!eng::IsAlive(viewer), c.goneAfterFirstFrame);
        EXPECT_EQ(!eng::IsAlive(panel), c.goneAfterFirstFrame);
        EXPECT_EQ(!eng::IsAlive(remover), c.goneAfterFirstFrame);
        if (!c.goneAfterFirstFrame) {
            engine.Step(0.02f);
            EXPECT_TRUE(Alive(viewer) && Alive(remover));
            remover->GetComponent<TevLogViewerInvoker>()->Execute();
            engine.Step(0.02f);
            EXPECT_FALSE(eng::IsAlive(viewer));
            EXPECT_FALSE(eng::IsAlive(remover));
        }
        EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u);
    }
}

TEST_F(LogViewerInvokerTest, WithoutAViewerNothingIsDestroyed) {
    Load("");
    engine.Step(0.02f);
    auto* invoker = remover->GetComponent<TevLogViewerInvoker>();
    ASSERT_NE(invoker, nullptr);
    invoker->Execute();
    engine.Step(0.02f);
    EXPECT_TRUE(Alive(viewer));
    EXPECT_TRUE(Alive(remover));
}

TEST_F(LogViewerInvokerTest, AViewerGivenAsAComponentTakesItsWholeObject) {
    eng::Ref<eng::SceneObject> shown(eng::SceneObject::Create("Viewer"));
    eng::Transform& part = shown->transform();
    eng::Ref<eng::SceneObject> object(eng::SceneObject::Create("Remover"));
    object->SetActive(false);  // settings before its creation hook
    auto& invoker = object->AddComponent<TevLogViewerInvoker>();
    invoker.logViewerObject.Reset(&part);
    invoker.invokeOnAwake = true;
    invoker.invokeOnStart = false;
    object->SetActive(true);
    engine.Step(0.02f);
    EXPECT_FALSE(eng::IsAlive(shown));
    EXPECT_FALSE(eng::IsAlive(object));
}

}  // namespace
}  // namespace monetest
