// Engine core costs that grow with the scene.
//
//   SceneTeardown/<n>   an engine with n root objects (one component each)
//                       torn down; linear in n (items_per_second, roots, stays flat)
//   FindObjectsOfType/<n>  one lookup of a type with 10 components among n
//                       objects, in a frame that changed nothing
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/core.h"

namespace {

using namespace eng;

class Marker : public Component {};
class Rare : public Component {};

void SceneTeardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        for (int i = 0; i < n; ++i) SceneObject::Create("Root")->AddComponent<Marker>();
        state.ResumeTiming();
        engine.reset();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void FindObjectsOfType(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i) {
        SceneObject* o = SceneObject::Create("Object");
        o->AddComponent<Marker>();
        if (i % (n / 10) == 0) o->AddComponent<Rare>();
    }
    engine.Step(0.01f);
    for (auto _ : state) benchmark::DoNotOptimize(Object::FindObjectsOfType<Rare>());
}

}  // namespace

BENCHMARK(SceneTeardown)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindObjectsOfType)->Arg(100)->Arg(1000)->Arg(10000);
