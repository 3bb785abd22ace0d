// Grid files: locations and safe names, the exact text written, the reading
// rules, round trips, hostile files, and the file name generators.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "engine/core/core.h"
#include "fire/grid_extraction.h"
#include "fire/grid_files.h"
#include "tests/fire/fire_test_grids.h"

namespace {

namespace fs = std::filesystem;
using namespace tev;

// Writes and reads grid files in a temporary folder and checks paths, text, values and errors. The
// fixture makes that folder the engine's data folder, empties it before each test and removes it
// afterwards, so the default and persistent locations resolve into it. A location object can serve
// both sides: the writer puts out the ToJson text there, and the reader turns it back into a grid.
// The two report trouble differently: a failed write throws, an unusable file gives a null grid
// and one logged error, and a missing file just gives a null grid.
class GridFiles : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folder.
    // This member must stay above `engine`, whose initialiser reads it, because members are
    // initialised in declaration order.
    fs::path dir = fs::temp_directory_path() / ("fire-grid-files-" + std::to_string(::getpid()));
    eng::Engine engine{[this] {
        eng::EngineConfig c;
        c.dataDir = dir;
        return c;
    }()};

    void SetUp() override {
        // The folder may be left over from a run that ended before TearDown, so it is cleared
        // before use as well as after.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // `rest` includes the extension, and the result is plain text joined with forward slashes,
    // since tests compare it with GetFullPath character by character.
    std::string Persistent(const std::string& rest) { return dir.string() + "/Data/GridInfos/" + rest; }
    void WriteText(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a reader that follows sees the whole text. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
    }

    // A small built grid with two meshes.
    static TevGridInfo Built() {
        const std::vector<std::vector<Vector3>> v{{{0, 0, 0}, {3, 1, 0}, {0, 2, 2}}, {{3, 0, 2}, {3, 2, 2}, {1, 0, 2}}};
        TevGridInfo g = TevMeshGridExtractor::GenerateGrid(v, {{0, 1, 2}, {0, 1, 2}}, {}, {},
                                                           TevMeshGridExtractor::CellCountsFor(v), 0.5f);
        g.EndInitialization();
        // These values are moved away from what a fresh build holds, such as hit point 50, so that
        // a member lost in writing or reading shows up as a difference.
        g.SetHitPointAt(g.FlammableIndexes()[0], -25.5f);
        g.SetBorderEmitAt(g.BorderIndexes()[1], true);
        g.SetIsFireStarted(true);
        // 0.1 has no exact binary form, so it comes back bit for bit only if enough digits are
        // written.
        g.SetReferencePoint({1.5f, -2.0f, 0.1f});
        return g;
    }
};

TEST_F(GridFiles, LocationsOfASceneAndSafeNames) {
    const TevDefaultGridInfoJsonFileInfo def("Level3");
    const TevPersistentGridInfoJsonFileInfo persistent("Level3");
    const TevResourcesGridInfoJsonFileInfo resources("Level3");
    EXPECT_EQ(def.GetFullPath(), Persistent("Level3.json"));
    EXPECT_EQ(persistent.GetFullPath(), Persistent("Level3.json"));
    EXPECT_EQ(persistent.GetFullDirectoryPath(), dir.string() + "/Data/GridInfos");
    // A resources path has neither the data folder in front nor the extension at the end, although
    // FileNameExtension still answers ".json".
    EXPECT_EQ(resources.GetFullPath(), "Data/GridInfos/Level3");
    EXPECT_EQ(resources.GetFullDirectoryPath(), "Data/GridInfos");
    EXPECT_EQ(resources.FileNameExtension(), ".json");
    EXPECT_EQ(def.RootDirectoryName(), "Data");
    EXPECT_EQ(def.DirectoryName(), "GridInfos");

    struct Case {
        const char* scene;
        const char* file;
    };
    // Slashes, backslashes and control characters each become an underscore, and so does each pair
    // of dots. "../../etc/passwd" thus gives four underscores before "etc", and "..." gives one
    // for the pair plus the dot left over. An empty name and a single dot become "_", while a dot
    // or a space inside a name stays.
    for (const Case& c : {Case{"Level3", "Level3"}, Case{"../../etc/passwd", "____etc_passwd"}, Case{"a/b\\c", "a_b_c"},
                          Case{"x\ny\x7f", "x_y_"}, Case{"", "_"}, Case{".", "_"}, Case{"...", "_."},
                          Case{"Level 3.v2", "Level 3.v2"}}) {
        const TevPersistentGridInfoJsonFileInfo info(c.scene);
        EXPECT_EQ(info.FileName(), c.file) << c.scene;
        // Whatever the scene is called, the file must land directly in the grid folder, neither
        // above it nor in a subfolder.
        EXPECT_EQ(fs::path(info.GetFullPath()).parent_path().string(), dir.string() + "/Data/GridInfos") << c.scene;
    }
}

TEST_F(GridFiles, TheTextIsCompactInMemberOrderWithRoundTripFloats) {
    TevGridInfo g;
    g.InitializeDimensions(1, 1, 2);
    // EndInitialization is not run on this grid, so FlammableIndexes and the border lists stay
    // empty although a cell is flammable. The writer puts out what the grid holds and derives
    // nothing.
    g.SetFlammable(0, 0, 1, true);
    g.SetHitPoint({50.0f, 0.1f});
    // Negative zero must keep its sign in the text.
    g.SetLifeTime({100.0f, -0.0f});
    g.SetCellSize({0.52380955f, 1.0f, 1e-7f});
    g.SetResolution(0.5f);
    // Key 2 is added before key 0, and the text must list the meshes in that order rather than
    // sorted. A mesh without cells is still written.
    g.MeshToNodeMapping().GetOrAdd(2) = {1};
    g.MeshToNodeMapping().GetOrAdd(0) = {};
    // The whole text is compared, so member order, the absence of spaces and the ".0" on whole
    // floats are all part of the format. Any change to them has to be made here too.
    EXPECT_EQ(TevGridInfoJsonWriter::ToJson(g),
              R"({"IsFireStarted":false,"Flammable":[false,true],"BorderEmit":[],"FireSpreaded":[false,false],)"
              R"("Resolution":0.5,"HitPoint":[50.0,0.1],"LifeTime":[100.0,-0.0],"MeshBurnAmount":[],)"
              R"("Smoke":[0.0,0.0],"MeshToNodeMapping":{"2":[1],"0":[]},"FlammableIndexes":[],)"
              R"("FlammableIndexesHashSet":[],"XLength":1,"YLength":1,"ZLength":2,"BorderIndexes":[],)"
              R"("CellSize":{"x":0.52380955,"y":1.0,"z":1e-07},"Maxs":{"x":0.0,"y":0.0,"z":0.0},)"
              R"("MaxsMinsDif":{"x":0.0,"y":0.0,"z":0.0},"Mins":{"x":0.0,"y":0.0,"z":0.0},)"
              R"("PivotPoint":{"x":0.0,"y":0.0,"z":0.0},"Positions":[{"x":0.0,"y":0.0,"z":0.0},)"
              R"({"x":0.0,"y":0.0,"z":0.0}],"ReferencePoint":{"x":0.0,"y":0.0,"z":0.0}})");
}

TEST_F(GridFiles, WriteThenReadGivesTheSameGrid) {
    const TevGridInfo g = Built();
    auto where = std::make_shared<TevPersistentGridInfoJsonFileInfo>("Level3");
    TevGridInfoJsonWriter(where).Write(g);
    ASSERT_TRUE(fs::exists(Persistent("Level3.json")));
    // The writer goes through a temporary file beside the target, and none may be left after a
    // successful write.
    EXPECT_FALSE(fs::exists(Persistent("Level3.json.tmp")));
    std::shared_ptr<TevGridInfo> back = TevGridInfoJsonReader(where).Read();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->XLength(), g.XLength());
    EXPECT_EQ(back->ZLength(), g.ZLength());
    EXPECT_EQ(back->Flammable(), g.Flammable());
    EXPECT_EQ(back->HitPoint(), g.HitPoint());
    EXPECT_EQ(back->LifeTime(), g.LifeTime());
    EXPECT_EQ(back->Smoke(), g.Smoke());
    EXPECT_EQ(back->BorderEmit(), g.BorderEmit());
    EXPECT_EQ(back->FireSpreaded(), g.FireSpreaded());
    EXPECT_EQ(back->MeshBurnAmount(), g.MeshBurnAmount());
    EXPECT_EQ(back->FlammableIndexes(), g.FlammableIndexes());
    EXPECT_EQ(back->FlammableIndexesHashSet().Items(), g.FlammableIndexesHashSet().Items());
    EXPECT_EQ(back->BorderIndexes(), g.BorderIndexes());
    ASSERT_EQ(back->MeshToNodeMapping().size(), 2u);
    EXPECT_EQ(back->MeshToNodeMapping().Entries()[1].cells, g.MeshToNodeMapping().Entries()[1].cells);
    // Comparing bytes also catches a lost sign of zero or a last digit that is off.
    EXPECT_EQ(std::memcmp(back->Positions().data(), g.Positions().data(), g.Positions().size() * sizeof(Vector3)), 0);
    EXPECT_EQ(std::memcmp(&back->CellSize(), &g.CellSize(), sizeof(Vector3)), 0);
    EXPECT_EQ(std::memcmp(&back->ReferencePoint(), &g.ReferencePoint(), sizeof(Vector3)), 0);
    EXPECT_TRUE(back->IsFireStarted());
    // The second conversion covers members not compared one by one above, such as Resolution, Mins
    // and Maxs.
    EXPECT_EQ(TevGridInfoJsonWriter::ToJson(*back), TevGridInfoJsonWriter::ToJson(g));
    // Writing again replaces the file.
    TevGridInfo other = g;
    // Only this flag differs from the first file, so reading false back shows that the second
    // write replaced the first.
    other.SetIsFireStarted(false);
    TevGridInfoJsonWriter(where).Write(other);
    EXPECT_FALSE(TevGridInfoJsonStringExt::ReadJsonGridInfoByFileName("Level3")->IsFireStarted());
}

