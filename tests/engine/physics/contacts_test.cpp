// Contact and zone reports after the fixed step.
#include <algorithm>
#include <stdexcept>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// Steps until `done` holds, at most `limit` frames; returns the frames taken or -1.
template <class F>
int StepUntil(Engine& engine, F done, int limit = 200) {
    // Counting starts at 1, so a condition met on the first frame returns 1. Callers assert a
    // result above 0, which turns the -1 of a run that hit the limit into a failure. The condition
    // is read only after a step, so at least one frame runs even if it already holds.
    for (int i = 1; i <= limit; ++i) {
        engine.Step(kStep);
        if (done()) return i;
    }
    return -1;
}

TEST_F(PhysicsTest, DynamicBodyFallingOnStaticBoxBeginsAndEndsContactOnBothSides) {
    auto& ground = Ground();
    auto& groundLog = ground.sceneObject().AddComponent<Recorder>();
    SceneObject* ball = Make("Ball", {0.0f, 2.0f, 0.0f});
    auto& body = ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>().radius = 0.5f;
    auto& ballLog = ball->AddComponent<Recorder>();

    EXPECT_EQ(Physics::gravity(), Vector3(0.0f, -9.81f, 0.0f));
    // The ball's lowest point starts at 1.5 and the ground's top face is at 0, so the fall takes
    // about 0.55 s, or 28 steps of 0.02 s, far below the limit of 200.
    ASSERT_GT(StepUntil(engine, [&] { return !ballLog.events.empty(); }), 0);
    EXPECT_EQ(ballLog.events, std::vector<std::string>{"begin Ground"});
    EXPECT_EQ(groundLog.events, std::vector<std::string>{"begin Ball"});

    // What the ball learns about the ground, and the ground about the ball.
    const Collision& onBall = ballLog.begins.at(0);
    // Each side gets its own view of the pair: collider is the other one, thisCollider the
    // receiver's own. The ground has no Rigidbody, so the ball's report carries a null rigidbody.
    EXPECT_EQ(onBall.collider.get(), &ground);
    EXPECT_EQ(onBall.thisCollider.get(), ball->GetComponent<SphereCollider>());
    EXPECT_EQ(onBall.rigidbody.get(), nullptr);
    ASSERT_GE(onBall.contactCount(), 1);
    // The normal points towards the receiver of the report: up for the ball, down for the ground.
    EXPECT_NEAR(onBall.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(onBall.GetContact(0).point.y, 0.0f, 0.02f);
    EXPECT_LE(onBall.GetContact(0).separation, 0.011f);
    // Relative velocity is the other side's minus the receiver's. After a fall of 1.5 the ball
    // moves at about -5.4, so it reads about 0 - (-5.4) = 5.4 here and the negative of that on the
    // ground.
    EXPECT_GT(onBall.relativeVelocity.y, 3.0f);  // the ground comes up at the falling ball
    const Collision& onGround = groundLog.begins.at(0);
    EXPECT_EQ(onGround.rigidbody.get(), &body);
    EXPECT_NEAR(onGround.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_LT(onGround.relativeVelocity.y, -3.0f);

    // Resting: no more reports; the ball stays on the surface.
    Steps(50);
    EXPECT_EQ(ballLog.events.size(), 1u);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);

    // Lifted away: the contact ends once, on both sides.
    body.SetPosition({0.0f, 5.0f, 0.0f});
    body.SetVelocity(Vector3::Zero());
    Steps(2);
    EXPECT_EQ(ballLog.events, (std::vector<std::string>{"begin Ground", "end Ground"}));
    EXPECT_EQ(groundLog.events, (std::vector<std::string>{"begin Ball", "end Ball"}));
}

TEST_F(PhysicsTest, KinematicBodyMovedIntoStaticTriggerEntersOnceAndExitsOnce) {
    auto& zone = Box("Zone", {3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    zone.SetIsTrigger(true);
    auto& zoneLog = zone.sceneObject().AddComponent<Recorder>();
    SceneObject* mover = Make("Mover", {0.0f, 0.0f, 0.0f});
    mover->AddComponent<Rigidbody>().SetIsKinematic(true);
    mover->AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    auto& moverLog = mover->AddComponent<Recorder>();

    // Through the zone and out, 0.1 per frame, by the transform alone.
    for (int i = 0; i < 60; ++i) {
        mover->transform().SetPosition({0.1f * static_cast<float>(i), 0.0f, 0.0f});
        engine.Step(kStep);
        const float x = 0.1f * static_cast<float>(i);
        // The zone spans 2.5 to 3.5 and the mover's half width is 0.25, so they overlap while the
        // centre is between 2.25 and 3.75. The checked window is 0.1 narrower at each end, one
        // frame's movement, so the exact frame of entry or exit doesn't matter.
        if (x > 2.35f && x < 3.65f) {
            EXPECT_EQ(moverLog.Count("enter Zone"), 1) << "inside at x = " << x;
            EXPECT_EQ(moverLog.Count("exit Zone"), 0) << "inside at x = " << x;
        }
    }
    EXPECT_EQ(moverLog.events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"enter Mover", "exit Mover"}));
    EXPECT_TRUE(log->entries().empty());
}

// Which pairs report, and how: at least one side must move with a body.
struct PairCase {
    const char* name;
    // The kinematic flag is read only when the body flag is set, since it is a property of the
    // Rigidbody.
    bool aBody, aKinematic, aTrigger;
    bool bBody, bKinematic, bTrigger;
    // Holds the verb alone. The test appends the other object's name and expects the same verb on
    // both sides, so "enter" means "enter B" on A and "enter A" on B.
    const char* expectA;  // first event on A about B, "" for none
};

class PairKinds : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairKinds, ReportOnlyWhenOneSideHasABody) {
    const PairCase& c = GetParam();
    // Without gravity a dynamic body doesn't fall out of the arranged overlap, so all rows start
    // from the same geometry.
    Physics::SetGravity(Vector3::Zero());
    const auto make = [&](const char* name, float x, bool body, bool kinematic, bool trigger) -> Recorder& {
        SceneObject* o = Make(name, {x, 0.0f, 0.0f});
        if (body) {
            auto& rb = o->AddComponent<Rigidbody>();
            rb.SetIsKinematic(kinematic);
        }
        auto& box = o->AddComponent<BoxCollider>();
        box.SetIsTrigger(trigger);
        return o->AddComponent<Recorder>();
    };
    Recorder& a = make("A", 0.0f, c.aBody, c.aKinematic, c.aTrigger);
    Recorder& b = make("B", 0.9f, c.bBody, c.bKinematic, c.bTrigger);  // overlapping by 0.1
    Steps(1);
    if (std::string(c.expectA).empty()) {
        EXPECT_TRUE(a.events.empty()) << c.name;
        EXPECT_TRUE(b.events.empty()) << c.name;
    } else {
        ASSERT_FALSE(a.events.empty()) << c.name;
        // Only the first event is compared, so whatever a dynamic body does after its first
        // contact has no influence on the row.
        EXPECT_EQ(a.events.front(), std::string(c.expectA) + " B") << c.name;
        ASSERT_FALSE(b.events.empty()) << c.name;
        EXPECT_EQ(b.events.front(), std::string(c.expectA) + " A") << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairKinds,
    ::testing::Values(PairCase{"static-static", false, false, false, false, false, false, ""},
                      PairCase{"static trigger-static", false, false, true, false, false, false, ""},
                      PairCase{"kinematic-static", true, true, false, false, false, false, "begin"},
                      PairCase{"kinematic-kinematic", true, true, false, true, true, false, "begin"},
                      PairCase{"dynamic-static", true, false, false, false, false, false, "begin"},
                      PairCase{"kinematic-static trigger", true, true, false, false, false, true, "enter"},
                      PairCase{"dynamic trigger-static", true, false, true, false, false, false, "enter"},
                      PairCase{"trigger on body-trigger", true, true, true, false, false, true, "enter"},
                      PairCase{"static trigger-static trigger", false, false, true, false, false, true, ""}),
    [](const ::testing::TestParamInfo<PairCase>& info) {
        std::string n = info.param.name;
        // GoogleTest doesn't accept spaces or hyphens in parameter names, so "static
        // trigger-static" becomes "static_trigger_static". Row names must still differ after this
        // replacement, because duplicate test names are rejected.
        std::replace_if(
            n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

TEST_F(PhysicsTest, KinematicBodyMovedByTransformTouchesStaticWallAgainAtEveryContact) {
    auto& wall = Box("Wall", {2.0f, 0.0f, 0.0f}, {0.2f, 2.0f, 2.0f});
    auto& wallLog = wall.sceneObject().AddComponent<Recorder>();
    SceneObject* head = Make("Head", {0.0f, 0.0f, 0.0f});
    head->AddComponent<Rigidbody>().SetIsKinematic(true);
    head->AddComponent<SphereCollider>().radius = 0.5f;
    auto& headLog = head->AddComponent<Recorder>();
    // The second round shows that an ended pair is forgotten: touching again must report a new
    // begin. At x = 1.5 the sphere reaches 2.0, which is 0.1 past the wall's near face at 1.9.
    for (int round = 0; round < 2; ++round) {
        head->transform().SetPosition({1.5f, 0.0f, 0.0f});  // touching
        Steps(3);
        head->transform().SetPosition({0.0f, 0.0f, 0.0f});  // away
        Steps(3);
    }
    EXPECT_EQ(headLog.events, (std::vector<std::string>{"begin Wall", "end Wall", "begin Wall", "end Wall"}));
    EXPECT_EQ(wallLog.Count("begin Head"), 2);
    // The head is not pushed back by the wall: it is where its transform says.
    EXPECT_EQ(head->transform().position(), Vector3(0.0f, 0.0f, 0.0f));
}

// How a pair ends when one collider leaves the world.
TEST_F(PhysicsTest, PairEndsWhenColliderIsDisabledDeactivatedOrMadeTrigger) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&, SphereCollider&)> leave;
        std::vector<std::string> expectOnWall;
    };
    // The expected lists are what the wall hears. A collider made into a trigger still overlaps,
    // so its contact ends and a zone entry follows. A destroyed head gives the wall no end report.
    const std::vector<Case> cases = {
        {"disabled", [](SceneObject&, SphereCollider& c) { c.SetEnabled(false); }, {"begin Head", "end Head"}},
        {"deactivated", [](SceneObject& o, SphereCollider&) { o.SetActive(false); }, {"begin Head", "end Head"}},
        {"made trigger",
         [](SceneObject&, SphereCollider& c) { c.SetIsTrigger(true); },
         {"begin Head", "end Head", "enter Head"}},
        {"destroyed", [](SceneObject& o, SphereCollider&) { Object::Destroy(&o); }, {"begin Head"}},
    };
    for (const Case& c : cases) {
        auto& wall = Box(std::string("Wall ") + c.name, {0.9f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
        auto& wallLog = wall.sceneObject().AddComponent<Recorder>();
        SceneObject* head = Make("Head", {0.0f, 0.0f, 0.0f});
        const eng::Ref<SceneObject> headRef(head);  // the destroyed case frees the head
        head->AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& sphere = head->AddComponent<SphereCollider>();
        Steps(1);
        c.leave(*head, sphere);
        Steps(2);
        EXPECT_EQ(wallLog.events, c.expectOnWall) << c.name;
        // Every case builds its wall and head in the same place, so both are removed and a step is
        // run before the next case. The reference tests false when the case has already destroyed
        // the head, which avoids a second Destroy.
        Object::Destroy(&wall.sceneObject());
        if (headRef) Object::Destroy(headRef.get());
        Steps(1);
    }
}

TEST_F(PhysicsTest, IgnoredLayerPairsNeitherCollideNorReport) {
    Ground(8);
    SceneObject* ball = Make("Ball", {0.0f, 1.0f, 0.0f}, 9);
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    auto& ballLog = ball->AddComponent<Recorder>();

    // The pair is set as (8, 9) and read back as (9, 8), so the setting must be symmetric. It is
    // made before the first step, so the two never get a chance to touch.
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetLayerCollisionMask(8).Contains(9));
    Steps(40);
    EXPECT_TRUE(ballLog.events.empty());
    // Forty steps are 0.8 s, a free fall of about 3.2 from y = 1, which ends near -2.2. The
    // ground's underside is at -1, so a ball below that has passed right through.
    EXPECT_LT(ball->transform().position().y, -1.0f);  // fell through

    // Layer 40 is out of range. The call must log an error naming the valid range and return
    // normally.
    Physics::IgnoreLayerCollision(40, 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "0..31"));
}

TEST_F(PhysicsTest, ExceptionInContactCallbackIsLoggedAndOthersStillHear) {
    struct Thrower : Component {
        void OnContactBegin(const Collision&) override { throw std::runtime_error("boom"); }
    };
    Physics::SetGravity(Vector3::Zero());
    SceneObject* a = Make("A", {0.0f, 0.0f, 0.0f});
    a->AddComponent<Rigidbody>().SetIsKinematic(true);
    a->AddComponent<BoxCollider>();
    // The thrower is added ahead of the recorder on the same object, so the test covers another
    // component on A as well as the recorder on B.
    a->AddComponent<Thrower>();
    auto& aLog = a->AddComponent<Recorder>();
    auto& b = Box("B", {0.9f, 0.0f, 0.0f}, Vector3::One());
    auto& bLog = b.sceneObject().AddComponent<Recorder>();
    Steps(1);
    EXPECT_TRUE(log->Contains(LogLevel::Exception, "boom"));
    EXPECT_EQ(aLog.events, std::vector<std::string>{"begin B"});
    EXPECT_EQ(bLog.events, std::vector<std::string>{"begin A"});
}

TEST_F(PhysicsTest, DestroyInsideCallbackKeepsOtherReportsAndObjectUntilFrameEnd) {
    Physics::SetGravity(Vector3::Zero());
    struct Eater : Component {
        int eaten = 0;
        void OnContactBegin(const Collision& c) override {
            ++eaten;
            // Destroys the other object while the reports of this step are still being handed out.
            Object::Destroy(c.sceneObject.get());
        }
    };
    SceneObject* head = Make("Head", {0.0f, 0.0f, 0.0f});
    head->AddComponent<Rigidbody>().SetIsKinematic(true);
    head->AddComponent<SphereCollider>().radius = 1.0f;
    auto& eater = head->AddComponent<Eater>();
    auto& bonus1 = Sphere("Bonus1", {0.5f, 0.0f, 0.0f}, 0.2f);
    // Held through a Ref because the object is destroyed during the test; a plain pointer couldn't
    // be checked afterwards. Both bonuses lie inside the head's radius of 1, so both contacts
    // begin in the same step.
    const eng::Ref<SphereCollider> bonus2(&Sphere("Bonus2", {-0.5f, 0.0f, 0.0f}, 0.2f));
    std::vector<std::string> b1Events;
    // The recorder goes away with its object, so its events are read from a vector owned by the
    // test.
    bonus1.sceneObject().AddComponent<Recorder>().mirror = &b1Events;
    Steps(1);
    EXPECT_EQ(eater.eaten, 2);
    // The bonus hears the contact too, although the eater destroys it in the same step.
    EXPECT_EQ(b1Events, std::vector<std::string>{"begin Head"});
    Steps(2);
    EXPECT_EQ(eater.eaten, 2);
    EXPECT_FALSE(bonus2);
    // The head's own sphere is the one collider left, so the destroyed bonuses are gone from
    // queries as well.
    EXPECT_TRUE(Physics::OverlapSphere(Vector3::Zero(), 2.0f).size() == 1u);
}

TEST_F(PhysicsTest, TriggerOnDynamicBodyFollowsItIntoZone) {
    auto& zone = Box("Zone", {0.0f, -2.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
    zone.SetIsTrigger(true);
    SceneObject* human = Make("Human", {0.0f, 0.0f, 0.0f});
    human->AddComponent<Rigidbody>();
    human->AddComponent<CapsuleCollider>().SetIsTrigger(true);
    auto& humanLog = human->AddComponent<Recorder>();
    // Gravity carries the body down to the zone, whose top is at y = -1.5. Stepping stops at the
    // first event, so the list can be compared as a whole before the human falls out below.
    ASSERT_GT(StepUntil(engine, [&] { return !humanLog.events.empty(); }), 0);
    EXPECT_EQ(humanLog.events, std::vector<std::string>{"enter Zone"});
}

}  // namespace
}  // namespace physics_test
