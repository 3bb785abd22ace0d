// The physics world's queries: overlaps, rays and sweeps, a collider's own
// ray test, and the Physics facade.
#include "engine/physics/world_impl.h"

namespace eng {

// A proxy without a shape is refused before its layer is looked at, so callers need not test for
// one. Triggers are turned away unless the query asked for them, and after that one matching layer
// bit is enough.
bool PhysicsWorld::Impl::Passes(const ColliderProxy& cp, unsigned mask, bool triggers) const {
    if (!cp.shape) return false;
    if (cp.trigger && !triggers) return false;
    return (LayerBit(cp.layer) & mask) != 0;
}

// For a body this is a coarse test: the record's layer bits say whether some child may match, and
// neither the trigger flag nor a single child's layer is looked at. A body that passes still needs
// Passes on each child, as Overlap does.
bool PhysicsWorld::Impl::RecordPasses(const ObjectRecord& rec, unsigned mask, bool triggers) const {
    if (rec.kind == ObjectRecord::Kind::Collider) return Passes(*rec.collider, mask, triggers);
    return (rec.layerBits & mask) != 0;
}

// Colliders whose surface lies within `reach` of the centre (distance
// from the surface <= reach), sorted in join order, into `out`.
void PhysicsWorld::Impl::Overlap(const Vector3& center, float reach, unsigned mask, bool triggers,
                                 std::vector<OverlapHit>& out) {
    // The candidate list and node stack are members reused from call to call, so two overlaps must
    // not run at once on one world. The caller's vector is emptied first, and earlier results in
    // it are lost.
    out.clear();
    candidates.clear();
    const btVector3 r(reach, reach, reach);
    // The box around the sphere lets in too much at its corners. With reach 2, a point offset by
    // (1.9, 1.9, 1.9) is inside the box yet about 3.29 from the centre, so each candidate still
    // needs the surface test below.
    const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(center) - r, ToBt(center) + r);
    Collect collect;
    collect.out = &candidates;
    // Bullet's dynamic tree broad phase keeps moving and settled proxies in two separate trees.
    // Both must be walked, or objects at rest would drop out of the results.
    for (int s = 0; s < 2; ++s) {
        if (broadphase.m_sets[s].m_root)
            broadphase.m_sets[s].collideTVNoStackAlloc(broadphase.m_sets[s].m_root, volume, nodeStack, collect);
    }
    const auto test = [&](ColliderProxy* cp) {
        if (!cp || !Passes(*cp, mask, triggers)) return;
        // The surface test reads worldShape, so a collider that has none yet is passed over.
        if (!cp->hasWorldShape) return;
        // Against the shape as of the last sync, like the broad phase.
        if (cp->worldShape.type == ColliderShapeType::Mesh &&
            static_cast<const MeshCollider*>(cp->collider)->sharedMesh.get() != cp->worldShape.mesh)
            return;
        SurfacePoint sp;
        if (ShapeSurfacePoint(*cp->collider, cp->worldShape, center, reach, sp) && sp.distance <= reach)
            out.push_back({cp, sp});
    };
    // A candidate is a collision object, not a collider: it may stand for one collider or for a
    // body with several. Body children go through the same test one by one, so each is reported or
    // refused on its own layer, trigger flag and distance.
    for (const btCollisionObject* o : candidates) {
        const ObjectRecord* rec = RecordOf(o);
        if (!rec) continue;
        if (rec->kind == ObjectRecord::Kind::Collider) test(rec->collider);
        else if (rec->layerBits & mask)
            for (ColliderProxy* cp : rec->body->children) test(cp);
    }
    // Tree order depends on how the broad phase happens to be arranged. Sorting by join order
    // makes the result repeatable, and it also decides which colliders survive when a caller has
    // room for fewer than were found.
    std::sort(out.begin(), out.end(),
              [](const OverlapHit& a, const OverlapHit& b) { return a.proxy->order < b.proxy->order; });
}

