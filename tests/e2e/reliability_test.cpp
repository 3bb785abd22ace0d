// No bad file, script or argument crashes the game or loses saved progress,
// and two processes never share a data folder. Each table is one class of
// fault, played through the real game (app::Run) or the simulator on a copy
// of the shipped assets, with a saved level record that must come out
// untouched.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

#include "app/options.h"
#include "app/runner.h"
#include "e2e_fixture.h"
#include "engine/data/data_folder_lock.h"
#include "tools/snakehunt-sim/lib/sim.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `depth` objects each the only child of the one before.
std::string NestedChildren(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One bad file put in place of a shipped one (or of the saved progress), and
// what the run must end with.
struct FaultCase {
    const char* what;
    std::string file;  // "assets/…", "data/prefs.json" or "script.input"
    std::function<void(const fs::path&)> make;
    int status;                     // exit status of the run
    std::vector<std::string> says;  // in the error output
};

std::function<void(const fs::path&)> Text(std::string text) {
    return [text](const fs::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; };
}

std::function<void(const fs::path&)> Fifo() {
    return [](const fs::path& file) {
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    };
}

std::function<void(const fs::path&)> EndlessDevice() {
    return [](const fs::path& file) {
        fs::remove(file);
        fs::create_symlink("/dev/zero", file);
    };
}

// A link that leads to itself: checking for the file fails with ELOOP.
std::function<void(const fs::path&)> LinkLoop() {
    return [](const fs::path& file) {
        fs::remove(file);
        fs::create_symlink(file.filename(), file);
    };
}

// `depth` template files, each using the next one twice, under a level scene
// that places the first: 2^depth objects if nothing stopped it.
std::function<void(const fs::path&)> TemplatesFanningOut(int depth) {
    return [depth](const fs::path& scene) {
        const fs::path prefabs = scene.parent_path().parent_path() / "Resources" / "Prefabs";
        for (int i = 0; i < depth; ++i) {
            const std::string next = "{\"template\": \"Prefabs/Fan" + std::to_string(i + 1) + "\"}";
            std::ofstream(prefabs / ("Fan" + std::to_string(i) + ".json"))
                << "{\"name\": \"F\", \"children\": [" << next << ", " << next << "]}";
        }
        std::ofstream(prefabs / ("Fan" + std::to_string(depth) + ".json")) << "{\"name\": \"Leaf\"}";
        std::ofstream(scene, std::ios::trunc) << R"({"objects": [{"template": "Prefabs/Fan0"}]})";
    };
}

// How a run in a child process ended.
struct ChildRun {
    int status = -1;     // the exit status, -1 when it did not exit
    std::string output;  // what it wrote to stderr
};

// Runs `run` in a child process whose files may not grow past a few bytes,
// as on a full disk: every write of the progress fails (EFBIG), and does so
// for root as well, whom a folder without write permission would not stop.
ChildRun RunOnAFullDisk(const std::function<int()>& run) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], 2);
        ::signal(SIGXFSZ, SIG_IGN);
        // Room for the data folder lock's pid, not for a preferences file.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(run());
    }
    ::close(pipeFds[1]);
    ChildRun result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

class FaultTest : public e2e::E2eTest {
protected:
    void SetUp() override { Reset(); }

    // Fresh copies of the assets and of the saved progress (level 0, 7 levels advanced).
    void Reset() {
        fs::remove_all(work.path() / "assets");
        fs::copy(assets, work.path() / "assets", fs::copy_options::recursive);
        fs::remove(work.path() / "script.input");
        for (const auto& entry : fs::directory_iterator(data.path())) fs::remove_all(entry.path());
        e2e::WriteLevelRecord(data.path(), 0, 7);
        savedPrefs = ReadAll(data.path() / "prefs.json");
    }

    void ExpectProgressKept() {
        const e2e::LevelRecord record = e2e::ReadLevelRecord(data.path());
        EXPECT_EQ(record.current, 0) << "saved progress changed";
        EXPECT_EQ(record.fake, 7) << "saved progress changed";
    }

