// The rope solver, rope actor, length cursor and path smoother, in a headless
// engine with real colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "engine/rope/rope.h"

namespace {

using namespace eng;

// Fifty of these steps make one simulated second, which is how the step counts in the tests turn
// into time.
constexpr float kStep = 0.02f;  // the engine's default fixed step

// Drops w so that solver positions, velocities and contact normals, all stored as Vector4, can be
// used in Vector3 arithmetic.
Vector3 Xyz(const Vector4& v) { return {v.x, v.y, v.z}; }

class RopeTest : public ::testing::Test {
protected:
    // A solver and a rope on one object at `head`; `setup` sets the blueprint
    // and the solver's settings before the object becomes active.
    Rope& MakeRope(const std::string& name, const Vector3& head,
                   const std::function<void(Rope&, RopeSolver&)>& setup = {}) {
        SceneObject* o = SceneObject::Create(name);
        // The object stays inactive while it is assembled, so the rope is not built from half-set
        // values. Activating it before `setup` ran would leave the tests with the default
        // blueprint.
        o->SetActive(false);
        o->transform().SetPosition(head);
        auto& solver = o->AddComponent<RopeSolver>();
        auto& rope = o->AddComponent<Rope>();
        // The rope runs along the object's local x axis from the head, unless `setup`, called
        // afterwards, picks another direction.
        rope.direction = Vector3::Right();
        if (setup) setup(rope, solver);
        o->SetActive(true);
        return rope;
    }

    // A 20 x 1 x 20 box whose top face is the plane y = 0.
    BoxCollider& MakeGround(bool kinematicBody) {
        // With its centre at y = -0.5 and a height of 1, the box spans y from -1 to 0. Tests rely
        // on both faces: ropes rest on the top one, and a rope below -1 has passed right through.
        SceneObject* g = SceneObject::Create("Ground");
        g->transform().SetPosition({0.0f, -0.5f, 0.0f});
        if (kinematicBody) {
            auto& body = g->AddComponent<Rigidbody>();
            // A kinematic body is not pulled down by gravity, so the top face stays at y = 0 in
            // this variant too.
            body.SetIsKinematic(true);
        }
        auto& box = g->AddComponent<BoxCollider>();
        box.size = {20.0f, 1.0f, 20.0f};
        return box;
    }

