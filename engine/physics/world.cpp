// The physics world on Bullet: bodies and colliders kept in step with their
// transforms, the fixed step, contact and zone reports, and the queries.
//
// Bullet layout:
//   - a Rigidbody is one btRigidBody whose shape is a compound holding the
//     shapes of its solid colliders (on its object and on descendants without
//     a body of their own), each at its pose relative to the body;
//   - a static collider (no body) is a btCollisionObject of its own;
//   - a trigger is always a btCollisionObject of its own, without contact
//     response; one on a body is moved along from its transform.
// Which pairs Bullet looks at is decided by an overlap filter: at least one
// side moves with a body, the two are not parts of one body, and their layers
// interact. Kinematic bodies against static colliders are let through there
// (Bullet's default filter drops them), so their contact manifolds exist and
// are reported, while the solver gives them no response.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/media/mesh.h"
#include "engine/physics/internal.h"
#include "engine/physics/zone_overlap.h"

namespace eng {

using namespace physics_detail;

namespace {

// Solid pairs count as touching up to this gap (world units); zones need an
// actual overlap.
constexpr float kContactOffset = 0.01f;
constexpr float kMinExtent = 1e-4f;

ObjectRecord* RecordOf(const btCollisionObject* object) {
    return object ? static_cast<ObjectRecord*>(object->getUserPointer()) : nullptr;
}

Vector3 AbsV(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxAbs(const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Per-second linear drag as Bullet's damping factor for steps of dt:
// the velocity shrinks by 1 / (1 + drag * dt) per step.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    const double d = 1.0 - std::pow(1.0 / (1.0 + static_cast<double>(drag) * dt), 1.0 / dt);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

// Touching surfaces average their friction and bounciness.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

struct CombineSetup {
    CombineSetup() {
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
    }
};

void MaterialOf(const Collider& c, float& friction, float& restitution) {
    if (const PhysicMaterial* m = c.sharedMaterial().get()) {
        friction = std::max(0.0f, m->dynamicFriction);
        restitution = std::clamp(m->bounciness, 0.0f, 1.0f);
    } else {
        friction = 0.6f;
        restitution = 0.0f;
    }
}

// Caches the collider's world shape (as of this sync) and returns its pose.
btTransform RefreshWorldShape(ColliderProxy& cp) {
    cp.hasWorldShape = cp.collider->GetWorldShape(cp.worldShape);
    if (!cp.hasWorldShape) {
        const WorldPose w = PoseOf(cp.collider->transform());
        return ToBt(w.position, w.rotation);
    }
    return ToBt(cp.worldShape.center, cp.worldShape.rotation);
}

// `scale`: the lossy scale when the caller knows it is unchanged.
ShapeKey MakeKey(const Collider& c, bool onBody, const Vector3* scale = nullptr) {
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

}  // namespace

// ---------------------------------------------------------------------------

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

    explicit Impl(PhysicsWorld& owner) : self(owner) {
        static CombineSetup combine;
        filter.impl = this;
        dispatcher.impl = this;
        dispatcher.setNearCallback(&Impl::NearCallback);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        world.setGravity(ToBt(self.gravity_));
        for (unsigned& row : matrix) row = 0xFFFFFFFFu;
    }

    ~Impl() {
        for (auto& cp : colliders) {
            if (cp->object) world.removeCollisionObject(cp->object.get());
            if (cp->collider) cp->collider->SetProxy(nullptr);
        }
        for (auto& bp : bodies) {
            if (bp->inWorld) world.removeRigidBody(bp->rb.get());
            if (bp->body) bp->body->SetProxy(nullptr);
        }
    }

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

    bool LayersInteract(unsigned a, unsigned b) const {
        for (int i = 0; i < 32 && a; ++i, a >>= 1) {
            if ((a & 1u) && (matrix[i] & b)) return true;
        }
        return false;
    }

    ColliderProxy* Find(const Collider& c) const { return c.proxy(); }

    // A fingerprint of a transform's chain of ancestors.
    static std::uintptr_t Ancestry(const Transform& t) {
        std::uintptr_t h = 0;
        for (const Transform* p = t.parent(); p; p = p->parent())
            h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 0x100000001b3ull + 1;
        return h;
    }

    // The owner body, looked up again only when bodies came or went or the
    // collider's ancestry changed.
    BodyProxy* OwnerOf(ColliderProxy& cp) const {
        const std::uintptr_t ancestry = Ancestry(cp.collider->transform());
        if (cp.built && cp.seenBodies == bodiesVersion && cp.seenAncestry == ancestry) return cp.owner;
        cp.seenBodies = bodiesVersion;
        cp.seenAncestry = ancestry;
        return FindOwner(*cp.collider);
    }

    BodyProxy* FindOwner(const Collider& c) const {
        if (bodyByObject.empty()) return nullptr;
        for (const Transform* t = &c.transform(); t; t = t->parent()) {
            auto it = bodyByObject.find(&t->sceneObject());
            if (it != bodyByObject.end()) return it->second;
        }
        return nullptr;
    }

    // The collider of a record, given the child index a contact or hit carries.
    static ColliderProxy* Resolve(const ObjectRecord& rec, int index) {
        if (rec.kind == ObjectRecord::Kind::Collider) return rec.collider;
        const auto& children = rec.body->children;
        if (index >= 0 && index < static_cast<int>(children.size())) return children[static_cast<std::size_t>(index)];
        return children.size() == 1 ? children.front() : nullptr;
    }

    // ---- shapes -----------------------------------------------------------

    void Retire(ColliderProxy& cp) {
        if (!cp.shape && !cp.meshData) return;
        Retired r;
        r.shape = std::move(cp.shape);
        r.meshData = std::move(cp.meshData);
        r.vertices = std::move(cp.meshVertices);
        r.indices = std::move(cp.meshIndices);
        retired.push_back(std::move(r));
        cp.meshVertices.clear();
        cp.meshIndices.clear();
    }

    void BuildShape(ColliderProxy& cp, const ShapeKey& key) {
        Retire(cp);
        const Collider& c = *cp.collider;
        const Vector3 scale = AbsV(key.scale);
        switch (key.type) {
            case ColliderShapeType::Box: {
                const Vector3 h = Vector3::Max(AbsV(Vector3::Scale(key.size, key.scale)) * 0.5f,
                                               Vector3::One() * kMinExtent);
                auto box = std::make_unique<btBoxShape>(ToBt(h));
                // A small margin: ray and sweep queries round the box's edges by it.
                box->setMargin(std::clamp(std::min({h.x, h.y, h.z}) * 0.1f, 0.0001f, 0.01f));
                cp.shape = std::move(box);
                break;
            }
            case ColliderShapeType::Sphere:
                cp.shape = std::make_unique<btSphereShape>(std::max(std::fabs(key.radius) * MaxAbs(scale), kMinExtent));
                break;
            case ColliderShapeType::Capsule: {
                const int dir = Mathf::Clamp(key.direction, 0, 2);
                const float r =
                    std::max(std::fabs(key.radius) * std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]), kMinExtent);
                const float h = std::max(std::fabs(key.height) * scale[dir], 2.0f * r);
                const float cylinder = h - 2.0f * r;
                if (dir == 0) cp.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
                else if (dir == 2) cp.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
                else cp.shape = std::make_unique<btCapsuleShape>(r, cylinder);
                break;
            }
            case ColliderShapeType::Mesh: {
                const Mesh* mesh = key.mesh;
                if (!mesh || mesh->vertices().empty()) break;
                const auto& verts = mesh->vertices();
                const auto& tris = mesh->triangles();
                const int count = static_cast<int>(verts.size());
                if (key.hull) {
                    auto hull = std::make_unique<btConvexHullShape>();
                    for (const Vector3& v : verts) hull->addPoint(ToBt(Vector3::Scale(v, key.scale)), false);
                    hull->recalcLocalAabb();
                    hull->setMargin(0.005f);
                    cp.shape = std::move(hull);
                    break;
                }
                cp.meshVertices.reserve(verts.size() * 3);
                for (const Vector3& v : verts) {
                    const Vector3 s = Vector3::Scale(v, key.scale);
                    cp.meshVertices.push_back(s.x);
                    cp.meshVertices.push_back(s.y);
                    cp.meshVertices.push_back(s.z);
                }
                for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
                    const int a = tris[i], b = tris[i + 1], d = tris[i + 2];
                    if (a < 0 || b < 0 || d < 0 || a >= count || b >= count || d >= count) continue;
                    cp.meshIndices.push_back(a);
                    cp.meshIndices.push_back(b);
                    cp.meshIndices.push_back(d);
                }
                if (cp.meshIndices.empty()) {
                    Log::Warning("MeshCollider: the mesh of '" + c.objectName() + "' has no valid triangles", &c);
                    cp.meshVertices.clear();
                    break;
                }
                cp.meshData = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(cp.meshIndices.size() / 3), cp.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                    count, cp.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
                cp.shape = std::make_unique<btBvhTriangleMeshShape>(cp.meshData.get(), true, true);
                break;
            }
        }
        cp.key = key;
    }

