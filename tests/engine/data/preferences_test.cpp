// The preferences store: typed reads, the file format, atomic writes, broken
// files kept aside, and the end-of-frame schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/data_folder_lock.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "test_types.h"

namespace datatest {
namespace {

using eng::Preferences;

class PreferencesTest : public DataTest {
protected:
    std::vector<std::filesystem::path> Files(const std::filesystem::path& dir) {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PreferencesTest, ReadsUnderAnotherTypeYieldThatTypesDefault) {
    Preferences::SetInt("i", 7);
    Preferences::SetFloat("f", 0.5f);
    Preferences::SetString("s", "text");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    } cases[] = {
        {"i", 7, 0.0f, ""},
        {"f", 0, 0.5f, ""},
        {"s", 0, 0.0f, "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(Preferences::HasKey(c.key));
        // The caller's default is for absent keys only.
        EXPECT_EQ(Preferences::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(Preferences::GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(Preferences::GetString(c.key, "default"), c.asString);
    }
    EXPECT_EQ(Preferences::GetInt("absent"), 0);
    EXPECT_EQ(Preferences::GetInt("absent", 3), 3);
    EXPECT_EQ(Preferences::GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(Preferences::GetString("absent", "d"), "d");
    EXPECT_FALSE(Preferences::HasKey("absent"));

    Preferences::SetString("i", "now text");  // a key changes type when set under another
    EXPECT_EQ(Preferences::GetInt("i"), 0);
    Preferences::DeleteKey("i");
    EXPECT_FALSE(Preferences::HasKey("i"));
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("f"));
    EXPECT_TRUE(Preferences::Snapshot().empty());
}

TEST_F(PreferencesTest, FileHoldsTypedEntriesWithSortedKeysAndReadsBackExactly) {
    const auto file = FreshDir("prefs") / "prefs.json";
    Preferences::UseFileBackend(file);
    Preferences::SetString("name", "Sn\xc3\xa4ke \"1\"");
    Preferences::SetInt("max", std::numeric_limits<int>::max());
    Preferences::SetInt("min", std::numeric_limits<int>::min());
    Preferences::SetFloat("volume", 0.1f);
    Preferences::SetFloat("weird", std::numeric_limits<float>::infinity());
    Preferences::Save();
    EXPECT_EQ(ReadText(file),
              "{\n"
              "  \"max\": {\n    \"int\": 2147483647\n  },\n"
              "  \"min\": {\n    \"int\": -2147483648\n  },\n"
              "  \"name\": {\n    \"string\": \"Sn\xc3\xa4ke \\\"1\\\"\"\n  },\n"
              "  \"volume\": {\n    \"float\": 0.1\n  },\n"
              "  \"weird\": {\n    \"float\": \"inf\"\n  }\n"
              "}\n");
    Preferences::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Preferences::Save();

    Preferences::UseFileBackend(file);  // as the next run would
    EXPECT_EQ(Preferences::GetString("name"), "Sn\xc3\xa4ke \"1\"");
    EXPECT_EQ(Preferences::GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(Preferences::GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.1f);
    EXPECT_TRUE(std::isinf(Preferences::GetFloat("weird")));
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("nan")));
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u) << LogText();
}

// A crash between two writes keeps the previous file whole.
TEST_F(PreferencesTest, CrashDuringAWriteKeepsThePreviousFile) {
    using Crash = eng::FilePreferencesBackend::CrashPoint;
    for (Crash crash : {Crash::AfterPartialTemp, Crash::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(crash));
        const auto dir = FreshDir("crash" + std::to_string(static_cast<int>(crash)));
        const auto file = dir / "prefs.json";
        auto& backend = Preferences::UseFileBackend(file);
        Preferences::SetInt("level", 1);
        Preferences::Save();
        const std::string before = ReadText(file);

        Preferences::SetInt("level", 2);
        Preferences::SetString("extra", std::string(10000, 'x'));
        backend.SimulateCrashForTest(crash);
        Preferences::Save();
        EXPECT_EQ(ReadText(file), before);

        // The next run reads the previous state; the leftover temporary file is harmless.
        Preferences::UseFileBackend(file);
        EXPECT_EQ(Preferences::GetInt("level"), 1);
        EXPECT_FALSE(Preferences::HasKey("extra"));
        EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u) << LogText();
        Preferences::SetInt("level", 3);
        Preferences::Save();
        Preferences::UseFileBackend(file);
        EXPECT_EQ(Preferences::GetInt("level"), 3);
        // The killed write's temporary file stays until a run holds the
        // folder, which removes it (no other process can be writing then).
        std::string error;
        const auto lock = eng::DataFolderLock::Acquire(dir, error);
        ASSERT_TRUE(lock) << error;
        EXPECT_EQ(Files(dir), (std::vector<std::filesystem::path>{".snakehunt.lock", "prefs.json"}));
    }
}

TEST_F(PreferencesTest, BrokenFileIsMovedAsideWithOneErrorAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"not JSON", "this is { not json", "is not valid JSON (line 1, column "},
        {"empty", "", "is not valid JSON"},
        {"cut short", "{\"a\": {\"int\": 1},\n \"b\": {\"int\"", "is not valid JSON (line 2"},
        {"not an object", "[1, 2]", "is not a JSON object of entries"},
        {"bare value", "{\"a\": 3}", "entry \"a\" is not {\"int\": n}"},
        {"two kinds", "{\"a\": {\"int\": 1, \"float\": 2}}", "entry \"a\" is not"},
        {"unknown kind", "{\"a\": {\"bool\": true}}", "entry \"a\" is not"},
        {"not 32-bit", "{\"a\": {\"int\": 3000000000}}", "entry \"a\" is not a 32-bit integer"},
        {"fraction as int", "{\"a\": {\"int\": 1.5}}", "entry \"a\" is not a 32-bit integer"},
        {"text as float", "{\"a\": {\"float\": \"x\"}}", "entry \"a\" is not a float"},
        // Numbers the parser cannot hold and integers past a 32-bit int,
        // checked before any conversion (2^64 - 1 must not read as -1).
        {"number beyond a double", "{\"a\": {\"float\": 1e999}}", "is not valid JSON (a number is out of range)"},
        {"int beyond a double", "{\"a\": {\"int\": -1e400}}", "is not valid JSON (a number is out of range)"},
        {"int of 2^64 - 1", "{\"a\": {\"int\": 18446744073709551615}}", "entry \"a\" is not a 32-bit integer"},
        {"int of 2^63", "{\"a\": {\"int\": 9223372036854775808}}", "entry \"a\" is not a 32-bit integer"},
        {"int past 2^64", "{\"a\": {\"int\": 99999999999999999999999}}", "entry \"a\" is not a 32-bit integer"},
        {"nested deep", std::string(100000, '[') + std::string(100000, ']'), "is not a JSON object of entries"},
        {"far too large",
         "{\"a\": {\"string\": \"" + std::string(eng::FilePreferencesBackend::kMaxFileBytes, 'x') + "\"}}",
         "is larger than 1048576 bytes"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = FreshDir("corrupt" + std::to_string(n++));
        const auto file = dir / "prefs.json";
        WriteText(file, c.text);
        log->Clear();
        Preferences::UseFileBackend(file);
        EXPECT_TRUE(Preferences::Snapshot().empty());
        ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u) << LogText();
        EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "Preferences file '" + file.string() + "' " + c.reason))
            << LogText();
        EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "moved it to '" + file.string() + ".corrupt-")) << LogText();

        // The old text is kept aside, untouched by the next write.
        auto files = Files(dir);
        ASSERT_EQ(files.size(), 1u);
        const auto aside = dir / files[0];
        EXPECT_EQ(files[0].string().rfind("prefs.json.corrupt-", 0), 0u);
        EXPECT_EQ(files[0].string().size(), std::string("prefs.json.corrupt-20270101-120000").size());
        EXPECT_EQ(ReadText(aside), c.text);
        Preferences::SetInt("fresh", 1);
        Preferences::Save();
        EXPECT_EQ(ReadText(aside), c.text);
        EXPECT_EQ(Files(dir).size(), 2u);
    }
}

