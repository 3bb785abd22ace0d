#include "gameplay/shared_pieces.h"

#include "engine/core/log.h"
#include "engine/media/particle_system.h"

namespace game {

void Snake_Head::OnReady() { anim.Reset(GetComponent<eng::Animator>()); }

void Snake_Head::StartHeadAnimation() {
    if (anim) anim->SetTrigger("Eat");
}

eng::SceneObject* ParticlePlay_System::playParticleAtPlace(eng::Transform* pos, eng::SceneObject* particle) {
    if (!eng::IsAlive(particle)) return nullptr;
    // A copy without a parent keeps the original's world pose; only the
    // position moves to the point.
    return PlayCopy(pos, eng::Object::Instantiate(*particle));
}

eng::SceneObject* ParticlePlay_System::playParticleAtPlace(eng::Transform* pos, const eng::Prefab* particle) {
    if (!eng::IsAlive(particle)) return nullptr;
    // A template's root pose is its world pose once copied without a parent.
    return PlayCopy(pos, eng::Instantiate(*particle));
}

eng::SceneObject* ParticlePlay_System::PlayCopy(eng::Transform* pos, eng::SceneObject* copy) {
    if (!copy) return nullptr;
    if (eng::IsAlive(pos)) copy->transform().SetPosition(pos->position());
    auto* system = copy->GetComponent<eng::ParticleSystem>();
    if (!system) {
        eng::Log::Info("Particle Not Found");
        return copy;
    }
    system->Play(true);
    return copy;
}

}  // namespace game
