// The object pool (order, reuse, the mended double return, destroyed copies)
// and the state machine (changes, registration, states reaching their machine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/scene_file.h"
#include "foundation/errors.h"
#include "foundation/pool.h"
#include "foundation/state_machine.h"
#include "shipped_scenes_fixture.h"

namespace {

using eng::SceneObject;

class PoolTest : public ::testing::Test {
protected:
    // The engine is a member, so it already exists when this body runs. A new fixture is built for
    // each test, which gives it an engine of its own.
    PoolTest() { eng::InstallDataModule(engine); }
    // The template has a child and a position away from the origin, so a test can tell whether a
    // copy takes over both.
    SceneObject& Template() {
        SceneObject* bullet = SceneObject::Create("Bullet");
        SceneObject::Create("Tip", &bullet->transform());
        bullet->transform().SetPosition({1, 2, 3});
        return *bullet;
    }
    eng::Engine engine;
};

// The pool with its protected parts opened for the tests.
class ProbePool : public tev::TevPool {
public:
    using TevPool::Parent;
    using TevPool::SetObjectPool;
    using TevPool::Size;
    using TevPool::TemplateModel;
    using TevPool::TevPool;
};

TEST_F(PoolTest, APoolOfSizeZeroMakesItsFirstCopyOnRequestUnderItsOwnParent) {
    SceneObject& bullet = Template();
    ProbePool pool(bullet, 0);
    EXPECT_TRUE(pool.ObjectPool().empty());
    EXPECT_EQ(pool.Size(), 0);
    EXPECT_EQ(pool.TemplateModel(), &bullet);
    ASSERT_NE(pool.Parent(), nullptr);
    EXPECT_EQ(pool.Parent()->name(), "Bullet Pool");
    // The parent is moved so that world and local positions differ. A copy that kept (1, 2, 3) as
    // its local position would end up at (11, 2, 3) in the world.
    pool.Parent()->transform().SetPosition({10, 0, 0});

    SceneObject* copy = pool.GetFromPool();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &bullet);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().parent(), &pool.Parent()->transform());
    EXPECT_EQ(copy->transform().position(), (eng::Vector3{1, 2, 3}));  // world pose kept
    EXPECT_EQ(copy->transform().childCount(), 1);
    // A copy made on request goes straight to the caller and is not left in the queue as well.
    EXPECT_TRUE(pool.ObjectPool().empty());
}

