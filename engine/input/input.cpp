/*
 * Turns the key, mouse and touch events that drivers report into per-frame state, and answers the
 * static Input and Screen queries from it. InputSystem belongs to the current engine; its
 * Input-phase callback starts a frame, polls the drivers, which push events through InputFeed,
 * then closes the frame. Starting saves the previous state and applies held-back releases; closing
 * computes touch deltas, mirrors a touch onto the mouse and publishes the touch list. An event fed
 * between frames is absorbed into the previous state by the next start, so that frame sees no
 * press edge for it.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/core/engine.h"

namespace eng {

namespace {

constexpr int kMouseButtons = 3;
// Scales mouse movement into axis values: a delta of 30 along x gives 3 on "Mouse X".
constexpr float kMouseAxisScale = 0.1f;

// A key or button. A release that arrives in the frame of the press is held
// back until the next frame, so that the press is seen.
struct ButtonState {
    bool held = false;
    bool prevHeld = false;
    bool pressedThisFrame = false;
    bool releasePending = false;

    void BeginFrame() {
        // Must come before the pending release is applied. For a key tapped within frame 5, frame
        // 5 reports held and down; here in frame 6 prevHeld becomes true and held false, so up()
        // is true for that one frame.
        prevHeld = held;
        pressedThisFrame = false;
        if (releasePending) {
            held = false;
            releasePending = false;
        }
    }
    void Press() {
        if (held) {
            // Pressed again before the held-back release took effect: the button simply stays
            // held, and no second press edge appears.
            releasePending = false;
            return;
        }
        held = true;
        pressedThisFrame = true;
    }
    void Release() {
        if (!held) return;
        // Only a press that started from the released state is held back. If the button was
        // already held when the frame began, releasing it clears held at once, since prevHeld
        // already lets up() report the change.
        if (pressedThisFrame && !prevHeld) releasePending = true;
        else held = false;
    }
    bool down() const { return held && !prevHeld; }
    bool up() const { return !held && prevHeld; }
};

// A touch as callers see it, plus the bookkeeping needed to derive its delta and phase. A finished
// record stays in the list until the next BeginFrame, so Ended or Canceled is visible for a full
// frame.
struct TouchRecord {
    Touch touch;
    Vector2 frameStartPosition;
    double lastChange = 0.0;
    bool beganThisFrame = false;
    // An end (or cancel) that came in the frame the touch began.
    bool endPending = false;
    bool cancelPending = false;
    // Where the finger was when a held-back end or cancel arrived; BeginFrame moves the touch
    // there one frame later.
    Vector2 endPosition;
    bool finished() const { return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled; }
};

}  // namespace

// The input state of one engine run.
class InputSystem final : public EngineModule, public InputFeed {
public:
    InputSystem() {
        // The callback captures this, so the module must stay alive and in place for as long as
        // the engine runs its Input phase.
        Engine& engine = Engine::Current();
        engine_ = &engine;
        engine.AddPhaseCallback(Phase::Input, 100, [this] { RunFrame(); });
    }

    // ---- InputFeed ----
    void KeyDown(KeyCode key) override {
        if (ButtonState* k = Key(key)) k->Press();
    }
    void KeyUp(KeyCode key) override {
        if (ButtonState* k = Key(key)) k->Release();
    }
    void MouseMove(Vector2 position) override { mousePosition_ = position; }
    void MouseButtonDown(int button) override {
        if (button >= 0 && button < kMouseButtons) realMouse_[button].Press();
    }
    void MouseButtonUp(int button) override {
        if (button >= 0 && button < kMouseButtons) realMouse_[button].Release();
    }
    void TouchDown(int fingerId, Vector2 position) override {
        // A down for a finger that is still active only moves it, so a finger has at most one
        // unfinished record.
        if (TouchRecord* t = Active(fingerId)) {
            t->touch.position = position;
            return;
        }
        TouchRecord r;
        r.touch.fingerId = fingerId;
        r.touch.position = position;
        r.touch.phase = TouchPhase::Began;
        r.frameStartPosition = position;
        r.lastChange = Now();
        r.beganThisFrame = true;
        touches_.push_back(r);
    }
    void TouchMove(int fingerId, Vector2 position) override {
        TouchRecord* t = Active(fingerId);
        // Once an end is pending, later moves are dropped.
        if (!t || t->endPending || t->cancelPending) return;
        t->touch.position = position;
    }
    void TouchUp(int fingerId, Vector2 position) override {
        TouchRecord* t = Active(fingerId);
        if (!t || t->endPending || t->cancelPending) return;
        if (t->beganThisFrame) {
            t->endPending = true;
            t->endPosition = position;
        } else {
            t->touch.position = position;
            t->touch.phase = TouchPhase::Ended;
        }
    }
    void TouchCancel(int fingerId) override {
        TouchRecord* t = Active(fingerId);
        if (!t || t->endPending || t->cancelPending) return;
        if (t->beganThisFrame) {
            t->cancelPending = true;
            // A cancel carries no position, so the last known one is kept for the next frame.
            t->endPosition = t->touch.position;
        } else {
            t->touch.phase = TouchPhase::Canceled;
        }
    }
    void ReleaseAll() override {
        // Goes through the normal release paths, so a key or touch that began in this frame still
        // shows its press and ends on the next one. The mirrored mouse button follows when
        // EndFrame sees its touch finished or gone.
        for (ButtonState& k : keys_) k.Release();
        for (ButtonState& b : realMouse_) b.Release();
        for (TouchRecord& t : touches_)
            if (!t.finished()) TouchCancel(t.touch.fingerId);
    }
    void SetScreenSize(int width, int height) override {
        // Clamped to at least 1, so a size of 0 (or a negative one) is never reported and callers
        // can divide by it.
        screenWidth_ = std::max(1, width);
        screenHeight_ = std::max(1, height);
    }

    // ---- the frame ----
    void RunFrame() {
        BeginFrame();
        // The copy also keeps each driver alive while its Poll runs. A driver added during polling
        // is first polled in the next frame, and one removed by another driver is still polled in
        // this one.
        const auto drivers = drivers_;  // a driver may detach itself
        for (const auto& d : drivers) d->Poll(*this);
        EndFrame();
    }

    void BeginFrame() {
        // Taken before the buttons' own BeginFrame, which may apply a pending release; afterwards
        // the old state would be lost and MouseUp would miss it. MouseHeld includes the mirrored
        // touch, so button 0 gets correct edges from either source.
        for (int b = 0; b < kMouseButtons; ++b) mousePrevHeld_[b] = MouseHeld(b);
        for (ButtonState& k : keys_) k.BeginFrame();
        for (ButtonState& b : realMouse_) b.BeginFrame();
        mouseFrameStart_ = mousePosition_;

        // Removal precedes the loop below: a touch that the loop turns into Ended or Canceled must
        // survive this frame to be seen.
        touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                      [](const TouchRecord& t) { return t.finished(); }),
                       touches_.end());
        for (TouchRecord& t : touches_) {
            // Saved before a pending end moves the touch, so the jump to endPosition counts in
            // this frame's delta.
            t.frameStartPosition = t.touch.position;
            t.beganThisFrame = false;
            // The default for a touch that receives no event; EndFrame raises it to Moved if the
            // position changed.
            t.touch.phase = TouchPhase::Stationary;
            if (t.endPending || t.cancelPending) {
                t.touch.phase = t.endPending ? TouchPhase::Ended : TouchPhase::Canceled;
                t.touch.position = t.endPosition;
                t.endPending = t.cancelPending = false;
            }
        }
    }

    void EndFrame() {
        const double now = Now();
        for (TouchRecord& r : touches_) {
            Touch& t = r.touch;
            t.deltaPosition = t.position - r.frameStartPosition;
            if (t.phase == TouchPhase::Began) {
                // A new touch reports no movement even if it moved while being polled; the next
                // frame starts from its latest position.
                t.deltaPosition = Vector2::Zero();
                t.deltaTime = 0.0f;
                r.lastChange = now;
                continue;
            }
            // Only Stationary is replaced, so a touch that moved and ended in the same frame keeps
            // its final phase.
            if (t.phase == TouchPhase::Stationary && t.deltaPosition.sqrMagnitude() > 0.0f) t.phase = TouchPhase::Moved;
            // Time since the last change, not since the last frame. A touch that begins at 1.00,
            // rests at 1.02 and moves at 1.04 reports 0, 0.02 and 0.04, and counting restarts from
            // 1.04.
            t.deltaTime = static_cast<float>(now - r.lastChange);
            if (t.phase != TouchPhase::Stationary) r.lastChange = now;
        }

        // The first touch presses mouse button 0 and drives the mouse position.
        if (mirrorFinger_) {
            const TouchRecord* r = Find(*mirrorFinger_);
            // The record is already gone if the touch ended between frames and BeginFrame erased
            // it; the button must be released here too.
            if (!r) {
                mirrorHeld_ = false;
                mirrorFinger_.reset();
            } else {
                // A resting finger leaves the position alone, so a real mouse move can still
                // change it meanwhile.
                if (r->touch.phase != TouchPhase::Stationary) mousePosition_ = r->touch.position;
                if (r->finished()) {
                    mirrorHeld_ = false;
                    mirrorFinger_.reset();
                }
            }
        }
        // Only a touch beginning at the front of the list takes over. If fingers 1 and 2 are down
        // and 1 lifts, finger 2 does not become the mouse, because it is no longer in its Began
        // phase.
        if (!mirrorFinger_ && !touches_.empty() && touches_.front().touch.phase == TouchPhase::Began) {
            mirrorFinger_ = touches_.front().touch.fingerId;
            mirrorHeld_ = true;
            mousePosition_ = touches_.front().touch.position;
        }

        // Queries read this snapshot, so touch events arriving after this point stay invisible
        // until the next EndFrame.
        touchView_.clear();
        for (const TouchRecord& r : touches_) touchView_.push_back(r.touch);
    }

    // ---- queries ----
    const ButtonState* KeyState(KeyCode key) const {
        const int i = static_cast<int>(key);
        // Key code 0 and codes outside the table have no state: events for them are ignored and
        // queries return false.
        return i > 0 && i < kKeyCodeCount ? &keys_[i] : nullptr;
    }
    // Indexes without a check; the public Input methods test the button range first.
    bool MouseHeld(int b) const { return realMouse_[b].held || (b == 0 && mirrorHeld_); }
    bool MouseDown(int b) const { return MouseHeld(b) && !mousePrevHeld_[b]; }
    bool MouseUp(int b) const { return !MouseHeld(b) && mousePrevHeld_[b]; }
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseDelta() const { return mousePosition_ - mouseFrameStart_; }
    const std::vector<Touch>& touches() const { return touchView_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // A mirrored touch counts as well, through mouse button 0.
    bool AnyKey(bool downOnly) const {
        for (const ButtonState& k : keys_)
            if (downOnly ? k.down() : k.held) return true;
        for (int b = 0; b < kMouseButtons; ++b)
            if (downOnly ? MouseDown(b) : MouseHeld(b)) return true;
        return false;
    }

    void AddDriver(std::shared_ptr<InputDriver> d) {
        // Null and already attached drivers are ignored, so no driver is polled twice in a frame.
        // The list shares ownership until RemoveDriver.
        if (d && std::find(drivers_.begin(), drivers_.end(), d) == drivers_.end()) drivers_.push_back(std::move(d));
    }
    void RemoveDriver(const InputDriver* d) {
        drivers_.erase(std::remove_if(drivers_.begin(), drivers_.end(),
                                      [d](const std::shared_ptr<InputDriver>& x) { return x.get() == d; }),
                       drivers_.end());
    }

private:
    ButtonState* Key(KeyCode key) {
        const int i = static_cast<int>(key);
        return i > 0 && i < kKeyCodeCount ? &keys_[i] : nullptr;
    }
    // Skips finished records, because a finger that lifts and lands again within one frame has
    // both an ended record and a new one.
    TouchRecord* Active(int fingerId) {
        for (TouchRecord& t : touches_)
            if (t.touch.fingerId == fingerId && !t.finished()) return &t;
        return nullptr;
    }
    const TouchRecord* Find(int fingerId) const {
        for (const TouchRecord& t : touches_)
            if (t.touch.fingerId == fingerId) return &t;
        return nullptr;
    }
    double Now() const { return engine_->time().unscaledTime; }

    Engine* engine_ = nullptr;
    std::array<ButtonState, kKeyCodeCount> keys_{};
    std::array<ButtonState, kMouseButtons> realMouse_{};
    std::array<bool, kMouseButtons> mousePrevHeld_{};
    bool mirrorHeld_ = false;
    std::optional<int> mirrorFinger_;
    Vector2 mousePosition_;
    Vector2 mouseFrameStart_;
    std::vector<TouchRecord> touches_;
    std::vector<Touch> touchView_;
    std::vector<std::shared_ptr<InputDriver>> drivers_;
    int screenWidth_ = Screen::kDefaultWidth;
    int screenHeight_ = Screen::kDefaultHeight;
};

namespace {
// Looks the module up on each call, so queries follow whichever engine is current.
InputSystem* System() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->Module<InputSystem>() : nullptr;
}
}  // namespace

bool Input::GetKey(KeyCode key) {
    const InputSystem* s = System();
    const ButtonState* k = s ? s->KeyState(key) : nullptr;
    return k && k->held;
}
bool Input::GetKeyDown(KeyCode key) {
    const InputSystem* s = System();
    const ButtonState* k = s ? s->KeyState(key) : nullptr;
    return k && k->down();
}
bool Input::GetKeyUp(KeyCode key) {
    const InputSystem* s = System();
    const ButtonState* k = s ? s->KeyState(key) : nullptr;
    return k && k->up();
}
bool Input::anyKey() {
    const InputSystem* s = System();
    return s && s->AnyKey(false);
}
bool Input::anyKeyDown() {
    const InputSystem* s = System();
    return s && s->AnyKey(true);
}

bool Input::GetMouseButton(int button) {
    const InputSystem* s = System();
    return s && button >= 0 && button < kMouseButtons && s->MouseHeld(button);
}
bool Input::GetMouseButtonDown(int button) {
    const InputSystem* s = System();
    return s && button >= 0 && button < kMouseButtons && s->MouseDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    const InputSystem* s = System();
    return s && button >= 0 && button < kMouseButtons && s->MouseUp(button);
}
Vector3 Input::mousePosition() {
    const InputSystem* s = System();
    return s ? Vector3(s->mousePosition()) : Vector3::Zero();
}
Vector2 Input::mouseDelta() {
    const InputSystem* s = System();
    return s ? s->mouseDelta() : Vector2::Zero();
}

int Input::touchCount() {
    const InputSystem* s = System();
    return s ? static_cast<int>(s->touches().size()) : 0;
}
Touch Input::GetTouch(int index) {
    const InputSystem* s = System();
    // With no engine there are no touches, so any index throws.
    if (!s || index < 0 || index >= static_cast<int>(s->touches().size()))
        throw std::out_of_range("touch index " + std::to_string(index) + " is out of range (" +
                                std::to_string(s ? s->touches().size() : 0) + " touches)");
    return s->touches()[static_cast<std::size_t>(index)];
}
// The span points into the module's snapshot, which the next EndFrame rebuilds; callers must copy
// touches they want to keep across frames.
std::span<const Touch> Input::touches() {
    const InputSystem* s = System();
    if (!s) return {};
    return {s->touches().data(), s->touches().size()};
}

float Input::GetAxisRaw(const std::string& axisName) {
    // Opposite keys cancel out: D with LeftArrow gives 1 - 1 = 0, while D with RightArrow still
    // gives 1.
    auto pair = [](KeyCode a1, KeyCode a2, KeyCode b1, KeyCode b2) {
        const bool plus = GetKey(a1) || GetKey(a2);
        const bool minus = GetKey(b1) || GetKey(b2);
        return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
    };
    if (axisName == "Horizontal") return pair(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A);
    if (axisName == "Vertical") return pair(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S);
    if (axisName == "Mouse X") return mouseDelta().x * kMouseAxisScale;
    if (axisName == "Mouse Y") return mouseDelta().y * kMouseAxisScale;
    // An unknown name throws instead of reading as 0, so a misspelt axis shows up at once.
    throw std::invalid_argument("Input axis '" + axisName + "' is not set up");
}
// No smoothing is applied: key axes jump straight between -1, 0 and 1.
float Input::GetAxis(const std::string& axisName) { return GetAxisRaw(axisName); }

void Input::AddDriver(std::shared_ptr<InputDriver> driver) {
    if (InputSystem* s = System()) s->AddDriver(std::move(driver));
}
void Input::RemoveDriver(const InputDriver* driver) {
    if (InputSystem* s = System()) s->RemoveDriver(driver);
}

int Screen::width() {
    const InputSystem* s = System();
    return s ? s->screenWidth() : kDefaultWidth;
}
int Screen::height() {
    const InputSystem* s = System();
    return s ? s->screenHeight() : kDefaultHeight;
}
void Screen::SetSize(int width, int height) {
    if (InputSystem* s = System()) s->SetScreenSize(width, height);
}

}  // namespace eng
