// AI targets in random, sequence and detour order, reaching their points on
// the navigation mesh; destroyed points; one detour loop per controller.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "components/ai_targets.h"
#include "engine/nav/nav.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

using namespace tev;

// A detour controller that wants whatever the test points it at.
class WanderController : public TevMoveTargetWithoutNoticeAITargetControllerBase {
public:
    Ref<Transform> wanted;

protected:
    Transform* GetCurrentTarget() override { return wanted.get(); }
};

class AITargetTest : public Kit1Test {
protected:
    SceneObject* Point(const std::string& name, const Vector3& at) {
        SceneObject* o = Make(name, at);
        o->AddComponent<TevAITargetPoint>();
        return o;
    }
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
};

TEST_F(AITargetTest, ReachingIsHorizontalAndStrict) {
    SceneObject* owner = Make("Owner");
    auto& controller = owner->AddComponent<TevRandomAITargetController>();
    controller.Initialize(&owner->transform());
    controller.GoToPosition({3, 50, 4});
    EXPECT_FALSE(controller.IsReachedToTargetPosition(5.0f));
    EXPECT_TRUE(controller.IsReachedToTargetPosition(5.01f));
    EXPECT_TRUE(Point("Marker", {})->GetComponent<TevAITargetPoint>()->IsEmpty());
}

TEST_F(AITargetTest, WithoutPointsNothingIsPickedAndNothingChanges) {
    SceneObject* owner = Make("Owner");
    auto& random = owner->AddComponent<TevRandomAITargetController>();
    auto& sequential = owner->AddComponent<TevSequentialRandomAITargetController>();
    random.Initialize(&owner->transform());
    sequential.Initialize(&owner->transform());
    random.GoToPosition({1, 2, 3});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(random.GoToNext(), nullptr);
        EXPECT_EQ(sequential.GoToNext(), nullptr);
    }
    EXPECT_EQ(random.GoToLast(), nullptr);
    EXPECT_EQ(random.Target(), nullptr);
    EXPECT_TRUE(Near(random.TargetPosition(), {1, 2, 3}));
}

TEST_F(AITargetTest, SequentialDrawsEveryPointOnceBeforeRepeatingAndPicksUpNewOnes) {
    SceneObject* owner = Make("Owner");
    const std::set<Transform*> all = {&Point("A", {1, 0, 0})->transform(), &Point("B", {2, 0, 0})->transform(),
                                      &Point("C", {3, 0, 0})->transform()};
    auto& controller = owner->AddComponent<TevSequentialRandomAITargetController>();
    controller.Initialize(&owner->transform());
    for (int round = 0; round < 3; ++round) {
        std::set<Transform*> drawn;
        for (int i = 0; i < 3; ++i) {
            Transform* t = controller.GoToNext();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(controller.Target(), t);
            EXPECT_TRUE(Near(controller.TargetPosition(), t->position()));
            drawn.insert(t);
        }
        EXPECT_EQ(drawn, all);
    }
    // A point added later joins at the next refill; a destroyed one is skipped.
    Transform* d = &Point("D", {4, 0, 0})->transform();
    Object::Destroy(&(*all.begin())->sceneObject());
    Frames(1);
    std::set<Transform*> drawn;
    for (int i = 0; i < 3; ++i) drawn.insert(controller.GoToNext());
    EXPECT_EQ(drawn.count(d), 1u);
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn.count(nullptr), 0u);
}

