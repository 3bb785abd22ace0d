// Keys, mouse, touches, named axes and the screen size of the current engine.
//
// Coordinates are screen pixels with the origin at the bottom-left corner,
// x to the right and y up. The state changes once per frame, in the input
// phase (Phase::Input, order 100): the frame's "went down" / "went up" flags
// and touch phases hold for the whole frame that follows.
//
// Input arrives through drivers (InputDriver): each frame, every attached
// driver in the order attached is asked to feed the frame's events (key
// presses and releases, mouse moves and buttons, touches). The window driver
// feeds what the window reports; ScriptedInputDriver replays a script file;
// ManualInputDriver lets a test push events directly.
//
// Rules that callers may rely on:
// - A press and a release of the same key, button or finger inside one frame
//   are not lost: the press shows in that frame and the release in the next.
// - The first touch also presses mouse button 0 and moves the mouse position
//   (while it lasts), so code that reads only the mouse works on touch
//   screens. Other touches do not touch the mouse.
// - GetAxis equals GetAxisRaw: the key axes are not smoothed.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels
    Vector2 deltaPosition;  // movement since the previous frame
    // Seconds (unscaled) since this touch's previous change of position or
    // phase; 0 in the frame it began.
    float deltaTime = 0.0f;
    TouchPhase phase = TouchPhase::Began;
};

// What a driver writes the frame's events into (see InputDriver). Events take
// effect in the order given.
class InputFeed {
public:
    virtual ~InputFeed() = default;
    virtual void KeyDown(KeyCode key) = 0;
    virtual void KeyUp(KeyCode key) = 0;
    virtual void MouseMove(Vector2 position) = 0;
    // Buttons 0 (left, primary), 1 (right), 2 (middle); others are ignored.
    virtual void MouseButtonDown(int button) = 0;
    virtual void MouseButtonUp(int button) = 0;
    // A finger id already down is moved instead; an unknown one is ignored
    // by TouchMove / TouchUp / TouchCancel.
    virtual void TouchDown(int fingerId, Vector2 position) = 0;
    virtual void TouchMove(int fingerId, Vector2 position) = 0;
    virtual void TouchUp(int fingerId, Vector2 position) = 0;
    virtual void TouchCancel(int fingerId) = 0;
    // Releases every key and button and cancels every touch (focus lost).
    virtual void ReleaseAll() = 0;
    virtual void SetScreenSize(int width, int height) = 0;
};

// A source of input events. Poll is called once per frame, in Phase::Input
// order 100, with the feed for that frame.
class InputDriver {
public:
    virtual ~InputDriver() = default;
    virtual void Poll(InputFeed& feed) = 0;
};

class Input {
public:
    static bool GetKey(KeyCode key);      // held this frame
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame
    // Any key or mouse button held / went down this frame.
    static bool anyKey();
    static bool anyKeyDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, z = 0.
    static Vector3 mousePosition();
    // Movement of the mouse position in this frame, in pixels.
    static Vector2 mouseDelta();

    // Touches of this frame in the order they began; a touch that ended or
    // was cancelled is listed in that frame and gone in the next.
    static int touchCount();
    // Throws std::out_of_range for an index outside [0, touchCount()).
    static Touch GetTouch(int index);
    static std::span<const Touch> touches();

    // "Horizontal": right arrow or D gives +1, left arrow or A gives -1, both
    // or neither 0. "Vertical": up arrow or W / down arrow or S likewise.
    // "Mouse X" / "Mouse Y": the mouse movement of the frame in pixels x 0.1.
    // Any other name throws std::invalid_argument naming it.
    static float GetAxis(const std::string& axisName);
    static float GetAxisRaw(const std::string& axisName);

    // Drivers of the current engine, polled in the order attached.
    static void AddDriver(std::shared_ptr<InputDriver> driver);
    static void RemoveDriver(const InputDriver* driver);
};

// The size of the screen (the window's drawable area) in pixels. 540 x 960
// (portrait) until the window, a driver or a test sets it.
class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static int width();
    static int height();
    // Sizes below 1 become 1.
    static void SetSize(int width, int height);
};

}  // namespace eng
