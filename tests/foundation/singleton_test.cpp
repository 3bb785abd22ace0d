// The singleton bases: lookups (found, inactive, created and named), the
// shutdown warning, duplicates of a global singleton, errors of the first
// computation, scene singletons across "scenes", data-asset singletons and
// Construct's collaborator list.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "foundation/asset_singleton.h"
#include "foundation/singleton.h"

namespace fixtures {

// Exercises the singleton bases on a live engine, using small fixture services whose counters and
// exposed flags make otherwise hidden steps visible. An added component runs OnCreated when its
// object is active, while initialising waits for the first Instance read, which finds or makes the
// object and keeps the outcome. What that read yields depends on what came before it, so the order
// of creating, destroying, stepping and reading matters in these tests. Destroy only marks an
// object, and a following Step carries it out. The held state belongs to the engine run, so each
// test starts afresh.
class IFakeService : public virtual tev::ITevInitializable,
                     public virtual tev::ITevNamable,
                     public virtual tev::ITevConstructible {
public:
    virtual int Answer() const = 0;
};

// A global singleton seen through an interface.
class FakeGlobal : public tev::TevGlobalSingletonBase<IFakeService, FakeGlobal>, public virtual IFakeService {
public:
    int initializeCount = 0;
    int createdCount = 0;
    // Counts, then forwards, because the base's Initialize is what sets the initialised state.
    void Initialize() override {
        ++initializeCount;
        TevGlobalSingletonBase::Initialize();
    }
    // An empty list leaves peer as it was, while a null entry clears it. The check comes first
    // because DepAs throws for an index past the end.
    void Construct(const tev::TevDeps& deps) override {
        if (!deps.empty()) peer = tev::DepAs<IFakeService>(deps, 0);
    }
    int Answer() const override { return 42; }
    static bool ShuttingDown() { return IsShuttingDown(); }
    IFakeService* peer = nullptr;

protected:
    // Counted before the base runs, since the base may find that this is a duplicate and destroy
    // the object.
    void OnCreated() override {
        ++createdCount;
        TevGlobalSingletonBase::OnCreated();
    }
};

// A global singleton whose Name is set before the lookup names its object.
class NamedGlobal : public tev::TevGlobalSingletonBase<NamedGlobal> {
public:
    // The constructor runs before the lookup names the new object, so the name is there in time.
    NamedGlobal() { SetName("Custom Name"); }
};

// Counts the setter calls that Initialize makes.
class SetterGlobal : public tev::TevGlobalSingletonBase<SetterGlobal> {
public:
    std::vector<bool> setterCalls;

protected:
    // Records the value and still forwards it, so IsInitialized works as usual.
    void SetIsInitialized(bool value) override {
        setterCalls.push_back(value);
        TevGlobalSingletonBase::SetIsInitialized(value);
    }
};

// Lives outside the class because a failed first read hands the test no instance to inspect.
int g_failingInitializeCalls = 0;
class FailingGlobal : public tev::TevGlobalSingletonBase<FailingGlobal> {
public:
    void Initialize() override {
        ++g_failingInitializeCalls;
        throw std::runtime_error("initialise failed");
    }
};

class FakeScene : public tev::TevSceneSingletonBase<FakeScene> {
public:
    static bool ShuttingDown() { return IsShuttingDown(); }
};

// A component that does not implement IFakeService, used to make a Construct entry fail its cast.
class NotAService : public eng::Component {};

// Data-asset singletons.
class LoadedAsset : public tev::TevLoadedCustomAssetSingletonBase<LoadedAsset> {};
class ResourcesAsset : public tev::TevResourcesCustomAssetSingletonBase<ResourcesAsset> {
public:
    // Opens the base's path setter to the tests. The path must be set before the first Instance
    // read, which does the lookup.
    static void LookIn(std::string path) { SetInstanceLookupPath(std::move(path)); }
};

}  // namespace fixtures

// Lets the asset file written further down name this class by its type string.
ENG_REGISTER_ASSET(fixtures::ResourcesAsset, "FixtureResourcesAsset");

namespace {

using fixtures::FakeGlobal;
using fixtures::FakeScene;

// The warning carries the qualified type name, whereas a created object is named with the bare
// class name.
constexpr const char* kFakeGlobalWarning = "[fixtures::FakeGlobal] Instance is already destroyed. Returning null.";

class SingletonTest : public ::testing::Test {
protected:
    // Declared before the engine, so it captures from the engine's construction until after its
    // destruction.
    eng::ScopedLogCapture log;
    eng::Engine engine;

