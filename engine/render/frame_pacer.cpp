/*
 * Sleeps off what is left of a frame's target period and reports the time between frame starts,
 * using a clock and a sleep function stored at construction.
 */
#include "engine/render/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace eng {
namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FramePacer::FramePacer()
    : FramePacer(SteadySeconds, [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {}

FramePacer::FramePacer(Clock clock, Sleep sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

float FramePacer::NextFrame(int targetFrameRate) {
    const double period = targetFrameRate > 0 ? 1.0 / targetFrameRate : 0.0;
    if (!started_) {
        started_ = true;
        previous_ = clock_();
        return static_cast<float>(period > 0 ? period : 1.0 / 60.0);
    }
    double now = clock_();
    // At 50 frames a second, a call 12 ms after the previous frame sleeps 8 ms. The clock is read
    // again because a sleep can overrun.
    if (period > 0 && now - previous_ < period) {
        sleep_(period - (now - previous_));
        now = clock_();
    }
    const double elapsed = std::clamp(now - previous_, 0.0, kMaxFrameTime);
    // Keeps the real time, not the clamped one, so a stall does not carry over into the next
    // frame.
    previous_ = now;
    return static_cast<float>(elapsed);
}

}  // namespace eng
