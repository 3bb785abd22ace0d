// Images: a sprite (or a plain rectangle) in a colour, optionally filled only
// in part.
//
// type Simple draws the whole rectangle. type Filled draws the fraction
// fillAmount (clamped to [0, 1]) of it:
//   Horizontal  fillOrigin 0 from the left, 1 from the right
//   Vertical    fillOrigin 0 from the bottom, 1 from the top
//   Radial360   a pie from fillOrigin 0 bottom, 1 right, 2 top, 3 left,
//               clockwise unless fillClockwise is false
// FilledScreenRect() gives the visible part for the two linear fills; a
// renderer draws the radial fill as a pie of fillAmount x 360 degrees.
//
// The sprite is held as a reference to any asset: the scene file names it by
// resource path, and a renderer reads it as the media module's Sprite
// (sprite<eng::Sprite>()). No sprite draws the rectangle in the colour.
#pragma once

#include "engine/data/enum_names.h"
#include "engine/ui/graphic.h"

namespace eng {

class Sprite;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public UiGraphic {
public:
    Image() : UiGraphic(Color::White(), true) {}

    // The sprite as the given type (the media module's Sprite by default),
    // null when none is set or it is of another type.
    template <class S = Sprite>
    S* sprite() const {
        return dynamic_cast<S*>(sprite_.get());
    }
    Object* spriteAsset() const { return sprite_.get(); }
    void SetSprite(Object* sprite) { sprite_.Reset(sprite); }

    ImageType type() const { return type_; }
    void SetType(ImageType t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value) { fillClockwise_ = value; }
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; NaN becomes 0.
    void SetFillAmount(float amount);

    // The visible part in screen pixels: the whole rectangle for Simple and
    // for Radial360, the filled part for Horizontal and Vertical.
    Rect FilledScreenRect() const;

    std::string TypeName() const override { return "eng::Image"; }
    static void Bind(TypeBinder<Image>& b);

private:
    Ref<Object> sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::ImageType, "Simple", "Filled")
ENG_ENUM_NAMES(eng::FillMethod, "Horizontal", "Vertical", "Radial360")
