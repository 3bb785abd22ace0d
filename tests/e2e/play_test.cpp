// The shipped levels played headless through the real boot scene, with the
// autopilot's finger on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "engine/nav/navmesh_agent.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"
#include "levelflow/end_views.h"
#include "tools/snakehunt-sim/lib/session.h"

namespace {

using e2e::ReadLevelRecord;
using e2e::WriteLevelRecord;
using sim::Goal;
using sim::Outcome;

class PlayTest : public e2e::E2eTest {
protected:
    sim::SessionConfig Config(Goal goal, double maxSeconds = 180.0) const {
        sim::SessionConfig c;
        c.assetsDir = assets;
        c.dataDir = data.str();
        c.goal = goal;
        c.maxSeconds = maxSeconds;
        return c;
    }
    static void BootOrFail(sim::Session& session) {
        std::string error;
        ASSERT_TRUE(session.Boot(error)) << error;
    }
    // Records seen from `from` on.
    static std::vector<std::string> RecordsFrom(const sim::LevelWatch& watch, std::size_t from) {
        const auto& all = watch.records();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    static int Count(const std::vector<std::string>& records, const std::string& name) {
        return static_cast<int>(std::count(records.begin(), records.end(), name));
    }
    template <class View>
    static bool Shown() {
        for (View* view : eng::Object::FindObjectsOfType<View>())
            if (view->sceneObject().activeInHierarchy()) return true;
        return false;
    }
};

TEST_F(PlayTest, AutopilotWinsTheTutorialAndNextLoadsLevel1) {
    sim::Session session(Config(Goal::Humans));
    BootOrFail(session);
    sim::LevelWatch& watch = session.watch();

    ASSERT_TRUE(session.StepUntil([&] { return watch.loads() >= 2; }, 200.0)) << "the tutorial never ended";
    ASSERT_EQ(watch.results().size(), 1u);
    const sim::LevelResult& result = watch.results()[0];
    EXPECT_EQ(result.scene, "TutorialLevel0");
    EXPECT_EQ(result.outcome, Outcome::Success);
    EXPECT_EQ(result.eaten, 3);
    EXPECT_EQ(result.humans, 3);

    // One win: one success record, the end record inside it, then the next
    // button of the success view (pressed on the screen, not invoked).
    const auto records = RecordsFrom(watch, 0);
    EXPECT_EQ(Count(records, "OnStart"), 1);
    EXPECT_EQ(Count(records, "OnSuccess"), 1);
    EXPECT_EQ(Count(records, "OnEnd"), 1);
    EXPECT_EQ(Count(records, "OnLoadNext"), 1);
    EXPECT_EQ(Count(records, "OnFail"), 0);
    EXPECT_EQ(session.autopilot().directInvokes(), 0);

    EXPECT_EQ(watch.scene(), "Level1");
    session.Step();
    const e2e::LevelRecord record = ReadLevelRecord(data.path());
    EXPECT_EQ(record.current, 1);
    EXPECT_EQ(record.fake, 1);
}

TEST_F(PlayTest, PoisonFailsTheLevelAndTheFailViewsRestartReloadsIt) {
    eng::ScopedLogCapture log;
    eng::Log::SetMinLevel(eng::LogLevel::Info);  // for the navigation's line on the restart
    WriteLevelRecord(data.path(), 2, 2);
    sim::Session session(Config(Goal::Poison));
    BootOrFail(session);
    sim::LevelWatch& watch = session.watch();

    ASSERT_TRUE(session.StepUntil([&] { return watch.ended().has_value(); }, 60.0)) << "no poison reached";
    const sim::LevelResult result = *watch.ended();
    EXPECT_EQ(result.scene, "Level2");
    EXPECT_EQ(result.outcome, Outcome::Fail);
    EXPECT_EQ(result.cause, "poison");

    const auto* hud = sim::LevelWatch::FindHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->gameStatus, game::enGameStatus::Poisoned);
    const auto* snake = eng::Object::FindObjectOfType<game::PlayerRopeBodyController>();
    ASSERT_NE(snake, nullptr);
    EXPECT_TRUE(snake->isDead);
    EXPECT_EQ(Count(watch.records(), "OnFail"), 1);
    EXPECT_EQ(Count(watch.records(), "OnEnd"), 1);

    // The fail view shows after its delay, the success view never.
    const std::size_t before = watch.records().size();
    EXPECT_TRUE(session.StepUntil([] { return Shown<tuk::TukFailLevelView>(); }, 3.0));
    EXPECT_FALSE(Shown<tuk::TukSuccessLevelView>());

