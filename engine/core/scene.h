// Scenes, the build settings and scene loading.
//
// assets/build.json lists the scene files in build order; index 0 is the boot
// scene. A scene's name is its file name without folder and extension.
// Loading in replace mode is carried out at the end of the frame: every open
// scene except the surviving objects' is unloaded (each reports "unloaded"
// after its objects are torn down), then the new scene's objects are built
// (OnCreated/OnBecameActive for active ones), then "loaded" is reported, and
// OnReady follows at the next frame start. Asynchronous loads are carried out
// at the end of the next frame. Requests are carried out in order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace eng {

class SceneObject;

enum class LoadSceneMode { Single, Additive };

// A loaded (or once loaded) scene. Owned by the engine; lives until unloaded.
class SceneData {
public:
    SceneData(int handle, std::string name, std::string path, int buildIndex)
        : handle_(handle), name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}

    int handle() const { return handle_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }

    // Root objects in order.
    const std::vector<SceneObject*>& roots() const { return roots_; }

    // For the engine and the scene loader.
    std::vector<SceneObject*>& mutableRoots() { return roots_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }

private:
    int handle_;
    std::string name_;
    std::string path_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<SceneObject*> roots_;
};

// A value handle to a scene, safe to copy and keep: it reads as invalid once
// the scene has been unloaded.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : handle_(handle) {}

    bool IsValid() const;
    bool isLoaded() const;
    int handle() const { return handle_; }
    // Name, path and build index stay readable after unload (empty/-1 for an
    // invalid handle).
    std::string name() const;
    std::string path() const;
    int buildIndex() const;
    std::vector<SceneObject*> GetRootGameObjects() const;
    SceneData* data() const;

    bool operator==(const Scene& o) const { return handle_ == o.handle_; }

private:
    int handle_ = 0;
};

// Progress of a load; nobody is forced to observe it.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    // Raised once when the load has been carried out.
    Event<AsyncOperation&> completed;

    void SetProgress(float p) { progress_ = p; }
    void Finish() {
        done_ = true;
        completed.Invoke(*this);
    }

private:
    bool done_ = false;
    float progress_ = 0.0f;
};

class SceneManager {
public:
    static int sceneCountInBuildSettings();
    // Path as listed in the build settings ("Scenes/Level1.json"), "" when out of range.
    static std::string GetScenePathByBuildIndex(int buildIndex);
    static std::string GetSceneNameByBuildIndex(int buildIndex);
    // -1 when the name or path is not in the build settings.
    static int GetBuildIndexByScenePath(const std::string& path);
    static int GetBuildIndexByName(const std::string& name);

    // Loaded scenes, in load order (the surviving objects' scene not counted).
    static int sceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneByBuildIndex(int buildIndex);

    // Loads at the end of the current frame. Unknown scenes are logged as
    // errors and ignored.
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the end of the next frame; null for an unknown scene.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);

    // Notifications, raised after the fact. Listeners are removed by token.
    static Event<Scene, LoadSceneMode>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
    static Event<Scene, Scene>& activeSceneChanged();
};

// Reads the build settings file: {"scenes": ["Scenes/Boot.json", ...]}.
// Throws std::runtime_error naming the file and the problem.
std::vector<std::string> ReadBuildSettings(const std::string& file);
// Reads the layers file: {"layers": {"Name": 12, ...}}, each number 0 to 31.
// Throws std::runtime_error naming the file and the problem.
std::vector<std::pair<std::string, int>> ReadLayerSettings(const std::string& file);

}  // namespace eng
