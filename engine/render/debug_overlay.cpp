/*
 * Turns recorded debug shapes into coloured vertices in one pass over the list: outlines go to the
 * line list, filled shapes to the triangle list. Curved shapes are sampled by angle, and boxes are
 * built from eight corners numbered by axis bits, so that edges and faces follow from index
 * arithmetic. Both outputs are only appended to, so a caller that reuses them must clear them
 * first.
 */
#include "engine/render/debug_overlay.h"

#include <array>
#include <cmath>

namespace eng::render_detail {
namespace {

constexpr int kCircleSegments = 32;
// Rings span half a turn from pole to pole and slices a full turn, so 16 by 32 gives steps of
// 11.25 degrees both ways.
constexpr int kSphereRings = 16;
constexpr int kSphereSlices = 32;

void AddLine(std::vector<FlatVertex>& out, const Vector3& a, const Vector3& b, const Color& c) {
    out.push_back(MakeVertex(a, {0, 0}, c));
    out.push_back(MakeVertex(b, {0, 0}, c));
}

void AddTriangle(std::vector<FlatVertex>& out, const Vector3& a, const Vector3& b, const Vector3& d, const Color& c) {
    out.push_back(MakeVertex(a, {0, 0}, c));
    out.push_back(MakeVertex(b, {0, 0}, c));
    out.push_back(MakeVertex(d, {0, 0}, c));
}

// A circle of `radius` around `centre` in the plane of the unit axes u and v.
void AddCircle(std::vector<FlatVertex>& out, const Vector3& centre, float radius, const Vector3& u, const Vector3& v,
               const Color& c) {
    for (int i = 0; i < kCircleSegments; ++i) {
        // Both ends come from the index instead of being carried along, so the last segment ends
        // at 2 pi and closes the circle up to rounding. With 32 segments, i = 8 starts a quarter
        // turn round, on the v axis.
        const float t0 = 2.0f * Mathf::PI * static_cast<float>(i) / kCircleSegments;
        const float t1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / kCircleSegments;
        AddLine(out, centre + (u * std::cos(t0) + v * std::sin(t0)) * radius,
                centre + (u * std::cos(t1) + v * std::sin(t1)) * radius, c);
    }
}

// Ring 0 is the top pole and ring 16 the bottom one; there sin(theta) is zero and the slices fall
// together. Slice 32 lands on slice 0 again, so callers may pass slice + 1 without wrapping it.
Vector3 SpherePoint(const Vector3& centre, float radius, int ring, int slice) {
    const float theta = Mathf::PI * static_cast<float>(ring) / kSphereRings;         // from the top
    const float phi = 2.0f * Mathf::PI * static_cast<float>(slice) / kSphereSlices;  // around y
    return centre + Vector3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) * radius;
}

// The eight corners of a box, bit 0 = +x, bit 1 = +y, bit 2 = +z.
std::array<Vector3, 8> Corners(const Vector3& centre, const Vector3& size) {
    std::array<Vector3, 8> out;
    const Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // For example, i = 5 has bits 0 and 2 set and gives (+x, -y, +z). The edge and face code
        // in BuildDebugOverlay depends on this numbering.
        out[static_cast<std::size_t>(i)] =
            centre + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    }
    return out;
}

}  // namespace

void BuildDebugOverlay(const std::vector<DebugShape>& shapes, std::vector<FlatVertex>& triangles,
                       std::vector<FlatVertex>& lines) {
    for (const DebugShape& s : shapes) {
        const Color& c = s.color;
        switch (s.kind) {
            case DebugShape::Kind::Line: AddLine(lines, s.a, s.b, c); break;
            case DebugShape::Kind::WireSphere:
                AddCircle(lines, s.a, s.radius, Vector3::Right(), Vector3::Up(), c);
                AddCircle(lines, s.a, s.radius, Vector3::Up(), Vector3::Forward(), c);
                AddCircle(lines, s.a, s.radius, Vector3::Right(), Vector3::Forward(), c);
                break;
            case DebugShape::Kind::Sphere:
                for (int r = 0; r < kSphereRings; ++r) {
                    for (int k = 0; k < kSphereSlices; ++k) {
                        // Each cell is a quad a, b, d, e split along a-d. In the first and last
                        // ring two corners meet at the pole, so one of the two triangles has no
                        // area.
                        const Vector3 a = SpherePoint(s.a, s.radius, r, k), b = SpherePoint(s.a, s.radius, r, k + 1);
                        const Vector3 d = SpherePoint(s.a, s.radius, r + 1, k + 1),
                                      e = SpherePoint(s.a, s.radius, r + 1, k);
                        AddTriangle(triangles, a, b, d, c);
                        AddTriangle(triangles, a, d, e, c);
                    }
                }
                break;
            case DebugShape::Kind::WireCube: {
                const auto p = Corners(s.a, s.size);
                for (int i = 0; i < 8; ++i) {
                    for (int bit = 1; bit < 8; bit <<= 1) {
                        // An edge joins two corners that differ in one bit. Taking it only from
                        // the end where the bit is clear gives each edge once: corner 0 yields
                        // 0-1, 0-2 and 0-4, corner 7 none.
                        if (!(i & bit))
                            AddLine(lines, p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i | bit)], c);
                    }
                }
                break;
            }
            case DebugShape::Kind::Cube: {
                const auto p = Corners(s.a, s.size);
                // Each face as two triangles: corners with one axis bit fixed.
                static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
                // The corners run around the rim of a face, so a fan from the first covers it: {0,
                // 2, 6, 4} has bit 0 clear throughout, which is the -x face, and becomes 0-2-6 and
                // 0-6-4.
                for (const auto& f : kFaces) {
                    AddTriangle(triangles, p[f[0]], p[f[1]], p[f[2]], c);
                    AddTriangle(triangles, p[f[0]], p[f[2]], p[f[3]], c);
                }
                break;
            }
            case DebugShape::Kind::Mesh:
                // DebugDraw keeps only triangles whose indices lie inside the vertices.
                for (std::size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
                    // The loop ends when fewer than three indices are left, so an incomplete last
                    // triple is ignored.
                    AddTriangle(triangles, s.vertices[static_cast<std::size_t>(s.triangles[t])],
                                s.vertices[static_cast<std::size_t>(s.triangles[t + 1])],
                                s.vertices[static_cast<std::size_t>(s.triangles[t + 2])], c);
                }
                break;
        }
    }
}

}  // namespace eng::render_detail
