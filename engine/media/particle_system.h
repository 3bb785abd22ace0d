// Particle systems, simulated on the CPU once per frame (in OnFrame, with the
// scaled frame time) in world space, so a renderer draws each live particle as
// a point or a camera-facing quad of its size and colour.
//
// Playing: Play() starts the emission cycle of `duration` seconds, emitting
// `burstCount` particles at the cycle's start and `emissionRate` per second
// during it; with playOnAwake the system starts by itself in the first frame
// after its object becomes active. A looping system starts a new cycle at
// its end; a non-looping one stops emitting and counts as playing until its
// last particle dies. Stop() ends the emission (particles live on unless
// asked to clear).
// With destroyWhenFinished, once the system (and its child systems) played and
// nothing is left alive, its scene object is destroyed: effect copies clean up
// after themselves.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"
#include "engine/media/light.h"

namespace eng {

template <class T>
class TypeBinder;

struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color = Color::White();
    float size = 1.0f;
    float lifetime = 1.0f;           // total, seconds
    float remainingLifetime = 1.0f;  // seconds
    // As emitted (colour and size over the lifetime start from these).
    Color startColor = Color::White();
    float startSize = 1.0f;
    // 0 when born, 1 when it dies (for fading).
    float normalizedAge() const { return lifetime > 0 ? 1.0f - remainingLifetime / lifetime : 1.0f; }
};

// The picture a renderer draws each particle as, in the particle's colour, on
// a camera-facing square of its size (upright on the screen):
//   Disc  - a round spot, solid out to 3/4 of the radius, then soft;
//   Puff  - a round spot whose alpha falls off from the centre to the rim
//           (smoke, dust);
//   Flame - round below and drawn out to a tip above, its alpha falling off
//           from the core to the edge, whitish in the core and redder towards
//           the edge.
enum class ParticleSprite { Disc, Puff, Flame };

// Overrides for Emit; unset members come from the system's settings.
struct EmitParams {
    std::optional<Vector3> position;  // world space
    std::optional<Vector3> velocity;
    std::optional<Color> startColor;
    std::optional<float> startSize;
    std::optional<float> startLifetime;
};

// Lights that a renderer attaches to a share of the particles.
struct ParticleLights {
    bool enabled = false;
    Ref<Light> light;  // the template light
    int maxLights = 20;
    float ratio = 0.0f;  // share of particles that get a light, 0..1
    float intensityMultiplier = 1.0f;
};

class ParticleSystem : public Component {
public:
    // ---- settings ----
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::White();
    // Particles per second while emitting, and at the start of each cycle.
    float emissionRate = 10.0f;
    int burstCount = 0;
    int maxParticles = 1000;
    // Multiplier of the physics gravity (0, -9.81, 0); negative rises.
    float gravityModifier = 0.0f;
    // Particles start within this radius of the object, moving outwards in a
    // random direction (any direction from the centre when 0).
    float shapeRadius = 0.0f;
    bool destroyWhenFinished = false;
    // Colour over the lifetime: from the start colour to endColor (alpha
    // included) when colorOverLifetime is set.
    bool colorOverLifetime = false;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    // Size over the lifetime: from the start size to start size x this.
    float endSizeMultiplier = 1.0f;
    // Drawn adding light (flames, sparks) rather than covering what is behind.
    bool additive = false;
    // What each particle looks like on its camera-facing square.
    ParticleSprite sprite = ParticleSprite::Disc;

    ParticleLights& lights() { return lights_; }
    const ParticleLights& lights() const { return lights_; }

    // ---- control ----
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    void Emit(int count);
    void Emit(const EmitParams& params, int count);

    // Emitting (or, non-looping, finished emitting with particles left).
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Playing or with live particles (with its child systems when asked).
    bool IsAlive(bool withChildren = true) const;
    // Seconds into the current cycle.
    float time() const { return time_; }

    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void OnBecameActive() override;
    void OnFrame() override;

    std::string TypeName() const override { return "eng::ParticleSystem"; }
    static void Bind(TypeBinder<ParticleSystem>& b);

    // Advances this system by `dt` seconds (OnFrame calls it with the frame time).
    void Simulate(float dt);

private:
    std::vector<ParticleSystem*> Children() const;
    void EmitOne(const EmitParams& params);
    void CheckFinished();

    ParticleLights lights_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool played_ = false;
    bool finishedHandled_ = false;
    bool awakePlayPending_ = false;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::ParticleSprite, "Disc", "Puff", "Flame")
