// Pointer events for UI elements, hit tests, and the draw list for renderers.
//
// Each frame, in Phase::Input order 200 (after the input drivers), the UI
// turns the frame's pointers into events: every touch is a pointer with its
// finger id; with no touches, the mouse's primary button is pointer -1 (a
// touch also presses mouse button 0, so it is never counted twice).
//
// Hit test: the elements of all canvases in draw order (canvas sortingOrder,
// then hierarchy order; see canvas.h) are tried from the top down; an element
// is a target when it is active and enabled, a graphic with raycastTarget on
// or a pointer-handling control (Button, Joystick, ScrollSnap), inside every
// clip rectangle above it (a ScrollSnap clips its panels), and every canvas
// group above it blocks rays. The first target whose screen rectangle holds
// the point is hit; nothing below it gets the event.
//
// An event goes from the hit element up its hierarchy (to its canvas) to the
// first control that handles that kind of event:
//   press    OnPointerDown to the down handler
//   move     drag handlers start after 10 pixels of movement (or at once if
//            they ask to); a drag handler other than the press's own control
//            takes the pointer over: the press is released and can no longer
//            click
//   release  OnPointerUp; OnPointerClick when the release hits the same click
//            handler that the press did; OnEndDrag when dragging
//   cancel   (a cancelled touch) OnPointerUp and OnEndDrag, no click
// Controls check their own interactable state (theirs and their canvas
// groups') when an event arrives, so a control that is not interactable still
// takes the event and nothing below it reacts.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class UiGraphic;
class Canvas;

struct UiPointerEvent {
    int pointerId = -1;     // finger id, or -1 for the mouse
    Vector2 position;       // pixels
    Vector2 delta;          // movement since the previous event of this pointer
    Vector2 pressPosition;  // where the press began
    bool dragging = false;
};

enum UiPointerEventKind : unsigned {
    kUiPointerDown = 1u << 0,   // OnPointerDown / OnPointerUp
    kUiPointerClick = 1u << 1,  // OnPointerClick
    kUiPointerDrag = 1u << 2,   // OnBeginDrag / OnDrag / OnEndDrag
};

// Implemented by UI controls (components) that take pointer events.
class UiPointerTarget {
public:
    virtual ~UiPointerTarget() = default;
    // The kinds of event this control takes (UiPointerEventKind bits).
    virtual unsigned pointerEvents() const = 0;
    // True to start dragging at the press instead of after 10 pixels.
    virtual bool dragsFromPress() const { return false; }
    virtual void OnPointerDown(const UiPointerEvent&) {}
    virtual void OnPointerUp(const UiPointerEvent&) {}
    virtual void OnPointerClick(const UiPointerEvent&) {}
    virtual void OnBeginDrag(const UiPointerEvent&) {}
    virtual void OnDrag(const UiPointerEvent&) {}
    virtual void OnEndDrag(const UiPointerEvent&) {}
};

// One element of the UI in draw order.
struct UiElementInfo {
    SceneObject* object = nullptr;
    Component* element = nullptr;  // the graphic or control
    UiGraphic* graphic = nullptr;  // null for a control without a graphic
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    Rect screenRect;       // pixels, origin bottom-left
    bool clipped = false;  // when true, only clipRect is visible
    Rect clipRect;
    Vector2 pixelScale{1, 1};  // pixels per canvas unit (text size, outlines)
    float groupAlpha = 1.0f;
    bool groupInteractable = true;
    bool groupBlocksRaycasts = true;
    bool raycastTarget = false;
};

// What a renderer draws, in order (first drawn first, i.e. bottom first).
struct UiDrawItem {
    UiGraphic* graphic = nullptr;  // an Image or a Label (dynamic_cast to tell)
    Rect screenRect;               // pixels, origin bottom-left
    bool clipped = false;
    Rect clipRect;
    Vector2 pixelScale{1, 1};  // pixels per canvas unit: font size x pixelScale.y
    Color color;               // colour x tint, alpha x canvas groups' alpha
    int sortingOrder = 0;
};

class UiPointer {
public:
    // Whether the mouse pointer is over a UI target.
    static bool IsPointerOverUi();
    // Whether the pointer with this id (a touch's finger id, or -1 for the
    // mouse) is over a UI target; false for a finger that is not down.
    static bool IsPointerOverUi(int pointerId);

    // The top-most UI target at a screen point, or nothing.
    static std::optional<UiElementInfo> Raycast(const Vector2& screenPoint);
    // Every target at the point, top-most first.
    static std::vector<UiElementInfo> RaycastAll(const Vector2& screenPoint);

    // Every UI element of the loaded scenes in draw order (bottom first).
    static std::vector<UiElementInfo> CollectElements();
    // The graphics to draw, in order. Items with zero alpha are left out.
    static std::vector<UiDrawItem> CollectDrawList();

    // Makes sure the current engine dispatches pointer events (done by every
    // canvas and control when it is created).
    static void EnsureDispatch();
};

}  // namespace eng
