/*
 * Gathers the visible UI into one flat list, back to front, and uses that list for drawing, hit
 * tests and event dispatch. CollectElements walks each canvas with Visit, handing frame, group
 * state and clip down the tree; the draw list filters the result and the raycasts read it
 * backwards. UiSystem runs in the input phase and keeps one record per pressed pointer, holding
 * the components chosen at the press. Later moves and releases go to those components, whatever
 * then lies under the pointer. EnsureDispatch has to be called for events to flow; the queries
 * work without it.
 */
#include "engine/ui/ui_pointer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_snap.h"
#include "engine/ui/ui_rect.h"

namespace eng {

namespace {

// Movement in pixels after which a press becomes a drag.
constexpr float kDragThreshold = 10.0f;

// State for one object on the way down: frame and groups already include that object, while the
// clip comes from the ScrollSnaps above it. clip has a meaning just while clipped is true.
struct Walk {
    UiFrame frame;
    UiGroupState groups;
    bool clipped = false;
    Rect clip;
};

bool Usable(const Component* c) { return c && c->alive() && !c->destroyRequested() && c->isActiveAndEnabled(); }

// A control derives from both Component and UiPointerTarget, so this casts sideways between the
// two bases; it gives null for other components.
UiPointerTarget* AsTarget(Component* c) { return dynamic_cast<UiPointerTarget*>(c); }

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = Mathf::Max(a.xMin(), b.xMin()), y0 = Mathf::Max(a.yMin(), b.yMin());
    const float x1 = Mathf::Min(a.xMax(), b.xMax()), y1 = Mathf::Min(a.yMax(), b.yMax());
    // Rectangles that don't overlap give an empty one instead of a negative size: spans 0 to 10
    // and 20 to 30 yield a zero width at 20.
    return Rect::MinMaxRect(x0, y0, Mathf::Max(x0, x1), Mathf::Max(y0, y1));
}

// Groups on the same object are merged first: alphas multiply and each flag needs all of them to
// agree. The result is then applied to the parent's state, so 0.5 under 0.5 gives 0.25. If one
// enabled group ignores its parents, the object's own result replaces the inherited state, giving
// 0.5 here. Disabled groups count for nothing.
UiGroupState Combine(const UiGroupState& parent, const SceneObject& object) {
    UiGroupState s = parent;
    bool any = false, ignore = false;
    UiGroupState own;
    for (const CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        any = true;
        own.alpha *= g->alpha();
        own.interactable = own.interactable && g->interactable();
        own.blocksRaycasts = own.blocksRaycasts && g->blocksRaycasts();
        ignore = ignore || g->ignoreParentGroups();
    }
    if (!any) return s;
    if (ignore) return own;
    s.alpha *= own.alpha;
    s.interactable = s.interactable && own.interactable;
    s.blocksRaycasts = s.blocksRaycasts && own.blocksRaycasts;
    return s;
}

bool HasEnabledCanvas(const SceneObject& o) {
    for (const Canvas* c : o.GetComponents<Canvas>())
        if (c->enabled()) return true;
    return false;
}

// Adds the object before its children and the children in sibling order, which makes the position
// in out the drawing order: later entries lie on top.
void Visit(SceneObject& object, const Walk& w, Canvas* canvas, std::vector<UiElementInfo>& out) {
    UiGraphic* graphic = nullptr;
    bool control = false;
    // Needs a pass of its own, because a control may come after a graphic in the component list
    // and still makes that graphic a raycast target.
    for (const auto& c : object.components()) {
        if (!Usable(c.get())) continue;
        if (auto* g = dynamic_cast<UiGraphic*>(c.get())) {
            if (!graphic) graphic = g;
        } else if (AsTarget(c.get())) {
            control = true;
        }
    }
    auto base = [&] {
        UiElementInfo e;
        e.object = &object;
        e.canvas = canvas;
        e.sortingOrder = canvas->sortingOrder();
        e.screenRect = w.frame.screenRect();
        e.clipped = w.clipped;
        e.clipRect = w.clip;
        e.pixelScale = {std::fabs(w.frame.scale.x), std::fabs(w.frame.scale.y)};
        e.groupAlpha = w.groups.alpha;
        e.groupInteractable = w.groups.interactable;
        e.groupBlocksRaycasts = w.groups.blocksRaycasts;
        return e;
    };
    // Every graphic is drawn; an object with a control but no graphic is
    // still a pointer target over its rectangle.
    for (const auto& c : object.components()) {
        auto* g = dynamic_cast<UiGraphic*>(c.get());
        if (!g || !Usable(g)) continue;
        UiElementInfo e = base();
        e.element = g;
        e.graphic = g;
        e.raycastTarget = g->raycastTarget() || control;
        out.push_back(e);
    }
    if (control && !graphic) {
        for (const auto& c : object.components()) {
            if (!Usable(c.get()) || !AsTarget(c.get())) continue;
            UiElementInfo e = base();
            e.element = c.get();
            e.raycastTarget = true;
            out.push_back(e);
            // One entry is enough for the rectangle; which control on the object gets an event is
            // settled later by FindHandler.
            break;
        }
    }

    // A ScrollSnap clips what is below it but not its own object, so the entries above used w and
    // the children get inner. Nested lists intersect their clips.
    Walk inner = w;
    for (const ScrollSnap* s : object.GetComponents<ScrollSnap>()) {
        if (!Usable(s)) continue;
        const Rect r = w.frame.screenRect();
        inner.clip = w.clipped ? Intersect(w.clip, r) : r;
        inner.clipped = true;
    }
    for (Transform* t : object.transform().children()) {
        SceneObject& child = t->sceneObject();
        // The components' own state was tested above; here a whole branch is cut off when its top
        // object is inactive or being destroyed.
        if (!child.activeSelf() || child.destroyRequested()) continue;
        if (HasEnabledCanvas(child)) continue;  // collected with its own canvas
        Walk cw = inner;
        // Builds on the parent's frame and groups, which saves a climb to the root for each
        // object.
        cw.frame = UiFrameInParent(inner.frame, child);
        cw.groups = Combine(inner.groups, child);
        Visit(child, cw, canvas, out);
    }
}

// The clip rectangle that ScrollSnaps above `object` (not on it) impose.
void ClipAbove(const SceneObject& object, Walk& w) {
    // A nested canvas is walked separately and so inherits no clip from Visit; this climb supplies
    // it. It starts at the parent because Visit applies the canvas object's own ScrollSnap to the
    // children.
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
        for (const ScrollSnap* s : t->sceneObject().GetComponents<ScrollSnap>()) {
            if (!Usable(s)) continue;
            const Rect r = UiFrameOf(t->sceneObject()).screenRect();
            w.clip = w.clipped ? Intersect(w.clip, r) : r;
            w.clipped = true;
        }
    }
}

