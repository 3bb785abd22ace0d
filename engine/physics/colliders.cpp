// Collider geometry from the live transform: world shapes, bounds, nearest
// surface points and triangle lists. None of this needs the Bullet world.
#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/media/mesh.h"
#include "engine/physics/internal.h"

namespace eng {

using physics_detail::PoseOf;
using physics_detail::WorldPose;

namespace {

// Lower bound for box half extents and for radii, so a zero size or scale still leaves a shape
// with some thickness.
constexpr float kMinExtent = 1e-4f;

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxAbs(const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Any value other than 0 or 2 gives the up axis.
Vector3 AxisVector(int direction) {
    switch (direction) {
        case 0: return Vector3::Right();
        case 2: return Vector3::Forward();
        default: return Vector3::Up();
    }
}

// A unit vector perpendicular to n.
Vector3 AnyPerpendicular(const Vector3& n) {
    // The helper axis must not be nearly parallel to n, or the cross product would vanish. For a
    // unit n with x of 0.9 or more, y is at most about 0.44, so the up axis is far enough away.
    const Vector3 other = std::fabs(n.x) < 0.9f ? Vector3::Right() : Vector3::Up();
    return Vector3::Cross(n, other).normalized();
}

// Nearest point of a segment to p.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A segment of no length, such as the core of a capsule that is really a sphere, would divide
    // by zero below.
    if (len2 <= 0.0f) return a;
    const float t = Mathf::Clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Sphere (or capsule core point) surface point.
void SphereSurface(const Vector3& p, const Vector3& c, float r, const Vector3& fallbackNormal, SurfacePoint& out) {
    const Vector3 d = p - c;
    const float len = d.magnitude();
    // At the centre there is no direction to normalize, so the caller supplies one.
    const Vector3 n = len > 1e-7f ? d / len : fallbackNormal;
    out.normal = n;
    out.point = c + n * r;
    // Signed: with radius 1, a point 3 from the centre gives 2 and a point 0.25 from it gives
    // -0.75.
    out.distance = len - r;
}

// Adds a triangle, turning it so that its normal Cross(b - a, c - a) points
// away from `inside`. Degenerate triangles are left out.
void AddOutward(std::vector<Vector3>& vertices, std::vector<int>& indices, int a, int b, int c, const Vector3& inside) {
    const Vector3& pa = vertices[static_cast<std::size_t>(a)];
    const Vector3& pb = vertices[static_cast<std::size_t>(b)];
    const Vector3& pc = vertices[static_cast<std::size_t>(c)];
    const Vector3 n = Vector3::Cross(pb - pa, pc - pa);
    // The cross product is twice the triangle's area, so this drops slivers and collapsed
    // triangles, whose direction could not be trusted. AppendRounded relies on it at the poles.
    if (n.sqrMagnitude() <= 1e-14f) return;
    const Vector3 centroid = (pa + pb + pc) / 3.0f;
    // Swapping two corners reverses the normal. Only the index order changes; the vertices stay
    // where they are.
    if (Vector3::Dot(n, centroid - inside) < 0.0f) std::swap(b, c);
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// A sphere (halfSegment 0) or capsule as rings of latitude: the top half is
// shifted by +halfSegment along the axis, the bottom half by -halfSegment.
void AppendRounded(const Vector3& center, const Quaternion& rotation, const Vector3& axisLocal, float radius,
                   float halfSegment, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    // Each half has 5 rings of 12 vertices, because the equator is stored once per half: 10 rings
    // and 120 vertices in all.
    constexpr int kSlices = 12;
    constexpr int kHalfRings = 4;  // rings from pole to equator
    const Vector3 axis = (rotation * axisLocal).normalized();
    const Vector3 u = AnyPerpendicular(axis);
    const Vector3 v = Vector3::Cross(axis, u);
    // Indices are offset by what the list already holds, so several colliders can append to the
    // same lists.
    const int base = static_cast<int>(vertices.size());
    // Ring list: top pole .. equator (shifted up), equator .. bottom pole (shifted down).
    int rings = 0;
    for (int half = 0; half < 2; ++half) {
        const float shift = half == 0 ? halfSegment : -halfSegment;
        for (int i = 0; i <= kHalfRings; ++i) {
            // The second half starts again at k = 4, the equator, with the opposite shift. The
            // band between the two equator rings forms the capsule's straight wall; for a sphere
            // the rings coincide and AddOutward drops that band.
            const int k = half == 0 ? i : kHalfRings + i;  // 0..2*kHalfRings
            const float theta = Mathf::PI * static_cast<float>(k) / static_cast<float>(2 * kHalfRings);
            const float y = std::cos(theta) * radius, rr = std::sin(theta) * radius;
            for (int s = 0; s < kSlices; ++s) {
                const float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(kSlices);
                vertices.push_back(center + axis * (y + shift) + u * (std::cos(phi) * rr) + v * (std::sin(phi) * rr));
            }
            ++rings;
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < kSlices; ++s) {
            // The last slice joins back to the first: after 11 comes 0.
            const int s1 = (s + 1) % kSlices;
            const int a = base + r * kSlices + s, b = base + r * kSlices + s1;
            const int c = base + (r + 1) * kSlices + s, d = base + (r + 1) * kSlices + s1;
            const auto insideOf = [&](int i0, int i1, int i2) {
                const Vector3 centroid =
                    (vertices[static_cast<std::size_t>(i0)] + vertices[static_cast<std::size_t>(i1)] +
                     vertices[static_cast<std::size_t>(i2)]) /
                    3.0f;
                // The nearest point of the core segment lies inside the shape, so the direction
                // from it to the triangle's centre points outwards on the caps and on the straight
                // wall alike.
                return ClosestOnSegment(centroid, center + axis * halfSegment, center - axis * halfSegment);
            };
            AddOutward(vertices, indices, a, b, d, insideOf(a, b, d));
            AddOutward(vertices, indices, a, d, c, insideOf(a, d, c));
        }
    }
}

}  // namespace

namespace physics_detail {

WorldPose PoseOf(const Transform& t) { return {t.position(), t.rotation().normalized(), t.lossyScale()}; }

// Finds which part of the triangle p is nearest to by testing the corners, then the edges, then
// the face, and returns at the first match. The dot products from earlier tests are reused by the
// later ones, so the order matters.
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab. If ab has length 2 and p projects 0.5 along it, d1 is 1 and d3 is -3, so
    // the fraction is 1 / 4 and the point lies 0.5 from a.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    // Nearest to edge bc, with the two differences measuring how far p projects from b and from c.
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // What is left is the face: va, vb and vc are proportional to the weights of the three
    // corners, and dividing by their sum makes the weights add up to 1.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace physics_detail

// ---------------------------------------------------------------------------
// Collider

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object and climbs through the parents, so the
    // nearest body wins. Null means no object on that path has one.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (Rigidbody* body = t->sceneObject().GetComponent<Rigidbody>()) return body;
    }
    return nullptr;
}

int Collider::layer() const { return sceneObject().layer(); }

Bounds Collider::bounds() const {
    ColliderShape s;
    // A mesh collider without a usable mesh has no shape, and reports an empty box at the object's
    // position.
    if (!GetWorldShape(s)) return Bounds(transform().position(), Vector3::Zero());
    switch (s.type) {
        case ColliderShapeType::Box: {
            const Vector3 ax = s.rotation * Vector3::Right(), ay = s.rotation * Vector3::Up(),
                          az = s.rotation * Vector3::Forward();
            // Each world extent sums what the three rotated half axes contribute. A box of half
            // extents 1 turned 45 degrees about the up axis reaches 0.707 + 0.707 = 1.414 along x.
            // Bounds takes the full size, hence the doubling below.
            const Vector3 e = Abs(ax) * s.halfExtents.x + Abs(ay) * s.halfExtents.y + Abs(az) * s.halfExtents.z;
            return Bounds(s.center, e * 2.0f);
        }
        case ColliderShapeType::Sphere: return Bounds(s.center, Vector3::One() * (2.0f * s.radius));
        case ColliderShapeType::Capsule: {
            const float hs = std::max(0.0f, s.height * 0.5f - s.radius);
            // The core segment's extent along each world axis, widened by the radius on every
            // side.
            const Vector3 e = Abs(s.axis) * hs + Vector3::One() * s.radius;
            return Bounds(s.center, e * 2.0f);
        }
        case ColliderShapeType::Mesh: {
            Bounds b;
            bool first = true;
            for (const Vector3& v : s.mesh->vertices()) {
                const Vector3 w = s.localToWorld.MultiplyPoint3x4(v);
                // The first vertex starts the box, so that it encloses the mesh's points and
                // nothing else.
                if (first) b = Bounds(w, Vector3::Zero());
                else b.Encapsulate(w);
                first = false;
            }
            return b;
        }
    }
    return Bounds(transform().position(), Vector3::Zero());
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    SurfacePoint sp;
    if (!ClosestPointAndNormal(position, sp)) return position;
    // A point inside the collider is its own closest point. Meshes that are not convex never
    // report a negative distance, so for them the surface point is returned even from within.
    return sp.distance < 0.0f ? position : sp.point;
}

// ---------------------------------------------------------------------------
// Box

bool BoxCollider::GetWorldShape(ColliderShape& out) const {
    const WorldPose w = PoseOf(transform());
    // Resetting the result first keeps fields of another shape type from surviving when the caller
    // reuses the structure.
    out = ColliderShape{};
    out.type = ColliderShapeType::Box;
    out.rotation = w.rotation;
    // The local centre is scaled, then rotated, then moved, in the same order as any point of the
    // object.
    out.center = w.position + w.rotation * Vector3::Scale(center, w.scale);
    // Abs keeps the extents positive under a mirroring scale: size 2 with scale -3 gives a half
    // extent of 3.
    out.halfExtents = Vector3::Max(Abs(Vector3::Scale(size, w.scale)) * 0.5f, Vector3::One() * kMinExtent);
    return true;
}

bool BoxCollider::ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const {
    ColliderShape s;
    // The result is not checked because a box always has a shape. Infinity below means that no
    // search distance is set.
    GetWorldShape(s);
    return physics_detail::ShapeSurfacePoint(*this, s, position, Mathf::Infinity, out);
}

void BoxCollider::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    ColliderShape s;
    GetWorldShape(s);
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: bit 0 for x, bit 1 for y and bit 2 for z. Corner 5 is
        // therefore +x, -y, +z, and the face table below depends on this numbering.
        const Vector3 local{(i & 1) ? s.halfExtents.x : -s.halfExtents.x, (i & 2) ? s.halfExtents.y : -s.halfExtents.y,
                            (i & 4) ? s.halfExtents.z : -s.halfExtents.z};
        vertices.push_back(s.center + s.rotation * local);
    }
    // Faces as corner quads; AddOutward turns each triangle outwards.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    // Each face lists its corners in order around the edge, so splitting it along the diagonal
    // from the first to the third covers it exactly, with 12 triangles for the box.
    for (const auto& f : kFaces) {
        AddOutward(vertices, indices, base + f[0], base + f[1], base + f[2], s.center);
        AddOutward(vertices, indices, base + f[0], base + f[2], base + f[3], s.center);
    }
}

