/*
 * Finds a route over the navigation mesh and keeps two lines in step with an object that walks it.
 * Create copies the template and calls Initialize, which stores both ends and builds the first
 * path; from then on OnFrame drives everything. The path line doubles as the list of remaining
 * waypoints, so its points and targetIndex have to change together. toSampled stands in as the
 * goal when no waypoint is left.
 */
#include "components/nav_path_drawer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/prefab.h"
#include "engine/data/resources.h"

ENG_REGISTER_COMPONENT(tev::TevPointPathDrawer, "TevPointPathDrawer");

namespace tev {

using eng::Vector3;

namespace {

constexpr float kSnapDistance = 5.0f;
constexpr float kPassDistance = 1.0f;
constexpr float kRecomputeDistance = 5.0f;
constexpr float kReachDistance = 2.0f;
constexpr float kSharpTurnDot = 0.5f;
constexpr float kSharpTurnDegrees = 50.0f;
// Waypoints closer than this count as the same point.
constexpr float kSameWaypoint = 1e-4f;

// A function-local static is built on first use, and returning it by reference lets the setter
// replace it.
std::string& DefaultPath() {
    static std::string path = "Prefabs/TevPointPathDrawer";
    return path;
}

}  // namespace

const std::string& TevPointPathDrawer::DefaultResourcePath() { return DefaultPath(); }
void TevPointPathDrawer::SetDefaultResourcePath(std::string path) { DefaultPath() = std::move(path); }

TevPointPathDrawer* TevPointPathDrawer::Create(eng::Transform* from, const Vector3& to) {
    return Create(from, to, DefaultResourcePath());
}

TevPointPathDrawer* TevPointPathDrawer::Create(eng::Transform* from, const Vector3& to,
                                               const std::string& resourcePath) {
    const auto* prefab = eng::Resources::Load<eng::Prefab>(resourcePath);
    if (!prefab) return nullptr;
    eng::SceneObject* copy = eng::Instantiate(*prefab);
    if (!copy) return nullptr;
    auto* drawer = copy->GetComponent<TevPointPathDrawer>();
    if (!drawer) {
        // Nothing would ever drive or remove a copy without a drawer.
        eng::Object::Destroy(copy);
        return nullptr;
    }
    drawer->Initialize(from, to);
    return drawer;
}

void TevPointPathDrawer::Initialize(eng::Transform* fromTransform, const Vector3& destination) {
    // Both ends have to be stored before CreatePath, because CalcPath reads them through From and
    // To.
    SetFrom(fromTransform);
    SetTo(destination);
    CreatePath();
}

void TevPointPathDrawer::CreatePath() {
    ApplyPath(CalcPath());
    CreateToTargetLine();
}

eng::NavMeshPath TevPointPathDrawer::CalcPath() {
    eng::NavMeshPath path;
    eng::Transform* f = From();
    if (!f) return path;
    // A failed snap leaves the queried point itself.
    eng::NavMeshHit start, end;
    eng::NavMesh::SamplePosition(f->position(), start, kSnapDistance, eng::NavMesh::AllAreas);
    eng::NavMesh::SamplePosition(To(), end, kSnapDistance, eng::NavMesh::AllAreas);
    eng::NavMesh::CalculatePath(start.position, end.position, eng::NavMesh::AllAreas, path);
    toSampled = end.position;
    return path;
}

std::vector<Vector3> TevPointPathDrawer::Waypoints(const eng::NavMeshPath& path) {
    // Corners A, B, C, D become D, C, B, so the next waypoint is last and can be dropped by
    // shortening the line. A single corner is kept, or the line would have no goal.
    std::vector<Vector3> points(path.corners.rbegin(), path.corners.rend());
    if (points.size() > 1) points.pop_back();  // the start corner
    return points;
}

void TevPointPathDrawer::ApplyPath(const eng::NavMeshPath& path) {
    std::vector<Vector3> points = Waypoints(path);
    targetIndex = static_cast<int>(points.size()) - 1;
    // An empty path leaves the earlier pathEnd in place, so the drawer can still finish there.
    if (!path.corners.empty()) {
        pathEnd = path.corners.back();
        hasPathEnd = true;
    }
    if (eng::LineRenderer* line = pathLine.get()) line->SetPositions(std::move(points));
}

void TevPointPathDrawer::CreateToTargetLine() {
    eng::LineRenderer* target = targetLine.get();
    eng::Transform* f = From();
    if (!target || !f) return;
    eng::LineRenderer* path = pathLine.get();
    const int count = path ? path->positionCount() : 0;
    target->SetPositions({f->position(), count > 0 ? path->GetPosition(count - 1) : toSampled});
}

void TevPointPathDrawer::UpdatePath() {
    // Runs before the line is checked or compared, so toSampled is refreshed even when the route
    // stays the same.
    const eng::NavMeshPath path = CalcPath();
    eng::LineRenderer* line = pathLine.get();
    if (!line) return;
    // Compare the route itself: the same number of points can be a new route.
    const std::vector<Vector3> points = Waypoints(path);
    const std::vector<Vector3>& current = line->positions();
    const bool same = points.size() == current.size() &&
                      std::equal(points.begin(), points.end(), current.begin(), [](const Vector3& a, const Vector3& b) {
                          return Vector3::Distance(a, b) <= kSameWaypoint;
                      });
    if (!same) ApplyPath(path);
}

void TevPointPathDrawer::OnFrame() {
    eng::Transform* f = From();
    eng::LineRenderer* path = pathLine.get();
    if (!f || !path || reached) return;
    const Vector3 position = f->position();
    const int count = path->positionCount();
    // Also covers the time before the first path, when targetIndex is INT_MAX, and an empty line,
    // when it is negative.
    const bool hasTarget = count >= 1 && targetIndex >= 0 && targetIndex < count;
    const Vector3 t = hasTarget ? path->GetPosition(targetIndex) : toSampled;
    if (eng::LineRenderer* target = targetLine.get()) target->SetPositions({position, t});

    const bool recomputeFrame = eng::Time::frameCount() % updatePathInterval == 0;
    float d = Vector3::Distance(position, t);
    if (count >= 2 && hasTarget && targetIndex >= 1) {
        const Vector3 n = path->GetPosition(targetIndex - 1);
        // From here on a distance of 0 is a marker for "waypoint passed": it triggers the drop
        // below and rules out the distance-based recompute.
        if (d > Vector3::Distance(position, n)) d = 0.0f;
        if (d > 0.0f) {
            const Vector3 u = (t - position).normalized();
            const Vector3 v = (n - position).normalized();
            const bool zero = u == Vector3::Zero() || v == Vector3::Zero();
            const float angle = zero ? 0.0f : Vector3::Angle(u, v);
            // For unit vectors a dot product below 0.5 already means more than 60 degrees: 55
            // degrees gives 0.57 and is not sharp, 70 gives 0.34 and is. The angle test matters
            // when a direction is zero (the object stands on a waypoint): the dot product is 0,
            // but the angle was set to 0, so the waypoint is not passed as a sharp turn.
            if (Vector3::Dot(u, v) < kSharpTurnDot && angle > kSharpTurnDegrees) {
                d = 0.0f;
            } else if (recomputeFrame) {
                UpdatePath();
                // UpdatePath may have replaced the waypoints, which makes t and d stale; the reach
                // test waits for the next frame.
                return;
            }
        }
    }
    if (d < kPassDistance) {
        // Index and count go down together: with 3 points and index 2, the line keeps 2 points and
        // index 1 is next.
        targetIndex -= 1;
        if (path->positionCount() > 0) path->SetPositionCount(path->positionCount() - 1);
    }
    if (d > kRecomputeDistance && recomputeFrame) UpdatePath();

    const bool atTo = Vector3::Distance(position, To()) < kReachDistance;
    const bool atPathEnd = hasPathEnd && Vector3::Distance(position, pathEnd) < kReachDistance;
    if (atTo || atPathEnd) {
        // Set before the event, so frames that still run ahead of the destruction return early and
        // do not raise it again.
        reached = true;
        OnReachTarget.Invoke();
        eng::Object::Destroy(&sceneObject());
    }
}

void TevPointPathDrawer::Bind(eng::TypeBinder<TevPointPathDrawer>& b) {
    b.Field("targetLine", &TevPointPathDrawer::targetLine).Field("pathLine", &TevPointPathDrawer::pathLine);
}

}  // namespace tev
