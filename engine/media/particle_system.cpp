/*
 * Runs particle emission and motion on the CPU. Play and Stop switch the emission state, and each
 * frame OnFrame starts a pending awake play, advances the simulation and then checks whether the
 * object has finished. Particles come into being in EmitOne, reached through Emit by bursts, by
 * the steady rate and by direct calls alike, so the particle limit holds for all three. Calls that
 * include child systems fan out once, from the system first asked.
 */
#include "engine/media/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

namespace eng {

namespace {
constexpr Vector3 kGravity{0.0f, -9.81f, 0.0f};
}

// Leaves out this system, which the component search also returns. Callers pass false on to the
// systems listed here, so these do not search and fan out again.
std::vector<ParticleSystem*> ParticleSystem::Children() const {
    std::vector<ParticleSystem*> out;
    for (ParticleSystem* ps : sceneObject().GetComponentsInChildren<ParticleSystem>())
        if (ps != this) out.push_back(ps);
    return out;
}

void ParticleSystem::Play(bool withChildren) {
    awakePlayPending_ = false;
    // A non-looping system that has stopped emitting but still has live particles also restarts
    // here; the old particles stay and age alongside the new ones.
    if (!playing_ || !emitting_) {
        // A fresh cycle; a system already emitting carries on.
        time_ = 0.0f;
        emitCarry_ = 0.0f;
        playing_ = true;
        emitting_ = true;
        played_ = true;
        finishedHandled_ = false;
        if (burstCount > 0) Emit(burstCount);
    }
    if (withChildren)
        for (ParticleSystem* child : Children()) child->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    // Cancels a start still waiting for the first frame, so a system stopped right after
    // activation stays silent.
    awakePlayPending_ = false;
    emitting_ = false;
    // Unlike a cycle that runs out, Stop ends "playing" at once even with particles left. IsAlive
    // still reports them, and Simulate keeps ageing them.
    playing_ = false;
    if (clear) particles_.clear();
    if (withChildren)
        for (ParticleSystem* child : Children()) child->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* child : Children()) child->Clear(false);
}

void ParticleSystem::Emit(int count) { Emit(EmitParams{}, count); }

void ParticleSystem::Emit(const EmitParams& params, int count) {
    // Particles over the limit are dropped, not postponed: with a limit of 1000 and 990 alive,
    // Emit(50) adds 10. Works on a stopped system too.
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne(params);
}

void ParticleSystem::EmitOne(const EmitParams& params) {
    Particle p;
    // One direction serves both the offset from the centre and the velocity, which is what makes
    // particles fly outwards.
    const Vector3 dir = Random::onUnitSphere();
    if (params.position) {
        p.position = *params.position;
    } else {
        p.position = transform().position() + dir * (shapeRadius * Random::value());
    }
    p.velocity = params.velocity ? *params.velocity : dir * startSpeed;
    p.color = params.startColor ? *params.startColor : startColor;
    p.size = params.startSize ? *params.startSize : startSize;
    // Taken after the overrides, so fading and shrinking start from what this particle was really
    // given and not from the system's settings.
    p.startColor = p.color;
    p.startSize = p.size;
    p.lifetime = params.startLifetime ? *params.startLifetime : startLifetime;
    p.remainingLifetime = p.lifetime;
    particles_.push_back(p);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (playing_ || !particles_.empty()) return true;
    if (withChildren)
        for (const ParticleSystem* child : Children())
            if (child->IsAlive(false)) return true;
    return false;
}

void ParticleSystem::OnBecameActive() {
    // Started at the next frame, so that a system made in code gets its
    // settings first.
    if (playOnAwake) awakePlayPending_ = true;
}

