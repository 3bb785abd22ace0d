// Meshes: vertex and index data with normals, texture coordinates and bounds.
//
// Winding: a triangle (a, b, c) faces the side from which its corners run
// clockwise; in this left-handed frame its outward normal is
// Cross(b - a, c - a). Indices are 32-bit, three per triangle.
//
// Built-in primitives (all centred on the origin, unit sized unless noted):
//   Plane     10 x 10 in x/z, facing +y, 10 x 10 quads (a ground plane)
//   Quad      1 x 1 in x/y, facing -z
//   Cube      1 x 1 x 1, 24 vertices (flat faces)
//   Sphere    radius 0.5
//   Capsule   radius 0.5, height 2 along y
//   Cylinder  radius 0.5, height 2 along y, capped
// They are shared: Mesh::Primitive(type) and Resources "builtin/<Name>" give
// the same object for the current engine. Do not modify them; copy first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/asset.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Mesh : public Asset {
public:
    Mesh() = default;
    // A new mesh with a copy of `source`'s data (name included).
    Mesh(const Mesh& source);

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const Bounds& bounds() const { return bounds_; }

    // Replaces the vertices and recalculates the bounds. Normals and uv of a
    // different length are dropped (they no longer match).
    void SetVertices(std::vector<Vector3> vertices);
    // Replaces the index list and recalculates the bounds. A list whose length
    // is not a multiple of 3, or with an index outside the vertices, is
    // refused with an error line naming the mesh; the old list stays.
    bool SetTriangles(std::vector<int> triangles);
    void SetNormals(std::vector<Vector3> normals);
    void SetUV(std::vector<Vector2> uv);
    void SetBounds(const Bounds& bounds) {
        bounds_ = bounds;
        ++revision_;
    }

    // Per-vertex normals: the sum of the area-weighted normals of the faces
    // that use the vertex, normalised. A vertex used by one face only gets
    // that face's normal.
    void RecalculateNormals();
    // The smallest box holding every vertex (zero size at the origin when empty).
    void RecalculateBounds();
    void Clear();

    // Incremented on every change (a renderer re-uploads when it differs).
    std::uint64_t revision() const { return revision_; }

    // The shared built-in mesh of the current engine.
    static Mesh* Primitive(PrimitiveType type);
    // Builds a fresh primitive mesh (not shared).
    static void BuildPrimitive(PrimitiveType type, Mesh& out);
    static const char* PrimitiveName(PrimitiveType type);

    std::string TypeName() const override { return "eng::Mesh"; }
    static void Bind(TypeBinder<Mesh>& b);

private:
    static bool CheckTriangles(const std::vector<int>& triangles, int vertexCount, std::string& why);

    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    Bounds bounds_;
    std::uint64_t revision_ = 0;
};

}  // namespace eng