    // Advances the whole engine, not just the solver, so fixed-step callbacks and physics run in
    // their usual order.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kStep);
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own engine.
    // Members are destroyed in reverse order, so the log capture ends before the engine goes away.
    Engine engine;
    // Several tests count errors exactly or expect no entries at all, so one unexpected message
    // during a test is enough to fail them.
    ScopedLogCapture log;
};

// ---- lying on the ground ------------------------------------------------------------

class RopeOnGroundTest : public RopeTest, public ::testing::WithParamInterface<bool> {};

// The rope starts 0.3 above the plane and should come to rest with its particle centres at y =
// 0.05, one thickness up. The parameter decides whether the ground box carries a kinematic body.
TEST_P(RopeOnGroundTest, SettledRopeTouchesTheGroundWithEveryParticle) {
    BoxCollider& ground = MakeGround(/*kinematicBody=*/GetParam());
    Rope& rope = MakeRope("Snake", {-0.5f, 0.3f, 0.0f}, [](Rope& r, RopeSolver&) {
        r.length = 1.0f;
        r.thickness = 0.05f;
    });
    RopeSolver& solver = *rope.solver();
    std::vector<RopeContact> last;
    int events = 0;
    // The handler replaces `last` on each call, so after the run it holds the contacts of the
    // final step only, when the rope has settled.
    solver.onCollision.Add([&](RopeSolver& s, const std::vector<RopeContact>& contacts) {
        EXPECT_EQ(&s, &solver);
        last = contacts;
        ++events;
    });

    Steps(100);  // two seconds
    // One event per step, including the first ones while the rope is still 0.25 above its resting
    // height: the event is raised even when there is nothing to report.
    EXPECT_EQ(events, 100);

    // Every particle, mapped the way the snake maps contacts, touches the box.
    std::vector<int> touching(static_cast<std::size_t>(rope.activeParticleCount()), 0);
    for (const RopeContact& c : last) {
        // A contact's bodyA is an index into simplices(), not a particle index. The lookup goes
        // from simplex to solver particle and then, through particleToActor, to the rope and the
        // place along it.
        const int particle = solver.simplices()[static_cast<std::size_t>(c.bodyA)];
        const RopeParticleRef ref = solver.particleToActor(particle);
        ASSERT_EQ(ref.actor, &rope);
        EXPECT_EQ(solver.colliderOf(c.bodyB), &ground);
        // The two bounds allow a gap or an overlap of at most 0.005, a tenth of the thickness, so
        // the rope may neither hover nor sink in.
        EXPECT_LT(c.distance, 0.005f);
        EXPECT_GT(c.distance, -0.005f);
        EXPECT_NEAR(c.normal.y, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(c.normal.w, 0.0f);
        // Marking by rope index makes repeated contacts of one particle harmless; the loop below
        // then finds any particle that had none.
        touching[static_cast<std::size_t>(ref.indexInActor)] = 1;
    }
    for (int k = 0; k < rope.activeParticleCount(); ++k) {
        EXPECT_EQ(touching[static_cast<std::size_t>(k)], 1) << "particle " << k;
        EXPECT_NEAR(rope.ParticlePosition(k).y, 0.05f, 0.005f) << "particle " << k;
        const Vector4& v =
            solver.velocities()[static_cast<std::size_t>(rope.solverIndices()[static_cast<std::size_t>(k)])];
        // Being at the right height is not enough: a particle that still slides or jitters faster
        // than 0.05 per second fails here.
        EXPECT_LT(Xyz(v).magnitude(), 0.05f) << "particle " << k;
    }
    // Still one segment apart along the ground.
    EXPECT_NEAR(Vector3::Distance(rope.ParticlePosition(0), rope.ParticlePosition(rope.activeParticleCount() - 1)),
                rope.restLength(), 0.02f);
}

// The generator names the two instances after the ground they use, so a failure shows at once
// which kind of box was involved.
INSTANTIATE_TEST_SUITE_P(StaticAndKinematic, RopeOnGroundTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "KinematicBox" : "StaticBox"; });

// The mask ~(1u << 5) keeps every layer except 5, the one the ground is moved to, so the solver
// must report no contact with the box.
TEST_F(RopeTest, ColliderOnAnotherLayerIsIgnored) {
    BoxCollider& ground = MakeGround(false);
    ground.sceneObject().SetLayer(5);
    Rope& rope =
        MakeRope("Snake", {-0.5f, 0.3f, 0.0f}, [](Rope&, RopeSolver& s) { s.collisionLayers = LayerMask(~(1u << 5)); });
    Steps(50);
    EXPECT_TRUE(rope.solver()->collisionContacts().empty());
    // The box's underside is at y = -1, so a head below that has gone through the full height and
    // is not just sunk into the top.
    EXPECT_LT(rope.ParticlePosition(0).y, -1.0f);  // fell through
}

// ---- the begin-step event ------------------------------------------------------------------

TEST_F(RopeTest, VelocitySetInBeginStepMovesTheParticlesInThatStep) {
    // Without gravity, the velocity written in the handler is the only thing that can move the
    // rope, so the displacement can be predicted exactly.
    Rope& rope = MakeRope("Snake", {0.0f, 2.0f, 0.0f}, [](Rope& r, RopeSolver& s) {
        r.particleCount = 5;
        s.gravity = Vector3::Zero();
    });
    RopeSolver& solver = *rope.solver();
    const int head = rope.solverIndices()[0];
    const Vector3 start = Xyz(solver.positions()[static_cast<std::size_t>(head)]);

    int begins = 0;
    Vector3 seenAtBegin;
    solver.onBeginStep.Add([&](RopeSolver& s, float dt) {
        EXPECT_FLOAT_EQ(dt, kStep);
        seenAtBegin = Xyz(s.positions()[static_cast<std::size_t>(head)]);
        if (begins++ == 0) {
            // All particles get the same velocity. The segments then keep their lengths, and no
            // distance correction disturbs the expected movement.
            for (int index : rope.solverIndices())
                s.velocities()[static_cast<std::size_t>(index)] = {1.0f, 0.0f, 0.0f, 0.0f};
        }
    });
    // A fixed-step callback between the rope (100) and the physics world (200).
    int beginsBeforePhysics = -1;
    const EventToken probe = engine.AddPhaseCallback(Phase::FixedStep, 150, [&] { beginsBeforePhysics = begins; });

    engine.Step(kStep);
    // The probe refers to local variables of this test, so it is taken out as soon as the one step
    // is done.
    engine.RemovePhaseCallback(probe);

    EXPECT_EQ(begins, 1);
    EXPECT_EQ(beginsBeforePhysics, 1);
    EXPECT_EQ(seenAtBegin, start);  // raised before prediction
    const Vector3 end = Xyz(solver.positions()[static_cast<std::size_t>(head)]);
    // One unit per second over 0.02 seconds gives 0.02 along x. A velocity picked up only in the
    // next step would leave the head at its start and fail.
    EXPECT_NEAR(end.x - start.x, 1.0f * kStep, 1e-5f);
    EXPECT_NEAR(solver.velocities()[static_cast<std::size_t>(head)].x, 1.0f, 1e-4f);
}

// ---- length changes and subscriptions ----------------------------------------------------

struct LengthCase {
    // Becomes the suffix of the test's name, so it may hold only characters that GoogleTest
    // accepts there.
    const char* name;
    // Blueprint length the rope is activated with.
    float from;
    // Signed change of the rest length; a negative value shortens the rope.
    float delta;
};

class RopeLengthTest : public RopeTest, public ::testing::WithParamInterface<LengthCase> {};

// Changes the length once, on a rope already lying on the ground, and then checks the particle
// count, the solver indices, the reverse map, the events and the settled shape, in that order.
TEST_P(RopeLengthTest, ChangesParticlesAtTheTailAndKeepsOneSubscriptionEach) {
    const LengthCase& c = GetParam();
    MakeGround(false);
    // At 0.06 the rope starts just above its resting height of 0.05, so ten steps are enough to
    // lay it down.
    Rope& rope = MakeRope("Snake", {-0.5f, 0.06f, 0.0f}, [&](Rope& r, RopeSolver&) {
        r.length = c.from;
        r.thickness = 0.05f;  // spacing 0.1
    });
    auto& cursor = rope.sceneObject().AddComponent<RopeCursor>();
    RopeSolver& solver = *rope.solver();
    const float spacing = rope.spacing();
    // One particle more than the number of segments, where a partial segment counts as a whole
    // one: 1.05 at spacing 0.1 gives ceil(10.4999) + 1 = 12. Taking off 1e-4 keeps a quotient such
    // as 10.000001 from rounding up to an extra segment.
    auto expectedCount = [&](float length) { return static_cast<int>(std::ceil(length / spacing - 1e-4f)) + 1; };
    ASSERT_EQ(rope.activeParticleCount(), expectedCount(c.from));
    Steps(10);

    // The snake's handlers: begin-step, collisions and particle collisions.
    int begins = 0, collisions = 0, particleCollisions = 0;
    // Used twice, so both rounds of subscription share the same counters, and a handler left over
    // from the first round would show up as a double count.
    auto subscribe = [&](EventToken tokens[3]) {
        tokens[0] = solver.onBeginStep.Add([&](RopeSolver&, float) { ++begins; });
        tokens[1] = solver.onCollision.Add([&](RopeSolver&, const std::vector<RopeContact>&) { ++collisions; });
        tokens[2] =
            solver.onParticleCollision.Add([&](RopeSolver&, const std::vector<RopeContact>&) { ++particleCollisions; });
    };
    EventToken tokens[3];
    subscribe(tokens);

    const int headIndex = rope.solverIndices()[0];
    const Vector3 headBefore = rope.ParticlePosition(0);
    // A copy, so the old indices are still there to compare with after ChangeLength has altered
    // the rope.
    const std::vector<int> before = rope.solverIndices();
    // ChangeLength takes the new total length, not the difference, so the delta is added to the
    // current rest length first.
    ASSERT_TRUE(cursor.ChangeLength(rope.restLength() + c.delta));

    // Re-subscribe the way the snake does after a growth.
    EXPECT_TRUE(solver.onBeginStep.Remove(tokens[0]));
    // Remove returning true shows that the token was still valid after the length change, so the
    // cursor did not drop the subscription.
    EXPECT_TRUE(solver.onCollision.Remove(tokens[1]));
    EXPECT_TRUE(solver.onParticleCollision.Remove(tokens[2]));
    subscribe(tokens);

    const float target = c.from + c.delta;
    EXPECT_NEAR(rope.restLength(), target, 1e-5f);
    const int n = rope.activeParticleCount();
    EXPECT_EQ(n, expectedCount(target));
    // A chain of n particles has n - 1 segments, and each of them needs its own rest length.
    EXPECT_EQ(static_cast<int>(rope.segmentRestLengths().size()), n - 1);
    // This rope is the solver's only actor, so the totals must agree; a larger one would mean that
    // particles cut off by shrinking are still in use.
    EXPECT_EQ(solver.particleCount(), n);
    // The head and the particles that stayed keep their solver indices.
    EXPECT_EQ(rope.solverIndices()[0], headIndex);
    EXPECT_EQ(rope.ParticlePosition(0), headBefore);
    // Stops one short of the shorter list, leaving the tail particle out of the comparison.
    // Shrinking from 11 to 8 particles compares indices 0 to 6; shrinking to 2 compares only the
    // head.
    for (int k = 0; k < std::min(n, static_cast<int>(before.size())) - 1; ++k)
        EXPECT_EQ(rope.solverIndices()[static_cast<std::size_t>(k)], before[static_cast<std::size_t>(k)]);
    // The map from solver index back to the rope is complete and consistent.
    std::set<int> distinct;
    for (int k = 0; k < n; ++k) {
        const int index = rope.solverIndices()[static_cast<std::size_t>(k)];
        distinct.insert(index);
        // An assertion, not an expectation, so that the reverse lookups below are made only for
        // particles in use.
        ASSERT_TRUE(solver.IsParticleInUse(index));
        EXPECT_EQ(solver.particleToActor(index).actor, &rope);
        EXPECT_EQ(solver.particleToActor(index).indexInActor, k);
    }
    // As many distinct indices as particles means that no two places on the rope share a solver
    // particle.
    EXPECT_EQ(static_cast<int>(distinct.size()), n);

    Steps(1);
    // Each count is exactly 1: a lost subscription would give 0 and a doubled one 2. The counters
    // start only after the ten settling steps, so this single step is all they see.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(collisions, 1);
    EXPECT_EQ(particleCollisions, 1);

    // The longer or shorter rope settles at its new rest lengths.
    Steps(60);
    // Each segment is compared with its own rest length, not with the spacing, since they can
    // differ: at length 1.05 the 11 segments cannot all be 0.1 long.
    for (int k = 1; k < n; ++k) {
        const float rest = rope.segmentRestLengths()[static_cast<std::size_t>(k - 1)];
        EXPECT_NEAR(Vector3::Distance(rope.ParticlePosition(k - 1), rope.ParticlePosition(k)), rest, 0.01f)
            << "segment " << k - 1;
    }
}

// The particle counts go from 11 to 16, 11 to 12, 4 to 9, 11 to 8 and 11 to 2. The third case
// starts from 0.25, which is not a whole number of spacings, so growth begins at a partial
// segment.
INSTANTIATE_TEST_SUITE_P(Cases, RopeLengthTest,
                         ::testing::Values(LengthCase{"GrowByHalf", 1.0f, 0.5f},
                                           LengthCase{"GrowWithinOneSpacing", 1.0f, 0.05f},
                                           LengthCase{"GrowFromShortRemainder", 0.25f, 0.5f},
                                           LengthCase{"ShrinkAcrossParticles", 1.0f, -0.35f},
                                           LengthCase{"ShrinkToOneSegment", 1.0f, -0.95f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeTest, CursorRefusesNonPositiveLengths) {
    Rope& rope = MakeRope("Snake", {0.0f, 1.0f, 0.0f});
    auto& cursor = rope.sceneObject().AddComponent<RopeCursor>();
    const int count = rope.activeParticleCount();
    // NaN is listed because it compares false with every number, so a plain `length <= 0` test
    // would let it through.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(cursor.ChangeLength(bad));
        // A refused call must leave the rope as it was, both in particles and in rest length; 1.0
        // is the default blueprint length.
        EXPECT_EQ(rope.activeParticleCount(), count);
        EXPECT_NEAR(rope.restLength(), 1.0f, 1e-6f);
    }
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "RopeCursor 'Snake'"));
}

