// Inside the physics module: the Bullet objects behind bodies and colliders.
// Not for use outside engine/physics.
#pragma once

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/physics.h"

namespace eng::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// Exact comparisons: a transform counts as moved when any bit changed.
inline bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool Same(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool Same(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

inline unsigned LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

struct BodyProxy;
struct ColliderProxy;

// What a Bullet collision object stands for (its user pointer).
struct ObjectRecord {
    enum class Kind { Collider, Body };
    Kind kind = Kind::Collider;
    ColliderProxy* collider = nullptr;  // Kind::Collider: a static collider or a trigger
    BodyProxy* body = nullptr;          // the body the object moves with (Kind::Body: itself)
    unsigned layerBits = 0;             // the layers of its colliders
};

// The settings a collider's Bullet shape was made from; a change rebuilds it.
struct ShapeKey {
    ColliderShapeType type = ColliderShapeType::Box;
    Vector3 center, size, scale;
    float radius = 0, height = 0;
    int direction = 1;
    const Mesh* mesh = nullptr;
    std::uint64_t meshRevision = 0;
    bool hull = false;  // a mesh collided as its convex hull

    bool operator==(const ShapeKey& o) const {
        return type == o.type && Same(center, o.center) && Same(size, o.size) && Same(scale, o.scale) &&
               radius == o.radius && height == o.height && direction == o.direction && mesh == o.mesh &&
               meshRevision == o.meshRevision && hull == o.hull;
    }
};

struct ColliderProxy {
    PhysicsWorld* world = nullptr;
    Collider* collider = nullptr;
    std::uint64_t order = 0;  // join order: sorts results and pairs
    Ref<Collider> ref;

    // As built into Bullet.
    bool built = false;
    BodyProxy* owner = nullptr;  // the body whose compound holds it (solid), or that a trigger follows
    bool trigger = false;
    int layer = 0;
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;  // null: nothing to collide with
    std::vector<btScalar> meshVertices;       // scaled local vertices of a triangle mesh
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btCollisionObject> object;  // static collider or trigger
    ObjectRecord record;
    int childIndex = -1;                            // in the owner's compound
    btTransform pose = btTransform::getIdentity();  // last pushed pose (world, or local in the compound)
    ColliderShape worldShape;                       // as of the last sync
    bool hasWorldShape = false;
    // The transform as seen at the last sync (and the owner's pose version),
    // to skip colliders that did not move.
    Vector3 seenPosition, seenScale;
    Quaternion seenRotation;
    std::uint64_t seenBodyVersion = 0;
    bool seen = false;
    // The transform chain's stamp at the last sync, and whether the collider
    // was found unmoved by it (see Transform::chainStamp).
    std::uint64_t syncedStamp = 0;
    bool synced = false;
    bool still = false;
    // The ancestors and the set of bodies when the owner was last looked up.
    std::uintptr_t seenAncestry = 0;
    std::uint64_t seenBodies = 0;
    float friction = 0.6f, restitution = 0.0f;
};

struct BodyProxy {
    PhysicsWorld* world = nullptr;
    Rigidbody* body = nullptr;
    std::uint64_t order = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    ObjectRecord record;
    std::vector<ColliderProxy*> children;  // solid colliders, in join order
    bool childrenDirty = true;
    bool massDirty = true;
    bool inWorld = false;

    // Settings as applied to Bullet (NaN/-1: not yet).
    float mass = -1, drag = -1, angularDrag = -1, dampingStep = -1;
    int gravityMode = -1;  // 0 off, 1 on
    Vector3 gravityApplied;
    int kinematic = -1;
    unsigned constraints = ~0u;

    // The transform's pose after our last write (dynamic bodies): a different
    // pose at the next sync means game code moved it.
    Vector3 writtenPos;
    Quaternion writtenRot;
    bool written = false;
    // Poses of the last two steps, for interpolation.
    Vector3 prevPos, curPos;
    Quaternion prevRot, curRot;
    int steps = 0;
    // Requests for the next sync.
    bool hasMovePos = false, hasMoveRot = false, teleport = false;
    Vector3 movePos;
    Quaternion moveRot;
    Vector3 preStepVelocity;
    std::uint64_t poseVersion = 1;  // changes whenever the body's pose does
    // The transform chain's stamp after the last sync of its pose.
    std::uint64_t syncedStamp = 0;
    bool synced = false;
};

// The closest point of a triangle to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

// The nearest surface point of `collider`'s shape `s` (its world shape, live
// or as of the last sync). Meshes look only within maxDistance (infinite: any)
// and use the world's triangle tree when there is one.
bool ShapeSurfacePoint(const Collider& collider, const ColliderShape& s, const Vector3& p, float maxDistance,
                       SurfacePoint& out);

// Lossy scale, position and rotation of a collider's object in one walk.
struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
WorldPose PoseOf(const Transform& t);

}  // namespace eng::physics_detail
