// The humans: seeing the head, walls and escape points, being eaten, running
// zones, and the escape zones.
#include <set>

#include "engine/core/debug_draw.h"
#include "engine/nav/nav.h"
#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// A layer index, not a mask: walls are put on layer 8, while the human's wall mask needs bit 8
// set, which is 1 << 8 = 256.
constexpr int kWallLayer = 8;

class HumansTest : public GameplayTest {
protected:
    // Builds a human that sees the head up to 4 units and walls up to 1, unless a test says
    // otherwise. Gravity is off because most tests have no ground, and a falling human would leave
    // its sight ranges.
    Human_AI& MakeHuman(const Vector3& at, float lineOfSight = 4.0f, float wallLineOfSight = 1.0f) {
        SceneObject* o = Make("Human", at);
        o->SetTag("Human");
        auto& body = o->AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        o->AddComponent<CapsuleCollider>().radius = 0.3f;
        auto& human = o->AddComponent<Human_AI>();
        human.lineOfSight = lineOfSight;
        human.wallLineOfSight = wallLineOfSight;
        human.walHitLayer = LayerMask(1u << kWallLayer);
        // The Animator isn't added here; it comes with Human_AI. The parameter is declared by hand
        // so that the running zones have something to switch.
        human.GetComponent<Animator>()->AddParameter("Running", AnimatorParameterType::Bool);
        return human;
    }
    // Carries two marks used for different things: the Snake_Head component is what a human looks
    // for, and the "Player" tag is what lets a contact eat it.
    SceneObject* MakeHead(const Vector3& at) {
        SceneObject* head = Make("Head", at);
        head->SetTag("Player");
        head->AddComponent<Snake_Head>();
        return head;
    }
    // The box is one unit wide, so its face lies 0.5 from its centre. A wall placed at x 0.8 is
    // 0.3 away from a human at the origin, inside the default wall sight of 1.
    SceneObject* MakeWall(const Vector3& at, const std::string& name = "Wall") {
        SceneObject* wall = Make(name, at);
        wall->SetLayer(kWallLayer);
        wall->SetTag("Wall");
        wall->AddComponent<BoxCollider>().size = {1, 2, 1};
        return wall;
    }
    SceneObject* MakeEscapePoint(const std::string& name, const Vector3& at) {
        SceneObject* point = Make(name, at);
        point->AddComponent<Snake_EscapePoints>();
        return point;
    }
    // The box is 1 high and centred at y -0.5, so its top is at y 0, where the humans stand. It
    // also serves as the source of the walkable mesh.
    void MakeGround() {
        SceneObject* ground = Make("Ground", {0, -0.5f, 0});
        ground->AddComponent<BoxCollider>().size = {40, 1, 40};
        ground->AddComponent<NavMeshSource>();
    }
};

// The flee point mirrors the head through the human, twice the human's position minus the head's:
// 2 * 3 - 1 = 5. This test needs the ground because it also checks the destination that the
// navigation agent took over.
TEST_F(HumansTest, SeeingTheHeadFleesAsFarBeyondAsTheHeadIsBefore) {
    MakeGround();
    MakeHead({1, 0, 0});
    Human_AI& human = MakeHuman({3, 0, 0});
    Frames();
    EXPECT_TRUE(human.inCollision);
    EXPECT_EQ(human.currentTargetPos, Vector3(5, 0, 0));
    const Vector3 destination = human.navMeshAgent->destination();
    EXPECT_NEAR(destination.x, 5.0f, 1e-3f);
    EXPECT_NEAR(destination.z, 0.0f, 1e-3f);
    EXPECT_FALSE(human.hasbeenWalled);
}

// The limit is inclusive: 4.0 raises the alert and 4.001 doesn't. The case at -4 shows that the
// direction plays no part.
TEST_F(HumansTest, SightReachesExactlyLineOfSight) {
    struct Case {
        float headX;
        bool alerted;
    };
    for (Case c : {Case{4.0f, true}, Case{4.001f, false}, Case{-4.0f, true}}) {
        Engine e;  // a fresh scene per case
        InstallDataModule(e);
        MakeHead({c.headX, 0, 0});
        Human_AI& human = MakeHuman({0, 0, 0}, 4.0f);
        // Steps the engine of this case, not the fixture's.
        e.Step(kFrame);
        EXPECT_EQ(human.inCollision, c.alerted) << c.headX;
    }
}