    // ---- attaching colliders ------------------------------------------------

    void AddObject(btCollisionObject* o) {
        world.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    // Takes an object out of the Bullet world; its zone points go with its
    // pairs, as its manifolds do.
    void RemoveObject(btCollisionObject* o) {
        world.removeCollisionObject(o);
        ForgetZonesOf(o);
    }
    void ForgetZonesOf(const btCollisionObject* o) {
        zonePoints.erase(std::remove_if(zonePoints.begin(), zonePoints.end(),
                                        [&](const ZonePoint& z) { return z.objects[0] == o || z.objects[1] == o; }),
                         zonePoints.end());
    }
    void AddBodyToWorld(BodyProxy& bp) {
        world.addRigidBody(bp.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        bp.inWorld = true;
        if (bp.kinematic == 1) bp.rb->forceActivationState(DISABLE_DEACTIVATION);
    }
    void RemoveBodyFromWorld(BodyProxy& bp) {
        if (bp.inWorld) {
            world.removeRigidBody(bp.rb.get());
            ForgetZonesOf(bp.rb.get());
        }
        bp.inWorld = false;
    }

    // Takes a collider out of Bullet (its shape stays).
    void Detach(ColliderProxy& cp, bool rebuildNow) {
        if (cp.object) {
            RemoveObject(cp.object.get());
            cp.object.reset();
        }
        if (cp.owner && !cp.trigger) {
            auto& ch = cp.owner->children;
            ch.erase(std::remove(ch.begin(), ch.end(), &cp), ch.end());
            cp.owner->childrenDirty = true;
            if (rebuildNow) RebuildCompound(*cp.owner);
        }
        cp.childIndex = -1;
        cp.owner = nullptr;
        cp.built = false;
    }

    void Attach(ColliderProxy& cp, BodyProxy* owner, const ShapeKey& key, bool trigger, int layer) {
        Detach(cp, false);
        if (!cp.shape || !(key == cp.key)) BuildShape(cp, key);
        cp.owner = owner;
        cp.trigger = trigger;
        cp.layer = layer;
        cp.built = true;
        cp.seen = false;
        MaterialOf(*cp.collider, cp.friction, cp.restitution);
        if (!cp.shape) return;  // nothing to collide with
        if (trigger || !owner) {
            cp.record = ObjectRecord{ObjectRecord::Kind::Collider, &cp, owner, LayerBit(layer)};
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(cp.shape.get());
            o->setUserPointer(&cp.record);
            int flags = trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            flags |= owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            o->setCollisionFlags(flags);
            cp.pose = RefreshWorldShape(cp);
            o->setWorldTransform(cp.pose);
            o->setInterpolationWorldTransform(cp.pose);
            o->setFriction(cp.friction);
            o->setRestitution(cp.restitution);
            cp.object = std::move(o);
            AddObject(cp.object.get());
            // Static objects are not re-boxed every step; their moves are pushed by hand.
            cp.object->forceActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        } else {
            owner->children.push_back(&cp);
            owner->childrenDirty = true;
        }
    }

    // The collider's pose within its body (refreshing its world shape).
    btTransform ChildLocalPose(ColliderProxy& cp, const BodyProxy& bp) const {
        const WorldPose body = PoseOf(bp.body->transform());
        const btTransform bodyPose = ToBt(body.position, body.rotation);
        return bodyPose.inverse() * RefreshWorldShape(cp);
    }

    void RebuildCompound(BodyProxy& bp) {
        btCompoundShape& compound = *bp.compound;
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        auto& ch = bp.children;
        std::sort(ch.begin(), ch.end(), [](const ColliderProxy* a, const ColliderProxy* b) { return a->order < b->order; });
        unsigned layers = 0;
        for (std::size_t i = 0; i < ch.size(); ++i) {
            ColliderProxy& cp = *ch[i];
            cp.childIndex = static_cast<int>(i);
            cp.pose = ChildLocalPose(cp, bp);
            compound.addChildShape(cp.pose, cp.shape.get());
            layers |= LayerBit(cp.layer);
        }
        compound.recalculateLocalAabb();
        if (ch.empty()) layers = LayerBit(bp.body->sceneObject().layer());
        // The body's surface is that of its first collider.
        if (!ch.empty()) {
            bp.rb->setFriction(ch.front()->friction);
            bp.rb->setRestitution(ch.front()->restitution);
        }
        bp.childrenDirty = false;
        bp.massDirty = true;
        if (layers != bp.record.layerBits) {
            bp.record.layerBits = layers;
            if (bp.inWorld) {  // the filter has to see the new layers
                RemoveBodyFromWorld(bp);
                AddBodyToWorld(bp);
            }
        } else if (bp.inWorld) {
            world.updateSingleAabb(bp.rb.get());
        }
    }

    // ---- settings of bodies -------------------------------------------------

    void ApplySettings(BodyProxy& bp) {
        Rigidbody& b = *bp.body;
        btRigidBody& rb = *bp.rb;
        const int kinematic = b.isKinematic() ? 1 : 0;
        const float dt = Time::fixedDeltaTime();
        if (kinematic != bp.kinematic) {
            RemoveBodyFromWorld(bp);
            bp.kinematic = kinematic;
            if (kinematic) {
                rb.setMassProps(0, btVector3(0, 0, 0));
                rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                     btCollisionObject::CF_KINEMATIC_OBJECT);
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
            } else {
                rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                                 btCollisionObject::CF_STATIC_OBJECT));
                rb.forceActivationState(ACTIVE_TAG);
            }
            bp.massDirty = true;
            AddBodyToWorld(bp);
            // The pose where the body is now; no sweep from the old pose.
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
        }
        if (!kinematic && (bp.massDirty || b.mass() != bp.mass)) {
            const float mass = std::max(b.mass(), 1e-7f);
            btVector3 inertia(0, 0, 0);
            if (bp.compound->getNumChildShapes() > 0) bp.compound->calculateLocalInertia(mass, inertia);
            else inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);  // a small ball, so that it can turn
            rb.setMassProps(mass, inertia);
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
            rb.updateInertiaTensor();
            bp.mass = b.mass();
        }
        bp.massDirty = false;
        if (b.drag() != bp.drag || b.angularDrag() != bp.angularDrag || dt != bp.dampingStep) {
            rb.setDamping(DampingFor(b.drag(), dt), DampingFor(b.angularDrag(), dt));
            bp.drag = b.drag();
            bp.angularDrag = b.angularDrag();
            bp.dampingStep = dt;
        }
        const int gravityMode = b.useGravity() ? 1 : 0;
        if (gravityMode != bp.gravityMode || !Same(bp.gravityApplied, self.gravity_)) {
            rb.setGravity(gravityMode ? ToBt(self.gravity_) : btVector3(0, 0, 0));
            bp.gravityMode = gravityMode;
            bp.gravityApplied = self.gravity_;
            if (!kinematic) rb.activate(true);
        }
        const unsigned c = static_cast<unsigned>(b.constraints());
        if (c != bp.constraints) {
            const auto on = [&](RigidbodyConstraints f) { return HasAny(b.constraints(), f) ? 0.0f : 1.0f; };
            rb.setLinearFactor(btVector3(on(RigidbodyConstraints::FreezePositionX),
                                         on(RigidbodyConstraints::FreezePositionY),
                                         on(RigidbodyConstraints::FreezePositionZ)));
            rb.setAngularFactor(btVector3(on(RigidbodyConstraints::FreezeRotationX),
                                          on(RigidbodyConstraints::FreezeRotationY),
                                          on(RigidbodyConstraints::FreezeRotationZ)));
            rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
            bp.constraints = c;
        }
    }

    void ReadBackTransform(BodyProxy& bp) {
        const Transform& t = bp.body->transform();
        bp.writtenPos = t.position();
        bp.writtenRot = t.rotation();
        bp.written = true;
    }

    void SyncBodyPose(BodyProxy& bp) {
        Transform& t = bp.body->transform();
        btRigidBody& rb = *bp.rb;
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        bool changed = false;
        if (bp.kinematic == 1) {
            const Vector3 tp = bp.hasMovePos ? bp.movePos : p;
            const Quaternion tq = (bp.hasMoveRot ? bp.moveRot : q).normalized();
            if (bp.hasMovePos || bp.hasMoveRot) t.SetPositionAndRotation(tp, tq);
            const btTransform target = ToBt(tp, tq);
            if (bp.teleport || !Same(target, rb.getWorldTransform())) {
                rb.setWorldTransform(target);
                changed = true;
            }
            // A teleport does not sweep: no velocity from the old pose.
            if (bp.teleport) rb.setInterpolationWorldTransform(target);
        } else {
            const bool moved = !bp.written || !Same(p, bp.writtenPos) || !Same(q, bp.writtenRot);
            if (bp.hasMovePos || bp.hasMoveRot || bp.teleport || moved) {
                const Vector3 tp = bp.hasMovePos ? bp.movePos : p;
                const Quaternion tq = (bp.hasMoveRot ? bp.moveRot : q).normalized();
                if (bp.hasMovePos || bp.hasMoveRot) t.SetPositionAndRotation(tp, tq);
                const btTransform target = ToBt(tp, tq);
                rb.setWorldTransform(target);
                rb.setInterpolationWorldTransform(target);
                rb.activate(true);
                if (moved || bp.teleport) {  // a teleport: no interpolation from the old pose
                    bp.prevPos = bp.curPos = tp;
                    bp.prevRot = bp.curRot = tq;
                }
                ReadBackTransform(bp);
                changed = true;
            }
        }
        bp.hasMovePos = bp.hasMoveRot = bp.teleport = false;
        if (changed) {
            ++bp.poseVersion;
            if (bp.inWorld) world.updateSingleAabb(&rb);
        }
    }

    // True when the collider's transform (and its body's pose) are as at the
    // last sync; otherwise remembers the new ones.
    static bool Unmoved(ColliderProxy& cp) {
        const Transform& t = cp.collider->transform();
        const Vector3 p = t.position(), sc = t.lossyScale();
        const Quaternion q = t.rotation();
        const std::uint64_t version = cp.owner ? cp.owner->poseVersion : 0;
        if (cp.seen && Same(p, cp.seenPosition) && Same(q, cp.seenRotation) && Same(sc, cp.seenScale) &&
            version == cp.seenBodyVersion)
            return true;
        cp.seen = true;
        cp.seenPosition = p;
        cp.seenRotation = q;
        cp.seenScale = sc;
        cp.seenBodyVersion = version;
        return false;
    }

    // ---- the sync ---------------------------------------------------------

    void Sync() {
        if (matrixDirty) {
            matrixDirty = false;
            for (auto& cp : colliders) {
                if (cp->object) {
                    RemoveObject(cp->object.get());
                    AddObject(cp->object.get());
                    cp->object->forceActivationState(cp->owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
                }
            }
            for (auto& bp : bodies) {
                if (bp->inWorld) {
                    RemoveBodyFromWorld(*bp);
                    AddBodyToWorld(*bp);
                }
            }
        }
        // Colliders: which body, trigger or solid, which shape and layer. A
        // collider whose transform chain has not changed since the last sync
        // (and no body came or went) keeps its owner, scale and pose; its
        // settings are compared all the same.
        for (auto& up : colliders) {
            ColliderProxy& cp = *up;
            const Collider& c = *cp.collider;
            const std::uint64_t stamp = c.transform().chainStamp();
            cp.still = cp.built && cp.synced && stamp == cp.syncedStamp && cp.seenBodies == bodiesVersion;
            cp.syncedStamp = stamp;
            cp.synced = true;
            BodyProxy* owner = cp.still ? cp.owner : OwnerOf(cp);
            const bool trigger = c.isTrigger();
            const int layer = c.layer();
            const ShapeKey key = MakeKey(c, owner && !trigger, cp.still ? &cp.key.scale : nullptr);
            if (!cp.built || owner != cp.owner || trigger != cp.trigger || !(key == cp.key)) {
                Attach(cp, owner, key, trigger, layer);
                continue;
            }
            if (layer != cp.layer) {
                cp.layer = layer;
                if (cp.object) {
                    cp.record.layerBits = LayerBit(layer);
                    RemoveObject(cp.object.get());
                    AddObject(cp.object.get());
                    cp.object->forceActivationState(cp.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
                } else if (cp.owner) {
                    cp.owner->childrenDirty = true;
                }
            }
            float friction, restitution;
            MaterialOf(c, friction, restitution);
            if (friction != cp.friction || restitution != cp.restitution) {
                cp.friction = friction;
                cp.restitution = restitution;
                if (cp.object) {
                    cp.object->setFriction(friction);
                    cp.object->setRestitution(restitution);
                } else if (cp.owner) {
                    cp.owner->childrenDirty = true;
                }
            }
        }
        // Bodies: compounds, settings, poses.
        for (auto& bp : bodies) {
            if (bp->childrenDirty) RebuildCompound(*bp);
            ApplySettings(*bp);
            // A body whose transform chain is as at its last sync, with no
            // move asked for, has nothing to bring over.
            const bool still = bp->synced && bp->written && bp->body->transform().chainStamp() == bp->syncedStamp &&
                               !bp->hasMovePos && !bp->hasMoveRot && !bp->teleport;
            if (!still) SyncBodyPose(*bp);
            bp->syncedStamp = bp->body->transform().chainStamp();
            bp->synced = true;
        }
        // Collider poses: own objects in the world, children within their body.
        for (auto& up : colliders) {
            ColliderProxy& cp = *up;
            if (!cp.shape) continue;
            if (cp.still && cp.seen && (cp.owner ? cp.owner->poseVersion : 0) == cp.seenBodyVersion) continue;
            if (Unmoved(cp)) continue;
            if (cp.object) {
                const btTransform pose = RefreshWorldShape(cp);
                if (!Same(pose, cp.pose)) {
                    cp.pose = pose;
                    cp.object->setWorldTransform(pose);
                    if (!cp.owner) cp.object->setInterpolationWorldTransform(pose);
                    world.updateSingleAabb(cp.object.get());
                }
            } else if (cp.owner && cp.childIndex >= 0) {
                const btTransform local = ChildLocalPose(cp, *cp.owner);
                if (!Same(local, cp.pose)) {
                    cp.pose = local;
                    cp.owner->compound->updateChildTransform(cp.childIndex, local, true);
                    if (cp.owner->inWorld) world.updateSingleAabb(cp.owner->rb.get());
                }
            }
        }
        retired.clear();
        syncedStamp = Transform::changeStamp();
    }

    // The sync of a query: nothing to do when no transform and no physics
    // setting changed since the last sync. (Shape fields set directly on a
    // collider count from the next step or full sync.)
    void SyncIfChanged() {
        if (syncedStamp != Transform::changeStamp()) Sync();
    }

    // ---- the step -----------------------------------------------------------

    void Step(float dt) {
        Sync();
        for (auto& bp : bodies) bp->preStepVelocity = FromBt(bp->rb->getLinearVelocity());
        if (dt > 0.0f) {
            nextZonePoints.clear();
            world.stepSimulation(dt, 0, dt);
            zonePoints.swap(nextZonePoints);
        }
        for (auto& bp : bodies) {
            BodyProxy& b = *bp;
            const btTransform& wt = b.rb->getWorldTransform();
            const Vector3 pos = FromBt(wt.getOrigin());
            const Quaternion rot = FromBt(wt.getRotation()).normalized();
            if (b.kinematic == 1) {
                b.prevPos = b.curPos = pos;
                b.prevRot = b.curRot = rot;
                b.steps = 0;
                continue;
            }
            b.prevPos = b.steps > 0 ? b.curPos : pos;
            b.prevRot = b.steps > 0 ? b.curRot : rot;
            b.curPos = pos;
            b.curRot = rot;
            ++b.steps;
            if (b.rb->isActive() || !b.written) {
                b.body->transform().SetPositionAndRotation(pos, rot);
                ReadBackTransform(b);
                ++b.poseVersion;
            }
        }
        GatherContacts();
    }

    Vector3 VelocityOf(const ColliderProxy& cp) const {
        const BodyProxy* bp = cp.owner;
        if (!bp) return Vector3::Zero();
        return bp->kinematic == 1 ? FromBt(bp->rb->getLinearVelocity()) : bp->preStepVelocity;
    }

    void GatherContacts() {
        points.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int n = m->getNumContacts();
            if (n == 0) continue;
            const ObjectRecord* r0 = RecordOf(m->getBody0());
            const ObjectRecord* r1 = RecordOf(m->getBody1());
            if (!r0 || !r1) continue;
            for (int j = 0; j < n; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderProxy* c0 = Resolve(*r0, pt.m_index0);
                ColliderProxy* c1 = Resolve(*r1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                const bool zone = c0->trigger || c1->trigger;
                if (pt.getDistance() > (zone ? 0.0f : kContactOffset)) continue;
                if (!LayersInteract(LayerBit(c0->layer), LayerBit(c1->layer))) continue;
                RawPoint rp;
                const bool swap = c0->order > c1->order;
                rp.a = swap ? c1 : c0;
                rp.b = swap ? c0 : c1;
                rp.key = PairKey{rp.a->order, rp.b->order, zone};
                const Vector3 on0 = FromBt(pt.getPositionWorldOnA()), on1 = FromBt(pt.getPositionWorldOnB());
                const Vector3 n10 = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
                rp.onA = swap ? on1 : on0;
                rp.onB = swap ? on0 : on1;
                rp.normalBA = swap ? -n10 : n10;
                rp.distance = pt.getDistance();
                rp.impulse = pt.getAppliedImpulse();
                points.push_back(rp);
            }
        }
        for (const ZonePoint& z : zonePoints) points.push_back(z.point);
        std::stable_sort(points.begin(), points.end(), [](const RawPoint& x, const RawPoint& y) { return x.key < y.key; });
        current.clear();
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            const RawPoint& rp = points[static_cast<std::size_t>(i)];
            if (current.empty() || !(current.back().key == rp.key)) {
                PairState s;
                s.key = rp.key;
                s.a = rp.a->ref;
                s.b = rp.b->ref;
                s.velocityA = VelocityOf(*rp.a);
                s.velocityB = VelocityOf(*rp.b);
                s.firstPoint = i;
                current.push_back(std::move(s));
            }
            PairState& s = current.back();
            ++s.pointCount;
            s.impulseOnA += rp.normalBA * rp.impulse;
        }
        gathered = true;
    }

    // ---- zones --------------------------------------------------------------

    // Every pair of the collision pass comes here. A pair with a trigger whose
    // shapes the exact test handles is decided here, without a manifold;
    // anything else goes through Bullet's own narrow phase.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        Impl& im = *static_cast<Dispatcher&>(d).impl;
        if (!im.TestZonePair(pair)) btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    static bool ZoneTestable(const ObjectRecord& rec) {
        if (rec.kind == ObjectRecord::Kind::Collider) return physics_detail::ZoneTestable(rec.collider->shape.get());
        for (const ColliderProxy* cp : rec.body->children) {
            if (!physics_detail::ZoneTestable(cp->shape.get())) return false;
        }
        return true;
    }

    // The world pose of a collider's shape in a collision object.
    static btTransform ShapePose(const ColliderProxy& cp, const btCollisionObject& object) {
        if (cp.object) return object.getWorldTransform();
        return object.getWorldTransform() * cp.owner->compound->getChildTransform(cp.childIndex);
    }

    // False when the pair is not a zone pair for the exact test.
    bool TestZonePair(btBroadphasePair& pair) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const ObjectRecord* r0 = RecordOf(o0);
        const ObjectRecord* r1 = RecordOf(o1);
        if (!r0 || !r1) return false;
        const auto isTrigger = [](const ObjectRecord& r) {
            return r.kind == ObjectRecord::Kind::Collider && r.collider->trigger;
        };
        if (!isTrigger(*r0) && !isTrigger(*r1)) return false;
        if (!ZoneTestable(*r0) || !ZoneTestable(*r1)) return false;
        // A manifold from a time the pair went the other way is dropped.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        if (!dispatcher.needsCollision(o0, o1)) {
            // Neither side is awake: what was found last time stands, as a
            // manifold left alone would.
            for (const ZonePoint& z : zonePoints) {
                if ((z.objects[0] == o0 && z.objects[1] == o1) || (z.objects[0] == o1 && z.objects[1] == o0))
                    nextZonePoints.push_back(z);
            }
            return true;
        }
        const auto test = [&](ColliderProxy* c0, ColliderProxy* c1) {
            if (!c0 || !c1 || c0 == c1) return;
            if (!LayersInteract(LayerBit(c0->layer), LayerBit(c1->layer))) return;
            if (!ShapesOverlap(c0->shape.get(), ShapePose(*c0, *o0), c1->shape.get(), ShapePose(*c1, *o1))) return;
            ZonePoint z;
            const bool swap = c0->order > c1->order;
            z.point.a = swap ? c1 : c0;
            z.point.b = swap ? c0 : c1;
            z.point.key = PairKey{z.point.a->order, z.point.b->order, true};
            z.objects[0] = o0;
            z.objects[1] = o1;
            nextZonePoints.push_back(z);
        };
        const auto each = [](const ObjectRecord& r, const auto& f) {
            if (r.kind == ObjectRecord::Kind::Collider) f(r.collider);
            else
                for (ColliderProxy* cp : r.body->children) f(cp);
        };
        each(*r0, [&](ColliderProxy* c0) { each(*r1, [&](ColliderProxy* c1) { test(c0, c1); }); });
        return true;
    }

    // ---- reports ----------------------------------------------------------

    static void SendToObject(SceneObject& object, const std::function<void(Component&)>& call) {
        if (!object.alive() || !object.activeInHierarchy()) return;
        std::vector<Component*> targets;
        targets.reserve(object.components().size());
        for (const auto& c : object.components()) {
            if (c && c->alive() && !c->state().tornDown) targets.push_back(c.get());
        }
        for (Component* c : targets) {
            if (!c->alive()) continue;
            try {
                call(*c);
            } catch (const std::exception& e) {
                Log::Exception(e, c);
            } catch (...) {
                Log::Exception(std::string("unknown exception in a contact callback"), c);
            }
        }
    }

    Collision MakeCollision(const PairState& p, bool forA, bool withPoints) const {
        Collider* self = forA ? p.a.get() : p.b.get();
        Collider* other = forA ? p.b.get() : p.a.get();
        Collision col;
        col.collider = other;
        col.thisCollider = self;
        col.sceneObject = &other->sceneObject();
        col.rigidbody = other->attachedRigidbody();
        col.relativeVelocity = forA ? p.velocityB - p.velocityA : p.velocityA - p.velocityB;
        col.impulse = forA ? p.impulseOnA : -p.impulseOnA;
        if (withPoints) {
            col.contacts.reserve(static_cast<std::size_t>(p.pointCount));
            for (int i = p.firstPoint; i < p.firstPoint + p.pointCount; ++i) {
                const RawPoint& rp = points[static_cast<std::size_t>(i)];
                ContactPoint cp;
                cp.point = forA ? rp.onB : rp.onA;
                cp.normal = forA ? rp.normalBA : -rp.normalBA;
                cp.separation = rp.distance;
                cp.thisCollider = self;
                cp.otherCollider = other;
                col.contacts.push_back(cp);
            }
        }
        return col;
    }

    void Report(const PairState& p, bool begin, bool withPoints) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? p.a.get() : p.b.get();
            Collider* other = side == 0 ? p.b.get() : p.a.get();
            if (!self || !other) return;  // torn down: the pair ends silently
            if (p.key.zone) {
                Ref<Collider> otherRef(other);
                SendToObject(self->sceneObject(), [&](Component& c) {
                    if (!otherRef) return;
                    if (begin) c.OnZoneEnter(*otherRef);
                    else c.OnZoneExit(*otherRef);
                });
            } else {
                const Collision col = MakeCollision(p, side == 0, withPoints);
                SendToObject(self->sceneObject(), [&](Component& c) {
                    if (begin) c.OnContactBegin(col);
                    else c.OnContactEnd(col);
                });
            }
        }
    }

    void Dispatch() {
        if (!gathered) return;
        gathered = false;
        // `before` takes the pairs of the previous dispatch, `previous` becomes
        // this step's; callbacks may run queries (not steps), which leave both alone.
        std::swap(before, previous);
        previous.assign(current.begin(), current.end());
        ended.clear();
        begun.clear();
        std::size_t i = 0, j = 0;
        while (i < before.size() || j < previous.size()) {
            if (j >= previous.size() || (i < before.size() && before[i].key < previous[j].key)) {
                ended.push_back(i++);
            } else if (i >= before.size() || previous[j].key < before[i].key) {
                begun.push_back(j++);
            } else {
                ++i;
                ++j;
            }
        }
        // Ends first, then begins, both in pair order.
        for (std::size_t k : ended) Report(before[k], false, false);
        for (std::size_t k : begun) Report(previous[k], true, true);
    }

    // ---- queries ----------------------------------------------------------

    bool Passes(const ColliderProxy& cp, unsigned mask, bool triggers) const {
        if (!cp.shape) return false;
        if (cp.trigger && !triggers) return false;
        return (LayerBit(cp.layer) & mask) != 0;
    }
    bool RecordPasses(const ObjectRecord& rec, unsigned mask, bool triggers) const {
        if (rec.kind == ObjectRecord::Kind::Collider) return Passes(*rec.collider, mask, triggers);
        return (rec.layerBits & mask) != 0;
    }

    struct Collect : btDbvt::ICollide {
        std::vector<const btCollisionObject*>* out = nullptr;
        void Process(const btDbvtNode* leaf) override {
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
    };

    // Colliders whose surface lies within `reach` of the centre (distance
    // from the surface <= reach), sorted in join order, into `out`.
    void Overlap(const Vector3& center, float reach, unsigned mask, bool triggers, std::vector<OverlapHit>& out) {
        out.clear();
        candidates.clear();
        const btVector3 r(reach, reach, reach);
        const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(center) - r, ToBt(center) + r);
        Collect collect;
        collect.out = &candidates;
        for (int s = 0; s < 2; ++s) {
            if (broadphase.m_sets[s].m_root)
                broadphase.m_sets[s].collideTVNoStackAlloc(broadphase.m_sets[s].m_root, volume, nodeStack, collect);
        }
        const auto test = [&](ColliderProxy* cp) {
            if (!cp || !Passes(*cp, mask, triggers)) return;
            if (!cp->hasWorldShape) return;
            // Against the shape as of the last sync, like the broad phase.
            if (cp->worldShape.type == ColliderShapeType::Mesh &&
                static_cast<const MeshCollider*>(cp->collider)->sharedMesh.get() != cp->worldShape.mesh)
                return;
            SurfacePoint sp;
            if (ShapeSurfacePoint(*cp->collider, cp->worldShape, center, reach, sp) && sp.distance <= reach)
                out.push_back({cp, sp});
        };
        for (const btCollisionObject* o : candidates) {
            const ObjectRecord* rec = RecordOf(o);
            if (!rec) continue;
            if (rec->kind == ObjectRecord::Kind::Collider) test(rec->collider);
            else if (rec->layerBits & mask)
                for (ColliderProxy* cp : rec->body->children) test(cp);
        }
        std::sort(out.begin(), out.end(),
                  [](const OverlapHit& a, const OverlapHit& b) { return a.proxy->order < b.proxy->order; });
    }

    // Length of the segment from `origin` along unit `dir` that can meet
    // anything: up to the far side of the world's bounds (plus `pad`).
    // Negative when the ray misses the world's box altogether.
    float ReachableLength(const btVector3& origin, const btVector3& dir, float pad) {
        btVector3 mn, mx;
        broadphase.getBroadphaseAabb(mn, mx);
        if (mn.x() > mx.x()) return -1.0f;  // empty world
        const btVector3 p(pad + 1.0f, pad + 1.0f, pad + 1.0f);
        mn -= p;
        mx += p;
        float tmin = 0.0f, tmax = std::numeric_limits<float>::max();
        for (int i = 0; i < 3; ++i) {
            const float o = origin[i], d = dir[i];
            if (std::fabs(d) < 1e-12f) {
                if (o < mn[i] || o > mx[i]) return -1.0f;
                continue;
            }
            float t0 = (mn[i] - o) / d, t1 = (mx[i] - o) / d;
            if (t0 > t1) std::swap(t0, t1);
            tmin = std::max(tmin, t0);
            tmax = std::min(tmax, t1);
            if (tmin > tmax) return -1.0f;
        }
        return tmax;
    }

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
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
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
            RaycastHit* out, int maxOut) {
        if (maxOut <= 0 || !(maxDistance > 0.0f)) return 0;
        const Vector3 dir = direction.normalized();
        if (dir.sqrMagnitude() < 0.5f) return 0;
        if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return 0;
        const btVector3 from = ToBt(origin), d = ToBt(dir);
        const float reach = ReachableLength(from, d, 0.0f);
        if (reach < 0.0f) return 0;
        const float length = std::min(maxDistance, reach);
        if (!(length > 0.0f)) return 0;
        const btVector3 to = from + d * length;
        RayCallback cb;
        cb.impl = this;
        cb.mask = mask;
        cb.triggers = triggers;
        cb.all = all;
        rayEntries.clear();
        cb.entries = &rayEntries;
        cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(from, to, cb);
        if (!all) {
            if (!cb.best.proxy) return 0;
            rayEntries.push_back(cb.best);
        }
        std::sort(rayEntries.begin(), rayEntries.end(), [](const RayHitEntry& a, const RayHitEntry& b) {
            return a.fraction != b.fraction ? a.fraction < b.fraction : a.proxy->order < b.proxy->order;
        });
        const int count = std::min(maxOut, static_cast<int>(rayEntries.size()));
        for (int i = 0; i < count; ++i) {
            const RayHitEntry& e = rayEntries[static_cast<std::size_t>(i)];
            RaycastHit& h = out[i];
            h.distance = e.fraction * length;
            h.point = origin + dir * h.distance;
            h.normal = FromBt(e.normal).normalized();
            h.collider = e.proxy->collider;
        }
        return count;
    }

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
                normal = normalInWorldSpace ? r.m_hitNormalLocal
                                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            }
            return m_closestHitFraction;
        }
    };

    bool Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, unsigned mask,
               bool triggers, RaycastHit& out) {
        if (!(radius > 0.0f) || !(maxDistance > 0.0f)) return false;
        const Vector3 dir = direction.normalized();
        if (dir.sqrMagnitude() < 0.5f) return false;
        const btVector3 from = ToBt(origin), d = ToBt(dir);
        const float reach = ReachableLength(from, d, radius);
        if (reach < 0.0f) return false;
        const float length = std::min(maxDistance, reach);
        if (!(length > 0.0f)) return false;
        // Colliders touching the sphere where it starts are not hits.
        Overlap(origin, radius, mask, triggers, startHits);
        btSphereShape sphere(radius);
        SweepCallback cb;
        cb.impl = this;
        cb.mask = mask;
        cb.triggers = triggers;
        cb.exclude = &startHits;
        const btTransform t0(btQuaternion::getIdentity(), from), t1(btQuaternion::getIdentity(), from + d * length);
        world.convexSweepTest(&sphere, t0, t1, cb, 0.0f);
        if (!cb.hit) return false;
        out.distance = cb.m_closestHitFraction * length;
        out.point = FromBt(cb.point);
        out.normal = FromBt(cb.normal).normalized();
        out.collider = cb.hit->collider;
        return true;
    }
};

