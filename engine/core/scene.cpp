/*
 * Answers questions about scenes and passes scene changes to the engine, holding no scene state
 * itself. Scene's queries look its handle up in the current engine each time, so they read as
 * invalid or empty when there is no engine. SceneManager turns names into build indices and queues
 * loads and unloads. The two settings readers parse JSON files and throw std::runtime_error naming
 * the file when its content is not as expected.
 */
#include "engine/core/scene.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/data_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

// ---- Scene handle ------------------------------------------------------

SceneData* Scene::data() const {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->FindScene(handle_) : nullptr;
}

bool Scene::IsValid() const { return data() != nullptr; }
bool Scene::isLoaded() const {
    SceneData* d = data();
    return d && d->isLoaded();
}

std::string Scene::name() const {
    Engine* e = Engine::CurrentOrNull();
    // Asks by handle rather than through data(), so the answer does not depend on FindScene.
    const std::string* n = e ? e->SceneNameForHandle(handle_, nullptr, nullptr) : nullptr;
    return n ? *n : std::string();
}

std::string Scene::path() const {
    Engine* e = Engine::CurrentOrNull();
    std::string path;
    if (e) e->SceneNameForHandle(handle_, &path, nullptr);
    return path;
}

int Scene::buildIndex() const {
    Engine* e = Engine::CurrentOrNull();
    // Stays -1 when there is no engine to ask.
    int index = -1;
    if (e) e->SceneNameForHandle(handle_, nullptr, &index);
    return index;
}

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
    SceneData* d = data();
    return d ? d->roots() : std::vector<SceneObject*>{};
}

// ---- build settings ----------------------------------------------------

namespace {
// The file's JSON document; std::runtime_error naming the file otherwise.
nlohmann::json ReadJsonDocument(const std::string& file, const char* what) {
    // With an error_code, exists() does not throw a filesystem error; a check that fails counts as
    // not found and is reported in the same form as the other errors.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw std::runtime_error(file + ": " + what + " file not found");
    std::string text, error;
    if (!ReadDataFile(file, text, error)) throw std::runtime_error(file + ": " + what + " file " + error);
    nlohmann::json doc;
    if (!ParseJsonText(text, doc, error)) throw std::runtime_error(file + ": " + error);
    return doc;
}
}  // namespace

std::vector<std::string> ReadBuildSettings(const std::string& file) {
    const nlohmann::json doc = ReadJsonDocument(file, "build settings");
    // The order matters: operator[] on a const document requires the key to exist, so contains()
    // has to come first.
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw std::runtime_error(file + ": expected an object with a \"scenes\" array");
    // Keeps the order of the file, duplicates included.
    std::vector<std::string> scenes;
    for (const auto& entry : doc["scenes"]) {
        if (!entry.is_string()) throw std::runtime_error(file + ": every entry of \"scenes\" must be a text");
        const std::string path = entry.get<std::string>();
        const std::filesystem::path p(path);
        if (path.empty() || p.is_absolute()) throw std::runtime_error(file + ": bad scene path \"" + path + "\"");
        // Compares whole path parts, so "a..b.json" passes, while "a/../b.json" is refused even
        // though it would end up inside the folder.
        for (const auto& part : p) {
            if (part == "..")
                throw std::runtime_error(file + ": scene path leaves the assets folder: \"" + path + "\"");
        }
        scenes.push_back(path);
    }
    if (scenes.empty()) throw std::runtime_error(file + ": the \"scenes\" list is empty");
    return scenes;
}

std::vector<std::pair<std::string, int>> ReadLayerSettings(const std::string& file) {
    const nlohmann::json doc = ReadJsonDocument(file, "layers");
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_object())
        throw std::runtime_error(file + ": expected {\"layers\": {\"Name\": number, ...}}");
    std::vector<std::pair<std::string, int>> names;
    // nlohmann::json keeps object keys sorted, so the pairs come out in name order, not file
    // order. Two names may share one number.
    for (const auto& [name, value] : doc["layers"].items()) {
        // Checked as the number written, before any conversion: 4294967296
        // or 2.5 is not layer 0 or 2.
        const bool inRange = (value.is_number_unsigned() && value.get<unsigned long long>() <= 31) ||
                             (value.is_number_integer() && !value.is_number_unsigned() && value.get<long long>() >= 0 &&
                              value.get<long long>() <= 31);
        // -1 is stored as a signed integer and fails the lower bound; 2.5 is a float and fails
        // both type tests.
        if (!inRange) throw std::runtime_error(file + ": layer \"" + name + "\" must be a number from 0 to 31");
        names.emplace_back(name, static_cast<int>(value.get<long long>()));
    }
    return names;
}

