// The head's contacts, the bonuses, the effects spawner, the shared tag
// table and the follow camera.
#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// The enum's numbers count up from 0 in table order, Enviroment 0 to SnakeTail 7, so inserting or
// reordering a member fails here even when its name still matches its text.
TEST(TagTable, MembersCompareAsTheirNames) {
    const std::pair<enTagNames, const char*> table[] = {
        {enTagNames::Enviroment, "Enviroment"}, {enTagNames::Player, "Player"},      {enTagNames::Wall, "Wall"},
        {enTagNames::Bonus, "Bonus"},           {enTagNames::Human, "Human"},        {enTagNames::Poison, "Poison"},
        {enTagNames::RunPoint, "RunPoint"},     {enTagNames::SnakeTail, "SnakeTail"}};
    int value = 0;
    for (const auto& [member, text] : table) {
        EXPECT_EQ(TagText(member), text);
        EXPECT_EQ(static_cast<int>(member), value++);
    }
    // A plain TEST has no fixture behind it, so it builds its own engine before it creates an
    // object.
    Engine engine;
    SceneObject* o = SceneObject::Create("Thing");
    o->SetTag("player");
    EXPECT_FALSE(HasTag(o, enTagNames::Player));  // case-sensitive
    o->SetTag("Player");
    EXPECT_TRUE(HasTag(o, enTagNames::Player));
    // A null object answers false, so callers may pass the result of a failed lookup straight in.
    EXPECT_FALSE(HasTag(nullptr, enTagNames::Player));
}

// The numbers follow the declaration order and not the course of a game: TabToStart is 0, while
// InPlay comes last as 5.
TEST(StatusTable, ValuesAndNames) {
    const std::pair<enGameStatus, const char*> table[] = {{enGameStatus::TabToStart, "TabToStart"},
                                                          {enGameStatus::Started, "Started"},
                                                          {enGameStatus::Finished, "Finished"},
                                                          {enGameStatus::Poisoned, "Poisoned"},
                                                          {enGameStatus::HumanEscaped, "HumanEscaped"},
                                                          {enGameStatus::InPlay, "InPlay"}};
    int value = 0;
    for (const auto& [member, text] : table) {
        EXPECT_EQ(EnumName(member), text);
        EXPECT_EQ(static_cast<int>(member), value++);
    }
    EXPECT_EQ(AnimText(enHumanAIAnimStatus::Running), "Running");
    EXPECT_EQ(AnimText(enHumanAIAnimStatus::Dead), "Dead");
}

// Fixture with a HUD, a snake and the effects component on the snake's head. The four effect
// templates have different names, so counting scene objects by name tells which effect was spawned
// and how often.
class HeadContactsTest : public GameplayTest {
protected:
    // Everything is assigned before a test runs its first frame. The spawn point is the head's own
    // transform, so an effect appears where the head is at the moment of spawning.
    void SetUp() override {
        hud = MakeHud();
        snake = MakeSnake();
        effects = &snake.head->AddComponent<ParticlePlay>();
        effects->wallHitParticle = EffectTemplate("WallHit");
        effects->bonusTakenParticle = EffectTemplate("BonusTaken");
        effects->humanDeadParticle = EffectTemplate("HumanDead");
        effects->playerDeadParticle = EffectTemplate("PlayerDead");
        effects->particlePlayPoint = &snake.head->transform();
    }
    // The object is named after its tag. "Wall" and "WallHit" stay different names, so counting
    // effects doesn't pick up the things that were touched.
    SceneObject* Tagged(const std::string& tag, const Vector3& at = {}) {
        SceneObject* o = Make(tag, at);
        o->SetTag(tag);
        return o;
    }
    // Calls the contact handler directly, without physics, so its immediate results can be checked
    // on the next line. The other object's own handler isn't told.
    void Touch(SceneObject& other) { effects->OnContactBegin(ContactWith(other)); }

    Hud hud;
    Snake snake;
    ParticlePlay* effects = nullptr;
};

// Two touches with no frame between them must give two copies: the wall effect has neither a delay
// nor a guard against repeats.
TEST_F(HeadContactsTest, WallPlaysItsEffectAtOnceAtEveryContact) {
    Frames();
    SceneObject* wall = Tagged("Wall");
    snake.head->transform().SetPosition({2, 0, 3});
    Touch(*wall);
    EXPECT_EQ(CountNamed("WallHit"), 1);
    Touch(*wall);
    EXPECT_EQ(CountNamed("WallHit"), 2);
    for (SceneObject* o : engine.CollectObjects(true)) {
        if (o->name() != "WallHit") continue;
        EXPECT_EQ(o->transform().position(), Vector3(2, 0, 3));
        EXPECT_TRUE(o->GetComponent<ParticleSystem>()->isPlaying());
    }
    // A wall is the contact that isn't eaten, so the animator's trigger must stay unset.
    EXPECT_EQ(snake.headAnimator->TriggerSetCount("Eat"), 0);
}

