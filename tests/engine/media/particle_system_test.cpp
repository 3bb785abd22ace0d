// Particle systems: play and stop, the emission cycle, children and
// destroy-when-finished.
#include <gtest/gtest.h>

#include "engine/media/particle_system.h"
#include "media_fixture.h"

namespace {

using eng::ParticleSystem;
using eng::Ref;
using eng::SceneObject;
using media_test::MediaTest;

class ParticleTest : public MediaTest {
protected:
    // A one-second burst effect: 5 particles at once, 10 per second, each
    // living 0.5 s.
    ParticleSystem& Effect(const char* name, eng::Transform* parent = nullptr) {
        ParticleSystem& ps = SceneObject::Create(name, parent)->AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.loop = false;
        ps.duration = 1.0f;
        ps.burstCount = 5;
        ps.emissionRate = 10.0f;
        ps.startLifetime = 0.5f;
        ps.startSpeed = 2.0f;
        return ps;
    }
    static constexpr float kDt = 0.05f;
    void Seconds(float s) { engine.Run(static_cast<int>(s / kDt + 0.5f), kDt); }
};

TEST_F(ParticleTest, NonLoopingSystemEmitsForItsDurationThenFinishesWhenParticlesDie) {
    ParticleSystem& ps = Effect("Hit");
    engine.Run(1, kDt);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);

    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 5);  // the burst
    Seconds(0.4f);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_EQ(ps.particleCount(), 5 + 4);  // burst still alive, 10/s for 0.4 s
    // Particles move away from where they started.
    EXPECT_GT((ps.particles().front().position - ps.transform().position()).magnitude(), 0.5f);

    Seconds(0.7f);  // past the 1 s cycle
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());  // the last particles still live
    EXPECT_GT(ps.particleCount(), 0);
    Seconds(0.6f);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, StopEndsEmissionAndClearRemovesParticles) {
    ParticleSystem& ps = Effect("Smoke");
    ps.loop = true;
    ps.Play();
    Seconds(3.0f);
    EXPECT_TRUE(ps.isPlaying());  // a looping system keeps going
    const int before = ps.particleCount();
    EXPECT_GT(before, 0);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    engine.Run(1, kDt);
    EXPECT_LE(ps.particleCount(), before);  // nothing new, the rest live on
    EXPECT_TRUE(ps.IsAlive());
    ps.Stop(true, true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, PlayWithChildrenPlaysTheChildSystems) {
    ParticleSystem& root = Effect("Explosion");
    ParticleSystem& child = Effect("Sparks", &root.transform());
    root.Play(false);
    EXPECT_FALSE(child.isPlaying());
    root.Stop();
    root.Play();  // withChildren defaults to true
    EXPECT_TRUE(child.isPlaying());
    root.Stop();
    EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleTest, DestroyWhenFinishedRemovesTheObjectAfterItAndItsChildrenFinish) {
    ParticleSystem& root = Effect("Confetti");
    root.destroyWhenFinished = true;
    ParticleSystem& child = Effect("Streamers", &root.transform());
    child.duration = 2.0f;  // outlives the root's own cycle
    Ref<SceneObject> object(&root.sceneObject());

    Seconds(0.5f);
    EXPECT_TRUE(object) << "a system that never played is not finished";
    root.Play();
    Seconds(1.8f);  // root done (1 s + 0.5 s), child still emitting
    EXPECT_FALSE(root.isPlaying());
    EXPECT_TRUE(object);
    Seconds(1.0f);  // child done at 2.5 s
    EXPECT_FALSE(object);
}

TEST_F(ParticleTest, LoopingSystemIsDestroyedOnlyAfterStop) {
    ParticleSystem& ps = Effect("Fire");
    ps.loop = true;
    ps.destroyWhenFinished = true;
    Ref<SceneObject> object(&ps.sceneObject());
    ps.Play();
    Seconds(3.0f);
    EXPECT_TRUE(object);
    ps.Stop();
    Seconds(0.6f);
    EXPECT_FALSE(object);
}

TEST_F(ParticleTest, EmitAtAPositionAndPlayOnAwake) {
    ParticleSystem& ps = Effect("Flames");
    eng::EmitParams at;
    at.position = eng::Vector3(3, 0, 4);
    ps.Emit(at, 2);
    ASSERT_EQ(ps.particleCount(), 2);
    EXPECT_EQ(ps.particles()[0].position, eng::Vector3(3, 0, 4));
    EXPECT_FALSE(ps.isPlaying());  // emitting by hand does not start the cycle

    // An object that carries a play-on-awake system starts it when activated.
    SceneObject* effects = SceneObject::Create("Effects");
    effects->SetActive(false);
    ParticleSystem& awake = effects->AddComponent<ParticleSystem>();
    EXPECT_FALSE(awake.isPlaying());
    effects->SetActive(true);
    engine.Run(1, kDt);  // it starts with the next frame
    EXPECT_TRUE(awake.isPlaying());
}

TEST_F(ParticleTest, ColourAndSizeFollowTheLifetimeWhenAsked) {
    ParticleSystem& ps = Effect("Flame");
    ps.colorOverLifetime = true;
    ps.startColor = eng::Color(1.0f, 0.8f, 0.2f, 1.0f);
    ps.endColor = eng::Color(0.6f, 0.1f, 0.0f, 0.0f);
    ps.endSizeMultiplier = 0.5f;
    ps.startSize = 2.0f;
    ps.startLifetime = 1.0f;
    eng::EmitParams at;
    at.position = eng::Vector3(0, 1, 0);
    ps.Emit(at, 1);
    ps.Simulate(0.5f);
    ASSERT_EQ(ps.particleCount(), 1);
    const eng::Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.color.r, 0.8f, 1e-5f);
    EXPECT_NEAR(p.color.g, 0.45f, 1e-5f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(p.size, 1.5f, 1e-5f);

    ParticleSystem& plain = Effect("Plain");
    plain.Emit(at, 1);
    plain.Simulate(0.25f);
    EXPECT_EQ(plain.particles()[0].color.a, 1.0f) << "without colour over the lifetime the colour stays";
    EXPECT_EQ(plain.particles()[0].size, plain.startSize);
}

}  // namespace