TEST_F(GridFiles, ReadingRules) {
    const std::string good = TevGridInfoJsonWriter::ToJson(fire_test::MakeGrid(2, 1, 1, true));
    // This reader has no location. It can still read text handed to it, and only the call without
    // text needs one.
    TevGridInfoJsonReader reader;
    EXPECT_EQ(reader.Read("null"), nullptr);
    EXPECT_EQ(reader.Read(" null "), nullptr);

    // Other case, extra members (also in vector objects) and missing members.
    std::string relaxed = good;
    relaxed.replace(relaxed.find("\"XLength\""), 9, "\"xlength\"");
    // The unknown members hold a nested array and object, so the reader has to skip whole values
    // and not just single tokens.
    relaxed.replace(relaxed.find("\"CellSize\":{"), 12, "\"CellSize\":{\"length\":[1,{}],\"w\":7,");
    // IsFireStarted is cut out and other members take its place, so the false expected below is
    // what a missing member reads as.
    relaxed.replace(relaxed.find("\"IsFireStarted\":false,"), 22, "\"Comment\":{\"a\":[1,2]},\"Extra\":\"x\",");
    std::shared_ptr<TevGridInfo> g = reader.Read(relaxed);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->XLength(), 2);
    EXPECT_EQ(g->CellSize().x, 1.0f);
    EXPECT_FALSE(g->IsFireStarted());
    // An exact name wins over one in another case, whichever comes first.
    std::string both = good;
    // The other spelling comes second and holds 7.0, so a reader that let the last match win would
    // return 7.
    both.replace(both.find("\"Resolution\":1.0"), 16, "\"Resolution\":1.0,\"resolution\":7.0");
    EXPECT_EQ(reader.Read(both)->Resolution(), 1.0f);
    // Integers where floats are expected; an exact float text reads back exactly.
    std::string ints = good;
    ints.replace(ints.find("\"Resolution\":1.0"), 16, "\"Resolution\":3");
    EXPECT_EQ(reader.Read(ints)->Resolution(), 3.0f);
    std::string exact = good;
    exact.replace(exact.find("\"Resolution\":1.0"), 16, "\"Resolution\":0.52380955");
    EXPECT_EQ(reader.Read(exact)->Resolution(), 0.52380955f);
    // Empty arrays are written [], and null (as older files have them) reads the same.
    TevGridInfo noBurn = fire_test::MakeGrid(2, 1, 1, true);
    noBurn.SetMeshBurnAmount({});
    noBurn.SetBorderIndexes({});
    const std::string empty = TevGridInfoJsonWriter::ToJson(noBurn);
    // The replacements below count on exactly this text, so the test stops here if it is not
    // found.
    ASSERT_NE(empty.find("\"MeshBurnAmount\":[],"), std::string::npos) << empty;
    ASSERT_NE(empty.find("\"BorderIndexes\":[],"), std::string::npos) << empty;
    std::string nulls = empty;
    nulls.replace(nulls.find("\"MeshBurnAmount\":[]"), 19, "\"MeshBurnAmount\":null");
    nulls.replace(nulls.find("\"BorderIndexes\":[]"), 18, "\"BorderIndexes\":null");
    for (const std::string& text : {empty, nulls}) {
        std::shared_ptr<TevGridInfo> back = reader.Read(text);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->MeshBurnAmount().empty());
        EXPECT_TRUE(back->BorderIndexes().empty());
        // Reading null and writing again gives [], so a file of the older form changes to the new
        // one when it is saved.
        EXPECT_EQ(TevGridInfoJsonWriter::ToJson(*back), empty);
    }

    // Without a location.
    try {
        // Having no location is a mistake in the calling code and throws, unlike a missing file,
        // which only gives a null grid.
        reader.Read();
        FAIL();
    } catch (const InvalidDataException& e) {
        EXPECT_STREQ(e.what(), " cannot be 'null'");
    }
    // A missing folder or file is no grid, and nothing is made.
    EXPECT_EQ(TevGridInfoJsonReader(std::make_shared<TevPersistentGridInfoJsonFileInfo>("Nowhere")).Read(), nullptr);
    EXPECT_FALSE(fs::exists(dir / "Data"));
    // With the folder in place only the file is missing, which is a different path from the
    // missing folder above.
    fs::create_directories(dir / "Data" / "GridInfos");
    EXPECT_EQ(TevGridInfoJsonReader(std::make_shared<TevDefaultGridInfoJsonFileInfo>("Nowhere")).Read(), nullptr);
}

