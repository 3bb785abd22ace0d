// Paces the window's frames: each call to NextFrame waits until at least
// 1 / targetFrameRate seconds have passed since the previous frame began
// (no wait when the target is 0 or less, or when vsync already took that
// long), then gives the real time since the previous frame, clamped to
// [0, kMaxFrameTime] so that a stall (a dragged window, a breakpoint) does
// not become one huge step. The first frame gets one target frame time.
//
// The clock and the sleep are parameters so that tests can drive the pacer.
#pragma once

#include <functional>

namespace eng {

class FramePacer {
public:
    static constexpr double kMaxFrameTime = 0.1;

    using Clock = std::function<double()>;      // seconds, monotonic
    using Sleep = std::function<void(double)>;  // seconds

    // The steady clock and the thread's sleep by default.
    FramePacer();
    FramePacer(Clock clock, Sleep sleep);

    // Waits for the frame's turn; returns its frame time in seconds.
    float NextFrame(int targetFrameRate);

private:
    Clock clock_;
    Sleep sleep_;
    bool started_ = false;
    double previous_ = 0;  // when the previous frame began
};

}  // namespace eng