// An alert holds for about 1.5 s from the moment stored in collisionTime. During that time neither
// a wall nor a moved head may change the target.
TEST_F(HumansTest, AlertLastsTheTimeoutAndBlocksWallsAndNewFleePoints) {
    SceneObject* head = MakeHead({1, 0, 0});
    MakeEscapePoint("A", {10, 0, 10});
    MakeEscapePoint("B", {-10, 0, 10});
    Human_AI& human = MakeHuman({3, 0, 0});
    Frames();
    ASSERT_TRUE(human.inCollision);
    const float began = human.collisionTime;
    EXPECT_FLOAT_EQ(began, Time::time());
    // A wall comes into range and the head moves: the alert holds its flee point.
    MakeWall({3.5f, 0, 0});
    // From here the head would give a different flee point, with a negative z, so an unchanged (5,
    // 0, 0) shows that no new one was taken.
    head->transform().SetPosition({3, 0, 1});
    Frames(74);  // 1.48 s later
    EXPECT_TRUE(human.inCollision);
    EXPECT_EQ(human.currentTargetPos, Vector3(5, 0, 0));
    EXPECT_FALSE(human.hasbeenWalled);
    Frames(2);  // 1.52 s: the first steps after the timeout
    EXPECT_FALSE(human.inCollision);
    Frames();
    // Calm again, next to a wall: it runs to an escape point.
    EXPECT_TRUE(human.hasbeenWalled);
    // The result is certain although the point is drawn at random: the last of the two points is
    // left out, so A remains. The head is still near, yet the wall decides the target.
    EXPECT_EQ(human.currentTargetPos, Vector3(10, 0, 10));
}

// The draw leaves out the last point in the list. Of A, B and C, 200 frames must produce A and B,
// and not once C. The fixed seed makes the run repeatable.
TEST_F(HumansTest, WallDrawNeverPicksTheLastEscapePoint) {
    Random::InitState(7);
    MakeEscapePoint("A", {10, 0, 0});
    MakeEscapePoint("B", {0, 0, 10});
    MakeEscapePoint("C", {-10, 0, 0});
    MakeWall({0.8f, 0, 0}, "North Wall");
    Human_AI& human = MakeHuman({0, 0, 0});
    std::set<std::pair<float, float>> seen;
    for (int i = 0; i < 200; ++i) {
        Frames();
        seen.insert({human.currentTargetPos.x, human.currentTargetPos.z});
    }
    EXPECT_EQ(seen, (std::set<std::pair<float, float>>{{10, 0}, {0, 10}}));
    EXPECT_TRUE(human.hasbeenWalled);
    // The last point is in the list all the same; it is just not drawn.
    EXPECT_EQ(human.pointsToEscape.size(), 3u);
    // Every decision logs the first wall found.
    EXPECT_TRUE(log->Contains(LogLevel::Info, " Current Wall Collision: North Wall :Wall"));
}

