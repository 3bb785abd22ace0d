// The on-screen joystick: a press inside its rectangle takes the pointer, and
// dragging moves the stick. The offset of the pointer from the rectangle's
// centre, divided by half the rectangle's size times handleRange, is the
// input; when that is longer than 1 it is normalised, so each axis stays in
// [-1, 1] and the direction at full deflection has length 1. Releasing the
// pointer, disabling the component or deactivating its object sets the input
// to zero, and a disabled joystick reads zero and ignores pointers; so does
// one whose canvas groups are not interactable.
//
// The optional `handle` (the knob's UiRect, centred in the joystick) is moved
// to follow the input. The joystick publishes nothing: its owner reads
// Direction() / Horizontal() / Vertical() each frame.
#pragma once

#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"

namespace eng {

class Joystick : public Component, public UiPointerTarget {
public:
    using RequiredComponents = Requires<UiRect>;

    // The input (zero while released or disabled).
    Vector2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    // True while a pointer holds the stick.
    bool held() const { return pointerId_ != kNoPointer; }

    // Sets the input directly (tests, scripted play): longer than 1 is
    // normalised. It holds until a pointer moves the stick or it is released
    // or disabled.
    void SetInput(const Vector2& input);
    void SetDirectionForTest(const Vector2& input) { SetInput(input); }

    float handleRange() const { return handleRange_; }
    void SetHandleRange(float range) { handleRange_ = range; }
    UiRect* handle() const { return handle_.get(); }
    void SetHandle(UiRect* handle) { handle_.Reset(handle); }

    unsigned pointerEvents() const override { return kUiPointerDown | kUiPointerDrag; }
    bool dragsFromPress() const override { return true; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnEndDrag(const UiPointerEvent& e) override;

    void OnCreated() override;
    void OnBecameInactive() override;

    std::string TypeName() const override { return "eng::Joystick"; }
    static void Bind(TypeBinder<Joystick>& b);

private:
    static constexpr int kNoPointer = -1000;
    void Track(const Vector2& screenPoint);
    void Release();
    void MoveHandle();
    bool Accepts() const;

    Vector2 input_;
    int pointerId_ = kNoPointer;
    float handleRange_ = 1.0f;
    Ref<UiRect> handle_;
};

}  // namespace eng
