/*
 * Stores mesh geometry, keeps the data derived from it in step, and generates the six built-in
 * shapes. Every change to the stored lists or the bounds raises the revision counter, in the
 * setters for normals and uv directly and elsewhere through the bounds calculation or Clear. One
 * index check serves both code and asset files: SetTriangles logs a refusal, while the file
 * binding throws it as a field error. The shapes are assembled in a Builder by small functions
 * that append vertices and triangles, and BuildPrimitive then moves the finished lists into a
 * mesh. Static initialisation at the end registers one factory per shape, under the same path that
 * Mesh::Primitive looks up.
 */
#include "engine/media/mesh.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"

namespace eng {

// The base is default-constructed, so the name has to be copied by hand in the body. The revision
// is left out on purpose of the list above: the copy counts its own changes from 0, so revisions
// of two meshes cannot be compared with each other.
Mesh::Mesh(const Mesh& source)
    : Asset(),
      vertices_(source.vertices_),
      triangles_(source.triangles_),
      normals_(source.normals_),
      uv_(source.uv_),
      bounds_(source.bounds_) {
    SetName(source.name());
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    // Compared after the move, so the sizes are those of the new vertices. A list of equal length
    // is kept even if the positions moved, so call RecalculateNormals after reshaping a mesh. The
    // index list is not touched here.
    if (normals_.size() != vertices_.size()) normals_.clear();
    if (uv_.size() != vertices_.size()) uv_.clear();
    RecalculateBounds();
}

// Writes `why` only on failure. With 4 vertices the indices 0 to 3 pass and 4 is refused; 7
// indices fail before any of them is looked at. An empty list passes, which is how a mesh is left
// without faces.
bool Mesh::CheckTriangles(const std::vector<int>& triangles, int vertexCount, std::string& why) {
    if (triangles.size() % 3 != 0) {
        why = std::to_string(triangles.size()) + " triangle indices is not a multiple of 3";
        return false;
    }
    for (int index : triangles) {
        if (index < 0 || index >= vertexCount) {
            why = "triangle index " + std::to_string(index) + " is outside the " + std::to_string(vertexCount) +
                  " vertices";
            return false;
        }
    }
    return true;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    std::string why;
    if (!CheckTriangles(triangles, vertexCount(), why)) {
        Log::Error("Mesh '" + name() + "': " + why + "; triangles not set");
        return false;
    }
    triangles_ = std::move(triangles);
    // The box depends on the vertices alone, so this call does not change a calculated one, but it
    // raises the revision and replaces a box given earlier through SetBounds.
    RecalculateBounds();
    return true;
}

// Takes a list of any length without comparing it to the vertices; the file binding makes that
// comparison itself before calling. SetUV works the same way.
void Mesh::SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    ++revision_;
}

void Mesh::SetUV(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    ++revision_;
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> sums(vertices_.size(), Vector3::Zero());
    const int count = vertexCount();
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // SetVertices can shrink the vertex list under an existing index list. A triangle that
        // names a vertex no longer there is skipped here, since reading it would run past the end.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        // The cross product's length is twice the area: larger faces weigh more.
        const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    for (Vector3& n : sums) {
        // Normalise in double steps for tiny faces, which Vector3::Normalize would zero.
        const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        // A vertex that no face uses, or whose face normals cancel out, has length 0 and gets a
        // zero normal instead of a division by zero.
        n = len > 0.0 ? Vector3(float(n.x / len), float(n.y / len), float(n.z / len)) : Vector3::Zero();
    }
    normals_ = std::move(sums);
    ++revision_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds(Vector3::Zero(), Vector3::Zero());
    } else {
        // Starts from the first vertex and not from zero, otherwise the origin would always be
        // inside: vertices at x = 3 and x = 5 must give 3 to 5, not 0 to 5.
        Vector3 mn = vertices_[0], mx = vertices_[0];
        for (const Vector3& v : vertices_) {
            mn = Vector3::Min(mn, v);
            mx = Vector3::Max(mx, v);
        }
        bounds_.SetMinMax(mn, mx);
    }
    ++revision_;
}

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    normals_.clear();
    uv_.clear();
    bounds_ = Bounds();
    ++revision_;
}

// ---------------------------------------------------------------------------
// Primitives

