// The navigation mesh of the loaded scenes: where agents can walk, and the
// path and nearest-point queries over it.
//
// What goes into the mesh: every active NavMeshSource marks the colliders of
// its object and of its children (down to a child with a NavMeshSource of its
// own) as walkable ground or as obstacles. Trigger colliders and disabled
// colliders are left out. Walkable triangles no steeper than the maximum slope
// become floor; obstacle triangles block whatever they stand on, and the floor
// is shrunk by the agent radius around every obstacle and along every edge.
// The scene's NavMeshSettings (the first one in hook order, else the defaults)
// give the agent size and the voxel size.
//
// When it is built: right after a scene has loaded, when its sources changed
// (a warning names the scene when its sources build no mesh); otherwise on
// the first query or agent step after a source was added, enabled, disabled or
// removed; and whenever NavMesh::Build() is called. Moving a collider after the
// build does not change the mesh until the next build.
//
// Areas: the mesh has one area, "Walkable", bit 0 of an area mask; queries
// take a mask and NavMesh::AllAreas selects everything.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;

enum class NavMeshSourceKind { Walkable, Obstacle };

enum class NavMeshPathStatus {
    Complete,  // the path ends at the requested target
    Partial,   // the target cannot be reached; the path ends at the nearest reachable point
    Invalid,   // no path: the start or the target is not near the mesh, or there is no mesh
};

// The corner points of a path, start first and target last.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::Invalid;
    }
    // Sum of the distances between consecutive corners.
    float length() const;
};

struct NavMeshHit {
    bool hit = false;
    // The nearest point on the mesh; on a miss, the queried point itself.
    Vector3 position;
    // Distance from the queried point to `position` (0 on a miss).
    float distance = 0.0f;
    // Area mask of the polygon found (0 on a miss).
    int mask = 0;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    static constexpr int WalkableArea = 0;  // the area index of ordinary floor

    // Builds the mesh now from the active sources. False, with a warning
    // naming the active scene, when the sources give no walkable polygon.
    static bool Build();
    // True when a non-empty mesh is available (building it first if the
    // sources changed since the last build).
    static bool IsBuilt();

    // A path over the mesh from `from` to `to`. Each end is first moved to the
    // nearest mesh point within an agent's reach (twice the agent radius
    // horizontally, the agent height vertically). Returns true for a complete
    // or partial path; false (status Invalid, no corners) otherwise.
    static bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path);

    // The nearest mesh point within `maxDistance` of `point`. A zero or
    // negative distance finds nothing.
    static bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask);
};

// Marks the colliders of this object (and of its children) for the mesh.
class NavMeshSource : public Component {
public:
    NavMeshSourceKind kind = NavMeshSourceKind::Walkable;

    static void Bind(TypeBinder<NavMeshSource>& b);

    void OnBecameActive() override;
    void OnBecameInactive() override;
    std::string TypeName() const override { return "eng::NavMeshSource"; }
};

// The agent size and voxel size of a scene's mesh. Lengths in metres, the
// slope in degrees. Smaller cells follow obstacles more closely and cost
// more to build.
class NavMeshSettings : public Component {
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;  // highest step an agent walks up
    float agentMaxSlope = 45.0f;
    float cellSize = 0.15f;
    float cellHeight = 0.1f;

    static void Bind(TypeBinder<NavMeshSettings>& b);

    void OnBecameActive() override;
    void OnBecameInactive() override;
    std::string TypeName() const override { return "eng::NavMeshSettings"; }
};

}  // namespace eng

ENG_ENUM_NAMES(eng::NavMeshSourceKind, "Walkable", "Obstacle")
ENG_ENUM_NAMES(eng::NavMeshPathStatus, "Complete", "Partial", "Invalid")