    // IFakeService is a virtual base of FakeGlobal, and the language forbids a static_cast down
    // from one.
    static FakeGlobal* Concrete(fixtures::IFakeService* s) { return dynamic_cast<FakeGlobal*>(s); }
    int CountObjectsNamed(const std::string& name) {
        int n = 0;
        for (eng::SceneObject* o : engine.CollectObjects(true))
            if (o->name() == name) ++n;
        return n;
    }
};

TEST_F(SingletonTest, GlobalWithoutObjectCreatesNamedSurvivingInitialisedObjectOnce) {
    fixtures::IFakeService* service = FakeGlobal::Instance();
    ASSERT_NE(service, nullptr);
    FakeGlobal* concrete = Concrete(service);
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->sceneObject().name(), "FakeGlobal");
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_EQ(concrete->initializeCount, 1);
    EXPECT_EQ(concrete->createdCount, 1);  // OnCreated ran during the addition, before naming
    EXPECT_EQ(concrete->sceneObject().scene(), engine.survivors());
    EXPECT_EQ(service->Answer(), 42);

    // The second read returns the held instance, so no second object appears.
    EXPECT_EQ(FakeGlobal::Instance(), service);
    EXPECT_EQ(CountObjectsNamed("FakeGlobal"), 1);
    EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0u);
}

TEST_F(SingletonTest, CreatedObjectTakesTheServiceNameWhenSet) {
    fixtures::NamedGlobal* named = fixtures::NamedGlobal::Instance();
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->sceneObject().name(), "Custom Name");
}

TEST_F(SingletonTest, GlobalFoundInSceneIsInitialisedOnceAndReturned) {
    eng::SceneObject* o = eng::SceneObject::Create("Services");
    FakeGlobal& placed = o->AddComponent<FakeGlobal>();
    // The component is active and OnCreated has run, yet initialising waits for the first Instance
    // read.
    EXPECT_FALSE(placed.IsInitialized());
    EXPECT_EQ(Concrete(FakeGlobal::Instance()), &placed);
    EXPECT_EQ(Concrete(FakeGlobal::Instance()), &placed);
    EXPECT_EQ(placed.initializeCount, 1);
    EXPECT_EQ(o->name(), "Services");
    EXPECT_EQ(CountObjectsNamed("FakeGlobal"), 0);
}

TEST_F(SingletonTest, InactiveObjectIsFoundAndInitialisedButNotMarkedToSurvive) {
    eng::SceneObject* o = eng::SceneObject::Create("Sleeping");
    o->SetActive(false);
    FakeGlobal& placed = o->AddComponent<FakeGlobal>();
    EXPECT_EQ(Concrete(FakeGlobal::Instance()), &placed);
    EXPECT_TRUE(placed.IsInitialized());
    // Initialising does not depend on activation: the lookup did it while OnCreated had yet to
    // run. Moving to the survivors is OnCreated's part, so the object is still in its own scene.
    EXPECT_EQ(placed.createdCount, 0);
    EXPECT_NE(o->scene(), engine.survivors());

    // Its first activation runs OnCreated, which sees itself as the Instance.
    o->SetActive(true);
    EXPECT_EQ(placed.createdCount, 1);
    EXPECT_EQ(o->scene(), engine.survivors());
    EXPECT_TRUE(eng::IsAlive(o));
}

TEST_F(SingletonTest, TwoObjectsWokenBeforeTheFirstReadBothSurviveAndTheFirstIsReturned) {
    eng::SceneObject* a = eng::SceneObject::Create("A");
    FakeGlobal& first = a->AddComponent<FakeGlobal>();
    eng::SceneObject* b = eng::SceneObject::Create("B");
    FakeGlobal& second = b->AddComponent<FakeGlobal>();
    // No instance has been computed when the two wake, so neither can tell that it is a duplicate
    // and both move to the survivors.
    EXPECT_EQ(a->scene(), engine.survivors());
    EXPECT_EQ(b->scene(), engine.survivors());

    EXPECT_EQ(Concrete(FakeGlobal::Instance()), &first);
    EXPECT_TRUE(first.IsInitialized());
    EXPECT_FALSE(second.IsInitialized());
    engine.Step(0.02f);
    EXPECT_TRUE(eng::IsAlive(b));
}