namespace {

// Collects one shape. The three vertex lists grow together in Add, so one index addresses
// position, normal and texture coordinate alike, and BuildPrimitive can hand them over without a
// length check.
struct Builder {
    std::vector<Vector3> v;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<int> t;

    // Returns the new vertex's index, which callers pass on to Quad or put straight into the
    // triangle list.
    int Add(const Vector3& p, const Vector3& normal, const Vector2& tex) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tex);
        return static_cast<int>(v.size()) - 1;
    }
    // A quad a-b-c-d given clockwise as seen from its front.
    void Quad(int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, a, c, d}); }
};

// A grid of `cells` x `cells` quads spanning `size` in x and z, facing +y.
void BuildPlane(Builder& g, float size, int cells) {
    // There is one more vertex than cells in each direction, so neighbouring quads share theirs:
    // 10 cells give 11 x 11 = 121 vertices and 100 quads. With size 10 the positions run from -5
    // to 5.
    const float half = size * 0.5f;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float u = float(i) / cells, w = float(j) / cells;
            g.Add({-half + size * u, 0.0f, -half + size * w}, Vector3::Up(), {u, w});
        }
    }
    const int row = cells + 1;
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // With 10 cells a row holds 11 vertices, so the quad at i = 2, j = 1 starts at 13 and
            // uses 13, 24, 25 and 14.
            const int a = j * row + i;  // (x0, z0)
            // Seen from above (+y) with x right and z up the screen, the
            // clockwise order is (x0,z0) -> (x0,z1) -> (x1,z1) -> (x1,z0).
            g.Quad(a, a + row, a + row + 1, a + 1);
        }
    }
}

// Corners run bottom-left, top-left, top-right, bottom-right as seen from the -z side. Checked by
// the winding rule: Cross((0,1,0), (1,1,0)) is (0,0,-1), the normal stored with each corner.
void BuildQuad(Builder& g) {
    const Vector3 n = Vector3::Back();
    const int a = g.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    const int b = g.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    const int c = g.Add({0.5f, 0.5f, 0}, n, {1, 1});
    const int d = g.Add({0.5f, -0.5f, 0}, n, {1, 0});
    g.Quad(a, b, c, d);
}

void BuildCube(Builder& g) {
    // Each face: its normal and two in-plane axes (right, up) as seen from
    // outside, so that the corners run clockwise from bottom-left.
    struct Face {
        Vector3 normal, right, up;
    };
    const Face faces[6] = {
        {Vector3::Back(), Vector3::Right(), Vector3::Up()},    {Vector3::Forward(), Vector3::Left(), Vector3::Up()},
        {Vector3::Right(), Vector3::Forward(), Vector3::Up()}, {Vector3::Left(), Vector3::Back(), Vector3::Up()},
        {Vector3::Up(), Vector3::Right(), Vector3::Forward()}, {Vector3::Down(), Vector3::Right(), Vector3::Back()},
    };
    // Each face adds four vertices of its own, because a cube corner needs a different normal for
    // each of the three faces meeting there. For the first face the centre is (0, 0, -0.5) and the
    // bottom-left corner (-0.5, -0.5, -0.5).
    for (const Face& f : faces) {
        const Vector3 c = f.normal * 0.5f, r = f.right * 0.5f, u = f.up * 0.5f;
        const int a = g.Add(c - r - u, f.normal, {0, 0});
        const int b = g.Add(c - r + u, f.normal, {0, 1});
        const int cc = g.Add(c + r + u, f.normal, {1, 1});
        const int d = g.Add(c + r - u, f.normal, {1, 0});
        g.Quad(a, b, cc, d);
    }
}

// A surface of revolution about y: `profile` gives (radius, y) pairs from the
// bottom up, with outward normals in (nr, ny).
struct ProfilePoint {
    float radius, y, nr, ny;
};

