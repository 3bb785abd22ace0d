#include "fire/fire_start_setters.h"

#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/media/renderer.h"
#include "engine/physics/physics.h"

ENG_REGISTER_COMPONENT(tev::TevNearestColliderFireStartPositionSetter, "TevNearestColliderFireStartPositionSetter");
ENG_REGISTER_COMPONENT(tev::TevRandomMeshFilterFireStartPositionSetter, "TevRandomMeshFilterFireStartPositionSetter");

namespace tev {

void TevFireStartPositionSetter::Bind(eng::TypeBinder<TevFireStartPositionSetter>& b) {
    b.Field("fireStartPosition", &TevFireStartPositionSetter::fireStartPosition);
}

void TevNearestColliderFireStartPositionSetter::Bind(eng::TypeBinder<TevNearestColliderFireStartPositionSetter>& b) {
    b.Base<TevFireStartPositionSetter>().Field("searchRadiusCap",
                                               &TevNearestColliderFireStartPositionSetter::searchRadiusCap);
}

void TevNearestColliderFireStartPositionSetter::Execute() {
    const eng::Vector3 origin = transform().position();
    const float cap = searchRadiusCap;
    auto giveUp = [&] {
        eng::Log::Warning("No collider within " + std::to_string(cap) +
                              " units to set fire start position; the start position stays as it was.",
                          this);
    };
    // Every sphere searched lies inside the one of the cap: when that holds
    // no collider, no pass can find one, whatever the cap (a negative or
    // endless cap is no radius to search).
    if (!(cap >= 0.0f) || !std::isfinite(cap) ||
        eng::Physics::OverlapSphere(origin, cap, eng::Physics::kAllLayers).empty()) {
        giveUp();
        return;
    }
    // The radius is step x 0.1 with the steps counted in an integer (2.05
    // units away is found in the pass at 2.1000001): a radius summed in
    // floats stops growing at 2,097,152, so a cap above it would never end.
    for (long long step = 0;; ++step) {
        const float r = static_cast<float>(step) * 0.1f;
        if (!(r <= cap)) break;
        const std::vector<eng::Collider*> found = eng::Physics::OverlapSphere(origin, r, eng::Physics::kAllLayers);
        if (found.empty()) continue;
        fireStartPosition = found.front()->ClosestPointOnBounds(origin);
        return;
    }
    giveUp();
}

void TevRandomMeshFilterFireStartPositionSetter::Bind(eng::TypeBinder<TevRandomMeshFilterFireStartPositionSetter>& b) {
    b.Base<TevFireStartPositionSetter>();
}

void TevRandomMeshFilterFireStartPositionSetter::Execute() {
    eng::MeshFilter* filter = sceneObject().GetComponent<eng::MeshFilter>();
    if (!filter) filter = sceneObject().GetComponentInChildren<eng::MeshFilter>();
    if (!filter) {
        eng::Log::Info("Didn't found any MeshFilter to set fire start position.", this);
        return;
    }
    const eng::Mesh* mesh = filter->sharedMesh();
    if (!mesh || mesh->vertices().empty()) return;
    const int index = eng::Random::Range(0, static_cast<int>(mesh->vertices().size()));
    // The vertex is in the mesh object's own space, so that object's transform
    // places it in the world (the setter's own would misplace a child's mesh).
    fireStartPosition = filter->transform().TransformPoint(mesh->vertices()[static_cast<std::size_t>(index)]);
}

}  // namespace tev
