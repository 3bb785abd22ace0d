// Navigation agents: arriving, stopping, warping, the object's pose and body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "nav_fixture.h"

namespace eng {
namespace {

using navtest::Flat;
using navtest::NavScene;

// A 20 x 20 m floor with a wall (1 x 2 x 8 m, along z) in its middle.
class WalledFloor : public NavScene {
protected:
    // The floor reaches 10 m from the origin on each side. The wall covers x from -0.5 to 0.5 and
    // z from -4 to 4, so it blocks the straight line from start to target but leaves a way round
    // at both ends.
    void SetUp() override {
        Ground(10.0f);
        Obstacle("Wall", {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 8.0f});
    }
    const Vector3 start{-5.0f, 0.0f, 0.0f};
    const Vector3 target{5.0f, 0.0f, 0.0f};
};

class ArrivalTest : public WalledFloor, public ::testing::WithParamInterface<float> {};

TEST_P(ArrivalTest, ArrivesWithinItsStoppingDistanceAroundTheWall) {
    NavMeshAgent& agent = Agent(start);
    agent.stoppingDistance = GetParam();
    // No frame is run between this call and the checks below, so the path must be ready when it
    // returns.
    ASSERT_TRUE(agent.SetDestination(target));
    // The path is there at once.
    EXPECT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_EQ(agent.destination(), target);
    // The straight line is 10 m, but the way round a wall end takes two legs of about 6 m and 1 m
    // along the end face, about 13 m. More than 11 m therefore means that the path makes the
    // detour.
    EXPECT_GT(agent.remainingDistance(), 10.0f + 1.0f);

    Transform& t = agent.transform();
    bool enteredWall = false;
    bool facedMotion = false;
    // The condition also does the recording: each time it is asked, it notes whether the agent is
    // inside the wall and whether it faces its way.
    const bool arrived = RunUntil(
        [&] {
            const Vector3 p = t.position();
            if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 4.0f) enteredWall = true;
            const Vector3 v = agent.velocity();
            // Facing is judged only above 2 m/s, since a slow agent may still be turning. A dot
            // product of 0.95 allows about 18 degrees, and one such moment is enough.
            if (v.magnitude() > 2.0f && Vector3::Dot(t.forward(), v.normalized()) > 0.95f) facedMotion = true;
            return agent.remainingDistance() <= agent.stoppingDistance + 1e-4f;
        },
        15.0f);
    ASSERT_TRUE(arrived) << "left " << agent.remainingDistance();
    EXPECT_FALSE(enteredWall);
    EXPECT_TRUE(facedMotion);

    // It comes to rest there and keeps its path.
    RunSeconds(1.0f);
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance + 1e-4f);
    EXPECT_LE(Flat(t.position(), target), agent.stoppingDistance + 0.02f);
    EXPECT_NEAR(t.position().y, 0.0f, 0.05f);
    EXPECT_LT(agent.velocity().magnitude(), 0.05f);
    EXPECT_TRUE(agent.hasPath());

