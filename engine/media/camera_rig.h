// The camera rig: virtual cameras propose a pose, the brain on the real
// camera shows the live one.
//
// The live virtual camera is the enabled one (on an active object) with the
// highest priority; among equal priorities the one enabled most recently.
// Every late frame the brain moves the live virtual camera to its follow
// target (target position + followOffset, when follow is set) and turns it to
// its look-at target (when set), then copies that pose and the field of view
// to its camera and adds the live camera's noise: a smooth shake of up to
// noiseAmplitude x amplitudeGain units at noiseFrequency x frequencyGain Hz
// (nothing while amplitudeGain is 0, or when the camera has no noise stage:
// hasNoise false). Switches cut; there is no blending.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/media/camera.h"

namespace eng {

template <class T>
class TypeBinder;

// The shake stage of a virtual camera.
struct NoiseStage {
    float amplitudeGain = 0.0f;
    float frequencyGain = 0.0f;
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    // World-space offset from the follow target.
    Vector3 followOffset{0.0f, 0.0f, -10.0f};
    float fieldOfView = 60.0f;
    // The noise profile at gain 1: units of shake and shakes per second.
    float noiseAmplitude = 0.1f;
    float noiseFrequency = 5.0f;
    // Whether this camera has a noise stage at all; without one it never
    // shakes and noiseStage() is null.
    bool hasNoise = true;

    NoiseStage& noise() { return noise_; }
    const NoiseStage& noise() const { return noise_; }
    // The noise stage, or null when the camera has none.
    NoiseStage* noiseStage() { return hasNoise ? &noise_ : nullptr; }

    // Moves this object to its follow and look-at targets (the brain calls it
    // for the live camera).
    void UpdatePose();
    // The noise offset at this moment, in the camera's local space.
    Vector3 NoiseOffset() const;
    // Advances the noise by dt seconds.
    void AdvanceNoise(float dt);

    // Order of the last enabling (higher is more recent).
    std::uint64_t activationSequence() const { return activation_; }

    void OnBecameActive() override;

    std::string TypeName() const override { return "eng::VirtualCamera"; }
    static void Bind(TypeBinder<VirtualCamera>& b);

private:
    NoiseStage noise_;
    std::uint64_t activation_ = 0;
    float noiseTime_ = 0.0f;
};

class CameraBrain : public Component {
public:
    using RequiredComponents = Requires<Camera>;

    // The live virtual camera now, or null.
    VirtualCamera* ActiveVirtualCamera() const;

    void OnLateFrame() override;

    std::string TypeName() const override { return "eng::CameraBrain"; }
};

}  // namespace eng
