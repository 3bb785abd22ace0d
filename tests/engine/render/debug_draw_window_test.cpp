// The debug-drawing overlay: its geometry, the window drawing a pass over the
// scene, and snakehunt --debug-draw showing the drawers of a scene file.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/core/debug_draw.h"
#include "engine/render/debug_overlay.h"
#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

bool IsRed(const Rgb& px) { return px.r > 180 && px.g < 80 && px.b < 80; }
bool IsGreen(const Rgb& px) { return px.g > 180 && px.r < 80 && px.b < 80; }

// Rows (from the top) of column band [x - 2, x + 2] between rows `from` and `to` holding a pixel that passes `test`.
template <class Test>
int RowsWith(const Picture& p, int x, int from, int to, Test test) {
    int rows = 0;
    for (int y = from; y < to; ++y) {
        bool hit = false;
        for (int dx = -2; dx <= 2 && !hit; ++dx) hit = test(PixelAt(p, x + dx, y));
        rows += hit ? 1 : 0;
    }
    return rows;
}

template <class Test>
int PixelsWith(const Picture& p, Test test) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += test(PixelAt(p, x, y)) ? 1 : 0;
    return n;
}

TEST(DebugOverlayGeometry, EachShapeBecomesItsLinesOrTriangles) {
    Engine engine;
    DebugDraw::Line({0, 0, 0}, {1, 0, 0});
    DebugDraw::WireSphere({0, 0, 0}, 1);
    DebugDraw::WireCube({0, 0, 0}, {1, 2, 3});
    DebugDraw::Cube({0, 0, 0}, {1, 1, 1});
    DebugDraw::Sphere({0, 0, 0}, 1);
    DebugDraw::Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    std::vector<render_detail::FlatVertex> triangles, lines;
    render_detail::BuildDebugOverlay(DebugDraw::Shapes(), triangles, lines);
    // 1 line + 3 circles of 32 segments + 12 edges; 12 cube + 16 x 32 x 2 sphere + 1 mesh triangles.
    EXPECT_EQ(lines.size(), 2u * (1 + 3 * 32 + 12));
    EXPECT_EQ(triangles.size(), 3u * (12 + 16 * 32 * 2 + 1));
    // The wire cube's corners lie at the half sizes.
    for (std::size_t i = 2 * (1 + 96); i < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(std::fabs(lines[i].x), 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(lines[i].y), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(lines[i].z), 1.5f);
    }
}

// Draws a red vertical line from its object up, on every pass.
class PostDrawer : public Component {
public:
    void OnDrawDebug() override {
        DebugDraw::SetColor(Color::Red());
        DebugDraw::Line(transform().position(), transform().position() + Vector3(0, 100, 0));
    }
};

class DebugOverlayWindow : public ::testing::Test {
protected:
    Picture Draw(bool debugDraw) {
        std::string error;
        WindowSettings settings;
        settings.debugDraw = debugDraw;
        std::unique_ptr<Window> window = Window::Open(settings, error);
        EXPECT_TRUE(window) << error;
        if (!window) return {};
        EXPECT_EQ(window->renderer().debugDraw(), debugDraw);
        window->Attach(engine);
        engine.Run(2, 1.0f / 60.0f);
        Picture shot = window->ReadLastFrame();
        window.reset();
        return shot;
    }
    void SetUp() override {
        REQUIRE_DISPLAY();
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 6, -8});
        cam->transform().LookAt(Vector3::Zero());
        cam->AddComponent<Camera>().backgroundColor = Color(0.2f, 0.3f, 0.6f, 1.0f);
        SceneObject::Create("Post")->AddComponent<PostDrawer>();
    }
    Engine engine;
};

TEST_F(DebugOverlayWindow, TheWindowDrawsThePassOnlyWhenAskedTo) {
    const Picture plain = Draw(false);
    ASSERT_EQ(plain.width, 540);
    EXPECT_EQ(PixelsWith(plain, IsRed), 0);

    const Picture drawn = Draw(true);
    ASSERT_EQ(drawn.width, 540);
    // The post rises from the screen's centre (the origin) to its top edge.
    EXPECT_GT(RowsWith(drawn, 270, 20, 470, IsRed), 430);
    EXPECT_EQ(RowsWith(drawn, 270, 500, 940, IsRed), 0);
}

// snakehunt itself, in its window on the test's display, with a scene of drawers.
class DebugDrawProgram : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        program = fs::read_symlink("/proc/self/exe").parent_path() / "snakehunt";
        if (!fs::exists(program)) GTEST_SKIP() << program << " is not built (build the snakehunt target)";
        dir = fs::temp_directory_path() / ("snakehunt-debug-draw-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs the fixture scene (or, with `gameAssets`, the game's first level)
    // for a few frames and reads the screenshot.
    Picture Screenshot(const std::string& extra, bool gameAssets = false) const {
        // From the source tree: the program runs in a directory of its own.
        const fs::path assets =
            fs::path(SNAKEHUNT_SOURCE_DIR) / "tests" / "engine" / "render" / "fixtures" / "debug_draw";
        const std::string assetsArg = gameAssets ? "" : " --assets '" + assets.string() + "'";
        const fs::path err = dir / "stderr.txt";
        const std::string command = "cd '" + dir.string() + "' && '" + program.string() + "'" + assetsArg +
                                    " --frames 5 --screenshot shot.png " + extra + " --data-dir '" +
                                    (dir / "data").string() + "' >/dev/null 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream errors;
        errors << in.rdbuf();
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << errors.str();
        Picture shot;
        std::string error;
        EXPECT_TRUE(ReadPng((dir / "shot.png").string(), shot, error)) << error;
        return shot;
    }

    fs::path program;
    fs::path dir;
};

TEST_F(DebugDrawProgram, DebugDrawSwitchShowsTheDrawersLinesOverTheScene) {
    const Picture plain = Screenshot("");
    ASSERT_EQ(plain.width, 540);
    EXPECT_EQ(PixelsWith(plain, IsRed), 0);
    EXPECT_EQ(PixelsWith(plain, IsGreen), 0);

    const Picture drawn = Screenshot("--debug-draw");
    ASSERT_EQ(drawn.width, 540);
    // The red post goes up from the origin at the screen's centre; the green
    // wire sphere sits to its right.
    EXPECT_GT(RowsWith(drawn, 270, 20, 470, IsRed), 430);
    EXPECT_GT(PixelsWith(drawn, IsGreen), 200);
}

// The humans of the first level draw their sight radii (red, blue, yellow)
// and their destinations (black) through the drawing pass. The level's light
// darkens the overlay (pure red shows as about 166, 0, 0), so the colour
// tests look for the hue, not the full brightness.
TEST_F(DebugDrawProgram, TheFirstLevelShowsTheHumansShapesOnlyUnderTheSwitch) {
    const auto isLineRed = [](const Rgb& px) { return px.r > 120 && px.g < 30 && px.b < 30; };
    const auto isLineYellow = [](const Rgb& px) { return px.r > 120 && px.g > 110 && px.b < 30; };
    const Picture plain = Screenshot("", true);
    ASSERT_EQ(plain.width, 540);
    EXPECT_EQ(PixelsWith(plain, isLineRed), 0);
    EXPECT_EQ(PixelsWith(plain, isLineYellow), 0);

    const Picture drawn = Screenshot("--debug-draw", true);
    ASSERT_EQ(drawn.width, 540);
    EXPECT_GT(PixelsWith(drawn, isLineRed), 1000);
    EXPECT_GT(PixelsWith(drawn, isLineYellow), 300);
}

}  // namespace
}  // namespace render_test
