// The in-game HUD: the eaten counter, the success at the last eat, the level
// label, the start record and the in-game restart.
#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// Creates nothing up front, because the humans are counted when the first frame runs: each test
// must make its HUD and its humans before calling Frames().
class HudTest : public GameplayTest {
protected:
    // `n` humans; `inactive` of them on inactive objects.
    std::vector<Human_AI*> MakeHumans(int n, int inactive = 0) {
        std::vector<Human_AI*> out;
        for (int i = 0; i < n; ++i) {
            SceneObject* o = Make("Human " + std::to_string(i));
            o->SetTag("Human");
            out.push_back(&o->AddComponent<Human_AI>());
            // The first ones made are switched off, after their component is added. With 5 humans
            // and 1 inactive, "Human 0" is the one left out of the count.
            if (i < inactive) o->SetActive(false);
        }
        return out;
    }

    // A rope snake object with a confetti object (a particle system) and its point.
    PlayerRopeBodyController& MakeSnakeWithConfetti() {
        SceneObject* snake = Make("Snake");
        auto& controller = snake->AddComponent<PlayerRopeBodyController>();
        SceneObject* confetti = Make("Confetti");
        auto& system = confetti->AddComponent<ParticleSystem>();
        system.loop = false;
        // With playOnAwake off, a playing system proves that the code started it.
        system.playOnAwake = false;
        controller.confetti = confetti;
        controller.confettiPoint = &Make("ConfettiPoint", {1, 2, 3})->transform();
        return controller;
    }
};

// The total comes first and the eaten number second. The leading blank appears with the first eat,
// so "3/0" becomes " 3/1", and exact comparisons must allow for it.
TEST_F(HudTest, CounterReadsTotalThenBlankTotalSlashEaten) {
    Hud hud = MakeHud();
    MakeHumans(3);
    Frames();
    EXPECT_EQ(hud.count->text(), "3/0");
    EXPECT_EQ(hud.manager->humanCount, 3);
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::TabToStart);
    EXPECT_FALSE(hud.panel->activeSelf());

    hud.manager->Increase_EatCount();
    EXPECT_EQ(hud.count->text(), " 3/1");
}

TEST_F(HudTest, LastEatPublishesOneSuccessThenDisablesTheJoystickAndPlaysConfetti) {
    Hud hud = MakeHud();
    MakeHumans(4);
    PlayerRopeBodyController& snake = MakeSnakeWithConfetti();
    BusCounter<Events::OnSuccess> success;
    bool joystickEnabledAtSuccess = false;
    int confettiCopiesAtSuccess = -1;
    // Samples the joystick and the confetti while the success is being published, which fixes the
    // order: listeners first, then the joystick and the confetti.
    success.onRecord = [&] {
        joystickEnabledAtSuccess = hud.joystick->enabled();
        confettiCopiesAtSuccess = CountNamed("Confetti");
    };
    Frames();
    // The snake hides its design confetti on the first frame, so that finding it active later
    // shows the success turned it on.
    EXPECT_FALSE(snake.confetti->activeSelf());

    // Three of four eaten: one short of the total, so nothing may happen yet.
    for (int i = 0; i < 3; ++i) hud.manager->Increase_EatCount();
    EXPECT_EQ(success.count, 0);
    EXPECT_TRUE(hud.joystick->enabled());
    hud.manager->Increase_EatCount();

    EXPECT_EQ(hud.count->text(), " 4/4");
    EXPECT_EQ(success.count, 1);
    // Every success handler ran before the joystick went off and the confetti played.
    EXPECT_TRUE(joystickEnabledAtSuccess);
    // One means the design object alone; the played copy doesn't exist yet.
    EXPECT_EQ(confettiCopiesAtSuccess, 1);
    EXPECT_FALSE(hud.joystick->enabled());
    EXPECT_TRUE(snake.confetti->activeSelf());
    // The design object and its played copy at the point.
    ASSERT_EQ(CountNamed("Confetti"), 2);
    for (SceneObject* o : engine.CollectObjects(true)) {
        // The copy has the same name as its source, so the design object is skipped by identity.
        if (o->name() != "Confetti" || o == snake.confetti.get()) continue;
        EXPECT_EQ(o->transform().position(), Vector3(1, 2, 3));
        EXPECT_TRUE(o->GetComponent<ParticleSystem>()->isPlaying());
    }
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::TabToStart);  // success changes no status
}

// Success comes when the eaten number equals the total, here at the fourth eat. The fifth moves
// the text on to " 4/5" but publishes no second success.
TEST_F(HudTest, InactiveHumanIsNotCountedAndLaterEatsGoPastTheTotal) {
    Hud hud = MakeHud();
    MakeHumans(5, /*inactive=*/1);
    BusCounter<Events::OnSuccess> success;
    Frames();
    tev::TevMessageBus::Publish(Events::OnStart{});
    EXPECT_EQ(hud.count->text(), "4/0");
    for (int i = 0; i < 5; ++i) hud.manager->Increase_EatCount();
    EXPECT_EQ(hud.count->text(), " 4/5");
    EXPECT_EQ(success.count, 1);
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::InPlay);
}

// With a total of 0 the first eat already makes 1, so the two numbers don't meet at an eat and no
// success goes out.
TEST_F(HudTest, NoHumansReadsZeroAndNeverSucceeds) {
    Hud hud = MakeHud();
    BusCounter<Events::OnSuccess> success;
    Frames();
    EXPECT_EQ(hud.count->text(), "0/0");
    hud.manager->Increase_EatCount();
    EXPECT_EQ(success.count, 0);
}