TEST_F(SingletonTest, DuplicateWakingAfterTheInstanceDestroysItsOwnObjectAndSetsTheFlag) {
    // Reading first is what separates this from the test above: the instance is fixed before the
    // duplicate wakes.
    fixtures::IFakeService* service = FakeGlobal::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(FakeGlobal::ShuttingDown());

    eng::SceneObject* dup = eng::SceneObject::Create("Duplicate");
    eng::SceneObject* child = eng::SceneObject::Create("Child", &dup->transform());
    child->AddComponent<FakeGlobal>();
    // These references turn false once their target is destroyed, where raw pointers would dangle.
    eng::Ref<eng::SceneObject> childRef(child);
    eng::Ref<eng::SceneObject> parentRef(dup);
    engine.Step(0.02f);

    EXPECT_FALSE(childRef);  // the component's own object goes
    EXPECT_TRUE(parentRef);  // its parent stays
    EXPECT_TRUE(FakeGlobal::ShuttingDown());
    EXPECT_EQ(FakeGlobal::Instance(), service);
    // The flag is set, but the held instance is alive and returned directly, so the warning path
    // is not reached.
    EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0u);
}

TEST_F(SingletonTest, FirstReadAfterTeardownWarnsAndYieldsNothingForTheRestOfTheRun) {
    eng::SceneObject* o = eng::SceneObject::Create("Doomed");
    // Instance is deliberately not read here. The object comes and goes first, and its teardown
    // sets the flag.
    o->AddComponent<FakeGlobal>();
    eng::Object::Destroy(o);
    engine.Step(0.02f);
    ASSERT_TRUE(FakeGlobal::ShuttingDown());

    EXPECT_EQ(FakeGlobal::Instance(), nullptr);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, kFakeGlobalWarning));
    const auto warnings = log->entries();
    ASSERT_EQ(log->Count(eng::LogLevel::Warning), 1u);
    for (const auto& e : warnings) {
        if (e.level == eng::LogLevel::Warning) {
            EXPECT_EQ(e.message, kFakeGlobalWarning);
        }
    }

    // Nothing is created, also not later; the computed nothing stays.
    EXPECT_EQ(FakeGlobal::Instance(), nullptr);
    EXPECT_EQ(CountObjectsNamed("FakeGlobal"), 0);
    // A usable component now exists, but the first read's empty result is kept and no new lookup
    // takes place. The warning count below stays at 1 for the same reason.
    eng::SceneObject::Create("Later")->AddComponent<FakeGlobal>();
    EXPECT_EQ(FakeGlobal::Instance(), nullptr);
    EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1u);
}

TEST_F(SingletonTest, QuittingWithoutAnyObjectSetsNoFlagAndAReadStillCreates) {
    engine.Shutdown();
    EXPECT_FALSE(FakeGlobal::ShuttingDown());
    // The flag is set by the component's own callbacks, and no component existed at shutdown, so
    // the read goes on to create one.
    EXPECT_NE(FakeGlobal::Instance(), nullptr);
}

TEST_F(SingletonTest, QuittingSetsTheFlagOfTypesWithAnObject) {
    eng::SceneObject::Create("Svc")->AddComponent<FakeGlobal>();
    // Shutdown reaches the live component and sets the flag without destroying its object. An
    // existing object is looked for before the flag is consulted.
    engine.Shutdown();
    EXPECT_TRUE(FakeGlobal::ShuttingDown());
    // The object still exists, so the lookup finds it.
    EXPECT_NE(FakeGlobal::Instance(), nullptr);
}

TEST_F(SingletonTest, GlobalInstanceReadsAsNoneOnceItsObjectIsTornDown) {
    fixtures::IFakeService* service = FakeGlobal::Instance();
    ASSERT_NE(service, nullptr);
    eng::Object::Destroy(&Concrete(service)->sceneObject());
    engine.Step(0.02f);
    // The held pointer is checked for life at each read, so a destroyed instance comes back as
    // null rather than dangling.
    EXPECT_EQ(FakeGlobal::Instance(), nullptr);
    EXPECT_EQ(CountObjectsNamed("FakeGlobal"), 0);  // not looked up again
}

