// The navigation path drawer: shows the way over the navigation mesh from a
// moving object (From) to a destination point (To) with two line renderers.
//
//   pathLine    the remaining waypoints, destination first, next waypoint last
//               (passing a waypoint drops the last point)
//   targetLine  two points: the object, then its next waypoint
//
// Every frame the target line follows the object; a waypoint is passed when the
// object comes within 1 unit of it, is nearer the waypoint after it, or the
// turn to that one is sharp (directions more than 50 degrees apart with a dot
// product below 0.5). On frames whose count is a multiple of 15 the path is
// computed again (while the next waypoint is kept, or when it is more than 5
// units away); the line takes the new route whenever its waypoints differ.
// Within 2 units of To, or of the end of the last path found (the nearest
// reachable point when To lies off the mesh), OnReachTarget is raised once and
// the drawer's object is destroyed at the end of the frame.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/data/registry.h"
#include "engine/media/renderer.h"
#include "engine/nav/navmesh.h"

namespace tev {

class TevPointPathDrawer : public eng::Component {
public:
    /// Raised once when the destination is reached.
    eng::Event<> OnReachTarget;

    /// Resources path of the drawer template ("Prefabs/TevPointPathDrawer").
    static const std::string& DefaultResourcePath();
    static void SetDefaultResourcePath(std::string path);

    /// A copy of the template at `resourcePath` (its own placement, no parent),
    /// initialised with from and to; null when the template is missing or has no drawer.
    static TevPointPathDrawer* Create(eng::Transform* from, const eng::Vector3& to);
    static TevPointPathDrawer* Create(eng::Transform* from, const eng::Vector3& to, const std::string& resourcePath);

    /// Sets From and To, computes the path and sets up both lines.
    virtual void Initialize(eng::Transform* from, const eng::Vector3& to);

    int UpdatePathInterval() const { return updatePathInterval; }
    /// Index in the path line of the next waypoint (INT_MAX before the first path, -1 for an empty one).
    int TargetIndex() const { return targetIndex; }
    /// The destination snapped to the mesh by the last path computation.
    const eng::Vector3& ToSampled() const { return toSampled; }
    eng::LineRenderer* TargetLine() const { return targetLine.get(); }
    eng::LineRenderer* PathLine() const { return pathLine.get(); }

    static void Bind(eng::TypeBinder<TevPointPathDrawer>& b);

protected:
    virtual eng::Transform* From() const { return from.get(); }
    virtual void SetFrom(eng::Transform* value) { from.Reset(value); }
    virtual eng::Vector3 To() const { return to; }
    virtual void SetTo(const eng::Vector3& value) { to = value; }

    void OnFrame() override;
    /// Snaps From and To to the mesh (within 5 units) and finds the path between them.
    virtual eng::NavMeshPath CalcPath();
    /// The path line takes the corners reversed, without the start corner.
    virtual void ApplyPath(const eng::NavMeshPath& path);
    virtual void CreatePath();
    virtual void CreateToTargetLine();
    /// Computes the path again and applies it when its waypoints differ from the line's.
    virtual void UpdatePath();

private:
    static std::vector<eng::Vector3> Waypoints(const eng::NavMeshPath& path);

    eng::Ref<eng::LineRenderer> targetLine;
    eng::Ref<eng::LineRenderer> pathLine;
    const int updatePathInterval = 15;
    int targetIndex = INT_MAX;
    eng::Vector3 toSampled;
    eng::Ref<eng::Transform> from;
    eng::Vector3 to;
    // The destination end of the last non-empty path (the nearest reachable
    // point for a partial one), and whether there is one.
    eng::Vector3 pathEnd;
    bool hasPathEnd = false;
    bool reached = false;
};

}  // namespace tev
