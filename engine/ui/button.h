// Buttons: a click event raised by a press and release on the button, or
// directly.
//
// onClick holds two lists of listeners: persistent ones (set up with the
// button, the way an editor would; AddPersistentListener) and run-time ones
// (AddListener). Invoke runs the persistent ones, then the run-time ones, each
// in the order added, over a snapshot; RemoveAllListeners removes only the
// run-time ones. Invoke runs whatever the button's state; a pointer click and
// Click() run it only while the button is interactable (its own flag, enabled,
// active, and every canvas group above it interactable).
//
// State colours: when transition is ColorTint, the target graphic (the
// UiGraphic on the button's object unless targetGraphic names another) is
// tinted normalColor, pressedColor while pressed, disabledColor while not
// interactable.
#pragma once

#include <functional>

#include "engine/core/event.h"
#include "engine/data/enum_names.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_pointer.h"

namespace eng {

class ButtonClickedEvent {
public:
    using Listener = std::function<void()>;

    EventToken AddListener(Listener listener) { return runtime_.Add(std::move(listener)); }
    bool RemoveListener(EventToken token) { return runtime_.Remove(token); }
    void RemoveAllListeners() { runtime_.Clear(); }
    // The same as AddListener / RemoveListener, under eng::Event's names.
    EventToken Add(Listener listener) { return AddListener(std::move(listener)); }
    bool Remove(EventToken token) { return RemoveListener(token); }

    EventToken AddPersistentListener(Listener listener) { return persistent_.Add(std::move(listener)); }
    bool RemovePersistentListener(EventToken token) { return persistent_.Remove(token); }

    void Invoke() const {
        persistent_.Invoke();
        runtime_.Invoke();
    }

    std::size_t listenerCount() const { return runtime_.listenerCount(); }
    std::size_t persistentListenerCount() const { return persistent_.listenerCount(); }

private:
    Event<> persistent_;
    Event<> runtime_;
};

enum class ButtonTransition { None, ColorTint };

class Button : public Component, public UiPointerTarget {
public:
    using RequiredComponents = Requires<UiRect>;

    ButtonClickedEvent onClick;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // The own flag, enabled and active, and every canvas group above interactable.
    bool IsInteractable() const;
    // A click as the pointer makes it: raises onClick when interactable;
    // returns whether it did.
    bool Click();
    bool pressed() const { return pressed_; }

    ButtonTransition transition() const { return transition_; }
    void SetTransition(ButtonTransition t) { transition_ = t; }
    UiGraphic* targetGraphic() const;
    void SetTargetGraphic(UiGraphic* graphic) { targetGraphic_.Reset(graphic); }
    const Color& normalColor() const { return normalColor_; }
    const Color& pressedColor() const { return pressedColor_; }
    const Color& disabledColor() const { return disabledColor_; }
    void SetColors(const Color& normal, const Color& pressed, const Color& disabled);
    // The tint for the current state.
    Color CurrentTint() const;

    unsigned pointerEvents() const override { return kUiPointerDown | kUiPointerClick; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerClick(const UiPointerEvent& e) override;

    void OnCreated() override;
    void OnBecameActive() override;
    void OnBecameInactive() override;
    void OnLateFrame() override;

    std::string TypeName() const override { return "eng::Button"; }
    static void Bind(TypeBinder<Button>& b);

private:
    void ApplyTint();

    bool interactable_ = true;
    bool pressed_ = false;
    ButtonTransition transition_ = ButtonTransition::ColorTint;
    Ref<UiGraphic> targetGraphic_;
    Color normalColor_ = Color::White();
    Color pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
};

}  // namespace eng

ENG_ENUM_NAMES(eng::ButtonTransition, "None", "ColorTint")
