// The tutorial overlay over a real canvas: a walk of three steps with OK,
// touches inside and outside the targets, the final screen, quitting.
#include <memory>
#include <stdexcept>

#include "components/tutorial.h"
#include "display_kit_fixture.h"
#include "engine/data/prefab.h"
#include "engine/input/manual_input_driver.h"
#include "engine/ui/ui.h"

namespace display_kit_test {

// Counts its item's starts and completions.
class StepCounter : public tev::TevTutorialItemHandlerBase {
public:
    int started = 0;
    int completed = 0;
    static void Bind(eng::TypeBinder<StepCounter>& b) { b.Base<tev::TevTutorialItemHandlerBase>(); }

protected:
    void WhenStarted() override { ++started; }
    void WhenCompleted() override { ++completed; }
};

}  // namespace display_kit_test

ENG_REGISTER_COMPONENT(display_kit_test::StepCounter, "StepCounter");

namespace display_kit_test {
namespace {

using tev::TevTutorialController;
using tev::TevTutorialItem;

class TutorialTest : public DisplayKitTest {
protected:
    void SetUp() override {
        eng::Input::AddDriver(input);
        ASSERT_TRUE(LoadScene("Scenes/Tutorial.json"));
        controller = &Find<TevTutorialController>("Tutorial");
        for (int i = 1; i <= 3; ++i) {
            step[i] = &Find<TevTutorialItem>("Step " + std::to_string(i));
            step[i]->SetText("step " + std::to_string(i));
        }
        controller->SetLastInfoText("all done");
        Frames(1);
    }
    // An object by name, active or not.
    eng::SceneObject& Object(const std::string& name) {
        for (eng::SceneObject* o : engine.CollectObjects(true)) {
            if (o->name() == name) return *o;
        }
        throw std::runtime_error("no object " + name);
    }
    eng::Button& Ok() { return *Object("OK").GetComponent<eng::Button>(); }
    std::string InfoText() { return Find<eng::Label>("Info").text(); }
    eng::Transform* PanelParent() { return Find<eng::UiRect>("Info Panel").transform().parent(); }
    bool IndicatorShown() { return Object("Indicator").activeSelf(); }
    eng::Transform* IndicatorParent() { return Object("Indicator").transform().parent(); }
    // A touch that begins at `from` and ends at `to`, one frame each.
    void Tap(const eng::Vector2& from, const eng::Vector2& to) {
        input->TouchDown(0, from);
        Frames(1);
        input->TouchUp(0, to);
        Frames(1);
        Frames(1);
    }

