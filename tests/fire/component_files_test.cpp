// Where the fire component keeps its grid: read or built and written, with
// each dataPath; one file per fire component; a write that fails.
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "fire/grid_files.h"
#include "tests/fire/component_fixture.h"

namespace fire_test {
namespace {

using tev::TevAppDataPath;
using tev::TevFireCreator;

// A run of the engine over the given assets and data folder with one fire
// component on cubes (one at (0, 1, 0) unless told); `Start` sets it up.
struct FireRun {
    // Leaves the scene loaded and the component added, but runs no frame. Set-up happens in the
    // frames that `Start` runs, so a test can still move `fire` or change its fields in between.
    // Each run builds its own engine and log, and only the files in `assets` and `data` pass from
    // one run to the next.
    FireRun(const fs::path& assets, const fs::path& data, TevAppDataPath place, const std::string& sceneName,
            const std::vector<eng::Vector3>& cubes = {{0, 1, 0}})
        : engine(FireConfig(assets, data)) {
        eng::InstallDataModule(engine);
        engine.SetBuildScenes({"Scenes/" + sceneName + ".json"});
        // An empty scene of that name, so the grid file is named after it.
        fs::create_directories(assets / "Scenes");
        // A scene file that is already there is kept, so a second run over the same assets loads
        // the same scene under the same name.
        if (!fs::exists(assets / "Scenes" / (sceneName + ".json")))
            std::ofstream(assets / "Scenes" / (sceneName + ".json")) << R"({"objects": []})";
        EXPECT_TRUE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
        eng::SceneObject* root = eng::SceneObject::Create("Fire");
        eng::Material* m = engine.CreateAsset<eng::Material>();
        for (const eng::Vector3& at : cubes) {
            eng::SceneObject* cube = eng::SceneObject::Create("Cube", &root->transform());
            cube->transform().SetPosition(at);
            cube->AddComponent<eng::MeshFilter>().SetSharedMesh(eng::Mesh::Primitive(eng::PrimitiveType::Cube));
            cube->AddComponent<eng::MeshRenderer>().SetSharedMaterial(m);
        }
        fire = &root->AddComponent<TevFireCreator>();
        fire->dataPath = place;
        fire->spreadInterval = 1000000;
    }
    // Waits in real time, up to the 20 s of `StepUntil`, because the grid is built on another
    // thread. It returns false on a timeout, when `Grid()` is still null, so tests assert it
    // before they use the grid.
    bool Start() {
        return StepUntil(engine, [this] { return fire->Grid() != nullptr; });
    }
    // `Built` and `Read` tell the two ways to a grid apart by the wording of the component's Info
    // messages. Rewording those messages breaks these tests. The log belongs to one run, so a
    // message from an earlier run cannot match.
    bool Built() { return log->Contains(eng::LogLevel::Info, "built and written"); }
    bool Read() { return log->Contains(eng::LogLevel::Info, "read from"); }

