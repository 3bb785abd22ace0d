// The shipped Level4, headless, as the simulator plays it.
//
//   LevelScale/<n>      Level4 with each human copied n - 1 times on a small
//                       ring around its spawn, played by the autopilot for
//                       kFrames frames from the start tap. Counters, in
//                       microseconds per frame: us_per_frame (the whole frame,
//                       autopilot included), us_physics_step (the world's
//                       step), us_crowd_step (the navigation crowd's step),
//                       us_hooks (the OnPhysicsStep, OnFrame and OnLateFrame
//                       passes, routines included).
//   Level4Physics/engine        Level4's bodies stepped by the engine's world:
//                               the humans and the head moved on small circles
//                               through their transforms, one fixed step each.
//   Level4Physics/plain_bullet  the same shapes and poses in a plain Bullet
//                               world built the usual way: kinematic bodies with
//                               motion states, static objects, the triggers as
//                               ghost objects, the same fixed step, the ghosts'
//                               overlaps read after each step.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/nav/navmesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/rope/rope.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"
#include "tools/snakehunt-sim/lib/session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLevel4 = 4;           // Level4's place in the level record
constexpr int kFrames = 600;         // ten seconds of play per measured run
constexpr float kRingRadius = 0.7f;  // copies of a human stand this far from its spawn

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A data folder whose level record points at Level4; removed with the object.
struct DataDir {
    std::filesystem::path path;
    DataDir() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("snakehunt-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(path);
        std::ofstream(path / "prefs.json") << R"({"LevelInfo": {"string": "{\"CurrentLevelIndex\":)" << kLevel4
                                           << R"(,\"FakeLevelIndex\":)" << kLevel4 << R"(}"}})";
    }
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A booted session standing in Level4, before the start tap.
struct Level4Session {
    DataDir dir;
    std::unique_ptr<sim::Session> session;
    std::string error;

    explicit Level4Session(sim::Goal goal) {
        eng::Log::SetMinLevel(eng::LogLevel::Error);
        sim::SessionConfig config;
        config.assetsDir = app::ResolveAssetsDir("", "/proc/self/exe");
        config.dataDir = dir.path.string();
        config.goal = goal;
        session = std::make_unique<sim::Session>(config);
        if (!session->Boot(error)) return;
        sim::LevelWatch& watch = session->watch();
        if (!session->StepUntil([&] { return watch.inLevel(); }, 10.0) || watch.scene() != "Level4")
            error = "Level4 did not load (scene \"" + watch.scene() + "\")";
    }
    ~Level4Session() {
        session.reset();
        eng::Preferences::ResetForTest();
    }
};

// Copies every human of the level factor - 1 times, evenly on a ring around it.
void MultiplyHumans(int factor) {
    if (factor <= 1) return;
    const auto humans = eng::Object::FindObjectsOfType<game::Human_AI>();
    for (game::Human_AI* human : humans) {
        const eng::Vector3 spawn = human->transform().position();
        for (int k = 1; k < factor; ++k) {
            const float a = 6.2831853f * static_cast<float>(k - 1) / static_cast<float>(factor - 1);
            const eng::Vector3 at = spawn + eng::Vector3(std::cos(a), 0.0f, std::sin(a)) * kRingRadius;
            eng::SceneObject* copy = eng::Object::Instantiate(human->sceneObject());
            if (!copy) continue;
            copy->SetName(human->sceneObject().name() + " copy " + std::to_string(k));
            copy->transform().SetPosition(at);
            if (auto* agent = copy->GetComponent<eng::NavMeshAgent>()) agent->Warp(at);
        }
    }
}

// Adds up the time spent in the parts of a frame, from phase callbacks at
// the edges of the parts.
struct FrameParts {
    double physics = 0, crowd = 0, hooks = 0;
    Clock::time_point mark, partStart;
    std::vector<eng::EventToken> tokens;

    void Install(eng::Engine& engine) {
        using eng::Phase;
        auto add = [&](Phase phase, int order, auto f) { tokens.push_back(engine.AddPhaseCallback(phase, order, f)); };
        // Hooks: from the end of the input to the fixed step's callbacks
        // (OnPhysicsStep), from the end of one fixed step to the next one's
        // callbacks, from the last fixed step to the frame callbacks (OnFrame,
        // routines), and from the tweens to the end of the frame (OnLateFrame).
        add(Phase::Input, INT_MAX, [this] { mark = Clock::now(); });
        add(Phase::FixedStep, INT_MIN, [this] { hooks += Seconds(Clock::now() - mark); });
        add(Phase::FixedStep, INT_MAX, [this] { mark = Clock::now(); });
        add(Phase::Frame, INT_MIN, [this] { hooks += Seconds(Clock::now() - mark); });
        add(Phase::Tween, INT_MAX, [this] { mark = Clock::now(); });
        add(Phase::EndOfFrame, INT_MIN, [this] { hooks += Seconds(Clock::now() - mark); });
        // The crowd steps at order 150, the world at 200.
        add(Phase::FixedStep, 149, [this] { partStart = Clock::now(); });
        add(Phase::FixedStep, 151, [this] { crowd += Seconds(Clock::now() - partStart); });
        add(Phase::FixedStep, 199, [this] { partStart = Clock::now(); });
        add(Phase::FixedStep, 201, [this] { physics += Seconds(Clock::now() - partStart); });
    }
    void Remove(eng::Engine& engine) {
        for (eng::EventToken t : tokens) engine.RemovePhaseCallback(t);
        tokens.clear();
    }
};