TEST_F(HudTest, StartRecordEntersPlayFromAnyStatusAndShowsThePanel) {
    Hud hud = MakeHud();
    Frames();
    for (enGameStatus from : {enGameStatus::TabToStart, enGameStatus::Poisoned, enGameStatus::HumanEscaped}) {
        hud.manager->gameStatus = from;
        // Hidden again in each round, so each start record has to show the panel itself.
        hud.panel->SetActive(false);
        tev::TevMessageBus::Publish(Events::OnStart{});
        EXPECT_EQ(hud.manager->gameStatus, enGameStatus::InPlay);
        EXPECT_TRUE(hud.panel->activeSelf());
    }
}

// The button isn't gated by the status: each click publishes exactly one record.
TEST_F(HudTest, RestartButtonPublishesRestartInEveryStatus) {
    Hud hud = MakeHud();
    BusCounter<Events::OnRestart> restart;
    Frames();
    int expected = 0;
    for (enGameStatus status :
         {enGameStatus::TabToStart, enGameStatus::InPlay, enGameStatus::Poisoned, enGameStatus::HumanEscaped}) {
        hud.manager->gameStatus = status;
        hud.restart->onClick.Invoke();
        EXPECT_EQ(restart.count, ++expected);
    }
}

// Destroying the HUD must undo both its button and its bus subscriptions. The counter is still
// listening, so a count of 0 shows that the click no longer publishes.
TEST_F(HudTest, TornDownHudStopsListening) {
    Hud hud = MakeHud();
    BusCounter<Events::OnRestart> restart;
    Frames();
    Button* button = hud.restart;
    // Taken out of the hierarchy first, since children are destroyed with their parent and the
    // click below needs a live button.
    hud.restart->sceneObject().transform().SetParent(nullptr);  // the button outlives the HUD
    Object::Destroy(&hud.manager->sceneObject());
    Frames();
    button->onClick.Invoke();
    tev::TevMessageBus::Publish(Events::OnStart{});
    EXPECT_EQ(restart.count, 0);
}

// No transition is refused: the status goes from Poisoned back to InPlay and on to HumanEscaped,
// and the field and the getter show the same value.
TEST_F(HudTest, StatusIsAPlainValue) {
    Hud hud = MakeHud();
    Frames();
    hud.manager->PoisonedLevel();
    EXPECT_EQ(hud.manager->GameStatus(), enGameStatus::Poisoned);
    hud.manager->SetGameStatus(enGameStatus::InPlay);
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::InPlay);
    hud.manager->EscapedHuman();
    EXPECT_EQ(hud.manager->GameStatus(), enGameStatus::HumanEscaped);
}

// ---- the level label ---------------------------------------------------------

struct LabelCase {
    // The bare scene name; the test adds the folder and the extension.
    const char* scene;
    const char* label;  // "" when the label keeps its text
};

// Takes the helpers from HudTest and runs once for each scene name in the list below.
class LevelLabelTest : public HudTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LevelLabelTest, ShowsTheSceneNumberPlusOne) {
    const LabelCase& c = GetParam();
    // Scenes of that name, built empty; the HUD is made in the active one.
    engine.SetSceneFileLoader([](const std::string&, SceneData&, std::string&) { return true; });
    engine.SetBuildScenes({std::string("Scenes/") + c.scene + ".json"});
    // The scene is loaded before the HUD is made, because the label is derived from the name of
    // the scene the HUD is in.
    ASSERT_TRUE(engine.LoadSceneNow(0, LoadSceneMode::Single));
    Hud hud = MakeHud();
    // Set before the first frame, so a name without a usable number can be seen to leave the text
    // alone.
    hud.level->SetText("authored");
    BusCounter<Events::OnRestart> restart;
    Frames();
    // Looks at the label's first character: an empty label ends at once, and then the authored
    // text is expected.
    EXPECT_EQ(hud.level->text(), *c.label ? c.label : "authored");
    // The rest of the set-up ran whatever the name.
    tev::TevMessageBus::Publish(Events::OnStart{});
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::InPlay);
    hud.restart->onClick.Invoke();
    EXPECT_EQ(restart.count, 1);
}

// The number is what follows "Level", whatever stands before it: "TutorialLevel3" gives 3 + 1 = 4.
// "Level3x" has a letter after the digit and "Boot" has no "Level", so both keep their text.
INSTANTIATE_TEST_SUITE_P(Scenes, LevelLabelTest,
                         ::testing::Values(LabelCase{"Level0", "lvl 1"}, LabelCase{"Level9", "lvl 10"},
                                           LabelCase{"TutorialLevel0", "lvl 1"}, LabelCase{"TutorialLevel3", "lvl 4"},
                                           LabelCase{"BossLevel7", "lvl 8"}, LabelCase{"Level3x", ""},
                                           LabelCase{"Boot", ""}));

// A sign and surrounding blanks are accepted: "-2" gives -1 and " 12 " gives 13. In "LevelLevel5"
// the number after the last "Level" counts.
TEST(LevelLabelFor, ParsesTheWholeRestAsAnInteger) {
    EXPECT_EQ(UIManager::LevelLabelFor("Level-2"), "lvl -1");
    EXPECT_EQ(UIManager::LevelLabelFor("Level 12 "), "lvl 13");
    EXPECT_EQ(UIManager::LevelLabelFor("LevelLevel5"), "lvl 6");
    // The largest 32-bit value plus one must not wrap to a negative number, so the sum needs a
    // wider type.
    EXPECT_EQ(UIManager::LevelLabelFor("Level2147483647"), "lvl 2147483648");
    // Too big for 32 bits: read as a trailing number instead.
    EXPECT_EQ(UIManager::LevelLabelFor("Level2147483648"), "lvl 2147483649");
    // With no number there is no label, and the result is empty.
    EXPECT_EQ(UIManager::LevelLabelFor("Level"), "");
}

}  // namespace
}  // namespace gameplay_test
