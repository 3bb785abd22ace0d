/*
 * Runs the game frame by frame: Boot reads the settings and loads the first scene, then Run calls
 * Step, which updates the clock and goes through input, ready hooks, fixed steps, frame hooks,
 * routines, drawing and the phase callbacks between them. Destroy and load requests made on the
 * way are queued and carried out near the end of the frame. Killing an object and freeing its
 * memory are separate steps, so lists walked during hooks must test alive() before using an entry.
 * State flags are set before the matching hook is called, because hooks may call back into the
 * engine. Time and most of Application read the current engine, while the layer names are shared
 * by the whole process.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/log.h"

namespace eng {
namespace {

// Engines stack: the constructor remembers the engine that was current and the destructor puts it
// back, so they must be destroyed in the reverse order of their creation.
Engine* g_current = nullptr;

double Now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Runs one hook, logging an exception that escapes it; the frame goes on.
template <class F>
void Guarded(const Object* context, F&& f) {
    try {
        f();
    } catch (...) {
        LogCurrentException("a hook", context);
    }
}

void CallHook(Component& c, void (Component::*hook)()) {
    Guarded(&c, [&] { (c.*hook)(); });
}

}  // namespace

// ---- construction ------------------------------------------------------

Engine::Engine(EngineConfig config) : config_(std::move(config)), previous_(g_current) {
    g_current = this;
    time_.fixedDeltaTime = config_.fixedDeltaTime;
    time_.maximumDeltaTime = config_.maximumDeltaTime;
    realStart_ = Now();
    // Kept outside scenes_, so a Single load, which empties that list, leaves these objects alone.
    survivors_ = std::make_unique<SceneData>(nextSceneHandle_++, "DontDestroyOnLoad", "", -1);
    survivors_->SetLoaded(true);
}

Engine::~Engine() {
    // The quitting hooks run first, while scenes and objects are still whole.
    Shutdown();
    // Tear everything down: scenes in reverse load order, the survivors last.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) TearDownRoots(**it);
    TearDownRoots(*survivors_);
    // Carries out destroys that were still queued or that the teardown hooks asked for.
    ProcessDestroys();
    for (auto& entry : routines_) {
        // A coroutine handle does not free its frame by itself. The frames go before the objects,
        // as their locals may refer to them.
        if (entry->handle) entry->handle.destroy();
    }
    routines_.clear();
    objects_.clear();
    for (auto& a : assets_) a->Kill();
    assets_.clear();
    // Modules go in reverse order of creation.
    for (auto it = moduleOrder_.rbegin(); it != moduleOrder_.rend(); ++it) modules_.erase(*it);
    g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// ---- build settings and boot -------------------------------------------

void Engine::SetBuildScenes(std::vector<std::string> scenePaths) { buildScenes_ = std::move(scenePaths); }

void Engine::Boot() {
    const std::filesystem::path file = config_.assetsDir / "build.json";
    buildScenes_ = ReadBuildSettings(file.string());
    for (const auto& scene : buildScenes_) {
        // All listed scenes are checked up front, so a missing one stops the boot rather than a
        // load in the middle of the game.
        if (!std::filesystem::exists(config_.assetsDir / scene))
            throw std::runtime_error(file.string() + ": scene file \"" + scene + "\" does not exist");
    }
    const std::filesystem::path layers = config_.assetsDir / "layers.json";
    // The layer file is optional; without it the names already in the table stay in force.
    if (std::filesystem::exists(layers)) LayerMask::SetLayerNames(ReadLayerSettings(layers.string()));
    if (!LoadSceneNow(0, LoadSceneMode::Single)) {
        throw std::runtime_error("the boot scene \"" + buildScenes_[0] + "\" could not be loaded");
    }
}

// ---- the frame ---------------------------------------------------------

void Engine::Run(int frames, float deltaTime) {
    // A quit requested during a frame lets that frame finish; the test comes before the next one.
    for (int i = 0; i < frames && !quitRequested_; ++i) Step(deltaTime);
}

void Engine::Step(float deltaTime) {
    TimeState& t = time_;
    // Tells QueueLoad and QueueUnload whether frameCount is the running frame or the one already
    // over.
    inFrame_ = true;
    t.frameCount += 1;
    // A negative delta counts as 0 and a long stall is cut: with a maximum of 0.25, a delta of 2
    // seconds advances the game by 0.25.
    const float unscaled = std::clamp(deltaTime, 0.0f, t.maximumDeltaTime);
    t.unscaledDeltaTime = unscaled;
    t.deltaTime = unscaled * t.timeScale;
    t.unscaledTime += unscaled;
    t.time += t.deltaTime;
    t.realtimeSinceStartup = Now() - realStart_;
    // Moves a fifth of the way to the new delta: from 0.010 with a delta of 0.020 it becomes
    // 0.012. The first frame has nothing to blend with and takes its delta as it is.
    t.smoothDeltaTime = t.frameCount == 1 ? t.deltaTime : t.smoothDeltaTime + (t.deltaTime - t.smoothDeltaTime) * 0.2f;

    RunPhase(Phase::Input);
    // Comes before the fixed and frame hooks, which skip components whose OnReady has not run.
    RunReady();
    RunFixedSteps();
    RunHook(kFrameHook);
    RunRoutines();
    RunPhase(Phase::Frame);
    RunPhase(Phase::Tween);
    RunHook(kLateFrameHook);
    EndOfFrame();
    // Drawing follows the destroys and loads of this frame. Components of a scene loaded just now
    // have had OnCreated but get OnReady in the next frame.
    RunPhase(Phase::Draw);
    inFrame_ = false;
}

void Engine::RunPhase(Phase phase) {
    // Phases never nest, so one snapshot buffer serves them all.
    phaseSnapshot_.clear();
    for (const auto& cb : phaseCallbacks_) {
        // The copied shared pointer keeps an entry in memory even if its callback removes itself
        // while running. A callback added during the phase is not in the snapshot and waits for
        // the next run.
        if (cb->phase == phase) phaseSnapshot_.push_back(cb);
    }
    for (std::size_t i = 0; i < phaseSnapshot_.size(); ++i) {
        PhaseCallback& cb = *phaseSnapshot_[i];
        // The flag stops a callback that an earlier one in this phase has just removed.
        if (!cb.removed) Guarded(nullptr, cb.callback);
    }
    phaseSnapshot_.clear();
}

EventToken Engine::AddPhaseCallback(Phase phase, int order, std::function<void()> callback) {
    const EventToken token = nextPhaseToken_++;
    auto entry = std::make_shared<PhaseCallback>(PhaseCallback{token, phase, order, std::move(callback)});
    // Finds the first entry that must come later. Equal orders keep the order of registration:
    // with orders 0 and 10 present, a new 0 goes between them.
    auto after = [&](const std::shared_ptr<PhaseCallback>& c) {
        return c->phase > phase || (c->phase == phase && c->order > order);
    };
    phaseCallbacks_.insert(std::find_if(phaseCallbacks_.begin(), phaseCallbacks_.end(), after), std::move(entry));
    return token;
}

void Engine::RemovePhaseCallback(EventToken token) {
    for (auto it = phaseCallbacks_.begin(); it != phaseCallbacks_.end(); ++it) {
        // The entry is flagged as well as erased, since a running phase may still hold it in its
        // snapshot. An unknown token changes nothing.
        if ((*it)->token == token) {
            (*it)->removed = true;
            phaseCallbacks_.erase(it);
            return;
        }
    }
}

void Engine::RunReady() {
    // Repeats until nothing is queued, so components activated inside an OnReady get their own in
    // the same frame.
    while (!readyQueue_.empty()) {
        // The queue is emptied before any hook runs, because hooks append to it through
        // ActivateComponent.
        const auto batch = std::move(readyQueue_);
        readyQueue_.clear();
        for (Component* c : batch) {
            Component::State& s = c->state();
            // Cleared even when the component is skipped below; otherwise one that was inactive at
            // this point could not be queued again on its next activation.
            s.readyQueued = false;
            if (!c->alive() || s.ready || !s.active) continue;
            // Set before the call, so a component gets OnReady once in its life, even if the hook
            // turns it off and on.
            s.ready = true;
            CallHook(*c, &Component::OnReady);
        }
    }
}

void Engine::RunFixedSteps() {
    // Unused time carries over: with a step of 0.02 and a delta of 0.05, two steps run and 0.01
    // remains, so the next such frame has 0.06 and runs three.
    fixedAccumulator_ += time_.deltaTime;
    const float step = time_.fixedDeltaTime;
    // A zero step would never use up the accumulator and the loop below would not end.
    if (step <= 0.0f) return;
    // The small tolerance lets a step run when rounding leaves the sum a hair short of it; the
    // remainder may then be slightly below zero.
    while (fixedAccumulator_ >= step - 1e-7f) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        // While this is set, Time::deltaTime and Time::time give the fixed-step values, so the
        // same code works in both kinds of hook.
        time_.inFixedStep = true;
        RunHook(kPhysicsStepHook);
        RunPhase(Phase::FixedStep);
        time_.inFixedStep = false;
    }
}

void Engine::RunHook(HookKind kind) {
    static constexpr void (Component::*kHooks[kHookKinds])() = {&Component::OnPhysicsStep, &Component::OnFrame,
                                                                &Component::OnLateFrame};
    const auto hook = kHooks[kind];
    // One bit per hook, so a type can be left out of one list and stay in the others: kinds 0, 1
    // and 2 use 1, 2 and 4.
    const unsigned bit = 1u << kind;
    // The components on active objects whose types may override the hook, in
    // hook order, collected again only after a structure change or when a
    // type turned out not to override it.
    CachedList<Component*>& list = hookLists_[kind];
    if (list.version != structureVersion_) {
        list.items.clear();
        for (Component* c : ComponentsInHookOrder(false)) {
            // Looks up the component's actual type, not Component, since overriding is a matter of
            // the derived class.
            auto it = plainHooks_.find(&typeid(*c));
            if (it == plainHooks_.end() || !(it->second & bit)) list.items.push_back(c);
        }
        list.version = structureVersion_;
    }
    // Hook passes never nest; the pass runs over a snapshot in a buffer that
    // is reused, so frames do not allocate.
    hookSnapshot_.assign(list.items.begin(), list.items.end());
    for (std::size_t i = 0; i < hookSnapshot_.size(); ++i) {
        Component* c = hookSnapshot_[i];
        const Component::State& s = c->state();
        // Checked at the time of the call, as an earlier hook may have destroyed, disabled or
        // deactivated the component. One created during this frame waits until its OnReady has
        // run.
        if (!(c->alive() && s.active && s.ready && c->enabled())) continue;
        detail::defaultHookRan = false;
        CallHook(*c, hook);
        if (detail::defaultHookRan) {
            // The type keeps the empty default: leave it out from now on.
            plainHooks_[&typeid(*c)] |= bit;
            // Makes the next pass collect the list again, now without this type; the current pass
            // goes on over its snapshot.
            list.version = 0;
        }
    }
    hookSnapshot_.clear();
}

void Engine::EndOfFrame() {
    // Delayed destroys whose time has come join this frame's destroys.
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        // Compares against scaled time, so delayed destroys stand still while timeScale is 0.
        if (it->at <= time_.time) {
            // The liveness record outlives the object and holds null once it is gone, so an object
            // destroyed earlier is skipped.
            if (it->life->object) RequestDestroy(it->life->object, 0.0f);
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // Destroys run on both sides of the loads: first those requested during the frame, then those
    // requested by hooks and listeners while scenes changed. Freeing comes after both, so pointers
    // held by those passes still point at memory.
    ProcessDestroys();
    ProcessLoads();
    ProcessDestroys();
    FreeDead();
    RunPhase(Phase::EndOfFrame);
}

// ---- objects and components --------------------------------------------

SceneData* Engine::EnsureActiveScene() {
    // Gives objects created before any scene is loaded a place to live. This scene sits in scenes_
    // like the others, so a Single load unloads it along with its objects.
    if (activeScene_) return activeScene_;
    MarkStructureChanged();
    auto scene = std::make_unique<SceneData>(nextSceneHandle_++, "Untitled", "", -1);
    scene->SetLoaded(true);
    activeScene_ = scene.get();
    scenes_.push_back(std::move(scene));
    return activeScene_;
}

SceneObject* Engine::NewSceneObject(std::string name, Transform* parent, SceneData* scene) {
    MarkStructureChanged();
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject* object = owned.get();
    objects_.push_back(std::move(owned));
    // A parent decides the scene, and the `scene` argument is then ignored. Ownership lies with
    // objects_ either way; the root lists hold plain pointers.
    if (parent) {
        object->transform().SetParent(parent, false);
    } else {
        SceneData* target = scene ? scene : EnsureActiveScene();
        target->mutableRoots().push_back(object);
        object->SetSceneInternal(target);
    }
    return object;
}

void Engine::Unroot(SceneObject& object) {
    MarkStructureChanged();
    auto remove = [&](SceneData& s) {
        auto& roots = s.mutableRoots();
        roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
    };
    // A root knows its scene: only that scene's roots are searched when it is
    // one of the engine's.
    SceneData* own = object.transform().parent() ? nullptr : object.scene();
    // The stored scene pointer is compared with the engine's own before it is used; if it matches
    // none, all root lists are searched instead.
    const bool known = own && (own == survivors_.get() || std::any_of(scenes_.begin(), scenes_.end(),
                                                                      [&](const auto& s) { return s.get() == own; }));
    if (known) {
        remove(*own);
    } else {
        remove(*survivors_);
        for (auto& s : scenes_) remove(*s);
    }
    object.SetSceneInternal(nullptr);
}

void Engine::TearDownRoots(SceneData& scene) {
    // The roots leave the scene together once all are torn down, so that the
    // teardown is linear in their number; lookups meanwhile skip the dead ones.
    const auto roots = scene.roots();
    // Passing false leaves the root list untouched during the loop; the dead are removed in one
    // sweep below.
    for (SceneObject* root : roots) TearDownTree(*root, false);
    auto& live = scene.mutableRoots();
    live.erase(std::remove_if(live.begin(), live.end(), [](const SceneObject* o) { return !o->alive(); }), live.end());
    MarkStructureChanged();
}

// Does not look for an existing entry, so the object must have been unrooted first or it would
// stand in two lists.
void Engine::Reroot(SceneObject& object, SceneData* scene) {
    MarkStructureChanged();
    SceneData* target = scene ? scene : EnsureActiveScene();
    target->mutableRoots().push_back(&object);
    object.SetSceneInternal(target);
}

void Engine::MoveToSurvivors(SceneObject& root) {
    // A root already there keeps its place in the order instead of moving to the end.
    if (root.scene() == survivors_.get()) return;
    Unroot(root);
    Reroot(root, survivors_.get());
}

void Engine::OnComponentAdded(Component& component) {
    MarkStructureChanged();
    // While a batch is open the hooks wait, so OnCreated does not run on a half-built scene.
    if (batchDepth_ > 0) {
        batchAdded_.push_back(&component);
        return;
    }
    SceneObject& owner = component.sceneObject();
    // On an inactive object OnCreated is put off until ActivateTree reaches the component.
    if (!owner.activeInHierarchy()) return;
    component.state().created = true;
    CallHook(component, &Component::OnCreated);
    // OnCreated may have destroyed or disabled the component, or toggled its object and so
    // activated it already; without these tests OnBecameActive could come twice.
    if (component.alive() && component.enabled() && !component.state().active && owner.activeInHierarchy())
        ActivateComponent(component);
}

void Engine::EndHookBatch() {
    // Batches may nest; the hooks run when the outermost one ends.
    if (--batchDepth_ > 0) return;
    const auto added = std::move(batchAdded_);
    batchAdded_.clear();
    for (Component* c : added) {
        // An OnCreated earlier in this loop may have switched on the object holding this
        // component, in which case ActivateTree has already done the work.
        if (!c->alive() || c->state().created) continue;
        SceneObject& owner = c->sceneObject();
        if (!owner.activeInHierarchy()) continue;
        c->state().created = true;
        CallHook(*c, &Component::OnCreated);
        if (c->alive() && c->enabled() && !c->state().active && owner.activeInHierarchy()) ActivateComponent(*c);
    }
}

// Removes a tree without calling a hook, for objects whose OnCreated has not run. The memory is
// freed before this returns, so `root` must not be used afterwards.
void Engine::DiscardUnstarted(SceneObject& root) {
    std::vector<SceneObject*> tree;
    CollectObjectsFrom(root, true, tree);
    if (root.transform().parent()) root.transform().UnlinkInternal();
    else Unroot(root);
    MarkStructureChanged();
    for (SceneObject* o : tree) {
        for (const auto& c : o->components()) c->Kill();
        o->Kill();
        killed_ = true;
    }
    FreeDead();
}

void Engine::ActivateComponent(Component& component) {
    Component::State& s = component.state();
    // Set before the hook, so that a component disabling itself inside OnBecameActive is seen as
    // active and gets its OnBecameInactive.
    s.active = true;
    CallHook(component, &Component::OnBecameActive);
    // Toggling a component several times before the next RunReady still queues it once.
    if (!s.ready && !s.readyQueued && component.alive()) {
        s.readyQueued = true;
        readyQueue_.push_back(&component);
    }
}

void Engine::DeactivateComponent(Component& component) {
    // Cleared first, so a hook that disables the component again does not trigger a second
    // OnBecameInactive.
    component.state().active = false;
    CallHook(component, &Component::OnBecameInactive);
}

void Engine::ActivateTree(SceneObject& object) {
    if (!object.alive() || !object.activeInHierarchy()) return;
    // Walks by index because a hook may add components, which would invalidate iterators. Those
    // added have had their hooks from OnComponentAdded and are passed over by the flags.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (!c->alive()) continue;
        if (!c->state().created) {
            c->state().created = true;
            CallHook(*c, &Component::OnCreated);
        }
        // A disabled component on an active object gets OnCreated but stays inactive until it is
        // enabled.
        if (c->alive() && c->enabled() && !c->state().active && object.activeInHierarchy()) ActivateComponent(*c);
    }
    // A copy, since hooks may add, remove or move children during the walk.
    const auto children = object.transform().children();
    for (Transform* child : children) {
        // A child switched off itself keeps its whole subtree inactive.
        if (child->sceneObject().activeSelf()) ActivateTree(child->sceneObject());
    }
}

void Engine::DeactivateTree(SceneObject& object) {
    // Stopped for good: switching the object on again does not resume its routines.
    StopRoutinesOfObject(object);
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (c->alive() && c->state().active) DeactivateComponent(*c);
    }
    const auto children = object.transform().children();
    for (Transform* child : children) DeactivateTree(child->sceneObject());
}

void Engine::OnActiveChanged(SceneObject& object) {
    // Inside a batch the change needs no hooks; EndHookBatch goes by the state the objects have at
    // the end.
    if (batchDepth_ > 0) return;
    // Asks for the state in the hierarchy: an object switched on below an inactive parent takes
    // the other branch, which finds no active component and calls no hook.
    if (object.activeInHierarchy()) ActivateTree(object);
    else DeactivateTree(object);
}

void Engine::OnEnabledChanged(Component& component) {
    // A component without OnCreated just keeps its new flag; activation later reads it, after
    // OnCreated.
    if (batchDepth_ > 0 || !component.state().created) return;
    if (component.enabled()) {
        if (!component.state().active && component.sceneObject().activeInHierarchy()) ActivateComponent(component);
    } else if (component.state().active) {
        DeactivateComponent(component);
    }
}

void Engine::RequestDestroy(Object* object, float delay) {
    if (!object || !object->alive()) return;
    if (delay > 0.0f) {
        // Stores the liveness record rather than the pointer, as the object may be freed before
        // the time comes. A delay of 2 asked for at time 10 falls due in the first frame whose
        // time reaches 12.
        delayedDestroys_.push_back({object->liveness(), time_.time + delay});
        return;
    }
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("Destroying a transform is not allowed; destroy its object instead", object);
        return;
    }
    // Repeated requests give one queue entry. The object stays alive until the queue is processed.
    if (object->destroyRequested()) return;
    object->MarkDestroyRequested();
    destroyQueue_.push_back(object);
}

void Engine::ProcessDestroys() {
    // Teardown hooks may request further destroys, so rounds go on until the queue stays empty.
    while (!destroyQueue_.empty()) {
        const auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (Object* object : queue) {
            // The object may have died in this round already, as part of a tree torn down before
            // it.
            if (!object->alive()) continue;
            if (auto* so = dynamic_cast<SceneObject*>(object)) {
                TearDownTree(*so);
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                StopRoutinesOf(*c);
                if (c->state().active) DeactivateComponent(*c);
                // OnTeardown pairs with OnCreated: a component that never had the first does not
                // get the second.
                if (c->state().created && !c->state().tornDown) {
                    c->state().tornDown = true;
                    CallHook(*c, &Component::OnTeardown);
                }
                MarkStructureChanged();
                c->Kill();
            } else {
                object->Kill();
            }
            killed_ = true;
        }
    }
}

void Engine::TearDownTree(SceneObject& root, bool unroot) {
    if (!root.alive()) return;
    std::vector<SceneObject*> tree;
    CollectObjectsFrom(root, true, tree);
    // First the whole tree is deactivated, then torn down, then killed. During both rounds of
    // hooks a component can therefore still reach the others in the tree, unless they were dead
    // before.
    for (SceneObject* o : tree) {
        StopRoutinesOfObject(*o);
        for (std::size_t i = 0; i < o->components().size(); ++i) {
            Component* c = o->components()[i].get();
            if (c->alive() && c->state().active) DeactivateComponent(*c);
        }
    }
    for (SceneObject* o : tree) {
        for (std::size_t i = 0; i < o->components().size(); ++i) {
            Component* c = o->components()[i].get();
            if (c->alive() && c->state().created && !c->state().tornDown) {
                c->state().tornDown = true;
                CallHook(*c, &Component::OnTeardown);
            }
        }
    }
    // Just the root is cut from its surroundings; the links inside the tree go with it.
    if (root.transform().parent()) root.transform().UnlinkInternal();
    else if (unroot) Unroot(root);
    MarkStructureChanged();
    for (SceneObject* o : tree) {
        for (const auto& c : o->components()) c->Kill();
        o->Kill();
        killed_ = true;
    }
}

void Engine::FreeDead() {
    // Everything freed here was killed before, which changed the structure;
    // with nothing killed since the last time there is nothing to free.
    if (!killed_) return;
    killed_ = false;
    // Nothing may point at a component once its memory goes.
    auto dead = [](const Component* c) { return !c->alive(); };
    // The queues hold plain pointers and must drop dead components before the memory below is
    // released.
    readyQueue_.erase(std::remove_if(readyQueue_.begin(), readyQueue_.end(), dead), readyQueue_.end());
    batchAdded_.erase(std::remove_if(batchAdded_.begin(), batchAdded_.end(), dead), batchAdded_.end());
    for (auto& o : objects_) {
        // Handles single components destroyed on objects that live on; a dead object takes its
        // components with it when erased.
        if (o->alive()) o->PurgeDeadComponents();
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<SceneObject>& o) { return !o->alive(); }),
                   objects_.end());
    assets_.erase(std::remove_if(assets_.begin(), assets_.end(),
                                 [](const std::unique_ptr<Object>& a) { return !a->alive(); }),
                  assets_.end());
}

// ---- scene loading -----------------------------------------------------

std::shared_ptr<AsyncOperation> Engine::QueueLoad(int buildIndex, LoadSceneMode mode, bool async) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build settings");
        return nullptr;
    }
    auto operation = std::make_shared<AsyncOperation>();
    // Outside a frame (at boot, in tests) the current frame is the coming one.
    const long long current = time_.frameCount + (inFrame_ ? 0 : 1);
    // During frame 5 a plain request is due in frame 5 and an async one in frame 6; between frames
    // 5 and 6 they are due in 6 and 7. The handle 0 at the end marks a load rather than an unload.
    loads_.push_back({buildIndex, mode, operation, current + (async ? 1 : 0), 0});
    return operation;
}

std::shared_ptr<AsyncOperation> Engine::QueueUnload(int handle) {
    SceneData* scene = FindScene(handle);
    // The scene of surviving objects cannot be unloaded; callers get null for it and for an
    // unknown handle.
    if (!scene || scene == survivors_.get()) return nullptr;
    auto operation = std::make_shared<AsyncOperation>();
    const long long current = time_.frameCount + (inFrame_ ? 0 : 1);
    loads_.push_back({-1, LoadSceneMode::Additive, operation, current + 1, handle});
    return operation;
}

void Engine::ProcessLoads() {
    // Requests carried out this frame, in the order they were made; later ones
    // wait for their frame.
    std::vector<LoadRequest> due;
    std::vector<LoadRequest> later;
    for (auto& r : loads_) (r.notBeforeFrame <= time_.frameCount ? due : later).push_back(std::move(r));
    // Put back before anything runs, because hooks and listeners may queue new requests during the
    // loop. Those are looked at next frame at the earliest.
    loads_ = std::move(later);
    for (auto& r : due) {
        if (r.unloadHandle != 0) {
            // Looked up again by handle, as a Single load earlier in the list may have removed the
            // scene.
            if (SceneData* s = FindScene(r.unloadHandle)) UnloadScene(*s);
        } else {
            LoadSceneNow(r.buildIndex, r.mode);
        }
        // Finishes after a failed load too, so waiting code goes on, but completion does not prove
        // that the scene is there.
        if (r.operation) r.operation->Finish();
    }
}

void Engine::UnloadScene(SceneData& scene) {
    TearDownRoots(scene);
    // Destroys requested by the teardown hooks are carried out while the scene is still listed.
    ProcessDestroys();
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    std::unique_ptr<SceneData> owned = std::move(*it);
    scenes_.erase(it);
    MarkStructureChanged();
    owned->SetLoaded(false);
    const Scene handle(owned->handle());
    const bool named = owned->buildIndex() >= 0;
    if (named)
        Log::Info("Unloaded scene " + owned->name() + " (build index " + std::to_string(owned->buildIndex()) + ")");
    if (activeScene_ == owned.get()) {
        activeScene_ = nullptr;
        // The scene loaded earliest among those left takes over as the active one.
        if (!scenes_.empty()) SetActiveSceneData(scenes_.front().get());
    }
    // The record is kept instead of freed, so a pointer to it does not dangle.
    unloadedScenes_.push_back(std::move(owned));
    FreeDead();
    // Sent last, when the scene is off the list and its dead objects are freed; listeners get a
    // handle, not the data.
    sceneUnloaded.Invoke(handle);
}

bool Engine::LoadSceneNow(int buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build settings");
        return false;
    }
    if (mode == LoadSceneMode::Single) {
        while (!scenes_.empty()) UnloadScene(*scenes_.back());
    }
    const std::string& path = buildScenes_[static_cast<std::size_t>(buildIndex)];
    // The scene is named after its file: "scenes/forest.json" becomes "forest".
    auto scene =
        std::make_unique<SceneData>(nextSceneHandle_++, std::filesystem::path(path).stem().string(), path, buildIndex);
    SceneData* raw = scene.get();
    scene->SetLoaded(true);
    scenes_.push_back(std::move(scene));
    MarkStructureChanged();
    SceneData* previousActive = activeScene_;
    // Made active before the loader runs, so objects it creates without naming a scene land here.
    // An additive load leaves an existing active scene in place.
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = raw;

    bool ok = true;
    {
        // Holds back the hooks until the block ends, when the loader has finished and the objects
        // can find one another.
        HookBatch batch(*this);
        // With no loader set the scene counts as loaded and is simply empty.
        if (sceneLoader_) {
            std::string error;
            ok = sceneLoader_((config_.assetsDir / path).string(), *raw, error);
            if (!ok) {
                Log::Error(error.empty() ? "scene " + path + " could not be loaded" : error);
                const auto roots = raw->roots();
                // Done while the batch is still open: the discarded components leave its list, so
                // no hook runs on a half-loaded scene.
                for (SceneObject* root : roots) DiscardUnstarted(*root);
            }
        }
    }
    if (!ok) {
        scenes_.pop_back();
        MarkStructureChanged();
        activeScene_ = previousActive == raw ? nullptr : previousActive;
        return false;
    }
    // After a Single load the previous scene is reported as an empty handle, since the old ones
    // are already unloaded.
    if (activeScene_ == raw && previousActive != raw) {
        activeSceneChanged.Invoke(previousActive ? Scene(previousActive->handle()) : Scene(), Scene(raw->handle()));
    }
    Log::Info("Loaded scene " + raw->name() + " (build index " + std::to_string(buildIndex) + ")");
    sceneLoaded.Invoke(Scene(raw->handle()), mode);
    return true;
}

// ---- application -------------------------------------------------------

void Engine::Shutdown() {
    if (shutdownDone_) return;
    // Set before the hooks, so a nested call, or the destructor after an explicit shutdown, does
    // not notify twice.
    shutdownDone_ = true;
    for (Component* c : CollectComponents(true)) {
        if (c->alive() && c->state().created) CallHook(*c, &Component::OnAppQuitting);
    }
    Guarded(nullptr, [&] { quitting.Invoke(); });
}

void Engine::SetPaused(bool paused) {
    // Notifies on a real change. Step does not look at this flag, so time goes on unless something
    // else stops it.
    if (paused_ == paused) return;
    paused_ = paused;
    for (Component* c : CollectComponents(true)) {
        if (c->alive() && c->state().created) Guarded(c, [&] { c->OnAppPaused(paused); });
    }
}

// ---- routines ----------------------------------------------------------

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    // Takes over the coroutine frame; from here on FinishRoutine or the destructor must destroy
    // it.
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = &owner;
    entry->ownerLife = owner.liveness();
    entry->handle = handle;
    // Refers to the heap entry, not to the vector slot, so it stays valid when routines_ grows.
    RoutineEntry& ref = *entry;
    routines_.push_back(std::move(entry));
    if (!owner.sceneObject().activeInHierarchy()) {
        Log::Warning("A routine cannot start on an inactive object", &owner);
        FinishRoutine(ref);
        return 0;
    }
    const RoutineId id = ref.id;
    // Runs the routine inside this call up to its first wait, so it may already be finished when
    // the caller receives the id.
    ResumeRoutine(ref);
    return id;
}

void Engine::ResumeRoutine(RoutineEntry& entry) {
    if (entry.finished || !entry.handle) return;
    // While this is set, a stop request marks the entry but leaves the frame alone; destroying a
    // coroutine that is executing is undefined behaviour.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    auto& promise = entry.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (...) {
            LogCurrentException("a routine", entry.ownerLife->object);
        }
        entry.finished = true;
    }
    if (entry.handle.done()) entry.finished = true;
    // Also reached when the routine was stopped from within its own body; the frame can go now
    // that it is no longer running.
    if (entry.finished) {
        FinishRoutine(entry);
        return;
    }
    entry.waitFrame = time_.frameCount;
    const RoutineWait& w = promise.wait;
    // Seconds follow the scaled clock. SecondsRealtime ignores timeScale but still counts the
    // clamped deltas, so a long stall does not pass in full.
    if (w.kind == RoutineWait::Kind::Seconds) entry.resumeAt = time_.time + w.seconds;
    else if (w.kind == RoutineWait::Kind::SecondsRealtime) entry.resumeAt = time_.unscaledTime + w.seconds;
}

void Engine::FinishRoutine(RoutineEntry& entry) {
    entry.finished = true;
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        // An empty handle is the sign for RunRoutines that the entry can be erased.
        entry.handle = {};
    }
}

bool Engine::RoutineDue(const RoutineEntry& entry) const {
    // A routine that waits in frame 7 resumes in frame 8 at the earliest, even for a wait of 0
    // seconds.
    if (entry.waitFrame >= time_.frameCount) return false;
    const RoutineWait& w = entry.handle.promise().wait;
    switch (w.kind) {
        case RoutineWait::Kind::NextFrame: return true;
        // Summed deltas can end slightly below the target; without the tolerance such a wait would
        // last one frame more.
        case RoutineWait::Kind::Seconds: return time_.time >= entry.resumeAt - 1e-5;
        case RoutineWait::Kind::SecondsRealtime: return time_.unscaledTime >= entry.resumeAt - 1e-5;
        case RoutineWait::Kind::Until: {
            bool result = false;
            // A condition that throws is logged and counts as not met, so it is asked again next
            // frame. An empty condition counts as met.
            Guarded(entry.ownerLife->object, [&] { result = !w.condition || w.condition(); });
            return result;
        }
    }
    return true;
}

void Engine::RunRoutines() {
    // Routines started during the loop have already run their first part, so they are left for the
    // next frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineEntry& entry = *routines_[i];
        if (entry.finished) continue;
        // The liveness record is asked before entry.owner is touched, because that plain pointer
        // may outlive its component.
        Object* owner = entry.ownerLife->object;
        if (!owner || !entry.owner->sceneObject().activeInHierarchy()) {
            FinishRoutine(entry);
            continue;
        }
        if (RoutineDue(entry)) ResumeRoutine(entry);
    }
    // Entries are erased here and not in the stop functions, which may be called from a routine
    // while the loop above is running.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineEntry>& e) { return e->finished && !e->handle; }),
                    routines_.end());
}

// A routine may stop itself this way: it runs on to its next wait or its end and is then
// destroyed.
void Engine::StopRoutine(RoutineId id) {
    for (auto& e : routines_) {
        if (e->id == id && !e->finished) FinishRoutine(*e);
    }
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& e : routines_) {
        if (e->owner == &owner && !e->finished) FinishRoutine(*e);
    }
}

void Engine::StopRoutinesOfObject(const SceneObject& object) {
    for (auto& e : routines_) {
        // Owners that are gone are ruled out before the pointer is followed.
        if (!e->finished && e->ownerLife->object && &e->owner->sceneObject() == &object) FinishRoutine(*e);
    }
}

// ---- Time --------------------------------------------------------------

namespace {
Engine::TimeState& T() { return Engine::Current().time(); }
}  // namespace

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
    // Zero and negative values are ignored, as the fixed steps would stop with them.
    if (s > 0.0f) T().fixedDeltaTime = s;
}
float Time::smoothDeltaTime() { return T().smoothDeltaTime; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
// Measured once at the start of the frame, so it does not advance between two calls in one frame.
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
float Time::timeScale() { return T().timeScale; }
// Negative scales become 0, which keeps game time from running backwards.
void Time::SetTimeScale(float scale) { T().timeScale = std::max(0.0f, scale); }
long long Time::frameCount() { return T().frameCount; }

// ---- Application -------------------------------------------------------

void Application::Quit() {
    if (Engine* e = Engine::CurrentOrNull()) e->RequestQuit();
}
RuntimePlatform Application::platform() { return RuntimePlatform::Linux; }
bool Application::isEditor() { return false; }
bool Application::isMobilePlatform() { return false; }
std::string Application::persistentDataPath() { return Engine::Current().config().dataDir.string(); }
std::string Application::assetsPath() { return Engine::Current().config().assetsDir.string(); }
std::string Application::productName() { return "Snake Hunt"; }
std::string Application::version() { return "0.1.0"; }
int Application::targetFrameRate() { return T().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
bool Application::isPlaying() { return Engine::CurrentOrNull() != nullptr; }
bool Application::isHeadless() { return Engine::Current().config().headless; }

// ---- LayerMask ---------------------------------------------------------

namespace {
std::vector<std::pair<std::string, int>>& LayerNames() {
    // Built on first use and not tied to an engine: names set by one stay for the next.
    static std::vector<std::pair<std::string, int>> names = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
    return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    for (const auto& [n, l] : LayerNames()) {
        if (n == name) return l;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    for (const auto& [n, l] : LayerNames()) {
        if (l == layer) return n;
    }
    return "";
}

LayerMask LayerMask::GetMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const auto& n : names) {
        const int l = NameToLayer(n);
        // Unknown names add nothing. With the default table, "Default" and "UI" give 1 | 32 = 33.
        if (l >= 0) mask |= 1u << l;
    }
    return LayerMask(mask);
}

// Replaces the whole table; default names missing from the new list are no longer known.
void LayerMask::SetLayerNames(const std::vector<std::pair<std::string, int>>& names) { LayerNames() = names; }

}  // namespace eng
