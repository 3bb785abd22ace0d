// The physics world's contacts and zones: gathered after a step (zone pairs
// decided in the collision pass by the exact overlap test), and reported as
// begins and ends.
#include "engine/physics/world_impl.h"

namespace eng {

// Turns a step's results into callbacks on components. During Bullet's collision pass,
// NearCallback lets TestZonePair settle trigger pairs and collect their hits in nextZonePoints.
// GatherContacts then merges Bullet's manifolds with zonePoints into one list sorted by pair, and
// folds each run of equal keys into a PairState. Dispatch compares those states with the ones of
// the dispatch before and hands the differences to Report. The order therefore matters: collision
// pass, GatherContacts, Dispatch, with both sides of a pair named by join order throughout.
Vector3 PhysicsWorld::Impl::VelocityOf(const ColliderProxy& cp) const {
    const BodyProxy* bp = cp.owner;
    if (!bp) return Vector3::Zero();
    // By now the solver has changed the live velocity of a non-kinematic body, so the stored one
    // is used to describe the impact.
    return bp->kinematic == 1 ? FromBt(bp->rb->getLinearVelocity()) : bp->preStepVelocity;
}

void PhysicsWorld::Impl::GatherContacts() {
    points.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        // Bullet keeps a manifold while the bounding boxes overlap, even with no contact in it.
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
            // A gap of 0.005 counts for a solid pair but not for a zone, which needs a distance of
            // 0 or less.
            if (pt.getDistance() > (zone ? 0.0f : kContactOffset)) continue;
            // The broadphase filter compares the layer bits of whole objects; the children of one
            // body can differ in layer, so each collider pair is checked again.
            if (!LayersInteract(LayerBit(c0->layer), LayerBit(c1->layer))) continue;
            RawPoint rp;
            // Bullet may list the two bodies in either order. Sorting by join order gives a pair
            // the same key every step, which Dispatch relies on to match it.
            const bool swap = c0->order > c1->order;
            rp.a = swap ? c1 : c0;
            rp.b = swap ? c0 : c1;
            rp.key = PairKey{rp.a->order, rp.b->order, zone};
            const Vector3 on0 = FromBt(pt.getPositionWorldOnA()), on1 = FromBt(pt.getPositionWorldOnB());
            const Vector3 n10 = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
            rp.onA = swap ? on1 : on0;
            rp.onB = swap ? on0 : on1;
            // With orders 7 and 3 the sides swap: A is then body1's collider, Bullet's normal runs
            // from A to B, and negating it gives B towards A.
            rp.normalBA = swap ? -n10 : n10;
            rp.distance = pt.getDistance();
            rp.impulse = pt.getAppliedImpulse();
            points.push_back(rp);
        }
    }
    // Zone points carry just the key and the two colliders; distance and impulse stay 0.
    for (const ZonePoint& z : zonePoints) points.push_back(z.point);
    // Brings the points of a pair together even when they come from several manifolds; stable, so
    // they keep their gathered order within the pair.
    std::stable_sort(points.begin(), points.end(), [](const RawPoint& x, const RawPoint& y) { return x.key < y.key; });
    current.clear();
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const RawPoint& rp = points[static_cast<std::size_t>(i)];
        // Comparing with the last state is enough because the points are sorted. Keys (1,2),
        // (1,2), (1,5) give two states, with firstPoint 0 and 2 and pointCount 2 and 1.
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

// Every pair of the collision pass comes here. A pair with a trigger whose
// shapes the exact test handles is decided here, without a manifold;
// anything else goes through Bullet's own narrow phase.
void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    // The cast holds only for Impl's own Dispatcher, whose impl must be set before the first
    // collision pass.
    Impl& im = *static_cast<Dispatcher&>(d).impl;
    if (!im.TestZonePair(pair)) btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// A body qualifies only if all its children do: the pair is settled as a whole, so one unsupported
// shape sends all of it to Bullet.
bool PhysicsWorld::Impl::ZoneTestable(const ObjectRecord& rec) {
    if (rec.kind == ObjectRecord::Kind::Collider) return physics_detail::ZoneTestable(rec.collider->shape.get());
    for (const ColliderProxy* cp : rec.body->children) {
        if (!physics_detail::ZoneTestable(cp->shape.get())) return false;
    }
    return true;
}