// Lays one ring of vertices per profile point, then joins neighbouring rings with two triangles
// per segment. The profile needs at least two points, since the v coordinate divides by rings - 1.
void BuildRevolution(Builder& g, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices are offset by what the builder already holds, so a surface can be added after other
    // parts.
    const int first = static_cast<int>(g.v.size());
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        const ProfilePoint& p = profile[r];
        // The last vertex of a ring repeats the position of the first, up to rounding, but has u =
        // 1 instead of 0. Sharing one vertex would squeeze the whole texture backwards into the
        // last segment.
        for (int s = 0; s <= segments; ++s) {
            const float angle = 2.0f * Mathf::PI * s / segments;
            // Angle runs from +z towards +x (clockwise seen from above in
            // this left-handed frame).
            const float sx = std::sin(angle), cz = std::cos(angle);
            g.Add({p.radius * sx, p.y, p.radius * cz}, Vector3(p.nr * sx, p.ny, p.nr * cz).normalized(),
                  {float(s) / segments, float(r) / (rings - 1)});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // With 24 segments a row holds 25 vertices: for r = 1, s = 3 and nothing added before,
            // a is 28, b is 53, and their neighbours are 29 and 54.
            const int a = first + r * row + s;  // lower ring, this angle
            const int b = a + row;              // upper ring
            // Seen from outside: the angle grows to the left, y upwards.
            const int lowerNext = a + 1, upperNext = b + 1;
            const bool degenerateTop = profile[r + 1].radius == 0.0f;
            const bool degenerateBottom = profile[r].radius == 0.0f;
            // At a pole one of the two triangles has no area: leave it out.
            if (!degenerateBottom) g.t.insert(g.t.end(), {a, lowerNext, upperNext});
            if (!degenerateTop) g.t.insert(g.t.end(), {a, upperNext, b});
        }
    }
}

void BuildSphere(Builder& g, int segments, int stacks) {
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = Mathf::PI * i / stacks;  // 0 at the bottom pole
        const float nr = std::sin(phi), ny = -std::cos(phi);
        profile.push_back({0.5f * nr, 0.5f * ny, nr, ny});
    }
    // BuildRevolution finds the poles by comparing the radius with exactly 0, and the sine of a
    // float pi is only close to 0. Without this the top would keep its triangles without area.
    profile.front().radius = 0.0f;
    profile.back().radius = 0.0f;
    BuildRevolution(g, profile, segments);
}

void BuildCapsule(Builder& g, int segments, int capStacks) {
    // Radius 0.5, total height 2: hemispheres centred at y = -0.5 and 0.5.
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= capStacks; ++i) {
        const float phi = 0.5f * Mathf::PI * i / capStacks;  // 0 at the bottom pole, pi/2 at the equator
        const float nr = std::sin(phi), ny = -std::cos(phi);
        profile.push_back({0.5f * nr, -0.5f + 0.5f * ny, nr, ny});
    }
    // The equator appears twice, at y = -0.5 as the last ring of the lower half and at y = 0.5 as
    // the first of this one. The band between these two rings is the straight wall.
    for (int i = 0; i <= capStacks; ++i) {
        const float phi = 0.5f * Mathf::PI + 0.5f * Mathf::PI * i / capStacks;
        const float nr = std::sin(phi), ny = -std::cos(phi);
        profile.push_back({0.5f * nr, 0.5f + 0.5f * ny, nr, ny});
    }
    profile.front().radius = 0.0f;
    profile.back().radius = 0.0f;
    BuildRevolution(g, profile, segments);
}

// A fan around a centre vertex. The rim has its own vertices even where a wall ends at the same
// place, because the disc's normals point along y and the wall's point outwards.
void BuildDisc(Builder& g, float y, bool up, int segments) {
    const Vector3 n = up ? Vector3::Up() : Vector3::Down();
    const int centre = g.Add({0, y, 0}, n, {0.5f, 0.5f});
    const int first = static_cast<int>(g.v.size());
    for (int s = 0; s <= segments; ++s) {
        const float angle = 2.0f * Mathf::PI * s / segments;
        const float sx = std::sin(angle), cz = std::cos(angle);
        g.Add({0.5f * sx, y, 0.5f * cz}, n, {0.5f + 0.5f * sx, 0.5f + 0.5f * cz});
    }
    for (int s = 0; s < segments; ++s) {
        // The angle runs clockwise seen from above: the top disc keeps the
        // order, the bottom one (seen from below) reverses it.
        if (up) g.t.insert(g.t.end(), {centre, first + s, first + s + 1});
        else g.t.insert(g.t.end(), {centre, first + s + 1, first + s});
    }
}

// Two rings of equal radius with level normals make the wall, and the discs close it. With 24
// segments that is 50 + 2 x 26 = 102 vertices and 96 triangles.
void BuildCylinder(Builder& g, int segments) {
    BuildRevolution(g, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, segments);
    BuildDisc(g, 1.0f, true, segments);
    BuildDisc(g, -1.0f, false, segments);
}

}  // namespace

