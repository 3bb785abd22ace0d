// The game's window: an SDL2 window with an OpenGL 3.3 core context that
// draws the current engine's frame (FrameRenderer) and feeds its input
// (WindowInputDriver).
//
//   std::string problem = eng::Window::DisplayProblem();   // "" when a display is there
//   auto window = eng::Window::Open({}, error);             // before or after the engine
//   window->Attach(engine);    // input driver + Phase::Draw (order 100); detached when destroyed
//   ... engine.Step(dt) ...    // each frame is drawn and shown at the end of Step
//   window->SaveScreenshot("shot.png", error);
//
// Frames are drawn into an offscreen framebuffer of the drawable's size and
// copied to the window, so the last drawn frame can always be read back
// (even when the window is covered). The screen size (eng::Screen) follows
// the drawable area. Destroy the window (or Detach it) before its engine.
#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/render/png.h"
#include "engine/render/window_input.h"

struct SDL_Window;

namespace eng {

class Engine;
class FrameRenderer;

struct WindowSettings {
    int width = 540;  // window size; shrunk (keeping its shape) to fit the display
    int height = 960;
    std::string title = "Snake Hunt";
    bool resizable = true;
    bool vsync = true;  // where the driver offers it
    // The label font; empty: fontconfig's "DejaVu Sans", then Debian's path.
    std::string fontFile;
    // Runs a debug-drawing pass every frame and draws its shapes over the
    // scene (snakehunt --debug-draw; see FrameRenderer::SetDebugDraw).
    bool debugDraw = false;
};

class Window {
public:
    // Why no window can be opened here (SDL finds no display), as one line;
    // empty when a display is available.
    static std::string DisplayProblem();
    // Opens the window and its GL context; null with `error` set on failure.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts drawing and feeding input for `engine` (which must be current).
    void Attach(Engine& engine);
    void Detach();

    // The drawable area in pixels.
    int width() const;
    int height() const;
    bool vsync() const { return vsync_; }
    long long framesDrawn() const { return framesDrawn_; }
    SDL_Window* sdlWindow() const { return window_; }
    WindowInputDriver& input() { return *input_; }
    const FrameRenderer& renderer() const { return *renderer_; }

    // Draws the current engine's frame and shows it (run by Phase::Draw).
    void DrawFrame();
    // The last drawn frame, opaque, row 0 at the top; empty before the first.
    Picture ReadLastFrame() const;
    // Writes the last drawn frame as PNG; false with `error` when there is
    // none or the file cannot be written.
    bool SaveScreenshot(const std::string& path, std::string& error) const;

private:
    Window() = default;
    bool EnsureTarget(int width, int height);
    void FreeTarget();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    std::unique_ptr<FrameRenderer> renderer_;
    std::shared_ptr<WindowInputDriver> input_;
    Engine* engine_ = nullptr;
    EventToken drawToken_ = 0;
    unsigned fbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    int targetW_ = 0, targetH_ = 0;
    long long framesDrawn_ = 0;
    bool videoStarted_ = false;
};

}  // namespace eng