// Leaving out the last point would leave nothing to draw from when there is one, so the single
// point has to be taken.
TEST_F(HumansTest, WallDrawWithOneEscapePointAlwaysTakesIt) {
    MakeEscapePoint("A", {10, 0, 0});
    MakeWall({0.8f, 0, 0});
    Human_AI& human = MakeHuman({0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        Frames();
        EXPECT_EQ(human.currentTargetPos, Vector3(10, 0, 0));
    }
}

// A wall in reach isn't enough to set hasbeenWalled: with nowhere to run, both the flag and the
// target stay as they were.
TEST_F(HumansTest, WallWithoutEscapePointsKeepsTheDestination) {
    MakeWall({0.8f, 0, 0});
    Human_AI& human = MakeHuman({0, 0, 0});
    human.currentTargetPos = {2, 0, 2};
    Frames(5);
    EXPECT_EQ(human.currentTargetPos, Vector3(2, 0, 2));
    EXPECT_FALSE(human.hasbeenWalled);
}

// Both boxes carry the "Wall" tag and lie equally near, one on each side. The trigger on the wall
// layer counts, while the solid crate on layer 0 doesn't, so neither the tag nor being solid
// matters.
TEST_F(HumansTest, WallsAreRecognisedByLayerOnlyTriggersIncluded) {
    MakeEscapePoint("A", {10, 0, 0});
    MakeEscapePoint("B", {-10, 0, 0});
    SceneObject* zone = MakeWall({0.8f, 0, 0}, "Zone");
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    SceneObject* other = MakeWall({-0.8f, 0, 0}, "Crate");
    other->SetLayer(0);
    Human_AI& human = MakeHuman({0, 0, 0});
    Frames();
    EXPECT_TRUE(human.hasbeenWalled);
    EXPECT_FALSE(log->Contains("Crate"));
}

// The missing head costs a warning but doesn't stop the wall sensing. Being eaten must also work
// with no tail to grow and no counter to raise.
TEST_F(HumansTest, WithoutHeadOrOtherPiecesItStillSensesWallsAndIsEatenSafely) {
    MakeEscapePoint("A", {10, 0, 0});
    MakeEscapePoint("B", {-10, 0, 0});
    MakeWall({0.8f, 0, 0});
    Human_AI& human = MakeHuman({0, 0, 0});
    Frames(3);
    EXPECT_TRUE(human.hasbeenWalled);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no Snake_Head"));
    SceneObject* player = Make("Player");
    player->SetTag("Player");
    human.OnContactBegin(ContactWith(*player));  // no tail extender, no HUD
    EXPECT_TRUE(human.IsDead);
}

// Follows one eating through time: the count, the growth and the trigger switch happen inside the
// contact call, the shrinking ends at 0.4 s, and the object goes at 0.5 s.
TEST_F(HumansTest, EatenOnceShrinksInPointFourAndIsGoneAtPointFive) {
    Hud hud = MakeHud();
    Snake snake = MakeSnake(/*humanAddTail=*/0.5f);
    Human_AI& human = MakeHuman({0, 0, 0});
    Ref<SceneObject> object = &human.sceneObject();
    Frames();
    hud.manager->gameStatus = enGameStatus::HumanEscaped;  // eating works in any status
    const float length = snake.rope->restLength();

    human.OnContactBegin(ContactWith(*snake.head));
    EXPECT_TRUE(human.IsDead);
    EXPECT_EQ(hud.count->text(), " 1/1");
    EXPECT_NEAR(snake.rope->restLength(), length + 0.5f, 1e-5f);
    // Once a trigger, the dying human no longer pushes against the head while it shrinks.
    EXPECT_TRUE(human.GetComponent<Collider>()->isTrigger());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "exit\n"));

    // Halfway through the shrinking, at 0.2 s, the scale has to be strictly between 0 and 1; the
    // test doesn't fix the curve.
    Frames(10);
    const float half = human.transform().localScale().x;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f);
    Frames(10);  // 0.4 s
    EXPECT_EQ(human.transform().localScale(), Vector3::Zero());
    EXPECT_TRUE(object);
    // The checks stand at 24 and 26 frames, on either side of 0.5 s, so rounding at exactly 25
    // frames can't decide the outcome.
    Frames(4);  // 0.48 s
    EXPECT_TRUE(object);
    Frames(2);  // 0.52 s
    EXPECT_FALSE(object);
}

// The comparison is exact, so even "player" in lower case doesn't eat.
TEST_F(HumansTest, OtherTagsDoNotEat) {
    Human_AI& human = MakeHuman({0, 0, 0});
    Frames();
    for (const char* tag : {"Wall", "player", "Human", "Untagged"}) {
        SceneObject* other = Make(tag);
        other->SetTag(tag);
        human.OnContactBegin(ContactWith(*other));
        EXPECT_FALSE(human.IsDead) << tag;
    }
}

// Uses real physics. The sight is 0 so that the human doesn't flee from the approaching head, and
// the ten overlapping frames must count as one eat.
TEST_F(HumansTest, TouchedByTheKinematicHeadCountsOnceWhileTheyOverlap) {
    Hud hud = MakeHud();
    Snake snake = MakeSnake();
    auto& headBody = snake.head->AddComponent<Rigidbody>();
    headBody.SetIsKinematic(true);
    snake.head->AddComponent<SphereCollider>().radius = 0.3f;
    snake.head->transform().SetPosition({0, 0, -3});
    Human_AI& human = MakeHuman({0, 0, 0}, /*lineOfSight=*/0.0f);
    BusCounter<Events::OnSuccess> success;
    Frames();
    snake.head->transform().SetPosition({0, 0, -0.2f});
    Frames(10);
    EXPECT_TRUE(human.IsDead);
    EXPECT_EQ(hud.manager->currentEatenHumanCount, 1);
    EXPECT_EQ(success.count, 1);
    // The controller's traction list has to grow along with the rope, with one entry per active
    // particle.
    EXPECT_EQ(snake.rope->activeParticleCount(), snake.controller->traction.size());
}