    // A headless run of a few frames on the copied assets and the data folder.
    app::Options GameOptions() const {
        app::Options options;
        options.headless = true;
        options.frames = 20;
        options.assetsDir = (work.path() / "assets").string();
        options.dataDir = data.str();
        options.logLevel = "warning";
        return options;
    }

    // The simulator on the copied assets and the data folder, for `levels` levels.
    sim::SimOptions SimOptions(int levels) const {
        sim::SimOptions options;
        options.assetsDir = (work.path() / "assets").string();
        options.dataDir = data.str();
        options.levels = levels;
        return options;
    }

    // Runs the game headless for a few frames on the copied assets; the
    // error output (stderr and the log) goes to `output`.
    int RunGame(const std::string& inputScript = "") {
        app::Options options = GameOptions();
        options.inputScript = inputScript;
        eng::ScopedLogCapture log;
        ::testing::internal::CaptureStderr();
        const int status = app::Run(options, "snakehunt");
        output = ::testing::internal::GetCapturedStderr();
        for (const eng::LogEntry& entry : log->entries()) output += entry.message + "\n";
        return status;
    }

    // Plays one case: the bad file in place, the run, its status and lines,
    // and the saved progress as it was (or, for a broken prefs.json, kept
    // aside byte for byte).
    void Play(const FaultCase& c) {
        SCOPED_TRACE(c.what);
        const bool script = c.file == "script.input";
        const fs::path file = c.file.rfind("data/", 0) == 0 ? data.path() / c.file.substr(5) : work.path() / c.file;
        c.make(file);
        const bool regular = fs::is_regular_file(fs::symlink_status(file));
        const std::string written = regular ? ReadAll(file) : std::string();
        const fs::path linkTarget = fs::is_symlink(fs::symlink_status(file)) ? fs::read_symlink(file) : fs::path();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunGame(script ? file.string() : ""), c.status) << output;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        for (const std::string& text : c.says) EXPECT_NE(output.find(text), std::string::npos) << output;
        if (c.file == "data/prefs.json") {
            // Either moved aside whole, or (not a file at all) left where it was.
            int aside = 0;
            for (const auto& entry : fs::directory_iterator(data.path())) {
                if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) != 0) continue;
                ++aside;
                EXPECT_EQ(ReadAll(entry.path()), written) << "the broken file was not kept whole";
            }
            if (regular) {
                EXPECT_EQ(aside, 1);
            } else if (!linkTarget.empty()) {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
                EXPECT_EQ(fs::read_symlink(file), linkTarget);
            } else {
                EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file)));
            }
        } else {
            ExpectProgressKept();
        }
    }

    e2e::TempDir work;
    std::string savedPrefs;
    std::string output;
};

const std::string kBoot = "assets/Scenes/Boot.json";
const std::string kLevel = "assets/Scenes/TutorialLevel0.json";
const std::string kTemplate = "assets/Resources/Prefabs/Human.json";
const std::string kSdk = "assets/Resources/Settings/SdkSettings.json";
const std::string kBuild = "assets/build.json";
const std::string kLayers = "assets/layers.json";
const std::string kPrefs = "data/prefs.json";
const std::string kScript = "script.input";

