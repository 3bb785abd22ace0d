// The rope snake: head steering, the slither push of touching body particles,
// the contact analysis, growth and the head model on the rope's path.
#include <cmath>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

Vector3 Xyz(const Vector4& v) { return {v.x, v.y, v.z}; }

class RopeSnakeTest : public GameplayTest {
protected:
    // The object stays inactive while its components are added and set, so their ready hooks run
    // with the final values, such as a particle count of 5 from which the controller sizes its
    // arrays.
    void SetUp() override {
        hud = MakeHud();
        SceneObject* o = Make("Snake");
        o->SetActive(false);
        solver = &o->AddComponent<RopeSolver>();
        // Without gravity, the velocities the tests read are not mixed with a fall. The test that
        // needs weight turns it on itself.
        solver->gravity = Vector3::Zero();
        rope = &o->AddComponent<Rope>();
        rope->particleCount = 5;
        rope->thickness = 0.1f;
        rope->direction = Vector3::Right();
        o->AddComponent<RopeCursor>();
        o->AddComponent<RopePathSmoother>();
        controller = &o->AddComponent<PlayerRopeBodyController>();
        controller->playerJoystick = hud.joystick;
        tail = &o->AddComponent<ExdentTail>();
        tail->humanAddTail = 0.5f;
        tail->bonusAddTail = 0.3f;
        o->SetActive(true);
        Frames();  // ready
    }

    void Play() { tev::TevMessageBus::Publish(Events::OnStart{}); }

    // Takes the particle's number along the rope, with 0 as the head, and maps it to its slot in
    // the solver, whose arrays can hold several ropes. The result is a reference, so assigning to
    // it changes the live simulation state.
    Vector4& Velocity(int particle) {
        return solver
            ->velocities()[static_cast<std::size_t>(rope->solverIndices()[static_cast<std::size_t>(particle)])];
    }
    Vector4& Position(int particle) {
        return solver->positions()[static_cast<std::size_t>(rope->solverIndices()[static_cast<std::size_t>(particle)])];
    }
    RopeContact ContactOf(int particle, float distance, Vector3 normal) {
        RopeContact c;
        c.distance = distance;
        c.normal = {normal.x, normal.y, normal.z, 0.0f};
        c.bodyA = rope->solverIndices()[static_cast<std::size_t>(particle)];  // simplices()[p] == p
        return c;
    }
    // Raises the solver's collision event by hand, so the contact analysis can be tested with
    // exact distances and normals and without a physics step.
    void Contacts(const std::vector<RopeContact>& contacts) { solver->onCollision.Invoke(*solver, contacts); }

    Hud hud;
    RopeSolver* solver = nullptr;
    Rope* rope = nullptr;
    PlayerRopeBodyController* controller = nullptr;
    ExdentTail* tail = nullptr;
};

// The arrays need one entry per particle, and a single listener per event matters because a
// doubled handler would add every contact normal twice.
TEST_F(RopeSnakeTest, ReadySizesTheArraysAndSubscribesOnce) {
    EXPECT_EQ(controller->traction.size(), 5u);
    EXPECT_EQ(controller->surfaceNormal.size(), 5u);
    EXPECT_EQ(controller->uiManager.get(), hud.manager);
    EXPECT_EQ(solver->onBeginStep.listenerCount(), 1u);
    EXPECT_EQ(solver->onCollision.listenerCount(), 1u);
    EXPECT_EQ(solver->onParticleCollision.listenerCount(), 1u);
}

TEST_F(RopeSnakeTest, HeadVelocityIsTheJoystickScaledByTheFrameTime) {
    Play();
    // This input has a length of about 1.118, so it comes back as roughly (0.447, -0.894). Stick x
    // drives world x and stick y drives world z.
    hud.joystick->SetInput({0.5f, -1.0f});
    // The normalised input (length above 1 is scaled down) times dt * headSpeed * 5.
    const Vector2 in = hud.joystick->Direction();
    Frames();
    const float k = kFrame * controller->headSpeed * 5.0f;
    const Vector4 v = Velocity(0);
    EXPECT_FLOAT_EQ(v.x, in.x * k);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, in.y * k);
    EXPECT_FLOAT_EQ(v.w, 0.0f);
}