TEST_F(HumansTest, HeadWithTwoCollidersEatsAHumanOnceOfTwo) {
    Hud hud = MakeHud();
    Snake snake = MakeSnake();
    snake.head->AddComponent<Rigidbody>().SetIsKinematic(true);
    // Contacts arrive per collider pair: both head colliders touch the human in one step.
    snake.head->AddComponent<SphereCollider>().radius = 0.3f;
    snake.head->AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    snake.head->transform().SetPosition({0, 0, -3});
    Human_AI& eaten = MakeHuman({0, 0, 0}, /*lineOfSight=*/0.0f);
    // Far out of the head's reach; it raises the total to 2, so a double count would show as a
    // false success.
    Human_AI& other = MakeHuman({8, 0, 8}, /*lineOfSight=*/0.0f);
    BusCounter<Events::OnSuccess> success;
    Frames();
    const float length = snake.rope->restLength();
    snake.head->transform().SetPosition({0, 0, -0.1f});
    Frames(3);
    EXPECT_TRUE(eaten.IsDead);
    EXPECT_FALSE(other.IsDead);
    EXPECT_EQ(hud.manager->currentEatenHumanCount, 1);
    EXPECT_EQ(hud.count->text(), " 2/1");  // humans, then eaten
    EXPECT_EQ(success.count, 0);
    EXPECT_NEAR(snake.rope->restLength(), length + 0.5f, 1e-5f);

    // A dead human ignores any further contact.
    eaten.OnContactBegin(ContactWith(*snake.head));
    EXPECT_EQ(hud.manager->currentEatenHumanCount, 1);
    EXPECT_EQ(success.count, 0);
}

// IsDead is set by hand, so no contact and no shrinking is involved: the physics step alone must
// clear both the linear and the angular velocity.
TEST_F(HumansTest, DeadHumanStandsStill) {
    Human_AI& human = MakeHuman({0, 0, 0});
    Frames();
    human.IsDead = true;
    human.rigidBody->SetVelocity({1, 0, 0});
    human.rigidBody->SetAngularVelocity({0, 1, 0});
    human.OnPhysicsStep();
    EXPECT_EQ(human.rigidBody->velocity(), Vector3::Zero());
    EXPECT_EQ(human.rigidBody->angularVelocity(), Vector3::Zero());
}

// The cases build on each other through the animator's state. Layer 12 switches running on at
// entry and off at exit. The layer 11 case after each of them must leave the value as it is: true
// after the entry, false after the exit.
TEST_F(HumansTest, RunZonesOnLayerTwelveSwitchRunning) {
    Human_AI& human = MakeHuman({0, 0, 0});
    Frames();
    struct Case {
        int layer;
        bool enter;
        bool running;
    };
    for (Case c : {Case{12, true, true}, Case{11, false, true}, Case{12, false, false}, Case{11, true, false}}) {
        SceneObject* zone = Make("Zone");
        zone->SetLayer(c.layer);
        auto& collider = zone->AddComponent<BoxCollider>();
        collider.SetIsTrigger(true);
        if (c.enter) human.OnZoneEnter(collider);
        else human.OnZoneExit(collider);
        EXPECT_EQ(human.anim->GetBool("Running"), c.running) << c.layer << c.enter;
    }
}

// The ring's projector takes its size from the human's sight, 3.5 here. The ring has to be
// assigned before the first frame, because that is when the size is set and its coloring component
// is stored.
TEST_F(HumansTest, ReadySizesTheSightRing) {
    SceneObject* ring = Make("Ring");
    ring->AddComponent<Projector_Coloring>();
    Human_AI& human = MakeHuman({0, 0, 0}, 3.5f);
    human.projectorObj = ring;
    Frames();
    EXPECT_FLOAT_EQ(ring->GetComponent<Projector>()->orthographicSize, 3.5f);
    EXPECT_EQ(human.projectorColor.get(), ring->GetComponent<Projector_Coloring>());
}

// The Projector isn't added by the test; it comes with Projector_Coloring. The switch works at
// once, without a frame.
TEST_F(HumansTest, ProjectorColoringSwitchesTheMaterial) {
    SceneObject* ring = Make("Ring");
    auto& coloring = ring->AddComponent<Projector_Coloring>();
    auto* warned = engine.CreateAsset<Material>();
    auto* idle = engine.CreateAsset<Material>();
    coloring.warnedColor = warned;
    coloring.IdleColor = idle;
    coloring.ChangeToWarnedColor();
    EXPECT_EQ(ring->GetComponent<Projector>()->material(), warned);
    coloring.ChangeToIdleColor();
    EXPECT_EQ(ring->GetComponent<Projector>()->material(), idle);
}