// ---------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
    Engine& engine = Engine::Current();
    impl_->engine = &engine;
    engine.AddPhaseCallback(Phase::FixedStep, 200, [this] { Step(Time::fixedDeltaTime()); });
    engine.AddPhaseCallback(Phase::FixedStep, 300, [this] { DispatchContacts(); });
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().Module<PhysicsWorld>(); }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    gravity_ = gravity;
    Transform::NoteChange();
    impl_->world.setGravity(ToBt(gravity));
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Error("Physics.IgnoreLayerCollision: layers must lie in 0..31 (got " + std::to_string(layer1) + ", " +
                   std::to_string(layer2) + ")");
        return;
    }
    unsigned* m = impl_->matrix;
    const unsigned before1 = m[layer1], before2 = m[layer2];
    if (ignore) {
        m[layer1] &= ~(1u << layer2);
        m[layer2] &= ~(1u << layer1);
    } else {
        m[layer1] |= 1u << layer2;
        m[layer2] |= 1u << layer1;
    }
    if (m[layer1] != before1 || m[layer2] != before2) {
        impl_->matrixDirty = true;
        Transform::NoteChange();
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return (impl_->matrix[layer1] & (1u << layer2)) == 0;
}

LayerMask PhysicsWorld::GetLayerCollisionMask(int layer) const {
    if (layer < 0 || layer > 31) return LayerMask(0u);
    return LayerMask(impl_->matrix[layer]);
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::DispatchContacts() { impl_->Dispatch(); }

int PhysicsWorld::contactPairCount() const {
    int n = 0;
    for (const auto& p : impl_->current) n += p.key.zone ? 0 : 1;
    return n;
}
int PhysicsWorld::zonePairCount() const {
    int n = 0;
    for (const auto& p : impl_->current) n += p.key.zone ? 1 : 0;
    return n;
}

int PhysicsWorld::SphereContacts(const Vector3& center, float radius, float contactOffset, std::span<SphereContact> out,
                                 LayerMask mask, QueryTriggerInteraction triggers) {
    if (out.empty() || !(radius >= 0.0f)) return 0;
    if (autoSyncTransforms) impl_->SyncIfChanged();
    auto& hits = impl_->hits;
    impl_->Overlap(center, radius + std::max(0.0f, contactOffset), mask.value, ResolveTriggers(triggers), hits);
    const int count = std::min(static_cast<int>(out.size()), static_cast<int>(hits.size()));
    for (int i = 0; i < count; ++i) {
        const OverlapHit& h = hits[static_cast<std::size_t>(i)];
        SphereContact& c = out[static_cast<std::size_t>(i)];
        c.collider = h.proxy->collider;
        c.point = h.surface.point;
        c.normal = h.surface.normal;
        c.distance = h.surface.distance - radius;
    }
    return count;
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body.proxy()) return;
    Transform::NoteChange();
    auto bp = std::make_unique<BodyProxy>();
    bp->world = this;
    bp->body = &body;
    bp->order = impl_->nextOrder++;
    bp->compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(std::max(body.mass(), 1e-7f), nullptr, bp->compound.get(),
                                                  btVector3(1, 1, 1));
    bp->rb = std::make_unique<btRigidBody>(info);
    bp->rb->setUserPointer(&bp->record);
    bp->record = ObjectRecord{ObjectRecord::Kind::Body, nullptr, bp.get(), LayerBit(body.sceneObject().layer())};
    bp->rb->setFlags(bp->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bp->rb->setSleepingThresholds(0.05f, 0.05f);
    const WorldPose pose = PoseOf(body.transform());
    const btTransform t = ToBt(pose.position, pose.rotation);
    bp->rb->setWorldTransform(t);
    bp->rb->setInterpolationWorldTransform(t);
    bp->prevPos = bp->curPos = pose.position;
    bp->prevRot = bp->curRot = pose.rotation;
    bp->rb->setLinearVelocity(ToBt(body.velocity()));
    bp->rb->setAngularVelocity(ToBt(body.angularVelocity()));
    Impl& im = *impl_;
    BodyProxy* raw = bp.get();
    im.bodies.push_back(std::move(bp));
    im.bodyByObject.emplace(&body.sceneObject(), raw);
    ++im.bodiesVersion;
    im.ApplySettings(*raw);  // adds it to the Bullet world
    im.ReadBackTransform(*raw);
    body.SetProxy(raw);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    BodyProxy* bp = body.proxy();
    if (!bp) return;
    Transform::NoteChange();
    Impl& im = *impl_;
    im.RemoveBodyFromWorld(*bp);
    for (auto& cp : im.colliders) {
        if (cp->owner != bp) continue;
        if (cp->object) {
            im.RemoveObject(cp->object.get());
            cp->object.reset();
        }
        cp->owner = nullptr;
        cp->childIndex = -1;
        cp->built = false;  // re-attached (as static, or to another body) at the next sync
    }
    bp->children.clear();
    auto it = im.bodyByObject.find(&body.sceneObject());
    if (it != im.bodyByObject.end() && it->second == bp) im.bodyByObject.erase(it);
    // Another body on the same object takes over.
    for (auto& other : im.bodies) {
        if (other.get() != bp && &other->body->sceneObject() == &body.sceneObject()) {
            im.bodyByObject[&body.sceneObject()] = other.get();
            break;
        }
    }
    im.bodies.erase(std::remove_if(im.bodies.begin(), im.bodies.end(), [&](const auto& p) { return p.get() == bp; }),
                    im.bodies.end());
    ++im.bodiesVersion;
    body.SetProxy(nullptr);
}

void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider.proxy()) return;
    Transform::NoteChange();
    auto cp = std::make_unique<ColliderProxy>();
    cp->world = this;
    cp->collider = &collider;
    cp->order = impl_->nextOrder++;
    cp->ref = Ref<Collider>(&collider);
    collider.SetProxy(cp.get());
    impl_->colliders.push_back(std::move(cp));
    colliders_.push_back(&collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderProxy* cp = collider.proxy();
    if (!cp) return;
    Transform::NoteChange();
    Impl& im = *impl_;
    im.Detach(*cp, true);
    im.Retire(*cp);
    im.colliders.erase(std::remove_if(im.colliders.begin(), im.colliders.end(),
                                      [&](const auto& p) { return p.get() == cp; }),
                       im.colliders.end());
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider), colliders_.end());
    collider.SetProxy(nullptr);
    // Nothing in Bullet refers to its shape any more.
    im.retired.clear();
}

