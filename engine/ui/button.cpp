/*
 * Turns pointer events into clicks and state colours. The pointer callbacks update pressed_, then
 * ApplyTint writes the matching colour into the target graphic's tint, leaving the graphic's own
 * colour alone. Clicks and tints both depend on IsInteractable, which looks up the canvas groups
 * at each call.
 */
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/ui/canvas.h"

namespace eng {

void Button::SetInteractable(bool value) {
    interactable_ = value;
    // Drops the press, so a button enabled again while the pointer is still down shows
    // normalColor.
    if (!value) pressed_ = false;
    ApplyTint();
}

bool Button::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && UiGroupState::Of(sceneObject()).interactable;
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

UiGraphic* Button::targetGraphic() const {
    if (UiGraphic* g = targetGraphic_.get()) return g;
    return GetComponent<UiGraphic>();
}

void Button::SetColors(const Color& normal, const Color& pressed, const Color& disabled) {
    normalColor_ = normal;
    pressedColor_ = pressed;
    disabledColor_ = disabled;
    ApplyTint();
}

Color Button::CurrentTint() const {
    if (!IsInteractable()) return disabledColor_;
    return pressed_ ? pressedColor_ : normalColor_;
}

void Button::ApplyTint() {
    UiGraphic* g = targetGraphic();
    if (!g) return;
    // White is neutral in DrawColor's product, so switching to None also clears a tint applied
    // earlier.
    g->SetTint(transition_ == ButtonTransition::ColorTint ? CurrentTint() : Color::White());
}

void Button::OnPointerDown(const UiPointerEvent&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

// Not gated by IsInteractable: a button that lost interactability during the press must still let
// go of it.
void Button::OnPointerUp(const UiPointerEvent&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const UiPointerEvent&) { Click(); }

void Button::OnCreated() { UiPointer::EnsureDispatch(); }
void Button::OnBecameActive() { ApplyTint(); }
// Without the reset a press would outlast the deactivation and show pressedColor on return.
void Button::OnBecameInactive() {
    pressed_ = false;
    ApplyTint();
}
// Canvas groups change without telling their buttons, so the tint follows
// them once per frame.
void Button::OnLateFrame() { ApplyTint(); }

void Button::Bind(TypeBinder<Button>& b) {
    b.Field("interactable", &Button::interactable_)
        .Field("transition", &Button::transition_)
        .Field("targetGraphic", &Button::targetGraphic_)
        .Field("normalColor", &Button::normalColor_)
        .Field("pressedColor", &Button::pressedColor_)
        .Field("disabledColor", &Button::disabledColor_);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Button, "Button");