    agent.ResetPath();
    EXPECT_FALSE(agent.hasPath());
    // Without a path the remaining distance is also 0, so a small value alone does not mean
    // arrival; hasPath tells the two apart.
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

// 0 asks for the point itself, while 2 makes the agent stop well short of it.
INSTANTIATE_TEST_SUITE_P(StoppingDistances, ArrivalTest, ::testing::Values(0.0f, 0.5f, 2.0f));

TEST_F(WalledFloor, StopsAndResumes) {
    NavMeshAgent& agent = Agent(start);
    ASSERT_TRUE(agent.SetDestination(target));
    RunSeconds(1.0f);
    const float before = agent.remainingDistance();

    agent.isStopped = true;
    RunSeconds(1.0f);  // braking
    // Taken only after the braking second, so that the way the agent still rolls is not counted as
    // drift.
    const Vector3 held = agent.transform().position();
    RunSeconds(1.0f);
    EXPECT_LT(Flat(agent.transform().position(), held), 1e-3f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_GT(agent.remainingDistance(), 1.0f);
    // The path was kept and the agent rolled on while braking, so less is left than at the moment
    // it was stopped.
    EXPECT_LT(agent.remainingDistance(), before);

    agent.isStopped = false;
    EXPECT_TRUE(RunUntil([&] { return agent.remainingDistance() <= 0.01f; }, 15.0f));
    EXPECT_LT(Flat(agent.transform().position(), target), 0.05f);
}

TEST_F(WalledFloor, WarpMovesAtOnceAndDropsThePath) {
    NavMeshAgent& agent = Agent(start);
    ASSERT_TRUE(agent.SetDestination(target));
    RunSeconds(0.5f);

    // The point lies 0.5 m above the floor; the agent must end up on the mesh, at a height near 0.
    ASSERT_TRUE(agent.Warp({3.0f, 0.5f, 6.0f}));
    EXPECT_LT(Flat(agent.transform().position(), {3.0f, 0.0f, 6.0f}), 1e-3f);
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.05f);
    EXPECT_FALSE(agent.hasPath());
    // Time passes to show that nothing of the dropped path pulls the agent away from its new
    // place.
    RunSeconds(0.5f);
    EXPECT_LT(Flat(agent.transform().position(), {3.0f, 0.0f, 6.0f}), 1e-3f);

    // Far from the mesh: refused, the agent stays.
    EXPECT_FALSE(agent.Warp({50.0f, 0.0f, 50.0f}));
    EXPECT_LT(Flat(agent.transform().position(), {3.0f, 0.0f, 6.0f}), 1e-3f);
    EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(WalledFloor, NewDestinationReplacesThePathAtOnce) {
    NavMeshAgent& agent = Agent(start);
    ASSERT_TRUE(agent.SetDestination(target));
    RunSeconds(0.5f);

    // Turned back while under way.
    const Vector3 flee{-5.0f, 0.0f, 0.0f};
    ASSERT_TRUE(agent.SetDestination(flee));
    EXPECT_EQ(agent.destination(), flee);
    const NavMeshPath path = agent.path();
    // back() on an empty list is undefined, so the test has to end here if there are no corners.
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(Flat(path.corners.back(), flee), 0.01f);
    EXPECT_TRUE(RunUntil([&] { return agent.remainingDistance() <= 0.01f; }, 5.0f));

    // A point behind the outer edge leads to the nearest floor: a partial path.
    ASSERT_TRUE(agent.SetDestination({-12.0f, 0.0f, 0.0f}));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial);
    // The remaining distance counts to the end of the partial path, so it reaches 0 although the
    // asked point, 2 m beyond the edge, is never reached.
    EXPECT_TRUE(RunUntil([&] { return agent.remainingDistance() <= 0.01f; }, 10.0f));
    // The floor ends at x = -10; the check leaves a metre for the distance an agent keeps from the
    // edge.
    EXPECT_LT(agent.transform().position().x, -9.0f);
}

TEST_F(WalledFloor, AMoveFromOutsideCarriesTheAgent) {
    NavMeshAgent& agent = Agent(start);
    ASSERT_TRUE(agent.SetDestination(target));
    RunSeconds(0.2f);

    // Game code puts the object elsewhere: the agent goes on from there.
    agent.transform().SetPosition({6.0f, 0.0f, 6.0f});
    RunSeconds(0.05f);  // at least one fixed step
    EXPECT_LT(Flat(agent.transform().position(), {6.0f, 0.0f, 6.0f}), 0.2f);
    EXPECT_TRUE(agent.hasPath());
    // From (6, 6) to the target (5, 0) is about 6.1 m. The old way round the wall would still be
    // well over 7 m, so the path must have been worked out from the new place.
    EXPECT_LT(agent.remainingDistance(), 7.0f);
    EXPECT_TRUE(RunUntil([&] { return agent.remainingDistance() <= 0.01f; }, 10.0f));
}

TEST_F(WalledFloor, ABodyOnTheObjectFollowsTheAgent) {
    for (const bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        NavMeshAgent& agent = Agent(start);
        auto& body = agent.sceneObject().AddComponent<Rigidbody>();
        body.SetIsKinematic(kinematic);
        // Only rotation is frozen. The position stays free, so gravity can act on the dynamic body
        // and the agent has to hold it.
        body.SetConstraints(RigidbodyConstraints::FreezeRotation);
        auto& capsule = agent.sceneObject().AddComponent<CapsuleCollider>();
        capsule.center = {0.0f, 1.0f, 0.0f};
        capsule.radius = 0.3f;
        // On the same side of the wall as the start: a straight walk of 6 m.
        const Vector3 goal{-5.0f, 0.0f, 6.0f};
        ASSERT_TRUE(agent.SetDestination(goal));
        RunSeconds(1.0f);
        EXPECT_GT(Flat(agent.transform().position(), start), 1.0f);
        // Checked while under way, so that body and transform must agree during the walk and not
        // just at its end.
        EXPECT_LT(Vector3::Distance(body.position(), agent.transform().position()), 0.01f);
        // A dynamic body under gravity neither sinks nor drifts away.
        EXPECT_TRUE(RunUntil([&] { return agent.remainingDistance() <= 0.01f; }, 10.0f));
        RunSeconds(1.0f);
        EXPECT_LT(Flat(body.position(), goal), 0.05f);
        EXPECT_NEAR(body.position().y, 0.0f, 0.05f);
        // The first agent has to be gone before the next round creates another at the same start,
        // or the two would push each other apart. The step lets the destroy take effect.
        Object::Destroy(&agent.sceneObject());
        engine.Step(kFrame);
    }
}

TEST_F(WalledFloor, AgentsKeepApart) {
    // Both agents walk the line x = -5 in opposite directions, so they meet head on and have to
    // step aside.
    NavMeshAgent& a = Agent({-5.0f, 0.0f, -1.0f}, "A");
    NavMeshAgent& b = Agent({-5.0f, 0.0f, 1.0f}, "B");
    ASSERT_TRUE(a.SetDestination({-5.0f, 0.0f, 6.0f}));
    ASSERT_TRUE(b.SetDestination({-5.0f, 0.0f, -6.0f}));
    // Starts far above any real distance, so the first sample replaces it.
    float closest = 1e9f;
    // The result is not checked here: if time runs out, the end positions below fail instead.
    RunUntil(
        [&] {
            closest = std::min(closest, Flat(a.transform().position(), b.transform().position()));
            return a.remainingDistance() <= 0.01f && b.remainingDistance() <= 0.01f;
        },
        15.0f);
    // The two may come up to 0.2 m closer than the sum of their radii.
    EXPECT_GT(closest, a.radius + b.radius - 0.2f);
    EXPECT_LT(Flat(a.transform().position(), {-5.0f, 0.0f, 6.0f}), 0.3f);
    EXPECT_LT(Flat(b.transform().position(), {-5.0f, 0.0f, -6.0f}), 0.3f);
}

// ---- scenes loaded through the engine ---------------------------------------

// Scenes built in code by a stand-in scene loader: "Arena" has a floor and an
// agent, "Pit" only a floor too small for an agent, "Menu" nothing at all.
class LoadedScenes : public NavScene {
protected:
    void SetUp() override {
        // The order matters, as the tests load by index: 0 is Menu, 1 is Arena and 2 is Pit.
        engine.SetBuildScenes({"Scenes/Menu.json", "Scenes/Arena.json", "Scenes/Pit.json"});
        // Leaves the scene data and the error text alone and builds the objects directly with the
        // fixture's helpers. It returns true for Menu as well, so an empty scene counts as loaded.
        engine.SetSceneFileLoader([this](const std::string& file, SceneData&, std::string&) {
            if (file.find("Arena") != std::string::npos) {
                Ground(10.0f);
                Agent({2.0f, 0.0f, 2.0f}, "Human");
            } else if (file.find("Pit") != std::string::npos) {
                // The ledge is centred at y = -0.5 and 1 m high, so its top is at 0, right under
                // the agent. With 0.6 m a side, it has no room left for a mesh.
                Box("Ledge", {0.0f, -0.5f, 0.0f}, {0.6f, 1.0f, 0.6f}, NavMeshSourceKind::Walkable);
                Agent({0.0f, 0.0f, 0.0f}, "Human");
            }
            return true;
        });
    }
    // Looks the agent up anew each time and gives null if the object or the component is not
    // there, so no pointer is kept across scene loads.
    NavMeshAgent* Human() {
        SceneObject* o = SceneObject::Find("Human");
        return o ? o->GetComponent<NavMeshAgent>() : nullptr;
    }
};

TEST_F(LoadedScenes, TheMeshIsBuiltWhenTheSceneHasLoaded) {
    ASSERT_TRUE(engine.LoadSceneNow(1, LoadSceneMode::Single));
    // No frame has run since the load, so the mesh must already be there when LoadSceneNow
    // returns.
    EXPECT_TRUE(NavSystem::Get().hasMesh());
    ASSERT_NE(Human(), nullptr);
    EXPECT_TRUE(Human()->isOnNavMesh());
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);