TEST_F(FaultTest, NumbersOutOfRangeAreRefusedWithTheFileNamed) {
    const std::string bigPosition = R"({"objects": [{"name": "X", "position": [1e999, 0, 0]}]})";
    const std::vector<FaultCase> cases = {
        {"prefs float 1e999",
         kPrefs,
         Text(R"({"LevelInfo": {"string": "{}"}, "V": {"float": 1e999}})"),
         0,
         {"prefs.json' is not valid JSON (a number is out of range)", "moved it to"}},
        {"prefs int 2^64 - 1",
         kPrefs,
         Text(R"({"Sound": {"int": 18446744073709551615}})"),
         0,
         {"entry \"Sound\" is not a 32-bit integer", "moved it to"}},
        {"boot scene", kBoot, Text(bigPosition), 2, {"Scenes/Boot.json: not valid JSON: a number is out of range"}},
        {"level scene",
         kLevel,
         Text(bigPosition),
         2,
         {"Scenes/TutorialLevel0.json: not valid JSON: a number is out of range"}},
        {"template",
         kTemplate,
         Text(R"({"name": "Human", "scale": -1e999})"),
         2,
         {"Prefabs/Human.json: not valid JSON: a number is out of range"}},
        {"SDK settings",
         kSdk,
         Text(R"({"type": "SdkSettings", "fields": {"backend": 1e999}})"),
         0,
         {"SdkSettings.json: not valid JSON: a number is out of range"}},
        {"build settings",
         kBuild,
         Text(R"({"scenes": ["Scenes/Boot.json"], "x": 1e999})"),
         2,
         {"build.json: not valid JSON: a number is out of range"}},
        {"layer past 32 bits",
         kLayers,
         Text(R"({"layers": {"Wall": 4294967304}})"),
         2,
         {"layers.json: layer \"Wall\" must be a number from 0 to 31"}},
        {"layer below 0", kLayers, Text(R"({"layers": {"Wall": -1}})"), 2, {"must be a number from 0 to 31"}},
        {"object layer past 32 bits",
         kLevel,
         Text(R"({"objects": [{"name": "X", "layer": 4294967296}]})"),
         2,
         {"Scenes/TutorialLevel0.json: object 'X': \"layer\": 4294967296 is out of range [0, 31]"}},
    };
    for (const FaultCase& c : cases) {
        Reset();
        Play(c);
    }
}

TEST_F(FaultTest, DeepNestingIsRefusedWithTheFileNamed) {
    const std::vector<FaultCase> cases = {
        // The reproduction: children 20,000 deep.
        {"boot scene 20,000 deep",
         kBoot,
         Text("{\"objects\": [" + NestedChildren(20000) + "]}"),
         2,
         {"Scenes/Boot.json: not valid JSON: nested more than 2048 levels deep"}},
        {"level scene 300 objects deep",
         kLevel,
         Text("{\"objects\": [" + NestedChildren(300) + "]}"),
         2,
         {"Scenes/TutorialLevel0.json: object 'n", "objects nested more than 256 levels deep"}},
        {"level scene of bare lists",
         kLevel,
         Text("{\"objects\": " + Repeat("[", 100000) + Repeat("]", 100000) + "}"),
         2,
         {"Scenes/TutorialLevel0.json: not valid JSON: nested more than 2048 levels deep"}},
        {"template 300 objects deep",
         kTemplate,
         Text(NestedChildren(300)),
         2,
         {"Prefabs/Human.json: object 'n", "objects nested more than 256 levels deep"}},
        // Templates that use templates, each loaded while the one before is checked.
        {"templates 100 deep",
         kLevel,
         [](const fs::path& scene) {
             const fs::path prefabs = scene.parent_path().parent_path() / "Resources" / "Prefabs";
             for (int i = 0; i < 100; ++i)
                 std::ofstream(prefabs / ("Chain" + std::to_string(i) + ".json"))
                     << "{\"template\": \"Prefabs/Chain" << i + 1 << "\"}";
             std::ofstream(prefabs / "Chain100.json") << "{\"name\": \"End\"}";
             std::ofstream(scene, std::ios::trunc) << R"({"objects": [{"template": "Prefabs/Chain0"}]})";
         },
         2,
         {"templates nested more than 64 deep"}},
        // Each template using the next twice: 2^24 objects, refused once one
        // load has made 100,000 (the shipped levels make under a thousand).
        {"templates fanning out two ways, 24 deep",
         kLevel,
         TemplatesFanningOut(24),
         2,
         {"Scenes/TutorialLevel0.json: object 'Prefabs/Fan0': template 'Prefabs/Fan0' could not be loaded",
          "more than 100000 objects and components in one load"}},
        {"SDK settings",
         kSdk,
         Text(R"({"type": "SdkSettings", "fields": {"backend": )" + Repeat("[", 5000) + Repeat("]", 5000) + "}}"),
         0,
         {"SdkSettings.json: not valid JSON: nested more than 2048 levels deep"}},
        {"prefs",
         kPrefs,
         Text(Repeat("[", 100000) + Repeat("]", 100000)),
         0,
         {"prefs.json' is not a JSON object of entries", "moved it to"}},
        {"build settings",
         kBuild,
         Text("{\"scenes\": " + Repeat("[", 100000) + Repeat("]", 100000) + "}"),
         2,
         {"build.json: not valid JSON: nested more than 2048 levels deep"}},
        {"layers",
         kLayers,
         Text("{\"layers\": " + Repeat("{\"a\":", 100000) + "1" + Repeat("}", 100001)),
         2,
         {"layers.json: not valid JSON: nested more than 2048 levels deep"}},
    };
    for (const FaultCase& c : cases) {
        Reset();
        Play(c);
    }
}

