// The SDK stand-ins: the local backends' JSON-lines files, the completion of
// the social SDK's initialisation in a later frame, the recording fakes, and
// the choice of backend from the settings asset.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/data/resources.h"
#include "engine/rx/scheduling.h"
#include "engine/sdk/sdk.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Folders made by the tests, removed when the program ends.
struct TempDirs {
    std::vector<fs::path> dirs;
    ~TempDirs() {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        for (const fs::path& d : dirs) fs::remove_all(d, ec);
    }
};
TempDirs g_tempDirs;

// The process id separates test programs that run at the same time, and the counter separates
// calls within one: two calls with "data" in process 42 end in 42-data-0 and 42-data-1.
fs::path FreshDir(const std::string& name) {
    static std::atomic<int> counter{0};
    const fs::path dir = fs::temp_directory_path() / ("snakehunt-sdk-test-" + std::to_string(::getpid()) + "-" + name +
                                                      "-" + std::to_string(counter++));
    // Process ids are reused, so a folder of the same name may be left from an earlier run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    g_tempDirs.dirs.push_back(dir);
    return dir;
}

// A missing file gives an empty list, since the first read already fails. The line break is not
// part of the returned text, and a last line without one still counts.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// parse throws on a line that is not complete JSON, so a half-written or empty line fails the
// calling test.
std::vector<Json> ReadJsonLines(const fs::path& file) {
    std::vector<Json> out;
    for (const std::string& line : ReadLines(file)) out.push_back(Json::parse(line));
    return out;
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text can be read as soon as this returns.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The text form of a random (version 4) UUID in lower case: the third group starts with the
// version digit 4, the fourth with 8, 9, a or b.
const std::regex kSessionPattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
// UTC time with exactly three digits of milliseconds.
const std::regex kTimePattern(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");

class SdkTest : public ::testing::Test {
protected:
    // Lets a derived fixture pass its own configuration; the default constructor delegates here as
    // well.
    explicit SdkTest(eng::EngineConfig config) : engine(std::move(config)) {}
    SdkTest() : SdkTest(MakeConfig()) {}

    // Static because it runs before any member of the fixture exists.
    static eng::EngineConfig MakeConfig() {
        eng::EngineConfig config;
        config.dataDir = FreshDir("data");
        return config;
    }
    fs::path dataDir() const { return engine.config().dataDir; }
    // Joins the entries as "level: message" lines. The checks append it to their output, so a
    // failed one shows what was really logged.
    std::string LogText() const {
        std::string out;
        for (const auto& e : const_cast<eng::ScopedLogCapture&>(log)->entries())
            out += std::string(eng::LogLevelName(e.level)) + ": " + e.message + "\n";
        return out;
    }

    // Must stay above engine: members are built in this order and destroyed in reverse, so the
    // capture is in place while the engine starts and stops.
    eng::ScopedLogCapture log;
    eng::Engine engine;
};

// ---- local analytics backend ------------------------------------------------

TEST_F(SdkTest, LocalAnalyticsWritesOneFlushedLinePerCallWithTimeSessionAndArguments) {
    // Both keys carry the marker XYZ, which the loop below looks for in the written lines.
    eng::LocalAnalyticsSdk sdk(dataDir(), "session-1", "game-key-XYZ", "secret-key-XYZ");
    const fs::path file = dataDir() / "analytics-events.jsonl";
    EXPECT_EQ(sdk.path(), file);
    EXPECT_FALSE(fs::exists(file));  // nothing opened before the first call

    sdk.Initialize();
    // Flushed per call: the line is on disk while the backend is still open.
    ASSERT_EQ(ReadLines(file).size(), 1u);

    // Puts a frame between the first call and the rest, so the frame stamp can be seen to change
    // from 0 to 1.
    engine.Step(0.02f);
    sdk.SetCustomUserId(std::string("u-7"));
    sdk.SetCustomUserId(std::nullopt);
    sdk.AdEvent(6, 6, "provider", "menu");
    sdk.AdEvent(3, 4, "provider", "menu", 3);
    sdk.DesignEvent("tapped");
    // 2.5 has an exact binary form, so the float equals the number parsed from the expected text.
    sdk.DesignEvent("tapped", 2.5f);
    sdk.ProgressionEvent(1, "Level-0");
    sdk.ProgressionEvent(3, "Level-12", 40);

    const std::vector<std::string> raw = ReadLines(file);
    // One line from Initialize and eight from the calls after the step.
    ASSERT_EQ(raw.size(), 9u);
    for (const std::string& line : raw) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find("XYZ"), std::string::npos) << "keys must never be written: " << line;
    }
    // Json is the ordered variant, which keeps the keys as they stand in the file. The plain
    // nlohmann type would sort them, and the check of the stamp's order would mean nothing.
    const std::vector<Json> lines = ReadJsonLines(file);
    for (const Json& line : lines) {
        // The stamp comes first, in a fixed order.
        auto it = line.begin();
        EXPECT_EQ(it.key(), "time");
        EXPECT_TRUE(std::regex_match(it.value().get<std::string>(), kTimePattern)) << line.dump();
        EXPECT_EQ((++it).key(), "session");
        EXPECT_EQ(it.value(), "session-1");
        EXPECT_EQ((++it).key(), "frame");
        EXPECT_EQ((++it).key(), "call");
    }
    EXPECT_EQ(lines[0]["frame"], 0);
    EXPECT_EQ(lines[1]["frame"], 1);

    // Works on a copy and drops the part that differs between runs or is checked above. Comparing
    // ordered objects depends on the order of their keys too, so the texts below also fix the
    // order of the arguments.
    auto strip = [](Json line) {
        line.erase("time");
        line.erase("session");
        line.erase("frame");
        return line;
    };
    EXPECT_EQ(strip(lines[0]), Json::parse(R"({"call":"initialize","configured":true})"));
    EXPECT_EQ(strip(lines[1]), Json::parse(R"({"call":"setCustomUserId","userId":"u-7"})"));
    // An absent user id is written as null, whereas an omitted reason, value or score leaves its
    // key out altogether, as the pairs of lines below show.
    EXPECT_EQ(strip(lines[2]), Json::parse(R"({"call":"setCustomUserId","userId":null})"));
    EXPECT_EQ(strip(lines[3]),
              Json::parse(R"({"call":"adEvent","action":6,"type":6,"adSdkName":"provider","placement":"menu"})"));
    EXPECT_EQ(strip(lines[4]), Json::parse(R"({"call":"adEvent","action":3,"type":4,"adSdkName":"provider",)"
                                           R"("placement":"menu","noAdReason":3})"));
    EXPECT_EQ(strip(lines[5]), Json::parse(R"({"call":"designEvent","eventId":"tapped"})"));
    EXPECT_EQ(strip(lines[6]), Json::parse(R"({"call":"designEvent","eventId":"tapped","value":2.5})"));
    EXPECT_EQ(strip(lines[7]), Json::parse(R"({"call":"progressionEvent","status":1,"progression01":"Level-0"})"));
    EXPECT_EQ(strip(lines[8]),
              Json::parse(R"({"call":"progressionEvent","status":3,"progression01":"Level-12","score":40})"));
}

