// The fire component: set-up one second after the start, ignition, cooling,
// damage, stopping, the events, the start setters' lighting and the sound.
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/rx/scheduling.h"
#include "fire/fire_spreader.h"
#include "fire/fire_start_setters.h"
#include "tests/fire/component_fixture.h"

namespace fire_test {
namespace {

using eng::Vector3;
using tev::TevFireCreator;
using tev::TevGridInfo;

class FireComponent : public FireSceneTest {};

// A start setter that reports a fixed point.
class FixedSetter : public tev::TevFireStartPositionSetter {
public:
    Vector3 point;
    // Lives inside the component, so it can't be read once the setter is destroyed; a test that
    // destroys the fire counts through alsoCount instead.
    int executed = 0;
    int* alsoCount = nullptr;  // counts on beyond the setter's life
    void Execute() override {
        // The call is counted before the point is stored and whatever its value, so a setter whose
        // point is later rejected still shows as executed.
        ++executed;
        if (alsoCount) ++*alsoCount;
        fireStartPosition = point;
    }
};

TEST_F(FireComponent, SetsUpOneSecondAfterTheStartWithTheKeptMeshes) {
    TevFireCreator& fire = FireWithCube();
    // Four more cubes, each with one departure from the plain one: its own collider, a disabled
    // renderer, no material, an inactive object. The last two must be dropped, which leaves 3 of
    // the 5.
    eng::SceneObject* boxed = Cube("Boxed", {3, 1, 0}, &fire.transform());
    boxed->AddComponent<eng::BoxCollider>();
    eng::SceneObject* hidden = Cube("Hidden renderer", {-3, 1, 0}, &fire.transform());
    hidden->GetComponent<eng::MeshRenderer>()->SetEnabled(false);
    eng::SceneObject* bare = Cube("No material", {0, 1, 3}, &fire.transform());
    bare->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(nullptr);
    eng::SceneObject* off = Cube("Inactive", {0, 1, -3}, &fire.transform());
    off->SetActive(false);

    // Stops just short of the one-second delay. The grid is then awaited rather than expected at a
    // fixed time, because the build takes further frames after the delay.
    Seconds(0.9f);
    EXPECT_EQ(fire.Grid(), nullptr) << "nothing before one second";
    EXPECT_TRUE(fire.MeshRenderers().empty());
    ASSERT_TRUE(UntilGrid(fire));
    // Kept: the cube, the boxed cube and the one with a disabled renderer, in hierarchy order.
    ASSERT_EQ(fire.MeshRenderers().size(), 3u);
    EXPECT_EQ(fire.MeshRenderers()[0]->sceneObject().name(), "Fire Cube");
    EXPECT_EQ(fire.MeshRenderers()[1].get(), boxed->GetComponent<eng::MeshRenderer>());
    EXPECT_EQ(fire.MeshRenderers()[2].get(), hidden->GetComponent<eng::MeshRenderer>());
    // One entry per kept renderer, so neither the mesh without material nor the inactive one
    // reached the grid.
    EXPECT_EQ(fire.Grid()->MeshToNodeMapping().size(), 3u);
    // Colliders: a mesh collider where there was none, with the cube's mesh.
    auto* added = fire.MeshRenderers()[0]->sceneObject().GetComponent<eng::MeshCollider>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->sharedMesh.get(), eng::Mesh::Primitive(eng::PrimitiveType::Cube));
    // Asks for the base type, so a mesh collider wrongly added beside the box would make this 2.
    EXPECT_EQ(boxed->GetComponents<eng::Collider>().size(), 1u) << "the box collider stays the only one";
    EXPECT_EQ(bare->GetComponent<eng::Collider>(), nullptr) << "a mesh that is not kept gets nothing";
}

TEST_F(FireComponent, WithoutAnActiveMeshItLogsTheErrorAndNeverBurns) {
    eng::ScopedLogCapture log;
    TevFireCreator& fire = FireWithCube();
    // The fire's one mesh sits on its first child. The object itself is switched off, not just the
    // renderer, as a disabled renderer would still be kept.
    fire.transform().GetChild(0)->sceneObject().SetActive(false);
    Seconds(1.5f);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error,
                              "Fire creator can't find meshRenderers for grid extraction. MeshRenderer component can "
                              "be disabled but gameobjects must be active to include mesh for grid extraction."));
    EXPECT_EQ(fire.Grid(), nullptr);
    // With no grid built, these calls must return quietly: no damage is reported, and the fire
    // doesn't count as extinguished either, because it never existed.
    fire.StartFireAtWorldPosition({0, 1, 0}, 1);
    fire.CoolWorldPosition({0, 1, 0}, 10);
    fire.StopFire();
    EXPECT_EQ(fire.GetDamage({0, 1, 0}), 0.0f);
    EXPECT_FALSE(fire.IsFireExtinguished());
    EXPECT_EQ(fire.FireEffect(), nullptr);
}

