/*
 * Turns SDL events into input calls on an InputFeed, with positions in drawable pixels and y
 * pointing up. Poll drains SDL's queue through Translate, which uses KeyCodeFromSdl for keys and
 * ToScreen for mouse positions. The left mouse button also acts as touch 0, so mouseTouching_ and
 * the fingers_ map together decide which touch ids are taken. SetWindowSize has to follow size
 * changes, since both mouse and finger positions are scaled by the stored sizes.
 */
#include "engine/render/window_input.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace eng {

// The ranges rely on both enumerations numbering these keys consecutively: SDLK_c is SDLK_a + 2
// and so becomes KeyCode::A + 2. Key symbols follow the keyboard layout, not the physical
// position. Translate ignores keys that give no value.
std::optional<KeyCode> KeyCodeFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (key - SDLK_KP_1));
    switch (key) {
        // SDL numbers keypad 0 after keypad 9, so it cannot join the range above.
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        default: return std::nullopt;
    }
}

// Sizes are raised to at least 1 because ToScreen divides by the window size.
void WindowInputDriver::SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    winW_ = std::max(1, windowWidth);
    winH_ = std::max(1, windowHeight);
    drawW_ = std::max(1, drawableWidth);
    drawH_ = std::max(1, drawableHeight);
}

// Scales window units to drawable pixels and flips y, as SDL counts from the top. For a 540x960
// window with a 1080x1920 drawable, (100, 50) becomes (200, 1820).
Vector2 WindowInputDriver::ToScreen(float windowX, float windowY) const {
    const float sx = static_cast<float>(drawW_) / static_cast<float>(winW_);
    const float sy = static_cast<float>(drawH_) / static_cast<float>(winH_);
    return {windowX * sx, static_cast<float>(drawH_) - windowY * sy};
}

// Gives a finger the smallest touch id that neither another finger nor the mouse holds, and
// returns the same id until the finger is lifted. With ids 0 and 2 in use a new finger gets 1;
// with only the mouse touching it also gets 1. Without `allocate` an unknown finger yields -1.
int WindowInputDriver::FingerId(SDL_FingerID finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int id = 0;
    // A pass tests one candidate id against the mouse and all fingers; the loop ends at the first
    // one that is free.
    for (bool taken = true; taken;) {
        taken = mouseTouching_ && id == 0;
        for (const auto& [sdl, used] : fingers_) taken = taken || used == id;
        if (taken) ++id;
    }
    fingers_.emplace(finger, id);
    return id;
}

// Returns true when the event was used. It does not depend on Poll, so events from another source
// can be passed in directly.
bool WindowInputDriver::Translate(const SDL_Event& e, InputFeed& feed) {
    switch (e.type) {
        case SDL_QUIT: Application::Quit(); return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Application::Quit(); return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
                    // The event carries window units; the drawable size starts out equal to them
                    // and is replaced when SDL still knows the window.
                    int w = e.window.data1, h = e.window.data2, dw = w, dh = h;
                    if (window) SDL_GL_GetDrawableSize(window, &dw, &dh);
                    SetWindowSize(w, h, dw, dh);
                    feed.SetScreenSize(drawW_, drawH_);
                    return true;
                }
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Releases that happen while another window has the focus may not arrive here,
                    // so held input is let go now. Clearing the touch state as well makes later
                    // motion or release of those fingers unknown, and they are ignored.
                    feed.ReleaseAll();
                    mouseTouching_ = false;
                    fingers_.clear();
                    return true;
                default: return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat sends further key-down events while a key is held; passing them on would
            // report presses that did not happen.
            if (e.key.repeat) return false;
            const auto key = KeyCodeFromSdl(e.key.keysym.sym);
            if (!key) return false;
            if (e.type == SDL_KEYDOWN) feed.KeyDown(*key);
            else feed.KeyUp(*key);
            return true;
        }
        case SDL_MOUSEMOTION: {
            // SDL also sends mouse events made up from touches. The finger events below handle
            // those touches, so using both would count one finger twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            const Vector2 p = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            feed.MouseMove(p);
            if (mouseTouching_) feed.TouchMove(0, p);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            // Buttons are numbered 0 left, 1 right and 2 middle here, whereas SDL puts the middle
            // one second. Further buttons are ignored.
            int button = -1;
            if (e.button.button == SDL_BUTTON_LEFT) button = 0;
            else if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
            else if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
            if (button < 0) return false;
            const Vector2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // The pointer moves first, so that the press or release happens at the position
            // carried by the event.
            feed.MouseMove(p);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                feed.MouseButtonDown(button);
                // A finger may hold touch 0 already; the mouse then stays a mouse.
                const bool zeroFree =
                    std::none_of(fingers_.begin(), fingers_.end(), [](const auto& f) { return f.second == 0; });
                if (button == 0 && !mouseTouching_ && zeroFree) {
                    mouseTouching_ = true;
                    feed.TouchDown(0, p);
                }
            } else {
                feed.MouseButtonUp(button);
                // Touch 0 ends only if the mouse began it. After a focus loss, or when a finger
                // held id 0 at the press, the button is released without a touch release.
                if (button == 0 && mouseTouching_) {
                    mouseTouching_ = false;
                    feed.TouchUp(0, p);
                }
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 across the window.
            const Vector2 p{e.tfinger.x * static_cast<float>(drawW_),
                            static_cast<float>(drawH_) - e.tfinger.y * static_cast<float>(drawH_)};
            // Only a finger going down may claim an id. Motion or release of a finger that is not
            // in the map gives -1 and is dropped.
            const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return false;
            if (e.type == SDL_FINGERDOWN) {
                feed.TouchDown(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                feed.TouchMove(id, p);
            } else {
                feed.TouchUp(id, p);
                // Erased after the release has been fed, which frees the id for the next finger.
                fingers_.erase(e.tfinger.fingerId);
            }
            return true;
        }
        default: return false;
    }
}

// With pump_ false the SDL queue is left alone. Otherwise it is emptied on each call, and events
// that Translate does not use are discarded.
void WindowInputDriver::Poll(InputFeed& feed) {
    if (!pump_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event, feed);
}

}  // namespace eng