void LevelScale(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    double total = 0, physics = 0, crowd = 0, hooks = 0;
    long long frames = 0;
    int humans = 0;
    double eaten = 0, particles = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level4Session>(sim::Goal::Humans);
        if (!level->error.empty()) {
            state.SkipWithError(level->error.c_str());
            break;
        }
        sim::Session& session = *level->session;
        MultiplyHumans(factor);
        session.watch().RefindRefs();  // the autopilot hunts the copies too
        session.Step();                // the copies get their first frame before the start
        humans = static_cast<int>(eng::Object::FindObjectsOfType<game::Human_AI>().size());
        sim::LevelWatch& watch = session.watch();
        session.StepUntil([&] { return watch.started(); }, 5.0);
        FrameParts parts;
        parts.Install(session.engine());
        state.ResumeTiming();
        const auto start = Clock::now();
        for (int i = 0; i < kFrames && !watch.ended(); ++i) {
            session.Step();
            ++frames;
        }
        total += Seconds(Clock::now() - start);
        state.PauseTiming();
        ++runs;
        if (const auto* hud = session.watch().hud()) eaten += hud->currentEatenHumanCount;
        if (const auto* snake = session.watch().refs().snake.get(); snake && snake->rope)
            particles += snake->rope->activeParticleCount();
        parts.Remove(session.engine());
        physics += parts.physics;
        crowd += parts.crowd;
        hooks += parts.hooks;
        level.reset();
        state.ResumeTiming();
    }
    const double perFrame = frames > 0 ? 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = total * perFrame;
    state.counters["us_physics_step"] = physics * perFrame;
    state.counters["us_crowd_step"] = crowd * perFrame;
    state.counters["us_hooks"] = hooks * perFrame;
    state.counters["humans"] = humans;
    // How far the hunt got by the end of a run (the snake grows with each human eaten).
    state.counters["eaten"] = runs > 0 ? eaten / runs : 0.0;
    state.counters["rope_particles"] = runs > 0 ? particles / runs : 0.0;
}

// ---- Level4Physics ---------------------------------------------------------

// What moves in the level: a kinematic body's transform and its resting pose.
struct Mover {
    eng::Transform* transform = nullptr;
    eng::Vector3 home;
};

// The pose of mover i at step n: a circle of 0.3 m around its home, one turn in two seconds.
eng::Vector3 PoseAt(const eng::Vector3& home, int i, int n, float dt) {
    const float a = 3.1415927f * static_cast<float>(n) * dt + static_cast<float>(i);
    return home + eng::Vector3(std::cos(a), 0.0f, std::sin(a)) * 0.3f;
}

std::vector<Mover> Movers() {
    std::vector<Mover> movers;
    for (eng::Rigidbody* body : eng::Object::FindObjectsOfType<eng::Rigidbody>()) {
        if (!body->isActiveAndEnabled()) continue;
        movers.push_back({&body->transform(), body->transform().position()});
    }
    return movers;
}