// The world pose of a collider's shape in a collision object.
btTransform PhysicsWorld::Impl::ShapePose(const ColliderProxy& cp, const btCollisionObject& object) {
    if (cp.object) return object.getWorldTransform();
    // A child of a body is placed through the compound: with the body unrotated at (10,0,0) and
    // the child at (0,2,0), the result is (10,2,0).
    return object.getWorldTransform() * cp.owner->compound->getChildTransform(cp.childIndex);
}

// False when the pair is not a zone pair for the exact test.
bool PhysicsWorld::Impl::TestZonePair(btBroadphasePair& pair) {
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
        // The algorithm lives in memory owned by the dispatcher, so destroying it and returning
        // the memory are separate steps. The null pointer makes Bullet create a new one if the
        // pair ever goes back to it.
        pair.m_algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    if (!dispatcher.needsCollision(o0, o1)) {
        // Neither side is awake: what was found last time stands, as a
        // manifold left alone would.
        for (const ZonePoint& z : zonePoints) {
            // Without this copy the pair would be absent from the new list and Dispatch would
            // report an exit for resting objects.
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
    // Each collider of one object meets each of the other, so a trigger against a body with three
    // children can yield three points, each with its own key.
    each(*r0, [&](ColliderProxy* c0) { each(*r1, [&](ColliderProxy* c1) { test(c0, c1); }); });
    // True even when nothing overlapped: the pair is settled and Bullet must not test it again.
    return true;
}

void PhysicsWorld::Impl::SendToObject(SceneObject& object, const std::function<void(Component&)>& call) {
    if (!object.alive() || !object.activeInHierarchy()) return;
    // The targets are copied first because a callback may add or remove components, which would
    // upset a loop over the live list.
    std::vector<Component*> targets;
    targets.reserve(object.components().size());
    for (const auto& c : object.components()) {
        if (c && c->alive() && !c->state().tornDown) targets.push_back(c.get());
    }
    for (Component* c : targets) {
        // An earlier callback in this loop may have ended this component.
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

// Both colliders must still exist. Pass withPoints only for a state built from the present
// contents of points, since firstPoint is an index into it.
Collision PhysicsWorld::Impl::MakeCollision(const PairState& p, bool forA, bool withPoints) const {
    Collider* self = forA ? p.a.get() : p.b.get();
    Collider* other = forA ? p.b.get() : p.a.get();
    Collision col;
    col.collider = other;
    col.thisCollider = self;
    col.sceneObject = &other->sceneObject();
    col.rigidbody = other->attachedRigidbody();
    // The other collider's velocity as seen from this one: if A rests and B moves at (0,-2,0), A
    // gets (0,-2,0) and B gets (0,2,0).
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

void PhysicsWorld::Impl::Report(const PairState& p, bool begin, bool withPoints) {
    for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? p.a.get() : p.b.get();
        Collider* other = side == 0 ? p.b.get() : p.a.get();
        // Checked again for the second side, as the first side's callbacks may have destroyed
        // either collider.
        if (!self || !other) return;  // torn down: the pair ends silently
        if (p.key.zone) {
            // A Ref, so that later components are skipped once one of them has destroyed the other
            // collider.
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

void PhysicsWorld::Impl::Dispatch() {
    if (!gathered) return;
    // Cleared before any callback runs, so a repeated call without a new gather reports nothing.
    gathered = false;
    // `before` takes the pairs of the previous dispatch, `previous` becomes
    // this step's; callbacks may run queries (not steps), which leave both alone.
    std::swap(before, previous);
    previous.assign(current.begin(), current.end());
    ended.clear();
    begun.clear();
    std::size_t i = 0, j = 0;
    // Walks two lists sorted by key in step. With before {(1,2), (1,5)} and previous {(1,2),
    // (3,4)}, (1,5) ends, (3,4) begins and (1,2) stays silent. The zone flag is part of the key,
    // so a contact that turns into a zone ends as one and begins as the other.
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
    // Only begins carry points: these states index the current list, while those in before index
    // one already overwritten.
    for (std::size_t k : begun) Report(previous[k], true, true);
}

}  // namespace eng
