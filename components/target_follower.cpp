/*
 * Eases an object after a moving target at an offset, and picks random points on a segment. The
 * camera presets write the offset, which the late-frame step reads together with the velocity
 * carried over from the previous frame.
 */
#include "components/target_follower.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/data/registry.h"

namespace tev {

void TevTargetPositionFollower::Bind(eng::TypeBinder<TevTargetPositionFollower>& b) {
    b.Field("offset", &TevTargetPositionFollower::offset).Field("target", &TevTargetPositionFollower::target);
}

void TevTargetPositionFollower::OnLateFrame() {
    eng::Transform* followed = target.get();
    if (!followed) return;
    eng::Transform& t = transform();
    // SmoothDamp reads and rewrites velocity, so it has to survive between frames; starting from
    // zero at each call would restart the easing.
    t.SetPosition(eng::Vector3::SmoothDamp(t.position(), followed->position() + offset, velocity, kSmoothTime,
                                           eng::Mathf::Infinity, eng::Time::deltaTime()));
}

void TevTargetPositionFollower::SetCamera() {
    // Right after ResetCamera this gives (1, 9.1, -12.5).
    offset += eng::Vector3(1.0f, 0.0f, -5.0f);
    transform().SetLocalEulerAngles(eng::Vector3(40.0f, -10.0f, 0.0f));
}

void TevTargetPositionFollower::ResetCamera() {
    offset = eng::Vector3(0.0f, 9.1f, -7.5f);
    transform().SetLocalEulerAngles(eng::Vector3(60.0f, 0.0f, 0.0f));
}

eng::Vector3 TevVector3Util::GetRandomVector3Between(const eng::Vector3& min, const eng::Vector3& max) {
    const float r = eng::Random::Range(0.0f, 1.0f);
    return min + (max - min) * r;
}

eng::Vector3 TevVector3Util::GetRandomVector3Between(const eng::Vector3& min, const eng::Vector3& max, float minPadding,
                                                     float maxPadding) {
    // From 0 to 10 with paddings 0.1 and 0.2 the ends become 1 and 8.
    const eng::Vector3 lo = min + (max - min) * minPadding;
    const eng::Vector3 hi = max + (min - max) * maxPadding;
    return GetRandomVector3Between(lo, hi);
}

}  // namespace tev

ENG_REGISTER_COMPONENT(tev::TevTargetPositionFollower, "TevTargetPositionFollower");
