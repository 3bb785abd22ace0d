/*
 * Keeps a row of panels at a fractional scroll position and brings it to rest on a whole panel.
 * current_ is the panel aimed at and position_ is where the list is now, both counted in panels. A
 * drag moves position_ directly, its end picks a new current_, and OnLateFrame eases position_
 * towards it. Layout then turns position_ into panel coordinates.
 */
#include "engine/ui/scroll_snap.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"

namespace eng {

namespace {
// A drag further than this fraction of the spacing moves to the next panel.
constexpr float kSwipeFraction = 0.2f;
// How far past the first or last panel a drag may pull the list.
constexpr float kOverscroll = 0.3f;
}  // namespace

Transform& ScrollSnap::contentTransform() const {
    if (UiRect* c = content_.get()) return c->transform();
    return transform();
}

std::vector<SceneObject*> ScrollSnap::Panels() const {
    std::vector<SceneObject*> out;
    // Destroyed panels are skipped here, so the indices of those behind them move down at once.
    for (Transform* child : contentTransform().children()) {
        SceneObject& o = child->sceneObject();
        if (o.alive() && !o.destroyRequested()) out.push_back(&o);
    }
    return out;
}

SceneObject* ScrollSnap::PanelAt(int index) const {
    const auto panels = Panels();
    return index >= 0 && index < static_cast<int>(panels.size()) ? panels[static_cast<std::size_t>(index)] : nullptr;
}

SceneObject* ScrollSnap::LastPanel() const {
    const auto panels = Panels();
    return panels.empty() ? nullptr : panels.back();
}

SceneObject* ScrollSnap::Adopt(SceneObject* panel) {
    if (!panel) {
        Log::Error("ScrollSnap: the panel template could not be copied", this);
        return nullptr;
    }
    panel->transform().SetAsLastSibling();
    // Places the new panel right away instead of leaving it where the template stood until the
    // next late frame.
    Layout();
    return panel;
}

SceneObject* ScrollSnap::AddPanel(const Prefab& panelTemplate) {
    return Adopt(eng::Instantiate(panelTemplate, &contentTransform()));
}

SceneObject* ScrollSnap::AddPanel(const SceneObject& panelTemplate) {
    return Adopt(Object::Instantiate(panelTemplate, &contentTransform()));
}

int ScrollSnap::CurrentPanel() const {
    const int count = PanelCount();
    // Clamps on reading and leaves current_ alone, so a starting panel of 2 survives while the
    // list is still empty: it reads as 0 with no panels, 1 with two and 2 with three.
    return count == 0 ? 0 : Mathf::Clamp(current_, 0, count - 1);
}

void ScrollSnap::GoToPanel(int index) {
    const int count = PanelCount();
    current_ = count == 0 ? 0 : Mathf::Clamp(index, 0, count - 1);
}

void ScrollSnap::SnapToPanel(int index) {
    GoToPanel(index);
    position_ = static_cast<float>(current_);
    // Speed left from an earlier move would otherwise carry the list away from the panel again.
    velocity_ = 0.0f;
    Layout();
}

// The result is above zero in each case, since the drag code divides by it; a negative spacing
// also falls back to the width.
float ScrollSnap::EffectiveSpacing() const {
    if (spacing_ > 0.0f) return spacing_;
    const UiRect* own = GetComponent<UiRect>();
    const float w = own ? own->size().x : 0.0f;
    return w > 0.0f ? w : 1.0f;
}

float ScrollSnap::PixelsPerUnit() const {
    const float s = std::fabs(UiFrameOf(contentTransform().sceneObject()).scale.x);
    return s > 0.0f ? s : 1.0f;
}

void ScrollSnap::Layout() {
    const float spacing = EffectiveSpacing();
    int i = 0;
    for (SceneObject* panel : Panels()) {
        if (UiRect* r = panel->GetComponent<UiRect>())
            r->SetAnchoredPosition({(static_cast<float>(i) - position_) * spacing, r->anchoredPosition().y});
        ++i;
    }
}

void ScrollSnap::OnBeginDrag(const UiPointerEvent&) {
    dragging_ = true;
    // Keeps the fraction, so a list caught in mid-animation is dragged on from where it is.
    dragStartPosition_ = position_;
    velocity_ = 0.0f;
}

void ScrollSnap::OnDrag(const UiPointerEvent& e) {
    if (!dragging_) return;
    const float moved = (e.position.x - e.pressPosition.x) / (EffectiveSpacing() * PixelsPerUnit());
    const float last = static_cast<float>(std::max(0, PanelCount() - 1));
    // Pulling right lowers the position: 400 pixels at spacing 800 and scale 1 take it from 1 to
    // 0.5. With three panels the limits are -0.3 and 2.3.
    position_ = Mathf::Clamp(dragStartPosition_ - moved, -kOverscroll, last + kOverscroll);
    Layout();
}

void ScrollSnap::OnEndDrag(const UiPointerEvent& e) {
    if (!dragging_) return;
    dragging_ = false;
    const float moved = (e.position.x - e.pressPosition.x) / (EffectiveSpacing() * PixelsPerUnit());
    // The step counts from the panel where the drag began, so a swipe across several panels still
    // advances by one. GoToPanel clamps it at the ends.
    const int start = static_cast<int>(std::lround(dragStartPosition_));
    if (moved < -kSwipeFraction) GoToPanel(start + 1);
    else if (moved > kSwipeFraction) GoToPanel(start - 1);
    else GoToPanel(static_cast<int>(std::lround(position_)));
}

void ScrollSnap::OnCreated() {
    UiPointer::EnsureDispatch();
    current_ = startingPanel_;
}

void ScrollSnap::OnReady() {
    position_ = static_cast<float>(CurrentPanel());
    velocity_ = 0.0f;
    Layout();
}

void ScrollSnap::OnLateFrame() {
    // During a drag OnDrag owns position_, and easing here would pull against the finger.
    if (!dragging_) {
        const float target = static_cast<float>(CurrentPanel());
        if (snapTime_ <= 0.0f) {
            position_ = target;
            velocity_ = 0.0f;
        } else {
            position_ =
                Mathf::SmoothDamp(position_, target, velocity_, snapTime_, Mathf::Infinity, Time::unscaledDeltaTime());
            // SmoothDamp closes in ever more slowly; within 0.0001 of a panel the move is ended
            // exactly.
            if (std::fabs(position_ - target) < 1e-4f) {
                position_ = target;
                velocity_ = 0.0f;
            }
        }
    }
    // Runs in each late frame, drag or not, so added, removed or resized panels are put in place.
    Layout();
}

void ScrollSnap::Bind(TypeBinder<ScrollSnap>& b) {
    b.Field("content", &ScrollSnap::content_)
        .Field("spacing", &ScrollSnap::spacing_)
        .Field("snapTime", &ScrollSnap::snapTime_)
        .Field("startingPanel", &ScrollSnap::startingPanel_);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::ScrollSnap, "ScrollSnap");
