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
#include "engine/physics/world_impl.h"

namespace eng {

// ---------------------------------------------------------------------------
// The implementation

PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : self(owner) {
    // A function-local static: the object is built once, with the first Impl, and shared by any
    // later one.
    static CombineSetup combine;
    filter.impl = this;
    dispatcher.impl = this;
    dispatcher.setNearCallback(&Impl::NearCallback);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // With this off, Bullet updates the bounds of active objects only. Code that moves a sleeping
    // or static object must call updateSingleAabb itself.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(ToBt(self.gravity_));
    // All bits set: each layer starts out interacting with every layer, itself included.
    for (unsigned& row : matrix) row = 0xFFFFFFFFu;
}

PhysicsWorld::Impl::~Impl() {
    // Objects leave the Bullet world before the proxies that own them are freed. Clearing the
    // components' proxy pointers keeps their later destructors from calling into a world that is
    // gone.
    for (auto& cp : colliders) {
        if (cp->object) world.removeCollisionObject(cp->object.get());
        if (cp->collider) cp->collider->SetProxy(nullptr);
    }
    for (auto& bp : bodies) {
        if (bp->inWorld) world.removeRigidBody(bp->rb.get());
        if (bp->body) bp->body->SetProxy(nullptr);
    }
}

bool PhysicsWorld::Impl::LayersInteract(unsigned a, unsigned b) const {
    // Both arguments are masks, since a body's colliders can lie on several layers. With a = 0b101
    // and b = 0b10 the loop tests rows 0 and 2 for bit 1, and it ends once a has no bits left.
    for (int i = 0; i < 32 && a; ++i, a >>= 1) {
        if ((a & 1u) && (matrix[i] & b)) return true;
    }
    return false;
}

// A fingerprint of a transform's chain of ancestors.
std::uintptr_t PhysicsWorld::Impl::Ancestry(const Transform& t) {
    // The collider's own transform is left out, and a root gives 0. Parents are mixed in one after
    // the other, so their order affects the value too.
    std::uintptr_t h = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 0x100000001b3ull + 1;
    return h;
}

// The owner body, looked up again only when bodies came or went or the
// collider's ancestry changed.
BodyProxy* PhysicsWorld::Impl::OwnerOf(ColliderProxy& cp) const {
    const std::uintptr_t ancestry = Ancestry(cp.collider->transform());
    // built is tested as well because Detach and RemoveBody clear it together with owner; a null
    // owner left by them must not be taken for a looked-up answer.
    if (cp.built && cp.seenBodies == bodiesVersion && cp.seenAncestry == ancestry) return cp.owner;
    cp.seenBodies = bodiesVersion;
    cp.seenAncestry = ancestry;
    return FindOwner(*cp.collider);
}

BodyProxy* PhysicsWorld::Impl::FindOwner(const Collider& c) const {
    if (bodyByObject.empty()) return nullptr;
    // The walk starts at the collider's own object and goes up, so the nearest body wins when
    // bodies are nested.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        auto it = bodyByObject.find(&t->sceneObject());
        if (it != bodyByObject.end()) return it->second;
    }
    return nullptr;
}

// The collider of a record, given the child index a contact or hit carries.
ColliderProxy* PhysicsWorld::Impl::Resolve(const ObjectRecord& rec, int index) {
    if (rec.kind == ObjectRecord::Kind::Collider) return rec.collider;
    const auto& children = rec.body->children;
    // RebuildCompound keeps children and the compound's shapes in the same order, which lets the
    // index pick the collider. An index out of range, such as -1, still resolves when the body has
    // one collider; otherwise the answer is null.
    if (index >= 0 && index < static_cast<int>(children.size())) return children[static_cast<std::size_t>(index)];
    return children.size() == 1 ? children.front() : nullptr;
}

