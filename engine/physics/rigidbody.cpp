// Rigidbody: settings are read by the world at its next sync; velocities,
// forces and poses go straight to the Bullet body while the body is in the
// world, and are kept on the component while it is not.
#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/physics/internal.h"

namespace eng {

using namespace physics_detail;

Rigidbody::~Rigidbody() {
    // RemoveBody frees the proxy and clears proxy_, so a body that already left the world skips
    // this.
    if (proxy_) proxy_->world->RemoveBody(*this);
}

void Rigidbody::OnBecameActive() { PhysicsWorld::Current().AddBody(*this); }

void Rigidbody::OnBecameInactive() {
    if (!proxy_) return;
    // Both velocities must be saved before RemoveBody, which frees the Bullet body they are read
    // from. AddBody hands them to the new Bullet body when the component becomes active again.
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
    proxy_->world->RemoveBody(*this);
}

// Settings reach the world at its next sync; the change stamp tells queries
// that one is due.
void Rigidbody::SetMass(float mass) {
    // The floor keeps the mass above zero: AddForce divides by it, and Bullet takes a mass of 0 to
    // mean an immovable body.
    mass_ = std::max(mass, 1e-7f);
    Transform::NoteChange();
}
void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    Transform::NoteChange();
}
void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    Transform::NoteChange();
}
void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    Transform::NoteChange();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    // The methods here see the new value at once, while the Bullet body changes its motion type in
    // ApplySettings at the next sync.
    isKinematic_ = kinematic;
    Transform::NoteChange();
}
void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    Transform::NoteChange();
}

namespace {
Vector3 Masked(const Vector3& v, RigidbodyConstraints c, bool linear) {
    // Yields 0 for a frozen axis and 1 for a free one, so multiplying drops the frozen parts: (1,
    // 2, 3) with FreezePositionY set becomes (1, 0, 3).
    const auto free = [&](RigidbodyConstraints f) { return HasAny(c, f) ? 0.0f : 1.0f; };
    if (linear)
        return {v.x * free(RigidbodyConstraints::FreezePositionX), v.y * free(RigidbodyConstraints::FreezePositionY),
                v.z * free(RigidbodyConstraints::FreezePositionZ)};
    return {v.x * free(RigidbodyConstraints::FreezeRotationX), v.y * free(RigidbodyConstraints::FreezeRotationY),
            v.z * free(RigidbodyConstraints::FreezeRotationZ)};
}
}  // namespace