// The names serve both as mesh names and as the last part of the resource path, at registration
// and at lookup, so changing one also changes the path that assets refer to.
const char* Mesh::PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere: return "Sphere";
        case PrimitiveType::Capsule: return "Capsule";
        case PrimitiveType::Cylinder: return "Cylinder";
        case PrimitiveType::Cube: return "Cube";
        case PrimitiveType::Plane: return "Plane";
        case PrimitiveType::Quad: return "Quad";
    }
    return "Unknown";
}

void Mesh::BuildPrimitive(PrimitiveType type, Mesh& out) {
    Builder g;
    switch (type) {
        case PrimitiveType::Sphere: BuildSphere(g, 24, 16); break;
        case PrimitiveType::Capsule: BuildCapsule(g, 24, 8); break;
        case PrimitiveType::Cylinder: BuildCylinder(g, 24); break;
        case PrimitiveType::Cube: BuildCube(g); break;
        case PrimitiveType::Plane: BuildPlane(g, 10.0f, 10); break;
        case PrimitiveType::Quad: BuildQuad(g); break;
    }
    // Whatever the mesh held is dropped first. The lists are then moved in directly, and the
    // bounds are calculated last because they read the new vertices.
    out.Clear();
    out.SetName(PrimitiveName(type));
    out.vertices_ = std::move(g.v);
    out.triangles_ = std::move(g.t);
    out.normals_ = std::move(g.n);
    out.uv_ = std::move(g.uv);
    out.RecalculateBounds();
}

Mesh* Mesh::Primitive(PrimitiveType type) {
    return Resources::Load<Mesh>(std::string("builtin/") + PrimitiveName(type));
}

void Mesh::Bind(TypeBinder<Mesh>& b) {
    // Written in this order, so that the triangles are checked against the
    // vertices; normals missing from a file are calculated from the faces.
    b.Property(
         "vertices", [](const Mesh& m) { return m.vertices_; },
         [](Mesh& m, std::vector<Vector3> v) { m.SetVertices(std::move(v)); })
        .Property(
            "triangles", [](const Mesh& m) { return m.triangles_; },
            [](Mesh& m, std::vector<int> t) {
                std::string why;
                // Checked here before SetTriangles so that bad data reaches the loader as a field
                // error; SetTriangles alone would log it and keep the old list.
                if (!CheckTriangles(t, m.vertexCount(), why)) throw FieldError(why);
                m.SetTriangles(std::move(t));
                // Vertices without matching normals get calculated ones at once; a "normals"
                // entry, handled next, replaces them.
                if (m.normals_.size() != m.vertices_.size()) m.RecalculateNormals();
            })
        .Property(
            "normals", [](const Mesh& m) { return m.normals_; },
            [](Mesh& m, std::vector<Vector3> n) {
                if (n.size() != m.vertices_.size())
                    throw FieldError(std::to_string(n.size()) + " normals for " + std::to_string(m.vertices_.size()) +
                                     " vertices");
                m.SetNormals(std::move(n));
            })
        .Property(
            "uv", [](const Mesh& m) { return m.uv_; },
            [](Mesh& m, std::vector<Vector2> uv) {
                if (uv.size() != m.vertices_.size())
                    throw FieldError(std::to_string(uv.size()) + " uv for " + std::to_string(m.vertices_.size()) +
                                     " vertices");
                m.SetUV(std::move(uv));
            });
}

}  // namespace eng

ENG_REGISTER_ASSET(eng::Mesh, "Mesh");

namespace {
// "builtin/Cube" and friends in the resources, one of each per engine run.
const bool kBuiltinMeshesRegistered = [] {
    for (eng::PrimitiveType type :
         {eng::PrimitiveType::Sphere, eng::PrimitiveType::Capsule, eng::PrimitiveType::Cylinder,
          eng::PrimitiveType::Cube, eng::PrimitiveType::Plane, eng::PrimitiveType::Quad}) {
        eng::Resources::RegisterBuiltin(std::string("builtin/") + eng::Mesh::PrimitiveName(type),
                                        [type]() -> std::unique_ptr<eng::Object> {
                                            auto mesh = std::make_unique<eng::Mesh>();
                                            eng::Mesh::BuildPrimitive(type, *mesh);
                                            return mesh;
                                        });
    }
    return true;
}();
}  // namespace
