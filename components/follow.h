// Follow, drag-rotation and line components.
//
// - TukSmoothCameraFollow: after every frame's updates, puts its object at
//   Target's position + FollowOffset, at once or (SmoothFollow) by a smooth
//   damp with SmoothTime and no speed limit. No target: it stays.
// - TukClampedObjectRotationWithTouchAndMouse: dragging with mouse button 0
//   (or the first finger, which presses it) turns the object: up tilts it
//   back (x), right turns it right (y); each angle is limited by ClampAngle;
//   z is set to 0. The turn is pixels x dt x sensitivity, so it depends on
//   the frame rate. Pressing without moving still applies the limits.
// - TukTargetFollower: a screen-space element (its UiRect; the transform
//   when it has none) kept at the main camera's screen point of the target's
//   position + offset. Without a target or a main camera it stays.
// - TukLineRendererSetter: a two-point line from startPoint to targetPoint.
//   When the target is gone the line gets no points (once) and disappears;
//   SetTarget gives it two points and a new target. Without a start point
//   the line is left as it is.
// A missing collaborator is reported once per component.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/media/renderer.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tuk {

class TukSmoothCameraFollow : public eng::Component {
public:
    bool smoothFollow = false;
    float smoothTime = 0.5f;
    eng::Vector3 followOffset;
    eng::Ref<eng::Transform> target;
    eng::Vector3 velocity;  // the smoothing's running velocity

    virtual bool SmoothFollow() const { return smoothFollow; }
    virtual void SetSmoothFollow(bool value) { smoothFollow = value; }
    virtual float SmoothTime() const { return smoothTime; }
    virtual void SetSmoothTime(float value) { smoothTime = value; }
    virtual eng::Transform* Target() const { return target.get(); }
    virtual void SetTarget(eng::Transform* value) { target.Reset(value); }
    virtual eng::Vector3 FollowOffset() const { return followOffset; }
    virtual void SetFollowOffset(const eng::Vector3& value) { followOffset = value; }

    void OnLateFrame() override;

    std::string TypeName() const override { return "tuk::TukSmoothCameraFollow"; }
    static void Bind(eng::TypeBinder<TukSmoothCameraFollow>& b);
};

class TukClampedObjectRotationWithTouchAndMouse : public eng::Component {
public:
    float sensitivityX = 5.0f;
    float sensitivityY = 5.0f;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;  // degrees

    eng::Vector3 delta() const { return delta_; }
    eng::Vector3 lastPos() const { return lastPos_; }

    void OnFrame() override;

    // A negative angle is wrapped by +360; a wrapped angle above 180 is kept
    // at no less than from + 360; any other is clamped to [from, to].
    static float ClampAngle(float angle, float from, float to);

    std::string TypeName() const override { return "tuk::TukClampedObjectRotationWithTouchAndMouse"; }
    static void Bind(eng::TypeBinder<TukClampedObjectRotationWithTouchAndMouse>& b);

private:
    eng::Vector3 delta_;
    eng::Vector3 lastPos_;
};

class TukTargetFollower : public eng::Component {
public:
    eng::Vector3 offset;
    eng::Ref<eng::Transform> target;

    void OnFrame() override;

    std::string TypeName() const override { return "tuk::TukTargetFollower"; }
    static void Bind(eng::TypeBinder<TukTargetFollower>& b);

private:
    bool warned_ = false;
};

class TukLineRendererSetter : public eng::Component {
public:
    using RequiredComponents = eng::Requires<eng::LineRenderer>;

    eng::Ref<eng::Transform> startPoint;
    eng::Ref<eng::Transform> targetPoint;

    bool isTargetNulled() const { return isTargetNulled_; }
    eng::LineRenderer* lineRenderer() const { return lineRenderer_.get(); }

    // Two points again, the new target, and the line shown from the next frame.
    void SetTarget(eng::Transform* target);

    void OnReady() override;
    void OnFrame() override;

    std::string TypeName() const override { return "tuk::TukLineRendererSetter"; }
    static void Bind(eng::TypeBinder<TukLineRendererSetter>& b);

private:
    void SetPositions();

    bool isTargetNulled_ = false;
    eng::Ref<eng::LineRenderer> lineRenderer_;
    bool warned_ = false;
};

}  // namespace tuk