// ---------------------------------------------------------------------------
// Sphere

bool SphereCollider::GetWorldShape(ColliderShape& out) const {
    const WorldPose w = PoseOf(transform());
    out = ColliderShape{};
    out.type = ColliderShapeType::Sphere;
    out.rotation = w.rotation;
    out.center = w.position + w.rotation * Vector3::Scale(center, w.scale);
    // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 with
    // scale (1, -3, 2) becomes 1.5.
    out.radius = std::max(std::fabs(radius) * MaxAbs(w.scale), kMinExtent);
    return true;
}

bool SphereCollider::ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const {
    ColliderShape s;
    GetWorldShape(s);
    return physics_detail::ShapeSurfacePoint(*this, s, position, Mathf::Infinity, out);
}

void SphereCollider::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    ColliderShape s;
    GetWorldShape(s);
    // A half segment of 0 turns the capsule builder into a sphere builder.
    AppendRounded(s.center, s.rotation, Vector3::Up(), s.radius, 0.0f, vertices, indices);
}

// ---------------------------------------------------------------------------
// Capsule

bool CapsuleCollider::GetWorldShape(ColliderShape& out) const {
    const WorldPose w = PoseOf(transform());
    // An out-of-range direction is brought to the nearest axis, which also keeps the indexing of
    // scale below within its three components.
    const int dir = Mathf::Clamp(direction, 0, 2);
    const Vector3 scale = Abs(w.scale);
    const float axisScale = scale[dir];
    // The two axes across the capsule, found by wrapping: for direction 1 they are 2 and 0. The
    // larger one scales the radius so that the cross-section stays round.
    const float crossScale = std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]);
    out = ColliderShape{};
    out.type = ColliderShapeType::Capsule;
    out.rotation = w.rotation;
    out.center = w.position + w.rotation * Vector3::Scale(center, w.scale);
    out.radius = std::max(std::fabs(radius) * crossScale, kMinExtent);
    // The height never falls below the two caps, so height / 2 - radius is not negative elsewhere.
    // Radius 0.5 and height 1 with scale (2, 1, 2) give radius 1 and height 2, which is a sphere.
    out.height = std::max(std::fabs(height) * axisScale, 2.0f * out.radius);
    out.axis = (w.rotation * AxisVector(dir)).normalized();
    return true;
}