    // Declared before `engine` on purpose: members are constructed in this order and destroyed in
    // reverse, so the capture covers everything the engine logs from its construction to its
    // teardown.
    eng::ScopedLogCapture log;
    eng::Engine engine;
    // Not owned here: the component lives in the engine's scene, so the pointer must not be used
    // once the run is gone.
    TevFireCreator* fire = nullptr;
};

// An assets folder of its own (the fire system's resources linked in), so
// that a test can author grid files in its resources.
struct OwnAssets {
    // Removes the whole tree when the object goes, so an `OwnAssets` must be declared before the
    // runs that use it and so outlive them.
    TempFolder folder;
    fs::path assets() const { return folder.path() / "assets"; }
    OwnAssets() {
        fs::create_directories(assets() / "Resources");
        // The link needs its parent folder, made in the step before. When the temporary folder is
        // deleted, `remove_all` removes the link itself and does not follow it, so the
        // repository's assets stay.
        fs::create_directory_symlink(SourceAssets() / "Resources" / "FireSystem",
                                     assets() / "Resources" / "FireSystem");
    }
};

TEST(FireGridFiles, TheFirstRunBuildsAndWritesTheNextReadsWithEachDataPath) {
    for (TevAppDataPath place :
         {TevAppDataPath::Resources, TevAppDataPath::PersistentDataPath, TevAppDataPath::Default}) {
        SCOPED_TRACE(static_cast<int>(place));
        // New folders for each place. With shared ones, the grid written for the first place would
        // be found by the next, and its first run would read instead of build.
        OwnAssets own;
        TempFolder data;
        // The same path is expected for all three values of `place`, since a built grid goes to
        // the data folder in each case.
        const fs::path file = data.path() / "Data" / "GridInfos" / "Level3.json";
        {
            // The inner block ends this run, engine included, before the second one starts, so the
            // second can only get its grid from the file.
            FireRun first(own.assets(), data.path(), place, "Level3");
            ASSERT_TRUE(first.Start());
            EXPECT_TRUE(first.Built());
            EXPECT_FALSE(first.Read());
            EXPECT_EQ(first.fire->GridFileName(), "Level3");
        }
        // Built grids go to the data folder (never into the resources).
        ASSERT_TRUE(fs::exists(file));
        EXPECT_FALSE(fs::exists(own.assets() / "Resources" / "Data"));
        {
            FireRun second(own.assets(), data.path(), place, "Level3");
            ASSERT_TRUE(second.Start());
            EXPECT_TRUE(second.Read());
            EXPECT_FALSE(second.Built()) << "nothing is built when the file is there";
            // The grid that was read must be anchored at the component's current position, as its
            // cells are stored relative to it.
            EXPECT_EQ(second.fire->Grid()->ReferencePoint(), second.fire->transform().position());
        }
    }
}

TEST(FireGridFiles, AnAuthoredResourcesGridIsReadFirst) {
    OwnAssets own;
    TempFolder data;
    {
        // This run only serves to produce a valid grid file for exactly this scene, which is then
        // copied into the resources.
        FireRun build(own.assets(), data.path(), TevAppDataPath::PersistentDataPath, "Level3");
        ASSERT_TRUE(build.Start());
    }
    // Author that grid in the resources, and leave a broken file in the data folder.
    fs::create_directories(own.assets() / "Resources" / "Data" / "GridInfos");
    fs::copy_file(data.path() / "Data" / "GridInfos" / "Level3.json",
                  own.assets() / "Resources" / "Data" / "GridInfos" / "Level3.json");
    // The broken file is a tripwire: if the component opened it, an Error would be logged, as the
    // next test shows. The count of zero errors below therefore proves that the search stopped at
    // the resources.
    std::ofstream(data.path() / "Data" / "GridInfos" / "Level3.json", std::ios::trunc) << "{broken";
    FireRun run(own.assets(), data.path(), TevAppDataPath::Resources, "Level3");
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Info, "Resources/Data/GridInfos/Level3.json"));
    EXPECT_FALSE(run.Built());
    EXPECT_EQ(run.log->Count(eng::LogLevel::Error), 0u) << "the data folder was not looked at";
}

TEST(FireGridFiles, ABrokenGridFileIsReportedAndTheGridBuiltAgain) {
    OwnAssets own;
    TempFolder data;
    fs::create_directories(data.path() / "Data" / "GridInfos");
    // This is well-formed JSON with a wrong type (text where a length belongs), so it is the
    // reading of the members that fails, not the parsing.
    std::ofstream(data.path() / "Data" / "GridInfos" / "Level3.json") << R"({"XLength": "many"})";
    FireRun run(own.assets(), data.path(), TevAppDataPath::Resources, "Level3");
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Error, "Level3.json"));
    EXPECT_TRUE(run.Built());
    // Reads the file from disk again, apart from the component, to show that the rebuild was also
    // saved and not just kept in memory.
    EXPECT_NE(tev::TevGridInfoJsonReader(std::make_shared<tev::TevPersistentGridInfoJsonFileInfo>("Level3")).Read(),
              nullptr)
        << "the rebuilt grid replaced the broken file";
}

TEST(FireGridFiles, ABrokenAuthoredGridFallsBackToTheOneBuiltBefore) {
    OwnAssets own;
    TempFolder data;
    {
        FireRun build(own.assets(), data.path(), TevAppDataPath::Resources, "Level3");
        ASSERT_TRUE(build.Start());
        // A precondition for the rest: without this file in the data folder, the later run would
        // have nothing to fall back to and would build.
        ASSERT_TRUE(build.Built());
    }
    fs::create_directories(own.assets() / "Resources" / "Data" / "GridInfos");
    std::ofstream(own.assets() / "Resources" / "Data" / "GridInfos" / "Level3.json") << "[1, 2";
    FireRun run(own.assets(), data.path(), TevAppDataPath::Resources, "Level3");
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Error, "Resources/Data/GridInfos/Level3.json"));
    // The full path is compared because the authored file ends in the same
    // "Data/GridInfos/Level3.json"; the shorter text would match either one.
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Info, (data.path() / "Data" / "GridInfos" / "Level3.json").string()));
    EXPECT_TRUE(run.Read());
    EXPECT_FALSE(run.Built());
}

