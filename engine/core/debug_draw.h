// Debug drawing: shapes that components draw for developers, recorded per
// drawing pass.
//
// A pass (DebugDraw::RunPass) clears the record, then walks the enabled
// components of active objects in hook order and calls, for each one,
// OnDrawDebug and, when its object is in the selection set, OnDrawDebugSelected.
// Inside those hooks the component sets the current colour and draws lines,
// spheres, cubes and meshes; every shape is recorded in world space with the
// colour current when it was drawn. The current colour is reset to white
// before each hook call, so one component's colour never leaks into the next.
//
// Nothing runs a pass on its own: tests call RunPass and read Shapes(); the
// window runs one per frame and draws the record over the scene when it is
// started with --debug-draw. Drawing outside a pass records too (the shapes
// stay until the next pass clears them).
//
// The selection set stands in for an editor's selection: objects are added
// and removed by code (tests, development tools). A torn-down object leaves
// it by itself.
//
// An exception that escapes a hook is logged with the component as context;
// the pass goes on with the next call.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

class SceneObject;

struct DebugShape {
    enum class Kind { Line, Sphere, WireSphere, Cube, WireCube, Mesh };

    Kind kind = Kind::Line;
    Color color = Color::White();
    // Line: from `a` to `b`. Spheres and cubes: centre `a`.
    Vector3 a;
    Vector3 b;
    float radius = 0.0f;  // spheres
    Vector3 size;         // cubes: full edge lengths along x, y and z
    // Mesh: world-space vertices and three indices per triangle.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
};

class DebugDraw {
public:
    /// The colour of the shapes drawn from now on (white at the start of each hook call).
    static void SetColor(const Color& color);
    static Color color();

    /// A line from `from` to `to` (world space).
    static void Line(const Vector3& from, const Vector3& to);
    /// A filled sphere, and a sphere's outline (three great circles).
    static void Sphere(const Vector3& center, float radius);
    static void WireSphere(const Vector3& center, float radius);
    /// An axis-aligned box of full edge lengths `size`, filled or as its twelve edges.
    static void Cube(const Vector3& center, const Vector3& size);
    static void WireCube(const Vector3& center, const Vector3& size);
    /// A filled mesh: `vertices` in local space placed by `localToWorld`, three
    /// indices per triangle. Triangles with an index outside the vertices are left out.
    static void Mesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                     const Matrix4x4& localToWorld = Matrix4x4::Identity());

    /// Runs one drawing pass over the current engine's scenes and returns its record.
    static const std::vector<DebugShape>& RunPass();
    /// The shapes recorded since the last pass began.
    static const std::vector<DebugShape>& Shapes();
    /// Empties the record (RunPass does this first).
    static void Clear();

    /// The selection set.
    static void Select(SceneObject& object);
    static void Deselect(SceneObject& object);
    static void ClearSelection();
    static bool IsSelected(const SceneObject& object);
};

}  // namespace eng