// The eat animation starts inside the contact call, but the effect waits about 0.1 s. With 0.02 s
// frames it is still missing after 4 frames (0.08 s) and present after 6 (0.12 s).
TEST_F(HeadContactsTest, HumanAndBonusEatAndPlayTheirEffectsWhereTheHeadIsATenthLater) {
    struct Case {
        const char* tag;
        const char* effect;
    };
    Frames();
    int eats = 0;
    for (Case c : {Case{"Human", "HumanDead"}, Case{"Bonus", "BonusTaken"}}) {
        snake.head->transform().SetPosition({0, 0, 0});
        Touch(*Tagged(c.tag));
        // The trigger count adds up over both cases, since they share one snake: 1 after the
        // human, 2 after the bonus.
        EXPECT_EQ(snake.headAnimator->TriggerSetCount("Eat"), ++eats);
        EXPECT_EQ(CountNamed(c.effect), 0);
        Frames(2);
        // Moving the head during the wait tells the two possible positions apart. The effect must
        // appear at (4, 0, 1), read when it spawns, and not at the origin where the touch
        // happened.
        snake.head->transform().SetPosition({4, 0, 1});
        Frames(2);
        EXPECT_EQ(CountNamed(c.effect), 0) << c.tag;
        Frames(2);  // 0.12 s
        ASSERT_EQ(CountNamed(c.effect), 1) << c.tag;
        EXPECT_EQ(SceneObject::Find(c.effect)->transform().position(), Vector3(4, 0, 1));
    }
}

TEST_F(HeadContactsTest, PoisonKillsFailsAndDestroysThePoisonEveryTime) {
    BusCounter<Events::OnFail> fail;
    bool poisonedAtFail = false;
    // Runs inside the publish, so it samples the status as a fail listener sees it. The status
    // must therefore be set to Poisoned before OnFail goes out.
    fail.onRecord = [&] { poisonedAtFail = hud.manager->gameStatus == enGameStatus::Poisoned; };
    Frames();
    tev::TevMessageBus::Publish(Events::OnStart{});
    // A Ref turns false once its object is destroyed, which a raw pointer couldn't show.
    Ref<SceneObject> poison = Tagged("Poison");
    Touch(*poison);
    EXPECT_EQ(fail.count, 1);
    EXPECT_TRUE(poisonedAtFail);
    EXPECT_TRUE(snake.controller->isDead);
    EXPECT_EQ(snake.headAnimator->TriggerSetCount("Eat"), 1);
    // The poison is checked after a frame has passed, not straight after the touch.
    Frames();
    EXPECT_FALSE(poison);
    // Six frames, 0.12 s, have now passed since the touch, the same wait after which the eat
    // effects are out.
    Frames(5);
    EXPECT_EQ(CountNamed("PlayerDead"), 1);

    // Contacts are not gated by the status: after a win, poison fails again.
    hud.manager->gameStatus = enGameStatus::InPlay;
    Ref<SceneObject> second = Tagged("Poison");
    Touch(*second);
    EXPECT_EQ(fail.count, 2);
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::Poisoned);
    Frames();
    EXPECT_FALSE(second);
}

// The missing system is reported at each spawn, so two touches give two log lines. The copies are
// still there 60 frames (1.2 s) later.
TEST_F(HeadContactsTest, TemplateWithoutParticleSystemLogsOncePerSpawnAndStays) {
    effects->wallHitParticle = EffectTemplate("Plain", /*withSystem=*/false);
    Frames();
    SceneObject* wall = Tagged("Wall");
    Touch(*wall);
    Touch(*wall);
    int lines = 0;
    // The comparison yields 0 or 1, so adding it counts the matching entries.
    for (const LogEntry& e : log->entries()) lines += e.level == LogLevel::Info && e.message == "Particle Not Found";
    EXPECT_EQ(lines, 2);
    Frames(60);
    EXPECT_EQ(CountNamed("Plain"), 2);
}

// Both systems have playOnAwake off, so a playing child proves that the play call reached down the
// hierarchy and that the child didn't start by itself.
TEST_F(HeadContactsTest, EffectPlaysItsChildSystemsToo) {
    Json root = {{"name", "Burst"},
                 {"components", Json::array({{{"type", "ParticleSystem"}, {"loop", false}, {"playOnAwake", false}}})},
                 {"children",
                  Json::array(
                      {{{"name", "Sparks"},
                        {"components",
                         Json::array({{{"type", "ParticleSystem"}, {"loop", false}, {"playOnAwake", false}}})}}})}};
    std::string error;
    Prefab* burst = Prefab::FromJson(root, "Burst", &error);
    ASSERT_NE(burst, nullptr) << error;
    ParticlePlay_System system;
    SceneObject* copy = system.playParticleAtPlace(&snake.head->transform(), burst);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_TRUE(copy->transform().Find("Sparks")->sceneObject().GetComponent<ParticleSystem>()->isPlaying());
}