TEST(FireGridFiles, AGridThatCannotBeWrittenStillBurns) {
    OwnAssets own;
    TempFolder data;
    // "Data" is a file, so the grid folder cannot be made.
    std::ofstream(data.path() / "Data") << "in the way";
    FireRun run(own.assets(), data.path(), TevAppDataPath::Resources, "Level3");
    ASSERT_TRUE(run.Start());
    // Two errors are expected: one for the failed write, and one saying that the component carries
    // on with the grid it holds in memory.
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Error, "cannot be written"));
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Error, "the fire burns with the grid built now"));
    for (int i = 0; i < 10; ++i) run.engine.Step(0.02f);
    const tev::TevGridInfo& g = *run.fire->Grid();
    // Cached cell positions are relative to the component, so its position is added to get the
    // world point. The damage check below asks at the same point, the cell that was just lit.
    run.fire->StartFireAtWorldPosition(run.fire->transform().position() +
                                           g.GetCachedPositionAt(g.FlammableIndexes()[0]),
                                       1);
    EXPECT_TRUE(g.IsFireStarted());
    EXPECT_GT(run.fire->GetDamage(run.fire->transform().position() + g.GetCachedPositionAt(g.FlammableIndexes()[0])),
              0.0f);
}

// A grid file is taken only for the meshes it was built from, where they
// were; for any other scene it is built again and written over.
TEST(FireGridFiles, AGridFileFitsOnlyTheMeshesItWasBuiltFrom) {
    using Cubes = std::vector<eng::Vector3>;
    // The reference layout each case is compared with: two unit cubes 3 apart along x.
    const Cubes built{{0, 1, 0}, {3, 1, 0}};
    struct Case {
        const char* name;
        Cubes now;
        eng::Vector3 shift;  // where the fire component is (its cubes move with it)
        bool read;
    };
    // The cases rule out simpler checks. The added cube at x = 1.5 lies between the others, so the
    // outer box stays the same and only the count tells (3 against 2). The swapped pair keeps both
    // box and count, so each mesh must be compared with its own cells. The shift of 0.2 is less
    // than a cell, so comparing whole cells would not be enough.
    const Case cases[] = {
        {"the same meshes", built, {}, true},
        {"the whole fire moved", built, {10, 0, 5}, true},  // grid space is relative to the component
        {"a mesh moved", {{0, 1, 0}, {3, 1, 2}}, {}, false},
        {"a mesh moved less than a cell", {{0, 1, 0}, {3.2f, 1, 0}}, {}, false},
        {"two meshes swapped places", {{3, 1, 0}, {0, 1, 0}}, {}, false},  // the same box, the same count
        {"a mesh added", {{0, 1, 0}, {3, 1, 0}, {1.5f, 1, 0}}, {}, false},
        {"a mesh removed", {{0, 1, 0}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnAssets own;
        TempFolder data;
        {
            FireRun first(own.assets(), data.path(), TevAppDataPath::Resources, "Level3", built);
            ASSERT_TRUE(first.Start());
            ASSERT_TRUE(first.Built());
        }
        {
            FireRun run(own.assets(), data.path(), TevAppDataPath::Resources, "Level3", c.now);
            // Has to come before `Start`, so that set-up sees the final place. The cubes are
            // children and move along: with (10, 0, 5) they stand at (10, 1, 5) and (13, 1, 5),
            // still (0, 1, 0) and (3, 1, 0) from the component, and the file fits.
            run.fire->transform().SetPosition(c.shift);
            ASSERT_TRUE(run.Start());
            const std::string file = (data.path() / "Data" / "GridInfos" / "Level3.json").string();
            // Exactly one of the two must hold: a file that fits is read and nothing is built, and
            // one that does not fit is built again and not reported as read.
            EXPECT_EQ(run.Read(), c.read);
            EXPECT_EQ(run.Built(), !c.read);
            // The message is checked in two pieces, before and after the brackets, because the
            // reason given inside them differs from case to case.
            EXPECT_EQ(run.log->Contains(eng::LogLevel::Warning,
                                        "Fire grid file " + file + " does not fit the scene's meshes ("),
                      !c.read);
            EXPECT_EQ(run.log->Contains(eng::LogLevel::Warning, "); built again"), !c.read);
            // One entry per cube in the scene as it is now: 3 for the added mesh, 1 for the
            // removed one, 2 otherwise.
            EXPECT_EQ(run.fire->Grid()->MeshToNodeMapping().size(), c.now.size());
        }
        // What was built again was written over the file: the next run reads it.
        FireRun next(own.assets(), data.path(), TevAppDataPath::Resources, "Level3", c.now);
        // Each run creates its component anew at the origin, so the shift has to be applied again
        // for the file to be tried under the same conditions.
        next.fire->transform().SetPosition(c.shift);
        ASSERT_TRUE(next.Start());
        EXPECT_TRUE(next.Read());
        EXPECT_FALSE(next.Built());
    }
}

TEST(FireGridFiles, AnAuthoredGridThatDoesNotFitIsReportedAndNotUsed) {
    OwnAssets own;
    TempFolder built;
    {
        FireRun build(own.assets(), built.path(), TevAppDataPath::PersistentDataPath, "Level3", {{0, 1, 0}});
        ASSERT_TRUE(build.Start());
    }
    fs::create_directories(own.assets() / "Resources" / "Data" / "GridInfos");
    fs::copy_file(built.path() / "Data" / "GridInfos" / "Level3.json",
                  own.assets() / "Resources" / "Data" / "GridInfos" / "Level3.json");
    // A second, empty data folder. The grid built above stays in `built`, so once the authored
    // file is refused there is no other file to read and the component must build.
    TempFolder data;
    FireRun run(own.assets(), data.path(), TevAppDataPath::Resources, "Level3", {{0, 1, 4}});
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Warning,
                                  "Resources/Data/GridInfos/Level3.json does not fit the "
                                  "scene's meshes ("));
    // The ending differs from the "); built again" of a data folder file: an authored file is
    // passed over, and the new grid goes to the data folder.
    EXPECT_TRUE(run.log->Contains(eng::LogLevel::Warning, "); not used"));
    EXPECT_TRUE(run.Built());
    EXPECT_FALSE(run.Read());
}

