// The engine: owns the objects, scenes and modules of one run, and drives the
// frame loop. One Engine is current at a time (tests make one per test).
//
// A frame, in order (Engine::Step):
//   1. advance time
//   2. Phase::Input callbacks (the input drivers)
//   3. pending OnReady
//   4. zero or more fixed steps: OnPhysicsStep on all, then Phase::FixedStep
//      callbacks in their order (rope solver, physics world, contact callbacks)
//   5. OnFrame on all
//   6. timed routines, then Phase::Frame callbacks (timers, next-frame posts)
//   7. Phase::Tween callbacks
//   8. OnLateFrame on all
//   9. end of frame: deferred destroys, pending scene loads, then
//      Phase::EndOfFrame callbacks (the preferences flush)
//  10. Phase::Draw callbacks (window mode only)
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace eng {

enum class Phase { Input, FixedStep, Frame, Tween, EndOfFrame, Draw };

// Per-run state of an engine module (physics world, input, preferences...).
// Created on first use through Engine::Module<T>() and destroyed with the
// engine, after every object has been torn down.
class EngineModule {
public:
    virtual ~EngineModule() = default;
};

// Builds a scene's objects from its file. Installed by the scene-file module;
// returns false with `error` set (naming the file and the problem) on failure,
// leaving nothing of the scene behind.
using SceneFileLoader = std::function<bool(const std::string& file, SceneData& scene, std::string& error)>;
// Copies an object tree (installed by the scene-file module).
using ObjectCloner = std::function<SceneObject*(const SceneObject& original, Transform* parent)>;

struct EngineConfig {
    std::filesystem::path assetsDir;  // holds build.json, Scenes/, Resources/
    std::filesystem::path dataDir;    // persistent data (preferences, logs of SDK stand-ins)
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool headless = true;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineConfig& config() const { return config_; }

    // Reads the build settings from the assets folder and queues scene 0.
    // Throws std::runtime_error naming the file on a missing or broken file.
    void Boot();
    // Sets the build list directly (tests).
    void SetBuildScenes(std::vector<std::string> scenePaths);
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }

    // Runs one frame with `deltaTime` seconds of unscaled time.
    void Step(float deltaTime);
    // Runs `frames` frames of `deltaTime` each (tests).
    void Run(int frames, float deltaTime = 1.0f / 60.0f);

    // Quit: every component gets OnAppQuitting, then everything is torn down.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Delivers OnAppQuitting to all components once (the caller then destroys
    // the engine, which tears everything down).
    void Shutdown();
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // Per-run module state.
    template <class T>
    T& Module() {
        auto it = modules_.find(typeid(T));
        if (it == modules_.end()) {
            moduleOrder_.push_back(typeid(T));
            it = modules_.emplace(typeid(T), std::make_unique<T>()).first;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindModule() {
        auto it = modules_.find(typeid(T));
        return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Frame-phase callbacks, run in ascending `order` within a phase.
    EventToken AddPhaseCallback(Phase phase, int order, std::function<void()> callback);
    void RemovePhaseCallback(EventToken token);

    void SetSceneFileLoader(SceneFileLoader loader) { sceneLoader_ = std::move(loader); }
    void SetObjectCloner(ObjectCloner cloner) { cloner_ = std::move(cloner); }
    const ObjectCloner& objectCloner() const { return cloner_; }

    // Assets made in code (materials, meshes...), owned by the engine until
    // destroyed or the engine ends.
    template <class T, class... Args>
    T* CreateAsset(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        assets_.push_back(std::move(owned));
        return raw;
    }

    // ---- used by the engine's own facades ------------------------------
    struct TimeState {
        double time = 0, unscaledTime = 0, realtimeSinceStartup = 0;
        double fixedTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, smoothDeltaTime = 0;
        float fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
        float timeScale = 1.0f;
        long long frameCount = 0;
        bool inFixedStep = false;
        int targetFrameRate = 60;
    };
    TimeState& time() { return time_; }

    SceneObject* NewSceneObject(std::string name, Transform* parent, SceneData* scene);
    void OnComponentAdded(Component& component);
    void OnActiveChanged(SceneObject& object);
    void OnEnabledChanged(Component& component);
    void RequestDestroy(Object* object, float delay);
    void MoveToSurvivors(SceneObject& root);
    // Re-roots an object: removes it from its scene's roots, or adds it.
    void Unroot(SceneObject& object);
    void Reroot(SceneObject& object, SceneData* scene);

    // Components of the loaded scenes in hook order (see Object::FindObjectsOfType).
    std::vector<Component*> CollectComponents(bool includeInactive) const;
    // Every scene object in hook order.
    std::vector<SceneObject*> CollectObjects(bool includeInactive) const;
    // The same lists, kept between calls until the structure changes (valid
    // until then; copy them to keep them).
    const std::vector<Component*>& ComponentsInHookOrder(bool includeInactive) const;
    const std::vector<SceneObject*>& ObjectsInHookOrder(bool includeInactive) const;
    // The components that `match` turns into a non-null pointer of the type
    // `type`, as those pointers, in hook order: the per-type index behind
    // Object::FindObjectsOfType. Kept per type until the structure changes;
    // each component's dynamic type is matched against `type` only once.
    const std::vector<void*>& ComponentsOfType(const std::type_info& type, detail::TypeMatch match,
                                               bool includeInactive) const;
    // Called for every change of what the lookups and the hook passes see:
    // objects and components created or torn down, parents, sibling order,
    // scene roots, scenes, and objects' own active flags.
    void MarkStructureChanged() { ++structureVersion_; }
    std::uint64_t structureVersion() const { return structureVersion_; }

    SceneData* survivors() const { return survivors_.get(); }
    const std::vector<std::unique_ptr<SceneData>>& loadedScenes() const { return scenes_; }
    SceneData* activeScene() const { return activeScene_; }
    void SetActiveSceneData(SceneData* scene);
    SceneData* FindScene(int handle) const;
    const std::string* SceneNameForHandle(int handle, std::string* path, int* buildIndex) const;

    struct LoadRequest {
        int buildIndex;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> operation;
        long long notBeforeFrame;  // carried out at the end of this frame or later
        int unloadHandle = 0;      // non-zero: an unload request
    };
    std::shared_ptr<AsyncOperation> QueueLoad(int buildIndex, LoadSceneMode mode, bool async);
    std::shared_ptr<AsyncOperation> QueueUnload(int handle);
    // Loads a scene immediately (used by Boot for scene 0 and by tests).
    bool LoadSceneNow(int buildIndex, LoadSceneMode mode);

    Event<Scene, LoadSceneMode> sceneLoaded;
    Event<Scene> sceneUnloaded;
    Event<Scene, Scene> activeSceneChanged;

    // While a hook batch is open, components added to objects get no hooks;
    // closing the outermost batch runs OnCreated/OnBecameActive for them in
    // the order added. The scene loader and the cloner build whole trees in a
    // batch so that every component of a tree exists before any hook runs.
    void BeginHookBatch() { ++batchDepth_; }
    void EndHookBatch();
    class HookBatch {
    public:
        explicit HookBatch(Engine& e) : engine_(e) { engine_.BeginHookBatch(); }
        ~HookBatch() { engine_.EndHookBatch(); }
        HookBatch(const HookBatch&) = delete;
        HookBatch& operator=(const HookBatch&) = delete;

    private:
        Engine& engine_;
    };
    // Frees an object tree that never ran a hook (a scene load that failed).
    void DiscardUnstarted(SceneObject& root);

    // Raised once by Shutdown, after every component had OnAppQuitting
    // (modules save their state here, e.g. the preferences).
    Event<> quitting;

    // Timed routines.
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    void StopRoutinesOfObject(const SceneObject& object);

private:
    struct PhaseCallback {
        EventToken token;
        Phase phase;
        int order;
        std::function<void()> callback;
        bool removed = false;
    };
    struct RoutineEntry {
        RoutineId id = 0;
        Component* owner = nullptr;
        std::shared_ptr<detail::Liveness> ownerLife;
        Routine::Handle handle;
        double resumeAt = 0;      // for timed waits, in game or unscaled time
        long long waitFrame = 0;  // frame in which it last suspended
        bool running = false;
        bool finished = false;
    };
    struct DelayedDestroy {
        std::shared_ptr<detail::Liveness> life;
        double at;
    };

    void RunPhase(Phase phase);
    void RunReady();
    void RunFixedSteps();
    enum HookKind { kPhysicsStepHook, kFrameHook, kLateFrameHook, kHookKinds };
    void RunHook(HookKind kind);
    void RunRoutines();
    void ResumeRoutine(RoutineEntry& entry);
    bool RoutineDue(const RoutineEntry& entry) const;
    void FinishRoutine(RoutineEntry& entry);
    void EndOfFrame();
    void ProcessDestroys();
    void ProcessLoads();
    void TearDownObject(SceneObject& object);
    void UnloadScene(SceneData& scene);
    void ActivateTree(SceneObject& object);
    void DeactivateTree(SceneObject& object);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void CollectFrom(SceneObject& object, bool includeInactive, std::vector<Component*>& out) const;
    void CollectObjectsFrom(SceneObject& object, bool includeInactive, std::vector<SceneObject*>& out) const;
    void FreeDead();
    SceneData* EnsureActiveScene();
    // Tears down a tree; `unroot` false leaves a root in its scene's list
    // (TearDownRoots takes the torn-down roots out together).
    void TearDownTree(SceneObject& root, bool unroot = true);
    void TearDownRoots(SceneData& scene);

    EngineConfig config_;
    Engine* previous_ = nullptr;
    TimeState time_;
    bool quitRequested_ = false;
    bool shutdownDone_ = false;
    bool paused_ = false;
    bool inFrame_ = false;  // inside Step

    std::vector<std::string> buildScenes_;
    std::unique_ptr<SceneData> survivors_;
    std::vector<std::unique_ptr<SceneData>> scenes_;
    std::vector<std::unique_ptr<SceneData>> unloadedScenes_;  // kept for name lookups of old handles
    SceneData* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;
    std::vector<LoadRequest> loads_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<Object>> assets_;
    std::vector<Object*> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Component*> readyQueue_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    int batchDepth_ = 0;
    bool killed_ = false;  // an object or component was killed since the last FreeDead
    std::vector<Component*> batchAdded_;
    float fixedAccumulator_ = 0.0f;
    double realStart_ = 0.0;
    RoutineId nextRoutineId_ = 1;

    // Kept sorted by phase, then order, then the order added; a phase runs
    // over a snapshot in a buffer that is reused, so frames do not allocate.
    std::vector<std::shared_ptr<PhaseCallback>> phaseCallbacks_;
    std::vector<std::shared_ptr<PhaseCallback>> phaseSnapshot_;
    std::vector<Component*> hookSnapshot_;
    EventToken nextPhaseToken_ = 1;

    // The lookup caches, each valid for one structure version (see
    // MarkStructureChanged); index 0 skips inactive objects, 1 includes them.
    std::uint64_t structureVersion_ = 1;
    template <class T>
    struct CachedList {
        std::uint64_t version = 0;
        std::vector<T> items;
    };
    mutable CachedList<Component*> components_[2];
    mutable CachedList<SceneObject*> objectsCache_[2];
    struct TypeIndex {
        CachedList<void*> found[2];
        // Per dynamic type: the offset from the Component to the matched
        // type, or kNoMatch.
        std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    };
    static constexpr std::ptrdiff_t kNoMatch = PTRDIFF_MIN;
    mutable std::unordered_map<std::type_index, TypeIndex> typeIndex_;
    // Per hook: the active-object components whose types override it (a
    // type counts as overriding until a call shows that it does not).
    mutable CachedList<Component*> hookLists_[kHookKinds];
    std::unordered_map<const std::type_info*, unsigned> plainHooks_;  // bit per hook kind: not overridden

    std::map<std::type_index, std::unique_ptr<EngineModule>> modules_;
    std::vector<std::type_index> moduleOrder_;

    SceneFileLoader sceneLoader_;
    ObjectCloner cloner_;
};

// Time of the current engine. Inside OnPhysicsStep, deltaTime() is the fixed step.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float smoothDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long long frameCount();
};

enum class RuntimePlatform { Linux, Windows, MacOS, Android, IOS, WebGL, LinuxEditor, WindowsEditor, MacOSEditor };

class Application {
public:
    static void Quit();
    static RuntimePlatform platform();
    static bool isEditor();
    static bool isMobilePlatform();
    static std::string persistentDataPath();
    static std::string assetsPath();
    static std::string productName();
    static std::string version();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool isPlaying();
    static bool isHeadless();
};

// A set of layers as bits. Layer names come from assets/layers.json
// ({"layers": {"Default": 0, ...}}) when present, else the built-in names.
struct LayerMask {
    unsigned value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(unsigned v) : value(v) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }

    // -1 for an unknown name.
    static int NameToLayer(const std::string& name);
    // "" for a layer without a name.
    static std::string LayerToName(int layer);
    static LayerMask GetMask(const std::vector<std::string>& names);
    // Replaces the name table (used when the assets are read).
    static void SetLayerNames(const std::vector<std::pair<std::string, int>>& names);
};

}  // namespace eng