TEST_F(FaultTest, HugeRangesAndIntegersNeitherWrapNorAllocatePerFrame) {
    const std::vector<FaultCase> cases = {
        {"range to the top of the integers",
         kScript,
         Text("frames 1-9223372036854775807: key Space\n"),
         2,
         {"line 1: '9223372036854775807' is not a frame number"}},
        {"frame past any integer",
         kScript,
         Text("frame 99999999999999999999999: tap 1 1\n"),
         2,
         {"is not a frame number"}},
        // 45 bytes that once meant a step per frame: now one step, played at once.
        {"a billion frames of drag", kScript, Text("frames 1-1000000000: touch 0 drag 1 1 -> 2 2\n"), 0, {}},
    };
    for (const FaultCase& c : cases) {
        Reset();
        Play(c);
    }

    // Numbers on the command line: finite and in range, or status 2.
    const std::vector<std::vector<std::string>> game = {
        {"--frames", "99999999999999999999999"},
        {"--frames", "-1"},
        {"--seconds", "inf"},
        {"--seconds", "nan"},
        {"--frame-time", "1e999"},
        {"--seed", "99999999999999999999999"},
    };
    for (const auto& args : game) {
        std::vector<const char*> argv = {"snakehunt"};
        for (const auto& a : args) argv.push_back(a.c_str());
        const app::ParseResult r = app::ParseOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_NE(r.message.find(args[0] + ": '" + args[1] + "' is not "), std::string::npos) << r.message;
    }
    const std::vector<std::vector<std::string>> simulator = {
        {"--max-seconds", "inf"}, {"--max-seconds", "1e300"}, {"--levels", "99999999999999999999999"},
        {"--trace", "nan"},       {"--frame-time", "-inf"},   {"--seed", "18446744073709551616"},
    };
    for (const auto& args : simulator) {
        std::vector<const char*> argv = {"snakehunt-sim"};
        for (const auto& a : args) argv.push_back(a.c_str());
        const sim::SimParse r = sim::ParseSimOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_NE(r.message.find(args[0] + ": '" + args[1] + "' is not "), std::string::npos) << r.message;
    }
    ExpectProgressKept();
}

// fire-crackle, started as a program (it is built beside this test): its
// numbers are checked as written, like the game's and the simulator's, and a
// bad one stops it with status 2 and the reason; the values its README allows
// are taken, and the defaults still make the committed clip.
TEST(ToolCommandLine, FireCrackleTakesOnlyNumbersAsWrittenAndSaysWhy) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tools" / "fire-crackle";
    ASSERT_TRUE(fs::exists(program)) << program << " is not built";
    const e2e::TempDir dir;
    const fs::path wav = dir.path() / "out.wav";
    const fs::path said = dir.path() / "said.txt";
    auto run = [&](const std::string& args) {
        fs::remove(wav);
        const std::string command =
            "'" + program.string() + "' '" + wav.string() + "' " + args + " >'" + said.string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const std::vector<std::vector<std::string>> refused = {
        {"--seed", "abc"},       {"--seed", "4294967296"}, {"--seed", "-1"},      {"--seed", "7x"},
        {"--seconds", "1.5xyz"}, {"--seconds", "0.049"},   {"--seconds", "60.5"}, {"--seconds", "nan"},
        {"--rate", "7999"},      {"--rate", "192001"},     {"--rate", "22050.5"}, {"--rate", "abc"},
    };
    for (const auto& args : refused) {
        EXPECT_EQ(run(args[0] + " " + args[1]), 2) << args[0] << " " << args[1];
        EXPECT_NE(ReadAll(said).find("fire-crackle: " + args[0] + ": '" + args[1] + "' is not "), std::string::npos)
            << ReadAll(said);
        EXPECT_FALSE(fs::exists(wav)) << args[0] << " " << args[1];
    }
    const struct {
        std::string args;
        std::uintmax_t bytes;  // the header and two bytes a sample
    } taken[] = {
        {"--seconds 0.05", 44 + 2 * 1102},
        {"--seconds 60 --rate 8000", 44 + 2 * 480000},
        {"--seed 4294967295 --rate 192000 --seconds 0.1", 44 + 2 * 19200},
        {"--seed 0", 44 + 2 * 33075},
    };
    for (const auto& c : taken) {
        EXPECT_EQ(run(c.args), 0) << c.args << ": " << ReadAll(said);
        EXPECT_EQ(fs::exists(wav) ? fs::file_size(wav) : 0, c.bytes) << c.args;
    }
    EXPECT_EQ(run(""), 0) << ReadAll(said);
    EXPECT_EQ(ReadAll(wav), ReadAll(fs::path(e2e::AssetsDir()) / "Resources/FireSystem/Audio/FireCrackle.wav"))
        << "the defaults no longer make the committed clip";
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(ReadAll(said).find("--rate"), std::string::npos) << ReadAll(said);
}

