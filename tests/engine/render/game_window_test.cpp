// The snakehunt program in its window: started as a child process on the
// test's virtual display (the program is built beside this test).
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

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
    const Outcome run = Run("", "--frames 30 --screenshot shot.png");
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture shot;
    std::string error;
    ASSERT_TRUE(ReadPng((dir / "shot.png").string(), shot, error)) << error;
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);

    const Outcome unwritable = Run("", "--frames 3 --screenshot no/such/folder/shot.png");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.errors.find("no/such/folder/shot.png"), std::string::npos) << unwritable.errors;
}

}  // namespace
}  // namespace render_test
