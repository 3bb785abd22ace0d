// A small fire scene in code: an engine over the repository's assets (the
// burn material and the fire templates, found through the source path) with a
// fresh data folder, burnable cubes under a fire component, and a frame pump.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "engine/core/core.h"
#include "engine/data/scene_file.h"
#include "engine/media/media.h"
#include "engine/physics/physics.h"
#include "fire/fire_component.h"
#include "fire/fire_grid.h"

namespace fire_test {

namespace fs = std::filesystem;

// A new empty folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("snakehunt-fire-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The repository's assets folder, found through the source tree compiled in,
// so the tests run from any working directory.
inline fs::path SourceAssets() { return fs::path(SNAKEHUNT_SOURCE_DIR) / "assets"; }

inline eng::EngineConfig FireConfig(const fs::path& assets, const fs::path& data) {
    eng::EngineConfig config;
    config.assetsDir = assets;
    config.dataDir = data;
    return config;
}

// The flammable cells of a grid with hit point 0 or below.
inline int Burning(const tev::TevGridInfo& g) {
    std::lock_guard<std::recursive_mutex> lock(g.CellLock());
    int n = 0;
    for (int c : g.FlammableIndexes()) n += g.HitPoint()[static_cast<std::size_t>(c)] <= 0.0f ? 1 : 0;
    return n;
}
inline float HitPointAt(const tev::TevGridInfo& g, int cell) {
    std::lock_guard<std::recursive_mutex> lock(g.CellLock());
    return g.HitPoint()[static_cast<std::size_t>(cell)];
}

// Steps `engine` until `done` holds. The grid build and the spread ticks run
// on threads of their own and need real time, however little game time passes:
// this gives them up to 20 s of it, a millisecond per frame.
inline bool StepUntil(eng::Engine& engine, const std::function<bool()>& done, float dt = 0.02f) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.Step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class FireSceneTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 50.0f;

    FireSceneTest() : engine(FireConfig(SourceAssets(), data.path())) {
        eng::InstallDataModule(engine);
        eng::Random::InitState(7);
    }

    // A named object with a cube of `size` at `position` (under `parent`).
    eng::SceneObject* Cube(const std::string& name, const eng::Vector3& position, eng::Transform* parent,
                           float size = 1.0f) {
        eng::SceneObject* o = eng::SceneObject::Create(name, parent);
        o->transform().SetPosition(position);
        o->transform().SetLocalScale(eng::Vector3::One() * size);
        o->AddComponent<eng::MeshFilter>().SetSharedMesh(eng::Mesh::Primitive(eng::PrimitiveType::Cube));
        o->AddComponent<eng::MeshRenderer>().SetSharedMaterial(Opaque());
        return o;
    }
    eng::Material* Opaque() {
        if (!opaque) {
            opaque = engine.CreateAsset<eng::Material>();
            opaque->SetName("Wood");
            opaque->SetFloat("_Mode", 0.0f);
            opaque->SetColor(eng::Color(0.6f, 0.4f, 0.2f, 1.0f));
        }
        return opaque;
    }

    // A fire component on "Fire" at `at` with one cube (2 units) under it.
    tev::TevFireCreator& FireWithCube(const eng::Vector3& at = eng::Vector3::Zero(), const std::string& name = "Fire") {
        eng::SceneObject* root = eng::SceneObject::Create(name);
        root->transform().SetPosition(at);
        Cube(name + " Cube", at + eng::Vector3(0, 1, 0), &root->transform(), 2.0f);
        return root->AddComponent<tev::TevFireCreator>();
    }

    void Frames(int n) { engine.Run(n, kDt); }
    void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
    // Frames until `done` holds, for at most `seconds` of game time (for what
    // the main thread's timers do; background work waits with WaitFor).
    bool FramesUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
    // Frames until `done` holds, waiting for background work (StepUntil).
    bool WaitFor(const std::function<bool()>& done) { return StepUntil(engine, done, kDt); }
    // Runs until the component has a grid (set-up after 1 s and the build).
    bool UntilGrid(const tev::TevFireCreator& fire) {
        return WaitFor([&] { return fire.Grid() != nullptr; });
    }
    // Runs until the fire has started (its grid-created event was raised).
    bool UntilStarted(tev::TevFireCreator& fire) {
        auto started = std::make_shared<bool>(false);
        fire.OnGridCreated().Add([started] { *started = true; });
        return WaitFor([started] { return *started; });
    }
    // The world position of a cell of `fire`'s grid (its cached position).
    static eng::Vector3 WorldOf(const tev::TevFireCreator& fire, int cell) {
        return fire.transform().position() + fire.Grid()->GetCachedPositionAt(cell);
    }
    // A flammable cell near the middle of the grid's flammable list.
    static int SomeFlammable(const tev::TevGridInfo& g) {
        return g.FlammableIndexes()[g.FlammableIndexes().size() / 2];
    }

    TempFolder data;
    eng::Engine engine;
    eng::Material* opaque = nullptr;
};

}  // namespace fire_test