// The count of levels advanced at the top of its range stays there when a
// level is won (it used to wrap and be saved negative).
TEST_F(FaultTest, TheLevelCountSaturatesAtTheTopOfItsRange) {
    e2e::WriteLevelRecord(data.path(), 1, INT_MAX);
    sim::SimOptions options;
    options.assetsDir = assets;
    options.dataDir = data.str();
    options.levels = 1;
    sim::SimReport report;
    std::ostringstream out, err;
    ASSERT_EQ(sim::RunSim(options, report, out, err), 0) << err.str();
    const e2e::LevelRecord record = e2e::ReadLevelRecord(data.path());
    EXPECT_EQ(record.fake, INT_MAX) << out.str();
    EXPECT_GE(record.current, 0);
}

TEST_F(FaultTest, SpecialFilesAreNeverReadAsData) {
    const std::vector<FaultCase> cases = {
        // Left alone: the run's progress is not saved, which its status says.
        {"prefs as a FIFO", kPrefs, Fifo(), 3, {"prefs.json' is not a regular file", "not saved in this run"}},
        {"prefs as an endless device", kPrefs, EndlessDevice(), 3, {"prefs.json' is not a regular file"}},
        // Only a file that is not there is a fresh start: a check that fails
        // otherwise leaves the place alone, never writing a new file over it.
        {"prefs as a loop of links",
         kPrefs,
         LinkLoop(),
         3,
         {"prefs.json' cannot be checked (Too many levels of symbolic links)", "not saved in this run"}},
        {"boot scene as a FIFO", kBoot, Fifo(), 2, {"Scenes/Boot.json: is not a regular file"}},
        {"level scene as a FIFO", kLevel, Fifo(), 2, {"Scenes/TutorialLevel0.json: is not a regular file"}},
        // A link that leads out of the assets folder is not followed at all.
        {"level scene as an endless device",
         kLevel,
         EndlessDevice(),
         2,
         {"Scenes/TutorialLevel0.json: scene file is outside the assets folder"}},
        {"level scene too large",
         kLevel,
         Text("{\"objects\": [], \"//\": \"" + std::string(17 << 20, 'x') + "\"}"),
         2,
         {"Scenes/TutorialLevel0.json: is larger than 16777216 bytes"}},
        {"template as an endless device", kTemplate, EndlessDevice(), 2, {"no template at 'Prefabs/Human'"}},
        {"build settings as a FIFO", kBuild, Fifo(), 2, {"build.json: build settings file is not a regular file"}},
        {"layers as an endless device",
         kLayers,
         EndlessDevice(),
         2,
         {"layers.json: layers file is not a regular file"}},
        {"input script as a FIFO", kScript, Fifo(), 2, {"script.input: is not a regular file"}},
        {"input script as an endless device", kScript, EndlessDevice(), 2, {"script.input: is not a regular file"}},
    };
    for (const FaultCase& c : cases) {
        Reset();
        Play(c);
    }
}