btVector3 Bt(const eng::Vector3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const eng::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

// Level4's colliders in a Bullet world of its own, built the usual way.
struct PlainWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btMotionState>> states;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btPairCachingGhostObject*> ghosts;
    std::vector<btRigidBody*> kinematic;  // in the order of Movers()
    btManifoldArray manifolds;

    PlainWorld() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback); }
    ~PlainWorld() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }

    // A shape centred on its collider's world centre.
    btCollisionShape* ShapeOf(const eng::ColliderShape& s) {
        std::unique_ptr<btCollisionShape> shape;
        switch (s.type) {
            case eng::ColliderShapeType::Box: shape = std::make_unique<btBoxShape>(Bt(s.halfExtents)); break;
            case eng::ColliderShapeType::Sphere: shape = std::make_unique<btSphereShape>(s.radius); break;
            case eng::ColliderShapeType::Capsule:
                // Upright capsules in this level.
                shape = std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2 * s.radius));
                break;
            case eng::ColliderShapeType::Mesh: return nullptr;
        }
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }

    void Build(const std::vector<Mover>& movers) {
        std::vector<btRigidBody*> bodyOf(movers.size(), nullptr);
        for (eng::Collider* c : eng::PhysicsWorld::Current().colliders()) {
            eng::ColliderShape s;
            if (!c->GetWorldShape(s)) continue;
            btCollisionShape* shape = ShapeOf(s);
            if (!shape) continue;
            const btTransform pose(Bt(s.rotation), Bt(s.center));
            if (c->isTrigger()) {
                auto ghost = std::make_unique<btPairCachingGhostObject>();
                ghost->setCollisionShape(shape);
                ghost->setWorldTransform(pose);
                ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
                world.addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                                         btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
                ghosts.push_back(ghost.get());
                objects.push_back(std::move(ghost));
                continue;
            }
            eng::Rigidbody* body = c->attachedRigidbody();
            if (!body) {
                btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
                info.m_startWorldTransform = pose;
                auto rb = std::make_unique<btRigidBody>(info);
                world.addRigidBody(rb.get());
                objects.push_back(std::move(rb));
                continue;
            }
            // A kinematic body whose collider sits at the body's origin in this level.
            auto state = std::make_unique<btDefaultMotionState>(pose);
            btRigidBody::btRigidBodyConstructionInfo info(0, state.get(), shape);
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(rb.get());
            for (std::size_t i = 0; i < movers.size(); ++i) {
                if (movers[i].transform == &body->transform()) bodyOf[i] = rb.get();
            }
            states.push_back(std::move(state));
            objects.push_back(std::move(rb));
        }
        kinematic = bodyOf;
    }

    // Offsets of the colliders from their bodies' origins, kept as built.
    void Step(const std::vector<Mover>& movers, const std::vector<btVector3>& offsets, int n, float dt) {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            if (!kinematic[i]) continue;
            const eng::Vector3 p = PoseAt(movers[i].home, static_cast<int>(i), n, dt);
            btTransform t = kinematic[i]->getWorldTransform();
            t.setOrigin(Bt(p) + offsets[i]);
            kinematic[i]->getMotionState()->setWorldTransform(t);
        }
        world.stepSimulation(dt, 0, dt);
        // What is in each zone: the ghost's pairs, touching by the narrow phase.
        int inside = 0;
        for (btPairCachingGhostObject* ghost : ghosts) {
            btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
            for (int p = 0; p < pairs.size(); ++p) {
                btBroadphasePair* pair = world.getPairCache()->findPair(pairs[p].m_pProxy0, pairs[p].m_pProxy1);
                if (!pair || !pair->m_algorithm) continue;
                manifolds.resize(0);
                pair->m_algorithm->getAllContactManifolds(manifolds);
                for (int m = 0; m < manifolds.size(); ++m) {
                    for (int k = 0; k < manifolds[m]->getNumContacts(); ++k)
                        inside += manifolds[m]->getContactPoint(k).getDistance() <= 0 ? 1 : 0;
                }
            }
        }
        benchmark::DoNotOptimize(inside);
    }
};

enum class PhysicsMode { Engine, PlainBullet };

void Level4Physics(benchmark::State& state, PhysicsMode mode) {
    Level4Session level(sim::Goal::None);
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    eng::PhysicsWorld& engineWorld = eng::PhysicsWorld::Current();
    const float dt = eng::Time::fixedDeltaTime();
    const std::vector<Mover> movers = Movers();
    PlainWorld plain;
    std::vector<btVector3> offsets;
    if (mode == PhysicsMode::PlainBullet) {
        plain.Build(movers);
        for (std::size_t i = 0; i < movers.size(); ++i) {
            offsets.push_back(plain.kinematic[i]
                                  ? plain.kinematic[i]->getWorldTransform().getOrigin() - Bt(movers[i].home)
                                  : btVector3(0, 0, 0));
        }
    }
    int n = 0;
    for (auto _ : state) {
        ++n;
        if (mode == PhysicsMode::Engine) {
            for (std::size_t i = 0; i < movers.size(); ++i)
                movers[i].transform->SetPosition(PoseAt(movers[i].home, static_cast<int>(i), n, dt));
            engineWorld.Step(dt);
        } else {
            plain.Step(movers, offsets, n, dt);
        }
    }
    state.counters["bodies"] = static_cast<double>(movers.size());
    state.counters["zone_pairs"] = mode == PhysicsMode::Engine ? engineWorld.zonePairCount() : 0;
}

}  // namespace

BENCHMARK(LevelScale)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Level4Physics, engine, PhysicsMode::Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Level4Physics, plain_bullet, PhysicsMode::PlainBullet)->Unit(benchmark::kMicrosecond);