// ---------------------------------------------------------------------------
// Components joining and leaving the world

Collider::~Collider() {
    if (proxy_) proxy_->world->RemoveCollider(*this);
}

void Collider::OnBecameActive() { PhysicsWorld::Current().AddCollider(*this); }

void Collider::OnBecameInactive() {
    if (proxy_) proxy_->world->RemoveCollider(*this);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const ColliderProxy* cp = proxy_;
    if (!cp || !cp->shape || !(maxDistance > 0.0f)) return false;
    PhysicsWorld::Impl& im = cp->world->impl();
    if (cp->world->autoSyncTransforms) im.SyncIfChanged();
    if (!cp->shape) return false;
    const Vector3 dir = ray.direction.normalized();
    if (dir.sqrMagnitude() < 0.5f) return false;
    // This collider's own box bounds the segment.
    const Bounds b = bounds();
    const float length = std::min(maxDistance, Vector3::Distance(ray.origin, b.center) + b.extents.magnitude() + 1.0f);
    const btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
    const btCollisionObject* object = cp->object ? cp->object.get() : (cp->owner ? cp->owner->rb.get() : nullptr);
    if (!object) return false;
    btTransform shapeWorld = cp->object ? cp->object->getWorldTransform()
                                        : cp->owner->rb->getWorldTransform() * cp->pose;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(object), cp->shape.get(), shapeWorld, cb);
    if (!cb.hasHit()) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    hit.collider = const_cast<Collider*>(this);
    return true;
}

