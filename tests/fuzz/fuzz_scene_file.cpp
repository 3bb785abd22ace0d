// libFuzzer harness: the scene and template loader on the game's real
// component types (the whole game is linked in), with the shipped templates
// and assets to refer to. Each input is read as a scene file and, when it is
// one object description, as a template. A load either builds or is refused
// with an error naming the file; the objects are then discarded before any
// hook runs, so the harness tests the loader and not the game's behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/data_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/data/prefab.h"
#include "engine/data/scene_file.h"

namespace {

eng::Engine& FuzzEngine() {
    static eng::Engine* engine = [] {
        eng::Log::SetStderrEnabled(false);
        eng::EngineConfig config;
        config.assetsDir = std::string(SNAKEHUNT_SOURCE_DIR) + "/assets";
        auto* e = new eng::Engine(config);  // lives for the whole run
        eng::InstallDataModule(*e);
        eng::LayerMask::SetLayerNames(eng::ReadLayerSettings(config.assetsDir.string() + "/layers.json"));
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::Engine& engine = FuzzEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::Json doc;
    std::string error;
    if (!eng::ParseJsonText(text, doc, error)) return 0;

    {
        eng::SceneData scene(-1, "fuzz", "fuzz.json", -1);
        eng::Engine::HookBatch batch(engine);
        if (eng::LoadSceneJson(doc, "fuzz.json", scene, error)) {
            for (eng::SceneObject* root : scene.roots()) engine.DiscardUnstarted(*root);
            scene.mutableRoots().clear();
        } else if (error.rfind("fuzz.json", 0) != 0) {
            std::abort();  // every refusal names the file
        }
    }
    if (doc.is_object() && !doc.contains("objects")) {
        if (eng::Prefab* prefab = eng::Prefab::FromJson(doc, "fuzz-template.json", &error))
            eng::Object::Destroy(prefab);
    }
    // Deferred destroys and freed memory, as at the end of a frame.
    engine.Step(1.0f / 60.0f);
    return 0;
}