// A save that fails ends the run with status 3 in both programs, the level
// lines as played and the record on disk as the last good save left it; the
// next run, with room again, saves as ever.
TEST_F(FaultTest, ARunWhoseLastSaveFailedEndsWithStatusThreeAndTheNextOneSaves) {
    const fs::path prefs = data.path() / "prefs.json";
    const std::string refused =
        "Preferences file '" + prefs.string() + "' could not be written (write: File too large)";
    {
        SCOPED_TRACE("snakehunt");
        Reset();
        // A run stores the user record it makes at its start.
        const ChildRun full = RunOnAFullDisk([&] { return app::Run(GameOptions(), "snakehunt"); });
        EXPECT_EQ(full.status, 3) << full.output;
        EXPECT_NE(full.output.find(refused), std::string::npos) << full.output;
        EXPECT_EQ(ReadAll(prefs), savedPrefs);

        EXPECT_EQ(RunGame(), 0) << output;
        EXPECT_NE(ReadAll(prefs).find("\"UserInfo\""), std::string::npos) << ReadAll(prefs);
        ExpectProgressKept();
    }
    {
        SCOPED_TRACE("snakehunt-sim");
        Reset();
        const ChildRun full = RunOnAFullDisk([&] {
            sim::SimReport report;
            std::ostringstream out, err;
            const int status = sim::RunSim(SimOptions(1), report, out, err);
            std::fprintf(stderr, "%s%s", out.str().c_str(), err.str().c_str());
            return status;
        });
        EXPECT_EQ(full.status, 3) << full.output;
        EXPECT_NE(full.output.find("\nTutorialLevel0: success in "), std::string::npos) << full.output;
        EXPECT_NE(full.output.find("levels: 1, success: 1, "), std::string::npos) << full.output;
        EXPECT_NE(full.output.find(refused), std::string::npos) << full.output;
        EXPECT_EQ(ReadAll(prefs), savedPrefs);

        sim::SimReport report;
        std::ostringstream out, err;
        EXPECT_EQ(sim::RunSim(SimOptions(1), report, out, err), 0) << err.str();
        const e2e::LevelRecord record = e2e::ReadLevelRecord(data.path());
        EXPECT_EQ(record.current, 1) << out.str();
        EXPECT_EQ(record.fake, 8) << out.str();
    }
}

// A level scene that cannot be built ends the run with status 2 after its
// error line, whenever it is loaded, and the progress stays as saved.
TEST_F(FaultTest, ALevelThatCannotBeLoadedEndsTheRunWithStatusTwo) {
    Text(R"({"objects": [{"name": "X", "components": [{"type": "NoSuchComponent"}]}]})")(work.path() / "assets" /
                                                                                         "Scenes" / "Level1.json");
    const std::string says = "Scenes/Level1.json: object 'X': unknown component type 'NoSuchComponent'";

    // The simulator wins the tutorial, saves, and cannot load the next level.
    sim::SimReport report;
    std::ostringstream out, err;
    {
        eng::ScopedLogCapture log;
        EXPECT_EQ(sim::RunSim(SimOptions(3), report, out, err), 2) << err.str();
        EXPECT_TRUE(log->Contains(eng::LogLevel::Error, says)) << err.str();
    }
    EXPECT_EQ(out.str().rfind("TutorialLevel0: success in ", 0), 0u) << out.str();
    EXPECT_EQ(out.str().find("Level1:"), std::string::npos) << out.str();
    e2e::LevelRecord record = e2e::ReadLevelRecord(data.path());
    EXPECT_EQ(record.current, 1);
    EXPECT_EQ(record.fake, 8);

    // The game, which now boots into that level.
    EXPECT_EQ(RunGame(), 2) << output;
    EXPECT_NE(output.find(says), std::string::npos) << output;
    record = e2e::ReadLevelRecord(data.path());
    EXPECT_EQ(record.current, 1);
    EXPECT_EQ(record.fake, 8);
}

