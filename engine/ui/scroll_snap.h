// A horizontal list of panels that snaps to one panel at a time.
//
// Panels are the children of `content` (or of the list's own object when
// none is set), in sibling order, those authored in place included. The list places panel i at anchored x
// (i - scrollPosition) * spacing (spacing 0: the list's own width), so a
// panel template should have its anchors and pivot at the centre. Dragging
// scrolls the list; on release it goes to the next or previous panel when the
// drag went further than a fifth of the spacing, else back to the nearest
// panel. The list moves to its current panel over about snapTime seconds of
// unscaled time. Panels outside the list's rectangle are clipped (for
// drawing and for the pointer).
#pragma once

#include <vector>

#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"

namespace eng {

class Prefab;

class ScrollSnap : public Component, public UiPointerTarget {
public:
    using RequiredComponents = Requires<UiRect>;

    // Adds a copy of the template at the back of the list; returns it, or
    // null (with an error line) when the template cannot be copied.
    SceneObject* AddPanel(const Prefab& panelTemplate);
    SceneObject* AddPanel(const SceneObject& panelTemplate);

    // The panels in order (panels destroyed this frame are left out).
    std::vector<SceneObject*> Panels() const;
    int PanelCount() const { return static_cast<int>(Panels().size()); }
    SceneObject* PanelAt(int index) const;
    SceneObject* LastPanel() const;

    // The panel the list stands at or is moving to; 0 with no panels.
    int CurrentPanel() const;
    // Moves to the panel; an index outside the panels is clamped to them.
    void GoToPanel(int index);
    // Jumps there at once, without the animation.
    void SnapToPanel(int index);
    // Where the list is now, in panels (1.5: half-way from panel 1 to 2).
    float scrollPosition() const { return position_; }

    Transform& contentTransform() const;
    float spacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    float snapTime() const { return snapTime_; }
    void SetSnapTime(float seconds) { snapTime_ = seconds; }

    unsigned pointerEvents() const override { return kUiPointerDrag; }
    void OnBeginDrag(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnEndDrag(const UiPointerEvent& e) override;

    void OnCreated() override;
    void OnReady() override;
    void OnLateFrame() override;

    std::string TypeName() const override { return "eng::ScrollSnap"; }
    static void Bind(TypeBinder<ScrollSnap>& b);

private:
    float EffectiveSpacing() const;  // canvas units
    float PixelsPerUnit() const;
    void Layout();
    SceneObject* Adopt(SceneObject* panel);

    Ref<UiRect> content_;
    float spacing_ = 0.0f;
    float snapTime_ = 0.15f;
    int startingPanel_ = 0;

    int current_ = 0;
    float position_ = 0.0f;
    float velocity_ = 0.0f;
    bool dragging_ = false;
    float dragStartPosition_ = 0.0f;
    Vector2 dragStartPoint_;
};

}  // namespace eng
