// The snakehunt program in its window: started as a child process on the
// test's virtual display (the program is built beside this test).
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include <functional>
#include <optional>

#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string errors;  // what it wrote to stderr
};

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program = fs::read_symlink("/proc/self/exe").parent_path() / "snakehunt";
        if (!fs::exists(program)) GTEST_SKIP() << program << " is not built (build the snakehunt target)";
        dir = fs::temp_directory_path() / ("snakehunt-window-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs the program with `env` (shell assignments or `-u NAME`) and `args`.
    // Runs the game in the window for `frames` frames and reads its screenshot,
    // which must be a PNG of the window's size.
    Picture Screenshot(int frames) const {
        const Outcome run = Run("", "--frames " + std::to_string(frames) + " --screenshot shot.png");
        EXPECT_EQ(run.status, 0) << run.errors;
        Picture shot;
        std::string error;
        EXPECT_TRUE(ReadPng((dir / "shot.png").string(), shot, error)) << error;
        EXPECT_EQ(shot.width, 540);
        EXPECT_EQ(shot.height, 960);
        return shot;
    }

    Outcome Run(const std::string& env, const std::string& args) const {
        const fs::path err = dir / "stderr.txt";
        const std::string command = "cd '" + dir.string() + "' && env " + env + " '" + program.string() + "' " + args +
                                    " --data-dir '" + (dir / "data").string() + "' >/dev/null 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        Outcome out;
        out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        out.errors = text.str();
        return out;
    }

    fs::path program;
    fs::path dir;
};

TEST_F(GameWindow, WithoutADisplayItSaysSoInOneLineUnlessHeadless) {
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    const Outcome window = Run(noDisplay, "--frames 5");
    EXPECT_EQ(window.status, 2);
    EXPECT_NE(window.errors.find("no display available"), std::string::npos) << window.errors;
    EXPECT_NE(window.errors.find("--headless"), std::string::npos) << window.errors;
    EXPECT_EQ(std::count(window.errors.begin(), window.errors.end(), '\n'), 1) << window.errors;

    EXPECT_EQ(Run(noDisplay, "--headless --frames 5").status, 0);

    const Outcome shot = Run(noDisplay, "--headless --frames 5 --screenshot shot.png");
    EXPECT_EQ(shot.status, 2) << "a headless run draws nothing to take";
    EXPECT_NE(shot.errors.find("--screenshot"), std::string::npos) << shot.errors;
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

TEST_F(GameWindow, AWindowRunWritesTheLastFrameAsAPngOfTheWindowsSize) {
    REQUIRE_DISPLAY();
    const Picture shot = Screenshot(30);
    if (HasFailure()) return;

    const Outcome unwritable = Run("", "--frames 3 --screenshot no/such/folder/shot.png");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.errors.find("no/such/folder/shot.png"), std::string::npos) << unwritable.errors;
}

// The assets folder the program finds: with the build outside the source tree
// there is none above it, and the program falls back to the source tree's.
fs::path GameAssets() { return fs::path(SNAKEHUNT_SOURCE_DIR) / "assets"; }

// A level that cannot be loaded ends a window run as it ends a headless one:
// status 2 after its error line, not a black window left open.
TEST_F(GameWindow, ALevelThatCannotBeLoadedEndsTheRunWithStatusTwo) {
    REQUIRE_DISPLAY();
    fs::copy(GameAssets(), dir / "assets", fs::copy_options::recursive);
    std::ofstream(dir / "assets" / "Scenes" / "TutorialLevel0.json", std::ios::trunc)
        << R"({"objects": [{"name": "X", "components": [{"type": "NoSuchComponent"}]}]})";
    // Five seconds of frames, were the run to go on.
    const Outcome run = Run("", "--assets assets --frames 300");
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_NE(run.errors.find("Scenes/TutorialLevel0.json: object 'X': unknown component type 'NoSuchComponent'"),
              std::string::npos)
        << run.errors;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The colour of a template's main material: the one most of its mesh
// renderers use (the first met on a tie), read from the material's file.
std::optional<Color> MainMaterialColor(const fs::path& assets, const std::string& templatePath) {
    std::map<std::string, int> uses;
    std::vector<std::string> order;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
        for (const auto& c : object.value("components", nlohmann::json::array())) {
            if (c.value("type", "") != "MeshRenderer" || !c.contains("materials") || c["materials"].empty()) continue;
            const std::string m = c["materials"][0].get<std::string>();
            if (uses[m]++ == 0) order.push_back(m);
        }
        for (const auto& child : object.value("children", nlohmann::json::array())) walk(child);
    };
    walk(ReadJson(assets / "Resources" / (templatePath + ".json")));
    std::string best;
    for (const std::string& m : order)
        if (best.empty() || uses[m] > uses[best]) best = m;
    if (best.empty()) return std::nullopt;
    const nlohmann::json material = ReadJson(assets / "Resources" / (best + ".json"));
    Color color;
    if (!material.is_object() || !material.contains("fields") ||
        !ColorUtility::TryParseHtmlString(material["fields"].value("color", ""), color))
        return std::nullopt;
    return color;
}

TEST_F(GameWindow, TheFirstLevelShowsItsGroundHumansAndSnakeInTheirColours) {
    REQUIRE_DISPLAY();
    const fs::path assets = GameAssets();
    ASSERT_TRUE(fs::exists(assets / "build.json")) << assets;
    // The first level after the boot scene, and the templates its objects come from.
    const nlohmann::json build = ReadJson(assets / "build.json");
    ASSERT_TRUE(build.is_object() && build["scenes"].size() >= 2) << "the build lists no level";
    const nlohmann::json level = ReadJson(assets / build["scenes"][1].get<std::string>());
    ASSERT_TRUE(level.is_object()) << build["scenes"][1];
    std::map<std::string, std::string> pieces;  // what to see -> its template
    for (const auto& o : level.value("objects", nlohmann::json::array())) {
        const std::string t = o.value("template", "");
        for (const char* piece : {"Ground", "Human", "Snake"})
            if (t == std::string("Prefabs/") + piece) pieces.emplace(piece, t);
    }
    ASSERT_EQ(pieces.size(), 3u) << build["scenes"][1] << " should hold the ground, a human and the snake";

    const Picture shot = Screenshot(120);
    if (HasFailure()) return;
    for (const auto& [piece, path] : pieces) {
        const std::optional<Color> color = MainMaterialColor(assets, path);
        ASSERT_TRUE(color) << path << " names no material colour";
        int shown = 0;
        for (int y = 0; y < shot.height; y += 2)
            for (int x = 0; x < shot.width; x += 2) shown += ShowsColor(PixelAt(shot, x, y), *color, 12) ? 1 : 0;
        EXPECT_GE(shown, 25) << piece << " (" << path << ") is not in the picture in its colour";
    }
}

}  // namespace
}  // namespace render_test
