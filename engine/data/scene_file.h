// Scene files, template building and object copies.
//
// eng::InstallDataModule(engine) installs, on that engine:
//   - the scene-file loader (Engine::SetSceneFileLoader): scenes listed in the
//     build settings are JSON files in the format of README.md;
//   - the object cloner (Engine::SetObjectCloner) behind Object::Instantiate:
//     a copy is the tree written to JSON and built again, with references
//     inside the tree pointing into the copy and references out of it kept;
//   - the preferences schedule: a flush at the end of every frame in which the
//     store changed (Phase::EndOfFrame, order 100) and at shutdown; and, when
//     the engine has a data directory and no backend was chosen yet, the file
//     backend on <dataDir>/prefs.json.
// The app calls it once right after making its Engine, before Boot; tests
// that load scene files or copy objects call it on their engine. Resources,
// templates and eng::Instantiate(const Prefab&, ...) work without it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/registry.h"

namespace eng {

void InstallDataModule(Engine& engine);

// Builds the objects of a scene file into `scene` (all of them, or none: on
// failure nothing is left in the scene and `error` names the file, the object
// path, the component and the field). Hooks run when the caller's hook batch
// ends (the engine's scene load holds one).
bool LoadSceneFile(const std::string& file, SceneData& scene, std::string& error);
// The same from a parsed document ({"objects": [...]}); `sourceName` is used
// in messages.
bool LoadSceneJson(const Json& document, const std::string& sourceName, SceneData& scene, std::string& error);

// Scenes of the build settings that the installed loader could not build in
// the current engine's run (each logged its error line), the boot scene's
// included. The game and snakehunt-sim end a run once a level cannot be
// loaded, as nothing would be left to play.
int FailedSceneLoads();

// Writes object trees in the scene-file format ({"objects": [...]}).
// References between the written objects become paths (or ids where a path
// would be ambiguous); assets become resource paths; anything else that
// cannot be named is written as null with a warning. Template instances are
// written out in full.
Json SerializeObjects(const std::vector<const SceneObject*>& roots);
Json SerializeScene(const SceneData& scene);
// Writes SerializeScene's document to a file (pretty-printed); false with
// `error` set on failure.
bool WriteSceneFile(const std::string& file, const SceneData& scene, std::string& error);

// Copies an object tree (what the installed cloner does).
SceneObject* CloneObject(const SceneObject& original, Transform* parent = nullptr);

}  // namespace eng
