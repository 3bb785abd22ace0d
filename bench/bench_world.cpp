// One fixed step of a level-sized world: a 40-particle rope crawling on the
// ground, 20 navigation agents walking between points, and 60 static
// colliders (the ground and 59 obstacles).
//
//   BM_WorldFixedStep   a whole engine frame of one fixed step (rope solver,
//                       agents, physics world, contact dispatch, hooks)
//   BM_RopeSolverStep   the rope solver's step alone, in the same world
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/rope/rope.h"

namespace {

using namespace eng;

constexpr float kStep = 0.02f;
constexpr int kObstacles = 59;
constexpr int kAgents = 20;
constexpr int kRopeParticles = 40;

// Walks its agent between two corners of the level, turning back on arrival.
class Walker : public Component {
public:
    Vector3 a, b;
    bool towardsB = true;
    void OnFrame() override {
        auto* agent = GetComponent<NavMeshAgent>();
        if (agent && agent->hasPath() && agent->remainingDistance() > 0.5f) return;
        towardsB = !towardsB;
        if (agent) agent->SetDestination(towardsB ? b : a);
    }
};

struct World {
    std::unique_ptr<Engine> engine;
    RopeSolver* solver = nullptr;
    Rope* rope = nullptr;
    int agentsOnMesh = 0;

    World() {
        Log::SetStderrEnabled(false);
        engine = std::make_unique<Engine>();

        // The ground: 40 x 40, top face at y = 0, walkable.
        SceneObject* ground = SceneObject::Create("Ground");
        ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<BoxCollider>().size = {40.0f, 1.0f, 40.0f};
        ground->AddComponent<NavMeshSource>().kind = NavMeshSourceKind::Walkable;

        // Obstacles on a loose grid, leaving the middle free for the rope.
        SceneObject* obstacles = SceneObject::Create("Obstacles");
        obstacles->AddComponent<NavMeshSource>().kind = NavMeshSourceKind::Obstacle;
        int placed = 0;
        for (int gx = -4; gx <= 4 && placed < kObstacles; ++gx) {
            for (int gz = -4; gz <= 4 && placed < kObstacles; ++gz) {
                if (std::abs(gx) <= 1 && std::abs(gz) <= 1) continue;
                SceneObject* o = SceneObject::Create("Obstacle", &obstacles->transform());
                o->transform().SetPosition({gx * 4.0f + 0.7f * static_cast<float>(gz % 2), 1.0f, gz * 4.0f});
                o->AddComponent<BoxCollider>().size = {1.0f, 2.0f, 1.0f};
                ++placed;
            }
        }

        NavMesh::Build();

        // Agents with kinematic bodies, as the level's humans have.
        for (int i = 0; i < kAgents; ++i) {
            SceneObject* h = SceneObject::Create("Human");
            const float z = -16.0f + 1.6f * static_cast<float>(i);
            h->transform().SetPosition({-17.0f, 0.0f, z});
            h->AddComponent<Rigidbody>().SetIsKinematic(true);
            auto& capsule = h->AddComponent<CapsuleCollider>();
            capsule.radius = 0.3f;
            capsule.height = 1.8f;
            capsule.center = {0.0f, 0.9f, 0.0f};
            auto& agent = h->AddComponent<NavMeshAgent>();
            agent.radius = 0.3f;
            auto& walker = h->AddComponent<Walker>();
            walker.a = {-17.0f, 0.0f, z};
            walker.b = {17.0f, 0.0f, -z};
        }

        // The rope: 40 particles, 0.1 apart, lying on the ground.
        SceneObject* snake = SceneObject::Create("Snake");
        snake->SetActive(false);
        snake->transform().SetPosition({1.5f, 0.05f, 0.0f});
        solver = &snake->AddComponent<RopeSolver>();
        rope = &snake->AddComponent<Rope>();
        rope->particleCount = kRopeParticles;
        rope->thickness = 0.05f;
        rope->direction = Vector3::Back();
        snake->SetActive(true);

        // The head crawls in a circle, as a steering snake would.
        solver->onBeginStep.Add([this](RopeSolver& s, float) {
            const float t = Time::fixedTime();
            auto& v = s.velocities()[static_cast<std::size_t>(rope->solverIndices()[0])];
            v.x = -1.5f * std::sin(t);
            v.z = 1.5f * std::cos(t);
        });

        // Settle: the rope lands, the agents get going.
        for (int i = 0; i < 50; ++i) engine->Step(kStep);
        for (NavMeshAgent* agent : Object::FindObjectsOfType<NavMeshAgent>())
            if (agent->isOnNavMesh()) ++agentsOnMesh;
    }
};

void BM_WorldFixedStep(benchmark::State& state) {
    World world;
    for (auto _ : state) world.engine->Step(kStep);
    state.counters["agentsOnMesh"] = world.agentsOnMesh;
    state.counters["ropeParticles"] = world.rope->activeParticleCount();
    state.counters["ropeContacts"] = static_cast<double>(world.solver->collisionContacts().size());
    state.counters["colliders"] = static_cast<double>(PhysicsWorld::Current().colliders().size());
}
BENCHMARK(BM_WorldFixedStep)->Unit(benchmark::kMicrosecond);

void BM_RopeSolverStep(benchmark::State& state) {
    World world;
    for (auto _ : state) world.solver->Step(kStep);
    state.counters["ropeContacts"] = static_cast<double>(world.solver->collisionContacts().size());
}
BENCHMARK(BM_RopeSolverStep)->Unit(benchmark::kMicrosecond);

}  // namespace
