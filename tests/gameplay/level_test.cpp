// A small level from a scene file, played headless: the registered names and
// fields load, and steering the rope snake eats, grows, wins, or dies on poison.
#include <filesystem>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// The assets directory is built from the path the compiler records for this source file, so the
// fixtures folder has to stay beside it and be reachable under that path when the test runs.
EngineConfig FixtureConfig() {
    EngineConfig config;
    config.assetsDir = std::filesystem::path(__FILE__).parent_path() / "fixtures";
    return config;
}

class LevelTest : public ::testing::Test {
protected:
    // The data module, the in-memory preferences and the build list are in place before SetUp
    // loads scene 0, which is the list's only entry.
    LevelTest() : engine(FixtureConfig()) {
        InstallDataModule(engine);
        Preferences::UseMemoryBackend();
        engine.SetBuildScenes({"Scenes/Level7.json"});
    }
    ~LevelTest() override { Preferences::ResetForTest(); }

    // A failed assertion here makes the test framework skip the test body, so the tests can use
    // hud and snake without checking them again.
    void SetUp() override {
        ASSERT_TRUE(engine.LoadSceneNow(0, LoadSceneMode::Single)) << Dump();
        hud = Object::FindObjectOfType<UIManager>();
        snake = Object::FindObjectOfType<PlayerRopeBodyController>();
        ASSERT_TRUE(hud && snake);
        Frames(10);  // ready, and the rope settles on the ground
    }

    std::string Dump() {
        std::string out;
        for (const LogEntry& e : log->entries()) out += e.message + "\n";
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Plays until `done` holds or `seconds` of game time have passed.
    bool PlayUntil(const std::function<bool()>& done, float seconds) {
        // The time limit becomes a whole number of frames, rounded down. The condition is tested
        // before each step and once more after the last, so a result reached in the final frame
        // still counts.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            engine.Step(kFrame);
        }
        return done();
    }
    // The start record goes out before the stick is set. The input then stays in force until
    // another SetInput, so one call steers for a whole PlayUntil.
    void Start(Vector2 stick) {
        tev::TevMessageBus::Publish(Events::OnStart{});
        hud->joyStick->SetInput(stick);
    }
    Vector3 HeadPosition() const { return SceneObject::Find("Head")->transform().position(); }

    // Declared before the engine, so it is constructed first and destroyed last and the capture
    // covers the engine's whole lifetime.
    ScopedLogCapture log;
    Engine engine;
    UIManager* hud = nullptr;
    PlayerRopeBodyController* snake = nullptr;
};

TEST_F(LevelTest, LoadsWithItsSettingsAndWaitsForTheStart) {
    EXPECT_EQ(hud->txtEatCount->text(), "1/0");
    EXPECT_EQ(hud->levelIndextxt->text(), "lvl 8");
    EXPECT_EQ(hud->gameStatus, enGameStatus::TabToStart);
    EXPECT_FALSE(hud->ingamePanel->activeSelf());
    EXPECT_EQ(hud->playerControl.get(), snake);
    EXPECT_EQ(snake->traction.size(), 6u);
    auto* human = Object::FindObjectOfType<Human_AI>();
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->pointsToEscape.size(), 1u);
    EXPECT_FLOAT_EQ(human->wallLineOfSight, 0.5f);
    EXPECT_TRUE(human->walHitLayer.Contains(8));
    EXPECT_NE(human->projector.get(), nullptr);
    EXPECT_FALSE(log->Contains(LogLevel::Error, "")) << Dump();
    // The head rides the rope's head end, and the rope lies on the ground.
    EXPECT_LT(Vector3::Distance(HeadPosition(), snake->rope->ParticlePosition(0)), 1e-3f);
    // Traction is set from contacts in the solver step, so 1 on a middle particle shows that the
    // body is really touching something.
    EXPECT_EQ(snake->traction[3], 1.0f);
    // Without input nothing happens, however long.
    Frames(250);
    EXPECT_EQ(hud->currentEatenHumanCount, 0);
}

