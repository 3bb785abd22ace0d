/*
 * Turns each physics step's ray hit into a message on the bus, so the extinguisher needs no
 * reference to a fire; with no hit the step ends without publishing anything.
 */
#include "fire/fire_extinguisher.h"

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "fire/fire_component.h"

ENG_REGISTER_COMPONENT(tev::TevRaycastFireExtinguish, "TevRaycastFireExtinguish");

namespace tev {

void TevRaycastFireExtinguish::OnPhysicsStep() {
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(transform().position(), transform().forward(), hit, kRange,
                               eng::Physics::kDefaultRaycastLayers))
        return;
    TevFireExtinguishHitEvent record;
    record.Position = hit.point;
    record.Strength = 1.0f;
    TevMessageBus::Publish(record);
}

}  // namespace tev
