// The screen rectangle of a UI element.
//
// A UiRect places its object inside its parent's rectangle (the nearest
// ancestor with a UiRect, or the canvas, which covers the whole screen):
//   anchorMin / anchorMax  corners of the anchor area, as fractions of the
//                          parent's rectangle ((0,0) bottom-left, (1,1) top-right)
//   pivot                  the point of this rectangle that is placed, as a
//                          fraction of its own size ((0.5,0.5) the centre)
//   anchoredPosition       offset of the pivot from its anchor reference point
//                          (the pivot-weighted point of the anchor area)
//   sizeDelta              size added to the anchor area's size
// in canvas units (pixels times the canvas scale factor, see Canvas). So:
//   full-screen panel  anchors (0,0)-(1,1), sizeDelta (0,0)
//   centred button     anchors and pivot (0.5,0.5), sizeDelta = its size
//   top-left label     anchors and pivot (0,1), anchoredPosition (20,-20)
// The object's Transform local scale (x, y) scales the rectangle about its
// pivot, and its children with it; the Transform's position and rotation
// play no part in UI placement. Objects without a UiRect between two UI
// elements pass their parent's rectangle through unchanged.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;

// Maps an element's local coordinates (relative to its pivot, in canvas
// units) to screen pixels: screen = origin + scale * local.
struct UiFrame {
    Vector2 origin;       // the pivot in screen pixels
    Vector2 scale{1, 1};  // pixels per local unit
    Rect local;           // the rectangle relative to the pivot
    Vector2 ToScreen(const Vector2& p) const { return origin + scale * p; }
    Vector2 ToLocal(const Vector2& screen) const;
    // The rectangle in screen pixels (normalised when a scale is negative).
    Rect screenRect() const;
};

class UiRect : public Component {
public:
    const Vector2& anchorMin() const { return anchorMin_; }
    const Vector2& anchorMax() const { return anchorMax_; }
    const Vector2& pivot() const { return pivot_; }
    const Vector2& anchoredPosition() const { return anchoredPosition_; }
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(const Vector2& v) { anchorMin_ = v; }
    void SetAnchorMax(const Vector2& v) { anchorMax_ = v; }
    void SetAnchors(const Vector2& min, const Vector2& max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void SetPivot(const Vector2& v) { pivot_ = v; }
    void SetAnchoredPosition(const Vector2& v) { anchoredPosition_ = v; }
    void SetSizeDelta(const Vector2& v) { sizeDelta_ = v; }

    // Helpers for the common shapes.
    void SetFullScreen();  // anchors (0,0)-(1,1), no offsets
    // Anchors and pivot at `anchor`, the given size and offset.
    void Place(const Vector2& anchor, const Vector2& size, const Vector2& offset = {});

    // The layout of this element now (see UiFrame).
    UiFrame frame() const;
    // The rectangle in screen pixels, origin bottom-left.
    Rect screenRect() const { return frame().screenRect(); }
    // The size in canvas units.
    Vector2 size() const { return frame().local.size(); }
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    // The pivot relative to the parent's pivot, in the parent's units (what a
    // transform calls the local position; a canvas's "pivot" is its
    // bottom-left corner). Setting it moves anchoredPosition.
    Vector2 localPosition() const;
    void SetLocalPosition(const Vector2& p);
    // Moves the pivot onto a screen point (e.g. a world point's screen point).
    void SetScreenPosition(const Vector2& screenPoint);
    Vector2 screenPosition() const { return frame().origin; }

    std::string TypeName() const override { return "eng::UiRect"; }
    static void Bind(TypeBinder<UiRect>& b);

private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
};

// The layout frame of any object under a canvas (through objects without a
// UiRect as well); the full-screen canvas frame for an object with none.
UiFrame UiFrameOf(const SceneObject& object);
// The frame of `object` given the frame its parent lays its children out in.
UiFrame UiFrameInParent(const UiFrame& parentFrame, const SceneObject& object);

}  // namespace eng