// Only a file that is not there is a fresh start. When the check for it
// fails otherwise (a loop of links here; an I/O error or a folder that may
// not be searched alike), the place is left alone for the whole run, and the
// failed saves say so; the next run, the fault gone, saves as ever.
TEST_F(PreferencesTest, AFailedCheckForTheFileIsNoFreshStartAndNothingIsWrittenOverIt) {
    namespace fs = std::filesystem;
    const auto dir = FreshDir("loop");
    const auto file = dir / "prefs.json";
    fs::create_symlink("prefs.json", file);
    Preferences::UseFileBackend(file);
    EXPECT_TRUE(Preferences::Snapshot().empty());
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u) << LogText();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "Preferences file '" + file.string() +
                                                        "' cannot be checked (Too many levels of symbolic links); it "
                                                        "is left as it is and preferences are not saved in this run"))
        << LogText();
    Preferences::SetInt("level", 0);
    Preferences::Save();
    EXPECT_TRUE(Preferences::lastWriteFailed());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(fs::read_symlink(file), "prefs.json");
    EXPECT_EQ(Files(dir), (std::vector<fs::path>{"prefs.json"}));

    fs::remove(file);
    Preferences::UseFileBackend(file);
    EXPECT_FALSE(Preferences::lastWriteFailed());
    Preferences::SetInt("level", 1);
    Preferences::Save();
    EXPECT_FALSE(Preferences::lastWriteFailed());
    Preferences::UseFileBackend(file);
    EXPECT_EQ(Preferences::GetInt("level"), 1);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u) << LogText();
}