// Length of the segment from `origin` along unit `dir` that can meet
// anything: up to the far side of the world's bounds (plus `pad`).
// Negative when the ray misses the world's box altogether.
float PhysicsWorld::Impl::ReachableLength(const btVector3& origin, const btVector3& dir, float pad) {
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    if (mn.x() > mx.x()) return -1.0f;  // empty world
    // One unit of slack is added beyond the pad, so the cut-off segment ends past the outermost
    // surface and not right on it.
    const btVector3 p(pad + 1.0f, pad + 1.0f, pad + 1.0f);
    mn -= p;
    mx += p;
    // Slab test: tmin and tmax hold the stretch of the ray inside the slabs seen so far. Starting
    // tmin at 0 rejects a box that lies wholly behind the origin and accepts an origin inside it.
    float tmin = 0.0f, tmax = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i], d = dir[i];
        // A ray almost parallel to this pair of planes cannot be divided by its direction. It
        // either stays between them for its whole length or misses the box.
        if (std::fabs(d) < 1e-12f) {
            if (o < mn[i] || o > mx[i]) return -1.0f;
            continue;
        }
        float t0 = (mn[i] - o) / d, t1 = (mx[i] - o) / d;
        // A negative direction component meets the upper plane first, so the two distances are put
        // in order.
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return -1.0f;
    }
    // The exit distance is returned, not the entry. With x bounds -10 to 10 and pad 0 the slab is
    // -11 to 11; from x = -20 along +x the ray enters at 9 and leaves at 31, and 31 is the result.
    return tmax;
}

// Fills `out` with hits sorted by distance; returns how many were found.
int PhysicsWorld::Impl::Ray(const Vector3& origin, const Vector3& direction, float maxDistance, unsigned mask,
                            bool triggers, bool all, RaycastHit* out, int maxOut) {
    // Written as a negated comparison so that a NaN distance is refused too.
    if (maxOut <= 0 || !(maxDistance > 0.0f)) return 0;
    const Vector3 dir = direction.normalized();
    // A unit vector has squared length 1, so a value under 0.5 means the direction could not be
    // normalized.
    if (dir.sqrMagnitude() < 0.5f) return 0;
    // A NaN origin would slip through ReachableLength, because each of its comparisons would come
    // out false.
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return 0;
    const btVector3 from = ToBt(origin), d = ToBt(dir);
    const float reach = ReachableLength(from, d, 0.0f);
    if (reach < 0.0f) return 0;
    // Bullet reports hits as a fraction of the segment, so an infinite maxDistance must be cut to
    // a finite length first. With reach 31, an unlimited ray becomes 31 long, and a hit at
    // fraction 0.25 is 7.75 away.
    const float length = std::min(maxDistance, reach);
    if (!(length > 0.0f)) return 0;
    const btVector3 to = from + d * length;
    RayCallback cb;
    cb.impl = this;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.all = all;
    // rayEntries is scratch storage shared by rays on this world; entries left from the last ray
    // would otherwise be reported again.
    rayEntries.clear();
    cb.entries = &rayEntries;
    // Selects Bullet's GJK cast for rays against convex shapes in place of its default sub-simplex
    // cast.
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.rayTest(from, to, cb);
    // In closest-hit mode the callback leaves its result in best. Moving it into the list lets
    // both modes share the sorting and filling below.
    if (!all) {
        if (!cb.best.proxy) return 0;
        rayEntries.push_back(cb.best);
    }
    // Equal fractions fall back to join order, so coincident surfaces come out in the same order
    // from one call to the next.
    std::sort(rayEntries.begin(), rayEntries.end(), [](const RayHitEntry& a, const RayHitEntry& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.proxy->order < b.proxy->order;
    });
    // Cutting after the sort keeps the nearest hits. With five found and room for three, the three
    // closest are written, the return value is 3, and slots past the count are left untouched.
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

// Finds the first collider a moving sphere meets. The output hit is written just before returning
// true, so it keeps its old contents on a miss.
bool PhysicsWorld::Impl::Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                               unsigned mask, bool triggers, RaycastHit& out) {
    if (!(radius > 0.0f) || !(maxDistance > 0.0f)) return false;
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() < 0.5f) return false;
    const btVector3 from = ToBt(origin), d = ToBt(dir);
    // The world's box is widened by the radius because the sphere can touch something while its
    // centre is still outside the bounds.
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
    // The callback holds a pointer to startHits, so the overlap has to be gathered before the
    // sweep and the list left alone until the sweep ends.
    cb.exclude = &startHits;
    const btTransform t0(btQuaternion::getIdentity(), from), t1(btQuaternion::getIdentity(), from + d * length);
    world.convexSweepTest(&sphere, t0, t1, cb, 0.0f);
    if (!cb.hit) return false;
    // This is how far the sphere's centre travels. The point is therefore taken from the callback
    // and not worked out as origin plus direction times distance, as Ray does.
    out.distance = cb.m_closestHitFraction * length;
    out.point = FromBt(cb.point);
    out.normal = FromBt(cb.normal).normalized();
    out.collider = cb.hit->collider;
    return true;
}

