// Inside the physics module: the world's implementation, shared by its
// parts: world.cpp (bodies and colliders in Bullet: shapes, attaching,
// settings; the world's own calls), world_sync.cpp (the sync and the step),
// world_contacts.cpp (contacts, zones and their reports) and
// world_queries.cpp (the queries and the Physics facade).
// Not for use outside engine/physics.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/media/mesh.h"
#include "engine/physics/internal.h"
#include "engine/physics/zone_overlap.h"

namespace eng {
namespace physics_detail {

// Solid pairs count as touching up to this gap (world units); zones need an
// actual overlap.
inline constexpr float kContactOffset = 0.01f;
inline constexpr float kMinExtent = 1e-4f;

inline ObjectRecord* RecordOf(const btCollisionObject* object) {
    return object ? static_cast<ObjectRecord*>(object->getUserPointer()) : nullptr;
}

inline Vector3 AbsV(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline float MaxAbs(const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Per-second linear drag as Bullet's damping factor for steps of dt:
// the velocity shrinks by 1 / (1 + drag * dt) per step.
inline float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    const double d = 1.0 - std::pow(1.0 / (1.0 + static_cast<double>(drag) * dt), 1.0 / dt);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

// Touching surfaces average their friction and bounciness.
inline btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
inline btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

struct CombineSetup {
    CombineSetup() {
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
    }
};

inline void MaterialOf(const Collider& c, float& friction, float& restitution) {
    if (const PhysicMaterial* m = c.sharedMaterial().get()) {
        friction = std::max(0.0f, m->dynamicFriction);
        restitution = std::clamp(m->bounciness, 0.0f, 1.0f);
    } else {
        friction = 0.6f;
        restitution = 0.0f;
    }
}

// Caches the collider's world shape (as of this sync) and returns its pose.
inline btTransform RefreshWorldShape(ColliderProxy& cp) {
    cp.hasWorldShape = cp.collider->GetWorldShape(cp.worldShape);
    if (!cp.hasWorldShape) {
        const WorldPose w = PoseOf(cp.collider->transform());
        return ToBt(w.position, w.rotation);
    }
    return ToBt(cp.worldShape.center, cp.worldShape.rotation);
}

// `scale`: the lossy scale when the caller knows it is unchanged.
inline ShapeKey MakeKey(const Collider& c, bool onBody, const Vector3* scale = nullptr) {
    ShapeKey k;
    k.type = c.shapeType();
    k.scale = scale ? *scale : c.transform().lossyScale();
    switch (k.type) {
        case ColliderShapeType::Box: {
            const auto& b = static_cast<const BoxCollider&>(c);
            k.center = b.center;
            k.size = b.size;
            break;
        }
        case ColliderShapeType::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            break;
        }
        case ColliderShapeType::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            k.height = s.height;
            k.direction = s.direction;
            break;
        }
        case ColliderShapeType::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            k.mesh = m.sharedMesh.get();
            k.meshRevision = k.mesh ? k.mesh->revision() : 0;
            k.hull = onBody || m.convex;
            break;
        }
    }
    return k;
}

// Things a rebuild replaced; freed at the end of the sync, once nothing in
// Bullet points at them any more.
struct Retired {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
};

struct PairKey {
    std::uint64_t a = 0, b = 0;  // join orders, a < b
    bool zone = false;
    bool operator<(const PairKey& o) const {
        if (a != o.a) return a < o.a;
        if (b != o.b) return b < o.b;
        return zone < o.zone;
    }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b && zone == o.zone; }
};

// One contact point in the pair's orientation (A has the lower join order).
struct RawPoint {
    PairKey key;
    ColliderProxy* a = nullptr;
    ColliderProxy* b = nullptr;
    Vector3 onA, onB;
    Vector3 normalBA;  // from B towards A
    float distance = 0;
    float impulse = 0;
};

// A zone point found by the exact overlap test, with the two Bullet objects
// of its pair (it goes when either leaves the world, as a manifold would).
struct ZonePoint {
    RawPoint point;
    const btCollisionObject* objects[2] = {nullptr, nullptr};
};

struct PairState {
    PairKey key;
    Ref<Collider> a, b;
    Vector3 velocityA, velocityB;
    Vector3 impulseOnA;
    int firstPoint = 0, pointCount = 0;
};