// ---- particle contacts -------------------------------------------------------------------------

TEST_F(RopeTest, ParticleContactsJoinNonNeighboursOnly) {
    Rope& rope = MakeRope("Snake", {0.0f, 1.0f, 0.0f}, [](Rope& r, RopeSolver& s) {
        r.particleCount = 8;
        s.gravity = Vector3::Zero();
    });
    RopeSolver& solver = *rope.solver();
    // Bend the rope into a ring so that the tail comes back next to the head.
    const int n = rope.activeParticleCount();
    // Makes the circumference n spacings, so the n particles are evenly spread and tail and head
    // are as close as any two neighbours. For n = 8 the straight distance between them is about
    // 0.97 of a spacing.
    const float radius = rope.spacing() * static_cast<float>(n) / (2.0f * Mathf::PI);
    for (int k = 0; k < n; ++k) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(k) / static_cast<float>(n);
        solver.positions()[static_cast<std::size_t>(rope.solverIndices()[static_cast<std::size_t>(k)])] =
            Vector4(radius * std::cos(a), 1.0f, radius * std::sin(a), 0.0f);
    }
    std::vector<RopeContact> contacts;
    solver.onParticleCollision.Add([&](RopeSolver&, const std::vector<RopeContact>& c) { contacts = c; });
    engine.Step(kStep);

    ASSERT_FALSE(contacts.empty());
    bool headAndTail = false;
    for (const RopeContact& c : contacts) {
        // In particle contacts both bodies are simplex indices, unlike collider contacts, where
        // bodyB stands for a collider.
        const RopeParticleRef a = solver.particleToActor(solver.simplices()[static_cast<std::size_t>(c.bodyA)]);
        const RopeParticleRef b = solver.particleToActor(solver.simplices()[static_cast<std::size_t>(c.bodyB)]);
        // Neighbours along the rope are always within reach of each other, so reporting them would
        // have the contacts work against the distance constraints.
        EXPECT_GT(std::abs(a.indexInActor - b.indexInActor), 1);
        // Either end may come first in a contact, so both orders are accepted.
        if ((a.indexInActor == 0 && b.indexInActor == n - 1) || (a.indexInActor == n - 1 && b.indexInActor == 0))
            headAndTail = true;
        // The normal points from the other particle towards this one.
        const Vector3 d = Xyz(solver.positions()[static_cast<std::size_t>(c.bodyA)]) -
                          Xyz(solver.positions()[static_cast<std::size_t>(c.bodyB)]);
        EXPECT_GT(Vector3::Dot(d, Xyz(c.normal)), 0.0f);
    }
    EXPECT_TRUE(headAndTail);
}