TEST_F(SdkTest, LocalFilesAppendToWhatEarlierRunsWrote) {
    const fs::path file = dataDir() / "analytics-events.jsonl";
    // Opening the file must append; truncating it would lose this line.
    WriteText(file, "{\"call\":\"from an earlier run\"}\n");
    {
        eng::LocalAnalyticsSdk first(dataDir(), "run-1");
        // The block closes the first backend before the second one opens the same file.
        first.ProgressionEvent(1, "Level-0");
    }
    eng::LocalAnalyticsSdk second(dataDir(), "run-2");
    second.ProgressionEvent(2, "Level-0");
    const std::vector<Json> lines = ReadJsonLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["call"], "from an earlier run");
    EXPECT_EQ(lines[1]["session"], "run-1");
    EXPECT_EQ(lines[2]["session"], "run-2");
}

TEST_F(SdkTest, TextsThatAreNotValidUtf8AreWrittenAsValidJson) {
    eng::LocalAnalyticsSdk sdk(dataDir(), "s");
    // The bytes ff and fe cannot occur in UTF-8, and nlohmann's dump throws on them unless told
    // otherwise. The line break has to be escaped, or the record would take up two lines.
    sdk.DesignEvent(std::string("bad\xff\xfe text\nwith a new line"));
    const std::vector<std::string> raw = ReadLines(dataDir() / "analytics-events.jsonl");
    ASSERT_EQ(raw.size(), 1u);
    const Json line = Json::parse(raw[0]);
    // Only the readable end of the text is compared; how the bad bytes are replaced is left open.
    EXPECT_NE(line["eventId"].get<std::string>().find("with a new line"), std::string::npos);
}