// A prefs.json that is a symbolic link is read and saved through it: the
// file stays where the links lead, written atomically beside itself, and
// the link stays a link.
TEST_F(PreferencesTest, AFileThatIsALinkIsReadAndSavedThroughIt) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        fs::path target;  // where prefs.json leads, "" for a chain of two links
        bool exists;      // the target holds a store before the run
    };
    const Case cases[] = {
        {"an absolute link", "", true},
        {"a link relative to its folder", "../elsewhere/kept.json", true},
        {"a link to a link", "hop.json", true},
        {"a link to a file not made yet", "../elsewhere/kept.json", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto base = FreshDir("link" + std::to_string(n++));
        const auto dir = base / "data";
        const auto elsewhere = base / "elsewhere";
        fs::create_directories(dir);
        fs::create_directories(elsewhere);
        const auto file = dir / "prefs.json";
        const auto kept = elsewhere / "kept.json";
        fs::create_symlink(c.target.empty() ? kept : c.target, file);
        if (c.target == "hop.json") fs::create_symlink(kept, dir / "hop.json");
        if (c.exists) WriteText(kept, "{\"level\": {\"int\": 1}}");

        log->Clear();
        Preferences::UseFileBackend(file);
        EXPECT_EQ(Preferences::GetInt("level", -1), c.exists ? 1 : -1);
        Preferences::SetInt("level", 2);
        Preferences::Save();
        EXPECT_FALSE(Preferences::lastWriteFailed());
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
        EXPECT_EQ(fs::read_symlink(file), c.target.empty() ? kept : c.target);
        EXPECT_EQ(Files(elsewhere), (std::vector<fs::path>{"kept.json"}));
        Preferences::UseFileBackend(file);
        EXPECT_EQ(Preferences::GetInt("level"), 2);
        EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u) << LogText();
    }

    // A broken file behind the link is moved aside in its own folder, and
    // the next save goes where the link leads.
    const auto base = FreshDir("broken");
    fs::create_directories(base / "data");
    const auto file = base / "data" / "prefs.json";
    const auto kept = base / "elsewhere" / "kept.json";
    WriteText(kept, "not json");
    fs::create_symlink(kept, file);
    log->Clear();
    Preferences::UseFileBackend(file);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "moved it to '" + kept.string() + ".corrupt-")) << LogText();
    Preferences::SetInt("level", 3);
    Preferences::Save();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    const auto files = Files(base / "elsewhere");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "kept.json");
    EXPECT_EQ(ReadText(base / "elsewhere" / files[1]), "not json");
    EXPECT_NE(ReadText(kept).find("\"level\""), std::string::npos);

    // A link into a folder that is not there: the save fails naming where it
    // leads and is tried again once the folder is there, in the same run.
    fs::remove(file);
    fs::create_symlink(base / "later" / "kept.json", file);
    Preferences::UseFileBackend(file);
    log->Clear();
    Preferences::SetInt("level", 4);
    Preferences::Save();
    EXPECT_TRUE(Preferences::lastWriteFailed());
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "Preferences file '" + file.string() +
                                                        "' could not be written (create a temporary file beside its "
                                                        "target '" +
                                                        (base / "later" / "kept.json").string() +
                                                        "': No such file or directory)"))
        << LogText();
    fs::create_directories(base / "later");
    Preferences::Save();
    EXPECT_FALSE(Preferences::lastWriteFailed());
    EXPECT_NE(ReadText(base / "later" / "kept.json").find("\"int\": 4"), std::string::npos);
}