struct OverlapHit {
    ColliderProxy* proxy;
    SurfacePoint surface;
};

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const ObjectRecord* a = RecordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
            const ObjectRecord* b = RecordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
            if (!a || !b) return false;
            if (!a->body && !b->body) return false;
            if (a->body && a->body == b->body) return false;
            return impl->LayersInteract(a->layerBits, b->layerBits);
        }
    };

    // Zone pairs are tested by the near callback without manifolds.
    struct Dispatcher : btCollisionDispatcher {
        explicit Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}
        Impl* impl = nullptr;
    };

    explicit Impl(PhysicsWorld& owner);

    ~Impl();

    PhysicsWorld& self;
    Engine* engine = nullptr;
    btDefaultCollisionConfiguration configuration;
    Dispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    Filter filter;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;  // join order
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::unordered_map<const SceneObject*, BodyProxy*> bodyByObject;
    std::uint64_t nextOrder = 1;
    std::uint64_t bodiesVersion = 1;  // changes when a body joins or leaves
    unsigned matrix[32];
    bool matrixDirty = false;
    std::vector<Retired> retired;
    std::uint64_t syncedStamp = 0;  // Transform::changeStamp() after the last sync

    // Contacts of the last step and of the step before.
    std::vector<RawPoint> points;
    std::vector<PairState> current, previous, before;
    std::vector<std::size_t> ended, begun;
    bool gathered = false;
    // Zone points of the last collision pass, and those of the pass under way.
    std::vector<ZonePoint> zonePoints, nextZonePoints;

    // Query scratch space (kept between calls).
    btNodeStack nodeStack;
    std::vector<const btCollisionObject*> candidates;
    std::vector<OverlapHit> hits;
    std::vector<OverlapHit> startHits;

    bool LayersInteract(unsigned a, unsigned b) const;

    ColliderProxy* Find(const Collider& c) const { return c.proxy(); }

    // A fingerprint of a transform's chain of ancestors.
    static std::uintptr_t Ancestry(const Transform& t);

    // The owner body, looked up again only when bodies came or went or the
    // collider's ancestry changed.
    BodyProxy* OwnerOf(ColliderProxy& cp) const;

    BodyProxy* FindOwner(const Collider& c) const;

    // The collider of a record, given the child index a contact or hit carries.
    static ColliderProxy* Resolve(const ObjectRecord& rec, int index);

    // ---- shapes -----------------------------------------------------------

    void Retire(ColliderProxy& cp);

    void BuildShape(ColliderProxy& cp, const ShapeKey& key);

    // ---- attaching colliders ------------------------------------------------

    void AddObject(btCollisionObject* o);
    // Takes an object out of the Bullet world; its zone points go with its
    // pairs, as its manifolds do.
    void RemoveObject(btCollisionObject* o);
    void ForgetZonesOf(const btCollisionObject* o);
    void AddBodyToWorld(BodyProxy& bp);
    void RemoveBodyFromWorld(BodyProxy& bp);

    // Takes a collider out of Bullet (its shape stays).
    void Detach(ColliderProxy& cp, bool rebuildNow);

    void Attach(ColliderProxy& cp, BodyProxy* owner, const ShapeKey& key, bool trigger, int layer);

    // The collider's pose within its body (refreshing its world shape).
    btTransform ChildLocalPose(ColliderProxy& cp, const BodyProxy& bp) const;

    void RebuildCompound(BodyProxy& bp);

    // ---- settings of bodies -------------------------------------------------

    void ApplySettings(BodyProxy& bp);

    void ReadBackTransform(BodyProxy& bp);

    void SyncBodyPose(BodyProxy& bp);

    // True when the collider's transform (and its body's pose) are as at the
    // last sync; otherwise remembers the new ones.
    static bool Unmoved(ColliderProxy& cp);

    // ---- the sync ---------------------------------------------------------

    void Sync();

    // The sync of a query: nothing to do when no transform and no physics
    // setting changed since the last sync. (Shape fields set directly on a
    // collider count from the next step or full sync.)
    void SyncIfChanged();

    // ---- the step -----------------------------------------------------------

    void Step(float dt);

    Vector3 VelocityOf(const ColliderProxy& cp) const;

    void GatherContacts();

    // ---- zones --------------------------------------------------------------

    // Every pair of the collision pass comes here. A pair with a trigger whose
    // shapes the exact test handles is decided here, without a manifold;
    // anything else goes through Bullet's own narrow phase.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

    static bool ZoneTestable(const ObjectRecord& rec);

    // The world pose of a collider's shape in a collision object.
    static btTransform ShapePose(const ColliderProxy& cp, const btCollisionObject& object);

    // False when the pair is not a zone pair for the exact test.
    bool TestZonePair(btBroadphasePair& pair);

    // ---- reports ----------------------------------------------------------

    static void SendToObject(SceneObject& object, const std::function<void(Component&)>& call);

    Collision MakeCollision(const PairState& p, bool forA, bool withPoints) const;

    void Report(const PairState& p, bool begin, bool withPoints);

    void Dispatch();

    // ---- queries ----------------------------------------------------------

    bool Passes(const ColliderProxy& cp, unsigned mask, bool triggers) const;
    bool RecordPasses(const ObjectRecord& rec, unsigned mask, bool triggers) const;

    struct Collect : btDbvt::ICollide {
        std::vector<const btCollisionObject*>* out = nullptr;
        void Process(const btDbvtNode* leaf) override {
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
    };

    // Colliders whose surface lies within `reach` of the centre (distance
    // from the surface <= reach), sorted in join order, into `out`.
    void Overlap(const Vector3& center, float reach, unsigned mask, bool triggers, std::vector<OverlapHit>& out);

    // Length of the segment from `origin` along unit `dir` that can meet
    // anything: up to the far side of the world's bounds (plus `pad`).
    // Negative when the ray misses the world's box altogether.
    float ReachableLength(const btVector3& origin, const btVector3& dir, float pad);

    struct RayHitEntry {
        ColliderProxy* proxy;
        float fraction;
        btVector3 normal;
    };

    struct RayCallback : btCollisionWorld::RayResultCallback {
        Impl* impl = nullptr;
        unsigned mask = 0;
        bool triggers = true;
        bool all = false;
        std::vector<RayHitEntry>* entries = nullptr;  // all
        RayHitEntry best{nullptr, 1.0f, btVector3(0, 0, 0)};

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const ObjectRecord* rec = RecordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return rec && impl->RecordPasses(*rec, mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const ObjectRecord* rec = RecordOf(r.m_collisionObject);
            if (!rec) return m_closestHitFraction;
            const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderProxy* cp = Resolve(*rec, rec->kind == ObjectRecord::Kind::Body ? index : -1);
            if (!cp || !impl->Passes(*cp, mask, triggers)) return m_closestHitFraction;
            const btVector3 n = normalInWorldSpace
                                    ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (all) {
                for (RayHitEntry& e : *entries) {
                    if (e.proxy == cp) {
                        if (r.m_hitFraction < e.fraction) {
                            e.fraction = r.m_hitFraction;
                            e.normal = n;
                        }
                        return m_closestHitFraction;
                    }
                }
                entries->push_back({cp, r.m_hitFraction, n});
                return m_closestHitFraction;
            }
            if (r.m_hitFraction <= m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                best = {cp, r.m_hitFraction, n};
            }
            return m_closestHitFraction;
        }
    };

    std::vector<RayHitEntry> rayEntries;

    // Fills `out` with hits sorted by distance; returns how many were found.
    int Ray(const Vector3& origin, const Vector3& direction, float maxDistance, unsigned mask, bool triggers, bool all,
            RaycastHit* out, int maxOut);

    struct SweepCallback : btCollisionWorld::ConvexResultCallback {
        Impl* impl = nullptr;
        unsigned mask = 0;
        bool triggers = true;
        const std::vector<OverlapHit>* exclude = nullptr;
        ColliderProxy* hit = nullptr;
        btVector3 point, normal;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const ObjectRecord* rec = RecordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return rec && impl->RecordPasses(*rec, mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const ObjectRecord* rec = RecordOf(r.m_hitCollisionObject);
            if (!rec) return m_closestHitFraction;
            const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderProxy* cp = Resolve(*rec, rec->kind == ObjectRecord::Kind::Body ? index : -1);
            if (!cp || !impl->Passes(*cp, mask, triggers)) return m_closestHitFraction;
            for (const OverlapHit& e : *exclude)
                if (e.proxy == cp) return m_closestHitFraction;
            if (r.m_hitFraction <= m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                hit = cp;
                point = r.m_hitPointLocal;
                normal = normalInWorldSpace
                             ? r.m_hitNormalLocal
                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            }
            return m_closestHitFraction;
        }
    };

    bool Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, unsigned mask,
               bool triggers, RaycastHit& out);
};

}  // namespace eng