TEST_F(GridFiles, HostileFilesAreOneErrorLineNamingTheFileAndNoGrid) {
    // The grid has 3 * 2 * 2 = 12 cells, so valid indexes run from 0 to 11 and the index 12 used
    // below is the first one out of range.
    const std::string good = TevGridInfoJsonWriter::ToJson(fire_test::MakeGrid(3, 2, 2, true));
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const auto at = t.find(from);
        // If the text is not found, replace would throw for a position past the end; this check
        // first names the piece that was looked for.
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    // Mins and Maxs along x replaced together.
    auto withBounds = [&](const std::string& mins, const std::string& maxs) {
        // Moving both bounds together keeps them close to each other, so that their size alone
        // causes the error. At 1e9 an index for cells of 1 still fits in 32 bits, but neighbouring
        // floats are 64 apart, so the cells cannot be told from one another.
        std::string t = with("\"Mins\":{\"x\":0.0", "\"Mins\":{\"x\":" + mins);
        const auto at = t.find("\"Maxs\":{\"x\":2.0");
        EXPECT_NE(at, std::string::npos);
        return t.replace(at, 15, "\"Maxs\":{\"x\":" + maxs);
    };
    struct Case {
        const char* name;
        std::string text;
        // Part of the logged message. It ties each row to its own rule, as any other rejection
        // would also return null.
        const char* why;
    };
    // A renamed member counts as unknown, which is why "LifeTimes" leaves LifeTime with 0 entries.
    // The product of three lengths of 2147483647 is about 1e28, too big even for 64 bits, so the
    // size check must not let it wrap round to a small number.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"not an object", "[1,2]", "not a grid object"},
        {"short cell array", with("\"Smoke\":[0.0,", "\"Smoke\":["), "\"Smoke\" has 11 entries for 12 cells"},
        {"missing cell array", with("\"LifeTime\":[", "\"LifeTimes\":["), "\"LifeTime\" has 0 entries"},
        {"zero length", with("\"YLength\":2", "\"YLength\":0"), "not all positive"},
        {"negative length", with("\"ZLength\":2", "\"ZLength\":-2"), "not all positive"},
        {"huge lengths", with("\"XLength\":3", "\"XLength\":2000000000"), "more than"},
        {"overflowing lengths",
         with("\"XLength\":3,\"YLength\":2,\"ZLength\":2",
              "\"XLength\":2147483647,\"YLength\":2147483647,\"ZLength\":2147483647"),
         "more than"},
        {"length not an integer", with("\"XLength\":3", "\"XLength\":3.5"), "not a 32-bit integer"},
        {"length too big for int", with("\"XLength\":3", "\"XLength\":9999999999"), "not a 32-bit integer"},
        {"flammable index out of range", with("\"FlammableIndexes\":[0,", "\"FlammableIndexes\":[12,"),
         "\"FlammableIndexes\" holds the cell 12"},
        {"set index out of range", with("\"FlammableIndexesHashSet\":[0,", "\"FlammableIndexesHashSet\":[60000000,"),
         "\"FlammableIndexesHashSet\" holds the cell 60000000"},
        {"border index negative", with("\"BorderIndexes\":[0,", "\"BorderIndexes\":[-1,"),
         "\"BorderIndexes\" holds the cell -1"},
        {"mesh cell out of range", with("\"MeshToNodeMapping\":{}", "\"MeshToNodeMapping\":{\"0\":[1,99]}"),
         "\"MeshToNodeMapping\" holds the cell 99"},
        {"mesh index not a number", with("\"MeshToNodeMapping\":{}", "\"MeshToNodeMapping\":{\"one\":[1]}"),
         "not an integer"},
        {"NaN cell size", with("\"CellSize\":{\"x\":1.0", "\"CellSize\":{\"x\":null"), "null where a value"},
        {"zero cell size", with("\"CellSize\":{\"x\":1.0", "\"CellSize\":{\"x\":0.0"), "\"CellSize\" is not finite"},
        {"negative cell size", with("\"CellSize\":{\"x\":1.0", "\"CellSize\":{\"x\":-1.0"),
         "\"CellSize\" is not finite and positive"},
        // Finite, but no point near the fire has a 32-bit cell index.
        {"tiny cell size", with("\"CellSize\":{\"x\":1.0", "\"CellSize\":{\"x\":1e-38"),
         "out of 32-bit index range along x: \"Maxs\" lies"},
        {"extreme Mins", with("\"Mins\":{\"x\":0.0", "\"Mins\":{\"x\":3e38"), "out of 32-bit index range along x"},
        {"extreme Mins and Maxs", withBounds("-3e38", "-3e38"),
         "out of 32-bit index range along x: the fire's own position lies"},
        {"extreme Maxs", with("\"Maxs\":{\"x\":2.0,\"y\":1.0", "\"Maxs\":{\"x\":2.0,\"y\":3e38"),
         "out of 32-bit index range along y"},
        {"cells finer than the float spacing", withBounds("1e9", "1e9"), "narrower than the float spacing"},
        {"float out of range", with("\"Resolution\":1.0", "\"Resolution\":1e39"), "not a 32-bit float"},
        {"wrong kind", with("\"Flammable\":[true", "\"Flammable\":[1"),
         "\"Flammable\" holds a value of the wrong kind"},
        {"string for a number", with("\"Resolution\":1.0", "\"Resolution\":\"1\""), "wrong kind"},
    };
    for (const Case& c : cases) {
        WriteText(Persistent("Bad.json"), c.text);
        // The capture lives for one round of the loop, so each case counts its own errors only.
        eng::ScopedLogCapture log;
        EXPECT_EQ(TevGridInfoJsonReader(std::make_shared<TevPersistentGridInfoJsonFileInfo>("Bad")).Read(), nullptr)
            << c.name;
        // This has to stop the test on failure, because the message of the first entry is read
        // below.
        ASSERT_EQ((*log).Count(eng::LogLevel::Error), 1u) << c.name;
        EXPECT_TRUE((*log).Contains(eng::LogLevel::Error, Persistent("Bad.json"))) << c.name;
        EXPECT_TRUE((*log).Contains(eng::LogLevel::Error, c.why)) << c.name << ": " << (*log).entries()[0].message;
        // The file itself is left as it was.
        EXPECT_TRUE(fs::exists(Persistent("Bad.json")));
    }
    // A resource text is reported under its own name.
    eng::ScopedLogCapture log;
    // The second argument is the name used in the log, since text without a file has no path to
    // report.
    EXPECT_EQ(TevGridInfoJsonReader().Read("{", "resource Data/GridInfos/Level3"), nullptr);
    EXPECT_TRUE((*log).Contains(eng::LogLevel::Error, "resource Data/GridInfos/Level3"));
}

