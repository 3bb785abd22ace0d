// A character controller: a capsule that moves by explicit motions and stops
// at (or slides along) the solid colliders of the physics world.
//
// The capsule stands upright around the object's position + center, with
// total height `height` and radius `radius` (world units; the transform's
// scale is not applied). It is not a collider itself: other bodies do not
// hit it; it only keeps itself out of them.
//
// Move(motion) moves the object by `motion` (world units) in sub-steps of at
// most half the radius. After each sub-step every solid collider (triggers are
// skipped) on a layer that the object's layer collides with, other than the
// colliders of the object itself and its descendants, that overlaps the
// capsule pushes it out along the contact normal; so a motion into a wall
// stops at the wall and a slanted motion slides along it. The flags say what
// was touched: Below for surfaces facing up (normal y > 0.7) within
// skinWidth of the capsule's bottom, Above for surfaces facing down, Sides for
// the rest. Nothing pulls the character down: gravity is the caller's motion.
//
// The queries go through PhysicsWorld::SphereContacts, so they see the world
// as the last sync left it (with autoSyncTransforms, the current transforms).
#pragma once

#include "engine/core/component.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasAny(CollisionFlags set, CollisionFlags flags) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flags)) != 0;
}

class CharacterController : public Component {
public:
    Vector3 center{0.0f, 1.0f, 0.0f};  // capsule centre, local to the object's position
    float radius = 0.5f;
    float height = 2.0f;      // total, caps included (at least 2 x radius)
    float skinWidth = 0.08f;  // how near a surface counts as touched

    // Moves by `motion` with collisions; returns what was touched. A disabled
    // controller or one on an inactive object moves nothing.
    CollisionFlags Move(const Vector3& motion);

    // The flags of the last Move.
    CollisionFlags collisionFlags() const { return flags_; }
    bool isGrounded() const { return HasAny(flags_, CollisionFlags::Below); }
    // The displacement of the last Move divided by the frame time.
    Vector3 velocity() const { return velocity_; }

    std::string TypeName() const override { return "eng::CharacterController"; }
    static void Bind(TypeBinder<CharacterController>& b);

private:
    // Pushes the capsule at `position` out of what it overlaps; adds the touches to flags_.
    Vector3 Depenetrate(Vector3 position);

    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
};

}  // namespace eng

ENG_ENUM_VALUES(eng::CollisionFlags, {"None", 0}, {"Sides", 1}, {"Above", 2}, {"Below", 4})
