// The base view's fades and the start views.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "levelflow_fixture.h"

namespace levelflow_test {
namespace {

using E = tuk::TukLevelEvents;

// A base view that keeps its object active.
class StayingView : public tuk::TukBaseView {
public:
    // Set at construction so that it holds before the first Hide; with it off, a hide still fades
    // the group but leaves the object active.
    StayingView() { SetCanChangeVisibilitySelf(false); }
};

class ViewsTest : public LevelFlowFixture {
protected:
    template <class V>
    V& MakeView(const std::string& name, bool active = true) {
        eng::SceneObject* o = eng::SceneObject::Create(name);
        V& view = o->AddComponent<V>();
        // The component goes on while the object is active and the object is switched off
        // afterwards, so even a view that starts inactive was added to an active object.
        o->SetActive(active);
        return view;
    }
    // Dereferences without a check. MakeView adds no group itself, so the view type has to bring
    // one onto its object.
    static eng::CanvasGroup& GroupOf(eng::Component& c) { return *c.GetComponent<eng::CanvasGroup>(); }
};

TEST_F(ViewsTest, ShowAndHideFadeOverAQuarterSecondOfUnscaledTime) {
    auto& view = MakeView<tuk::TukBaseView>("View", false);
    eng::CanvasGroup& group = GroupOf(view);
    group.SetAlpha(0.0f);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
    eng::Time::SetTimeScale(0.0f);  // the fades go on while the game is paused

    view.Show();
    EXPECT_TRUE(view.sceneObject().activeSelf());  // at once
    EXPECT_TRUE(group.interactable());
    // At 0.05 s a step the fade of 0.25 s is at 0.2 s after four steps and ends on the fifth,
    // which is where the raycast flag changes.
    Step(4);
    EXPECT_GT(group.alpha(), 0.0f);
    EXPECT_LT(group.alpha(), 1.0f);
    EXPECT_FALSE(group.blocksRaycasts());  // only when the fade has ended
    Step();
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_TRUE(group.blocksRaycasts());

    view.Hide();
    EXPECT_FALSE(group.interactable());  // at once
    Step(4);
    EXPECT_TRUE(view.sceneObject().activeSelf());
    EXPECT_TRUE(group.blocksRaycasts());
    Step();
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    EXPECT_FALSE(group.blocksRaycasts());
    EXPECT_FALSE(view.sceneObject().activeSelf());
    // The scale is set through a static call and not on the fixture, so the test puts it back.
    eng::Time::SetTimeScale(1.0f);
}

TEST_F(ViewsTest, AShowDuringAHideStillEndsInactive) {
    auto& view = MakeView<tuk::TukBaseView>("View");
    view.Hide();
    Step(2);
    view.Show();
    // Two steps and three make the 0.25 s of the hide. Its end still switches the object off, so
    // Show does not cancel a running hide.
    Step(3);  // the hide's own end, 0.25 s after it began
    EXPECT_FALSE(view.sceneObject().activeSelf());
}

TEST_F(ViewsTest, AViewThatKeepsItsObjectStaysActiveWhenHidden) {
    auto& view = MakeView<StayingView>("View");
    view.Hide();
    Step(5);
    EXPECT_TRUE(view.sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(GroupOf(view).alpha(), 0.0f);
    EXPECT_FALSE(GroupOf(view).blocksRaycasts());
}

TEST_F(ViewsTest, AViewDrivesTheGroupSetInItsSettings) {
    auto& view = MakeView<tuk::TukBaseView>("View");
    auto& other = eng::SceneObject::Create("Panel")->AddComponent<eng::CanvasGroup>();
    // The setting names another object, so the view must leave the group on its own object alone:
    // that one stays at 1 while Panel goes to 0.
    SetSetting(view, "canvasGroup", "Panel");
    view.Hide();
    Step(5);
    EXPECT_FLOAT_EQ(other.alpha(), 0.0f);
    EXPECT_FLOAT_EQ(GroupOf(view).alpha(), 1.0f);
}

TEST_F(ViewsTest, TapToPlayStartsOncePerEnablingWhilePressed) {
    auto& view = MakeView<tuk::TukStartLevelView>("Start");
    Step();
    EXPECT_EQ(recorder->Count("OnStart"), 0);

    input->MouseButtonDown(0);
    Step();
    EXPECT_EQ(recorder->Count("OnStart"), 1);
    EXPECT_TRUE(view.IsInvokedStartLevel());
    Step(3);  // held, view still fading out
    EXPECT_EQ(recorder->Count("OnStart"), 1);
    Step(3);
    EXPECT_FALSE(view.sceneObject().activeSelf());

    // Enabled again while the press is still held: starts in its first frame.
    view.sceneObject().SetActive(true);
    // Enabling clears the flag at once, before a frame runs. The start that follows depends on the
    // button being held, not on a new press.
    EXPECT_FALSE(view.IsInvokedStartLevel());
    Step();
    EXPECT_EQ(recorder->Count("OnStart"), 2);
    input->MouseButtonUp(0);
}

TEST_F(ViewsTest, ATouchCountsAsThePrimaryPointer) {
    MakeView<tuk::TukStartLevelView>("Start");
    Step();
    input->TouchDown(0, {100, 100});
    Step();
    EXPECT_EQ(recorder->Count("OnStart"), 1);
}

TEST_F(ViewsTest, AStartViewShowsOnLoadAndStartsOnCall) {
    auto& view = MakeView<tuk::TukStartLevelButtonView>("Start");
    Step();  // subscribes in its start hook
    view.Hide();
    Step(5);
    // The view has to be inactive here, as the load event must reach it through a subscription
    // that outlives the disabling.
    ASSERT_FALSE(view.sceneObject().activeSelf());
    EXPECT_EQ(recorder->Count("OnStart"), 0);  // not started without its button
    // Publish runs the view's handler before it returns, so no step is needed before the object is
    // checked.
    tev::TevMessageBus::Publish(E::OnLoad{});
    EXPECT_TRUE(view.sceneObject().activeSelf());
    Step(5);
    EXPECT_FLOAT_EQ(GroupOf(view).alpha(), 1.0f);
    view.StartLevel();
    EXPECT_EQ(recorder->Count("OnStart"), 1);
}

TEST_F(ViewsTest, AutoSkipStartsFromTheStartHookAndIgnoresLoads) {
    eng::SceneObject* o = eng::SceneObject::Create("Start");
    auto& view = o->AddComponent<tuk::TukStartLevelView>();
    SetSetting(view, "isAutoSkipEnabled", true);
    Step();
    EXPECT_EQ(recorder->Count("OnStart"), 1);
    Step(5);
    EXPECT_FALSE(o->activeSelf());
    tev::TevMessageBus::Publish(E::OnLoad{});
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(ViewsTest, TheStartButtonStartsTheLevelOnce) {
    eng::SceneObject* o = eng::SceneObject::Create("Start");
    // The button is a child of the view, so the view's canvas group governs it and the hide
    // started by the first click blocks the second.
    auto& button = eng::SceneObject::Create("Go", &o->transform())->AddComponent<eng::Button>();
    auto& view = o->AddComponent<tuk::TukStartLevelButtonView>();
    SetSetting(view, "button", "Go");
    Step();
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(recorder->Count("OnStart"), 1);
    EXPECT_FALSE(button.Click());  // the hide made the view's group not interactable at once
    EXPECT_EQ(recorder->Count("OnStart"), 1);
}

TEST_F(ViewsTest, ADestroyedStartViewLeavesNoListenerOnItsButton) {
    auto& button = eng::SceneObject::Create("Go")->AddComponent<eng::Button>();  // outside the view
    eng::SceneObject* o = eng::SceneObject::Create("Start");
    auto& view = o->AddComponent<tuk::TukStartLevelButtonView>();
    SetSetting(view, "button", "Go");
    Step();
    // Invoke raises the event directly, without the interactable check that Click makes, so a
    // listener left behind would be heard.
    button.onClick.Invoke();
    EXPECT_EQ(recorder->Count("OnStart"), 1);
    // The step after this lets the destruction finish. The button is not under the view and lives
    // on, so its listener count can still be read.
    eng::Object::Destroy(o);
    Step();
    button.onClick.Invoke();
    EXPECT_EQ(recorder->Count("OnStart"), 1);
    EXPECT_EQ(button.onClick.listenerCount(), 0u);
}

}  // namespace
}  // namespace levelflow_test