TEST_F(RopeSnakeTest, JoystickAtRestZeroesTheHeadAndPushesNoBodyParticle) {
    Play();
    // Full traction on the whole body rules out missing ground contact as the reason why particle
    // 2 is not pushed. The stick at rest is the only reason left.
    std::fill(controller->traction.begin(), controller->traction.end(), 1.0f);
    Velocity(0) = {0.0f, -3.0f, 0.0f, 0.0f};  // what gravity would have built up
    Velocity(2) = {0.25f, 0.5f, 0.75f, 0.0f};
    // Called directly instead of through a frame, so no solver step can clear the traction or
    // change the velocities before they are checked.
    controller->OnFrame();
    EXPECT_EQ(Xyz(Velocity(0)), Vector3::Zero());
    EXPECT_EQ(Xyz(Velocity(2)), Vector3(0.25f, 0.5f, 0.75f));
}

// The lift goes into the y component only and does not use up any of the sideways speed, so x
// still has its full joystick value.
TEST_F(RopeSnakeTest, SpaceLiftsTheHeadOnTopOfTheJoystick) {
    Play();
    hud.joystick->SetInput({1.0f, 0.0f});
    input->KeyDown(KeyCode::Space);
    Frames();
    EXPECT_FLOAT_EQ(Velocity(0).y, kFrame * controller->upSpeed);
    EXPECT_FLOAT_EQ(Velocity(0).x, kFrame * controller->headSpeed * 5.0f);
}

struct PushCase {
    const char* name;
    float traction;
    Vector3 normal;
    Vector3 offsetAhead;  // position of particle 1 minus particle 2
    Vector3 push;         // expected velocity change of particle 2 / (slitherSpeed * dt)
};

class SlitherPushTest : public RopeSnakeTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(SlitherPushTest, TouchingParticleCrawlsTowardsTheOneAheadAlongTheSurface) {
    const PushCase& c = GetParam();
    Play();
    hud.joystick->SetInput({0.0f, 1.0f});
    // Particle 2 sits at the origin, so the position of particle 1 is itself the offset ahead.
    Position(1) = {c.offsetAhead.x, c.offsetAhead.y, c.offsetAhead.z, 0.0f};
    Position(2) = {0.0f, 0.0f, 0.0f, 0.0f};
    // Starting from zero velocity makes the velocity after the call equal to the push.
    for (int i = 0; i < 5; ++i) Velocity(i) = {};
    // Written just before the direct OnFrame call, since the start of a solver step would reset
    // both arrays.
    controller->traction[2] = c.traction;
    controller->surfaceNormal[2] = c.normal;
    controller->OnFrame();
    // Dividing by speed and frame time leaves a bare direction, so the expected values hold
    // whatever slitherSpeed is set to.
    const float scale = controller->slitherSpeed * Time::deltaTime();
    const Vector3 got = Xyz(Velocity(2)) / scale;
    EXPECT_NEAR(got.x, c.push.x, 1e-5f) << c.name;
    EXPECT_NEAR(got.y, c.push.y, 1e-5f) << c.name;
    EXPECT_NEAR(got.z, c.push.z, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(Velocity(2).w, 0.0f);
}

// About 0.7071, the x and y of the direction (1, 1, 0) once it is scaled to length one.
const float kHalf = std::sqrt(0.5f);

// The push is the direction to the particle ahead with its part along the normal removed, scaled
// back to length one. With offset (0, 3, 4) and normal (0, 2, 0), the y part goes and (0, 0, 4)
// becomes (0, 0, 1). An offset parallel to the normal leaves nothing and must give zero, not a
// division by zero. A normal of 1e-30 squares to 1e-60, which underflows to zero in a float, so it
// counts as no normal and the push keeps its upward part.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlitherPushTest,
    ::testing::Values(
        PushCase{"no traction, no push", 0.0f, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}},
        PushCase{"no surface normal: straight at the particle ahead", 1.0f, {0, 0, 0}, {1, 1, 0}, {kHalf, kHalf, 0}},
        PushCase{"on the ground: the upward part is projected away", 1.0f, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
        PushCase{"two contacts: the summed normal projects the same", 1.0f, {0, 2, 0}, {0, 3, 4}, {0, 0, 1}},
        PushCase{"ahead straight along the normal: nothing left", 1.0f, {0, 1, 0}, {0, 2, 0}, {0, 0, 0}},
        PushCase{
            "tiny normal below the smallest float is no normal", 1.0f, {0, 1e-30f, 0}, {1, 1, 0}, {kHalf, kHalf, 0}},
        // n·n = 2^-134: a denormal, still above the smallest positive float.
        PushCase{"tiny normal whose square is a denormal still projects",
                 1.0f,
                 {0, std::ldexp(1.0f, -67), 0},
                 {1, 1, 0},
                 {1, 0, 0}}));

