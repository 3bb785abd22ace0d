// The window's input driver: turns SDL events into the engine's input.
//
//   mouse      buttons and motion as the mouse (left 0, right 1, middle 2),
//              and the left button also as touch 0 (the UI follows touches)
//   touches    SDL finger events as touches, each finger given the lowest
//              id not in use (so a lone finger is touch 0); mouse events
//              that SDL makes up from touches are ignored
//   keys       as eng::KeyCode (KeyCodeFromSdl); key repeats are ignored
//   window     a resize sets the screen size; losing the focus releases
//              every key, button and touch; closing asks the application
//              to quit (Application::Quit)
// Window coordinates (y down, window points) become screen pixels with the
// origin at the bottom-left: x * drawable/window width, drawable height -
// y * drawable/window height.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <optional>

#include "engine/input/input.h"

namespace eng {

// The KeyCode of an SDL key, or nothing for a key the engine does not name.
std::optional<KeyCode> KeyCodeFromSdl(SDL_Keycode key);

class WindowInputDriver : public InputDriver {
public:
    // With `pumpEvents` true, Poll reads SDL's event queue itself; without,
    // events only arrive through Translate.
    explicit WindowInputDriver(bool pumpEvents = true) : pump_(pumpEvents) {}

    // The window's size in window coordinates and its drawable area in pixels.
    void SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    int drawableWidth() const { return drawW_; }
    int drawableHeight() const { return drawH_; }

    // Feeds what one event means. Returns false for an event it ignores.
    bool Translate(const SDL_Event& event, InputFeed& feed);

    // Reads the pending SDL events (when pumping) and feeds them.
    void Poll(InputFeed& feed) override;

    // Where a window point lands on the screen (pixels, origin bottom-left).
    Vector2 ToScreen(float windowX, float windowY) const;

private:
    int FingerId(SDL_FingerID finger, bool allocate);

    bool pump_;
    int winW_ = 540, winH_ = 960, drawW_ = 540, drawH_ = 960;
    bool mouseTouching_ = false;  // the left button holds touch 0
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace eng