Transform* Collision::transform() const {
    SceneObject* o = sceneObject.get();
    return o ? &o->transform() : nullptr;
}

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

// ---------------------------------------------------------------------------
// The facade

namespace {
PhysicsWorld& W() { return PhysicsWorld::Current(); }
PhysicsWorld::Impl& Prepared(PhysicsWorld& w) {
    if (w.autoSyncTransforms) w.impl().SyncIfChanged();
    return w.impl();
}
}  // namespace

Vector3 Physics::gravity() { return W().gravity(); }
void Physics::SetGravity(const Vector3& g) { W().SetGravity(g); }
bool Physics::queriesHitTriggers() { return W().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { W().queriesHitTriggers = hit; }
bool Physics::autoSyncTransforms() { return W().autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool sync) { W().autoSyncTransforms = sync; }
void Physics::SyncTransforms() { W().SyncTransforms(); }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { W().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return W().GetIgnoreLayerCollision(a, b); }
LayerMask Physics::GetLayerCollisionMask(int layer) { return W().GetLayerCollisionMask(layer); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = W();
    PhysicsWorld::Impl& im = Prepared(w);
    return im.Ray(origin, direction, maxDistance, mask.value, w.ResolveTriggers(triggers), false, &hit, 1) == 1;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = W();
    PhysicsWorld::Impl& im = Prepared(w);
    std::vector<RaycastHit> out(im.colliders.size());
    const int n = im.Ray(origin, direction, maxDistance, mask.value, w.ResolveTriggers(triggers), true, out.data(),
                         static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, mask, triggers);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                             QueryTriggerInteraction triggers) {
    PhysicsWorld& w = W();
    PhysicsWorld::Impl& im = Prepared(w);
    return im.Ray(ray.origin, ray.direction, maxDistance, mask.value, w.ResolveTriggers(triggers), true,
                  results.data(), static_cast<int>(results.size()));
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, LayerMask mask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, mask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask,
                       QueryTriggerInteraction triggers) {
    const Vector3 d = end - start;
    const float length = d.magnitude();
    if (!(length > 0.0f)) return false;
    return Raycast(start, d / length, hit, length, mask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (!(radius > 0.0f)) return out;
    PhysicsWorld& w = W();
    PhysicsWorld::Impl& im = Prepared(w);
    im.Overlap(center, radius, mask.value, w.ResolveTriggers(triggers), im.hits);
    out.reserve(im.hits.size());
    for (const OverlapHit& h : im.hits) out.push_back(h.proxy->collider);
    return out;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                                   QueryTriggerInteraction triggers) {
    if (!(radius > 0.0f) || results.empty()) return 0;
    PhysicsWorld& w = W();
    PhysicsWorld::Impl& im = Prepared(w);
    im.Overlap(center, radius, mask.value, w.ResolveTriggers(triggers), im.hits);
    const int count = std::min(static_cast<int>(results.size()), static_cast<int>(im.hits.size()));
    for (int i = 0; i < count; ++i) results[static_cast<std::size_t>(i)] = im.hits[static_cast<std::size_t>(i)].proxy->collider;
    return count;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int maxResults,
                                   LayerMask mask, QueryTriggerInteraction triggers) {
    if (!results || maxResults <= 0) return 0;
    return OverlapSphereNonAlloc(center, radius, std::span<Collider*>(results, static_cast<std::size_t>(maxResults)),
                                 mask, triggers);
}

bool Physics::CheckSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers) {
    Collider* one = nullptr;
    return OverlapSphereNonAlloc(center, radius, std::span<Collider*>(&one, 1), mask, triggers) == 1;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = W();
    PhysicsWorld::Impl& im = Prepared(w);
    return im.Sweep(origin, radius, direction, maxDistance, mask.value, w.ResolveTriggers(triggers), hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction triggers) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, mask, triggers);
}

bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, mask, triggers);
}

}  // namespace eng