TEST_F(LevelTest, SteeringIntoTheHumanEatsItGrowsTheSnakeAndWins) {
    BusCounter<Events::OnSuccess> success;
    // Taken before play starts, because the growth of 0.5 is measured against it.
    const float length = snake->rope->restLength();
    Start({0, 1});
    ASSERT_TRUE(PlayUntil([&] { return success.count > 0; }, 8.0f)) << "head at " << HeadPosition().z;
    EXPECT_EQ(success.count, 1);
    EXPECT_EQ(hud->txtEatCount->text(), " 1/1");
    EXPECT_NEAR(snake->rope->restLength(), length + 0.5f, 1e-4f);
    EXPECT_FALSE(hud->joyStick->enabled());
    EXPECT_TRUE(snake->confetti->activeSelf());
    EXPECT_EQ(hud->gameStatus, enGameStatus::InPlay);
    // The human is looked up only after more frames, which leaves time for its removal. The same
    // frames show that the win is not published a second time.
    Frames(30);
    EXPECT_EQ(Object::FindObjectOfType<Human_AI>(), nullptr);  // gone
    EXPECT_EQ(success.count, 1);
}

TEST_F(LevelTest, SteeringIntoPoisonFailsAndStopsTheSnake) {
    BusCounter<Events::OnFail> fail;
    Start({1, 0});
    ASSERT_TRUE(PlayUntil([&] { return fail.count > 0; }, 8.0f)) << "head at " << HeadPosition().x;
    // PlayUntil returns as soon as the record has been counted. One more frame lets a pending
    // destruction finish before Poison is looked up.
    Frames(1);
    EXPECT_EQ(fail.count, 1);
    EXPECT_EQ(hud->gameStatus, enGameStatus::Poisoned);
    EXPECT_TRUE(snake->isDead);
    EXPECT_EQ(SceneObject::Find("Poison"), nullptr);
    // No more steering: the head's velocity is left to the physics.
    auto& v = snake->solver->velocities()[static_cast<std::size_t>(snake->rope->solverIndices()[0])];
    // v refers into the solver's own array, and OnFrame is called without an engine step. The 7
    // therefore survives only if the controller itself leaves the head alone.
    v = {0, 0, 7, 0};
    snake->OnFrame();
    EXPECT_EQ(v.z, 7.0f);
}

TEST_F(LevelTest, BonusGrowsTheSnakeOnce) {
    const float length = snake->rope->restLength();
    Start({-1, 0});
    ASSERT_TRUE(PlayUntil([&] { return SceneObject::Find("Bonus") == nullptr; }, 8.0f));
    // Extra frames after the pickup would reveal a second helping: the growth would then be 0.6,
    // far outside the tolerance around 0.3.
    Frames(20);
    EXPECT_NEAR(snake->rope->restLength(), length + 0.3f, 1e-4f);
}

TEST_F(LevelTest, HumanReachingTheEscapeZoneStopsTheSnakeWithoutARecord) {
    BusCounter<Events::OnFail> fail;
    BusCounter<Events::OnSuccess> success;
    // A zero stick puts the level in play without driving the snake at the human, so the escape is
    // what ends it.
    Start({0, 0});
    auto* human = Object::FindObjectOfType<Human_AI>();
    ASSERT_NE(human, nullptr);
    human->navMeshAgent->SetDestination({-6, 0, -6});
    ASSERT_TRUE(PlayUntil([&] { return hud->gameStatus == enGameStatus::HumanEscaped; }, 20.0f))
        << human->transform().position().x << ", " << human->transform().position().z;
    // Neither count can be negative, so a sum of zero means that neither record was published.
    EXPECT_EQ(fail.count + success.count, 0);
    // The stick is pushed again after the escape. The 0.1 margin allows for leftover physical
    // movement but not for 50 frames of steering.
    hud->joyStick->SetInput({0, 1});
    const Vector3 before = HeadPosition();
    Frames(50);
    EXPECT_LT(Vector3::Distance(before, HeadPosition()), 0.1f);
}

}  // namespace
}  // namespace gameplay_test
