// A driver for tests: events pushed here are fed at the next input phase, in
// the order pushed.
//
//   auto input = std::make_shared<eng::ManualInputDriver>();
//   eng::Input::AddDriver(input);
//   input->TouchDown(0, {270, 300});
//   engine.Step(1 / 60.f);                 // touch 0 Began, mouse button 0 down
#pragma once

#include <functional>
#include <vector>

#include "engine/input/input.h"

namespace eng {

class ManualInputDriver : public InputDriver {
public:
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void MouseMove(Vector2 position);
    void MouseButtonDown(int button);
    void MouseButtonUp(int button);
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId, Vector2 position);
    void TouchCancel(int fingerId);
    void ReleaseAll();
    void SetScreenSize(int width, int height);

    // Events pushed and not yet fed.
    std::size_t pending() const { return events_.size(); }

    void Poll(InputFeed& feed) override;

private:
    std::vector<std::function<void(InputFeed&)>> events_;
};

}  // namespace eng