// A process that holds `dir` until it is killed; returns its pid once it holds it.
pid_t HoldInAnotherProcess(const fs::path& dir) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::string error;
        auto lock = eng::DataFolderLock::Acquire(dir, error);
        const char ok = lock ? '1' : '0';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &ok, 1);
        for (;;) ::pause();
    }
    char ok = '0';
    [[maybe_unused]] const ssize_t n = ::read(ready[0], &ok, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return ok == '1' ? pid : -1;
}

TEST_F(FaultTest, ASecondProcessOnTheDataFolderSaysSoAndStopsWithStatusTwo) {
    for (const bool otherProcess : {false, true}) {
        SCOPED_TRACE(otherProcess ? "held by another process" : "held by another open of the lock");
        Reset();
        pid_t holder = -1;
        std::unique_ptr<eng::DataFolderLock> lock;
        std::string error;
        if (otherProcess) {
            holder = HoldInAnotherProcess(data.path());
            ASSERT_GT(holder, 0);
        } else {
            lock = eng::DataFolderLock::Acquire(data.path(), error);
            ASSERT_TRUE(lock) << error;
        }

        EXPECT_EQ(RunGame(), 2);
        EXPECT_NE(output.find("snakehunt: the data folder " + data.str() + " is in use by another process"),
                  std::string::npos)
            << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;

        sim::SimOptions options;
        options.assetsDir = assets;
        options.dataDir = data.str();
        sim::SimReport report;
        std::ostringstream out, err;
        EXPECT_EQ(sim::RunSim(options, report, out, err), 2);
        EXPECT_EQ(err.str().rfind("snakehunt-sim: the data folder " + data.str() + " is in use by another process", 0),
                  0u)
            << err.str();
        if (otherProcess) {
            EXPECT_NE(err.str().find("(pid " + std::to_string(holder) + ")"), std::string::npos) << err.str();
        }
        EXPECT_EQ(ReadAll(data.path() / "prefs.json"), savedPrefs);

        // Once the holder is gone (a kill included) the folder is free again.
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        lock.reset();
        EXPECT_EQ(RunGame(), 0) << output;
    }
}

// The simulator killed at random moments over one data folder, again and
// again: prefs.json always parses and the level record never goes back.
TEST_F(FaultTest, KillingTheSimulatorAtRandomNeverBreaksOrRewindsTheProgress) {
    fs::remove(data.path() / "prefs.json");
    std::mt19937 random(18);
    std::uniform_int_distribution<int> delayMs(30, 600);
    int highest = 0;
    int advanced = 0;

    // One simulator run on the folder, killed `delay` ms after its start or,
    // with `untilAdvanced`, soon after it has saved a level won (at most 60 s).
    auto killedRun = [&](int run, int delay, bool untilAdvanced) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            sim::SimOptions options;
            options.assetsDir = assets;
            options.dataDir = data.str();
            options.levels = 20;
            options.seed = static_cast<std::uint64_t>(run + 1);
            sim::SimReport report;
            std::ostringstream out, err;
            ::_exit(sim::RunSim(options, report, out, err));
        }
        const auto started = std::chrono::steady_clock::now();
        if (untilAdvanced) {
            while (e2e::ReadLevelRecord(data.path()).fake <= highest &&
                   std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(delay) + " ms");
        if (!fs::exists(data.path() / "prefs.json")) {
            EXPECT_EQ(highest, 0) << "prefs.json vanished";
            return;
        }
        eng::PreferenceMap entries;
        std::string error;
        ASSERT_TRUE(eng::FilePreferencesBackend::Parse(ReadAll(data.path() / "prefs.json"), entries, error)) << error;
        const e2e::LevelRecord record = e2e::ReadLevelRecord(data.path());
        if (record.fake < 0) return;  // killed before the first record was saved
        EXPECT_GE(record.fake, highest) << "the level record went back";
        advanced += record.fake > highest ? 1 : 0;
        highest = std::max(highest, record.fake);
    };

    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < 14 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20); ++run)
        killedRun(run, delayMs(random), false);
    // On a slow machine every random kill may fall before the first level is
    // won; one more run is then killed just after a win, so that the check
    // covers kills while progress is being written.
    if (advanced == 0) killedRun(14, delayMs(random) / 10, true);
    EXPECT_GT(advanced, 0);
}

}  // namespace
