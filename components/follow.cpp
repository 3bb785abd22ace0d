/*
 * Moves, turns and connects objects frame by frame from what other objects or the pointer do. The
 * components read their inputs again in their frame hooks and write the result to their own
 * transform, screen rectangle or line. Little is carried between frames: the damping velocity, the
 * last pointer position, and flags that keep a warning or a line reset from repeating. The camera
 * uses the late hook, so it sees where its target ended up after the frame's updates.
 */
#include "components/follow.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/media/camera.h"
#include "engine/ui/ui_rect.h"

namespace tuk {

namespace {
// The flag belongs to the calling component and is not cleared here, so only its first problem is
// reported: a follower that warned about its target says nothing when the camera is missing later.
void WarnOnce(bool& warned, const eng::Component& self, const std::string& message) {
    if (warned) return;
    warned = true;
    eng::Log::Warning(message, &self);
}
}  // namespace

// ---------------------------------------------------------------------------

void TukSmoothCameraFollow::Bind(eng::TypeBinder<TukSmoothCameraFollow>& b) {
    b.Field("smoothFollow", &TukSmoothCameraFollow::smoothFollow)
        .Field("smoothTime", &TukSmoothCameraFollow::smoothTime)
        .Field("followOffset", &TukSmoothCameraFollow::followOffset)
        .Field("target", &TukSmoothCameraFollow::target);
}

void TukSmoothCameraFollow::OnLateFrame() {
    eng::Transform* followed = Target();
    if (!followed) return;
    const eng::Vector3 goal = followed->position() + FollowOffset();
    eng::Transform& t = transform();
    if (!SmoothFollow()) {
        t.SetPosition(goal);
        return;
    }
    // The velocity is a member because the damping continues from it on the next frame; a local
    // one would start from rest every time.
    t.SetPosition(eng::Vector3::SmoothDamp(t.position(), goal, velocity, SmoothTime(), eng::Mathf::Infinity,
                                           eng::Time::deltaTime()));
}

// ---------------------------------------------------------------------------

void TukClampedObjectRotationWithTouchAndMouse::Bind(eng::TypeBinder<TukClampedObjectRotationWithTouchAndMouse>& b) {
    using C = TukClampedObjectRotationWithTouchAndMouse;
    b.Field("sensitivityX", &C::sensitivityX)
        .Field("sensitivityY", &C::sensitivityY)
        .Field("minX", &C::minX)
        .Field("maxX", &C::maxX)
        .Field("minY", &C::minY)
        .Field("maxY", &C::maxY);
}

float TukClampedObjectRotationWithTouchAndMouse::ClampAngle(float angle, float from, float to) {
    if (angle < 0.0f) angle += 360.0f;
    // An angle above 180 stands for a turn below zero, so only the lower limit applies to it,
    // shifted by 360. With limits -30 and 30, 350 (that is, -10) stays 350, 310 is raised to 330,
    // and 40 goes to the clamp below and becomes 30.
    if (angle > 180.0f) return eng::Mathf::Max(angle, from + 360.0f);
    return eng::Mathf::Clamp(angle, from, to);
}

void TukClampedObjectRotationWithTouchAndMouse::OnFrame() {
    // Restarting from the press position makes the first delta zero; otherwise the object would
    // jump by the distance between the end of the last drag and this press.
    if (eng::Input::GetMouseButtonDown(0)) lastPos_ = eng::Input::mousePosition();
    if (!eng::Input::GetMouseButton(0)) return;
    const eng::Vector3 pointer = eng::Input::mousePosition();
    delta_ = pointer - lastPos_;
    eng::Transform& t = transform();
    const eng::Vector3 e = t.eulerAngles();
    const float dt = eng::Time::deltaTime();
    const float x = ClampAngle(e.x - dt * sensitivityY * delta_.y, minX, maxX);
    const float y = ClampAngle(e.y + dt * sensitivityX * delta_.x, minY, maxY);
    t.SetEulerAngles(eng::Vector3(x, y, 0.0f));
    lastPos_ = pointer;
}

// ---------------------------------------------------------------------------

void TukTargetFollower::Bind(eng::TypeBinder<TukTargetFollower>& b) {
    b.Field("offset", &TukTargetFollower::offset).Field("target", &TukTargetFollower::target);
}

void TukTargetFollower::OnFrame() {
    eng::Transform* followed = target.get();
    eng::Camera* camera = eng::Camera::main();
    if (!followed || !camera) {
        WarnOnce(warned_, *this,
                 std::string("TukTargetFollower: no ") + (followed ? "main camera" : "target") + ", the element stays");
        return;
    }
    // The offset is added in world space, before the projection, so it is not a distance in
    // pixels.
    const eng::Vector3 screen = camera->WorldToScreenPoint(followed->position() + offset);
    if (auto* rect = GetComponent<eng::UiRect>()) {
        rect->SetScreenPosition(eng::Vector2(screen.x, screen.y));
    } else {
        transform().SetPosition(screen);
    }
}

// ---------------------------------------------------------------------------

void TukLineRendererSetter::Bind(eng::TypeBinder<TukLineRendererSetter>& b) {
    b.Field("startPoint", &TukLineRendererSetter::startPoint).Field("targetPoint", &TukLineRendererSetter::targetPoint);
}

void TukLineRendererSetter::OnReady() {
    lineRenderer_.Reset(GetComponent<eng::LineRenderer>());
    SetPositions();
}

void TukLineRendererSetter::SetPositions() {
    if (eng::LineRenderer* line = lineRenderer_.get()) line->SetPositionCount(2);
}

void TukLineRendererSetter::OnFrame() {
    eng::LineRenderer* line = lineRenderer_.get();
    if (!line) return WarnOnce(warned_, *this, "TukLineRendererSetter: no line renderer on the object");
    if (eng::Transform* end = targetPoint.get()) {
        eng::Transform* start = startPoint.get();
        if (!start) return WarnOnce(warned_, *this, "TukLineRendererSetter: no start point, the line stays");
        line->SetPosition(0, start->position());
        line->SetPosition(1, end->position());
    } else if (!isTargetNulled_) {
        // The flag limits this to the first frame without a target; SetTarget clears it and
        // restores the two points.
        line->SetPositionCount(0);
        isTargetNulled_ = true;
    }
}

void TukLineRendererSetter::SetTarget(eng::Transform* target) {
    // SetTarget may be called before OnReady has found the renderer, so it looks the renderer up
    // itself when the reference is empty.
    if (!lineRenderer_) lineRenderer_.Reset(GetComponent<eng::LineRenderer>());
    SetPositions();
    targetPoint.Reset(target);
    isTargetNulled_ = false;
}

}  // namespace tuk

ENG_REGISTER_COMPONENT(tuk::TukSmoothCameraFollow, "TukSmoothCameraFollow");
ENG_REGISTER_COMPONENT(tuk::TukClampedObjectRotationWithTouchAndMouse, "TukClampedObjectRotationWithTouchAndMouse");
ENG_REGISTER_COMPONENT(tuk::TukTargetFollower, "TukTargetFollower");
ENG_REGISTER_COMPONENT(tuk::TukLineRendererSetter, "TukLineRendererSetter");