// Position and rotation come from different places. The copy takes the point's position (1, 2, 3)
// but keeps the 90 degree yaw of its source, ignoring the point's 45 degree pitch.
TEST_F(HeadContactsTest, CopyOfASceneEffectKeepsItsRotationAndMovesToThePoint) {
    SceneObject* confetti = Make("Confetti", {9, 9, 9});
    confetti->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    confetti->AddComponent<ParticleSystem>().playOnAwake = false;
    SceneObject* point = Make("Point", {1, 2, 3});
    point->transform().SetRotation(Quaternion::Euler(45, 0, 0));
    SceneObject* copy = ParticlePlay_System().playParticleAtPlace(&point->transform(), confetti);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
    EXPECT_TRUE(copy->transform().rotation() == Quaternion::Euler(0, 90, 0));
    // The cast chooses the SceneObject overload, as a bare nullptr would fit the Prefab one too. A
    // null effect gives a null result.
    EXPECT_EQ(ParticlePlay_System().playParticleAtPlace(&point->transform(), static_cast<SceneObject*>(nullptr)),
              nullptr);
}

// The two sides guard differently. The bonus reacts once, because bonusGiven blocks its second
// contact, while the head eats at each report: 1 + 2 = 3 triggers, with a single growth of 0.3.
TEST_F(HeadContactsTest, BonusGrowsTheRopeOnceAndTheHeadEatsTwiceInTheSameFrame) {
    SceneObject* bonusObject = Tagged("Bonus");
    auto& bonus = bonusObject->AddComponent<BonusController>();
    Ref<SceneObject> alive = bonusObject;
    Frames();
    // Taken after the first frame and before the contacts, as the base for the growth check.
    const float length = snake.rope->restLength();
    // Two contact reports before the bonus is gone, to both sides.
    for (int i = 0; i < 2; ++i) {
        bonus.OnContactBegin(ContactWith(*snake.head));
        Touch(*bonusObject);
    }
    EXPECT_TRUE(bonus.bonusGiven);
    EXPECT_NEAR(snake.rope->restLength(), length + 0.3f, 1e-5f);
    EXPECT_EQ(snake.headAnimator->TriggerSetCount("Eat"), 3);  // head twice, bonus once
    Frames();
    EXPECT_FALSE(alive);
}

// A human touching the bonus must not use it up, so the flag stays false.
TEST_F(HeadContactsTest, BonusIgnoresAllButThePlayer) {
    auto& bonus = Tagged("Bonus")->AddComponent<BonusController>();
    Frames();
    bonus.OnContactBegin(ContactWith(*Tagged("Human")));
    EXPECT_FALSE(bonus.bonusGiven);
}

// This one goes through real physics. The head's sphere reaches z 2.6 + 0.3 = 2.9, into the box
// around z 3. Five frames of possible overlap must still produce one fail.
TEST_F(HeadContactsTest, KinematicHeadMovedIntoPoisonFailsOnce) {
    auto& body = snake.head->AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    snake.head->AddComponent<SphereCollider>().radius = 0.3f;
    SceneObject* poison = Tagged("Poison", {0, 0, 3});
    poison->AddComponent<BoxCollider>();
    Ref<SceneObject> alive = poison;
    BusCounter<Events::OnFail> fail;
    Frames();
    snake.head->transform().SetPosition({0, 0, 2.6f});
    Frames(5);
    EXPECT_EQ(fail.count, 1);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(snake.controller->isDead);
}

// Has no set-up of its own, so each test states exactly which pieces exist.
class MissingPiecesTest : public GameplayTest {};