// Grid files that read as valid JSON of the right shape but that the grid
// cannot use: each is reported with the file's name, and a grid is built and
// written in its place.
TEST(FireGridFiles, GridFilesTheGridCannotUseAreBuiltAgain) {
    OwnAssets own;
    TempFolder seed;
    {
        FireRun build(own.assets(), seed.path(), TevAppDataPath::PersistentDataPath, "Level3");
        ASSERT_TRUE(build.Start());
    }
    std::string good;
    {
        std::ifstream in(seed.path() / "Data" / "GridInfos" / "Level3.json");
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes a copy of the good file with one member changed. It searches for the name, colon and
    // brace without spaces, as the writer puts them, and replaces up to the first closing brace,
    // so it suits only members without nested objects. If the name is missing, the expectation
    // reports it before `replace` throws.
    auto with = [&](const std::string& member, const std::string& value) {
        // The vector member's object replaced whole.
        std::string t = good;
        const auto at = t.find("\"" + member + "\":{");
        EXPECT_NE(at, std::string::npos) << member;
        return t.replace(at, t.find('}', at) + 1 - at, "\"" + member + "\":" + value);
    };
    struct Case {
        const char* name;
        std::string text;
        eng::LogLevel level;
        const char* why;
    };
    const Case cases[] = {
        {"extreme Mins", with("Mins", R"({"x":3e38,"y":3e38,"z":3e38})"), eng::LogLevel::Error,
         "out of 32-bit index range"},
        {"tiny cell size", with("CellSize", R"({"x":1e-38,"y":1e-38,"z":1e-38})"), eng::LogLevel::Error,
         "out of 32-bit index range"},
        // A mesh index with no cells: it burns 0 where it is read, and it is
        // no grid of this scene (whose one mesh has cells).
        {"a mesh with no cells",
         [&] {
             std::string t = good;
             // 21 is the length of the searched text with its quotes, colon and brace, so the new
             // entry lands right after the opening brace. Its trailing comma is valid because the
             // entry of the one real mesh follows. The file then lists 2 meshes against the
             // scene's 1.
             const auto at = t.find("\"MeshToNodeMapping\":{") + 21;
             return t.insert(at, "\"1\":[],");
         }(),
         eng::LogLevel::Warning, "does not fit the scene's meshes (it has cells for 2 meshes, the scene 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, because each run overwrites the bad file with a good one.
        TempFolder data;
        const fs::path file = data.path() / "Data" / "GridInfos" / "Level3.json";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.text;
        FireRun run(own.assets(), data.path(), TevAppDataPath::Resources, "Level3");
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(run.log->Contains(c.level, file.string())) << c.name;
        // The path and the reason are looked for separately, at the level set for the case: Error
        // for a grid that cannot be used at all, Warning for one that belongs to other meshes.
        EXPECT_TRUE(run.log->Contains(c.level, c.why)) << c.name;
        EXPECT_TRUE(run.Built());
        ASSERT_NE(run.fire->Grid(), nullptr);
        // A burnt share taken over zero cells would be 0 / 0, which is NaN, so no such value may
        // reach the grid in use.
        for (float burnt : run.fire->Grid()->MeshBurnAmount()) EXPECT_FALSE(std::isnan(burnt));
        // The file now holds the grid built in its place.
        EXPECT_NE(tev::TevGridInfoJsonReader(std::make_shared<tev::TevPersistentGridInfoJsonFileInfo>("Level3")).Read(),
                  nullptr);
    }
}

class FireFileNames : public FireSceneTest {};

// With one component the file carries just the scene's name; with two, the object's path is added
// to keep them apart. Levels are joined by "-", and a space or slash inside a name becomes "_":
// "Fire A" gives "-Fire_A", and "Fire" under "Props/Shed" gives "-Props_Shed-Fire".
TEST_F(FireFileNames, TwoFireComponentsInOneSceneKeepTwoFiles) {
    TevFireCreator& a = FireWithCube({0, 0, 0}, "Fire A");
    eng::SceneObject* props = eng::SceneObject::Create("Props/Shed");
    eng::SceneObject* inner = eng::SceneObject::Create("Fire", &props->transform());
    Cube("Plank", {6, 1, 0}, &inner->transform(), 2.0f);
    // Both components exist before the first frame, so each is in the scene when the other is set
    // up.
    TevFireCreator& b = inner->AddComponent<TevFireCreator>();
    ASSERT_TRUE(UntilGrid(a));
    ASSERT_TRUE(UntilGrid(b));
    const std::string scene = a.sceneObject().scene()->name();
    EXPECT_EQ(a.GridFileName(), scene + "-Fire_A");
    EXPECT_EQ(b.GridFileName(), scene + "-Props_Shed-Fire");
    const fs::path dir = data.path() / "Data" / "GridInfos";
    EXPECT_TRUE(fs::exists(dir / (a.GridFileName() + ".json")));
    EXPECT_TRUE(fs::exists(dir / (b.GridFileName() + ".json")));
    // Neither component may take the plain scene name, or its file would be confused with that of
    // a scene with a single fire.
    EXPECT_FALSE(fs::exists(dir / (scene + ".json")));
}

TEST(FireFileNamesOwnScene, TheFileIsNamedAfterTheComponentsOwnSceneNotTheActiveOne) {
    OwnAssets own;
    TempFolder data;
    fs::create_directories(own.assets() / "Scenes");
    std::ofstream(own.assets() / "Scenes" / "Shed.json") << R"({"objects": [{"name": "Fire",
        "components": [{"type": "TevFireCreator"}],
        "children": [{"name": "Crate", "position": [0, 1, 0], "components": [
            {"type": "MeshFilter", "mesh": "builtin/Cube"},
            {"type": "MeshRenderer", "materials": ["FireSystem/Materials/DemoWood"]}]}]}]})";
    std::ofstream(own.assets() / "Scenes" / "Yard.json") << R"({"objects": []})";
    eng::Engine engine(FireConfig(own.assets(), data.path()));
    eng::InstallDataModule(engine);
    // The order gives the indexes used below: 0 loads Shed, 1 loads Yard.
    engine.SetBuildScenes({"Scenes/Shed.json", "Scenes/Yard.json"});
    ASSERT_TRUE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
    auto* fire = eng::Object::FindObjectOfType<TevFireCreator>();
    ASSERT_NE(fire, nullptr);
    // Another scene loaded beside it and made active before the set-up.
    ASSERT_TRUE(engine.LoadSceneNow(1, eng::LoadSceneMode::Additive));
    // From here on the active scene and the component's scene differ. A name taken from the active
    // scene would come out as "Yard", which the last check excludes.
    ASSERT_TRUE(eng::SceneManager::SetActiveScene(eng::SceneManager::GetSceneByName("Yard")));
    ASSERT_TRUE(StepUntil(engine, [&] { return fire->Grid() != nullptr; }));
    EXPECT_EQ(fire->GridFileName(), "Shed");
    EXPECT_TRUE(fs::exists(data.path() / "Data" / "GridInfos" / "Shed.json"));
    EXPECT_FALSE(fs::exists(data.path() / "Data" / "GridInfos" / "Yard.json"));
}