// Climbs from the object that was hit to the nearest one with a usable component that wants this
// kind of event, stopAt included. A press on a picture inside a button thus reaches the button,
// while the drag handler may be a ScrollSnap further up. A null from gives null, and a null stopAt
// lets the climb run to the root.
Component* FindHandler(SceneObject* from, unsigned kind, const SceneObject* stopAt) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        SceneObject& o = t->sceneObject();
        for (const auto& c : o.components()) {
            if (!Usable(c.get())) continue;
            if (UiPointerTarget* p = AsTarget(c.get()); p && (p->pointerEvents() & kind)) return c.get();
        }
        if (&o == stopAt) break;
    }
    return nullptr;
}

// Turns the frame's pointers into UI events (one per engine run).
class UiSystem final : public EngineModule {
public:
    UiSystem() {
        Engine::Current().AddPhaseCallback(Phase::Input, 200, [this] { Dispatch(); });
    }

private:
    // down, click and drag are looked up separately and may name one component, several or none.
    struct Pointer {
        Vector2 pressPosition, last;
        Ref<Component> down, click, drag;
        bool dragging = false;
    };

    static UiPointerEvent Event(int id, const Pointer& p, const Vector2& pos, const Vector2& delta) {
        UiPointerEvent e;
        e.pointerId = id;
        e.position = pos;
        e.delta = delta;
        e.pressPosition = p.pressPosition;
        e.dragging = p.dragging;
        return e;
    }

    template <class F>
    static void Send(const Ref<Component>& target, F&& f) {
        Component* c = target.get();
        // Tested at delivery, since the target may have been disabled or destroyed after the
        // press. Such a target gets no closing event and must reset itself, as Joystick does in
        // OnBecameInactive.
        if (!Usable(c)) return;
        if (UiPointerTarget* t = AsTarget(c)) f(*t);
    }

