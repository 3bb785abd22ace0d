/*
 * Decides when debug shapes are drawn and draws them. Both drawing hooks land in the base class,
 * which checks its switches and calls the virtual OnGizmos; the drawers set their colour there and
 * then issue lines or spheres in world space. The colour is set on DebugDraw rather than passed
 * with a shape, so it has to come first. The Bind methods list the fields by name, the drawers'
 * ones on top of the base's switches.
 */
#include "components/debug_drawers.h"

#include "engine/core/debug_draw.h"
#include "engine/core/transform.h"

ENG_REGISTER_COMPONENT(tev::TevBoxColliderBoundsCenterGizmos, "TevBoxColliderBoundsCenterGizmos");
ENG_REGISTER_COMPONENT(tev::TevLastPositionsLineGizmosDrawer, "TevLastPositionsLineGizmosDrawer");
ENG_REGISTER_COMPONENT(tev::TevLineDrawerOnPositionsGizmos, "TevLineDrawerOnPositionsGizmos");
ENG_REGISTER_COMPONENT(tev::TevSphereGizmosDrawer, "TevSphereGizmosDrawer");

namespace tev {

using eng::DebugDraw;
using eng::Vector3;

namespace {
// Half the length only for the collider line, which runs this far both ways; the lines on
// positions run this far upwards only, so a change here alters both drawers.
constexpr float kLineHalfLength = 1000.0f;
}  // namespace

// ---- base ------------------------------------------------------------------

void TevGizmosDrawerBase::OnDrawDebug() {
    // This condition and the one in OnDrawDebugSelected exclude each other, so a selected object
    // that gets both calls in one pass still draws once.
    if (isDrawGizmos && !isDrawGizmosWhenSelected) OnGizmos();
}

void TevGizmosDrawerBase::OnDrawDebugSelected() {
    if (isDrawGizmos && isDrawGizmosWhenSelected) OnGizmos();
}

void TevGizmosDrawerBase::Bind(eng::TypeBinder<TevGizmosDrawerBase>& b) {
    b.Field("isDrawGizmos", &TevGizmosDrawerBase::isDrawGizmos)
        .Field("isDrawGizmosWhenSelected", &TevGizmosDrawerBase::isDrawGizmosWhenSelected);
}

// ---- drawers ---------------------------------------------------------------

void TevBoxColliderBoundsCenterGizmos::OnGizmos() {
    eng::BoxCollider* collider = boxCollider.get();
    if (!collider) return;
    DebugDraw::SetColor(color);
    // The collider's centre is in its local space. The half length is added after the transform,
    // which keeps the line vertical in the world even when the collider is rotated.
    const Vector3 c = collider->transform().TransformPoint(collider->center);
    DebugDraw::Line(c - Vector3(0.0f, kLineHalfLength, 0.0f), c + Vector3(0.0f, kLineHalfLength, 0.0f));
}

void TevBoxColliderBoundsCenterGizmos::Bind(eng::TypeBinder<TevBoxColliderBoundsCenterGizmos>& b) {
    b.Base<TevGizmosDrawerBase>()
        .Field("color", &TevBoxColliderBoundsCenterGizmos::color)
        .Field("boxCollider", &TevBoxColliderBoundsCenterGizmos::boxCollider);
}

void TevLastPositionsLineGizmosDrawer::OnGizmos() {
    DebugDraw::SetColor(color);
    // Starting at 1 pairs each point with the one before it: four points give three segments, and
    // with none or one the body does not run.
    for (std::size_t i = 1; i < lastPositions.size(); ++i) DebugDraw::Line(lastPositions[i - 1], lastPositions[i]);
}

void TevLastPositionsLineGizmosDrawer::Bind(eng::TypeBinder<TevLastPositionsLineGizmosDrawer>& b) {
    b.Base<TevGizmosDrawerBase>().Field("color", &TevLastPositionsLineGizmosDrawer::color);
}

void TevLineDrawerOnPositionsGizmos::OnGizmos() {
    if (positions.empty()) return;
    DebugDraw::SetColor(color);
    for (const Vector3& p : positions) DebugDraw::Line(p, p + Vector3(0.0f, kLineHalfLength, 0.0f));
}

void TevLineDrawerOnPositionsGizmos::Bind(eng::TypeBinder<TevLineDrawerOnPositionsGizmos>& b) {
    b.Base<TevGizmosDrawerBase>()
        .Field("color", &TevLineDrawerOnPositionsGizmos::color)
        .Field("positions", &TevLineDrawerOnPositionsGizmos::positions);
}

void TevSphereGizmosDrawer::OnGizmos() {
    if (radius <= 0.0f) return;
    DebugDraw::SetColor(color);
    center = transform().position();
    DrawSphere(center, radius);
}

void TevSphereGizmosDrawer::DrawSphere(const Vector3& centre, float sphereRadius) {
    if (isWireframe) DebugDraw::WireSphere(centre, sphereRadius);
    else DebugDraw::Sphere(centre, sphereRadius);
}

void TevSphereGizmosDrawer::Bind(eng::TypeBinder<TevSphereGizmosDrawer>& b) {
    b.Base<TevGizmosDrawerBase>()
        .Field("isWireframe", &TevSphereGizmosDrawer::isWireframe)
        .Field("color", &TevSphereGizmosDrawer::color)
        .Field("radius", &TevSphereGizmosDrawer::radius)
        .Field("center", &TevSphereGizmosDrawer::center);
}

}  // namespace tev