// The editor's grid setting: scene files may carry it, as null or as a grid
// object, and its value is never used.
TEST(FireSceneFiles, TheEditorGridSettingIsReadAndNotUsed) {
    struct Case {
        const char* grid;
        bool loads;
    };
    // The first two values are accepted and ignored. The number 5 is neither null nor an object,
    // and it makes the whole scene fail to load.
    for (const Case& c : {Case{"null", true}, Case{R"({"xLength": 7, "flammable": [true]})", true}, Case{"5", false}}) {
        SCOPED_TRACE(c.grid);
        OwnAssets own;
        TempFolder data;
        fs::create_directories(own.assets() / "Scenes");
        // `c.grid` is inserted without quotes, so it becomes a JSON value of its own kind and not
        // a string. "spreadInterval" follows it on purpose, to show that reading goes on after the
        // ignored member.
        std::ofstream(own.assets() / "Scenes" / "Shed.json") << R"({"objects": [{"name": "Fire",
            "components": [{"type": "TevFireCreator", "grid": )"
                                                             << c.grid << R"(, "spreadInterval": 500}],
            "children": [{"name": "Crate", "position": [0, 1, 0], "components": [
                {"type": "MeshFilter", "mesh": "builtin/Cube"},
                {"type": "MeshRenderer", "materials": ["FireSystem/Materials/DemoWood"]}]}]}]})";
        eng::ScopedLogCapture log;
        eng::Engine engine(FireConfig(own.assets(), data.path()));
        eng::InstallDataModule(engine);
        engine.SetBuildScenes({"Scenes/Shed.json"});
        EXPECT_EQ(engine.LoadSceneNow(0, eng::LoadSceneMode::Single), c.loads);
        auto* fire = eng::Object::FindObjectOfType<TevFireCreator>();
        if (!c.loads) {
            // A refused scene leaves no component behind, so there is nothing more to test in this
            // case.
            EXPECT_EQ(fire, nullptr);
            EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "grid"));
            continue;
        }
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(fire->spreadInterval, 500) << "the fields after it are read";
        ASSERT_TRUE(StepUntil(engine, [&] { return fire->Grid() != nullptr; }));
        // The second case asks for an xLength of 7; a result of 3 there, the same as with null,
        // shows that the value was not taken over.
        EXPECT_EQ(fire->Grid()->XLength(), 3) << "the grid is the one built for the unit crate at set-up";
    }
}

