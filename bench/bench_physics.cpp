// The physics world of a level: the ground, 59 static obstacles, 20 dynamic
// capsule bodies walking about, and a kinematic head moved by its transform.
//
//   BM_PhysicsStep           one world step with its contact dispatch
//   BM_OverlapSphereNonAlloc one sphere overlap into a caller's array
//   BM_Raycast               one ray across the level
//   BM_SphereContacts        40 sphere-versus-collider queries (a rope's worth)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace {

using namespace eng;

constexpr float kStep = 0.02f;

// `engine` is declared first and so destroyed last, after the log capture; `walkers` and `head`
// are plain pointers into its scene. Construction ends with 50 calls to Advance, one simulated
// second, so benchmarks begin with `frame` at 50.
struct Level {
    Engine engine;
    ScopedLogCapture log;
    std::vector<Rigidbody*> walkers;
    Transform* head = nullptr;
    int frame = 0;

    Level() {
        SceneObject* ground = SceneObject::Create("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>().size = {60, 1, 60};
        for (int i = 0; i < 59; ++i) {
            SceneObject* o = SceneObject::Create("Wall");
            // The same layer that BM_OverlapSphereNonAlloc selects with the mask 1u << 8.
            o->SetLayer(8);
            const float a = static_cast<float>(i) * 0.7f;
            // Walls fall on five rings of radius 8, 12, 16, 20 and 24 m, all within the floor's 30
            // m half-width. Wall 7 has i % 5 = 2, so it stands at radius 16 and angle 4.9 rad.
            o->transform().SetPosition({std::cos(a) * (8.0f + static_cast<float>(i % 5) * 4.0f), 1.0f,
                                        std::sin(a) * (8.0f + static_cast<float>(i % 5) * 4.0f)});
            o->AddComponent<BoxCollider>().size = {1.5f, 2.0f, 0.5f};
        }
        for (int i = 0; i < 20; ++i) {
            SceneObject* o = SceneObject::Create("Human");
            const int column = i % 5, row = i / 5;
            o->transform().SetPosition(
                {static_cast<float>(column) * 2.0f - 4.0f, 1.0f, static_cast<float>(row) * 2.0f - 4.0f});
            auto& body = o->AddComponent<Rigidbody>();
            // Keeps the capsules upright when they are pushed about by velocity and contacts.
            body.SetConstraints(RigidbodyConstraints::FreezeRotation);
            o->AddComponent<CapsuleCollider>();
            walkers.push_back(&body);
        }
        SceneObject* h = SceneObject::Create("Head");
        h->AddComponent<Rigidbody>().SetIsKinematic(true);
        h->AddComponent<SphereCollider>().radius = 0.4f;
        head = &h->transform();
        // Settle.
        for (int i = 0; i < 50; ++i) Advance();
    }

    // One simulated step: poses and velocities are set first, then the world steps, then contacts
    // are dispatched. The motion comes from `frame` alone, not from a clock, so the inputs are the
    // same in each run. The head circles at 1 rad/s on a 6 m radius, about 0.12 m a step.
    void Advance() {
        ++frame;
        const float t = static_cast<float>(frame) * kStep;
        head->SetPosition({std::cos(t) * 6.0f, 0.4f, std::sin(t) * 6.0f});
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const float a = t * 0.5f + static_cast<float>(i);
            // Only the horizontal velocity is replaced; y is carried over so that falling and
            // ground contact still work. Each walker's heading is offset by its index in radians,
            // which spreads the directions.
            walkers[i]->SetVelocity({std::cos(a) * 2.0f, walkers[i]->velocity().y, std::sin(a) * 2.0f});
        }
        PhysicsWorld& world = PhysicsWorld::Current();
        world.Step(kStep);
        world.DispatchContacts();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    for (auto _ : state) level.Advance();
    state.SetLabel("60 static, 20 dynamic, 1 kinematic");
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphereNonAlloc(benchmark::State& state) {
    Level level;
    Collider* buffer[50];
    int i = 0;
    for (auto _ : state) {
        // Moves the query 0.1 rad, about 1 m along a 10 m circle, each iteration, so the timing
        // averages over different surroundings. The world is not stepped here and stays as the
        // constructor left it.
        const float a = static_cast<float>(i++) * 0.1f;
        benchmark::DoNotOptimize(Physics::OverlapSphereNonAlloc({std::cos(a) * 10.0f, 1.0f, std::sin(a) * 10.0f}, 1.5f,
                                                                buffer, 50, 1u << 8));
    }
}
BENCHMARK(BM_OverlapSphereNonAlloc)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Level level;
    RaycastHit hit;
    int i = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(i++) * 0.1f;
        // A level ray from the centre at half the walls' height; 100 m takes it well past the edge
        // of the floor.
        benchmark::DoNotOptimize(Physics::Raycast({0, 1, 0}, {std::cos(a), 0, std::sin(a)}, hit, 100.0f));
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_SphereContacts(benchmark::State& state) {
    Level level;
    PhysicsWorld& world = PhysicsWorld::Current();
    SphereContact out[8];
    for (auto _ : state) {
        int total = 0;
        for (int p = 0; p < 40; ++p) {
            // The spheres run from x = 6.0 down to 2.1, spaced by one radius so that neighbours
            // overlap. Their centres are one radius above the floor's top at y = 0, so each just
            // touches it. The reported time covers all 40 queries.
            const Vector3 at{6.0f - static_cast<float>(p) * 0.1f, 0.1f, 0.0f};
            total += world.SphereContacts(at, 0.1f, 0.01f, out);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SphereContacts)->Unit(benchmark::kMicrosecond);

}  // namespace