bool CapsuleCollider::ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const {
    ColliderShape s;
    GetWorldShape(s);
    return physics_detail::ShapeSurfacePoint(*this, s, position, Mathf::Infinity, out);
}

void CapsuleCollider::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    ColliderShape s;
    GetWorldShape(s);
    // The axis is passed in local space because AppendRounded applies the rotation itself; the
    // world axis in s.axis would be rotated twice.
    AppendRounded(s.center, s.rotation, AxisVector(Mathf::Clamp(direction, 0, 2)), s.radius, s.height * 0.5f - s.radius,
                  vertices, indices);
}

// ---------------------------------------------------------------------------
// Mesh

bool MeshCollider::GetWorldShape(ColliderShape& out) const {
    const Mesh* m = sharedMesh.get();
    // Without a mesh, vertices or one whole triangle there is no shape, and callers have to handle
    // the false result.
    if (!m || m->vertices().empty() || m->triangles().size() < 3) return false;
    const WorldPose w = PoseOf(transform());
    out = ColliderShape{};
    out.type = ColliderShapeType::Mesh;
    out.center = w.position;
    out.rotation = w.rotation;
    // The shape only borrows the mesh, so it must not be used after the mesh is gone.
    out.mesh = m;
    out.localToWorld = Matrix4x4::TRS(w.position, w.rotation, w.scale);
    return true;
}