TEST_F(FireFileNames, TearingDownBeforeTheBuildEndsWritesAndStartsNothing) {
    TevFireCreator& fire = FireWithCube();
    bool destroyed = false;
    // Watches from inside the frame, because the test must act between the end of set-up and the
    // arrival of the finished grid. A filled `MeshRenderers()` is the sign that set-up has run.
    const eng::EventToken watch = engine.AddPhaseCallback(eng::Phase::Tween, 50, [&] {
        // `destroyed` is tested first so that `fire` is not touched again after its object has
        // been destroyed.
        if (!destroyed && !fire.MeshRenderers().empty()) {  // the set-up ran in this frame
            destroyed = true;
            eng::Object::Destroy(&fire.sceneObject());
        }
    });
    ASSERT_TRUE(WaitFor([&] { return destroyed; }));
    // Runs 50 more frames (1 s at 0.02 s each), in which a component that was still active could
    // take over its grid and write it.
    Seconds(1);
    // The callback holds references to locals of this test, while the engine belongs to the
    // fixture and outlives them, so it is removed before the test returns.
    engine.RemovePhaseCallback(watch);
    // Even the folder must be missing: a write would have created it first.
    EXPECT_FALSE(fs::exists(data.path() / "Data" / "GridInfos"));
}

}  // namespace
}  // namespace fire_test
