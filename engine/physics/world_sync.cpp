// The physics world's sync (bodies and colliders brought up to date with
// their transforms and settings) and its fixed step.
#include "engine/physics/world_impl.h"

namespace eng {

void PhysicsWorld::Impl::Sync() {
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
void PhysicsWorld::Impl::SyncIfChanged() {
    if (syncedStamp != Transform::changeStamp()) Sync();
}

void PhysicsWorld::Impl::Step(float dt) {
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

}  // namespace eng