void PhysicsWorld::Impl::Retire(ColliderProxy& cp) {
    if (!cp.shape && !cp.meshData) return;
    Retired r;
    // A compound may still point at the shape, because Attach detaches without rebuilding. Parking
    // it in retired keeps it alive until the compound has let go.
    r.shape = std::move(cp.shape);
    r.meshData = std::move(cp.meshData);
    // Moving a vector hands over its buffer, so the addresses held by meshData stay valid. The
    // clears below bring the moved-from vectors to a known empty state.
    r.vertices = std::move(cp.meshVertices);
    r.indices = std::move(cp.meshIndices);
    retired.push_back(std::move(r));
    cp.meshVertices.clear();
    cp.meshIndices.clear();
}

void PhysicsWorld::Impl::BuildShape(ColliderProxy& cp, const ShapeKey& key) {
    Retire(cp);
    const Collider& c = *cp.collider;
    // Radii and heights use the magnitude of the scale, so a mirrored axis gives no negative
    // length. Mesh points further down take the signed scale and do mirror.
    const Vector3 scale = AbsV(key.scale);
    switch (key.type) {
        case ColliderShapeType::Box: {
            // Half extents, each raised to at least kMinExtent so that a flat box keeps some
            // volume. Size (2, 0, 4) under scale (1, 1, -3) gives 1, kMinExtent and 6.
            const Vector3 h =
                Vector3::Max(AbsV(Vector3::Scale(key.size, key.scale)) * 0.5f, Vector3::One() * kMinExtent);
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
            // The radius takes the larger scale of the two axes across the capsule. The modulo
            // finds them: for dir = 2 they are axes 0 and 1.
            const float r =
                std::max(std::fabs(key.radius) * std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]), kMinExtent);
            const float h = std::max(std::fabs(key.height) * scale[dir], 2.0f * r);
            // key.height includes the caps, while Bullet wants the length between the cap centres.
            // Radius 0.5, height 2 and scale (1, 2, 1) along axis 1 give r = 0.5, h = 4 and a
            // cylinder of 3. A height below 2r ends as a ball with cylinder 0.
            const float cylinder = h - 2.0f * r;
            if (dir == 0) cp.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (dir == 2) cp.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else cp.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        }
        case ColliderShapeType::Mesh: {
            const Mesh* mesh = key.mesh;
            // Leaves the shape null; Attach then marks the collider as built but puts nothing into
            // Bullet.
            if (!mesh || mesh->vertices().empty()) break;
            const auto& verts = mesh->vertices();
            const auto& tris = mesh->triangles();
            const int count = static_cast<int>(verts.size());
            if (key.hull) {
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds update, so it is done once after the loop and
                // not for each point.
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
            // Stops before an incomplete last triple: 7 indices give two triangles, and the
            // seventh is dropped.
            for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
                const int a = tris[i], b = tris[i + 1], d = tris[i + 2];
                // An index outside the vertices would make Bullet read past the array, so that
                // triangle is skipped and the others are kept.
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
            // This array copies nothing and points into meshIndices and meshVertices. Both must be
            // complete before this line and stay unchanged while the shape lives.
            cp.meshData =
                std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(cp.meshIndices.size() / 3),
                                                             cp.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                                                             count, cp.meshVertices.data(),
                                                             static_cast<int>(3 * sizeof(btScalar)));
            cp.shape = std::make_unique<btBvhTriangleMeshShape>(cp.meshData.get(), true, true);
            break;
        }
    }
    // Stored even when no shape came out. Attach tests the shape as well as the key, so such a
    // collider is tried again at its next attach.
    cp.key = key;
}