// ---- the path smoother --------------------------------------------------------------------------

struct FrameCase {
    // Used as the suffix of the test's name.
    const char* name;
    // Whether the particles are moved onto a quarter circle before the frame is read.
    bool bent;
    // Place along the rope, from 0 at the head to 1 at the tail; values outside that range must
    // give the nearer end.
    float mu;
    // A negative value stands for the last particle, whatever the count.
    int particle;  // the particle the frame lies at
};

class RopeSmootherTest : public RopeTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(RopeSmootherTest, FrameAtTheEndsLiesOnTheEndParticles) {
    const FrameCase& c = GetParam();
    Rope& rope = MakeRope("Snake", {1.0f, 0.5f, 2.0f}, [](Rope& r, RopeSolver&) { r.particleCount = 6; });
    // The object is both away from the origin and turned, so local and world coordinates differ,
    // and a frame given in the wrong space cannot pass by luck.
    rope.transform().SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    auto& smoother = rope.sceneObject().AddComponent<RopePathSmoother>();
    RopeSolver& solver = *rope.solver();
    if (c.bent) {
        // A quarter circle in the horizontal plane.
        for (int k = 0; k < 6; ++k) {
            // Steps of 18 degrees, from 0 at the head to 90 at the tail.
            const float a = 0.5f * Mathf::PI * static_cast<float>(k) / 5.0f;
            solver.positions()[static_cast<std::size_t>(rope.solverIndices()[static_cast<std::size_t>(k)])] =
                Vector4(std::cos(a), 0.5f, std::sin(a), 0.0f);
        }
    }
    const int n = rope.activeParticleCount();
    const int k = c.particle < 0 ? n - 1 : c.particle;
    const RopeFrame f = smoother.GetSectionAt(c.mu);
    const Transform& t = smoother.transform();