TEST_F(SdkTest, AFileThatCannotBeWrittenIsReportedOnceAndCallsGoOn) {
    // A folder stands where the file should be.
    fs::create_directories(dataDir() / "social-events.jsonl");
    eng::LocalSocialSdk sdk(dataDir(), "s", "app");
    sdk.ActivateApp();
    sdk.ActivateApp();
    // The second call fails for the same reason but adds no further error.
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u) << LogText();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, (dataDir() / "social-events.jsonl").string())) << LogText();

    eng::LocalAnalyticsSdk nowhere("", "s");
    nowhere.Initialize();
    nowhere.Initialize();
    // The once-only rule holds per backend object: the new one reports its own problem once, so
    // four failed calls give two errors.
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 2u) << LogText();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "no data directory")) << LogText();
}

// ---- local social backend ---------------------------------------------------

TEST_F(SdkTest, LocalSocialInitialisationCompletesOnTheMainThreadInALaterFrame) {
    eng::LocalSocialSdk sdk(dataDir(), "s", "app-id-XYZ", "token-XYZ");
    int completions = 0;
    long long completedInFrame = -1;
    EXPECT_FALSE(sdk.IsInitialized());
    sdk.Initialize([&] {
        ++completions;
        completedInFrame = eng::Time::frameCount();
    });
    EXPECT_EQ(completions, 0);  // never inside the call
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_EQ(sdk.pendingInitializations(), 1u);

    engine.Step(0.02f);  // frame 1
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedInFrame, 1);
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(sdk.pendingInitializations(), 0u);
    sdk.ActivateApp();
    sdk.SetAutoLogAppEventsEnabled(true);
    EXPECT_TRUE(sdk.autoLogAppEventsEnabled());
    engine.Step(0.02f);
    EXPECT_EQ(completions, 1);

    std::vector<std::string> calls;
    for (const Json& line : ReadJsonLines(dataDir() / "social-events.jsonl")) {
        EXPECT_EQ(line.dump().find("XYZ"), std::string::npos) << "ids must never be written";
        // Reduces a record to its call name and the one value it carries:
        // {"call":"isInitialized","result":false} becomes isInitialized=false.
        calls.push_back(line["call"].get<std::string>() + (line.contains("result") ? "=" + line["result"].dump() : "") +
                        (line.contains("initialized") ? "=" + line["initialized"].dump() : "") +
                        (line.contains("enabled") ? "=" + line["enabled"].dump() : ""));
    }
    // The IsInitialized checks above are in this list, because the backend records queries too;
    // adding or moving one changes the expected sequence. Reading pendingInitializations or
    // autoLogAppEventsEnabled leaves no line.
    EXPECT_EQ(calls, (std::vector<std::string>{"isInitialized=false", "initialize", "isInitialized=false",
                                               "initializeCompleted=true", "isInitialized=true", "activateApp",
                                               "setAutoLogAppEventsEnabled=true"}));
}

TEST_F(SdkTest, LocalSocialInitialisationFailsWithoutAnAppId) {
    eng::LocalSocialSdk sdk(dataDir(), "s", "", "");
    bool completed = false;
    sdk.Initialize([&] { completed = true; });
    engine.Step(0.02f);
    // The completion only says that the attempt has ended. It comes after a failure as well, so a
    // caller has to ask IsInitialized for the outcome.
    EXPECT_TRUE(completed);
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "Settings/SdkSettings")) << LogText();
}

TEST_F(SdkTest, APendingCompletionEndsWithTheBackend) {
    bool completed = false;
    {
        eng::LocalSocialSdk sdk(dataDir(), "s", "app");
        sdk.Initialize([&] { completed = true; });
    }
    // The backend went away with its completion still waiting. One frame would normally deliver
    // it, so two steps are enough to show that it was dropped.
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_FALSE(completed);
}

// ---- recording fakes --------------------------------------------------------

TEST_F(SdkTest, RecordingAnalyticsKeepsTheCallsInOrder) {
    eng::RecordingAnalyticsSdk sdk;
    sdk.Initialize();
    sdk.ProgressionEvent(1, "Level-0");
    sdk.ProgressionEvent(2, "Level-0", 9);
    sdk.DesignEvent("x");
    EXPECT_EQ(sdk.callNames(),
              (std::vector<std::string>{"initialize", "progressionEvent", "progressionEvent", "designEvent"}));
    EXPECT_EQ(sdk.Count("progressionEvent"), 2u);
    // Only the status and the level name are kept here; the score of the second call is found in
    // the full record, at index 2 after initialize and the first progression.
    EXPECT_EQ(sdk.progressions(), (std::vector<std::pair<int, std::string>>{{1, "Level-0"}, {2, "Level-0"}}));
    EXPECT_EQ(sdk.calls()[2]["score"], 9);
    EXPECT_FALSE(fs::exists(dataDir() / "analytics-events.jsonl"));
}

