// The character controller's collide-and-slide over the world's sphere
// contacts: the capsule is sampled as spheres along its axis, and each
// overlapping surface pushes the capsule out along its normal.
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"

namespace eng {

namespace {

// This is the size of the buffer each sphere query fills, and so the most contacts handled per
// query.
constexpr int kMaxContacts = 32;
constexpr int kPushIterations = 4;
constexpr float kFacingUp = 0.7f;

// This matches the root object itself as well as its descendants, so the capsule is not pushed out
// of its own colliders.
bool BelongsTo(const Collider& collider, const Transform& root) {
    const Transform& t = collider.transform();
    return &t == &root || t.IsChildOf(root);
}

}  // namespace

void CharacterController::Bind(TypeBinder<CharacterController>& b) {
    b.Field("center", &CharacterController::center)
        .Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("skinWidth", &CharacterController::skinWidth);
}

// The flags are cleared before the enabled check, so a disabled controller reports no contact
// instead of keeping the flags of an earlier move.
CollisionFlags CharacterController::Move(const Vector3& motion) {
    flags_ = CollisionFlags::None;
    if (!isActiveAndEnabled()) return flags_;
    Transform& t = transform();
    const Vector3 start = t.position();
    const float r = std::max(radius, 0.01f);
    // With radius 0.5 a motion of 1.2 gives 1.2 / 0.25 = 4.8, so 5 steps of 0.24. The lower bound
    // of 1 means a zero motion still pushes the capsule out of overlaps, and avoids a division by
    // zero below. The upper bound limits the work of one call.
    const int steps = std::clamp(static_cast<int>(std::ceil(motion.magnitude() / (0.5f * r))), 1, 1000);
    const Vector3 step = motion / static_cast<float>(steps);
    Vector3 position = start;
    for (int i = 0; i < steps; ++i) position = Depenetrate(position + step);
    t.SetPosition(position);
    const float dt = Time::deltaTime();
    velocity_ = dt > 0.0f ? (position - start) / dt : Vector3::Zero();
    return flags_;
}

Vector3 CharacterController::Depenetrate(Vector3 position) {
    PhysicsWorld& world = PhysicsWorld::Current();
    const LayerMask mask = Physics::GetLayerCollisionMask(sceneObject().layer());
    const float r = std::max(radius, 0.01f);
    // Half the distance between the two cap centres. It becomes 0 when the height is no more than
    // twice the radius, and the capsule is then a sphere.
    const float half = std::max(height * 0.5f - r, 0.0f);
    // Spheres along the axis, no further apart than the radius.
    const int spheres = std::max(2, static_cast<int>(std::ceil(2.0f * half / r)) + 1);
    // With radius 0.5 and height 2, half is 0.5 and three spheres sit at -0.5, 0 and 0.5. At least
    // two are used so that the division by spheres - 1 below is defined.
    std::array<SphereContact, kMaxContacts> contacts{};
    // Leaving one surface can push the capsule into another, as in a corner, so the queries repeat
    // until a pass pushes nothing or the passes run out.
    for (int iteration = 0; iteration < kPushIterations; ++iteration) {
        bool pushed = false;
        const Vector3 middle = position + center;
        for (int s = 0; s < spheres; ++s) {
            const float along = -half + 2.0f * half * static_cast<float>(s) / static_cast<float>(spheres - 1);
            const Vector3 sphere = middle + Vector3::Up() * along;
            const bool bottom = s == 0;
            const int n = world.SphereContacts(sphere, r, skinWidth, contacts, mask, QueryTriggerInteraction::Ignore);
            for (int i = 0; i < n; ++i) {
                const SphereContact& c = contacts[static_cast<std::size_t>(i)];
                if (!c.collider || BelongsTo(*c.collider, transform())) continue;
                if (c.normal.y > kFacingUp) {
                    // Only the lowest sphere can set Below, so an upward face touched higher on
                    // the capsule does not count as ground.
                    if (bottom) flags_ = flags_ | CollisionFlags::Below;
                } else if (c.normal.y < -kFacingUp) {
                    flags_ = flags_ | CollisionFlags::Above;
                } else if (c.distance < 0.0f) {
                    flags_ = flags_ | CollisionFlags::Sides;
                }
                // A positive distance is a surface within the skin but not overlapping: it may set
                // Below or Above, but must not move the capsule.
                if (c.distance < 0.0f) {
                    position += c.normal * (-c.distance);
                    pushed = true;
                }
            }
            if (pushed) break;  // query again from the new position
        }
        if (!pushed) break;
    }
    return position;
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::CharacterController, "CharacterController");