    // The smoother answers in its own transform's local space, so the frame is taken to world
    // space before it is compared with the particle.
    EXPECT_EQ(t.TransformPoint(f.position), rope.ParticlePosition(k));
    // The tangent runs from the head towards the tail.
    const Vector3 along = k == 0 ? rope.ParticlePosition(1) - rope.ParticlePosition(0)
                                 : rope.ParticlePosition(k) - rope.ParticlePosition(k - 1);
    // A dot product above 0.95 allows about 18 degrees. On the quarter circle the true tangent at
    // an end is 9 degrees off the end segment, which gives about 0.99.
    EXPECT_GT(Vector3::Dot(t.TransformDirection(f.tangent), along.normalized()), 0.95f);
    EXPECT_NEAR(f.tangent.magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(f.normal.magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Dot(f.tangent, f.normal), 0.0f, 1e-4f);
    // Fixes the handedness of the frame; with the factors swapped the binormal would point the
    // other way.
    EXPECT_EQ(f.binormal, Vector3::Cross(f.tangent, f.normal));
    // On a rope lying flat the normal points up.
    EXPECT_GT(t.TransformDirection(f.normal).y, 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RopeSmootherTest,
                         ::testing::Values(FrameCase{"StraightHead", false, 0.0f, 0},
                                           FrameCase{"StraightTail", false, 1.0f, -1},
                                           FrameCase{"BentHead", true, 0.0f, 0}, FrameCase{"BentTail", true, 1.0f, -1},
                                           FrameCase{"ClampedBelow", false, -0.5f, 0},
                                           FrameCase{"ClampedAbove", true, 1.5f, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeTest, SmootherMidpointOfStraightRopeIsHalfway) {
    Rope& rope = MakeRope("Snake", {0.0f, 1.0f, 0.0f}, [](Rope& r, RopeSolver&) { r.particleCount = 5; });
    auto& smoother = rope.sceneObject().AddComponent<RopePathSmoother>();
    const RopeFrame f = smoother.GetSectionAt(0.5f);
    // The position is local: the head is at world height 1, yet y is 0 here. With five particles
    // the midpoint falls on the third one.
    EXPECT_EQ(f.position, Vector3(rope.restLength() * 0.5f, 0.0f, 0.0f));
    EXPECT_EQ(f.tangent, Vector3::Right());
}

// The chain behind the sections is kept between calls: after every change of
// the positions (a step, a particle moved by hand) or of `up`, the kept
// smoother answers exactly as one that never answered before.
TEST_F(RopeTest, SmootherSectionsFollowEveryChangeOfThePositions) {
    Rope& rope = MakeRope("Snake", {0.0f, 1.0f, 0.0f}, [](Rope& r, RopeSolver&) { r.particleCount = 7; });
    MakeGround(false);
    auto& kept = rope.sceneObject().AddComponent<RopePathSmoother>();
    auto same = [](const RopeFrame& a, const RopeFrame& b) {
        // Compares the raw floats without tolerance, since a kept chain must give the very same
        // numbers as a new one.
        auto eq = [](const Vector3& x, const Vector3& y) { return x.x == y.x && x.y == y.y && x.z == y.z; };
        return eq(a.position, b.position) && eq(a.tangent, b.tangent) && eq(a.normal, b.normal) &&
               eq(a.binormal, b.binormal);
    };
    auto check = [&](const char* when) {
        // A new smoother has no earlier answers to fall back on, so it serves as the reference. It
        // takes over the current `up`, which leaves the kept chain as the only difference between
        // the two.
        auto& fresh = rope.sceneObject().AddComponent<RopePathSmoother>();
        fresh.up = kept.up;
        for (float mu : {0.0f, 0.3f, 0.5f, 0.77f, 1.0f})
            EXPECT_TRUE(same(kept.GetSectionAt(mu), fresh.GetSectionAt(mu))) << when << " mu=" << mu;
        // Removed after each round so that reference smoothers do not pile up on the rope's
        // object.
        Object::Destroy(&fresh);
    };
    check("at rest");
    Steps(3);
    check("after steps");
    RopeSolver& solver = *rope.solver();
    // Written straight into the solver's array with no step in between, so the smoother has to
    // notice the change from the positions themselves.
    solver.positions()[static_cast<std::size_t>(rope.solverIndices()[3])] += Vector4(0.0f, 0.2f, 0.3f, 0.0f);
    check("a particle moved");
    // Only `up` changes here while the particles stay put, so comparing positions alone would
    // wrongly keep the old frames.
    kept.up = Vector3(0.0f, 1.0f, 1.0f);
    check("another up");
    Steps(20);
    check("settled");
}

// ---- bad blueprints -------------------------------------------------------------------------------

struct BadCase {
    const char* name;
    // Zero is not refused as a count; the particles then follow from the length, so those cases
    // are about the length alone.
    int particleCount;
    float length;
    // A part of the error text that tells which blueprint value was at fault.
    const char* says;
};

class RopeBlueprintTest : public RopeTest, public ::testing::WithParamInterface<BadCase> {};

// A refused rope must leave no trace in the solver: no particles and no actor. It must also report
// exactly one error that names the object, the reason and the consequence.
TEST_P(RopeBlueprintTest, IsAnErrorNamingTheObjectAndTheRopeIsNotSimulated) {
    const BadCase& c = GetParam();
    const std::string name = std::string("Bad") + c.name;
    Rope& rope = MakeRope(name, {0.0f, 1.0f, 0.0f}, [&](Rope& r, RopeSolver&) {
        r.particleCount = c.particleCount;
        r.length = c.length;
    });
    // Fetched from the object, so the test does not depend on what a refused rope returns from
    // solver().
    RopeSolver& solver = *rope.sceneObject().GetComponent<RopeSolver>();
    EXPECT_FALSE(rope.isSimulated());
    EXPECT_EQ(rope.activeParticleCount(), 0);
    EXPECT_EQ(solver.particleCount(), 0);
    EXPECT_TRUE(solver.actors().empty());
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Rope '" + name + "'"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, c.says));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "not simulated"));
    Steps(3);  // stepping an empty solver is harmless, and the error is not repeated
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

// Each row has one bad value, so the expected message can come from that value only.
INSTANTIATE_TEST_SUITE_P(Cases, RopeBlueprintTest,
                         ::testing::Values(BadCase{"OneParticle", 1, 1.0f, "at least two particles"},
                                           BadCase{"NegativeCount", -3, 1.0f, "at least two particles"},
                                           BadCase{"ZeroLength", 0, 0.0f, "length must be positive"},
                                           BadCase{"NegativeLength", 0, -2.0f, "length must be positive"},
                                           BadCase{"NaNLength", 0, std::numeric_limits<float>::quiet_NaN(),
                                                   "length must be positive"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Built without MakeRope, which would add a solver. A report repeated on every step would raise
// the error count above one.
TEST_F(RopeTest, RopeWithoutSolverIsReportedOnce) {
    SceneObject* o = SceneObject::Create("Loose");
    Rope& rope = o->AddComponent<Rope>();
    Steps(2);
    EXPECT_FALSE(rope.isSimulated());
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Rope 'Loose': no active RopeSolver"));
}

// ---- activation ----------------------------------------------------------------------------------------

TEST_F(RopeTest, RopeAsChildOfALaterSolverIsAdoptedAndKeepsItsStateWhileInactive) {
    SceneObject* solverObject = SceneObject::Create("Solver");
    solverObject->SetActive(false);
    auto& solver = solverObject->AddComponent<RopeSolver>();
    solver.gravity = Vector3::Zero();
    // The rope sits on a child object without a solver of its own, so it has to find the one on
    // its parent.
    SceneObject* ropeObject = SceneObject::Create("Rope", &solverObject->transform());
    Rope& rope = ropeObject->AddComponent<Rope>();
    solverObject->SetActive(true);
    ASSERT_EQ(rope.solver(), &solver);
    ASSERT_EQ(rope.activeParticleCount(), 11);  // length 1 at spacing 0.1

    // Pushing the head sideways bends the rope away from its straight blueprint shape. A rope
    // rebuilt from the blueprint on reactivation would then differ from the saved positions.
    solver.velocities()[static_cast<std::size_t>(rope.solverIndices()[0])] = {0.0f, 0.0f, 1.0f, 0.0f};
    Steps(5);
    std::vector<Vector3> before;
    rope.GetParticlePositions(before);

    ropeObject->SetActive(false);
    // Deactivating takes the particles out of the solver, so the rope itself has to hold the state
    // that comes back below.
    EXPECT_EQ(solver.particleCount(), 0);
    EXPECT_FALSE(rope.isSimulated());
    ropeObject->SetActive(true);
    std::vector<Vector3> after;
    rope.GetParticlePositions(after);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k], before[k]);
    // Also shows that being inactive is not reported as a missing solver.
    EXPECT_TRUE(log->entries().empty());
}

}  // namespace

// ---- scene-file registration --------------------------------------------------------------------------

namespace {

// Looks the components up by the names used in scene files. Comparing the number of fields as well
// as each name means that an added setting fails the test until it is listed here too.
TEST(RopeRegistration, ComponentsAreRegisteredWithTheirSettings) {
    using eng::TypeRegistry;
    const struct {
        const char* type;
        std::vector<const char*> fields;
    } cases[] = {
        {"RopeSolver",
         {"gravity", "damping", "substeps", "iterations", "contactOffset", "friction", "collisionLayers",
          "particleCollisions"}},
        {"Rope", {"particleCount", "length", "resolution", "thickness", "mass", "direction", "selfCollisions"}},
        {"RopeCursor", {}},
        {"RopePathSmoother", {"up"}},
    };
    for (const auto& c : cases) {
        const eng::TypeInfo* info = TypeRegistry::Instance().Find(c.type);
        // Stops the test at a missing type, since the lines below read through the pointer.
        ASSERT_NE(info, nullptr) << c.type;
        EXPECT_EQ(info->fields().size(), c.fields.size()) << c.type;
        for (const char* f : c.fields) EXPECT_NE(info->FindField(f), nullptr) << c.type << "." << f;
    }
}

}  // namespace