TEST_F(FireComponent, ConversionToGridSpaceIsTheOffsetForAYawOnlyObject) {
    TevFireCreator& fire = FireWithCube({4, 0, -2});
    fire.transform().SetRotation(eng::Quaternion::Euler(0, 37, 0));
    const Vector3 p{5.5f, 1.25f, 0.5f};
    const Vector3 local = fire.ConvertWorldToLocalPosition(p);
    // The 37 degree yaw must drop out of the result, which is the plain difference of positions. A
    // full inverse transform would also turn x and z by the yaw, and this comparison would fail.
    const Vector3 want = p - fire.transform().position();
    EXPECT_NEAR(local.x, want.x, 1e-4f);
    EXPECT_NEAR(local.y, want.y, 1e-4f);
    EXPECT_NEAR(local.z, want.z, 1e-4f);
}

// A fire whose spreader never ticks while the test looks (a tick every 1000 s).
class QuietFire : public FireComponent {
protected:
    TevFireCreator& Ready() {
        TevFireCreator& fire = FireWithCube({1, 0, 2});
        // The interval is in milliseconds. It is set before the engine is stepped, so the long
        // interval already holds when spreading begins.
        fire.spreadInterval = 1000000;
        // GoogleTest's ASSERT macros return without a value and so can't be used in a function
        // that returns a reference. A failed start is just recorded here, which is why the tests
        // assert Grid() before they dereference it.
        EXPECT_TRUE(UntilStarted(fire));
        return fire;
    }
};

TEST_F(QuietFire, AnExtinguishHitOfStrengthOneCoolsTheCentreBy015) {
    TevFireCreator& fire = Ready();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    const int cell = SomeFlammable(g);
    fire.StartFireAtWorldPosition(WorldOf(fire, cell), 1);
    ASSERT_EQ(HitPointAt(g, cell), -25.0f);
    EXPECT_TRUE(g.IsFireStarted());
    tev::TevFireExtinguishHitEvent hit;
    hit.Position = WorldOf(fire, cell);
    hit.Strength = 1.0f;
    // The hit reaches the component through the message bus, and the cell is read straight
    // afterwards with no frame in between, so the handler has to cool the grid before Publish
    // returns.
    tev::TevMessageBus::Publish(hit);
    // At the centre the distance is 0 and nothing is lost to fall-off, so the full 0.15 arrives
    // and -25 becomes -24.85.
    EXPECT_NEAR(HitPointAt(g, cell), -25.0f + 0.15f, 1e-5f);
}

TEST_F(QuietFire, DamageFallsWithDistanceFromBurningCells) {
    TevFireCreator& fire = Ready();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    const int cell = SomeFlammable(g);
    // Written directly rather than ignited: StartFireAtWorldPosition would light neighbouring
    // cells too, and the distances below hold for a single burning cell.
    g.SetHitPointAt(cell, -10.0f);
    const Vector3 at = WorldOf(fire, cell);
    struct Case {
        Vector3 offset;
        float damage;
    };
    // The cases fit 10 * (1 - d / 5) with a floor of 0: distance 1 gives 8, 2.5 gives 5, 5 gives
    // 0, and 7 would give -4 but is held at 0.
    for (const Case& c :
         {Case{{1, 0, 0}, 8.0f}, Case{{0, 0, 2.5f}, 5.0f}, Case{{0, 5, 0}, 0.0f}, Case{{7, 0, 0}, 0.0f}})
        EXPECT_NEAR(fire.GetDamage(at + c.offset), c.damage, 1e-4f)
            << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    g.SetHitPointAt(cell, 0.0f);
    EXPECT_EQ(fire.GetDamage(at), 0.0f) << "a cell at 0 does no damage";
}