// Entering the zone changes the status and nothing else: no fail or success is published, and the
// human stays alive. Sight is 0 for both humans so that they stay where the test puts them.
TEST_F(HumansTest, EnteringAnEscapeZoneSetsEscapedEveryTimeAndPublishesNothing) {
    Hud hud = MakeHud();
    SceneObject* zone = Make("Exit", {5, 0, 0});
    auto& trigger = zone->AddComponent<BoxCollider>();
    trigger.size = {2, 2, 2};
    trigger.SetIsTrigger(true);
    zone->AddComponent<EscapeChecker>();
    Human_AI& first = MakeHuman({0, 0, 0}, 0.0f, 0.0f);
    Human_AI& second = MakeHuman({0, 0, 3}, 0.0f, 0.0f);
    BusCounter<Events::OnFail> fail;
    BusCounter<Events::OnSuccess> success;
    Frames();
    tev::TevMessageBus::Publish(Events::OnStart{});

    // The zone spans x 4 to 6, so this jump from the origin makes a fresh entry.
    first.transform().SetPosition({5, 0, 0});
    Frames(2);
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::HumanEscaped);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Human Has Escaped"));
    EXPECT_FALSE(first.IsDead);  // the human itself is not changed

    // Put back to InPlay so that the second human's entry has to set the status again.
    hud.manager->gameStatus = enGameStatus::InPlay;
    second.transform().SetPosition({5, 0, 0.5f});
    Frames(2);
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::HumanEscaped);
    EXPECT_EQ(fail.count + success.count, 0);

    // Something other than a human changes nothing.
    hud.manager->gameStatus = enGameStatus::InPlay;
    // Has a body and a collider like a human but not the tag. It starts outside the zone, so its
    // move is a real entry.
    SceneObject* crate = Make("Crate", {20, 0, 0});
    crate->AddComponent<Rigidbody>().SetUseGravity(false);
    crate->AddComponent<SphereCollider>();
    crate->transform().SetPosition({5, 0, -0.5f});
    Frames(2);
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::InPlay);
}

// There is no head or wall in the scene, so the target set here survives the frame and can be
// compared with the drawn cube.
TEST_F(HumansTest, TheDebugPassDrawsTheSightRadiiAndTheDestinationAfresh) {
    Human_AI& human = MakeHuman({1, 0, 0}, 4.0f, 1.5f);
    human.tailLineOfSight = 2.0f;
    human.currentTargetPos = {3, 0, 3};
    Frames();
    const Vector3 at = human.transform().position();
    // Every pass draws the same four shapes: the record starts empty each time.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // Fetched anew in each pass. If the record weren't emptied, the second pass would hold 8
        // shapes.
        const std::vector<eng::DebugShape>& shapes = eng::DebugDraw::RunPass();
        ASSERT_EQ(shapes.size(), 4u);
        struct Expected {
            eng::DebugShape::Kind kind;
            float radius;
            Color color;
        };
        // The order counts, as the shapes are compared by index: red for the sight of the head,
        // blue for the tail's, yellow for the walls'.
        const Expected expected[] = {
            {eng::DebugShape::Kind::WireSphere, 4.0f, Color(1, 0, 0, 1)},
            {eng::DebugShape::Kind::WireSphere, 2.0f, Color(0, 0, 1, 1)},
            {eng::DebugShape::Kind::WireSphere, 1.5f, Color(1.0f, 0.92156863f, 0.015686275f, 1.0f)},
        };
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(shapes[i].kind, expected[i].kind) << i;
            EXPECT_EQ(shapes[i].a, at) << i;
            EXPECT_FLOAT_EQ(shapes[i].radius, expected[i].radius) << i;
            EXPECT_EQ(shapes[i].color, expected[i].color) << i;
        }
        // The fourth shape marks the destination, so it sits at the target and not at the human.
        EXPECT_EQ(shapes[3].kind, eng::DebugShape::Kind::WireCube);
        EXPECT_EQ(shapes[3].a, Vector3(3, 0, 3));
        EXPECT_EQ(shapes[3].size, Vector3(2, 2, 2));
        EXPECT_EQ(shapes[3].color, Color(0, 0, 0, 1));
    }
}

}  // namespace
}  // namespace gameplay_test
