// Navigation costs on an arena-sized level: a 60 x 60 m floor with 59 box
// obstacles on a grid.
//
//   BM_NavBuild           building the level's mesh (done once per scene load)
//   BM_NavCalculatePath   a path query from corner to corner
//   BM_NavSetDestination  one agent re-planned (humans do it every step near walls)
//   BM_NavCrowdStep       one crowd step of 20 walking agents
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"

namespace {

using namespace eng;

constexpr float kStep = 0.02f;
constexpr int kAgents = 20;

// The engine is held by the arena while `agents` keeps raw pointers to components on scene
// objects, so those pointers are only for use while the arena lives. The constructor lays out the
// geometry and builds the mesh; agents are left to AddAgents, so benchmarks that don't need them
// go without.
struct Arena {
    std::unique_ptr<Engine> engine;
    std::vector<NavMeshAgent*> agents;

    Arena() {
        Log::SetStderrEnabled(false);
        engine = std::make_unique<Engine>();
        SceneObject* ground = SceneObject::Create("Ground");
        // The slab is 1 m thick and centred at -0.5, which puts its top at y = 0, the height used
        // for agents and path ends.
        ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<BoxCollider>().size = {60.0f, 1.0f, 60.0f};
        ground->AddComponent<NavMeshSource>().kind = NavMeshSourceKind::Walkable;
        SceneObject* obstacles = SceneObject::Create("Obstacles");
        obstacles->AddComponent<NavMeshSource>().kind = NavMeshSourceKind::Obstacle;
        int placed = 0;
        // An 8 by 8 grid has 64 places, so both loops also test `placed`: seven full columns give
        // 56 boxes and the last column stops after three.
        for (int i = 0; i < 8 && placed < 59; ++i) {
            for (int j = 0; j < 8 && placed < 59; ++j, ++placed) {
                SceneObject* o = SceneObject::Create("Obstacle", &obstacles->transform());
                o->transform().SetPosition({-24.5f + 7.0f * i, 1.0f, -24.5f + 7.0f * j});
                // Depth cycles from 1 m to 2 m; i = 3, j = 6 gives 9 % 5 = 4, hence 2 m. With
                // centres 7 m apart, at least 5 m stays open between neighbours.
                o->AddComponent<BoxCollider>().size = {2.0f, 2.0f, 1.0f + 0.25f * ((i + j) % 5)};
            }
        }
        NavMesh::Build();
    }

    // Agents start along the -x edge and head for the opposite edge with z mirrored, so their
    // routes cross: agent 0 goes from z = -27 to 27, agent 19 from 26.2 to -26.2. Needs the mesh
    // from the constructor.
    void AddAgents() {
        for (int i = 0; i < kAgents; ++i) {
            SceneObject* o = SceneObject::Create("Agent");
            o->transform().SetPosition({-28.0f + 0.1f * i, 0.0f, -27.0f + 2.8f * i});
            agents.push_back(&o->AddComponent<NavMeshAgent>());
            agents.back()->SetDestination({28.0f, 0.0f, 27.0f - 2.8f * i});
        }
    }
};

void BM_NavBuild(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build());
}
BENCHMARK(BM_NavBuild)->Unit(benchmark::kMillisecond);

void BM_NavCalculatePath(benchmark::State& state) {
    Arena arena;
    NavMeshPath path;
    for (auto _ : state) {
        NavMesh::CalculatePath({-28.0f, 0.0f, -28.0f}, {28.0f, 0.0f, 28.0f}, NavMesh::AllAreas, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavCalculatePath)->Unit(benchmark::kMicrosecond);

void BM_NavSetDestination(benchmark::State& state) {
    Arena arena;
    arena.AddAgents();
    NavMeshAgent& agent = *arena.agents.front();
    bool flip = false;
    for (auto _ : state) {
        // Alternating between two goals means no request repeats the one before it.
        flip = !flip;
        benchmark::DoNotOptimize(
            agent.SetDestination(flip ? Vector3{28.0f, 0.0f, 28.0f} : Vector3{20.0f, 0.0f, -28.0f}));
    }
}
BENCHMARK(BM_NavSetDestination)->Unit(benchmark::kMicrosecond);

void BM_NavCrowdStep(benchmark::State& state) {
    Arena arena;
    arena.AddAgents();
    NavSystem& nav = NavSystem::Get();
    for (auto _ : state) {
        nav.Step(kStep);
        for (NavMeshAgent* a : arena.agents) {
            // Arrived agents are sent to the point mirrored through the origin, so (28, 0, 27)
            // leads to (-28, 0, -27). This keeps the crowd walking however many iterations run;
            // the re-planning counts in the measured time.
            if (a->remainingDistance() < 0.5f) {
                const Vector3 p = a->transform().position();
                a->SetDestination({-p.x, 0.0f, -p.z});
            }
        }
    }
}
BENCHMARK(BM_NavCrowdStep)->Unit(benchmark::kMicrosecond);

}  // namespace