TEST_F(FireComponent, StopFirePutsEveryCellAt50AndTheNextTickReportsItOut) {
    TevFireCreator& fire = FireWithCube();
    fire.spreadInterval = 100;
    ASSERT_TRUE(UntilStarted(fire));
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    fire.StartFireAtWorldPosition(WorldOf(fire, SomeFlammable(g)), 1);
    // Some cells must be burning first, otherwise the checks for a fire that isn't out and then is
    // out would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return Burning(g) > 5; }));
    EXPECT_FALSE(fire.IsFireExtinguished());
    fire.StopFire();
    {
        // Keeps the spreader from changing cells while the loop reads them. The surrounding braces
        // release the lock before the wait below, so a tick on another thread can take it.
        std::lock_guard<std::recursive_mutex> lock(g.CellLock());
        for (float h : g.HitPoint()) ASSERT_EQ(h, 50.0f);
    }
    // StopFire changes the cells at once, but the extinguished state is worked out by a spreader
    // tick, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return fire.IsFireExtinguished(); }));
}

TEST_F(FireComponent, GridCreatedIsRaisedOnceTheFrameAfterTheSpreadStarts) {
    TevFireCreator& fire = FireWithCube();
    int raised = 0;
    long long raisedAt = 0, gridAt = 0;
    fire.OnGridCreated().Add([&] {
        ++raised;
        raisedAt = eng::Time::frameCount();
    });
    ASSERT_TRUE(WaitFor([&] {
        // Runs on each poll and keeps the first frame in which the grid was seen; 0 stands for not
        // seen yet.
        if (fire.Grid() && !gridAt) gridAt = eng::Time::frameCount();
        return raised > 0;
    }));
    // The build hands the grid over in one frame, the start runs in the
    // next, and the event follows a frame later.
    EXPECT_EQ(raisedAt, gridAt + 2);
    int late = 0;
    fire.OnGridCreated().Add([&] { ++late; });
    // Long enough for a repeated event to show up in either counter.
    Seconds(2);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(late, 0) << "a listener added after the event never hears it";
}

TEST_F(FireComponent, StartSettersLightTheFireAndAPointThatIsNotFiniteIsSkipped) {
    eng::ScopedLogCapture log;
    TevFireCreator& fire = FireWithCube();
    fire.spreadInterval = 1000000;
    auto& bad = eng::SceneObject::Create("Bad setter", &fire.transform())->AddComponent<FixedSetter>();
    // One NaN coordinate is enough. Passed on to the grid it would make the look-up throw
    // std::overflow_error, so it has to be caught before ignition. This setter is created before
    // the good one so that the skip can't be mistaken for the end of the loop.
    bad.point = {std::numeric_limits<float>::quiet_NaN(), 1, 0};
    auto& good = eng::SceneObject::Create("Good setter", &fire.transform())->AddComponent<FixedSetter>();
    good.point = {0, 2, 0};  // the top of the cube
    auto& inactive = eng::SceneObject::Create("Inactive setter", &fire.transform())->AddComponent<FixedSetter>();
    inactive.sceneObject().SetActive(false);
    ASSERT_TRUE(UntilStarted(fire));
    EXPECT_EQ(bad.executed, 1);
    EXPECT_EQ(good.executed, 1);
    EXPECT_EQ(inactive.executed, 0) << "setters on inactive objects are not called";
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "not a finite point"));
    EXPECT_GT(Burning(*fire.Grid()), 0) << "the setter after the bad one still lit the fire";
    ASSERT_NE(fire.FireAudioSource(), nullptr);
    EXPECT_TRUE(fire.FireAudioSource()->isPlaying());
    Seconds(3);
    EXPECT_EQ(good.executed, 1) << "setters run once";
}

TEST_F(FireComponent, TheStartPostedAfterABuildRunsOnlyForALiveComponent) {
    TevFireCreator& fire = FireWithCube();
    auto& setter = eng::SceneObject::Create("Setter", &fire.transform())->AddComponent<FixedSetter>();
    setter.point = {0, 2, 0};
    // Kept on the test's stack, because the setter is a child of the fire and is destroyed along
    // with it.
    int executed = 0;
    setter.alsoCount = &executed;
    std::shared_ptr<TevGridInfo> grid;
    // Destroyed in the frame in which the build hands the grid over, before
    // the posted start runs (in the next frame).
    const eng::EventToken watch = engine.AddPhaseCallback(eng::Phase::Tween, 50, [&] {
        // Once grid is set, the short circuit keeps later frames from touching fire, which is a
        // reference to a destroyed component by then.
        if (!grid && fire.Grid()) {
            // Shared ownership keeps the grid alive after its component is gone, so its cells can
            // still be inspected at the end.
            grid = fire.SharedGrid();
            eng::Object::Destroy(&fire.sceneObject());
        }
    });
    ASSERT_TRUE(WaitFor([&] { return grid != nullptr; }));
    Seconds(1);
    // The callback captures locals of this test by reference, so it has to go before they leave
    // scope.
    engine.RemovePhaseCallback(watch);
    EXPECT_EQ(executed, 0);
    EXPECT_FALSE(grid->IsFireStarted());
    EXPECT_EQ(Burning(*grid), 0);
}

