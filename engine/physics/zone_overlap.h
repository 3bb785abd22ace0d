// Inside the physics module: the exact overlap test of a zone pair, in place
// of Bullet's contact manifolds.
//
// A trigger only needs to know whether two shapes overlap, not where or how
// deep: running GJK and EPA for every body inside a zone (a run zone covering
// the whole arena holds them all) costs most of a step. For the shapes the
// engine builds (boxes, spheres, capsules; a mesh or hull is not handled and
// keeps the manifold path) the test decides overlap the way Bullet's
// collision algorithms do for them:
//   - sphere and capsule: a point or segment core with the radius around it;
//   - box against a sphere or capsule: the box shrunk by its margin with the
//     margin around it (Bullet's rounded box);
//   - box against box: the full boxes, margins included, edge to edge.
// Touching (distance zero) counts as overlapping, as a manifold point at
// distance zero does.
#pragma once

#include <btBulletCollisionCommon.h>

namespace eng::physics_detail {

// True when `shape` is one the exact test handles.
bool ZoneTestable(const btCollisionShape* shape);

// Whether the two shapes at their world transforms overlap. Both must be
// ZoneTestable.
bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb);

}  // namespace eng::physics_detail