    // Its restart button loads the same level again; the record stays.
    ASSERT_TRUE(session.StepUntil([&] { return watch.loads() >= 2; }, 10.0)) << "the restart did not reload";
    const auto after = RecordsFrom(watch, before);
    EXPECT_EQ(Count(after, "OnRestart"), 1);
    EXPECT_EQ(Count(after, "OnLoadNext"), 0);
    EXPECT_EQ(watch.scene(), "Level2");
    EXPECT_EQ(session.autopilot().directInvokes(), 0);
    // The restarted level's navigation mesh is the one built at its first load.
    EXPECT_TRUE(log->Contains(eng::LogLevel::Info, "scene \"Level2\" reuses the navigation mesh"));
    session.Step();
    const e2e::LevelRecord record = ReadLevelRecord(data.path());
    EXPECT_EQ(record.current, 2);
    EXPECT_EQ(record.fake, 2);
}

TEST_F(PlayTest, AnEscapeStopsTheSnakeWithoutAnyEndView) {
    WriteLevelRecord(data.path(), 1, 1);
    sim::Session session(Config(Goal::StandStill));
    BootOrFail(session);
    sim::LevelWatch& watch = session.watch();
    ASSERT_TRUE(session.StepUntil([&] { return watch.started(); }, 5.0));
    session.autopilot().SetFollowUp(false);

    game::UIManager* hud = sim::LevelWatch::FindHud();
    ASSERT_NE(hud, nullptr);
    const auto* head = eng::Object::FindObjectOfType<game::Snake_Head>();
    ASSERT_NE(head, nullptr);
    auto movedWithStickHeld = [&](double seconds) {
        const eng::Vector3 from = head->transform().position();
        session.StepUntil(
            [&] {
                hud->joyStick->SetInput({1, 0});
                return false;
            },
            seconds);
        return eng::Vector3::Distance(head->transform().position(), from);
    };
    // In play, the stick moves the snake.
    EXPECT_GT(movedWithStickHeld(0.5), 0.5f);

    // A human walks into an exit's zone.
    const auto exits = eng::Object::FindObjectsOfType<game::Snake_EscapePoints>();
    const auto humans = eng::Object::FindObjectsOfType<game::Human_AI>();
    ASSERT_FALSE(exits.empty());
    ASSERT_FALSE(humans.empty());
    const std::size_t before = watch.records().size();
    ASSERT_TRUE(humans.front()->GetComponent<eng::NavMeshAgent>()->Warp(exits.front()->transform().position()));
    ASSERT_TRUE(session.StepUntil([&] { return watch.ended().has_value(); }, 1.0)) << "no escape";
    EXPECT_EQ(watch.ended()->outcome, Outcome::Escaped);
    EXPECT_EQ(hud->gameStatus, game::enGameStatus::HumanEscaped);

    // The snake no longer follows the stick: once it has slid to a stop it
    // stays, the stick held all along. Nothing is published, no end view shows.
    movedWithStickHeld(1.5);
    EXPECT_LT(movedWithStickHeld(1.0), 0.05f);
    session.StepUntil([] { return false; }, 1.0);
    EXPECT_TRUE(RecordsFrom(watch, before).empty());
    EXPECT_FALSE(Shown<tuk::TukSuccessLevelView>());
    EXPECT_FALSE(Shown<tuk::TukFailLevelView>());

    // The in-game restart button loads the level again.
    session.autopilot().SetFollowUp(true);
    ASSERT_TRUE(session.StepUntil([&] { return watch.loads() >= 2; }, 5.0)) << "the restart did not reload";
    EXPECT_EQ(Count(RecordsFrom(watch, before), "OnRestart"), 1);
    EXPECT_EQ(watch.scene(), "Level1");
    EXPECT_EQ(session.autopilot().directInvokes(), 0);
}

TEST_F(PlayTest, WithoutInputTheTutorialNeverStarts) {
    sim::Session session(Config(Goal::None));
    BootOrFail(session);
    sim::LevelWatch& watch = session.watch();
    ASSERT_TRUE(session.StepUntil([&] { return watch.ended().has_value(); }, 40.0));
    EXPECT_FALSE(watch.started());
    EXPECT_EQ(watch.ended()->outcome, Outcome::Timeout);
    EXPECT_EQ(Count(watch.records(), "OnStart"), 0);
    EXPECT_EQ(Count(watch.records(), "OnSuccess"), 0);
    ASSERT_NE(sim::LevelWatch::FindHud(), nullptr);
    EXPECT_EQ(sim::LevelWatch::FindHud()->gameStatus, game::enGameStatus::TabToStart);
}

// Tapping to start and then leaving the stick alone wins no level: the humans
// never come to the snake.
class StandStillTest : public PlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(StandStillTest, StandingStillNeverWins) {
    const int level = GetParam();
    WriteLevelRecord(data.path(), level, level);
    sim::Session session(Config(Goal::StandStill, 45.0));
    BootOrFail(session);
    sim::LevelWatch& watch = session.watch();
    ASSERT_TRUE(session.StepUntil([&] { return watch.ended().has_value(); }, 60.0));
    EXPECT_TRUE(watch.started());
    EXPECT_EQ(watch.ended()->outcome, Outcome::Timeout) << watch.ended()->scene;
    EXPECT_EQ(watch.ended()->eaten, 0) << watch.ended()->scene;
    EXPECT_EQ(Count(watch.records(), "OnSuccess"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, StandStillTest, ::testing::Values(0, 1, 2, 3, 4));

}  // namespace