Vector3 Rigidbody::velocity() const { return proxy_ ? FromBt(proxy_->rb->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vector3& v) {
    const Vector3 masked = Masked(v, constraints_, true);
    if (!proxy_) {
        velocity_ = masked;
        return;
    }
    // A kinematic body in the world ignores set velocities; its motion comes from its poses.
    if (isKinematic_) return;
    proxy_->rb->setLinearVelocity(ToBt(masked));
    // Bullet does not simulate a sleeping body, so without this the new velocity would have no
    // effect until something else woke it.
    proxy_->rb->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return proxy_ ? FromBt(proxy_->rb->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& v) {
    const Vector3 masked = Masked(v, constraints_, false);
    if (!proxy_) {
        angularVelocity_ = masked;
        return;
    }
    if (isKinematic_) return;
    proxy_->rb->setAngularVelocity(ToBt(masked));
    proxy_->rb->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Bullet expects the offset from the body's origin in world axes, not a point in the body's
    // own space. Both branches compute v + w x r: a spin of (0, 1, 0) at offset (1, 0, 0) adds (0,
    // 0, -1).
    if (proxy_) return FromBt(proxy_->rb->getVelocityInLocalPoint(ToBt(worldPoint - position())));
    return velocity_ + Vector3::Cross(angularVelocity_, worldPoint - transform().position());
}

Vector3 Rigidbody::position() const {
    return proxy_ ? FromBt(proxy_->rb->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion Rigidbody::rotation() const {
    return proxy_ ? FromBt(proxy_->rb->getWorldTransform().getRotation()).normalized() : transform().rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
    // Transform and Bullet body are written together, so position() gives the new value before the
    // next sync.
    transform().SetPosition(p);
    if (!proxy_) return;
    btTransform t = proxy_->rb->getWorldTransform();
    t.setOrigin(ToBt(p));
    proxy_->rb->setWorldTransform(t);
    // Moving the interpolation pose along keeps Bullet from seeing a jump between the two as
    // motion.
    proxy_->rb->setInterpolationWorldTransform(t);
    proxy_->teleport = true;
    // Drops a MovePosition still waiting for the sync, which would otherwise override this
    // position. A waiting MoveRotation is kept.
    proxy_->hasMovePos = false;
    Transform::NoteChange();
}

void Rigidbody::SetRotation(const Quaternion& q) {
    const Quaternion n = q.normalized();
    transform().SetRotation(n);
    if (!proxy_) return;
    btTransform t = proxy_->rb->getWorldTransform();
    t.setRotation(ToBt(n));
    proxy_->rb->setWorldTransform(t);
    proxy_->rb->setInterpolationWorldTransform(t);
    proxy_->teleport = true;
    proxy_->hasMoveRot = false;
    Transform::NoteChange();
}

Vector3 Rigidbody::interpolatedPosition() const {
    // Blending needs the poses of two steps; before that, and after a teleport, the body's present
    // pose is returned.
    if (!proxy_ || isKinematic_ || proxy_->steps < 2 || proxy_->teleport) return position();
    const Engine::TimeState& t = Engine::Current().time();
    if (t.inFixedStep || t.fixedDeltaTime <= 0.0f) return proxy_->curPos;
    // The share of a step that has passed since the last one: time 1.03, fixedTime 1.02 and a step
    // of 0.02 give 0.5, halfway from prevPos to curPos.
    const float alpha = Mathf::Clamp(static_cast<float>((t.time - t.fixedTime) / t.fixedDeltaTime), 0.0f, 1.0f);
    return Vector3::Lerp(proxy_->prevPos, proxy_->curPos, alpha);
}

Quaternion Rigidbody::interpolatedRotation() const {
    if (!proxy_ || isKinematic_ || proxy_->steps < 2 || proxy_->teleport) return rotation();
    const Engine::TimeState& t = Engine::Current().time();
    if (t.inFixedStep || t.fixedDeltaTime <= 0.0f) return proxy_->curRot;
    const float alpha = Mathf::Clamp(static_cast<float>((t.time - t.fixedTime) / t.fixedDeltaTime), 0.0f, 1.0f);
    return Quaternion::Slerp(proxy_->prevRot, proxy_->curRot, alpha);
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!proxy_) {
        transform().SetPosition(p);
        return;
    }
    // The target waits in the proxy until SyncBodyPose applies it, and a second call before then
    // replaces the first.
    proxy_->hasMovePos = true;
    proxy_->movePos = p;
    Transform::NoteChange();
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!proxy_) {
        transform().SetRotation(q.normalized());
        return;
    }
    proxy_->hasMoveRot = true;
    proxy_->moveRot = q.normalized();
    Transform::NoteChange();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic_) return;
    if (!proxy_) {
        // Outside the world just the modes that change velocity at once are kept. Force and
        // Acceleration act over a step, and no step runs here. An impulse of 6 on a mass of 2 adds
        // 3.
        if (mode == ForceMode::VelocityChange) velocity_ += Masked(force, constraints_, true);
        else if (mode == ForceMode::Impulse) velocity_ += Masked(force / mass_, constraints_, true);
        return;
    }
    btRigidBody& rb = *proxy_->rb;
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
        // Bullet divides forces by the mass, so multiplying first leaves the plain acceleration.
        case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * mass_)); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange:
            // Bullet's apply calls honour the linear factor themselves, but setLinearVelocity does
            // not, so frozen axes are masked by hand.
            rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor());
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic_) return;
    if (!proxy_) {
        // An impulse would need the inertia, which is held by the Bullet body and not by this
        // component.
        if (mode == ForceMode::VelocityChange) angularVelocity_ += Masked(torque, constraints_, false);
        return;
    }
    btRigidBody& rb = *proxy_->rb;
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(ToBt(torque)); break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration: I * alpha.
            const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
            const btScalar det = invI.determinant();
            if (std::fabs(det) > SIMD_EPSILON) rb.applyTorque(invI.inverse() * ToBt(torque));
            break;
        }
        case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (isKinematic_) return;
    if (!proxy_) {
        // Without a Bullet body the lever arm is unused, and the push acts on the linear velocity
        // alone.
        AddForce(force, mode);
        return;
    }
    btRigidBody& rb = *proxy_->rb;
    const btVector3 rel = ToBt(worldPoint - position());
    switch (mode) {
        case ForceMode::Force: rb.applyForce(ToBt(force), rel); break;
        case ForceMode::Acceleration: rb.applyForce(ToBt(force * mass_), rel); break;
        case ForceMode::Impulse: rb.applyImpulse(ToBt(force), rel); break;
        // An impulse of force * mass_ changes the linear velocity by force, and the offset still
        // turns the body.
        case ForceMode::VelocityChange: rb.applyImpulse(ToBt(force * mass_), rel); break;
    }
    rb.activate(true);
}

bool Rigidbody::IsSleeping() const { return proxy_ && proxy_->rb->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
    if (!proxy_ || isKinematic_) return;
    // Velocities are cleared first, so that the body does not resume its old motion when it wakes.
    proxy_->rb->setLinearVelocity(btVector3(0, 0, 0));
    proxy_->rb->setAngularVelocity(btVector3(0, 0, 0));
    proxy_->rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (proxy_ && !isKinematic_) proxy_->rb->activate(true);
}

}  // namespace eng
