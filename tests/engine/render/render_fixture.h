// A virtual X display for the window tests, and a small world to draw.
//
// The display is an Xvfb server started once per test program on a free
// display number (Xvfb picks it and reports it through -displayfd), with
// Mesa's software GL; it is stopped when the program ends. Tests skip, with
// the reason, only when the Xvfb program is not installed.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/media/media.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace render_test {

using namespace eng;

class VirtualDisplay {
public:
    // The process's display; started on first use.
    static VirtualDisplay& Get() {
        static VirtualDisplay display;
        return display;
    }
    // Empty when the display is up; else why the window tests cannot run.
    const std::string& problem() const { return problem_; }
    bool missingProgram() const { return missing_; }

    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    VirtualDisplay() {
        const std::string program = FindProgram("Xvfb");
        if (program.empty()) {
            missing_ = true;
            problem_ = "the Xvfb program is not installed (Debian package xvfb)";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            problem_ = "cannot make a pipe for Xvfb";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            if (FILE* devnull = std::fopen("/dev/null", "w")) ::dup2(fileno(devnull), STDERR_FILENO);
            ::execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                    "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 15000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            problem_ = "Xvfb did not start";
            return;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }

    static std::string FindProgram(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        dirs += ":/usr/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
            start = end + 1;
        }
        return {};
    }

    pid_t pid_ = -1;
    std::string problem_;
    bool missing_ = false;
};

// Skips the test when Xvfb is missing; fails it when the display is broken.
#define REQUIRE_DISPLAY()                                                  \
    do {                                                                   \
        auto& display_ = ::render_test::VirtualDisplay::Get();             \
        if (display_.missingProgram()) GTEST_SKIP() << display_.problem(); \
        ASSERT_EQ(display_.problem(), "");                                 \
    } while (0)

struct Rgb {
    int r, g, b;
};

inline Rgb PixelAt(const Picture& p, int x, int y) {
    std::uint8_t px[4];
    p.Get(x, y, px);
    return {px[0], px[1], px[2]};
}

// The picture's pixel under a screen point (origin bottom-left).
inline Rgb ScreenPixel(const Picture& p, const Vector2& screen) {
    return PixelAt(p, static_cast<int>(screen.x), p.height - 1 - static_cast<int>(screen.y));
}

// Whether a pixel shows `color` lit by some amount k in [0.3, 1.05]: the
// pixel is k x colour within `tolerance` (0..255) per channel.
inline ::testing::AssertionResult ShowsColor(const Rgb& px, const Color& color, int tolerance = 20) {
    const double c[3] = {color.r * 255.0, color.g * 255.0, color.b * 255.0};
    const double p[3] = {double(px.r), double(px.g), double(px.b)};
    const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    const double k = cc > 0 ? (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / cc : 0;
    bool ok = k >= 0.3 && k <= 1.05;
    for (int i = 0; i < 3; ++i) ok = ok && std::fabs(p[i] - k * c[i]) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << px.r << ", " << px.g << ", " << px.b << ") is not a shade of ("
                                         << color.r << ", " << color.g << ", " << color.b << ")";
}

inline bool Near(const Rgb& px, const Rgb& want, int tolerance = 6) {
    return std::abs(px.r - want.r) <= tolerance && std::abs(px.g - want.g) <= tolerance &&
           std::abs(px.b - want.b) <= tolerance;
}

// An engine with a 540 x 960 window attached (the window goes first when
// the world ends, so it detaches from a live engine).
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        std::string error;
        window = Window::Open({}, error);
        ASSERT_TRUE(window) << error;
        ASSERT_EQ(window->width(), 540);
        ASSERT_EQ(window->height(), 960);
        window->Attach(engine);
    }

    void Step(int frames = 1) { engine.Run(frames, 1.0f / 60.0f); }
    Picture Frame() const { return window->ReadLastFrame(); }

    Material* MakeMaterial(const Color& color, const std::string& name = "Material") {
        Material* m = engine.CreateAsset<Material>();
        m->SetName(name);
        m->SetColor(color);
        return m;
    }
    SceneObject* MakeMesh(const std::string& name, PrimitiveType type, const Vector3& position, const Color& color,
                          const Vector3& scale = Vector3::One()) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>().SetSharedMesh(Mesh::Primitive(type));
        o->AddComponent<MeshRenderer>().SetSharedMaterial(MakeMaterial(color, name));
        return o;
    }
    // A camera at (0, 6, -8) looking at the origin, and a light from above.
    Camera& MakeCameraAndLight() {
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 6, -8});
        cam->transform().LookAt(Vector3::Zero());
        Camera& camera = cam->AddComponent<Camera>();
        camera.backgroundColor = kSky;
        SceneObject* sun = SceneObject::Create("Sun");
        sun->transform().SetRotation(Quaternion::Euler(60, 20, 0));
        Light& light = sun->AddComponent<Light>();
        light.type = LightType::Directional;
        return camera;
    }
    SceneObject* MakeCanvas() {
        SceneObject* o = SceneObject::Create("Canvas");
        o->AddComponent<Canvas>();
        return o;
    }
    // A UI element with its rectangle at `min` (bottom-left, pixels) of `size`.
    SceneObject* MakeElement(const std::string& name, SceneObject* parent, const Vector2& min, const Vector2& size) {
        SceneObject* o = SceneObject::Create(name, &parent->transform());
        UiRect& r = o->AddComponent<UiRect>();
        r.SetAnchorMin({0, 0});
        r.SetAnchorMax({0, 0});
        r.SetPivot({0, 0});
        r.SetAnchoredPosition(min);
        r.SetSizeDelta(size);
        return o;
    }

    static constexpr Color kSky{0.2f, 0.3f, 0.6f, 1.0f};

    Engine engine;
    std::unique_ptr<Window> window;
};

}  // namespace render_test