// A FIFO in the data folder used to block the read for ever (waiting for a
// writer), a link to an endless device to read until memory ran out.
TEST_F(GridFiles, OnlyARegularFileIsReadAsAGrid) {
    fs::create_directories(Persistent(""));
    // If making the FIFO failed, the read would return null for a missing file and prove nothing,
    // so the test stops here.
    ASSERT_EQ(::mkfifo(Persistent("Fifo.json").c_str(), 0600), 0);
    // The link has an ordinary name and extension, so it is the kind of the file it leads to that
    // has to be checked.
    fs::create_symlink("/dev/zero", Persistent("Zero.json"));
    fs::create_directory(Persistent("Folder.json"));
    for (const char* name : {"Fifo", "Zero", "Folder"}) {
        eng::ScopedLogCapture log;
        EXPECT_EQ(TevGridInfoJsonReader(std::make_shared<TevPersistentGridInfoJsonFileInfo>(name)).Read(), nullptr)
            << name;
        // A missing file also reads as null, so the logged error is what shows that the entry was
        // found and refused.
        ASSERT_EQ((*log).Count(eng::LogLevel::Error), 1u) << name;
        EXPECT_TRUE(
            (*log).Contains(eng::LogLevel::Error, Persistent(std::string(name) + ".json") +
                                                      " cannot be read and is not used: it is not a regular file"))
            << (*log).entries()[0].message;
    }
    // A regular file beside them still reads.
    TevGridInfoJsonWriter(std::make_shared<TevPersistentGridInfoJsonFileInfo>("Good")).Write(Built());
    EXPECT_NE(TevGridInfoJsonReader(std::make_shared<TevPersistentGridInfoJsonFileInfo>("Good")).Read(), nullptr);
}

