/*
 * Cuts an image's screen rectangle along one axis to get its visible part, and binds its fields,
 * with fillAmount passing through its clamping setter.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/data/registry.h"

namespace eng {

// NaN is tested first because its comparisons are all false, so a clamp could let it through.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount); }

Rect Image::FilledScreenRect() const {
    const UiRect* r = rect();
    if (!r) return {};
    const Rect full = r->screenRect();
    if (type_ != ImageType::Filled) return full;
    if (fillMethod_ == FillMethod::Horizontal) {
        const float w = full.width * fillAmount_;
        // With x 100, width 200 and fill 0.25, w is 50: origin 1 covers 250 to 300, any other
        // value 100 to 150.
        return fillOrigin_ == 1 ? Rect(full.xMax() - w, full.y, w, full.height) : Rect(full.x, full.y, w, full.height);
    }
    if (fillMethod_ == FillMethod::Vertical) {
        const float h = full.height * fillAmount_;
        return fillOrigin_ == 1 ? Rect(full.x, full.yMax() - h, full.width, h) : Rect(full.x, full.y, full.width, h);
    }
    return full;
}

void Image::Bind(TypeBinder<Image>& b) {
    b.Field("sprite", &Image::sprite_)
        .Field("color", &Image::color_)
        .Field("raycastTarget", &Image::raycastTarget_)
        .Field("imageType", &Image::type_)
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Field("fillClockwise", &Image::fillClockwise_)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Image, "Image");
