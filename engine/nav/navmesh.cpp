/*
 * Forwards mesh builds and queries to the current engine's NavSystem, which holds the mesh.
 * Sources and settings that turn active or inactive set its dirty flag, so several changes in a
 * row cost one rebuild. The inactive hooks look the system up with Find(), because it may already
 * be gone during teardown.
 */
#include "engine/nav/navmesh.h"

#include "engine/core/scene.h"
#include "engine/nav/nav_system.h"

namespace eng {

// Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7; fewer than two give 0.
float NavMeshPath::length() const {
    float len = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) len += Vector3::Distance(corners[i - 1], corners[i]);
    return len;
}

bool NavMesh::Build() { return NavSystem::Get().Build(SceneManager::GetActiveScene().name()); }

bool NavMesh::IsBuilt() {
    NavSystem& nav = NavSystem::Get();
    nav.EnsureBuilt();
    return nav.hasMesh();
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) {
    return NavSystem::Get().CalculatePath(from, to, areaMask, path);
}

bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) {
    return NavSystem::Get().SamplePosition(point, hit, maxDistance, areaMask);
}

// A source or settings change takes effect at the next build.
void NavMeshSource::OnBecameActive() { NavSystem::Get().MarkDirty(); }
void NavMeshSource::OnBecameInactive() {
    if (NavSystem* nav = NavSystem::Find()) nav->MarkDirty();
}
void NavMeshSettings::OnBecameActive() { NavSystem::Get().MarkDirty(); }
void NavMeshSettings::OnBecameInactive() {
    if (NavSystem* nav = NavSystem::Find()) nav->MarkDirty();
}

}  // namespace eng
