/*
 * Moves a camera by choosing one virtual camera and copying its state. CameraBrain::OnLateFrame
 * drives the work: it selects the winner, has it update its own transform and noise clock, and
 * only then reads both. Virtual cameras that are not live are left untouched by the brain, so
 * their noise clock stands still until they win. One counter shared by all virtual cameras stamps
 * each activation, which settles ties in priority.
 */
#include "engine/media/camera_rig.h"

#include <atomic>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/data/registry.h"

namespace eng {

namespace {
std::atomic<std::uint64_t> gActivationCounter{0};

// A smooth value in [-1, 1]: two sines of unrelated frequencies.
float Wave(float t, float phase) {
    // The weights add up to 1, which keeps the sum within -1..1. The ratio 2.37 makes the pattern
    // repeat only every 100 units of t.
    return 0.6f * std::sin(2.0f * Mathf::PI * t + phase) + 0.4f * std::sin(2.0f * Mathf::PI * 2.37f * t + 1.7f * phase);
}
}  // namespace

// Incremented before use, so the first stamp is 1 and 0 means never activated.
void VirtualCamera::OnBecameActive() { activation_ = ++gActivationCounter; }

void VirtualCamera::UpdatePose() {
    Transform& self = transform();
    // The position comes first because the look direction below is measured from it.
    if (const Transform* target = follow.get()) self.SetPosition(target->position() + followOffset);
    if (const Transform* target = lookAt.get()) {
        const Vector3 dir = target->position() - self.position();
        // A target closer than about 1e-5 units gives no usable direction, so the old rotation
        // stays.
        if (dir.sqrMagnitude() > 1e-10f) self.SetRotation(Quaternion::LookRotation(dir));
    }
}

// Adding up scaled steps lets a gain change alter the speed without a jump in the shake. A
// frequencyGain of 0 freezes the offset where it is, not at zero.
void VirtualCamera::AdvanceNoise(float dt) { noiseTime_ += dt * noiseFrequency * noise_.frequencyGain; }

Vector3 VirtualCamera::NoiseOffset() const {
    const float a = noiseAmplitude * noise_.amplitudeGain;
    if (a == 0.0f || !hasNoise) return Vector3::Zero();
    return Vector3(Wave(noiseTime_, 0.0f), Wave(noiseTime_, 2.1f), Wave(noiseTime_, 4.2f)) * a;
}

void VirtualCamera::Bind(TypeBinder<VirtualCamera>& b) {
    b.Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("fieldOfView", &VirtualCamera::fieldOfView)
        .Field("noiseAmplitude", &VirtualCamera::noiseAmplitude)
        .Field("noiseFrequency", &VirtualCamera::noiseFrequency)
        .Field("hasNoise", &VirtualCamera::hasNoise)
        .Property(
            "amplitudeGain", [](const VirtualCamera& c) { return c.noise_.amplitudeGain; },
            [](VirtualCamera& c, float v) { c.noise_.amplitudeGain = v; })
        .Property(
            "frequencyGain", [](const VirtualCamera& c) { return c.noise_.frequencyGain; },
            [](VirtualCamera& c, float v) { c.noise_.frequencyGain = v; });
}

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
    VirtualCamera* live = nullptr;
    for (VirtualCamera* c : Object::FindObjectsOfType<VirtualCamera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!live || c->priority > live->priority ||
            (c->priority == live->priority && c->activationSequence() > live->activationSequence()))
            live = c;
    }
    return live;
}

void CameraBrain::OnLateFrame() {
    VirtualCamera* live = ActiveVirtualCamera();
    if (!live) return;
    live->UpdatePose();
    live->AdvanceNoise(Time::deltaTime());
    const Transform& pose = live->transform();
    const Quaternion rotation = pose.rotation();
    // The shake goes to the brain's transform only, never back to the virtual camera, so it cannot
    // build up from frame to frame. The rotation turns the local offset into world space.
    transform().SetPositionAndRotation(pose.position() + rotation * live->NoiseOffset(), rotation);
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = live->fieldOfView;
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::VirtualCamera, "VirtualCamera");
ENG_REGISTER_COMPONENT(eng::CameraBrain, "CameraBrain");