TEST_F(AITargetTest, RandomSkipsDestroyedPointsAndRefreshesTheLastTarget) {
    SceneObject* owner = Make("Owner");
    SceneObject* a = Point("A", {1, 0, 0});
    SceneObject* b = Point("B", {2, 0, 0});
    auto& controller = owner->AddComponent<TevRandomAITargetController>();
    controller.Initialize(&owner->transform());
    Object::Destroy(a);
    Frames(1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(controller.GoToNext(), &b->transform());
    b->transform().SetPosition({5, 0, 5});
    EXPECT_EQ(controller.GoToLast(), &b->transform());
    EXPECT_TRUE(Near(controller.TargetPosition(), {5, 0, 5}));
}

// ---------------------------------------------------------------------------
// Detours

class DetourTest : public AITargetTest {
protected:
    void SetUp() override {
        owner = Make("Owner");
        goal = Make("Goal", {20, 0, 20});
        wander = &owner->AddComponent<WanderController>();
        wander->Initialize(&owner->transform());
        Frames(1);
    }
    bool AtGoal() const { return Near(wander->TargetPosition(), goal->transform().position()); }

    SceneObject* owner = nullptr;
    SceneObject* goal = nullptr;
    WanderController* wander = nullptr;
};

TEST_F(DetourTest, GoToNextWaitsForATargetThenAlternatesDetoursAndTheTarget) {
    EXPECT_EQ(wander->GoToNext(), nullptr);
    Seconds(1);
    EXPECT_EQ(wander->Target(), nullptr);  // nothing wanted yet
    wander->wanted = &goal->transform();
    Frames(1);
    EXPECT_EQ(wander->Target(), &goal->transform());
    EXPECT_TRUE(AtGoal());
    // Cycles of 4 s: a detour 2 s in, the target 2 s later. Each check is
    // made 1 s after the change it looks for.
    Seconds(1);
    for (int cycle = 0; cycle < 12; ++cycle) {
        Seconds(2);
        const Vector3 d = wander->TargetPosition() - owner->transform().position();
        EXPECT_GE(std::fabs(d.x), 5.0f);
        EXPECT_LE(std::fabs(d.x), 10.0f);
        EXPECT_GE(std::fabs(d.z), 5.0f);
        EXPECT_LE(std::fabs(d.z), 10.0f);
        EXPECT_FLOAT_EQ(d.y, 0.0f);
        Seconds(2);
        EXPECT_TRUE(AtGoal());
    }
}

TEST_F(DetourTest, ASuccessfulReachTestEndsTheLoopAfterItsCycleAndALaterFailureKeepsItGoing) {
    wander->wanted = &goal->transform();
    wander->GoToNext();
    Seconds(3);
    owner->transform().SetPosition({20, 0, 20});
    EXPECT_TRUE(wander->IsReachedToTargetPosition(0.5f));
    owner->transform().SetPosition({0, 0, 0});
    EXPECT_FALSE(wander->IsReachedToTargetPosition(0.5f));  // overwrites the flag
    Seconds(1.1f);
    EXPECT_TRUE(AtGoal());
    Seconds(2);
    EXPECT_FALSE(AtGoal());  // still looping: a detour

    Seconds(2);  // 8.1 s: back at the target
    EXPECT_TRUE(AtGoal());
    Seconds(2);  // 10.1 s: the next cycle's detour
    EXPECT_FALSE(AtGoal());
    owner->transform().SetPosition({20, 0, 20.2f});
    EXPECT_TRUE(wander->IsReachedToTargetPosition(0.5f));  // during the cycle's second wait
    owner->transform().SetPosition({0, 0, 0});
    Seconds(2);  // 12.1 s: the cycle finishes at the target
    EXPECT_TRUE(AtGoal());
    Seconds(2.5f);  // 14.6 s: a running loop would have detoured at 14 s
    EXPECT_TRUE(AtGoal());
    Seconds(6);
    EXPECT_TRUE(AtGoal());
    // Without a target the reach test is false and leaves the flag.
    wander->wanted = nullptr;
    Object::Destroy(goal);
    Frames(1);
    EXPECT_FALSE(wander->IsReachedToTargetPosition(100.0f));
    EXPECT_TRUE(wander->isReachedToTargetPosition());
}

TEST_F(DetourTest, ANewGoToNextStopsTheRunningLoop) {
    wander->wanted = &goal->transform();
    wander->GoToNext();
    Seconds(1);
    wander->GoToNext();  // the first loop would detour at 2 s
    Seconds(1.5f);
    EXPECT_TRUE(AtGoal());  // 2.5 s after the first call, 1.5 s after the second
    Seconds(0.6f);
    EXPECT_FALSE(AtGoal());  // the second loop's detour at 3 s
    Seconds(1.3f);           // 4.4 s: the first loop would have sent the target at 4 s and detoured again at 6 s
    EXPECT_FALSE(AtGoal());
    Seconds(0.7f);  // 5.1 s: the second loop's target
    EXPECT_TRUE(AtGoal());
    Seconds(1.2f);  // 6.3 s: a lone loop detours next at 7 s
    EXPECT_TRUE(AtGoal());
}

TEST_F(DetourTest, WithoutAnOwnerTheLoopSkipsDetoursWithOneWarning) {
    SceneObject* lone = Make("Lone");
    auto& orphan = lone->AddComponent<WanderController>();
    orphan.wanted = &goal->transform();
    orphan.GoToNext();
    Seconds(9);
    EXPECT_FALSE(orphan.IsReachedToTargetPosition(1000.0f));
    EXPECT_TRUE(Near(orphan.TargetPosition(), goal->transform().position()));
    EXPECT_EQ(Warnings(), 1u) << Dump();
}

// ---------------------------------------------------------------------------
// On the navigation mesh

class AITargetsOnNavMeshTest : public AITargetTest {
protected:
    void SetUp() override { ASSERT_TRUE(LoadScene("Kit1Targets.json")) << Dump(); }

    // Sends the agent to the controller's target position until it is reached.
    bool Walk(NavMeshAgent& agent, ITevAITargetController& controller, float seconds = 20.0f) {
        if (!agent.SetDestination(controller.TargetPosition())) return false;
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (controller.IsReachedToTargetPosition(0.5f)) return true;
            Frames(1);
        }
        return controller.IsReachedToTargetPosition(0.5f);
    }
};