    std::shared_ptr<eng::ManualInputDriver> input = std::make_shared<eng::ManualInputDriver>();
    TevTutorialController* controller = nullptr;
    TevTutorialItem* step[4] = {};
};

TEST_F(TutorialTest, OpeningShowsNoStepUntilOk) {
    EXPECT_EQ(controller->Index(), -1);
    EXPECT_EQ(controller->CurrentItemDefinition(), nullptr);
    EXPECT_EQ(InfoText(), "Press OK");
    EXPECT_TRUE(Object("OK").activeSelf());
    EXPECT_FALSE(IndicatorShown());
    EXPECT_EQ(Ok().onClick.listenerCount(), 1u);
}

TEST_F(TutorialTest, WalkThroughTheStepsToTheFinalScreenAndClose) {
    auto* counter = Object("Step 1").GetComponent<StepCounter>();
    Ok().onClick.Invoke();
    // Step 1, found by its identifier: OK hidden, indicator and panel at the step's points.
    EXPECT_EQ(controller->Index(), 0);
    EXPECT_EQ(controller->CurrentItem(), step[1]);
    EXPECT_TRUE(step[1]->IsRunning());
    EXPECT_EQ(counter->started, 1);
    EXPECT_FALSE(Object("OK").activeSelf());
    EXPECT_TRUE(IndicatorShown());
    EXPECT_EQ(IndicatorParent(), &Object("Step 1").transform());
    EXPECT_EQ(PanelParent(), &Object("Info Point").transform());
    EXPECT_EQ(InfoText(), "step 1");

    // A touch that begins inside the target and ends anywhere completes it.
    Tap({50, 50}, {300, 600});
    EXPECT_TRUE(step[1]->IsCompleted());
    EXPECT_EQ(counter->completed, 1);
    EXPECT_EQ(controller->CurrentItem(), step[2]);
    EXPECT_EQ(InfoText(), "step 2");
    EXPECT_EQ(IndicatorParent(), &Object("Step 2").transform());

    Tap({250, 50}, {250, 50});
    ASSERT_EQ(controller->CurrentItem(), step[3]);

    // Step 3 is not auto-handled: touches do nothing, inside or out.
    Tap({450, 50}, {450, 50});
    Tap({50, 500}, {50, 500});
    EXPECT_EQ(controller->CurrentItem(), step[3]);
    EXPECT_TRUE(controller->sceneObject().activeSelf());
    step[3]->Complete();

    // The final screen: OK back, indicator gone, the last text; the last step stays current.
    EXPECT_EQ(controller->Index(), 3);
    EXPECT_TRUE(Object("OK").activeSelf());
    EXPECT_FALSE(IndicatorShown());
    EXPECT_EQ(InfoText(), "all done");
    EXPECT_EQ(controller->CurrentItem(), step[3]);

    Ok().onClick.Invoke();
    EXPECT_FALSE(controller->sceneObject().activeSelf());
    EXPECT_EQ(PanelParent(), &Object("Panel Home").transform());
    EXPECT_FALSE(IndicatorShown());
    EXPECT_TRUE(Object("OK").activeSelf());

    // Enabled again: back to before the first step, the buttons wired once.
    controller->sceneObject().SetActive(true);
    EXPECT_EQ(controller->Index(), -1);
    EXPECT_EQ(Ok().onClick.listenerCount(), 1u);
    Ok().onClick.Invoke();
    EXPECT_EQ(controller->CurrentItem(), step[1]);
}

TEST_F(TutorialTest, ATouchThatBeginsOutsideTheTargetQuitsThroughTheQuitButton) {
    int quitClicks = 0;
    Find<eng::Button>("Quit").onClick.AddPersistentListener([&] { ++quitClicks; });
    Ok().onClick.Invoke();
    Tap({50, 500}, {50, 50});
    EXPECT_EQ(quitClicks, 1);
    EXPECT_FALSE(controller->sceneObject().activeSelf());
    EXPECT_FALSE(step[1]->IsCompleted());
}

TEST_F(TutorialTest, OnTheFinalScreenTheLastAutoHandledStepStillTakesTouches) {
    controller->TutorialItemDefinitions()[2].isEnabled = false;
    Ok().onClick.Invoke();
    step[1]->Complete();
    step[2]->Complete();
    ASSERT_EQ(controller->Index(), 3);
    ASSERT_EQ(controller->CurrentItem(), step[2]);
    int completions = 0;
    step[2]->OnCompleted.Add([&] { ++completions; });
    Tap({250, 50}, {250, 50});
    EXPECT_EQ(completions, 1);          // completed again, its own listeners run
    EXPECT_EQ(controller->Index(), 3);  // the walk does not move
    Tap({50, 500}, {50, 500});
    EXPECT_FALSE(controller->sceneObject().activeSelf());
}

TEST_F(TutorialTest, AnItemThatCompletesAfterClosingOrReopeningMovesNothing) {
    struct Case {
        const char* name;
        bool close;   // Quit while step 1 runs
        bool reopen;  // enabled again (or opened again) before the first OK
        bool activeAfter;
    };
    const Case cases[] = {
        {"closed", true, false, false},
        {"closed and opened again", true, true, true},
        {"opened again while on a step", false, true, true},
    };
    auto* counter = Object("Step 1").GetComponent<StepCounter>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!controller->sceneObject().activeSelf()) controller->sceneObject().SetActive(true);
        Ok().onClick.Invoke();
        ASSERT_EQ(controller->CurrentItem(), step[1]);
        if (c.close) Find<eng::Button>("Quit").onClick.Invoke();
        if (c.reopen) {
            if (c.close) {
                controller->sceneObject().SetActive(true);
            } else {
                controller->Open();
            }
        }
        const int index = controller->Index();
        const bool okShown = Object("OK").activeSelf();
        const bool indicatorShown = IndicatorShown();
        const int completed = counter->completed;

