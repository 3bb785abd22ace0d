// The end views, the fade view, the level number label and the boot view.
#include <gtest/gtest.h>

#include "foundation/effects.h"
#include "levelflow_fixture.h"

namespace levelflow_test {
namespace {

using E = tuk::TukLevelEvents;

class EndViewsTest : public LevelFlowFixture {
protected:
    // An end view with a next and a restart button, hidden by its start hook.
    template <class V>
    V& MakeEndView(const std::string& name) {
        // The button objects are named after the view, so "Fail" gets "FailNext" and
        // "FailRestart". The settings refer to them by name, so two views in one scene need
        // different names.
        eng::SceneObject* o = eng::SceneObject::Create(name);
        eng::SceneObject::Create(name + "Next", &o->transform())->AddComponent<eng::Button>();
        eng::SceneObject::Create(name + "Restart", &o->transform())->AddComponent<eng::Button>();
        V& view = o->AddComponent<V>();
        SetSetting(view, "nextButton", name + "Next");
        SetSetting(view, "restartButton", name + "Restart");
        Step(6);
        // This has to be an EXPECT: the ASSERT macros return without a value, which does not
        // compile in a function that returns a reference.
        EXPECT_FALSE(o->activeSelf()) << "an end view hides itself at start";
        return view;
    }
    // Searches only the direct children of the given view, so it cannot pick up a button of
    // another view. It throws when no name fits, because a reference has no way to say "not
    // found".
    static eng::Button& ButtonOf(eng::Component& view, const std::string& suffix) {
        for (eng::Transform* child : view.transform().children()) {
            if (child->sceneObject().name() == view.sceneObject().name() + suffix)
                return *child->sceneObject().GetComponent<eng::Button>();
        }
        throw std::logic_error("no button " + suffix);
    }
    // Frames until the object becomes active (at most `limit`).
    int FramesUntilActive(eng::SceneObject& o, int limit = 100) {
        return StepUntil([&o] { return o.activeSelf(); }, limit);
    }
};

TEST_F(EndViewsTest, EndViewsShowAfterTheRecordsDelayOrTheirDefault) {
    struct Case {
        const char* name;
        bool success;
        std::optional<double> delay;
        std::optional<float> defaultDelay;
        int frames;  // of 0.05 s
    };
    const Case cases[] = {
        {"fail, default", false, std::nullopt, std::nullopt, 15},     {"fail, 2 s", false, 2.0, std::nullopt, 40},
        {"success, default", true, std::nullopt, std::nullopt, 15},   {"success, 0.5 s", true, 0.5, std::nullopt, 10},
        {"fail, default set to 0.3 s", false, std::nullopt, 0.3f, 6},
    };
    // The delay comes from the record if it has one, otherwise from the view's default. At 0.05 s
    // a frame, 2 s make 40 frames and 0.3 s make 6; the untouched default takes 15 frames, which
    // is 0.75 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the view and pending timers of the previous case out of
        // the count.
        NewEngine();
        tuk::TukEndLevelViewBase* view = nullptr;
        if (c.success) view = &MakeEndView<tuk::TukSuccessLevelView>("End");
        else view = &MakeEndView<tuk::TukFailLevelView>("End");
        if (c.defaultDelay) view->SetDefaultShowViewDelaySeconds(*c.defaultDelay);
        // With no delay in the case, the record's field stays empty, which is not the same as a
        // delay of zero: empty selects the view's default.
        const auto delay = c.delay ? std::optional(tev::TimeSpan::FromSeconds(*c.delay)) : std::nullopt;
        if (c.success) {
            E::OnSuccess record;
            record.ShowViewDelaySeconds = delay;
            tev::TevMessageBus::Publish(record);
        } else {
            E::OnFail record;
            record.ShowViewDelaySeconds = delay;
            tev::TevMessageBus::Publish(record);
        }
        EXPECT_EQ(FramesUntilActive(view->sceneObject()), c.frames);
        // The object is activated first and may still be fading in, so its full alpha is checked
        // 0.25 s later.
        Step(5);
        EXPECT_FLOAT_EQ(view->GetComponent<eng::CanvasGroup>()->alpha(), 1.0f);
    }
}

TEST_F(EndViewsTest, EachViewAnswersOnlyItsOwnRecord) {
    auto& success = MakeEndView<tuk::TukSuccessLevelView>("Success");
    auto& fail = MakeEndView<tuk::TukFailLevelView>("Fail");
    tev::TevMessageBus::Publish(E::OnFail{});
    // Twenty frames are 1 s, longer than the 0.75 s default. The success view is therefore hidden
    // because it ignored the record, not because it is still waiting.
    Step(20);
    EXPECT_TRUE(fail.sceneObject().activeSelf());
    EXPECT_FALSE(success.sceneObject().activeSelf());
}

TEST_F(EndViewsTest, TheButtonsHideTheViewAndPublishNextOrRestart) {
    struct Case {
        bool success;
        const char* button;
        const char* record;
    };
    const Case cases[] = {
        {true, "Next", "OnLoadNext"},
        {true, "Restart", "OnRestart"},
        {false, "Next", "OnLoadNext"},
        {false, "Restart", "OnRestart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.success ? "success " : "fail ") + c.button);
        NewEngine();
        tuk::TukEndLevelViewBase* view = nullptr;
        if (c.success) {
            view = &MakeEndView<tuk::TukSuccessLevelView>("End");
            tev::TevMessageBus::Publish(E::OnSuccess{});
        } else {
            view = &MakeEndView<tuk::TukFailLevelView>("End");
            tev::TevMessageBus::Publish(E::OnFail{});
        }
        // The view appears after 15 frames, and the other five give it time to finish fading in
        // before the button is pressed.
        Step(20);
        ASSERT_TRUE(ButtonOf(*view, c.button).Click());
        EXPECT_EQ(recorder->Count(c.record), 1);
        // Together with the line above, this proves that the other button's record was not
        // published as well.
        EXPECT_EQ(recorder->Count("OnLoadNext") + recorder->Count("OnRestart"), 1);
        Step(5);
        EXPECT_FALSE(view->sceneObject().activeSelf());
    }
}

// Each record has its own timer. The first is due at frame 15 and the second, sent at frame 10, at
// frame 25. The view appears at 15, is hidden by the button and is gone by frame 20, then comes
// back at 25.
TEST_F(EndViewsTest, ASecondRecordShowsTheViewAgain) {
    auto& fail = MakeEndView<tuk::TukFailLevelView>("Fail");
    tev::TevMessageBus::Publish(E::OnFail{});
    Step(10);
    tev::TevMessageBus::Publish(E::OnFail{});  // does not cancel the pending show
    EXPECT_EQ(FramesUntilActive(fail.sceneObject()), 5);
    ButtonOf(fail, "Restart").onClick.Invoke();
    Step(5);
    EXPECT_FALSE(fail.sceneObject().activeSelf());
    EXPECT_EQ(FramesUntilActive(fail.sceneObject()), 5);  // the second record's own show
}

TEST_F(EndViewsTest, ADestroyedViewNeverShows) {
    auto& fail = MakeEndView<tuk::TukFailLevelView>("Fail");
    // The reference reads as empty once the object is destroyed, which the plain C++ reference
    // cannot show. After the steps below, fail must not be used any more.
    eng::Ref<eng::SceneObject> object(&fail.sceneObject());
    tev::TevMessageBus::Publish(E::OnFail{});
    eng::Object::Destroy(&fail.sceneObject());
    // Runs past the 15 frames of the pending show, so a timer that outlived its view would fire
    // within the test and show up as a logged exception.
    Step(20);
    EXPECT_FALSE(object);
    EXPECT_EQ(log->Count(eng::LogLevel::Exception), 0u);
}

TEST_F(EndViewsTest, AnEndViewWithoutButtonsStillShows) {
    eng::SceneObject* o = eng::SceneObject::Create("Bare");
    // Neither button setting is filled in, so the view has to cope with both being absent and
    // still keep its default delay.
    o->AddComponent<tuk::TukFailLevelView>();
    Step(6);
    tev::TevMessageBus::Publish(E::OnFail{});
    EXPECT_EQ(FramesUntilActive(*o), 15);
}

TEST_F(EndViewsTest, TheSuccessViewPlaysTheEffectsWhereTheRecordSays) {
    struct Case {
        std::optional<eng::Vector3> position;
        eng::Vector3 expected;
    };
    // Without a position in the record the effects stay where the object stands, at (1, 2, 3).
    // With one, they are moved there before they play.
    const Case cases[] = {{std::nullopt, {1, 2, 3}}, {eng::Vector3(4, 0, -2), {4, 0, -2}}};
    for (const Case& c : cases) {
        NewEngine();
        eng::SceneObject* player = eng::SceneObject::Create("Effects");
        eng::SceneObject* confetti = eng::SceneObject::Create("Confetti");
        confetti->transform().SetPosition({1, 2, 3});
        confetti->SetActive(false);
        player->AddComponent<tev::TevEffectsPlayer>().effects.Reset(confetti);
        auto& view = MakeEndView<tuk::TukSuccessLevelView>("Success");
        E::OnSuccess record;
        record.EffectsPlayerPosition = c.position;
        tev::TevMessageBus::Publish(record);
        // Checked before any step: the effects start while the record is being published, and only
        // the view waits for the delay.
        EXPECT_TRUE(confetti->activeSelf());
        EXPECT_TRUE(confetti->transform().position() == c.expected);
        EXPECT_EQ(FramesUntilActive(view.sceneObject()), 15);
    }
}

class FadeViewTest : public EndViewsTest {
protected:
    // No canvas group is added here because the fade component brings its own. The single step
    // runs its start hook, which sets alpha to 0.
    eng::CanvasGroup& MakeFade() {
        eng::SceneObject* o = eng::SceneObject::Create("Fade");
        o->AddComponent<tuk::TukFadeOnLevelEvents>();
        Step();
        return *o->GetComponent<eng::CanvasGroup>();
    }
};

TEST_F(FadeViewTest, StartFadesInFromZeroEvenWhenAlreadyVisible) {
    eng::CanvasGroup& group = MakeFade();
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);  // set at start
    // Made visible by hand, so that the zero after the start record can only come from the record
    // and not from the start hook.
    group.SetAlpha(1.0f);
    tev::TevMessageBus::Publish(E::OnStart{});
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    // The fade takes 0.2 s, four frames of 0.05 s, so it is unfinished after three and complete
    // after the fourth.
    Step(3);
    EXPECT_LT(group.alpha(), 1.0f);
    Step();
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
}

TEST_F(FadeViewTest, EndFadesOutInGameTimeAndDeactivates) {
    eng::CanvasGroup& group = MakeFade();
    // At half speed a 0.05 s frame adds 0.025 s of game time, and 0.2 / 0.025 gives the 8 frames.
    // A fade running in real time would end after 4 and fail the check at 7.
    eng::Time::SetTimeScale(0.5f);  // 0.2 s of game time take 8 frames
    tev::TevMessageBus::Publish(E::OnEnd{});
    // The start hook left alpha at 0, yet the fade out begins at 1: the end record sets its own
    // starting value instead of using the current one.
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    Step(7);
    EXPECT_GT(group.alpha(), 0.0f);
    EXPECT_TRUE(group.sceneObject().activeSelf());
    Step();
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    EXPECT_FALSE(group.sceneObject().activeSelf());
    // The time scale is set through a static call and not on this engine object, so it is put back
    // for whatever runs next.
    eng::Time::SetTimeScale(1.0f);
}

TEST_F(FadeViewTest, AStartFromAViewReadyBeforeTheFadeStillFadesIn) {
    // The auto-skip start view comes first, so its start hook publishes the
    // start record before the fade view's start hook has run.
    eng::SceneObject* start = eng::SceneObject::Create("Start");
    SetSetting(start->AddComponent<tuk::TukStartLevelView>(), "isAutoSkipEnabled", true);
    // Created after the start view on purpose, because the order of creation decides whose start
    // hook runs first. Swapping the two would no longer test the early record.
    eng::SceneObject* o = eng::SceneObject::Create("Fade");
    o->AddComponent<tuk::TukFadeOnLevelEvents>();
    Step();
    ASSERT_EQ(recorder->Count("OnStart"), 1);
    eng::CanvasGroup& group = *o->GetComponent<eng::CanvasGroup>();
    EXPECT_LT(group.alpha(), 1.0f);
    Step(11);  // 0.2 s
    // The fade view's late start hook also sets alpha to 0, so reaching 1 shows that it did not
    // cancel or undo a fade that was already running.
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_TRUE(o->activeSelf());
}

TEST_F(FadeViewTest, TeardownDuringAFadeRunsNoCompletion) {
    eng::CanvasGroup& group = MakeFade();
    eng::Ref<eng::CanvasGroup> ref(&group);
    tev::TevMessageBus::Publish(E::OnEnd{});
    // Two of the four frames, so the fade is halfway and alpha lies between 0 and 1 when the
    // component goes.
    Step(2);
    // Only the fade component is destroyed. Its object and canvas group live on, which is why
    // group can still be read below.
    eng::Object::Destroy(group.GetComponent<tuk::TukFadeOnLevelEvents>());
    Step(5);
    ASSERT_TRUE(ref);
    // Five more frames would have finished the fade, and its completion deactivates the object. An
    // object that is still active means the completion never ran.
    EXPECT_TRUE(group.sceneObject().activeSelf());
    EXPECT_GT(group.alpha(), 0.0f);             // stopped where it was
    tev::TevMessageBus::Publish(E::OnStart{});  // unsubscribed
    // A subscribed fade view would have set alpha to 0 during the publish, so a value above 0
    // proves that the handler is gone.
    EXPECT_GT(group.alpha(), 0.0f);
}

class LevelLabelTest : public EndViewsTest {
protected:
    // The label is returned inactive because it reads the store when it is enabled. A test can
    // fill the store first and then activate it. A null format leaves the component's own text
    // format in place, and a duration of 0 means it does not hide.
    tuk::TukFakeLevelIndexTextView& MakeLabel(const eng::Json& format = nullptr, float durationToHide = 0.0f) {
        eng::SceneObject* o = eng::SceneObject::Create("LevelNumber");
        o->SetActive(false);
        auto& label = o->AddComponent<tuk::TukFakeLevelIndexTextView>();
        SetSetting(label, "txtFakeLevelIndex", "LevelNumber");
        if (!format.is_null()) SetSetting(label, "textFormat", format);
        SetSetting(label, "durationToHide", durationToHide);
        return label;
    }
    static std::string Text(const tuk::TukFakeLevelIndexTextView& label) {
        return label.GetComponent<eng::Label>()->text();
    }
};

// The number shown is FakeLevelIndex plus one, so a stored 3 gives "Level 4". CurrentLevelIndex
// plays no part: 2 with a FakeLevelIndex of 9 gives 10. A missing entry, a missing field and text
// that is not JSON all count as zero and show level 1.
TEST_F(LevelLabelTest, ShowsTheStoredCountOfLevelsAdvancedPlusOne) {
    struct Case {
        std::optional<std::string> stored;
        eng::Json format;
        std::string text;
    };
    const Case cases[] = {
        {std::nullopt, nullptr, "Level 1"},
        {R"({"CurrentLevelIndex":0,"FakeLevelIndex":3})", nullptr, "Level 4"},
        {R"({"CurrentLevelIndex":1})", nullptr, "Level 1"},
        {"broken", nullptr, "Level 1"},
        {R"({"CurrentLevelIndex":2,"FakeLevelIndex":9})", "lvl {0}!", "lvl 10!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NewEngine();
        if (c.stored) eng::Preferences::SetString("LevelInfo", *c.stored);
        auto& label = MakeLabel(c.format);
        label.sceneObject().SetActive(true);
        // No frame is stepped in between, so the text has to be set during the activation itself.
        EXPECT_EQ(Text(label), c.text);
    }
}

TEST_F(LevelLabelTest, ReadsTheStoreAgainOnEveryEnabling) {
    auto& label = MakeLabel();
    label.sceneObject().SetActive(true);
    EXPECT_EQ(Text(label), "Level 1");
    label.sceneObject().SetActive(false);
    // Changed while the label is inactive, so the new number can only come from reading the store
    // at the next enabling.
    eng::Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":1,"FakeLevelIndex":1})");
    label.sceneObject().SetActive(true);
    EXPECT_EQ(Text(label), "Level 2");
}

TEST_F(LevelLabelTest, HidesAfterItsDurationAndStaysActive) {
    auto& label = MakeLabel(nullptr, 3.0f);
    label.sceneObject().SetActive(true);
    eng::CanvasGroup& group = *label.GetComponent<eng::CanvasGroup>();
    // Sixty frames are exactly the 3 s, so the timer has only just run out and the label must
    // still be fully visible.
    Step(60);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    Step(5);  // the hide timer fired at 3 s, the fade takes 0.25 s
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    EXPECT_TRUE(label.sceneObject().activeSelf());

    // Each enabling starts its own timer.
    label.sceneObject().SetActive(false);
    label.sceneObject().SetActive(true);
    Step(5);
    // The label was at alpha 0 when it was disabled, so enabling it has to bring it back to full.
    // The 65 frames that follow the enabling make 3.25 s, which is again the duration plus the
    // fade.
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    Step(60);
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
}

TEST_F(LevelLabelTest, WithoutADurationItNeverHides) {
    auto& label = MakeLabel();
    label.sceneObject().SetActive(true);
    // Ten seconds of frames show that a duration of zero means no timer at all, not a timer that
    // fires at once.
    Step(200);
    EXPECT_FLOAT_EQ(label.GetComponent<eng::CanvasGroup>()->alpha(), 1.0f);
}

// With two levels behind the boot scene, three advances go from Level0 to Level1, back to Level0
// and on to Level1. The scene index wraps but the count of advances does not, so the label shows 3
// + 1.
TEST_F(LevelLabelTest, CountsLevelsAdvancedAcrossAWrapOfTheCatalogue) {
    StartFlow({"Boot", "Level0", "Level1"});
    for (int i = 0; i < 3; ++i) {
        tev::TevMessageBus::Publish(E::OnLoadNext{});
        // Gives the requested scene change time to finish before the next one is asked for.
        Step(2);
    }
    EXPECT_EQ(ActiveSceneName(), "Level1");
    auto& label = MakeLabel();
    label.sceneObject().SetActive(true);
    EXPECT_EQ(Text(label), "Level 4");
}

TEST_F(EndViewsTest, TheBootViewComesInFrontOfEveryCanvasOnEachActivation) {
    eng::SceneObject::Create("Hud")->AddComponent<eng::Canvas>().SetSortingOrder(5);
    eng::SceneObject* hidden = eng::SceneObject::Create("Hidden");
    hidden->AddComponent<eng::Canvas>().SetSortingOrder(50);
    hidden->SetActive(false);  // canvases on inactive objects do not count

    eng::SceneObject* o = eng::SceneObject::Create("Boot");
    o->SetActive(false);
    o->AddComponent<tuk::TukBootView>();
    eng::CanvasGroup& group = *o->GetComponent<eng::CanvasGroup>();
    // Set to 0 by hand, so that the full alpha below must come from the activation.
    group.SetAlpha(0.0f);
    o->SetActive(true);
    // One above the highest order among the active canvases: 5 on Hud gives 6, and the 50 on the
    // inactive object is ignored.
    EXPECT_EQ(o->GetComponent<eng::Canvas>()->sortingOrder(), 6);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_TRUE(group.blocksRaycasts());
    EXPECT_TRUE(group.interactable());

    o->SetActive(false);
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    EXPECT_FALSE(group.blocksRaycasts());
    EXPECT_FALSE(group.interactable());
    o->SetActive(true);
    // The first activation left this canvas at 6, now the highest order in the scene, so the
    // second gives 7. The order therefore rises by one with a repeated activation even when no
    // other canvas has changed.
    EXPECT_EQ(o->GetComponent<eng::Canvas>()->sortingOrder(), 7);  // its own order counts
}

}  // namespace
}  // namespace levelflow_test
