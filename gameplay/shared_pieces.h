// Small pieces the game's components share: the head marker and the effect
// spawner.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"
#include "engine/media/animator.h"

namespace game {

// Marks the snake's head object; plays the head's eat animation.
class Snake_Head : public eng::Component {
public:
    // The animator of this object, taken at OnReady.
    eng::Ref<eng::Animator> anim;

    // Sets the animator trigger "Eat" (nothing without an animator).
    void StartHeadAnimation();

    void OnReady() override;
    std::string TypeName() const override { return "game::Snake_Head"; }
};

// Spawns an effect: a copy of a template at a point, played at once.
class ParticlePlay_System {
public:
    ParticlePlay_System() = default;
    virtual ~ParticlePlay_System() = default;

    // Copies `particle` to `pos`'s world position with the template's own
    // world rotation and plays the copy's particle system with its children.
    // A copy without a particle system logs "Particle Not Found" and stays.
    // The copies are never destroyed here (templates may destroy themselves
    // when finished). Returns the copy (null when nothing could be copied).
    virtual eng::SceneObject* playParticleAtPlace(eng::Transform* pos, eng::SceneObject* particle);
    // The same for an object template.
    virtual eng::SceneObject* playParticleAtPlace(eng::Transform* pos, const eng::Prefab* particle);

protected:
    // Places the copy and plays it.
    eng::SceneObject* PlayCopy(eng::Transform* pos, eng::SceneObject* copy);
};

}  // namespace game