TEST_F(SingletonTest, InitializeGoesThroughTheOverridableSetter) {
    fixtures::SetterGlobal* s = fixtures::SetterGlobal::Instance();
    ASSERT_NE(s, nullptr);
    // Exactly one call with true: Initialize goes through the virtual setter once instead of
    // writing the state directly.
    EXPECT_EQ(s->setterCalls, std::vector<bool>{true});
    EXPECT_TRUE(s->IsInitialized());
}

TEST_F(SingletonTest, AnErrorOfTheFirstComputationIsRaisedByEveryRead) {
    fixtures::g_failingInitializeCalls = 0;
    EXPECT_THROW(fixtures::FailingGlobal::Instance(), std::runtime_error);
    // The second read raises the stored error. The count of 1 below shows that Initialize is not
    // tried again.
    EXPECT_THROW(fixtures::FailingGlobal::Instance(), std::runtime_error);
    EXPECT_EQ(fixtures::g_failingInitializeCalls, 1);
}

TEST_F(SingletonTest, StateBelongsToTheEngineRun) {
    eng::SceneObject* o = eng::SceneObject::Create("Doomed");
    o->AddComponent<FakeGlobal>();
    eng::Object::Destroy(o);
    engine.Step(0.02f);
    ASSERT_TRUE(FakeGlobal::ShuttingDown());
    {
        // Opened while the first engine still exists. The new run has a clear flag and computes
        // its own instance, whatever happened in the outer one.
        eng::Engine second;
        EXPECT_FALSE(FakeGlobal::ShuttingDown());
        EXPECT_NE(FakeGlobal::Instance(), nullptr);
    }
}

TEST_F(SingletonTest, SceneSingletonIsHeldLooksAgainAfterItsObjectGoesAndNeverCreatesAfterShutdown) {
    // None anywhere, flag clear: created.
    FakeScene* created = FakeScene::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->sceneObject().name(), "FakeScene");
    EXPECT_NE(created->sceneObject().scene(), engine.survivors());  // lives with its scene
    EXPECT_EQ(FakeScene::Instance(), created);

    // Its "scene" goes: the flag is set.
    eng::Object::Destroy(&created->sceneObject());
    engine.Step(0.02f);
    EXPECT_TRUE(FakeScene::ShuttingDown());

    // A later "scene" holding one: found.
    eng::SceneObject* next = eng::SceneObject::Create("NextScene");
    FakeScene& placed = next->AddComponent<FakeScene>();
    // The flag set by the earlier teardown does not block this. A scene singleton searches again
    // once its held object is gone, and the flag matters only when the search finds nothing.
    EXPECT_EQ(FakeScene::Instance(), &placed);
    EXPECT_TRUE(placed.IsInitialized());

    // A "scene" without one: the warning, nothing, and no object made.
    eng::Object::Destroy(next);
    engine.Step(0.02f);
    // Nothing is found and the flag is set, so the read warns and returns null instead of creating
    // an object as the first read did.
    EXPECT_EQ(FakeScene::Instance(), nullptr);
    EXPECT_TRUE(
        log->Contains(eng::LogLevel::Warning, "[fixtures::FakeScene] Instance is already destroyed. Returning null."));
    EXPECT_EQ(CountObjectsNamed("FakeScene"), 0);
}

TEST_F(SingletonTest, SceneSingletonSkipsAnObjectWhoseDestructionIsPending) {
    eng::SceneObject* dying = eng::SceneObject::Create("Dying");
    dying->AddComponent<FakeScene>();
    eng::SceneObject* alive = eng::SceneObject::Create("Alive");
    FakeScene& keeper = alive->AddComponent<FakeScene>();
    // No Step follows, so the marked object still exists during the lookup. It was created first
    // and would be the likely match if pending destruction were ignored.
    eng::Object::Destroy(dying);
    EXPECT_EQ(FakeScene::Instance(), &keeper);
}

TEST_F(SingletonTest, LoadedAssetSingletonFindsAMadeAssetOrMakesOneWithoutInitialising) {
    {
        // A nested run keeps this asset apart: when the block ends the outer engine is current
        // again, and it holds no such asset.
        eng::Engine run;
        fixtures::LoadedAsset* made = run.CreateAsset<fixtures::LoadedAsset>();
        EXPECT_EQ(fixtures::LoadedAsset::Instance(), made);
        // Being found does not initialise this kind of asset, and neither does being made, as the
        // part after the block checks.
        EXPECT_FALSE(made->IsInitialized());
    }
    fixtures::LoadedAsset* fresh = fixtures::LoadedAsset::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsInitialized());
    EXPECT_EQ(fixtures::LoadedAsset::Instance(), fresh);
}