TEST_F(RopeSnakeTest, NoSteeringOutOfPlayOrOnceDead) {
    struct Case {
        enGameStatus status;
        bool dead;
    };
    // The first three cases have a living snake in a status other than play, and the last has a
    // dead snake in play, so either condition must be enough by itself to stop the steering.
    for (Case c : {Case{enGameStatus::TabToStart, false}, Case{enGameStatus::Poisoned, false},
                   Case{enGameStatus::HumanEscaped, false}, Case{enGameStatus::InPlay, true}}) {
        hud.manager->gameStatus = c.status;
        controller->isDead = c.dead;
        hud.joystick->SetInput({1.0f, 1.0f});
        std::fill(controller->traction.begin(), controller->traction.end(), 1.0f);
        // Stick and traction are set so that a working controller would overwrite the head and
        // push the body. Unchanged values on all five particles therefore show that it did
        // neither.
        for (int i = 0; i < 5; ++i) Velocity(i) = {0.5f, 0.5f, 0.5f, 0.0f};
        controller->OnFrame();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Xyz(Velocity(i)), Vector3(0.5f, 0.5f, 0.5f)) << static_cast<int>(c.status);
    }
}

// The comparison is strict: a distance of 0.005 does not count and 0.0049 does. Two contacts on
// particle 3 leave its traction at 1 instead of 2, while their normals add up to (1, 1, 0) without
// being scaled to length one.
TEST_F(RopeSnakeTest, ContactsCloserThanTheThresholdSetTractionAndSumNormals) {
    Contacts({ContactOf(1, 0.005f, {0, 1, 0}),   // exactly at the threshold: ignored
              ContactOf(2, 0.0049f, {0, 1, 0}),  // just below
              ContactOf(3, -0.01f, {0, 1, 0}),   // penetrating
              ContactOf(3, 0.0f, {1, 0, 0})});   // a second contact on the same particle
    EXPECT_EQ(controller->traction, (std::vector<float>{0, 0, 1, 1, 0}));
    EXPECT_EQ(controller->surfaceNormal[1], Vector3::Zero());
    EXPECT_EQ(controller->surfaceNormal[2], Vector3(0, 1, 0));
    EXPECT_EQ(controller->surfaceNormal[3], Vector3(1, 1, 0));
    // Particle contacts count the same way.
    solver->onParticleCollision.Invoke(*solver, {ContactOf(4, 0.001f, {0, 0, 1})});
    EXPECT_EQ(controller->traction[4], 1.0f);
    // The next solver step starts afresh.
    solver->onBeginStep.Invoke(*solver, kFrame);
    // The reset clears the values but keeps the five entries, so the contacts of the new step can
    // be written by index straight away.
    EXPECT_EQ(controller->traction, (std::vector<float>(5, 0.0f)));
    EXPECT_EQ(controller->surfaceNormal[3], Vector3::Zero());
}

TEST_F(RopeSnakeTest, RopeRestingOnTheGroundHasTractionWithUpwardNormals) {
    // The box is 1 high and centred at -0.5, which puts its top at y = 0. The rope is then lifted
    // to 0.3 and falls onto it.
    SceneObject* ground = Make("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>().size = {20, 1, 20};
    solver->gravity = {0, -9.81f, 0};
    for (int i = 0; i < 5; ++i) Position(i).y = 0.3f;
    Frames(60);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(controller->traction[i], 1.0f) << i;
        // The stored normal is a sum over contacts and may be longer than 1, so it is normalised
        // before its direction is compared.
        EXPECT_NEAR(controller->surfaceNormal[i].normalized().y, 1.0f, 1e-3f) << i;
    }
}

TEST_F(RopeSnakeTest, ContactsOfParticlesTheArraysDoNotCoverAreIgnored) {
    // A longer second rope on the same solver: its particles sit beyond this rope's arrays.
    SceneObject* other = Make("Other", {0, 0, 3}, &solver->transform());
    // Parented under the first solver so that both ropes share it. The assertion below confirms
    // this, since otherwise the index would belong to another solver and test nothing.
    other->SetActive(false);
    auto& longRope = other->AddComponent<Rope>();
    longRope.particleCount = 9;
    longRope.thickness = 0.1f;
    other->SetActive(true);
    ASSERT_EQ(longRope.solver(), solver);
    RopeContact far;
    far.distance = 0.0f;
    far.normal = {0, 1, 0, 0};
    far.bodyA = longRope.solverIndices()[8];
    RopeContact outside = far;
    // Three kinds of foreign index are sent: a real particle of the other rope, one past the
    // solver's capacity, and a negative one. Each has distance 0, so only the index check can
    // reject it.
    outside.bodyA = solver->particleCapacity() + 10;
    RopeContact negative = far;
    negative.bodyA = -1;
    Contacts({far, outside, negative});
    EXPECT_EQ(controller->traction, (std::vector<float>(5, 0.0f)));
}

