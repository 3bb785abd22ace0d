// The ray-casting extinguisher: on every physics step it casts a ray from its
// object along its forward direction (at most 100 units, the default ray-cast
// layers) and, on a hit, publishes a TevFireExtinguishHitEvent with the hit
// point and strength 1. Every fire component cools there by its
// coolerStrength, whether or not the point lies on its meshes.
#pragma once

#include "engine/core/component.h"

namespace tev {

class TevRaycastFireExtinguish : public eng::Component {
public:
    static constexpr float kRange = 100.0f;

    std::string TypeName() const override { return "tev::TevRaycastFireExtinguish"; }

protected:
    void OnPhysicsStep() override;
};

}  // namespace tev
