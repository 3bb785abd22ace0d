/*
 * Stores each pushed call as a closure holding copies of its arguments, and Poll replays the queue
 * against the frame's feed. Nothing is checked or applied when an event is pushed; it takes
 * effect, in push order, at the next Poll.
 */
#include "engine/input/manual_input_driver.h"

namespace eng {

void ManualInputDriver::KeyDown(KeyCode key) {
    events_.push_back([key](InputFeed& f) { f.KeyDown(key); });
}
void ManualInputDriver::KeyUp(KeyCode key) {
    events_.push_back([key](InputFeed& f) { f.KeyUp(key); });
}
void ManualInputDriver::MouseMove(Vector2 position) {
    events_.push_back([position](InputFeed& f) { f.MouseMove(position); });
}
void ManualInputDriver::MouseButtonDown(int button) {
    events_.push_back([button](InputFeed& f) { f.MouseButtonDown(button); });
}
void ManualInputDriver::MouseButtonUp(int button) {
    events_.push_back([button](InputFeed& f) { f.MouseButtonUp(button); });
}
void ManualInputDriver::TouchDown(int fingerId, Vector2 position) {
    events_.push_back([fingerId, position](InputFeed& f) { f.TouchDown(fingerId, position); });
}
void ManualInputDriver::TouchMove(int fingerId, Vector2 position) {
    events_.push_back([fingerId, position](InputFeed& f) { f.TouchMove(fingerId, position); });
}
void ManualInputDriver::TouchUp(int fingerId, Vector2 position) {
    events_.push_back([fingerId, position](InputFeed& f) { f.TouchUp(fingerId, position); });
}
void ManualInputDriver::TouchCancel(int fingerId) {
    events_.push_back([fingerId](InputFeed& f) { f.TouchCancel(fingerId); });
}
void ManualInputDriver::ReleaseAll() {
    events_.push_back([](InputFeed& f) { f.ReleaseAll(); });
}
void ManualInputDriver::SetScreenSize(int width, int height) {
    events_.push_back([width, height](InputFeed& f) { f.SetScreenSize(width, height); });
}

void ManualInputDriver::Poll(InputFeed& feed) {
    // The queue is emptied before the replay, so an event pushed while feeding waits for the next
    // Poll instead of growing the vector being looped over. The clear is needed because a
    // moved-from vector has no guaranteed content.
    auto events = std::move(events_);
    events_.clear();
    for (auto& e : events) e(feed);
}

}  // namespace eng
