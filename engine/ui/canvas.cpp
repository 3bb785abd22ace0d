/*
 * Works out a canvas's scale from the screen size, and finds what governs an object by walking up
 * its transform parents: the nearest enabled canvas, or the combined canvas group state. Results
 * are computed afresh at each call, so changes show at once, at the cost of a walk.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/ui/ui_pointer.h"

namespace eng {

float Canvas::EffectiveScaleFactor() const {
    float s = 1.0f;
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) {
        s = scaleFactor_;
    } else if (referenceResolution_.x > 0.0f && referenceResolution_.y > 0.0f) {
        // Blending logarithms lets opposite ratios cancel: at twice the reference width, half its
        // height and match 0.5, ln 2 and -ln 2 average to 0, giving scale 1; a plain average would
        // give 1.25.
        const float w = std::log(static_cast<float>(Screen::width()) / referenceResolution_.x);
        const float h = std::log(static_cast<float>(Screen::height()) / referenceResolution_.y);
        s = std::exp(Mathf::Lerp(w, h, match_));
    }
    // Also catches NaN and infinity from a zero screen size, and keeps the division in size()
    // finite.
    return std::isfinite(s) && s > 1e-4f ? s : 1e-4f;
}

Vector2 Canvas::size() const {
    const float s = EffectiveScaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
    const Transform* parent = transform().parent();
    // Starts at the parent, since Of on the own object could return this canvas itself.
    return !parent || !Of(parent->sceneObject());
}

Canvas* Canvas::Of(const SceneObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (Canvas* c : t->sceneObject().GetComponents<Canvas>())
            if (c->enabled()) return c;
    }
    return nullptr;
}

void Canvas::OnCreated() { UiPointer::EnsureDispatch(); }

void Canvas::Bind(TypeBinder<Canvas>& b) {
    b.Field("sortingOrder", &Canvas::sortingOrder_)
        .Field("scaleMode", &Canvas::scaleMode_)
        .Field("referenceResolution", &Canvas::referenceResolution_)
        .Property("matchWidthOrHeight", &Canvas::matchWidthOrHeight, &Canvas::SetMatchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor_);
}

void CanvasGroup::Bind(TypeBinder<CanvasGroup>& b) {
    b.Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

UiGroupState UiGroupState::Of(const SceneObject& object) {
    UiGroupState s;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* g : t->sceneObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            s.alpha *= g->alpha();
            s.interactable = s.interactable && g->interactable();
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
            // Only noted here, so every enabled group on this object still counts. Alpha 0.5 under
            // a parent's 0.4 gives 0.2, or 0.5 if the lower group ignores its parents.
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) break;
    }
    return s;
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Canvas, "Canvas");
ENG_REGISTER_COMPONENT(eng::CanvasGroup, "CanvasGroup");
