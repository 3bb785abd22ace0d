/*
 * Answers whether two collision shapes overlap or touch at given world poses, as a plain yes or no
 * without contact points. ShapesOverlap reduces each shape to a core with a radius around it, and
 * Overlap then checks whether the two cores come within the sum of their radii. Two boxes are the
 * exception: they are compared as sharp boxes by separating axes. Callers should ask ZoneTestable
 * about both shapes first, because the reduction treats whatever is not a sphere or capsule as a
 * box. Nothing is kept between calls.
 */
#include "engine/physics/zone_overlap.h"

#include <algorithm>
#include <cmath>

namespace eng::physics_detail {
namespace {

// A shape as a core (a point, a segment or a box) with a radius around it.
struct Core {
    // The kind decides which fields below hold values. The vectors and the pose of the other kinds
    // stay uninitialised and must not be read.
    enum class Kind { Point, Segment, Box } kind = Kind::Point;
    btVector3 a, b;      // point: a; segment: a to b
    btTransform pose;    // box: its world pose
    btVector3 half;      // box: half extents of the core
    btVector3 fullHalf;  // box: half extents with the margin (the sharp box)
    btScalar radius = 0;
};

Core CoreOf(const btCollisionShape* shape, const btTransform& t) {
    Core c;
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            c.kind = Core::Kind::Point;
            c.a = t.getOrigin();
            c.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis(0, 0, 0);
            // Bullet's half height leaves out the round caps. With up axis 1, half height 1 and
            // radius 0.5, the core runs from (0, -1, 0) to (0, 1, 0) in local space and the
            // capsule is 3 tall.
            axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            c.kind = Core::Kind::Segment;
            c.a = t * -axis;
            c.b = t * axis;
            c.radius = capsule->getRadius();
            break;
        }
        default: {  // BOX_SHAPE_PROXYTYPE
            // The cast is unchecked, so a shape of another type must not get this far.
            const auto* box = static_cast<const btBoxShape*>(shape);
            c.kind = Core::Kind::Box;
            c.pose = t;
            // A box with half extents 0.5 and margin 0.04 gets a core of 0.46, a radius of 0.04
            // and full extents of 0.5. Against spheres and capsules its edges and corners are thus
            // slightly rounded.
            c.half = box->getHalfExtentsWithoutMargin();
            c.fullHalf = box->getHalfExtentsWithMargin();
            c.radius = box->getMargin();
            break;
        }
    }
    return c;
}

btScalar SqDistPointSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    // Projects the point on the line and clamps to the ends; a segment of no length counts as the
    // point a. For a = (0, 0, 0), b = (4, 0, 0) and p = (6, 3, 0), t is 1.5, clamped to 1, and the
    // result is 4 + 9 = 13.
    btScalar t = len2 > 0 ? (p - a).dot(ab) / len2 : 0;
    t = std::clamp<btScalar>(t, 0, 1);
    return (a + ab * t - p).length2();
}

// Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
btScalar SqDistSegmentSegment(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar kEps = btScalar(1e-12);
    btScalar s = 0, t = 0;
    // Segments shorter than the tolerance are handled as points, which keeps the divisions by a
    // and e away from zero.
    if (a <= kEps && e <= kEps) return r.length2();
    if (a <= kEps) {
        t = std::clamp<btScalar>(f / e, 0, 1);
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kEps) {
            s = std::clamp<btScalar>(-c / a, 0, 1);
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and t follows from
            // it.
            s = denom != 0 ? std::clamp<btScalar>((b * f - c * e) / denom, 0, 1) : 0;
            t = (b * s + f) / e;
            // Clamping t moves the closest point on the second segment, so s must be worked out
            // again for that end. For (0, 0, 0)-(4, 0, 0) and (2, 1, 0)-(2, 3, 0), t comes out as
            // -0.5 and becomes 0, s is 0.5, and the squared distance is 1.
            if (t < 0) {
                t = 0;
                s = std::clamp<btScalar>(-c / a, 0, 1);
            } else if (t > 1) {
                t = 1;
                s = std::clamp<btScalar>((b - c) / a, 0, 1);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance of a point given in the box's local frame from the box.
btScalar SqDistLocalPointBox(const btVector3& local, const btVector3& half) {
    // Each axis adds just the part by which the point sticks out, so a point inside gives 0. With
    // half extents of 1, (3, 0.5, -2) gives 4 + 0 + 1 = 5.
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar v = local[i];
        if (v > half[i]) d2 += (v - half[i]) * (v - half[i]);
        else if (v < -half[i]) d2 += (v + half[i]) * (v + half[i]);
    }
    return d2;
}

// Whether the local segment a-b meets the box (slab test).
bool LocalSegmentHitsBox(const btVector3& a, const btVector3& b, const btVector3& half) {
    // The range 0 to 1 confines the test to the segment and not its whole line. Touching a face
    // counts as a hit.
    btScalar tmin = 0, tmax = 1;
    const btVector3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    return true;
}

// Whether the local segment a-b comes within `reach` of the box. The distance
// along the segment is convex: a golden-section search finds its least value.
bool LocalSegmentNearBox(const btVector3& a, const btVector3& b, const btVector3& half, btScalar reach) {
    const btScalar reach2 = reach * reach;
    // Near ends and a segment crossing the box are settled first, so the search is left with
    // segments whose closest point lies between the ends and outside the box.
    if (SqDistLocalPointBox(a, half) <= reach2 || SqDistLocalPointBox(b, half) <= reach2) return true;
    if (LocalSegmentHitsBox(a, b, half)) return true;
    const btVector3 d = b - a;
    auto f = [&](btScalar t) { return SqDistLocalPointBox(a + d * t, half); };
    constexpr btScalar kGolden = btScalar(0.6180339887498949);
    btScalar lo = 0, hi = 1;
    btScalar x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    btScalar f1 = f(x1), f2 = f(x2);
    // Each round keeps about 0.618 of the interval, so it narrows to 1e-7 in about 34 rounds; 60
    // is a cap.
    for (int i = 0; i < 60 && hi - lo > btScalar(1e-7); ++i) {
        if (std::min(f1, f2) <= reach2) return true;
        // By convexity the least value cannot lie beyond the worse probe, so that end is cut off.
        // The other probe lands on a golden point of the new interval and is reused, leaving one
        // new evaluation per round.
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = f(x2);
        }
    }
    return std::min(f1, f2) <= reach2;
}

// Two oriented boxes overlap (or touch) unless one of the 15 axes separates
// them (Ericson 4.4.1).
bool BoxesOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    btScalar R[3][3], AbsR[3][3];
    constexpr btScalar kEps = btScalar(1e-6);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = A.getColumn(i).dot(B.getColumn(j));
            // Nearly parallel edges have a cross product close to zero, where rounding could pass
            // for a separation. The small term leans the test towards overlap.
            AbsR[i][j] = std::fabs(R[i][j]) + kEps;
        }
    }
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    // The offset between the centres is expressed in the first box's axes, which lets that box's
    // extents be used directly.
    const btScalar t[3] = {d.dot(A.getColumn(0)), d.dot(A.getColumn(1)), d.dot(A.getColumn(2))};
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j];
        const btScalar tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > ra + hb[j]) return false;
    }
    // The nine axes made from one edge of each box. They need no normalizing, since the distance
    // and both radii scale alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j];
            const btScalar rb = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1];
            const btScalar tij = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(tij) > ra + rb) return false;
        }
    }
    return true;
}

bool Overlap(const Core& x, const Core& y) {
    using K = Core::Kind;
    const btScalar reach = x.radius + y.radius;
    // Must come before the swap below, which would otherwise call itself without end for two
    // boxes.
    if (x.kind == K::Box && y.kind == K::Box) return BoxesOverlap(x.pose, x.fullHalf, y.pose, y.fullHalf);
    if (y.kind == K::Box) return Overlap(y, x);
    if (x.kind == K::Box) {
        // In the box's own frame the box is axis-aligned and centred at zero. A rigid transform
        // keeps distances, so the reach needs no change.
        const btTransform inv = x.pose.inverse();
        if (y.kind == K::Point) return SqDistLocalPointBox(inv * y.a, x.half) <= reach * reach;
        return LocalSegmentNearBox(inv * y.a, inv * y.b, x.half, reach);
    }
    // Squared distances are compared with the squared reach, which avoids a square root; equality
    // counts as touching.
    if (x.kind == K::Point && y.kind == K::Point) return (x.a - y.a).length2() <= reach * reach;
    if (x.kind == K::Point) return SqDistPointSegment(x.a, y.a, y.b) <= reach * reach;
    if (y.kind == K::Point) return SqDistPointSegment(y.a, x.a, x.b) <= reach * reach;
    return SqDistSegmentSegment(x.a, x.b, y.a, y.b) <= reach * reach;
}

}  // namespace

bool ZoneTestable(const btCollisionShape* shape) {
    if (!shape) return false;
    const int type = shape->getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) return false;
    // The shapes are built with their scale in their sizes.
    const btVector3& s = shape->getLocalScaling();
    // The comparison is exact: any other scaling, however close to 1, makes the shape untestable
    // here.
    return s.x() == 1 && s.y() == 1 && s.z() == 1;
}

// Neither pointer is checked for null, and the order of the two shapes does not matter to the
// question asked.
bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb) {
    return Overlap(CoreOf(a, ta), CoreOf(b, tb));
}

}  // namespace eng::physics_detail