TEST_F(PoolTest, CopiesComeOutInTheOrderMadeAndReturnedOnesAfterTheOthers) {
    SceneObject& bullet = Template();
    SceneObject* holder = SceneObject::Create("Holder");
    // With a holder given, the pool uses it as the parent instead of creating its own "Bullet
    // Pool" object.
    ProbePool pool(bullet, 3, holder);
    EXPECT_EQ(pool.Parent(), holder);
    ASSERT_EQ(pool.ObjectPool().size(), 3u);
    std::vector<SceneObject*> made;
    // This reads the queue without taking from it. The rising instance numbers checked afterwards
    // show that the oldest copy is at the front.
    for (const auto& ref : pool.ObjectPool()) {
        EXPECT_FALSE(ref->activeSelf());  // queued copies are inactive
        EXPECT_EQ(ref->transform().parent(), &holder->transform());
        made.push_back(ref.get());
    }
    EXPECT_LT(made[0]->instanceId(), made[1]->instanceId());
    EXPECT_LT(made[1]->instanceId(), made[2]->instanceId());

    SceneObject* first = pool.GetFromPool();
    EXPECT_EQ(first, made[0]);
    // The returned copy goes to the back, so the queue is now second, third, first, and the next
    // three requests follow that order.
    pool.AddToPool(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(pool.GetFromPool(), made[1]);
    EXPECT_EQ(pool.GetFromPool(), made[2]);
    EXPECT_EQ(pool.GetFromPool(), first);
    SceneObject* grown = pool.GetFromPool();  // empty: a fourth copy
    EXPECT_EQ(std::find(made.begin(), made.end(), grown), made.end());

    // An explicit null means no parent at all, unlike leaving the argument out as in the first
    // test.
    ProbePool topLevel(bullet, 1, nullptr);
    EXPECT_EQ(topLevel.GetFromPool()->transform().parent(), nullptr);
}

TEST_F(PoolTest, ACopyReturnedTwiceIsQueuedOnceAndNeverHandedOutTwice) {
    ProbePool pool(Template(), 1);
    SceneObject* a = pool.GetFromPool();
    pool.AddToPool(a);
    // The second return must change nothing. If it queued the copy again, the next two requests
    // would give two callers the same object.
    pool.AddToPool(a);
    EXPECT_EQ(pool.ObjectPool().size(), 1u);
    SceneObject* first = pool.GetFromPool();
    SceneObject* second = pool.GetFromPool();
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
    pool.AddToPool(nullptr);  // nothing
    EXPECT_TRUE(pool.ObjectPool().empty());
}

TEST_F(PoolTest, DestroyedCopiesAreSkipped) {
    ProbePool pool(Template(), 3);
    // These references report false once their object is torn down, which a plain pointer could
    // not do.
    std::vector<eng::Ref<SceneObject>> made(pool.ObjectPool().begin(), pool.ObjectPool().end());
    // The numbers are kept because a new object may be placed at the address of a destroyed one.
    // Comparing pointers could then mistake a fresh copy for an old one.
    std::vector<std::uint64_t> ids;
    for (const auto& ref : made) ids.push_back(ref->instanceId());
    eng::Object::Destroy(made[0].get());
    // Destroy only marks the object until the next step, but the pool passes over the marked copy
    // at the front and returns the second.
    EXPECT_EQ(pool.GetFromPool(), made[1].get());  // pending destruction: skipped already
    engine.Step(0.02f);
    eng::Object::Destroy(made[2].get());
    engine.Step(0.02f);  // torn down
    EXPECT_FALSE(made[2]);
    // The one entry left in the queue refers to a destroyed copy, so it is dropped and a new copy
    // is made.
    SceneObject* fresh = pool.GetFromPool();
    ASSERT_TRUE(eng::IsAlive(fresh));
    EXPECT_EQ(std::find(ids.begin(), ids.end(), fresh->instanceId()), ids.end());

    pool.AddToPool(made[2].get());  // gone: nothing is queued
    EXPECT_TRUE(pool.ObjectPool().empty());

    pool.SetObjectPool({eng::Ref<SceneObject>(fresh)});
    EXPECT_EQ(pool.GetFromPool(), fresh);
}

// The fixture supplies the shipped scenes as well as Step, ActiveScene and the log used below.
class PoolSceneChangeTest : public foundation_test::ShippedScenesFixture {};

TEST_F(PoolSceneChangeTest, AfterASceneChangeThePoolMakesFreshCopies) {
    SceneObject* bullet = SceneObject::Create("Bullet");
    // The template has to outlive the scene change, because later copies are made from it. The
    // pool's parent and its two queued copies are not protected and go with the old scene.
    eng::Object::DontDestroyOnLoad(bullet);
    ProbePool pool(*bullet, 2);  // its parent lives in the boot scene
    eng::SceneManager::LoadScene(2);
    // The change of scene happens during the step, so the pool is looked at only afterwards.
    Step();
    ASSERT_EQ(ActiveScene(), "Level1");
    EXPECT_EQ(pool.Parent(), nullptr);
    SceneObject* copy = pool.GetFromPool();
    ASSERT_TRUE(eng::IsAlive(copy));
    EXPECT_TRUE(copy->activeSelf());
    // With the parent gone the new copy is placed at the top level, and no exception is logged on
    // the way.
    EXPECT_EQ(copy->transform().parent(), nullptr);
    EXPECT_EQ(log->Count(eng::LogLevel::Exception), 0u);

    eng::Object::Destroy(bullet);
    Step();
    EXPECT_THROW(pool.GetFromPool(), tev::NullReferenceException);  // no template to copy
}

// ---- state machine ----------------------------------------------------------

std::vector<std::string> calls;

// The name is a template argument, so each name makes a type of its own. The machine tells states
// apart by type, so one class with a name field would not do.
template <const char* Name>
class Recording : public tev::TevState {
public:
    // The state starts without a machine. AddState<T>() supplies it later, which the Machine()
    // check in the last test confirms.
    Recording() : TevState(nullptr) {}
    explicit Recording(tev::TevStateMachine* machine) : TevState(machine) {}
    void Enter() override { calls.push_back(std::string(Name) + ".Enter"); }
    void Exit() override { calls.push_back(std::string(Name) + ".Exit"); }
    void Update() override { calls.push_back(std::string(Name) + ".Update"); }
    tev::TevStateMachine* Machine() const { return StateMachine(); }
};
// These are named arrays because a string literal cannot be used directly as a template argument.
constexpr char kIdle[] = "Idle";
constexpr char kRun[] = "Running";
constexpr char kJump[] = "Jump";
using Idle = Recording<kIdle>;
using Running = Recording<kRun>;
using Jump = Recording<kJump>;

// Changes to Running on its first update, through the machine it was given.
class Waiting : public tev::TevState {
public:
    Waiting() : TevState(nullptr) {}
    void Enter() override {}
    void Exit() override { calls.push_back("Waiting.Exit"); }
    // This relies on the machine having set itself on the state, since the constructor passes
    // null.
    void Update() override { StateMachine()->ChangeState<Running>(); }
};

TEST(TevStateMachine, ChangesCallExitThenEnterAndUnregisteredTypesChangeNothing) {
    // The list is shared by the tests in this file, so entries from an earlier one are removed
    // first.
    calls.clear();
    tev::TevStateMachine machine;
    EXPECT_EQ(machine.CurrentState(), nullptr);
    machine.Update();  // no current state: nothing
    machine.AddState<Idle>();
    machine.AddState<Running>();
    machine.ChangeState<Jump>();  // not registered
    EXPECT_EQ(machine.CurrentState(), nullptr);
    EXPECT_TRUE(calls.empty());

    machine.ChangeState<Idle>();
    machine.Update();
    machine.ChangeState<Running>();
    machine.ChangeState<Running>();  // the current one again: Exit then Enter
    // Jump was never registered, so Running stays current. The expected list shows that it was not
    // even told to exit.
    machine.ChangeState<Jump>();
    EXPECT_NE(dynamic_cast<Running*>(machine.CurrentState()), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Enter", "Idle.Update", "Idle.Exit", "Running.Enter",
                                               "Running.Exit", "Running.Enter"}));
}

TEST(TevStateMachine, StatesMadeByTheMachineReachItAndTheFirstRegistrationStays) {
    calls.clear();
    tev::TevStateMachine machine;
    machine.AddState<Waiting>();
    machine.AddState<Running>();
    machine.ChangeState<Waiting>();
    machine.Update();  // Waiting changes to Running through its StateMachine()
    EXPECT_NE(dynamic_cast<Running*>(machine.CurrentState()), nullptr);
    EXPECT_EQ(dynamic_cast<Running*>(machine.CurrentState())->Machine(), &machine);
    // Waiting.Enter records nothing, so its Exit is the first entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"Waiting.Exit", "Running.Enter"}));

    auto first = std::make_shared<Jump>(&machine);
    auto second = std::make_shared<Jump>(&machine);
    machine.AddState(first);
    machine.AddState(second);  // a second Jump: the first stays
    machine.AddState<Jump>();  // likewise
    machine.ChangeState<Jump>();
    // Comparing addresses shows which of the Jump objects was kept. A check of the type alone
    // would pass for all three.
    EXPECT_EQ(machine.CurrentState(), first.get());
    EXPECT_THROW(machine.AddState(nullptr), tev::NullReferenceException);
}

}  // namespace
