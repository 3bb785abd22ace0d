// The examples the READMEs show, read out of the README files themselves and
// run, so that an example cannot drift away from the code. A fenced block is
// an example when its info string names its kind after the language:
//
//   ```json scene          a scene file: loaded with the shipped templates and
//                          played for a second without an error line
//   ```text input-script   an input script: played on the first shipped level
//                          from a fresh start; it must move the snake's head
//                          by more than half a metre
//   ```json prefs          a prefs.json: exactly what the preferences store
//                          writes for the same keys and values
//   ```sh command          commands, one a line, run by sh from a scratch
//                          folder in which build/ is this build; each must end
//                          with status 0
//
// The READMEs are read when the tests run, so a new or moved example is run
// without rebuilding; a failure names the README and the line of the fence.
// Each kind must have at least one example (else the reader is broken).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "engine/core/data_file.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_driver.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = SNAKEHUNT_SOURCE_DIR;

struct Example {
    std::string where;  // README path and the line of its opening fence, e.g. "engine/data/README.md:98"
    std::string text;
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Every README.md of the source tree (build and hidden folders left out), in path order.
std::vector<fs::path> ReadmeFiles() {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(kSourceDir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with(".") || name.starts_with("build"))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && name == "README.md") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The fenced blocks whose info string has `kind` as its second word.
std::vector<Example> ReadExamples(const std::string& kind) {
    std::vector<Example> examples;
    for (const fs::path& file : ReadmeFiles()) {
        std::ifstream in(file);
        const std::string where = fs::relative(file, kSourceDir).string() + ":";
        int number = 0;
        bool inside = false, wanted = false;
        Example current;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (line.starts_with("```")) {
                if (inside) {
                    if (wanted) examples.push_back(current);
                    inside = false;
                } else {
                    const std::vector<std::string> info = Words(line.substr(3));
                    inside = true;
                    wanted = info.size() >= 2 && info[1] == kind;
                    current = {where + std::to_string(number), ""};
                }
                continue;
            }
            if (inside && wanted) current.text += line + "\n";
        }
        if (inside && wanted) examples.push_back(current);  // not closed: run what there is
    }
    return examples;
}

std::string LogText(eng::ScopedLogCapture& log) {
    std::string out;
    for (const eng::LogEntry& e : log->entries())
        out += std::string(eng::LogLevelName(e.level)) + ": " + e.message + "\n";
    return out;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReadmeExamples : public e2e::E2eTest {
protected:
    // The examples of one kind; the test fails when there is none.
    static std::vector<Example> Examples(const std::string& kind) {
        std::vector<Example> examples = ReadExamples(kind);
        EXPECT_FALSE(examples.empty()) << "no README block marked " << kind;
        return examples;
    }
    // An engine on the shipped assets, set up as the game sets itself up,
    // with a fresh progress store in `dataDir`.
    std::unique_ptr<eng::Engine> MakeEngine(const fs::path& dataDir) {
        eng::Preferences::ResetForTest();
        eng::Preferences::UseMemoryBackend();
        eng::EngineConfig config;
        config.assetsDir = assets;
        config.dataDir = dataDir;
        auto engine = std::make_unique<eng::Engine>(config);
        eng::InstallDataModule(*engine);
        return engine;
    }

    void PlayScene(const Example& example);
    void PlayInputScript(const Example& example);
    void WritePrefs(const Example& example);
    void RunCommands(const Example& example);
};

// ---- scenes -------------------------------------------------------------------

void ReadmeExamples::PlayScene(const Example& example) {
    eng::Json document;
    std::string error;
    ASSERT_TRUE(eng::ParseJsonText(example.text, document, error)) << error;

    eng::ScopedLogCapture log;
    const e2e::TempDir dir;
    auto engine = MakeEngine(dir.path());
    eng::LayerMask::SetLayerNames(eng::ReadLayerSettings((fs::path(assets) / "layers.json").string()));
    engine->SetSceneFileLoader([&](const std::string&, eng::SceneData& scene, std::string& why) {
        return eng::LoadSceneJson(document, example.where, scene, why);
    });
    engine->SetBuildScenes({"Scenes/Example.json"});
    ASSERT_TRUE(engine->LoadSceneNow(0, eng::LoadSceneMode::Single)) << LogText(log);
    EXPECT_FALSE(engine->activeScene()->roots().empty());
    engine->Run(60);
    EXPECT_EQ(log->Count(eng::LogLevel::Error) + log->Count(eng::LogLevel::Exception), 0u) << LogText(log);
}

TEST_F(ReadmeExamples, ScenesLoadWithTheShippedTemplatesAndPlayWithoutAnError) {
    for (const Example& example : Examples("scene")) {
        SCOPED_TRACE(example.where);
        PlayScene(example);
    }
}

// ---- input scripts ------------------------------------------------------------

void ReadmeExamples::PlayInputScript(const Example& example) {
    const e2e::TempDir dir;
    auto engine = MakeEngine(dir.path());
    std::string error;
    const auto script = eng::ScriptedInputDriver::Parse(example.text, example.where, &error);
    ASSERT_NE(script, nullptr) << error;
    eng::Input::AddDriver(script);
    engine->Boot();

    const game::Snake_Head* head = nullptr;
    for (int frame = 0; frame < 60 && !head; ++frame) {
        engine->Step(1.0f / 60.0f);
        head = eng::Object::FindObjectOfType<game::Snake_Head>();
    }
    ASSERT_NE(head, nullptr) << "the first level did not load";
    const eng::Vector3 start = head->transform().position();
    while (eng::Time::frameCount() < script->lastFrame() + 30) engine->Step(1.0f / 60.0f);

    const auto* hud = eng::Object::FindObjectOfType<game::UIManager>();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->gameStatus, game::enGameStatus::InPlay) << "the script did not start the level";
    const eng::Vector3 moved = head->transform().position() - start;
    EXPECT_GT(std::hypot(moved.x, moved.z), 0.5f)
        << "the head moved by (" << moved.x << ", " << moved.z << ") from its start";
}