TEST_F(GridFiles, AResourcesLocationIsNeverWrittenTo) {
    auto resources = std::make_shared<TevResourcesGridInfoJsonFileInfo>("Level3");
    TevGridInfoJsonWriter writer(resources);
    // Given a resources location, the writer turns to the persistent path of the same scene
    // instead of failing.
    EXPECT_EQ(writer.TargetPath(), Persistent("Level3.json"));
    writer.Write(fire_test::MakeGrid(2, 2, 2, true));
    EXPECT_TRUE(fs::exists(Persistent("Level3.json")));
    // The resources path is relative, so this looks in the working directory of the test.
    EXPECT_FALSE(fs::exists("Data/GridInfos/Level3"));
    EXPECT_TRUE(TevGridInfoJsonStringExt::ReadJsonGridInfoByFileName("Level3"));
}

TEST_F(GridFiles, AWriteThatCannotHappenThrowsNamingTheFile) {
    // A plain file where the folder should be.
    WriteText(dir.string() + "/Data", "not a folder");
    try {
        TevGridInfoJsonWriter(std::make_shared<TevPersistentGridInfoJsonFileInfo>("Level3"))
            .Write(fire_test::MakeGrid(1, 1, 1, true));
        // Reaching this line means that the write returned normally, which would hide the lost
        // file from the caller.
        FAIL();
    } catch (const std::runtime_error& e) {
        // Only the folder part is searched for, as it is the folder that cannot be made; the path
        // of the file would match as well.
        EXPECT_NE(std::string(e.what()).find("Data/GridInfos"), std::string::npos) << e.what();
    }
}

