#include "components/stroke_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/data/registry.h"

ENG_REGISTER_COMPONENT(tev::TevMeshGenerator, "TevMeshGenerator");

namespace tev {

using eng::Vector2;
using eng::Vector3;

namespace {

constexpr float kRunTolerance = 0.1f;
constexpr float kBackDepth = 0.75f;
constexpr float kFrontDepthMin = 0.95f;
constexpr float kFrontDepthMax = 1.0f;
constexpr float kNormaliseEpsilon = 0.00001f;

// The twelve triangles of a box, as offsets from its first vertex: back,
// front, then the four sides.
constexpr int kBoxTriangles[36] = {4, 5, 6, 4, 6, 7, 2, 1, 0, 3, 2, 0, 6, 2, 3, 7, 6, 3,
                                   1, 5, 4, 0, 1, 4, 5, 1, 2, 6, 5, 2, 3, 0, 4, 3, 4, 7};
constexpr int kBoxVertices = 8;

}  // namespace

// The slope of p1->p2 as rise over run; a zero run gives an infinite (or, for
// two equal points, not-a-number) value, which never joins a run.
float TevMeshGenerator::GetSlope(const Vector2& p1, const Vector2& p2) { return (p2.y - p1.y) / (p2.x - p1.x); }

// The point 0.1 to the left of p1 across p1->p2 (p1 itself for a degenerate segment).
Vector2 TevMeshGenerator::GetNormal(const Vector2& p1, const Vector2& p2) {
    Vector2 d = p2 - p1;
    const float length = d.magnitude();
    d = length > kNormaliseEpsilon ? d / length : Vector2::Zero();
    return p1 + Vector2(-d.y / 10.0f, d.x / 10.0f);
}

void TevMeshGenerator::AddBox(const Vector2& a, const Vector2& b, std::vector<Vector3>& vertices) const {
    const Vector2 n = GetNormal(a, b);
    const Vector2 m = n + (b - a);
    const Vector2 corners[4] = {a, n, m, b};
    for (const Vector2& c : corners)
        vertices.emplace_back(c.x, c.y, eng::Random::Range(kFrontDepthMin, kFrontDepthMax));
    for (const Vector2& c : corners) vertices.emplace_back(c.x, c.y, kBackDepth);
}

void TevMeshGenerator::Generate(const std::vector<Vector2>& points) {
    const std::size_t n = points.size();
    if (n < 2) return;
    std::vector<Vector3> vertices;
    std::size_t a = 0;
    float o = GetSlope(points[0], points[1]);
    for (std::size_t i = 1; i < n; ++i) {
        const float r = GetSlope(points[a], points[i]);
        const float difference = std::fabs(r - o);
        if (std::isfinite(difference) && difference < kRunTolerance) continue;
        AddBox(points[a], points[i - 1], vertices);
        a = i - 1;
        o = r;
    }
    AddBox(points[a], points[n - 1], vertices);

    std::vector<int> triangles;
    triangles.reserve(vertices.size() / kBoxVertices * 36);
    for (std::size_t b = 0; b < vertices.size(); b += kBoxVertices) {
        for (int offset : kBoxTriangles) triangles.push_back(static_cast<int>(b) + offset);
    }
    float rightMost = points[0].x;
    for (const Vector2& p : points) rightMost = std::max(rightMost, p.x);

    // Without listeners the mesh would be discarded at once: it is not made.
    if (OnMeshGenerated.listenerCount() == 0) return;
    eng::Mesh* mesh = eng::Engine::Current().CreateAsset<eng::Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUV({});
    mesh->SetTriangles(std::move(triangles));
    TevMeshGeneratorMeshData data;
    data.SetMesh(mesh);
    data.SetRightMostPoint(rightMost);
    OnMeshGenerated.Invoke(data);
}

}  // namespace tev