        // The game completes the item afterwards: its own listeners run, the walk stays put.
        step[1]->Complete();
        EXPECT_EQ(counter->completed, completed + 1);
        EXPECT_EQ(controller->Index(), index);
        EXPECT_EQ(Object("OK").activeSelf(), okShown);
        EXPECT_EQ(IndicatorShown(), indicatorShown);
        EXPECT_FALSE(step[2]->IsRunning());
        EXPECT_EQ(controller->sceneObject().activeSelf(), c.activeAfter);

        // An opened walk still starts at the first OK and follows the item it shows.
        if (c.activeAfter) {
            Ok().onClick.Invoke();
            EXPECT_EQ(controller->CurrentItem(), step[1]);
            step[1]->Complete();
            EXPECT_EQ(controller->CurrentItem(), step[2]);
            step[2]->Complete();
            Find<eng::Button>("Quit").onClick.Invoke();
        }
    }
}

struct ListCase {
    const char* name;
    std::vector<bool> enabled;  // empty: no definitions at all
};

TEST_F(TutorialTest, AllDisabledOrNoStepsGoStraightToTheFinalScreen) {
    for (const ListCase& c : {ListCase{"all disabled", {false, false, false}}, ListCase{"empty", {}}}) {
        SCOPED_TRACE(c.name);
        controller->sceneObject().SetActive(false);
        auto& defs = controller->TutorialItemDefinitions();
        if (c.enabled.empty()) defs.clear();
        for (std::size_t i = 0; i < c.enabled.size() && i < defs.size(); ++i) defs[i].isEnabled = c.enabled[i];
        controller->sceneObject().SetActive(true);
        Ok().onClick.Invoke();
        EXPECT_EQ(InfoText(), "all done");
        EXPECT_TRUE(controller->sceneObject().activeSelf());
        Ok().onClick.Invoke();
        EXPECT_FALSE(controller->sceneObject().activeSelf());
    }
}

TEST_F(TutorialTest, AStepWithoutAnItemIsSkippedWithOneWarning) {
    auto& defs = controller->TutorialItemDefinitions();
    defs[0].id = "nobody";  // no identifier carries it, and it has no target
    Ok().onClick.Invoke();
    EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1u);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "Tutorial step 0 has no item"));
    EXPECT_EQ(controller->CurrentItem(), step[2]);
    EXPECT_FALSE(step[1]->IsRunning());
}

TEST_F(TutorialTest, ADisabledItemIsPassedOverAndNeverBecomesCurrent) {
    std::string error;
    eng::Prefab* prefab =
        eng::Prefab::FromJson({{"name", "Off"}, {"components", {{{"type", "TevTutorialItem"}, {"isEnabled", false}}}}},
                              "off", &error);
    ASSERT_NE(prefab, nullptr) << error;
    auto* disabled = eng::Instantiate(*prefab)->GetComponent<TevTutorialItem>();
    auto& defs = controller->TutorialItemDefinitions();
    defs[1].tutorialItem.Reset(disabled);
    defs[2].isEnabled = false;
    Ok().onClick.Invoke();
    step[1]->Complete();
    // Past the disabled item straight to the final screen; step 1 stays current.
    EXPECT_EQ(controller->Index(), 3);
    EXPECT_EQ(controller->CurrentItem(), step[1]);
    EXPECT_FALSE(disabled->IsRunning());
}

TEST_F(TutorialTest, ItemLookupFallsBackToTheTargetsItem) {
    auto& defs = controller->TutorialItemDefinitions();
    // An identifier with the right id on an object without an item: the target's item.
    eng::SceneObject* tagOnly = eng::SceneObject::Create("Tag Only");
    tagOnly->AddComponent<tev::TevTutorialItemIdentifier>();
    defs[0].id = "";  // the new identifier's id is empty too: two absent ids are equal
    defs[0].target.Reset(&Find<eng::UiRect>("Step 3"));
    Ok().onClick.Invoke();
    EXPECT_EQ(controller->CurrentItem(), step[3]);
}

}  // namespace
}  // namespace display_kit_test
