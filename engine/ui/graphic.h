// The base of drawn UI elements (Image, Label): a colour, whether the element
// catches the pointer, and what a renderer needs to draw it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/ui/ui_rect.h"

namespace eng {

class UiGraphic : public Component {
public:
    // Adding a graphic adds its UiRect.
    using RequiredComponents = Requires<UiRect>;

    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    // Whether the pointer hits this element (and so whatever lies below it
    // does not get the event).
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // Multiplied into the drawn colour; set by a Button that uses this
    // graphic for its state colours. White when nothing tints it.
    const Color& tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }

    // The colour to draw with: color x tint, its alpha times the canvas
    // groups' alpha.
    Color DrawColor() const;
    UiRect* rect() const { return GetComponent<UiRect>(); }

    void OnCreated() override;

protected:
    explicit UiGraphic(Color color, bool raycastTarget) : color_(color), raycastTarget_(raycastTarget) {}

    // Protected so that derived classes can bind them as their fields.
    Color color_;
    bool raycastTarget_;

private:
    Color tint_ = Color::White();
};

}  // namespace eng