    void Dispatch() {
        const auto touches = Input::touches();
        // Touches take precedence: while there are any, the mouse is not read.
        if (!touches.empty()) {
            for (const Touch& t : touches) {
                switch (t.phase) {
                    case TouchPhase::Began: Press(t.fingerId, t.position); break;
                    case TouchPhase::Moved: Move(t.fingerId, t.position); break;
                    case TouchPhase::Stationary: break;
                    case TouchPhase::Ended: Release(t.fingerId, t.position); break;
                    case TouchPhase::Canceled: Cancel(t.fingerId); break;
                }
            }
            // Pointers whose touch has gone without an end (or the mouse).
            std::vector<int> stale;
            for (const auto& [id, p] : pointers_) {
                bool found = false;
                for (const Touch& t : touches) found = found || t.fingerId == id;
                if (!found) stale.push_back(id);
            }
            for (int id : stale) Cancel(id);
            return;
        }
        for (auto it = pointers_.begin(); it != pointers_.end();) {
            if (it->first != kMouse) {
                const int id = it->first;
                // Steps on before Cancel erases the entry; erasing from a std::map leaves
                // iterators to other entries valid.
                ++it;
                Cancel(id);
            } else {
                ++it;
            }
        }
        const Vector2 mouse(Input::mousePosition());
        if (Input::GetMouseButtonDown(0)) Press(kMouse, mouse);
        else if (Input::GetMouseButton(0)) Move(kMouse, mouse);
        else if (Input::GetMouseButtonUp(0)) Release(kMouse, mouse);
    }

    void Press(int id, const Vector2& pos) {
        // A second press with the same id first closes the earlier one, so its handlers still get
        // their up and end events.
        if (pointers_.count(id)) Cancel(id);
        Pointer p;
        p.pressPosition = p.last = pos;
        const auto hit = UiPointer::Raycast(pos);
        if (hit) {
            // The search for handlers ends at the canvas that was hit and does not go on into
            // objects above it.
            const SceneObject* stop = hit->canvas ? &hit->canvas->sceneObject() : nullptr;
            p.down.Reset(FindHandler(hit->object, kUiPointerDown, stop));
            p.click.Reset(FindHandler(hit->object, kUiPointerClick, stop));
            p.drag.Reset(FindHandler(hit->object, kUiPointerDrag, stop));
        }
        Component* drag = p.drag.get();
        // Such a target, a joystick for example, gets OnBeginDrag with the press and skips the
        // distance threshold.
        if (drag && AsTarget(drag)->dragsFromPress()) p.dragging = true;
        // Stored even when nothing was hit; with no handlers, the later moves of that pointer do
        // nothing. It is stored before the handlers run, and they are called through a copy, so
        // delivery doesn't hang on the map entry.
        pointers_[id] = p;
        const Pointer copy = p;
        const UiPointerEvent e = Event(id, copy, pos, {});
        Send(copy.down, [&](UiPointerTarget& t) { t.OnPointerDown(e); });
        if (copy.dragging) Send(copy.drag, [&](UiPointerTarget& t) { t.OnBeginDrag(e); });
    }

    void Move(int id, const Vector2& pos) {
        auto it = pointers_.find(id);
        if (it == pointers_.end()) return;
        Pointer& p = it->second;
        const Vector2 delta = pos - p.last;
        // A pointer at rest sends no OnDrag.
        if (delta.sqrMagnitude() == 0.0f) return;
        p.last = pos;
        // Measured from the press point, not from the last position, so slow movement adds up.
        // From (100, 100) to (106, 108) is exactly 10 pixels and starts the drag.
        if (!p.dragging && p.drag && Vector2::Distance(pos, p.pressPosition) >= kDragThreshold) {
            p.dragging = true;
            // Copied before the resets below, so the component that took the press can still be
            // told that it is over. After that the drag handler alone keeps the pointer: a button
            // inside a scrolling list gets its up event and no click.
            const Pointer copy = p;
            if (p.click.get() != p.drag.get()) p.click.Reset();
            if (p.down.get() != p.drag.get()) p.down.Reset();
            const UiPointerEvent e = Event(id, copy, pos, delta);
            if (copy.down.get() != copy.drag.get()) Send(copy.down, [&](UiPointerTarget& t) { t.OnPointerUp(e); });
            Send(copy.drag, [&](UiPointerTarget& t) { t.OnBeginDrag(e); });
        }
        // Looked up afresh because handlers have run since the first search. The frame that starts
        // a drag goes on to send OnDrag as well.
        auto again = pointers_.find(id);
        if (again == pointers_.end() || !again->second.dragging) return;
        const Pointer copy = again->second;
        const UiPointerEvent e = Event(id, copy, pos, delta);
        Send(copy.drag, [&](UiPointerTarget& t) { t.OnDrag(e); });
    }

