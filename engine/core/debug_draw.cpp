/*
 * Records shapes into a module that belongs to the running engine, so the record, the colour and
 * the selection end with that engine. The drawing calls build a shape and hand it to one function,
 * which stamps the current colour and stores it. RunPass empties the record, runs the hooks of
 * live, enabled components and returns the stored list itself, not a copy, so later drawing or a
 * Clear changes what the caller sees. Without an engine, drawing and selecting do nothing and the
 * readers return white, an empty list or false.
 */
#include "engine/core/debug_draw.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {
namespace {

// The record, the current colour and the selection of one engine run.
struct DebugDrawState : EngineModule {
    Color color = Color::White();
    std::vector<DebugShape> shapes;
    // A torn-down object leaves an empty entry behind, which matches no object; Deselect sweeps
    // such entries out.
    std::vector<Ref<SceneObject>> selection;
};

// Drawing without an engine has nowhere to record and does nothing.
DebugDrawState* State() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->Module<DebugDrawState>() : nullptr;
}

// The colour is overwritten here, so setting it on the shape beforehand has no effect.
void Record(DebugShape shape) {
    DebugDrawState* s = State();
    if (!s) return;
    shape.color = s->color;
    s->shapes.push_back(std::move(shape));
}

DebugShape Centred(DebugShape::Kind kind, const Vector3& center) {
    DebugShape shape;
    shape.kind = kind;
    shape.a = center;
    return shape;
}

// Shapes recorded before a hook throws stay in the record.
void CallDebugHook(Component& c, DebugDrawState& s, void (Component::*hook)()) {
    s.color = Color::White();
    try {
        (c.*hook)();
    } catch (...) {
        LogCurrentException("a debug drawing hook", &c);
    }
}

// Gives callers without an engine a list that outlives the call, since the functions return a
// reference.
const std::vector<DebugShape> kNoShapes;

}  // namespace

void DebugDraw::SetColor(const Color& color) {
    if (DebugDrawState* s = State()) s->color = color;
}

Color DebugDraw::color() {
    DebugDrawState* s = State();
    return s ? s->color : Color::White();
}

void DebugDraw::Line(const Vector3& from, const Vector3& to) {
    DebugShape shape;
    shape.kind = DebugShape::Kind::Line;
    shape.a = from;
    shape.b = to;
    Record(std::move(shape));
}

void DebugDraw::Sphere(const Vector3& center, float radius) {
    DebugShape shape = Centred(DebugShape::Kind::Sphere, center);
    shape.radius = radius;
    Record(std::move(shape));
}

void DebugDraw::WireSphere(const Vector3& center, float radius) {
    DebugShape shape = Centred(DebugShape::Kind::WireSphere, center);
    shape.radius = radius;
    Record(std::move(shape));
}

void DebugDraw::Cube(const Vector3& center, const Vector3& size) {
    DebugShape shape = Centred(DebugShape::Kind::Cube, center);
    shape.size = size;
    Record(std::move(shape));
}

void DebugDraw::WireCube(const Vector3& center, const Vector3& size) {
    DebugShape shape = Centred(DebugShape::Kind::WireCube, center);
    shape.size = size;
    Record(std::move(shape));
}

void DebugDraw::Mesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                     const Matrix4x4& localToWorld) {
    DebugShape shape;
    shape.kind = DebugShape::Kind::Mesh;
    shape.vertices.reserve(vertices.size());
    // Every vertex is kept, used or not, so the triangle indices stay valid without renumbering.
    for (const Vector3& v : vertices) shape.vertices.push_back(localToWorld.MultiplyPoint3x4(v));
    const int count = static_cast<int>(vertices.size());
    const auto inside = [count](int i) { return i >= 0 && i < count; };
    // Leftover indices are dropped: 7 indices give two triangles and the last one is ignored.
    // Adding to t, rather than subtracting from the unsigned size, keeps an empty list from
    // wrapping around.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (!inside(triangles[t]) || !inside(triangles[t + 1]) || !inside(triangles[t + 2])) continue;
        shape.triangles.insert(shape.triangles.end(), triangles.begin() + static_cast<long>(t),
                               triangles.begin() + static_cast<long>(t) + 3);
    }
    Record(std::move(shape));
}

const std::vector<DebugShape>& DebugDraw::RunPass() {
    DebugDrawState* s = State();
    if (!s) return kNoShapes;
    s->shapes.clear();
    for (Component* c : Engine::Current().CollectComponents(false)) {
        // Tested when the component's turn comes, because an earlier hook in the pass may have
        // disabled or destroyed it.
        if (!c->alive() || !c->enabled() || !c->state().created) continue;
        CallDebugHook(*c, *s, &Component::OnDrawDebug);
        // The first hook may have torn the component down, hence the second alive test. Selecting
        // the object in OnDrawDebug takes effect in this same pass.
        if (c->alive() && IsSelected(c->sceneObject())) CallDebugHook(*c, *s, &Component::OnDrawDebugSelected);
    }
    // Drawing after the pass starts from white, not from the last component's colour.
    s->color = Color::White();
    return s->shapes;
}

const std::vector<DebugShape>& DebugDraw::Shapes() {
    DebugDrawState* s = State();
    return s ? s->shapes : kNoShapes;
}

void DebugDraw::Clear() {
    if (DebugDrawState* s = State()) s->shapes.clear();
}

void DebugDraw::Select(SceneObject& object) {
    DebugDrawState* s = State();
    // Keeps an object from being listed twice.
    if (!s || IsSelected(object)) return;
    s->selection.emplace_back(&object);
}

void DebugDraw::Deselect(SceneObject& object) {
    DebugDrawState* s = State();
    if (!s) return;
    std::erase_if(s->selection, [&](const Ref<SceneObject>& r) { return !r || r.get() == &object; });
}

void DebugDraw::ClearSelection() {
    if (DebugDrawState* s = State()) s->selection.clear();
}

bool DebugDraw::IsSelected(const SceneObject& object) {
    DebugDrawState* s = State();
    if (!s) return false;
    return std::any_of(s->selection.begin(), s->selection.end(),
                       [&](const Ref<SceneObject>& r) { return r.get() == &object; });
}

}  // namespace eng