TEST_F(SdkTest, RecordingSocialCompletesAsToldAndCanFail) {
    struct Case {
        const char* name;
        eng::RecordingSocialSdk::Completion completion;
        bool fail;
        int stepsBeforeCompletion;  // -1: completed by CompletePending
        bool initialized;
    };
    using C = eng::RecordingSocialSdk::Completion;
    const Case cases[] = {
        {"next frame", C::NextFrame, false, 1, true},
        {"next frame, failing", C::NextFrame, true, 1, false},
        {"immediately", C::Immediately, false, 0, true},
        {"manual, failing", C::Manual, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RecordingSocialSdk sdk;
        sdk.SetCompletion(c.completion);
        sdk.SetFailInitialization(c.fail);
        int completions = 0;
        sdk.Initialize([&] { ++completions; });
        // Only the immediate mode has completed by now, inside Initialize itself.
        EXPECT_EQ(completions, c.stepsBeforeCompletion == 0 ? 1 : 0);
        // One step more than the next-frame mode needs: a completion delivered twice would raise
        // the count to 2, and the manual mode must still be waiting.
        engine.Step(0.02f);
        engine.Step(0.02f);
        if (c.stepsBeforeCompletion == -1) {
            EXPECT_EQ(completions, 0);
            sdk.CompletePending();
        }
        EXPECT_EQ(completions, 1);
        // This query is recorded as well and forms the last entry of the list checked next, so it
        // must be asked exactly once and before that check.
        EXPECT_EQ(sdk.IsInitialized(), c.initialized);
        EXPECT_EQ(sdk.callNames(), (std::vector<std::string>{"initialize", "initializeCompleted", "isInitialized"}));
    }

    eng::RecordingSocialSdk started;
    started.SetInitialized(true);
    EXPECT_TRUE(started.IsInitialized());
}

// ---- choosing the backend ---------------------------------------------------

class SdkSettingsTest : public SdkTest {
protected:
    // Adds an assets folder that starts out empty, so a test decides itself whether there is a
    // settings file and what it says.
    SdkSettingsTest() : SdkTest(Config()) {}
    static eng::EngineConfig Config() {
        eng::EngineConfig config = MakeConfig();
        config.assetsDir = FreshDir("assets");
        return config;
    }
    // Has to run before the test first uses Sdk, because that use reads the file and picks the
    // backend. The asset name Settings/SdkSettings maps to this path below the assets folder.
    void WriteSettings(const std::string& text) {
        WriteText(engine.config().assetsDir / "Resources/Settings/SdkSettings.json", text);
    }
};

TEST_F(SdkSettingsTest, TheSettingsAssetChoosesTheLocalBackendAndGivesItsKeys) {
    WriteSettings(R"({"type": "SdkSettings", "fields": {"backend": "Local", "analyticsGameKey": "g",
                      "analyticsSecretKey": "s", "socialAppId": "app", "socialClientToken": "t"}})");
    EXPECT_EQ(eng::Sdk::UseBackendFromSettings(), eng::SdkBackend::Local);
    // The accessors return interfaces; the cast gives null if another backend stands behind them,
    // which makes the choice visible.
    auto* analytics = dynamic_cast<eng::LocalAnalyticsSdk*>(&eng::Sdk::Analytics());
    ASSERT_NE(analytics, nullptr);
    ASSERT_NE(dynamic_cast<eng::LocalSocialSdk*>(&eng::Sdk::Social()), nullptr);
    EXPECT_TRUE(std::regex_match(eng::Sdk::sessionId(), kSessionPattern)) << eng::Sdk::sessionId();

    eng::Sdk::Analytics().Initialize();
    bool done = false;
    eng::Sdk::Social().Initialize([&] { done = true; });
    engine.Step(0.02f);
    EXPECT_TRUE(done);
    EXPECT_TRUE(eng::Sdk::Social().IsInitialized());  // the app id came from the asset
    const std::vector<Json> lines = ReadJsonLines(dataDir() / "analytics-events.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["configured"], true);
    EXPECT_EQ(lines[0]["session"], eng::Sdk::sessionId());
    // Both files carry the same session id, so the records of one run can be matched across them.
    EXPECT_EQ(ReadJsonLines(dataDir() / "social-events.jsonl")[0]["session"], eng::Sdk::sessionId());
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u) << LogText();
}

TEST_F(SdkSettingsTest, FirstUseChoosesFromTheSettingsToo) {
    WriteSettings(R"({"type": "SdkSettings", "fields": {"backend": "Recording"}})");
    // UseBackendFromSettings is not called here: asking for an SDK makes the choice.
    EXPECT_NE(dynamic_cast<eng::RecordingAnalyticsSdk*>(&eng::Sdk::Analytics()), nullptr);
    EXPECT_NE(dynamic_cast<eng::RecordingSocialSdk*>(&eng::Sdk::Social()), nullptr);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u) << LogText();
}

