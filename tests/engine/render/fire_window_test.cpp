// The fire demo in the game's window: snakehunt --scene FireDemo, started as a
// child process on the test's virtual display. After a few seconds the
// picture shows flames and charred meshes; the second run reads the grid file
// that the first one wrote.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

class FireWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program = fs::read_symlink("/proc/self/exe").parent_path() / "snakehunt";
        if (!fs::exists(program)) GTEST_SKIP() << program << " is not built (build the snakehunt target)";
        dir = fs::temp_directory_path() / ("snakehunt-fire-window-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs the program in the window with `args`; returns its status and
    // fills `errors` with what it wrote to stderr.
    int Run(const std::string& args, std::string& errors) const {
        const fs::path err = dir / "stderr.txt";
        const std::string command = "cd '" + dir.string() + "' && '" + program.string() + "' " + args +
                                    " --data-dir '" + (dir / "data").string() + "' >/dev/null 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    struct Look {
        int flames = 0;    // bright orange and yellow pixels
        int charcoal = 0;  // near-black pixels (the sky is a dark blue, not this dark)
    };
    static Look LookAt(const Picture& shot) {
        Look look;
        for (int y = 0; y < shot.height; y += 2) {
            for (int x = 0; x < shot.width; x += 2) {
                const Rgb p = PixelAt(shot, x, y);
                if (p.r > 190 && p.g > 90 && p.g < 235 && p.b < 120 && p.r > p.g + 25) ++look.flames;
                if (p.r < 28 && p.g < 28 && p.b < 28) ++look.charcoal;
            }
        }
        return look;
    }

    fs::path program;
    fs::path dir;
};

TEST_F(FireWindow, TheDemoShowsFlamesAndCharredMeshesAndTheNextRunReadsItsGrid) {
    REQUIRE_DISPLAY();
    std::string errors;
    ASSERT_EQ(Run("--scene FireDemo --frames 2 --screenshot start.png", errors), 0) << errors;
    ASSERT_EQ(Run("--scene FireDemo --seconds 6 --screenshot fire.png --log-level info", errors), 0) << errors;
    EXPECT_NE(errors.find("Fire grid of FireDemo built and written to"), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(dir / "data" / "Data" / "GridInfos" / "FireDemo.json"));

    Picture start, fire;
    std::string error;
    ASSERT_TRUE(ReadPng((dir / "start.png").string(), start, error)) << error;
    ASSERT_TRUE(ReadPng((dir / "fire.png").string(), fire, error)) << error;
    const Look before = LookAt(start), burning = LookAt(fire);
    EXPECT_LT(before.flames, 20) << "no fire at the start";
    EXPECT_LT(before.charcoal, 20) << "nothing charred at the start";
    EXPECT_GT(burning.flames, 400) << "flames after six seconds: " << burning.flames << " / " << before.flames;
    EXPECT_GT(burning.charcoal, 400) << "charred meshes after six seconds: " << burning.charcoal << " / "
                                     << before.charcoal;

    ASSERT_EQ(Run("--scene FireDemo --seconds 3 --log-level info", errors), 0) << errors;
    EXPECT_NE(errors.find("Fire grid of FireDemo read from"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("built and written"), std::string::npos) << errors;
}

}  // namespace
}  // namespace render_test