void PhysicsWorld::Impl::AddObject(btCollisionObject* o) {
    // Group and mask let all pairs through, which leaves the decision to the overlap filter set in
    // the constructor.
    world.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// Takes an object out of the Bullet world; its zone points go with its
// pairs, as its manifolds do.
void PhysicsWorld::Impl::RemoveObject(btCollisionObject* o) {
    world.removeCollisionObject(o);
    ForgetZonesOf(o);
}

void PhysicsWorld::Impl::ForgetZonesOf(const btCollisionObject* o) {
    // Zone points hold raw object pointers, so they have to go before the object is freed.
    zonePoints.erase(std::remove_if(zonePoints.begin(), zonePoints.end(),
                                    [&](const ZonePoint& z) { return z.objects[0] == o || z.objects[1] == o; }),
                     zonePoints.end());
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyProxy& bp) {
    world.addRigidBody(bp.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    bp.inWorld = true;
    // Bullet could otherwise put a resting kinematic body to sleep and stop updating its bounds.
    if (bp.kinematic == 1) bp.rb->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyProxy& bp) {
    // The flag makes a call on a body outside the world harmless; ApplySettings relies on that for
    // a body it is about to add for the first time.
    if (bp.inWorld) {
        world.removeRigidBody(bp.rb.get());
        ForgetZonesOf(bp.rb.get());
    }
    bp.inWorld = false;
}

// Takes a collider out of Bullet (its shape stays).
void PhysicsWorld::Impl::Detach(ColliderProxy& cp, bool rebuildNow) {
    if (cp.object) {
        RemoveObject(cp.object.get());
        cp.object.reset();
    }
    // Solid colliders of a body sit in its compound and have no object; triggers have an object
    // and are absent from children. An immediate rebuild is for a collider about to be freed,
    // whose shape the compound must drop first.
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

void PhysicsWorld::Impl::Attach(ColliderProxy& cp, BodyProxy* owner, const ShapeKey& key, bool trigger, int layer) {
    Detach(cp, false);
    // A change of layer, trigger flag or owner keeps the shape; a new key or a missing shape
    // builds one.
    if (!cp.shape || !(key == cp.key)) BuildShape(cp, key);
    cp.owner = owner;
    cp.trigger = trigger;
    cp.layer = layer;
    cp.built = true;
    // Makes the next Unmoved call report a move, so the pose is taken afresh.
    cp.seen = false;
    MaterialOf(*cp.collider, cp.friction, cp.restitution);
    if (!cp.shape) return;  // nothing to collide with
    if (trigger || !owner) {
        // The object's user pointer refers to this record inside the proxy, so the proxy must keep
        // its address while the object exists.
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
        // A solid collider on a body gets its pose and child index later, in RebuildCompound,
        // which the dirty flag asks for.
        owner->children.push_back(&cp);
        owner->childrenDirty = true;
    }
}

// The collider's pose within its body (refreshing its world shape).
btTransform PhysicsWorld::Impl::ChildLocalPose(ColliderProxy& cp, const BodyProxy& bp) const {
    const WorldPose body = PoseOf(bp.body->transform());
    const btTransform bodyPose = ToBt(body.position, body.rotation);
    // Takes the world pose into the body's frame: with an unrotated body at (10, 0, 0), a shape at
    // (12, 1, 0) lands at (2, 1, 0).
    return bodyPose.inverse() * RefreshWorldShape(cp);
}

void PhysicsWorld::Impl::RebuildCompound(BodyProxy& bp) {
    btCompoundShape& compound = *bp.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    auto& ch = bp.children;
    // Sorting by creation order means that detaching and re-attaching a collider changes neither
    // the child indices nor which surface the body takes.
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
    // Inertia depends on the compound's shapes, so ApplySettings has to run after this to bring it
    // up to date.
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

void PhysicsWorld::Impl::ApplySettings(BodyProxy& bp) {
    // Each setting is compared with the value last applied, kept in the proxy, and Bullet is
    // touched where they differ. The motion type comes first because changing it marks the mass
    // dirty for the block below.
    Rigidbody& b = *bp.body;
    btRigidBody& rb = *bp.rb;
    const int kinematic = b.isKinematic() ? 1 : 0;
    const float dt = Time::fixedDeltaTime();
    if (kinematic != bp.kinematic) {
        RemoveBodyFromWorld(bp);
        bp.kinematic = kinematic;
        if (kinematic) {
            rb.setMassProps(0, btVector3(0, 0, 0));
            // Bullet flags a body of zero mass as static, so that flag is cleared as the kinematic
            // one is set.
            rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            rb.setCollisionFlags(rb.getCollisionFlags() &
                                 ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
            // A plain setActivationState does not leave DISABLE_DEACTIVATION, which AddBodyToWorld
            // sets for kinematic bodies; the forced call does.
            rb.forceActivationState(ACTIVE_TAG);
        }
        bp.massDirty = true;
        AddBodyToWorld(bp);
        // The pose where the body is now; no sweep from the old pose.
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
    }
    // A kinematic body stays at mass 0. Switching back marks the mass dirty again, so the real one
    // returns.
    if (!kinematic && (bp.massDirty || b.mass() != bp.mass)) {
        const float mass = std::max(b.mass(), 1e-7f);
        // Without shapes the inertia is that of a solid ball of radius 0.5, 0.4 * m * r * r: a
        // mass of 10 gives 1 on each axis.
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
    // A dynamic body is woken on a change, since a sleeping one would otherwise stay where it is
    // under the new gravity.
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
        // Motion already under way along an axis that is now frozen is cut here, as the new
        // factors do not alter stored velocities.
        rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
        rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
        bp.constraints = c;
    }
}

void PhysicsWorld::Impl::ReadBackTransform(BodyProxy& bp) {
    const Transform& t = bp.body->transform();
    // Stores what the transform reports back. Conversion through a parent can round, and comparing
    // with the value meant to be written could then look like a move.
    bp.writtenPos = t.position();
    bp.writtenRot = t.rotation();
    bp.written = true;
}

void PhysicsWorld::Impl::SyncBodyPose(BodyProxy& bp) {
    Transform& t = bp.body->transform();
    btRigidBody& rb = *bp.rb;
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    bool changed = false;
    if (bp.kinematic == 1) {
        // A waiting move wins over the transform and is then written to it. Each part stands
        // alone: MovePosition by itself keeps the transform's rotation.
        const Vector3 tp = bp.hasMovePos ? bp.movePos : p;
        const Quaternion tq = (bp.hasMoveRot ? bp.moveRot : q).normalized();
        if (bp.hasMovePos || bp.hasMoveRot) t.SetPositionAndRotation(tp, tq);
        const btTransform target = ToBt(tp, tq);
        // Without a teleport the interpolation pose stays behind, and Bullet takes a kinematic
        // body's velocity from the gap between the two poses. That velocity is what pushes and
        // carries other bodies.
        if (bp.teleport || !Same(target, rb.getWorldTransform())) {
            rb.setWorldTransform(target);
            changed = true;
        }
        // A teleport does not sweep: no velocity from the old pose.
        if (bp.teleport) rb.setInterpolationWorldTransform(target);
    } else {
        // A transform that differs from the last read-back was moved by other code, and the body
        // follows it. Before the first read-back it counts as moved.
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
            // Without this the pose just written would count as an outside move at the next sync.
            ReadBackTransform(bp);
            changed = true;
        }
    }
    // Requests last for one sync; left set, they would hold the body at the same pose.
    bp.hasMovePos = bp.hasMoveRot = bp.teleport = false;
    if (changed) {
        // Unmoved compares this count, so the body's colliders notice the move.
        ++bp.poseVersion;
        if (bp.inWorld) world.updateSingleAabb(&rb);
    }
}

// True when the collider's transform (and its body's pose) are as at the
// last sync; otherwise remembers the new ones.
bool PhysicsWorld::Impl::Unmoved(ColliderProxy& cp) {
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

// ---------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
    Engine& engine = Engine::Current();
    impl_->engine = &engine;
    // The step length is read at each call, so a changed value takes effect without registering
    // again.
    engine.AddPhaseCallback(Phase::FixedStep, 200, [this] { Step(Time::fixedDeltaTime()); });
    engine.AddPhaseCallback(Phase::FixedStep, 300, [this] { DispatchContacts(); });
}

// Defined here because unique_ptr needs the complete Impl type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().Module<PhysicsWorld>(); }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    gravity_ = gravity;
    // Bodies carry their own gravity and take the new one in ApplySettings, so a sync has to be
    // marked as due.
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
        // The matrix is kept symmetric, so either layer's row gives the same answer. Ignoring 8
        // and 9 clears bit 9 of row 8 and bit 8 of row 9.
        m[layer1] &= ~(1u << layer2);
        m[layer2] &= ~(1u << layer1);
    } else {
        m[layer1] |= 1u << layer2;
        m[layer2] |= 1u << layer1;
    }
    // Repeating a setting that already holds leaves the matrix clean and asks for no sync.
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
    // Written as a negated comparison so that a NaN radius is turned away along with negative
    // ones.
    if (out.empty() || !(radius >= 0.0f)) return 0;
    if (autoSyncTransforms) impl_->SyncIfChanged();
    auto& hits = impl_->hits;
    // The search uses the grown radius, but distances are measured from the real one. With radius
    // 0.5 and offset 0.1, a surface 0.55 away is found at distance 0.05, and one at 0.3 gives
    // -0.2.
    impl_->Overlap(center, radius + std::max(0.0f, contactOffset), mask.value, ResolveTriggers(triggers), hits);
    // Hits beyond the size of out are dropped, and the return value counts just those written.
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
    // No motion state is given, so poses are carried between transform and body by this code.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(body.mass(), 1e-7f), nullptr, bp->compound.get(),
                                                  btVector3(1, 1, 1));
    bp->rb = std::make_unique<btRigidBody>(info);
    bp->rb->setUserPointer(&bp->record);
    bp->record = ObjectRecord{ObjectRecord::Kind::Body, nullptr, bp.get(), LayerBit(body.sceneObject().layer())};
    // Otherwise Bullet would overwrite the body's gravity with the world's whenever it is added,
    // and useGravity would be lost.
    bp->rb->setFlags(bp->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bp->rb->setSleepingThresholds(0.05f, 0.05f);
    const WorldPose pose = PoseOf(body.transform());
    const btTransform t = ToBt(pose.position, pose.rotation);
    bp->rb->setWorldTransform(t);
    bp->rb->setInterpolationWorldTransform(t);
    bp->prevPos = bp->curPos = pose.position;
    bp->prevRot = bp->curRot = pose.rotation;
    // The proxy is not set on the component yet, so velocity() returns the value kept there while
    // it was out of the world.
    bp->rb->setLinearVelocity(ToBt(body.velocity()));
    bp->rb->setAngularVelocity(ToBt(body.angularVelocity()));
    Impl& im = *impl_;
    BodyProxy* raw = bp.get();
    im.bodies.push_back(std::move(bp));
    // emplace leaves an existing entry alone, so the first body on an object stays the owner of
    // its colliders.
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
    // The Bullet world must let go of the body before its proxy, and with it the body and
    // compound, is freed below.
    im.RemoveBodyFromWorld(*bp);
    for (auto& cp : im.colliders) {
        if (cp->owner != bp) continue;
        // Triggers on the body have objects of their own; the solid colliders went with the
        // compound.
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
    // This frees the proxy, so bp must not be dereferenced after it.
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
    // The order matters: the compound drops the shape, Retire takes it over, the proxy is erased,
    // and the shape is freed at the end.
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
    // Covers a collider destroyed while still in the world; after OnBecameInactive the proxy is
    // null and nothing is left to do.
    if (proxy_) proxy_->world->RemoveCollider(*this);
}

void Collider::OnBecameActive() { PhysicsWorld::Current().AddCollider(*this); }

void Collider::OnBecameInactive() {
    if (proxy_) proxy_->world->RemoveCollider(*this);
}

}  // namespace eng