    // A scene without navigation is quiet.
    ASSERT_TRUE(engine.LoadSceneNow(0, LoadSceneMode::Single));
    // A single-mode load also drops the mesh of the scene before it.
    EXPECT_FALSE(NavSystem::Get().hasMesh());
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(LoadedScenes, ASceneWithoutMeshWarnsAndItsAgentsStay) {
    ASSERT_TRUE(engine.LoadSceneNow(2, LoadSceneMode::Single));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "scene \"Pit\" builds no navigation mesh"));
    NavMeshAgent* human = Human();
    ASSERT_NE(human, nullptr);
    EXPECT_FALSE(human->isOnNavMesh());
    EXPECT_FALSE(human->SetDestination({3.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(human->Warp({0.1f, 0.0f, 0.0f}));
    RunSeconds(0.5f);
    // Compared exactly: without a mesh the agent must not move at all, not even settle in height.
    EXPECT_EQ(human->transform().position(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(human->hasPath());
    // The one warning is the scene's; the agent and its refused calls add none of their own.
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
}

TEST_F(NavScene, AnAgentOffTheMeshWarnsOnceAndStays) {
    Ground(5.0f);
    // The floor ends at x = 5, so the agent stands 25 m outside it.
    NavMeshAgent& agent = Agent({30.0f, 0.0f, 0.0f}, "Stray");
    EXPECT_FALSE(agent.SetDestination({0.0f, 0.0f, 0.0f}));
    RunSeconds(0.5f);
    EXPECT_EQ(agent.transform().position(), Vector3(30.0f, 0.0f, 0.0f));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "NavMeshAgent on \"Stray\""));
    // The refused destination and half a second of frames together give a single warning, not one
    // per frame.
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

}  // namespace
}  // namespace eng