void ParticleSystem::OnFrame() {
    if (awakePlayPending_) {
        awakePlayPending_ = false;
        // The setting is read again because code may have cleared it since activation. Children
        // are left out, as each has its own playOnAwake.
        if (playOnAwake) Play(false);
    }
    Simulate(Time::deltaTime());
    // Checked after the simulation, so the object is released in the same frame in which the last
    // particle dies.
    CheckFinished();
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    // Age and move the particles; drop the dead ones.
    const Vector3 gravity = kGravity * gravityModifier;
    for (Particle& p : particles_) {
        p.remainingLifetime -= dt;
        // Velocity is updated before position, so gravity acts within the same step: from rest,
        // with modifier 1 and dt 0.1, the speed becomes -0.981 and the particle falls 0.0981.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float age = Mathf::Clamp01(p.normalizedAge());
        if (colorOverLifetime) p.color = Color::Lerp(p.startColor, endColor, age);
        if (endSizeMultiplier != 1.0f) p.size = p.startSize * Mathf::Lerp(1.0f, endSizeMultiplier, age);
    }
    // Dead particles go before new ones are emitted, which frees their places under maxParticles.
    // Those emitted below are first aged in the next step.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());

    if (emitting_) {
        float step = dt;
        // Splits the frame at cycle ends. With duration 1, rate 10, looping, time_ 0.75, no carry
        // and dt 0.5, the first pass uses 0.25 s and emits 2, carrying 0.5; the cycle restarts
        // with its burst, and the second pass emits 3.
        while (step > 0.0f && emitting_) {
            const float cycleLeft = duration > 0.0f ? duration - time_ : 0.0f;
            const float used = std::min(step, std::max(cycleLeft, 0.0f));
            // The fraction is kept between frames. At 10 per second and 60 frames per second each
            // frame adds about 0.17, which would otherwise round down to nothing every time.
            emitCarry_ += emissionRate * used;
            const int n = static_cast<int>(emitCarry_);
            if (n > 0) {
                emitCarry_ -= n;
                Emit(n);
            }
            time_ += used;
            step -= used;
            if (time_ >= duration) {
                // With a duration of 0 each pass uses no time, so looping would never end;
                // emission stops instead, leaving only the burst from Play.
                if (loop && duration > 0.0f) {
                    // The next cycle starts with its burst.
                    time_ = 0.0f;
                    if (burstCount > 0) Emit(burstCount);
                } else {
                    emitting_ = false;
                    time_ = duration;
                }
            }
        }
    }
    // A finished, non-looping system stays "playing" while particles live.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::CheckFinished() {
    // A system that was never played is left alone, and the handled flag keeps later frames from
    // requesting the destruction again until a new Play resets it.
    if (!destroyWhenFinished || !played_ || finishedHandled_) return;
    if (IsAlive(true)) return;
    finishedHandled_ = true;
    Object::Destroy(&sceneObject());
}

// Only settings are bound, not the running state. The light settings sit in a nested struct, so
// they go through accessor pairs under flat names, such as "lightRatio" for lights_.ratio.
void ParticleSystem::Bind(TypeBinder<ParticleSystem>& b) {
    b.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("destroyWhenFinished", &ParticleSystem::destroyWhenFinished)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
        .Field("additive", &ParticleSystem::additive)
        .Field("sprite", &ParticleSystem::sprite)
        .Property(
            "lightsEnabled", [](const ParticleSystem& s) { return s.lights_.enabled; },
            [](ParticleSystem& s, bool v) { s.lights_.enabled = v; })
        .Property(
            "light", [](const ParticleSystem& s) { return s.lights_.light; },
            [](ParticleSystem& s, const Ref<Light>& v) { s.lights_.light = v; })
        .Property(
            "maxLights", [](const ParticleSystem& s) { return s.lights_.maxLights; },
            [](ParticleSystem& s, int v) { s.lights_.maxLights = v; })
        .Property(
            "lightRatio", [](const ParticleSystem& s) { return s.lights_.ratio; },
            [](ParticleSystem& s, float v) { s.lights_.ratio = v; })
        .Property(
            "lightIntensityMultiplier", [](const ParticleSystem& s) { return s.lights_.intensityMultiplier; },
            [](ParticleSystem& s, float v) { s.lights_.intensityMultiplier = v; });
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::ParticleSystem, "ParticleSystem");