    void Release(int id, const Vector2& pos) {
        // Delivers the last stretch of movement first, which may itself start a drag and so rule
        // out the click.
        Move(id, pos);
        auto it = pointers_.find(id);
        if (it == pointers_.end()) return;
        const Pointer p = it->second;
        // Removed before the handlers run, so the pointer already counts as released while they
        // do.
        pointers_.erase(it);
        const UiPointerEvent e = Event(id, p, pos, {});
        Send(p.down, [&](UiPointerTarget& t) { t.OnPointerUp(e); });
        if (Component* click = p.click.get()) {
            // A click needs the release to lead to the same handler as the press. Sliding off a
            // button cancels it; ending on another child of that button does not. The test runs
            // after OnPointerUp and sees what that handler changed.
            const auto hit = UiPointer::Raycast(pos);
            const SceneObject* stop = hit && hit->canvas ? &hit->canvas->sceneObject() : nullptr;
            if (hit && FindHandler(hit->object, kUiPointerClick, stop) == click)
                Send(p.click, [&](UiPointerTarget& t) { t.OnPointerClick(e); });
        }
        if (p.dragging) Send(p.drag, [&](UiPointerTarget& t) { t.OnEndDrag(e); });
    }

    // Ends the pointer like Release but sends no final movement and no click; the events carry the
    // last known position.
    void Cancel(int id) {
        auto it = pointers_.find(id);
        if (it == pointers_.end()) return;
        const Pointer p = it->second;
        pointers_.erase(it);
        const UiPointerEvent e = Event(id, p, p.last, {});
        Send(p.down, [&](UiPointerTarget& t) { t.OnPointerUp(e); });
        if (p.dragging) Send(p.drag, [&](UiPointerTarget& t) { t.OnEndDrag(e); });
    }

    // Must stay equal to the -1 that IsPointerOverUi takes for the mouse.
    static constexpr int kMouse = -1;
    std::map<int, Pointer> pointers_;
};

}  // namespace

std::vector<UiElementInfo> UiPointer::CollectElements() {
    std::vector<UiElementInfo> out;
    if (!Engine::CurrentOrNull()) return out;
    std::vector<Canvas*> canvases;
    for (Canvas* c : Object::FindObjectsOfType<Canvas>())
        if (Usable(c) && Canvas::Of(c->sceneObject()) == c) canvases.push_back(c);
    // Ascending order puts higher canvases later, hence on top; a stable sort keeps the found
    // order among equals.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    for (Canvas* c : canvases) {
        SceneObject& root = c->sceneObject();
        Walk w;
        w.frame = UiFrameOf(root);
        // Visit combines groups for children but takes the root's state as given, so it is worked
        // out here.
        w.groups = UiGroupState::Of(root);
        ClipAbove(root, w);
        Visit(root, w, c, out);
    }
    return out;
}

std::vector<UiDrawItem> UiPointer::CollectDrawList() {
    std::vector<UiDrawItem> out;
    for (const UiElementInfo& e : CollectElements()) {
        if (!e.graphic) continue;
        Color color = e.graphic->color() * e.graphic->tint();
        // A colour alpha of 0.8 in a group at 0.5 is drawn at 0.4. Items that end up fully
        // transparent are left out of drawing, yet raycasts still hit them.
        color.a *= e.groupAlpha;
        if (color.a <= 0.0f) continue;
        UiDrawItem d;
        d.graphic = e.graphic;
        d.screenRect = e.screenRect;
        d.clipped = e.clipped;
        d.clipRect = e.clipRect;
        d.pixelScale = e.pixelScale;
        d.color = color;
        d.sortingOrder = e.sortingOrder;
        out.push_back(d);
    }
    return out;
}

std::vector<UiElementInfo> UiPointer::RaycastAll(const Vector2& screenPoint) {
    std::vector<UiElementInfo> hits;
    const auto elements = CollectElements();
    // Reads the drawing order backwards, so the topmost hit comes first and Raycast can take the
    // front one.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->raycastTarget || !it->groupBlocksRaycasts) continue;
        if (it->clipped && !it->clipRect.Contains(screenPoint)) continue;
        if (it->screenRect.Contains(screenPoint)) hits.push_back(*it);
    }
    return hits;
}

std::optional<UiElementInfo> UiPointer::Raycast(const Vector2& screenPoint) {
    auto hits = RaycastAll(screenPoint);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

bool UiPointer::IsPointerOverUi() { return IsPointerOverUi(-1); }

bool UiPointer::IsPointerOverUi(int pointerId) {
    if (pointerId == -1) return Raycast(Vector2(Input::mousePosition())).has_value();
    // An id without a current touch is over nothing and gives false.
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) return Raycast(t.position).has_value();
    return false;
}

void UiPointer::EnsureDispatch() {
    // Without a running engine this does nothing.
    if (Engine* e = Engine::CurrentOrNull()) e->Module<UiSystem>();
}

}  // namespace eng