TEST_F(SingletonTest, ResourcesAssetSingletonMakesAndInitialisesWhenNoAssetIsFound) {
    fixtures::ResourcesAsset::LookIn("Nowhere");
    fixtures::ResourcesAsset* made = fixtures::ResourcesAsset::Instance();
    ASSERT_NE(made, nullptr);
    // Here the made asset is initialised, unlike the loaded kind. The next test shows that a found
    // one is not.
    EXPECT_TRUE(made->IsInitialized());
}

// Uses no fixture, because the engine needs its assets directory set in the configuration before
// it is constructed.
TEST(ResourcesAssetSingleton, AFoundAssetIsReturnedWithoutInitialising) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("foundation-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Resources" / "Settings");
    std::ofstream(dir / "Resources" / "Settings" / "Main.json") << R"({"type": "FixtureResourcesAsset", "fields": {}})";
    {
        eng::EngineConfig config;
        config.assetsDir = dir;
        eng::Engine engine(config);
        fixtures::ResourcesAsset::LookIn("Settings");
        fixtures::ResourcesAsset* found = fixtures::ResourcesAsset::Instance();
        ASSERT_NE(found, nullptr);
        // The path is relative to Resources and has no file extension.
        EXPECT_EQ(eng::Resources::PathOf(*found), "Settings/Main");
        EXPECT_FALSE(found->IsInitialized());
    }
    // Comes after the block, so the engine that read the files is gone before they are deleted.
    std::filesystem::remove_all(dir);
}

// ---- Construct ----------------------------------------------------------------

TEST_F(SingletonTest, ConstructConvertsEachEntryAndRejectsAnEntryOfAnotherKind) {
    eng::SceneObject* o = eng::SceneObject::Create("Svc");
    FakeGlobal& a = o->AddComponent<FakeGlobal>();
    FakeGlobal& b = eng::SceneObject::Create("Peer")->AddComponent<FakeGlobal>();
    fixtures::NotAService& stranger = o->AddComponent<fixtures::NotAService>();

    fixtures::IFakeService* asInterface = &b;
    // The entry is given as an interface pointer and must come back as the same object.
    a.Construct({asInterface});
    EXPECT_EQ(a.peer, &b);

    a.Construct({});  // an empty list is valid
    a.Construct({nullptr});
    EXPECT_EQ(a.peer, nullptr);

    try {
        // The stranger shares an object with a valid service, but the cast looks at the entry
        // itself and does not search its neighbours.
        a.Construct({&stranger});
        // Without this line a Construct that threw nothing would pass unnoticed.
        FAIL() << "expected an invalid cast";
    } catch (const tev::InvalidCastException& e) {
        EXPECT_STREQ(e.what(),
                     "Unable to cast object of type 'fixtures::NotAService' to type 'fixtures::IFakeService'.");
    }
    // The list has one entry, so index 1 is the first one out of range.
    EXPECT_THROW(tev::DepAs<fixtures::IFakeService>({&b}, 1), tev::IndexOutOfRangeException);
    // The reverse direction: an entry held as the interface is converted to the component type,
    // which IFakeService does not derive from.
    EXPECT_EQ(tev::DepAs<eng::Component>({eng::Ref<fixtures::IFakeService>(&b)}, 0), &b);
}

TEST_F(SingletonTest, OneServiceSatisfiesBothContractPaths) {
    FakeGlobal& s = eng::SceneObject::Create("Svc")->AddComponent<FakeGlobal>();
    // FakeGlobal reaches this contract through both its base class and IFakeService. Virtual
    // inheritance merges the two into one subobject. Without it this conversion would be
    // ambiguous, and a state set through one path could be missed through the other.
    tev::ITevInitializable& viaBase = s;
    fixtures::IFakeService& viaInterface = s;
    viaInterface.Initialize();
    EXPECT_TRUE(viaBase.IsInitialized());
    viaInterface.SetName("Renamed");
    EXPECT_EQ(static_cast<tev::ITevNamable&>(s).Name(), "Renamed");
}

}  // namespace