TEST_F(RopeSnakeTest, EatingGrowsTheRopeAndResizesTheArraysWithOneSubscriptionEach) {
    const float before = rope->restLength();
    tail->HumanAddTail();
    EXPECT_NEAR(rope->restLength(), before + 0.5f, 1e-5f);
    const auto n = static_cast<std::size_t>(rope->activeParticleCount());
    // The particle count has to rise for this test to mean anything. If it stayed at 5, arrays
    // that were never resized would pass too.
    EXPECT_GT(n, 5u);
    EXPECT_EQ(controller->traction.size(), n);
    EXPECT_EQ(controller->surfaceNormal.size(), n);
    tail->BonusAddTail();
    EXPECT_NEAR(rope->restLength(), before + 0.8f, 1e-5f);
    EXPECT_EQ(controller->traction.size(), static_cast<std::size_t>(rope->activeParticleCount()));
    EXPECT_EQ(solver->onBeginStep.listenerCount(), 1u);
    EXPECT_EQ(solver->onCollision.listenerCount(), 1u);
    EXPECT_EQ(solver->onParticleCollision.listenerCount(), 1u);
    // One handler: a contact adds its normal once.
    Contacts({ContactOf(static_cast<int>(n) - 1, 0.0f, {0, 1, 0})});
    // The contact is on the last particle, which exists only after the growth. A second
    // subscription left over from resizing would make this (0, 2, 0).
    EXPECT_EQ(controller->surfaceNormal[n - 1], Vector3(0, 1, 0));
}

TEST_F(RopeSnakeTest, GrowthWorksInEveryStatus) {
    // Steering stops in this status, but growth must not depend on it.
    hud.manager->gameStatus = enGameStatus::HumanEscaped;
    const float before = rope->restLength();
    tail->HumanAddTail();
    EXPECT_NEAR(rope->restLength(), before + 0.5f, 1e-5f);
}

TEST_F(RopeSnakeTest, KeyOAddsABonusLengthEveryFrameItIsHeld) {
    const float before = rope->restLength();
    input->KeyDown(KeyCode::O);
    Frames(3);
    input->KeyUp(KeyCode::O);
    // Two more frames after the release check that growth stops with the key: three held frames
    // give 0.9, while five would give 1.5.
    Frames(2);
    EXPECT_NEAR(rope->restLength(), before + 3 * 0.3f, 1e-4f);
}

TEST_F(RopeSnakeTest, TeardownLeavesNoHandlerOnTheSolver) {
    Object::Destroy(controller);
    // The counts are read after a frame, when the destruction has gone through. The solver
    // outlives the controller here, so a handler left behind would be called on an object that is
    // gone.
    Frames();
    EXPECT_EQ(solver->onBeginStep.listenerCount(), 0u);
    EXPECT_EQ(solver->onCollision.listenerCount(), 0u);
    EXPECT_EQ(solver->onParticleCollision.listenerCount(), 0u);
}

TEST_F(RopeSnakeTest, KillPlayerPoisonsTheLevel) {
    Play();
    controller->KillPlayer();
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::Poisoned);
}

TEST_F(RopeSnakeTest, HeadModelRidesThePathStartFacingAwayFromTheTail) {
    SceneObject* head = Make("HeadModel");
    // The model sits on a separate object and follows the rope only through the generator set
    // here. The offset is added to the height alone, so x and z must match the first particle.
    auto& attacher = head->AddComponent<RopePlayerAttacher>();
    attacher.generator = solver->sceneObject().GetComponent<RopePathSmoother>();
    attacher.yOffset = 0.25f;
    Frames();
    const Vector3 start = rope->ParticlePosition(0);
    EXPECT_NEAR(head->transform().position().x, start.x, 1e-4f);
    EXPECT_NEAR(head->transform().position().y, start.y + 0.25f, 1e-4f);
    EXPECT_NEAR(head->transform().position().z, start.z, 1e-4f);
    // The rope runs along +x from the head: the model looks along -x, unrolled.
    const Vector3 forward = head->transform().forward();
    EXPECT_NEAR(forward.x, -1.0f, 1e-3f);
    const Quaternion q = head->transform().rotation();
    // Looking along -x without roll is a pure turn about the vertical axis, so the z part of the
    // quaternion is zero. The last check makes sure the rotation still has length one.
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace gameplay_test