TEST_F(GridFiles, AFailedReplaceSaysWhyTheRenameFailed) {
    // A folder that is not empty where the file goes: the temporary file is
    // written, and renaming it over the folder fails.
    fs::create_directories(Persistent("Level3.json/inside"));
    try {
        TevGridInfoJsonWriter(std::make_shared<TevPersistentGridInfoJsonFileInfo>("Level3"))
            .Write(fire_test::MakeGrid(1, 1, 1, true));
        FAIL();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Cannot replace grid file " + Persistent("Level3.json") + ": "), std::string::npos) << what;
        // On POSIX systems, renaming a file over a folder fails with the "is a directory" error,
        // and that reason has to reach the message.
        EXPECT_NE(what.find(std::make_error_code(std::errc::is_a_directory).message()), std::string::npos) << what;
        // A default error_code carries the success text. It would appear here if removing the
        // temporary file overwrote the error of the rename before the message was put together.
        EXPECT_EQ(what.find(std::error_code().message()), std::string::npos) << "not the clean-up's success: " << what;
    }
    EXPECT_FALSE(fs::exists(Persistent("Level3.json.tmp"))) << "the temporary file is removed";
}

TEST(GridFileNames, PlainAndByDate) {
    TevGridInfoFileNameGenerator plain;
    EXPECT_EQ(plain.Generate("Level3"), "Level3");
    // Hours and minutes are padded to two digits, so 9:05 becomes "09.05", and the seconds are
    // left out.
    EXPECT_EQ(TevByDateGridInfoFileNameGenerator::Generate("Level3", DateTime(2026, 12, 18, 9, 5, 0)),
              "Level3-2026.12.18 09.05");
    // The year is padded to four digits, and 23:59:59 stays 23.59 instead of being rounded up to
    // the next minute.
    EXPECT_EQ(TevByDateGridInfoFileNameGenerator::Generate("L", DateTime(987, 1, 2, 23, 59, 59)), "L-0987.01.02 23.59");
    TevByDateGridInfoFileNameGenerator byDate;
    // This form uses the current time, so only the prefix and the length can be checked. The fixed
    // width of each part makes the length the same at any moment, even if the minute changes
    // between the two calls.
    EXPECT_EQ(byDate.Generate("Level3").rfind("Level3-", 0), 0u);
    EXPECT_EQ(byDate.Generate("Level3").size(), std::string("Level3-2026.12.18 09.05").size());
}

}  // namespace
