// The snakehunt program in its window: started as a child process on the
// test's virtual display (the program is built beside this test).
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include <algorithm>
#include <cmath>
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

// A rectangle of the 540 x 960 window (pixels, origin bottom-left) of a UI
// element anchored at one point of a full-window parent, as a template file
// lays it out: its UiRect's anchor, pivot, size and anchored position.
std::optional<Rect> PointAnchoredRect(const nlohmann::json& object) {
    for (const auto& c : object.value("components", nlohmann::json::array())) {
        if (c.value("type", "") != "UiRect") continue;
        auto pair = [&](const char* key, float x, float y) {
            const nlohmann::json v = c.value(key, nlohmann::json::array({x, y}));
            return Vector2{v[0].get<float>(), v[1].get<float>()};
        };
        const Vector2 anchor = pair("anchorMin", 0.5f, 0.5f), pivot = pair("pivot", 0.5f, 0.5f);
        if (pair("anchorMax", 0.5f, 0.5f) != anchor) return std::nullopt;
        const Vector2 size = pair("sizeDelta", 100, 100), at = pair("anchoredPosition", 0, 0);
        return Rect(anchor.x * 540 + at.x - pivot.x * size.x, anchor.y * 960 + at.y - pivot.y * size.y, size.x, size.y);
    }
    return std::nullopt;
}

// The mean difference of the two pictures' channels over a rectangle (0..255).
double MeanDifference(const Picture& a, const Picture& b, const Rect& r) {
    double sum = 0;
    long count = 0;
    for (int y = int(r.yMin()); y < int(r.yMax()); ++y)
        for (int x = int(r.xMin()); x < int(r.xMax()); ++x) {
            const Rgb p = ScreenPixel(a, {float(x), float(y)}), q = ScreenPixel(b, {float(x), float(y)});
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            count += 3;
        }
    return count ? sum / count : 0;
}

// The level's scene is drawn once before its components' start hooks run;
// that frame (the second of the run, after the boot title) must show the start
// view alone, as the frames after it do, and not the HUD as authored.
TEST_F(GameWindow, TheSecondDrawnFrameShowsTheStartViewWithoutTheHud) {
    REQUIRE_DISPLAY();
    const nlohmann::json hud = ReadJson(GameAssets() / "Resources" / "Prefabs" / "HUD.json");
    ASSERT_TRUE(hud.is_object() && hud["children"].size() == 1u) << "the HUD has one panel";
    std::map<std::string, Rect> parts;
    for (const auto& child : hud["children"][0].value("children", nlohmann::json::array()))
        if (const std::optional<Rect> r = PointAnchoredRect(child)) parts.emplace(child.value("name", ""), *r);
    for (const char* name : {"EatCount", "RestartButton", "Joystick"}) ASSERT_TRUE(parts.count(name)) << name;

    const Picture second = Screenshot(2);
    const Picture later = Screenshot(4);  // the HUD manager has hidden its panel
    if (HasFailure()) return;
    for (const auto& [name, rect] : parts)
        EXPECT_LT(MeanDifference(second, later, rect), 4.0) << "the second frame draws the HUD's " << name;
}

// WCAG's relative luminance of a pixel.
double Luminance(const Rgb& px) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(px.r) + 0.7152 * channel(px.g) + 0.0722 * channel(px.b);
}

// On the start view of every level the level number reads as it does on the
// first: its text (the brightest pixels of its rectangle) against what lies
// behind it (the median) at a contrast of at least 4.5 : 1, whatever the
// level's floor or sky there, dimmed by the start view's backdrop.
TEST_F(GameWindow, TheLevelNumberOnTheStartViewKeepsItsContrastOnEveryLevel) {
    REQUIRE_DISPLAY();
    const nlohmann::json views = ReadJson(GameAssets() / "Resources" / "Prefabs" / "Views" / "LevelViews.json");
    std::optional<Rect> rect;
    for (const auto& view : views.value("children", nlohmann::json::array()))
        for (const auto& child : view.value("children", nlohmann::json::array()))
            if (child.value("name", "") == "LevelNumber") rect = PointAnchoredRect(child);
    ASSERT_TRUE(rect) << "no point-anchored LevelNumber in the level views";
    const nlohmann::json build = ReadJson(GameAssets() / "build.json");
    const int levels = static_cast<int>(build["scenes"].size()) - 1;
    ASSERT_GE(levels, 2);
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        fs::create_directories(dir / "data");
        const nlohmann::json info = {{"CurrentLevelIndex", level}, {"FakeLevelIndex", level}};
        std::ofstream(dir / "data" / "prefs.json") << nlohmann::json{{"LevelInfo", {{"string", info.dump()}}}}.dump();
        const Picture shot = Screenshot(4);
        if (shot.width != 540 || shot.height != 960) return;
        std::vector<double> lum;
        for (int y = int(rect->yMin()); y < int(rect->yMax()); ++y)
            for (int x = int(rect->xMin()); x < int(rect->xMax()); ++x)
                lum.push_back(Luminance(ScreenPixel(shot, {float(x), float(y)})));
        std::sort(lum.begin(), lum.end());
        const double text = lum[lum.size() * 97 / 100], behind = lum[lum.size() / 2];
        EXPECT_GE((text + 0.05) / (behind + 0.05), 4.5) << "text " << text << " on " << behind;
    }
}

}  // namespace
}  // namespace render_test