TEST_F(PreferencesTest, ChangesAreWrittenAtTheEndOfTheFrameThatMadeThemAndAtShutdown) {
    auto& memory = Preferences::UseMemoryBackend();
    engine.Run(1);
    EXPECT_EQ(memory.storeCount, 0);
    Preferences::SetInt("a", 1);
    EXPECT_EQ(memory.storeCount, 0);  // not at once
    engine.Run(1);
    EXPECT_EQ(memory.storeCount, 1);
    EXPECT_EQ(std::get<int>(memory.stored.at("a")), 1);
    engine.Run(3);
    EXPECT_EQ(memory.storeCount, 1);  // nothing changed
    Preferences::SetInt("a", 1);
    engine.Run(1);
    EXPECT_EQ(memory.storeCount, 1);  // same value: no change
    Preferences::DeleteKey("a");
    engine.Run(1);
    EXPECT_EQ(memory.storeCount, 2);
    EXPECT_TRUE(memory.stored.empty());

    Preferences::SetString("late", "x");
    engine.Shutdown();
    EXPECT_EQ(memory.storeCount, 3);
    EXPECT_EQ(std::get<std::string>(memory.stored.at("late")), "x");
}

// What the app does at start: a data folder with a preferences file that is
// not JSON. The run goes on with empty preferences; the file is kept aside.
TEST_F(PreferencesTest, InstallingWithADataFolderUsesItsFileAndSurvivesABrokenOne) {
    const auto dataDir = FreshDir("data");
    WriteText(dataDir / "prefs.json", "garbage");
    Preferences::ResetForTest();
    {
        eng::EngineConfig config;
        config.dataDir = dataDir;
        eng::Engine run(config);
        eng::InstallDataModule(run);
        EXPECT_TRUE(log->Contains(eng::LogLevel::Error, (dataDir / "prefs.json").string())) << LogText();
        run.Run(5);
        Preferences::SetInt("launches", 1);
        run.Run(1);
    }
    const auto files = Files(dataDir);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "prefs.json");
    EXPECT_EQ(ReadText(dataDir / files[1]), "garbage");
    EXPECT_NE(ReadText(dataDir / "prefs.json").find("\"launches\""), std::string::npos);
}

}  // namespace
}  // namespace datatest
