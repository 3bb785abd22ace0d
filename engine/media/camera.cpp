/*
 * Maps points between world, viewport and screen space and builds a renderer's matrices, all from
 * the camera's transform, its lens fields and the current screen size. HalfExtents is the shared
 * base: point mapping in both directions and the orthographic matrix scale by it, so they agree on
 * where the edge of the view lies. The screen functions only rescale the viewport ones by the
 * pixel size, and ScreenPointToRay builds on ScreenToWorldPoint. No result is kept here, so a
 * changed field counts from the next call.
 */
#include "engine/media/camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"

namespace eng {

namespace {
Vector2 ScreenSize() { return {float(Screen::width()), float(Screen::height())}; }
}  // namespace

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Object::FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        // Only remembered, not returned, since a later camera may still carry the tag.
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const {
    const Vector2 s = ScreenSize();
    // A screen of zero height gives 1 instead of a division by zero; 540 x 960 gives 0.5625.
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Vector2 Camera::HalfExtents() const {
    if (orthographic) return {orthographicSize * aspect(), orthographicSize};
    const float halfHeight = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {halfHeight * aspect(), halfHeight};
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        const Vector2 h = HalfExtents();
        return Matrix4x4::Ortho(-h.x, h.x, -h.y, h.y, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The camera's frame without scale, with z flipped into the right-handed
    // view space that the projection expects.
    const Transform& t = transform();
    const Matrix4x4 cameraToWorld = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::One());
    return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * cameraToWorld.inverse();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& t = transform();
    // The point in the camera's own (left-handed) frame: z is the depth.
    const Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
    const Vector2 h = HalfExtents();
    Vector2 ndc;
    if (orthographic) {
        ndc = {local.x / h.x, local.y / h.y};
    } else {
        // A depth near zero becomes 1e-6 so that the division stays finite. Points behind the
        // camera keep their negative depth, which mirrors x and y, so callers must look at the
        // returned z before using them.
        const float depth = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
        ndc = {local.x / (depth * h.x), local.y / (depth * h.y)};
    }
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform& t = transform();
    const Vector2 h = HalfExtents();
    const Vector2 ndc{viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f};
    Vector3 local;
    // Perspective extents hold at distance 1 and so grow with z. With a 60 degree field of view
    // and aspect 0.5625, h.x is about 0.325, and viewport (1, 0.5) at z 10 lands 3.25 units to the
    // right.
    if (orthographic) local = {ndc.x * h.x, ndc.y * h.y, viewport.z};
    else local = {ndc.x * h.x * viewport.z, ndc.y * h.y * viewport.z, viewport.z};
    return t.position() + t.rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Vector2 s = ScreenSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Vector2 s = ScreenSize();
    return ViewportToWorldPoint({screen.x / s.x, screen.y / s.y, screen.z});
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    // Orthographic rays are parallel; perspective rays spread from the camera's position, which
    // needs a nearClipPlane other than 0 to give a direction.
    if (orthographic) return Ray(onNear, transform().forward());
    return Ray(onNear, onNear - transform().position());
}

void Camera::Bind(TypeBinder<Camera>& b) {
    b.Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Camera, "Camera");
