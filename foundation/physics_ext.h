// Stateless operations over rigid bodies and colliders (see object_ext.h for
// the other engine kinds).
#pragma once

#include <cmath>
#include <span>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "foundation/errors.h"

namespace tev {

class TevRigidbodyExt {
public:
    // The launch velocity of a ballistic arc from `from` at `angle` degrees
    // above the horizontal, under gravity of length `gravity`, that passes
    // through `target`: speed^2 = g * dist^2 / (2 cos^2 a (dist tan a - h)),
    // along (dx, dist tan a, dz). Zero when no such arc exists (an angle not
    // strictly between 0 and 90 degrees, a target straight above or below,
    // or one too high for the angle).
    static eng::Vector3 ThrowVelocity(const eng::Vector3& from, const eng::Vector3& target, float angle,
                                      float gravity) {
        const eng::Vector3 d = target - from;
        const float h = d.y;
        const float dist = eng::Vector3(d.x, 0.0f, d.z).magnitude();
        const float a = angle * 0.017453292f;
        const float tanA = std::tan(a);
        const float cosA = std::cos(a);
        const float rise = dist * tanA - h;
        if (!(angle > 0.0f && angle < 90.0f) || !(dist > 0.0f) || !(rise > 0.0f) || !(gravity > 0.0f))
            return eng::Vector3::Zero();
        const float speed = std::sqrt(gravity * dist * dist / (2.0f * cosA * cosA * rise));
        if (!std::isfinite(speed)) return eng::Vector3::Zero();
        return eng::Vector3(d.x, dist * tanA, d.z).normalized() * speed;
    }

    // Adds the launch velocity toward `target` to the body at once, ignoring
    // its mass (from the body's physics position, under the physics gravity).
    static void ThrowAt(eng::Rigidbody& body, const eng::Vector3& target, float angle) {
        const eng::Vector3 v = ThrowVelocity(body.position(), target, angle, eng::Physics::gravity().magnitude());
        body.AddForce(v, eng::ForceMode::VelocityChange);
    }

    // Linear velocity to zero, then angular velocity to zero.
    static void ResetVelocity(eng::Rigidbody& rigidbody) {
        rigidbody.SetVelocity(eng::Vector3::Zero());
        rigidbody.SetAngularVelocity(eng::Vector3::Zero());
    }

    // Freezes position and rotation on all three axes.
    static void Lock(eng::Rigidbody& rigidbody) { rigidbody.SetConstraints(eng::RigidbodyConstraints::FreezeAll); }
};

class TevColliderExt {
public:
    // True when the two world bounding boxes intersect (touching counts).
    static bool IsColliding(const eng::Collider& collider, const eng::Collider& other) {
        return collider.bounds().Intersects(other.bounds());
    }
    // Against each of `others` in order, stopping at the first hit; false for
    // none. A missing element raises NullReferenceException.
    static bool IsColliding(const eng::Collider& collider, std::span<eng::Collider* const> others) {
        for (const eng::Collider* other : others) {
            if (!other) throw NullReferenceException();
            if (IsColliding(collider, *other)) return true;
        }
        return false;
    }
    static bool IsColliding(std::span<eng::Collider* const> colliders, const eng::Collider& other) {
        for (const eng::Collider* collider : colliders) {
            if (!collider) throw NullReferenceException();
            if (IsColliding(*collider, other)) return true;
        }
        return false;
    }
    static bool IsColliding(std::span<eng::Collider* const> colliders, std::span<eng::Collider* const> others) {
        for (const eng::Collider* collider : colliders) {
            if (!collider) throw NullReferenceException();
            if (IsColliding(*collider, others)) return true;
        }
        return false;
    }

    static void DisableCollisions(eng::Collider& collider) { collider.SetEnabled(false); }
};

class TevBoxColliderExt {
public:
    // A uniformly random world point inside the box: x, y, z drawn in that
    // order from the engine's generator in [-size/2, size/2], offset by the
    // centre, then taken to world space by the collider's transform.
    static eng::Vector3 GetRandomPoint(const eng::BoxCollider& src) {
        const eng::Vector3 s = src.size;
        const float x = eng::Random::Range(-s.x * 0.5f, s.x * 0.5f);
        const float y = eng::Random::Range(-s.y * 0.5f, s.y * 0.5f);
        const float z = eng::Random::Range(-s.z * 0.5f, s.z * 0.5f);
        return src.transform().TransformPoint(eng::Vector3(x, y, z) + src.center);
    }
};

}  // namespace tev
