// The component lifecycle and the frame order as engine/README.md states them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace {

using eng::Component;
using eng::Engine;
using eng::SceneObject;

// The hooks have no way to reach the fixture, so they write through this pointer. While it is
// null, Trace drops what it is given.
std::vector<std::string>* g_trace = nullptr;

// An entry reads "A.OnFrame", object name first, so one list shows both which object was called
// and in what order.
void Trace(const Component& c, const char* hook) {
    if (g_trace) g_trace->push_back(c.sceneObject().name() + "." + hook);
}

class Recorder : public Component {
public:
    void OnCreated() override { Trace(*this, "OnCreated"); }
    void OnBecameActive() override { Trace(*this, "OnBecameActive"); }
    void OnReady() override { Trace(*this, "OnReady"); }
    void OnFrame() override { Trace(*this, "OnFrame"); }
    void OnLateFrame() override { Trace(*this, "OnLateFrame"); }
    void OnPhysicsStep() override { Trace(*this, "OnPhysicsStep"); }
    void OnBecameInactive() override { Trace(*this, "OnBecameInactive"); }
    void OnTeardown() override { Trace(*this, "OnTeardown"); }
    void OnAppQuitting() override { Trace(*this, "OnAppQuitting"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &trace; }
    // Runs before the fixture's members are destroyed, so hooks called while the engine goes down
    // are not recorded.
    void TearDown() override { g_trace = nullptr; }
    // Runs the frames and returns what they traced, physics steps left out
    // unless asked for (their count depends on the accumulated time).
    std::vector<std::string> Frames(int n, float dt = 0.01f, bool withPhysics = false) {
        // Drops whatever earlier calls left behind, so the result holds only what these n frames
        // caused. A test that wants hooks run outside a frame reads trace directly, before calling
        // this.
        trace.clear();
        engine.Run(n, dt);
        std::vector<std::string> out;
        for (auto& t : trace) {
            if (withPhysics || t.find("OnPhysicsStep") == std::string::npos) out.push_back(t);
        }
        return out;
    }
    std::vector<std::string> trace;
    // Declared after trace and so destroyed before it.
    Engine engine;
};

using Trace_ = std::vector<std::string>;

TEST_F(LifecycleTest, AddingToActiveObjectRunsCreatedAndActiveAtOnceThenReadyNextFrame) {
    SceneObject* o = SceneObject::Create("A");
    o->AddComponent<Recorder>();
    EXPECT_EQ(trace, (Trace_{"A.OnCreated", "A.OnBecameActive"}));
    // dt 0.025 > fixed step 0.02: one physics step, OnReady before it.
    EXPECT_EQ(Frames(1, 0.025f, true), (Trace_{"A.OnReady", "A.OnPhysicsStep", "A.OnFrame", "A.OnLateFrame"}));
    // OnReady is missing this time: it runs once, before the component's first frame, and not
    // again.
    EXPECT_EQ(Frames(1, 0.01f), (Trace_{"A.OnFrame", "A.OnLateFrame"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersEverythingToItsFirstActivation) {
    SceneObject* o = SceneObject::Create("A");
    // Set before the component is added; otherwise OnCreated and OnBecameActive would run inside
    // AddComponent.
    o->SetActive(false);
    o->AddComponent<Recorder>();
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(Frames(2).empty());
    // Both hooks run inside this call, without waiting for a frame. Only OnReady is left for the
    // next one.
    o->SetActive(true);
    EXPECT_EQ(trace, (Trace_{"A.OnCreated", "A.OnBecameActive"}));
    EXPECT_EQ(Frames(1, 0.01f), (Trace_{"A.OnReady", "A.OnFrame", "A.OnLateFrame"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotReadyUntilEnabled) {
    SceneObject* o = SceneObject::Create("A");
    auto& r = o->AddComponent<Recorder>();
    trace.clear();
    // No frame has run yet, so OnReady is still owed when the component is disabled.
    r.SetEnabled(false);
    EXPECT_EQ(trace, (Trace_{"A.OnBecameInactive"}));
    EXPECT_TRUE(Frames(1, 0.01f).empty());  // OnReady waits for the enabling
    trace.clear();
    r.SetEnabled(true);
    // Enabling repeats OnBecameActive but not OnCreated, which already ran when the component was
    // added.
    EXPECT_EQ(trace, (Trace_{"A.OnBecameActive"}));
    EXPECT_EQ(Frames(1, 0.01f), (Trace_{"A.OnReady", "A.OnFrame", "A.OnLateFrame"}));
}

TEST_F(LifecycleTest, DeactivatingAParentReachesTheChildren) {
    SceneObject* parent = SceneObject::Create("P");
    SceneObject* child = SceneObject::Create("C", &parent->transform());
    parent->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    engine.Run(1, 0.01f);
    trace.clear();
    parent->SetActive(false);
    // The parent's hook comes before the child's, both on the way down and on the way back up
    // below.
    EXPECT_EQ(trace, (Trace_{"P.OnBecameInactive", "C.OnBecameInactive"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched; it is only inactive through its parent. That is why
    // activating the parent alone brings it back.
    EXPECT_TRUE(child->activeSelf());
    trace.clear();
    parent->SetActive(true);
    EXPECT_EQ(trace, (Trace_{"P.OnBecameActive", "C.OnBecameActive"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadNone) {
    SceneObject* o = SceneObject::Create("A");
    auto& r = o->AddComponent<Recorder>();
    eng::Ref<Recorder> ref(&r);
    eng::Ref<SceneObject> objectRef(o);
    engine.Run(1, 0.01f);

    // Does nothing while victim is null, so the killer can run one ordinary frame before the test
    // gives it a target.
    struct Killer : Component {
        SceneObject* victim = nullptr;
        bool sawVictimAlive = false;
        void OnFrame() override {
            if (!victim) return;
            eng::Object::Destroy(victim);
            // Right after the request both hold at once: the object is still alive and already
            // marked. Code later in the same frame can therefore still meet an object that is
            // about to go.
            sawVictimAlive = victim->alive() && victim->destroyRequested();
        }
    };
    auto& killer = SceneObject::Create("K")->AddComponent<Killer>();
    engine.Run(1, 0.01f);
    killer.victim = o;
    const auto frame = Frames(1);
    EXPECT_TRUE(killer.sawVictimAlive);
    // A still gets the OnLateFrame that follows K's OnFrame. Its OnBecameInactive and OnTeardown
    // come only at the end, in that order.
    EXPECT_EQ(frame, (Trace_{"A.OnFrame", "A.OnLateFrame", "A.OnBecameInactive", "A.OnTeardown"}));
    // The refs turn false by themselves. The plain pointer o and the reference r get no such
    // notice and must not be used from here on.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(SceneObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    SceneObject* o = SceneObject::Create("A");
    auto& r = o->AddComponent<Recorder>();
    eng::Ref<Recorder> ref(&r);
    eng::Object::Destroy(&r);
    engine.Run(1, 0.01f);
    EXPECT_FALSE(ref);
    EXPECT_NE(SceneObject::Find("A"), nullptr);
    // Using o is still valid here, because only the component was destroyed.
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    SceneObject* o = SceneObject::Create("A");
    eng::Ref<SceneObject> ref(o);
    eng::Object::Destroy(o, 0.5f);
    // 25 frames of 0.01 make 0.25 s, short of the 0.5 s delay. The 30 below bring the total to
    // 0.55 s, far enough past it that float rounding can't decide the outcome.
    engine.Run(25, 0.01f);
    EXPECT_TRUE(ref);
    engine.Run(30, 0.01f);
    EXPECT_FALSE(ref);
}

struct Base : Component {};
// AddComponent learns what to add first from the nested alias RequiredComponents, so the alias
// must keep exactly that name.
struct Needy : Component {
    using RequiredComponents = eng::Requires<Base>;
};

TEST_F(LifecycleTest, RequiredComponentsAreAddedFirst) {
    SceneObject* o = SceneObject::Create("A");
    o->AddComponent<Needy>();
    ASSERT_EQ(o->components().size(), 3u);  // transform, Base, Needy
    // Index 0 is the transform, so Base at index 1 was added ahead of the Needy that asked for it.
    EXPECT_NE(dynamic_cast<Base*>(o->components()[1].get()), nullptr);
    o->AddComponent<Needy>();  // Base is not added twice
    EXPECT_EQ(o->GetComponents<Base>().size(), 1u);
}

TEST_F(LifecycleTest, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void OnFrame() override { throw std::runtime_error("boom"); }
    };
    eng::ScopedLogCapture log;
    // The thrower is created before the recorder, so A's hooks are not simply done before the
    // trouble starts.
    SceneObject::Create("T")->AddComponent<Thrower>();
    SceneObject::Create("A")->AddComponent<Recorder>();
    // Uses up A's OnReady, which would otherwise appear in the list below.
    engine.Run(1, 0.01f);
    EXPECT_EQ(Frames(1), (Trace_{"A.OnFrame", "A.OnLateFrame"}));
    EXPECT_TRUE(log->Contains(eng::LogLevel::Exception, "boom"));
}

TEST_F(LifecycleTest, QuitDeliversOnAppQuittingOnceBeforeTeardown) {
    SceneObject::Create("A")->AddComponent<Recorder>();
    trace.clear();
    engine.Shutdown();
    engine.Shutdown();
    // One entry after two calls: the second Shutdown repeats nothing. No OnBecameInactive or
    // OnTeardown has been traced at this point either.
    EXPECT_EQ(trace, (Trace_{"A.OnAppQuitting"}));
}

TEST(FrameOrder, PhasesRunInTheDocumentedOrder) {
    Engine engine;
    std::vector<std::string> order;
    struct Hooks : Component {
        std::vector<std::string>* out = nullptr;
        void OnReady() override { out->push_back("ready"); }
        void OnPhysicsStep() override { out->push_back("physics-hook"); }
        void OnFrame() override { out->push_back("frame-hook"); }
        void OnLateFrame() override { out->push_back("late-hook"); }
    };
    using eng::Phase;
    // The phases are registered out of order on purpose for the check: the expected sequence can
    // only come from the engine's phase order, not from the order of these calls.
    for (auto [phase, name] : {std::pair{Phase::Draw, "draw"},
                               {Phase::EndOfFrame, "end"},
                               {Phase::Tween, "tween"},
                               {Phase::Frame, "timers"},
                               {Phase::FixedStep, "fixed"},
                               {Phase::Input, "input"}}) {
        engine.AddPhaseCallback(phase, 100, [&order, n = std::string(name)] { order.push_back(n); });
    }
    auto& h = SceneObject::Create("H")->AddComponent<Hooks>();
    // Must be set before the first step, because the hooks push through this pointer without
    // checking it. AddComponent itself calls none of the hooks overridden here.
    h.out = &order;
    // 0.045 s holds two whole steps and leaves 0.005 s over.
    engine.Step(0.045f);  // two fixed steps of 0.02
    // Within a fixed step the component hook comes before the phase callback, and the pair repeats
    // for each step. OnReady comes once, ahead of the first step, and the tweens run between
    // OnFrame and OnLateFrame.
    EXPECT_EQ(order, (std::vector<std::string>{"input", "ready", "physics-hook", "fixed", "physics-hook", "fixed",
                                               "frame-hook", "timers", "tween", "late-hook", "end", "draw"}));
}

TEST(FrameOrder, CallbacksWithinAPhaseRunByOrderValue) {
    Engine engine;
    std::string seen;
    // Added as 300, 100, 200 but run by value, so the first step appends "abc". With b removed by
    // its token, the second appends "ac".
    engine.AddPhaseCallback(eng::Phase::FixedStep, 300, [&] { seen += "c"; });
    engine.AddPhaseCallback(eng::Phase::FixedStep, 100, [&] { seen += "a"; });
    const auto token = engine.AddPhaseCallback(eng::Phase::FixedStep, 200, [&] { seen += "b"; });
    engine.Step(0.02f);
    engine.RemovePhaseCallback(token);
    engine.Step(0.02f);
    EXPECT_EQ(seen, "abcac");
}

TEST(Time, ScaledAndUnscaledTimeAndTheFixedStepDelta) {
    Engine engine;
    eng::Time::SetTimeScale(0.5f);
    float fixedDelta = 0;
    struct Probe : Component {
        float* out = nullptr;
        // Inside a physics step deltaTime reads the fixed 0.02, whatever the frame length or time
        // scale. Read after the frames, as below, it is the scaled frame time.
        void OnPhysicsStep() override { *out = eng::Time::deltaTime(); }
    };
    SceneObject::Create("P")->AddComponent<Probe>().out = &fixedDelta;
    // Ten frames of 0.1 s make 1.0 s unscaled and, at scale 0.5, 0.5 s of game time.
    engine.Run(10, 0.1f);
    EXPECT_NEAR(eng::Time::time(), 0.5f, 1e-4);
    EXPECT_NEAR(eng::Time::unscaledTime(), 1.0f, 1e-4);
    EXPECT_NEAR(eng::Time::deltaTime(), 0.05f, 1e-6);
    EXPECT_NEAR(eng::Time::unscaledDeltaTime(), 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(fixedDelta, 0.02f);
    EXPECT_EQ(eng::Time::frameCount(), 10);
}

// A stall (a breakpoint, a dragged window, --frame-time 1) becomes one frame
// of at most a third of a second, never a jump that tunnels through walls.
TEST(Time, AFrameLongerThanAThirdOfASecondCountsAsAThird) {
    Engine engine;
    // 0.34 lies just over the limit of 0.3333, and 1e9 is far beyond it; both must come out the
    // same.
    for (const float dt : {1.0f, 0.34f, 1e9f}) {
        engine.Step(dt);
        EXPECT_FLOAT_EQ(eng::Time::unscaledDeltaTime(), 1.0f / 3.0f) << dt;
        // No time scale is set here, so the scaled and unscaled deltas must agree.
        EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 1.0f / 3.0f) << dt;
    }
    // The clock moves by the shortened frames: three times a third is 1.0, although more than 1e9
    // s were passed in.
    EXPECT_NEAR(eng::Time::time(), 1.0, 1e-6);
    // A frame below the limit goes through unchanged, even right after stalled ones.
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 0.25f);
}

}  // namespace