bool MeshCollider::ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const {
    ColliderShape s;
    if (!GetWorldShape(s)) return false;
    return physics_detail::ShapeSurfacePoint(*this, s, position, Mathf::Infinity, out);
}

void MeshCollider::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    ColliderShape s;
    if (!GetWorldShape(s)) return;
    const auto& local = s.mesh->vertices();
    const auto& tris = s.mesh->triangles();
    const int base = static_cast<int>(vertices.size());
    // All vertices are appended, even those no triangle uses, so that the mesh's own indices need
    // only the base offset.
    for (const Vector3& v : local) vertices.push_back(s.localToWorld.MultiplyPoint3x4(v));
    // A mirroring scale turns the winding over; turn it back.
    const Vector3 sc = transform().lossyScale();
    // One or three negative factors mirror the mesh; two amount to a rotation and leave the
    // winding as it is.
    const bool mirrored = sc.x * sc.y * sc.z < 0.0f;
    const int count = static_cast<int>(local.size());
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        // Triangles that refer to a vertex the mesh does not have are skipped, which avoids
        // reading outside the list in whatever uses these indices.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        indices.push_back(base + a);
        indices.push_back(base + (mirrored ? c : b));
        indices.push_back(base + (mirrored ? b : c));
    }
}

namespace physics_detail {

// Brute force over the mesh's triangles in world space. Convex meshes give a
// signed distance: inside when behind every face.
static bool Mirrored(const Matrix4x4& m) {
    const Vector3 x = m.MultiplyVector(Vector3::Right()), y = m.MultiplyVector(Vector3::Up()),
                  z = m.MultiplyVector(Vector3::Forward());
    // The triple product of the transformed axes is negative when handedness flips. With scale
    // (-1, 1, 1), x cross y points along -z, and its dot product with z is -1.
    return Vector3::Dot(Vector3::Cross(x, y), z) < 0.0f;
}

static bool MeshSurfaceBrute(const MeshCollider& collider, const ColliderShape& s, const Vector3& p,
                             SurfacePoint& out) {
    const auto& local = s.mesh->vertices();
    const auto& tris = s.mesh->triangles();
    const int count = static_cast<int>(local.size());
    const bool mirrored = Mirrored(s.localToWorld);
    // This holds a squared distance; the root is taken only when a nearer triangle is found.
    float best = Mathf::Infinity;
    bool found = false;
    bool inside = true;
    // The highest signed plane distance so far. Inside a convex mesh all of them are zero or
    // negative, so the highest belongs to the nearest face.
    float nearestPlane = -Mathf::Infinity;
    Vector3 planeNormal, planePoint;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int ia = tris[i], ib = tris[i + 1], ic = tris[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
        const Vector3 a = s.localToWorld.MultiplyPoint3x4(local[static_cast<std::size_t>(ia)]);
        Vector3 b = s.localToWorld.MultiplyPoint3x4(local[static_cast<std::size_t>(ib)]);
        Vector3 c = s.localToWorld.MultiplyPoint3x4(local[static_cast<std::size_t>(ic)]);
        // Restores the winding under a mirroring scale, so that n keeps to the side the mesh's own
        // winding gives it. The convex test below depends on that.
        if (mirrored) std::swap(b, c);
        const Vector3 q = ClosestPointOnTriangle(p, a, b, c);
        const float d2 = (p - q).sqrMagnitude();
        Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        if (d2 < best) {
            best = d2;
            found = true;
            out.point = q;
            const float d = std::sqrt(d2);
            // When p lies on the triangle there is no direction from q to p, so the face normal
            // stands in.
            out.normal = d > 1e-6f ? (p - q) / d : n;
            out.distance = d;
        }
        if (collider.convex) {
            const float plane = Vector3::Dot(p - a, n);
            // Being in front of a single face is enough to be outside a convex mesh.
            if (plane > 0.0f) inside = false;
            if (plane > nearestPlane) {
                nearestPlane = plane;
                planeNormal = n;
                planePoint = p - n * plane;
            }
        }
    }
    // Inside a convex mesh the nearest plane replaces the unsigned result. Plane distances of -3,
    // -0.5 and -2 give a distance of -0.5, with the point moved 0.5 along that face's normal.
    if (found && collider.convex && inside) {
        out.distance = nearestPlane;  // <= 0
        out.normal = planeNormal;
        out.point = planePoint;
    }
    return found;
}

static bool MeshSurfacePoint(const MeshCollider& collider, const ColliderShape& s, const Vector3& position,
                             float maxDistance, SurfacePoint& out) {
    if (!s.mesh) return false;
    const ColliderProxy* proxy = collider.proxy();
    // The world's triangle tree, when this mesh is built as one (static, not convex).
    if (proxy && proxy->built && proxy->meshData && proxy->shape && !collider.convex &&
        proxy->shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        // The shape type tested above is what makes this cast valid.
        auto* tree = static_cast<btBvhTriangleMeshShape*>(proxy->shape.get());
        const Quaternion inv = Quaternion::Inverse(s.rotation);
        // The tree is searched in a frame without the object's position and rotation, so the point
        // is taken into that frame here and the result is turned back below.
        const Vector3 lp = inv * (position - s.center);
        // Bullet calls processTriangle for each triangle whose box meets the query box; the
        // callback keeps the nearest one with its face normal.
        struct Nearest : btTriangleCallback {
            Vector3 p;
            float best = Mathf::Infinity;
            Vector3 point, normal;
            void processTriangle(btVector3* t, int, int) override {
                const Vector3 a = FromBt(t[0]), b = FromBt(t[1]), c = FromBt(t[2]);
                const Vector3 q = ClosestPointOnTriangle(p, a, b, c);
                const float d2 = (p - q).sqrMagnitude();
                if (d2 < best) {
                    best = d2;
                    point = q;
                    normal = Vector3::Cross(b - a, c - a).normalized();
                }
            }
        } nearest;
        nearest.p = lp;
        btVector3 mn, mx;
        // Starts from the box of the whole tree, so an unlimited search visits every triangle.
        tree->getAabb(btTransform::getIdentity(), mn, mx);
        if (std::isfinite(maxDistance)) {
            const btVector3 r(maxDistance, maxDistance, maxDistance);
            // A finite limit shrinks the box to a cube around the point. If the cube misses the
            // tree's box, minimum and maximum cross on some axis and nothing can be in range.
            mn.setMax(ToBt(lp) - r);
            mx.setMin(ToBt(lp) + r);
            if (mn.x() > mx.x() || mn.y() > mx.y() || mn.z() > mx.z()) return false;
        }
        tree->processAllTriangles(&nearest, mn, mx);
        // The distance is still infinite when no triangle met the query box.
        if (!std::isfinite(nearest.best)) return false;
        const float d = std::sqrt(nearest.best);
        Vector3 n = d > 1e-6f ? (lp - nearest.point) / d : nearest.normal;
        // Only the face normal depends on the winding, so only it has to be reversed for a
        // mirrored mesh; a direction from surface to point is already right.
        if (d <= 1e-6f && Mirrored(s.localToWorld)) n = -n;
        out.point = s.center + s.rotation * nearest.point;
        out.normal = (s.rotation * n).normalized();
        out.distance = d;
        return true;
    }
    return MeshSurfaceBrute(collider, s, position, out);
}

bool ShapeSurfacePoint(const Collider& collider, const ColliderShape& s, const Vector3& p, float maxDistance,
                       SurfacePoint& out) {
    switch (s.type) {
        case ColliderShapeType::Box: {
            const Quaternion inv = Quaternion::Inverse(s.rotation);
            const Vector3 lp = inv * (p - s.center);
            const Vector3 h = s.halfExtents;
            // Clamping in the box's own frame gives the nearest point of the solid box. For half
            // extents of 1 and a local point (3, 0, 0) it is (1, 0, 0), at distance 2.
            const Vector3 q{Mathf::Clamp(lp.x, -h.x, h.x), Mathf::Clamp(lp.y, -h.y, h.y),
                            Mathf::Clamp(lp.z, -h.z, h.z)};
            const Vector3 d = lp - q;
            const float len = d.magnitude();
            if (len > 0.0f) {
                out.point = s.center + s.rotation * q;
                out.normal = (s.rotation * (d / len)).normalized();
                out.distance = len;
                return true;
            }
            // Inside (or on the surface): the nearest face.
            int axis = 0;
            // The gap to a face is the half extent minus the coordinate's size. With half extents
            // (1, 2, 3) and the point (0.5, 1.8, 0) the gaps are 0.5, 0.2 and 3, so y is chosen
            // and the distance is -0.2. On a tie the earlier axis stays.
            float best = h.x - std::fabs(lp.x);
            for (int i = 1; i < 3; ++i) {
                const float gap = h[i] - std::fabs(lp[i]);
                if (gap < best) {
                    best = gap;
                    axis = i;
                }
            }
            Vector3 local = lp;
            Vector3 n;
            // A coordinate of exactly 0 counts as positive, so the centre of the box still gets a
            // definite face.
            const float sign = lp[axis] >= 0.0f ? 1.0f : -1.0f;
            local[axis] = sign * h[axis];
            n[axis] = sign;
            out.point = s.center + s.rotation * local;
            out.normal = (s.rotation * n).normalized();
            out.distance = -best;
            return true;
        }
        case ColliderShapeType::Sphere:
            SphereSurface(p, s.center, s.radius, s.rotation * Vector3::Up(), out);
            return true;
        case ColliderShapeType::Capsule: {
            // Not negative, because GetWorldShape keeps the height at twice the radius or more.
            const float hs = s.height * 0.5f - s.radius;
            const Vector3 core = ClosestOnSegment(p, s.center + s.axis * hs, s.center - s.axis * hs);
            // A point on the core segment has no direction of its own, and a perpendicular of the
            // axis leads to the side wall.
            SphereSurface(p, core, s.radius, AnyPerpendicular(s.axis), out);
            return true;
        }
        case ColliderShapeType::Mesh:
            // The collider's own type is checked as well, because the cast needs a real
            // MeshCollider and the shape is passed in separately.
            return collider.shapeType() == ColliderShapeType::Mesh &&
                   MeshSurfacePoint(static_cast<const MeshCollider&>(collider), s, p, maxDistance, out);
    }
    return false;
}

}  // namespace physics_detail

}  // namespace eng