TEST_F(ReadmeExamples, InputScriptsSteerTheSnakeOnTheFirstLevel) {
    for (const Example& example : Examples("input-script")) {
        SCOPED_TRACE(example.where);
        PlayInputScript(example);
    }
}

// ---- the preferences file -----------------------------------------------------

void ReadmeExamples::WritePrefs(const Example& example) {
    eng::Json shown;
    std::string error;
    ASSERT_TRUE(eng::ParseJsonText(example.text, shown, error)) << error;
    ASSERT_TRUE(shown.is_object());

    const e2e::TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    eng::Preferences::ResetForTest();
    eng::Preferences::UseFileBackend(file);
    for (const auto& [key, entry] : shown.items()) {
        ASSERT_TRUE(entry.is_object() && entry.size() == 1) << key;
        const std::string type = entry.begin().key();
        const eng::Json& value = entry.begin().value();
        if (type == "int") eng::Preferences::SetInt(key, value.get<int>());
        else if (type == "float") eng::Preferences::SetFloat(key, value.get<float>());
        else if (type == "string") eng::Preferences::SetString(key, value.get<std::string>());
        else FAIL() << key << ": unknown entry type " << type;
    }
    eng::Preferences::Save();
    EXPECT_EQ(ReadAll(file), example.text);
}

TEST_F(ReadmeExamples, PrefsFilesAreWhatTheStoreWritesForTheirEntries) {
    for (const Example& example : Examples("prefs")) {
        SCOPED_TRACE(example.where);
        WritePrefs(example);
    }
}

// ---- commands -----------------------------------------------------------------

void ReadmeExamples::RunCommands(const Example& example) {
    // build/ is the folder of this test program; progress and temporary
    // folders stay inside the scratch folder.
    const e2e::TempDir dir;
    fs::create_directory_symlink(fs::read_symlink("/proc/self/exe").parent_path(), dir.path() / "build");
    std::istringstream lines(example.text);
    for (std::string line; std::getline(lines, line);) {
        if (Words(line).empty() || line.starts_with("#")) continue;
        const fs::path out = dir.path() / "command-output.txt";
        const std::string command = "cd '" + dir.str() + "' && export HOME='" + dir.str() + "' XDG_DATA_HOME='" +
                                    dir.str() + "/share' TMPDIR='" + dir.str() + "' && (" + line + ") >'" +
                                    out.string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        EXPECT_EQ(status, 0) << line << "\n" << ReadAll(out);
    }
}

TEST_F(ReadmeExamples, CommandsRunFromAScratchFolderAndEndWithStatusZero) {
    for (const Example& example : Examples("command")) {
        SCOPED_TRACE(example.where);
        RunCommands(example);
    }
}

}  // namespace