// ---- SceneManager ------------------------------------------------------

namespace {
// Strips the folders and the last extension only: "levels/Hub.scene.json" gives "Hub.scene".
std::string SceneNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }
}  // namespace

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(Engine::Current().buildScenes().size()); }

std::string SceneManager::GetScenePathByBuildIndex(int i) {
    const auto& s = Engine::Current().buildScenes();
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    return i >= 0 && i < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(i)] : std::string();
}

std::string SceneManager::GetSceneNameByBuildIndex(int i) {
    const std::string path = GetScenePathByBuildIndex(i);
    return path.empty() ? path : SceneNameOf(path);
}

int SceneManager::GetBuildIndexByScenePath(const std::string& path) {
    const auto& s = Engine::Current().buildScenes();
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Compares the text exactly, without normalising: "./a.json" does not match "a.json".
        if (s[i] == path) return static_cast<int>(i);
    }
    return -1;
}

// Accepts a bare name or a full path, and the first match wins. With "a/Hub.json" and "b/Hub.json"
// listed, "Hub" gives 0 and only "b/Hub.json" gives 1.
int SceneManager::GetBuildIndexByName(const std::string& name) {
    const auto& s = Engine::Current().buildScenes();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (SceneNameOf(s[i]) == name || s[i] == name) return static_cast<int>(i);
    }
    return -1;
}

int SceneManager::sceneCount() { return static_cast<int>(Engine::Current().loadedScenes().size()); }

Scene SceneManager::GetSceneAt(int index) {
    const auto& s = Engine::Current().loadedScenes();
    if (index < 0 || index >= static_cast<int>(s.size())) return Scene();
    return Scene(s[static_cast<std::size_t>(index)]->handle());
}

Scene SceneManager::GetActiveScene() {
    SceneData* s = Engine::Current().activeScene();
    return s ? Scene(s->handle()) : Scene();
}

bool SceneManager::SetActiveScene(Scene scene) {
    SceneData* d = scene.data();
    // The survivors scene, where DontDestroyOnLoad moves roots, is refused as the active scene, as
    // is one that is unknown or not yet loaded.
    if (!d || !d->isLoaded() || d == Engine::Current().survivors()) return false;
    Engine::Current().SetActiveSceneData(d);
    return true;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    for (const auto& s : Engine::Current().loadedScenes()) {
        // The first match in the loaded list wins; further scenes of the same name are reached
        // through GetSceneAt.
        if (s->name() == name || s->path() == name) return Scene(s->handle());
    }
    return Scene();
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (const auto& s : Engine::Current().loadedScenes()) {
        if (s->buildIndex() == buildIndex) return Scene(s->handle());
    }
    return Scene();
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    // Takes the same queue as LoadSceneAsync, with only the last flag different; the operation it
    // returns is dropped.
    Engine::Current().QueueLoad(buildIndex, mode, false);
}

void SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
    const int index = GetBuildIndexByName(nameOrPath);
    if (index < 0) {
        Log::Error("Scene '" + nameOrPath + "' couldn't be loaded because it is not in the build settings");
        return;
    }
    LoadScene(index, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return Engine::Current().QueueLoad(buildIndex, mode, true);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath, LoadSceneMode mode) {
    const int index = GetBuildIndexByName(nameOrPath);
    if (index < 0) {
        Log::Error("Scene '" + nameOrPath + "' couldn't be loaded because it is not in the build settings");
        // Nothing was queued, so callers must test the result for null before using the operation.
        return nullptr;
    }
    return LoadSceneAsync(index, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    // Only the handle is passed on; whether it still names a scene is not checked here.
    return Engine::Current().QueueUnload(scene.handle());
}

// These events are members of the current engine, so a token from Add is good only for the engine
// it was obtained from.
Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Engine::Current().sceneLoaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return Engine::Current().sceneUnloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return Engine::Current().activeSceneChanged; }

}  // namespace eng
