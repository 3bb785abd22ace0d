/*
 * Turns pointer events and direct calls into a stick vector and places the knob from it. Presses
 * and drags pass through Track, which converts the screen point and hands it to SetInput; that
 * limits the vector and calls MoveHandle. Release is the shared way back to rest.
 */
#include "engine/ui/joystick.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/ui/canvas.h"

namespace eng {

namespace {
Vector2 ClampToUnit(const Vector2& v) { return v.sqrMagnitude() > 1.0f ? v.normalized() : v; }
}  // namespace

Vector2 Joystick::Direction() const { return isActiveAndEnabled() ? input_ : Vector2::Zero(); }

void Joystick::SetInput(const Vector2& input) {
    // A NaN or infinite axis would spoil the length test and the normalising, so it gives zero.
    // (3, 4) becomes (0.6, 0.8); (0.3, 0.4) is kept.
    input_ = std::isfinite(input.x) && std::isfinite(input.y) ? ClampToUnit(input) : Vector2::Zero();
    MoveHandle();
}

bool Joystick::Accepts() const { return isActiveAndEnabled() && UiGroupState::Of(sceneObject()).interactable; }

void Joystick::Track(const Vector2& screenPoint) {
    const UiFrame f = UiFrameOf(sceneObject());
    const Vector2 center = f.ToScreen(f.local.center());
    const Vector2 radius = Vector2(std::fabs(f.scale.x), std::fabs(f.scale.y)) * f.local.size() * (0.5f * handleRange_);
    Vector2 v;
    // A zero size, scale or handleRange leaves no radius to divide by, so that axis is skipped.
    if (radius.x > 0.0f) v.x = (screenPoint.x - center.x) / radius.x;
    if (radius.y > 0.0f) v.y = (screenPoint.y - center.y) / radius.y;
    SetInput(v);
}

void Joystick::Release() {
    pointerId_ = kNoPointer;
    input_ = Vector2::Zero();
    MoveHandle();
}

void Joystick::MoveHandle() {
    UiRect* h = handle_.get();
    if (!h) return;
    const UiRect* own = GetComponent<UiRect>();
    const Vector2 radius = own ? own->size() * (0.5f * handleRange_) : Vector2::Zero();
    h->SetAnchoredPosition(input_ * radius);
}

void Joystick::OnPointerDown(const UiPointerEvent& e) {
    // While one pointer holds the stick, a second press is ignored.
    if (!Accepts() || held()) return;
    pointerId_ = e.pointerId;
    Track(e.position);
}

void Joystick::OnDrag(const UiPointerEvent& e) {
    if (e.pointerId != pointerId_) return;
    if (!Accepts()) {
        Release();
        return;
    }
    Track(e.position);
}

void Joystick::OnPointerUp(const UiPointerEvent& e) {
    // Up and end of drag can both arrive for one pointer; the first resets pointerId_, so the
    // second no longer matches.
    if (e.pointerId == pointerId_) Release();
}
void Joystick::OnEndDrag(const UiPointerEvent& e) {
    if (e.pointerId == pointerId_) Release();
}

void Joystick::OnCreated() { UiPointer::EnsureDispatch(); }
void Joystick::OnBecameInactive() { Release(); }

void Joystick::Bind(TypeBinder<Joystick>& b) {
    b.Field("handleRange", &Joystick::handleRange_).Field("handle", &Joystick::handle_);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Joystick, "Joystick");
