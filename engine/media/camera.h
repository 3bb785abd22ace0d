// Cameras: the view a renderer draws, and the mapping between world points
// and screen pixels.
//
// Screen coordinates are pixels with (0, 0) at the bottom-left corner, x to
// the right, y up; a screen point's z is the distance in front of the camera
// along its forward axis. The screen is eng::Screen's (the window's drawable
// area; 540 x 960 portrait in headless runs).
//
// For the renderer: projectionMatrix() and worldToCameraMatrix() follow the
// OpenGL conventions (right-handed view space looking down -z, depth -1..1),
// so clip = projectionMatrix() * worldToCameraMatrix() * world point.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ray.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;

class Camera : public Component {
public:
    // The first enabled camera (on an active object, in hook order) tagged
    // "MainCamera"; else the first enabled camera; else null.
    static Camera* main();

    // Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    bool orthographic = false;
    // Half the view's height in units (orthographic).
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    int pixelWidth() const;
    int pixelHeight() const;
    // Width / height of the screen.
    float aspect() const;

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Viewport coordinates: 0..1 across the screen, z as for screen points.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // A ray from the near plane through the screen point (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f)); }

    std::string TypeName() const override { return "eng::Camera"; }
    static void Bind(TypeBinder<Camera>& b);

private:
    // Half extents of the view at distance 1 (perspective) or in units (orthographic).
    Vector2 HalfExtents() const;
};

}  // namespace eng
