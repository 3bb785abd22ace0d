#include "fire/fire_start_setters.h"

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
    b.Base<TevFireStartPositionSetter>().Field("searchRadiusCap", &TevNearestColliderFireStartPositionSetter::searchRadiusCap);
}

void TevNearestColliderFireStartPositionSetter::Execute() {
    const eng::Vector3 origin = transform().position();
    // The radius grows by 0.1 in float arithmetic (2.05 units away is found
    // in the pass at 2.1000001); a search with nothing in reach ends at the cap
    // instead of growing for ever.
    for (float r = 0.0f; r <= searchRadiusCap; r += 0.1f) {
        const std::vector<eng::Collider*> found = eng::Physics::OverlapSphere(origin, r, eng::Physics::kAllLayers);
        if (found.empty()) continue;
        fireStartPosition = found.front()->ClosestPointOnBounds(origin);
        return;
    }
    eng::Log::Warning("No collider within " + std::to_string(searchRadiusCap) +
                          " units to set fire start position; the start position stays as it was.",
                      this);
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