TEST_F(FireComponent, TheSoundFollowsTheFireHoweverItIsLit) {
    TevFireCreator& fire = FireWithCube({0, 0, 5});
    fire.spreadInterval = 1000000;
    ASSERT_TRUE(UntilStarted(fire));
    eng::AudioSource* audio = fire.FireAudioSource();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->isPlaying()) << "no start setter: nothing plays yet";
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    const int cell = SomeFlammable(g);
    fire.StartFireAtWorldPosition(WorldOf(fire, cell), 1);
    // The sound is refreshed about once a second, so 1.5 s is certain to include an update.
    ASSERT_TRUE(FramesUntil([&] { return audio->isPlaying(); }, 1.5f)) << "the next audio update starts the sound";
    // It sits at the middle of the burning cells.
    Vector3 sum;
    int n = 0;
    for (int c : g.FlammableIndexes())
        if (HitPointAt(g, c) <= 0) {
            sum = sum + WorldOf(fire, c);
            ++n;
        }
    // The expected place is the mean of the burning cells' positions. n can't be 0 here, since the
    // chosen cell was lit above.
    EXPECT_LT(Vector3::Distance(audio->transform().position(), sum / static_cast<float>(n)), 1e-4f);
    fire.StopFire();
    ASSERT_TRUE(FramesUntil([&] { return !audio->isPlaying(); }, 1.5f)) << "cooled: the sound stops";
    // Lights the same cell again to show that stopping isn't final: the sound follows the cells at
    // each update.
    fire.StartFireAtWorldPosition(WorldOf(fire, cell), 1);
    EXPECT_TRUE(FramesUntil([&] { return audio->isPlaying(); }, 1.5f)) << "lit again: it plays again";
}

// Each load of a fire scene made a burn material copy per kept mesh that
// nothing destroyed: a hundred loads kept a hundred sets alive.
TEST_F(FireComponent, ReloadingTheFireSceneLeavesNoBurnCopyOfAnEarlierLoad) {
    engine.SetBuildScenes({"Scenes/FireDemo.json"});
    // These references don't keep a material alive. They turn false once the material is
    // destroyed, and that is what the next pass checks.
    std::vector<eng::Ref<eng::Material>> earlier;
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
        auto* fire = eng::Object::FindObjectOfType<TevFireCreator>();
        ASSERT_NE(fire, nullptr);
        ASSERT_TRUE(UntilGrid(*fire));
        // Checked after the new scene has built its grid, so the earlier scene is gone by then. On
        // the first pass the list is empty.
        for (const eng::Ref<eng::Material>& copy : earlier) EXPECT_FALSE(copy) << "a copy of an earlier load lives on";
        earlier.clear();
        for (const eng::Ref<eng::MeshRenderer>& renderer : fire->MeshRenderers()) {
            ASSERT_TRUE(renderer);
            // A burn copy is recognised by its _BurnAmount property, which the plain materials
            // lack.
            for (const eng::Ref<eng::Material>& m : renderer->sharedMaterials())
                if (m && m->HasProperty("_BurnAmount")) earlier.push_back(m);
        }
        // Guards against an empty pass: if no copies were collected, the check at the next load
        // would succeed with nothing to look at.
        EXPECT_GE(earlier.size(), fire->MeshRenderers().size()) << "each kept mesh burns";
    }
}

TEST_F(FireComponent, TheDemoSceneLoadsAndBurns) {
    engine.SetBuildScenes({"Scenes/FireDemo.json"});
    ASSERT_TRUE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
    auto* fire = eng::Object::FindObjectOfType<TevFireCreator>();
    ASSERT_NE(fire, nullptr);
    ASSERT_TRUE(UntilStarted(*fire));
    EXPECT_EQ(fire->MeshRenderers().size(), 4u);
    // The test lights nothing itself, so any burning cell comes from the setter stored in the
    // scene.
    EXPECT_GT(Burning(*fire->Grid()), 0) << "the start setter lit it";
    ASSERT_NE(fire->FireAudioSource(), nullptr);
    EXPECT_TRUE(fire->FireAudioSource()->isPlaying());
}

}  // namespace
}  // namespace fire_test