// Each component reports the piece it misses and goes on running. The camera, with no head to
// follow, keeps its position (1, 2, 3) although it has an offset.
TEST_F(MissingPiecesTest, NoHeadNoTailNoHudIsLoggedAndHarmless) {
    SceneObject* head = Make("Head");
    auto& effects = head->AddComponent<ParticlePlay>();
    auto& bonus = Make("Bonus")->AddComponent<BonusController>();
    auto& camera = Make("Camera", {1, 2, 3})->AddComponent<CustomSmoothCameraFollow>();
    camera.followOffset = {0, 10, -5};
    Frames(3);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Player has no head Part"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "There is no Tail Extender Bonuses will be Failed"));
    EXPECT_EQ(camera.transform().position(), Vector3(1, 2, 3));

    SceneObject* player = Make("Player");
    player->SetTag("Player");
    bonus.OnContactBegin(ContactWith(*player));
    // The flag records that the player took the bonus, not that a tail grew, so it is set here
    // too.
    EXPECT_TRUE(bonus.bonusGiven);
    for (const char* tag : {"Wall", "Bonus", "Human", "Poison"}) {
        SceneObject* other = Make(tag);
        other->SetTag(tag);
        effects.OnContactBegin(ContactWith(*other));
    }
    // Ten frames are 0.2 s, past the tenth of a second an effect waits, so delayed work comes due
    // while no template is set.
    Frames(10);
}

TEST_F(MissingPiecesTest, SnakeAndEscapeZoneWithoutHudAreLoggedAndHarmless) {
    Snake snake = MakeSnake();
    auto& zone = Make("Exit")->AddComponent<EscapeChecker>();
    Frames();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "PlayerRopeBodyController: the scene has no UIManager"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "EscapeChecker: the scene has no UIManager"));
    // A reference into the solver's velocities, for the rope's first particle, so the check below
    // sees whatever the controller writes. It isn't used again after the rope grows.
    auto& head = snake.solver->velocities()[static_cast<std::size_t>(snake.rope->solverIndices()[0])];
    head = {1, 2, 3, 0};
    // Without steering, the controller must leave the particle's velocity as it was.
    snake.controller->OnFrame();  // never steered
    EXPECT_EQ(head.z, 3.0f);
    snake.controller->KillPlayer();
    snake.tail->HumanAddTail();  // growth needs no HUD
    SceneObject* human = Make("Human");
    human->SetTag("Human");
    zone.OnZoneEnter(human->AddComponent<SphereCollider>());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Human Has Escaped"));
}

// ---- the follow camera ---------------------------------------------------------

class CameraFollowTest : public GameplayTest {
protected:
    // The camera is given no reference to the head, and the head gets no tag here: the Snake_Head
    // component is what marks the object to follow.
    void SetUp() override {
        head = Make("Head", {1, 0, 1});
        head->AddComponent<Snake_Head>();
        camera = &Make("Camera")->AddComponent<CustomSmoothCameraFollow>();
        camera->followOffset = {0, 10, -5};
    }
    SceneObject* head = nullptr;
    CustomSmoothCameraFollow* camera = nullptr;
};

// The camera must catch up within the frame in which the head moved. For i = 3 the head is at (3,
// 0, 6) and the camera at (3, 10, 1).
TEST_F(CameraFollowTest, WithoutSmoothingItStandsAtTheOffsetAfterEveryStep) {
    Frames();
    EXPECT_EQ(camera->transform().position(), Vector3(1, 10, -4));
    for (int i = 0; i < 5; ++i) {
        head->transform().SetPosition({static_cast<float>(i), 0, 2.0f * i});
        Frames();
        EXPECT_EQ(camera->transform().position(), Vector3(static_cast<float>(i), 10, 2.0f * i - 5));
    }
}

// Runs the same damping beside the camera and compares exactly. SmoothDamp updates the velocity it
// is given, so the camera has to carry that value from step to step; starting from zero each time
// would drift from the expected path.
TEST_F(CameraFollowTest, WithSmoothingItDampsTowardsTheGoalKeepingItsVelocity) {
    camera->smoothFollow = true;
    Frames();  // ready, first step from the origin
    Vector3 expected;
    Vector3 velocity;
    expected = Vector3::SmoothDamp(Vector3::Zero(), {1, 10, -4}, velocity, 0.5f, Mathf::Infinity, kFrame);
    EXPECT_EQ(camera->transform().position(), expected);
    for (int i = 0; i < 30; ++i) {
        Frames();
        expected = Vector3::SmoothDamp(expected, {1, 10, -4}, velocity, 0.5f, Mathf::Infinity, kFrame);
        EXPECT_EQ(camera->transform().position(), expected) << i;
    }
    EXPECT_EQ(camera->velocity, velocity);
    EXPECT_GT(camera->velocity.magnitude(), 0.0f);
    // Approaching, not there yet, and never past the goal.
    const float left = Vector3::Distance(camera->transform().position(), {1, 10, -4});
    // After 31 steps, 0.62 s, the camera must be neither at the goal nor far from it: the start
    // was about 10.8 away, so less than about 5.4 may remain.
    EXPECT_GT(left, 0.01f);
    EXPECT_LT(left, Vector3::Distance(Vector3::Zero(), {1, 10, -4}) / 2);
}

}  // namespace
}  // namespace gameplay_test