TEST_F(AITargetsOnNavMeshTest, RandomAndSequentialOwnersReachTheirPoints) {
    struct Owner {
        const char* name;
        bool eachOnce;
    };
    for (const Owner& o : {Owner{"Walker", true}, Owner{"Runner", false}}) {
        SCOPED_TRACE(o.name);
        SceneObject* owner = SceneObject::Find(o.name);
        auto* agent = owner->GetComponent<NavMeshAgent>();
        auto* controller = owner->GetComponent<TevRandomAITargetController>();
        controller->Initialize(&owner->transform());
        std::set<std::string> reached;
        for (int i = 0; i < 4; ++i) {
            Transform* t = controller->GoToNext();
            ASSERT_NE(t, nullptr);
            ASSERT_TRUE(Walk(*agent, *controller)) << t->sceneObject().name();
            reached.insert(t->sceneObject().name());
        }
        if (o.eachOnce) {
            EXPECT_EQ(reached, (std::set<std::string>{"P1", "P2", "P3", "P4"}));
        }
    }
}

TEST_F(AITargetsOnNavMeshTest, ADetouringOwnerGetsToItsTarget) {
    SceneObject* owner = SceneObject::Find("Runner");
    auto* agent = owner->GetComponent<NavMeshAgent>();
    auto& wander = owner->AddComponent<WanderController>();
    wander.wanted = &SceneObject::Find("P3")->transform();
    wander.Initialize(&owner->transform());
    wander.GoToNext();
    Vector3 sent = owner->transform().position();
    bool reached = false;
    for (int i = 0; i < static_cast<int>(40.0f / kFrame) && !reached; ++i) {
        if (!(wander.TargetPosition() == sent)) {
            sent = wander.TargetPosition();
            agent->SetDestination(sent);
        }
        Frames(1);
        reached = wander.IsReachedToTargetPosition(0.5f);
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(Warnings(), 0u) << Dump();
}

}  // namespace
}  // namespace kit1_test
