/*
 * Computes where UI elements lie on screen by walking up the hierarchy and composing frames on the
 * way back down. The recursion in FrameOf ends at an enabled root canvas or at an object without a
 * parent; from there ChildFrame applies one UiRect at a time. Nothing is cached, so each query
 * reflects the current anchors, scales and screen size. The position setters run the same mapping
 * backwards and store only anchoredPosition.
 */
#include "engine/ui/ui_rect.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace eng {

namespace {

// The frame of the whole screen in the units of `canvas` (or in pixels).
UiFrame ScreenFrame(const Canvas* canvas) {
    // Dividing by the scale gives canvas units: a 1920 pixel width at scale 2 is 960 units wide.
    const float s = canvas ? canvas->EffectiveScaleFactor() : 1.0f;
    UiFrame f;
    f.origin = Vector2::Zero();
    f.scale = {s, s};
    f.local = Rect(0.0f, 0.0f, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s);
    return f;
}

// With a parent rectangle (0,0,800,600), anchors (0,0)-(1,1) and pivot (0.5,0.5), the result is
// (400,300).
Vector2 AnchorReference(const UiFrame& parent, const UiRect& r, Vector2* anchorSize = nullptr) {
    const Rect& p = parent.local;
    const Vector2 aMin = p.position() + p.size() * r.anchorMin();
    const Vector2 aMax = p.position() + p.size() * r.anchorMax();
    if (anchorSize) *anchorSize = aMax - aMin;
    return aMin + (aMax - aMin) * r.pivot();
}

UiFrame ChildFrame(const UiFrame& parent, const UiRect& r) {
    Vector2 anchorSize;
    const Vector2 pivotPoint = AnchorReference(parent, r, &anchorSize) + r.anchoredPosition();
    const Vector2 size = anchorSize + r.sizeDelta();
    const Vector3& s = r.transform().localScale();
    UiFrame f;
    f.origin = parent.ToScreen(pivotPoint);
    f.scale = parent.scale * Vector2(s.x, s.y);
    // The pivot is the local origin, so a 200x50 rectangle with pivot (0,1) spans x 0 to 200 and y
    // -50 to 0.
    f.local = Rect(-size.x * r.pivot().x, -size.y * r.pivot().y, size.x, size.y);
    return f;
}

// The frame that an object's children are laid out in.
UiFrame FrameOf(const SceneObject& object) {
    // Tested before the UiRect, so a root canvas ignores its own anchors and any parents.
    if (const Canvas* c = object.GetComponent<Canvas>(); c && c->enabled() && c->isRootCanvas()) return ScreenFrame(c);
    const Transform* parent = object.transform().parent();
    const UiFrame parentFrame = parent ? FrameOf(parent->sceneObject()) : ScreenFrame(nullptr);
    if (const UiRect* r = object.GetComponent<UiRect>()) return ChildFrame(parentFrame, *r);
    return parentFrame;
}

UiFrame ParentFrame(const UiRect& r) {
    const Transform* parent = r.transform().parent();
    return parent ? FrameOf(parent->sceneObject()) : ScreenFrame(nullptr);
}

}  // namespace

Vector2 UiFrame::ToLocal(const Vector2& screen) const {
    const Vector2 d = screen - origin;
    // A zero scale has no inverse; that axis yields 0 instead of a division by zero.
    return {scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f};
}

Rect UiFrame::screenRect() const {
    const Vector2 a = ToScreen(local.min());
    const Vector2 b = ToScreen(local.max());
    return Rect::MinMaxRect(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y));
}

void UiRect::SetFullScreen() {
    anchorMin_ = Vector2::Zero();
    anchorMax_ = Vector2::One();
    anchoredPosition_ = Vector2::Zero();
    sizeDelta_ = Vector2::Zero();
}

void UiRect::Place(const Vector2& anchor, const Vector2& size, const Vector2& offset) {
    // Equal anchors leave an anchor area of zero size, so sizeDelta becomes the whole size.
    anchorMin_ = anchorMax_ = pivot_ = anchor;
    sizeDelta_ = size;
    anchoredPosition_ = offset;
}

UiFrame UiRect::frame() const { return FrameOf(sceneObject()); }

bool UiRect::ContainsScreenPoint(const Vector2& screenPoint) const { return screenRect().Contains(screenPoint); }

Vector2 UiRect::localPosition() const { return AnchorReference(ParentFrame(*this), *this) + anchoredPosition_; }

// Set anchors and pivot first: changing them later shifts the reference point and moves the
// element.
void UiRect::SetLocalPosition(const Vector2& p) { anchoredPosition_ = p - AnchorReference(ParentFrame(*this), *this); }

void UiRect::SetScreenPosition(const Vector2& screenPoint) {
    SetLocalPosition(ParentFrame(*this).ToLocal(screenPoint));
}

void UiRect::Bind(TypeBinder<UiRect>& b) {
    b.Field("anchorMin", &UiRect::anchorMin_)
        .Field("anchorMax", &UiRect::anchorMax_)
        .Field("pivot", &UiRect::pivot_)
        .Field("anchoredPosition", &UiRect::anchoredPosition_)
        .Field("sizeDelta", &UiRect::sizeDelta_);
}

UiFrame UiFrameOf(const SceneObject& object) { return FrameOf(object); }

// Does one step of FrameOf, so a top-down walk avoids climbing to the root for each object. Both
// must test canvas and UiRect in the same order to agree.
UiFrame UiFrameInParent(const UiFrame& parentFrame, const SceneObject& object) {
    if (const Canvas* c = object.GetComponent<Canvas>(); c && c->enabled() && c->isRootCanvas()) return ScreenFrame(c);
    if (const UiRect* r = object.GetComponent<UiRect>()) return ChildFrame(parentFrame, *r);
    return parentFrame;
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::UiRect, "UiRect");
