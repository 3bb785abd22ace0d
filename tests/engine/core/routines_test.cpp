// Timed routines: when they resume and when they stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace {

using eng::Engine;
using eng::SceneObject;

// Each routine writes to steps as it runs, so the entries, or just their count, show how far it
// got. The coroutines reach steps and flag through this, so none may resume once the component is
// gone.
struct Runner : eng::Component {
    std::vector<std::string> steps;
    bool flag = false;

    eng::Routine Waits() {
        steps.push_back("start@" + std::to_string(eng::Time::frameCount()));
        co_await eng::NextFrame{};
        steps.push_back("next@" + std::to_string(eng::Time::frameCount()));
        co_await eng::WaitSeconds{0.1f};
        steps.push_back("seconds@" + std::to_string(eng::Time::frameCount()));
        co_await eng::WaitUntil{[this] { return flag; }};
        steps.push_back("until@" + std::to_string(eng::Time::frameCount()));
    }
    // The wait comes first so that the throw happens while the engine resumes the routine in a
    // frame, not inside StartRoutine.
    eng::Routine Throws() {
        co_await eng::NextFrame{};
        throw std::runtime_error("routine failed");
    }
    // Writes one entry at its start and one per resume, so n frames after the start give n + 1
    // entries.
    eng::Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await eng::NextFrame{};
        }
    }
};

TEST(Routines, ResumeRulesForEachWait) {
    Engine engine;
    auto& r = SceneObject::Create("R")->AddComponent<Runner>();
    engine.Step(0.05f);  // frame 1
    r.StartRoutine(r.Waits());
    EXPECT_EQ(r.steps, (std::vector<std::string>{"start@1"}));  // runs at once to its first wait
    engine.Step(0.05f);                                         // frame 2: next frame
    engine.Step(0.05f);                                         // frame 3: 0.05 s waited
    engine.Step(0.05f);                                         // frame 4: 0.10 s waited
    EXPECT_EQ(r.steps, (std::vector<std::string>{"start@1", "next@2", "seconds@4"}));
    // Frames 5 to 7 pass with flag still false, so the routine stays at its last wait.
    engine.Run(3, 0.05f);
    r.flag = true;
    engine.Step(0.05f);  // frame 8
    EXPECT_EQ(r.steps.back(), "until@8");
}

TEST(Routines, WaitSecondsUsesGameTime) {
    Engine engine;
    auto& r = SceneObject::Create("R")->AddComponent<Runner>();
    r.StartRoutine(r.Waits());
    engine.Step(0.05f);
    eng::Time::SetTimeScale(0.0f);
    // Twenty steps of 0.05 would be a full second, ten times the wait, but at scale 0 none of it
    // counts.
    engine.Run(20, 0.05f);
    EXPECT_EQ(r.steps.size(), 2u);  // frozen while time stands still
    eng::Time::SetTimeScale(1.0f);
    engine.Run(3, 0.05f);
    EXPECT_EQ(r.steps.size(), 3u);
}

TEST(Routines, StopWithTheObjectButNotWithTheComponentsEnabledFlag) {
    Engine engine;
    SceneObject* o = SceneObject::Create("R");
    auto& r = o->AddComponent<Runner>();
    r.StartRoutine(r.Forever());
    r.SetEnabled(false);
    engine.Run(2, 0.01f);
    EXPECT_EQ(r.steps.size(), 3u);  // disabled components' routines go on
    o->SetActive(false);
    engine.Run(2, 0.01f);
    EXPECT_EQ(r.steps.size(), 3u);  // deactivation stopped it
    o->SetActive(true);
    // Reactivating doesn't bring the stopped routine back: the fourth entry comes from this start,
    // which runs to its first wait before StopRoutine ends it.
    const auto id = r.StartRoutine(r.Forever());
    r.StopRoutine(id);
    engine.Run(2, 0.01f);
    EXPECT_EQ(r.steps.size(), 4u);
}

TEST(Routines, AnExceptionEndsOnlyThatRoutine) {
    Engine engine;
    eng::ScopedLogCapture log;
    auto& r = SceneObject::Create("R")->AddComponent<Runner>();
    r.StartRoutine(r.Throws());
    r.StartRoutine(r.Forever());
    engine.Run(3, 0.01f);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Exception, "routine failed"));
    // One entry at the start plus one in each of 3 frames: the other routine's throw cost this one
    // no turn.
    EXPECT_EQ(r.steps.size(), 4u);
}

TEST(Routines, DestroyedObjectStopsItsRoutines) {
    Engine engine;
    SceneObject* o = SceneObject::Create("R");
    auto& r = o->AddComponent<Runner>();
    r.StartRoutine(r.Forever());
    eng::Object::Destroy(o);
    engine.Run(3, 0.01f);  // must not resume into freed memory
    SUCCEED();
}

}  // namespace