// ---------------------------------------------------------------------------
// A collider alone

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Tests this collider alone: no layer mask or trigger setting applies, and other colliders do
    // not block the ray.
    const ColliderProxy* cp = proxy_;
    if (!cp || !cp->shape || !(maxDistance > 0.0f)) return false;
    PhysicsWorld::Impl& im = cp->world->impl();
    if (cp->world->autoSyncTransforms) im.SyncIfChanged();
    // Checked a second time because the sync above may attach the collider anew and change its
    // shape.
    if (!cp->shape) return false;
    const Vector3 dir = ray.direction.normalized();
    if (dir.sqrMagnitude() < 0.5f) return false;
    // This collider's own box bounds the segment.
    const Bounds b = bounds();
    // The distance to the centre of the bounds plus their half diagonal reaches past the far side
    // from any direction. From 10 away, with extents (1, 1, 1), the segment is at most about 12.73
    // long, even when maxDistance is infinite.
    const float length = std::min(maxDistance, Vector3::Distance(ray.origin, b.center) + b.extents.magnitude() + 1.0f);
    const btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
    // A collider with its own collision object uses that one; a child of a body has none and
    // borrows the body's.
    const btCollisionObject* object = cp->object ? cp->object.get() : (cp->owner ? cp->owner->rb.get() : nullptr);
    if (!object) return false;
    // For a child, pose is relative to the body and must be combined with the body's transform.
    // The object's own transform is already in world space.
    btTransform shapeWorld =
        cp->object ? cp->object->getWorldTransform() : cp->owner->rb->getWorldTransform() * cp->pose;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    // Passing the collider's own shape with its world transform keeps the body's other children
    // out of the test and skips the broad phase.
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
// Brings the world up to date before a query. With autoSyncTransforms off, the query sees the
// state of the last sync or step.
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
    // With room for one hit and closest-hit mode, Ray returns 1 exactly when something was struck.
    // On a miss the caller's hit is not written.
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
    // Sized after Prepared, with one slot per collider. In a world without colliders the size is
    // 0, and Ray returns at once.
    std::vector<RaycastHit> out(im.colliders.size());
    const int n = im.Ray(origin, direction, maxDistance, mask.value, w.ResolveTriggers(triggers), true, out.data(),
                         static_cast<int>(out.size()));
    // Drops the unused slots, so the vector's size is the number of hits.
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
    // When the span is too small, the nearest hits are kept.
    return im.Ray(ray.origin, ray.direction, maxDistance, mask.value, w.ResolveTriggers(triggers), true, results.data(),
                  static_cast<int>(results.size()));
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, LayerMask mask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, mask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask,
                       QueryTriggerInteraction triggers) {
    const Vector3 d = end - start;
    const float length = d.magnitude();
    // Coinciding ends give no direction, and the division below would be by zero.
    if (!(length > 0.0f)) return false;
    // The length doubles as the maximum distance, so nothing past the end is hit. From (0, 0, 0)
    // to (0, 3, 4) the ray runs along (0, 0.6, 0.8) for 5 units.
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
    // The hits live in a buffer the next overlap query overwrites, so the collider pointers are
    // copied out. The caller does not own the colliders.
    for (const OverlapHit& h : im.hits) out.push_back(h.proxy->collider);
    return out;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                                   QueryTriggerInteraction triggers) {
    if (!(radius > 0.0f) || results.empty()) return 0;
    PhysicsWorld& w = W();
    PhysicsWorld::Impl& im = Prepared(w);
    im.Overlap(center, radius, mask.value, w.ResolveTriggers(triggers), im.hits);
    // With too little room, the colliders that joined first are kept, not the nearest.
    const int count = std::min(static_cast<int>(results.size()), static_cast<int>(im.hits.size()));
    for (int i = 0; i < count; ++i)
        results[static_cast<std::size_t>(i)] = im.hits[static_cast<std::size_t>(i)].proxy->collider;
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
    // One slot is enough for a yes or no, though the overlap still gathers every match before the
    // count is cut to one.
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
