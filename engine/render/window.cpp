/*
 * Opens an SDL window with a GL context, draws the attached engine's frames into it and reads them
 * back as pictures. Open builds the parts in dependency order: SDL video, window, context,
 * renderer, input driver; the destructor takes them down in reverse where GL or SDL demands it.
 * Attach registers DrawFrame as a draw-phase callback, and Detach undoes that. DrawFrame renders
 * to an offscreen target, copies it to the window and swaps, and ReadLastFrame later reads that
 * same target. The GL work expects this window's context to be current, so DrawFrame,
 * ReadLastFrame and the destructor make it so first.
 */
#include "engine/render/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/gl.h"

namespace eng {

namespace {

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Unless SDL_VIDEODRIVER chooses the driver outright (its offscreen driver
// included), SDL tries only the window systems the environment names, so it
// neither falls back to a driver without a screen nor lets a client library
// of an absent window system print its own complaints. False when the
// environment names none.
bool ChooseVideoDriver() {
    if (EnvSet("SDL_VIDEODRIVER")) return true;
    std::string drivers;
    if (EnvSet("WAYLAND_DISPLAY")) drivers = "wayland";
    if (EnvSet("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
    if (drivers.empty()) return false;
    // SDL reads the hint when video starts, so this has to run before SDL_InitSubSystem. With both
    // variables set the list is "wayland,x11", tried in that order.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

}  // namespace

// Starts SDL video just long enough to count displays. SDL counts subsystem starts, so the
// matching quit does not close the video of a window that is already open.
std::string Window::DisplayProblem() {
    if (!ChooseVideoDriver()) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string why = SDL_GetError();
        if (why.empty()) why = "SDL cannot start its video";
        return why;
    }
    const int displays = SDL_GetNumVideoDisplays();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (displays < 1) return "SDL finds no display";
    return {};
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // Created first so that an early return destroys whatever exists by then; the destructor
    // checks which parts were made. The constructor is private, which rules out make_unique.
    std::unique_ptr<Window> w(new Window());
    if (!ChooseVideoDriver()) {
        error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Set only after a successful start, so that the destructor's quit pairs with it.
    w->videoStarted_ = true;

    // Shrink a window taller or wider than the display's usable area.
    int width = std::max(1, settings.width), height = std::max(1, settings.height);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // One factor for both sides keeps the shape, and the cap of 1 means a window is never
        // enlarged. For 540x960 on a usable 1366x768, the height gives 0.95 * 768 / 960 = 0.76, so
        // the window becomes 410x729.
        const double fit = std::min({1.0, 0.95 * usable.w / width, 0.95 * usable.h / height});
        width = std::max(1, static_cast<int>(std::floor(width * fit)));
        height = std::max(1, static_cast<int>(std::floor(height * fit)));
    }

    // SDL applies these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // depth lives in the offscreen target
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->window_ =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    if (settings.vsync) {
        // Adaptive vsync first (a late frame tears instead of waiting), then plain.
        w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    // Init gets a current context here; created any earlier, the renderer would have no GL to work
    // with.
    w->renderer_ = std::make_unique<FrameRenderer>();
    std::string why;
    if (!w->renderer_->Init(settings.fontFile, why)) {
        error = "cannot draw with this OpenGL: " + why;
        return nullptr;
    }
    w->renderer_->SetDebugDraw(settings.debugDraw);
    w->input_ = std::make_shared<WindowInputDriver>(true);
    int ww = 0, wh = 0;
    // Window units and drawable pixels can differ on high-density displays, so the input driver
    // gets both sizes to convert between them.
    SDL_GetWindowSize(w->window_, &ww, &wh);
    w->input_->SetWindowSize(ww, wh, w->width(), w->height());
    return w;
}

// The renderer and the target go while the context still exists and is current. Left to member
// destruction, renderer_ would outlive the context, because members are destroyed after this body
// has run.
Window::~Window() {
    Detach();
    if (context_) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        renderer_.reset();
        FreeTarget();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // At least 1, so that the target's storage and the size passed to the renderer are never zero.
    return std::max(1, w);
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return std::max(1, h);
}

// Replaces an earlier attachment. Screen and Input are reached without naming an engine, which is
// why `engine` has to be the current one. The callback captures this window, so it must be removed
// before the window goes away; the destructor does that through Detach.
void Window::Attach(Engine& engine) {
    Detach();
    engine_ = &engine;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    input_->SetWindowSize(ww, wh, width(), height());
    Screen::SetSize(width(), height());
    Input::AddDriver(input_);
    drawToken_ = engine.AddPhaseCallback(Phase::Draw, 100, [this] { DrawFrame(); });
}

void Window::Detach() {
    if (!engine_) return;
    engine_->RemovePhaseCallback(drawToken_);
    // RemoveDriver names no engine either, so it is called only while the attached engine is still
    // the current one.
    if (Engine::CurrentOrNull() == engine_) Input::RemoveDriver(input_.get());
    engine_ = nullptr;
    drawToken_ = 0;
}

void Window::FreeTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    // Zeroed names make a second call do nothing and tell EnsureTarget and ReadLastFrame that
    // there is no target.
    fbo_ = colorBuffer_ = depthBuffer_ = 0;
    targetW_ = targetH_ = 0;
}

// Keeps the target while the size stays the same and rebuilds it otherwise. On failure nothing is
// left allocated, so the next DrawFrame tries again.
bool Window::EnsureTarget(int w, int h) {
    if (fbo_ && targetW_ == w && targetH_ == h) return true;
    FreeTarget();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("the window's offscreen framebuffer is incomplete; nothing is drawn");
        FreeTarget();
        return false;
    }
    targetW_ = w;
    targetH_ = h;
    return true;
}

void Window::DrawFrame() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    const int w = width(), h = height();
    if (!EnsureTarget(w, h)) return;
    // The layout and the camera read the screen size; keep it on the drawable.
    if (Screen::width() != w || Screen::height() != h) Screen::SetSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    renderer_->Draw(w, h);
    // Source and destination have the same size, so the copy is one pixel to one pixel. After the
    // swap the window's back buffer is undefined, while the offscreen target keeps the frame for
    // ReadLastFrame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(window_);
    ++framesDrawn_;
}

Picture Window::ReadLastFrame() const {
    Picture picture;
    // The target can be missing even after frames were drawn, when rebuilding it for a new size
    // failed.
    if (!fbo_ || framesDrawn_ == 0) return picture;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    picture.width = targetW_;
    picture.height = targetH_;
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(targetW_) * targetH_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, targetW_, targetH_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's row 0 is the bottom; a picture's is the top.
    picture.rgba.resize(rows.size());
    // With a height of 3, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from row
    // 0.
    const std::size_t stride = static_cast<std::size_t>(targetW_) * 4;
    for (int y = 0; y < targetH_; ++y)
        std::copy_n(&rows[static_cast<std::size_t>(targetH_ - 1 - y) * stride], stride,
                    &picture.rgba[static_cast<std::size_t>(y) * stride]);
    // Drawing can leave alpha below 255 in the target; starting at byte 3 in steps of 4 touches
    // just the alpha bytes.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

bool Window::SaveScreenshot(const std::string& path, std::string& error) const {
    const Picture picture = ReadLastFrame();
    if (picture.rgba.empty()) {
        error = "no frame has been drawn yet, so there is no screenshot for " + path;
        return false;
    }
    return WritePng(path, picture, error);
}

}  // namespace eng