TEST_F(SdkSettingsTest, MissingOrBrokenSettingsAreReportedAndNothingIsWritten) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, "Settings/SdkSettings"},
        {"not JSON", "{", "SdkSettings.json"},
        {"unknown backend", R"({"type": "SdkSettings", "fields": {"backend": "Cloud"}})", "backend"},
        // Broken where a key stands: the line says where, never the key.
        {"bad escape in a key", R"({"type": "SdkSettings", "fields": {"analyticsSecretKey": "KEY-7Q\q"}})",
         "invalid string"},
        {"line break in a token", "{\"type\": \"SdkSettings\", \"fields\": {\"socialClientToken\": \"KEY-7Q\n\"}}",
         "line 2"},
        {"key of the wrong kind", R"({"type": "SdkSettings", "fields": {"analyticsGameKey": 770077}})",
         "'analyticsGameKey': expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::EngineConfig config = Config();
        if (c.text) WriteText(config.assetsDir / "Resources/Settings/SdkSettings.json", c.text);
        // While it lives, this engine takes the place of the fixture's, so each case starts with
        // its own folders and with no backend chosen.
        eng::Engine run(config);
        // Drops what the earlier cases and the start of this engine logged, so the checks see only
        // this case.
        log->Clear();
        EXPECT_EQ(eng::Sdk::UseBackendFromSettings(), eng::SdkBackend::Recording);
        // The resource loader names a broken file too; the SDK's own line says what follows.
        ASSERT_TRUE(log->Contains(eng::LogLevel::Error, "cannot be used")) << LogText();
        for (const auto& e : log->entries()) {
            // Skips entries from others, such as the resource loader; the checks below are about
            // the SDK's own line.
            if (e.message.find("cannot be used") == std::string::npos) continue;
            EXPECT_NE(e.message.find("Settings/SdkSettings"), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(c.reason), std::string::npos) << e.message;
            EXPECT_NE(e.message.find("memory only"), std::string::npos) << e.message;
            // KEY-7Q and 770077 are the key values planted in the cases above.
            EXPECT_EQ(e.message.find("KEY-7Q"), std::string::npos) << e.message;
            EXPECT_EQ(e.message.find("770077"), std::string::npos) << e.message;
        }
        // The fallback keeps its calls in memory, so even a call made after the error must not
        // create the file.
        eng::Sdk::Analytics().Initialize();
        EXPECT_FALSE(fs::exists(config.dataDir / "analytics-events.jsonl"));
    }
}

TEST_F(SdkSettingsTest, EachRunHasItsOwnSessionAndSdks) {
    WriteSettings(R"({"type": "SdkSettings", "fields": {"backend": "Recording"}})");
    // Keeping a shared pointer lets the test compare addresses and so recognise its own fake
    // later.
    auto fake = std::make_shared<eng::RecordingAnalyticsSdk>();
    eng::Sdk::UseAnalytics(fake);
    EXPECT_EQ(&eng::Sdk::Analytics(), fake.get());
    const std::string first = eng::Sdk::sessionId();
    {
        // Has the same configuration as the outer engine, so a different session and SDK can only
        // come from the new run. When it is destroyed, the outer engine's session and fake are
        // current again.
        eng::Engine other(engine.config());
        EXPECT_NE(eng::Sdk::sessionId(), first);
        EXPECT_NE(&eng::Sdk::Analytics(), fake.get());
    }
    EXPECT_EQ(eng::Sdk::sessionId(), first);
    EXPECT_EQ(&eng::Sdk::Analytics(), fake.get());
}

TEST(SdkSettingsShipped, TheGamesSettingsAssetChoosesTheLocalBackend) {
    eng::EngineConfig config;
    // Four steps up from this source file: tests/engine/sdk, tests/engine, tests, then the project
    // root. The number has to change if the file moves to another depth.
    config.assetsDir = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";
    eng::ScopedLogCapture log;
    eng::Engine engine(config);
    const auto* settings = eng::Resources::Load<eng::SdkSettings>(eng::Sdk::kSettingsPath);
    ASSERT_NE(settings, nullptr) << eng::Resources::LastErrorFor(eng::Sdk::kSettingsPath);
    EXPECT_EQ(settings->backend, eng::SdkBackend::Local);
    EXPECT_FALSE(settings->socialAppId.empty());
}

}  // namespace
