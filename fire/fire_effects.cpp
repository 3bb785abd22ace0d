// How the fire component shows its grid: burn materials whose burn amount
// follows each mesh's remaining fuel, flame particles at burning cells four
// times a second, smoke where it vents or lingers once a second, and the fire
// sound at the middle of the burning cells, louder and higher the more cells
// burn. Nothing here changes the grid except clearing the venting flags.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/core.h"
#include "engine/data/prefab.h"
#include "engine/data/resources.h"
#include "engine/rx/scheduling.h"
#include "fire/fire_component.h"
#include "fire/fire_grid.h"

namespace tev {
namespace {

constexpr const char* kBurnMaterialPath = "FireSystem/Materials/Burn";
constexpr const char* kFireEffectPath = "FireSystem/Prefabs/FireEffect";
constexpr const char* kSmokeEffectPath = "FireSystem/Prefabs/SmokeEffect";
constexpr const char* kFireAudioPath = "FireSystem/Prefabs/FireAudio";

// A material the burn copy replaces: "_Mode" below 0.1 (opaque). A material
// without "_Mode" (this engine's materials name their mode by render queue)
// counts as opaque when it draws in the opaque queues.
bool IsOpaque(const eng::Material& m) {
    if (m.HasProperty("_Mode")) return m.GetFloat("_Mode") < 0.1f;
    return m.renderQueue() <= 2500;
}

void EmitAt(eng::ParticleSystem* system, const eng::Vector3& point) {
    if (!system) return;
    eng::EmitParams params;
    params.position = point;
    system->Emit(params, 1);
}

}  // namespace

void TevFireCreator::MakeFireAudio() {
    auto* prefab = eng::Resources::Load<eng::Prefab>(kFireAudioPath);
    if (!prefab) return;  // no sound; nothing else changes
    eng::SceneObject* audio = eng::Instantiate(*prefab);
    if (!audio) return;
    fireAudioSource_.Reset(audio->GetComponent<eng::AudioSource>());
}

void TevFireCreator::ApplyFireLightSettings() {
    eng::ParticleSystem* effect = fireEffect_.get();
    if (!effect) return;
    eng::ParticleLights& lights = effect->lights();
    lights.enabled = true;
    lights.light = fireLight;
    lights.maxLights = 150;
    lights.ratio = 1.0f;
    lights.intensityMultiplier = 0.5f;
}

void TevFireCreator::SetBurnMaterial(const std::vector<eng::MeshFilter*>& meshes) {
    auto* burn = eng::Resources::Load<eng::Material>(kBurnMaterialPath);
    if (!burn) {
        // The meshes keep their own materials and show no burn.
        eng::Log::Error(std::string("Could not found burn material ") + kBurnMaterialPath, this);
    }
    burnCopies_.assign(meshes.size(), eng::Ref<eng::Material>());
    slotsBeforeBurn_.assign(meshes.size(), {});
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        auto* renderer = meshes[i]->sceneObject().GetComponent<eng::MeshRenderer>();
        if (!renderer) continue;
        meshRenderers_[i].Reset(renderer);
        if (!burn) continue;
        // The copy is this component's: DropBurnMaterials destroys it.
        eng::Material* copy = eng::Engine::Current().CreateAsset<eng::Material>(*burn);
        burnCopies_[i].Reset(copy);
        std::vector<eng::Material*> slots = renderer->materials();
        for (eng::Material* slot : slots) slotsBeforeBurn_[i].emplace_back(slot);
        for (eng::Material*& slot : slots) {
            if (!slot || !IsOpaque(*slot)) continue;
            if (slot->HasProperty("_MainTex")) {
                copy->SetTexture("_MainTex", slot->GetTexture("_MainTex"));
                copy->SetTextureScale("_MainTex", slot->GetTextureScale("_MainTex"));
            }
            if (slot->HasProperty("_BumpMap")) {
                copy->SetTexture("_BumpMap", slot->GetTexture("_BumpMap"));
                copy->SetTextureScale("_BumpMap", slot->GetTextureScale("_BumpMap"));
            }
            copy->SetColor("_Color", slot->color());
            slot = copy;
        }
        renderer->SetMaterials(slots);
    }
}

void TevFireCreator::DropBurnMaterials() {
    for (std::size_t i = 0; i < burnCopies_.size(); ++i) {
        eng::Material* copy = burnCopies_[i].get();
        if (!copy) continue;
        // A renderer that stays (only the component went) shows what it had.
        if (eng::MeshRenderer* renderer = i < meshRenderers_.size() ? meshRenderers_[i].get() : nullptr) {
            std::vector<eng::Ref<eng::Material>> slots = renderer->sharedMaterials();
            for (std::size_t k = 0; k < slots.size(); ++k)
                if (slots[k].get() == copy && k < slotsBeforeBurn_[i].size()) slots[k] = slotsBeforeBurn_[i][k];
            renderer->SetSharedMaterials(std::move(slots));
        }
        eng::Object::Destroy(copy);
    }
    burnCopies_.clear();
    slotsBeforeBurn_.clear();
}

void TevFireCreator::InitParticleSystems() {
    if (fireEffect_) return;
    auto* firePrefab = eng::Resources::Load<eng::Prefab>(kFireEffectPath);
    eng::SceneObject* fire = firePrefab ? eng::Instantiate(*firePrefab) : nullptr;
    if (!fire) {
        eng::Log::Error("Could not found fire effect prefab ", this);
        return;
    }
    fire->transform().SetParent(&transform(), true);
    fireEffect_.Reset(fire->GetComponent<eng::ParticleSystem>());
    psSmoke_.Reset(nullptr);
    for (eng::Transform* child : fire->transform().children()) {
        eng::ParticleSystem* ps = child->sceneObject().GetComponent<eng::ParticleSystem>();
        psSmoke_.Reset(ps);
        if (!ps) break;
    }
    auto* smokePrefab = eng::Resources::Load<eng::Prefab>(kSmokeEffectPath);
    eng::SceneObject* smoke = smokePrefab ? eng::Instantiate(*smokePrefab) : nullptr;
    if (!smoke) {
        eng::Log::Error("Could not found smoke effect prefab ", this);
        return;
    }
    smokeEffect_.Reset(smoke->GetComponent<eng::ParticleSystem>());
}

void TevFireCreator::VisualizeFire() {
    if (TevGridInfo* g = grid_.get()) {
        const eng::Vector3 origin = transform().position();
        std::lock_guard<std::recursive_mutex> lock(g->CellLock());
        const std::vector<float>& hp = g->HitPoint();
        eng::ParticleSystem* flames = fireEffect_.get();
        for (int c : g->FlammableIndexes()) {
            if (static_cast<std::size_t>(c) >= hp.size() || hp[static_cast<std::size_t>(c)] > 0.0f) continue;
            const eng::Vector3 point = g->GetCachedRandomPositionAt(c) + origin;
            EmitAt(flames, point);
        }
        const std::vector<float>& burnt = g->MeshBurnAmount();
        for (const auto& entry : g->MeshToNodeMapping()) {
            const int m = entry.key;
            if (m < 0 || static_cast<std::size_t>(m) >= meshRenderers_.size() ||
                static_cast<std::size_t>(m) >= burnt.size())
                continue;
            eng::MeshRenderer* renderer = meshRenderers_[static_cast<std::size_t>(m)].get();
            if (!renderer) continue;
            // The slots hold this component's own burn copies, so they are
            // changed where they are (a per-renderer copy of them would be
            // made anew on every call).
            for (const eng::Ref<eng::Material>& material : renderer->sharedMaterials()) {
                if (material && material->HasProperty("_BurnAmount"))
                    material->SetFloat("_BurnAmount", burnt[static_cast<std::size_t>(m)]);
            }
        }
    }
    eng::Ref<TevFireCreator> self(this);
    fireVisualizerTimerDisposable_.Set(eng::rx::Timer(fireEmitInterval / 1000.0).Subscribe([self](eng::rx::Unit) {
        if (TevFireCreator* c = self.get()) c->VisualizeFire();
    }));
}

void TevFireCreator::VisualizeSmoke() {
    if (TevGridInfo* g = grid_.get()) {
        const eng::Vector3 origin = transform().position();
        std::lock_guard<std::recursive_mutex> lock(g->CellLock());
        const std::size_t n =
            std::min({g->CellCount(), g->BorderEmit().size(), g->Smoke().size(), g->Positions().size()});
        eng::ParticleSystem* vented = smokeEffect_.get();
        eng::ParticleSystem* puffs = psSmoke_.get();
        for (std::size_t i = 0; i < n; ++i) {
            const bool emits = g->BorderEmit()[i] != 0;
            const bool smoky = g->Smoke()[i] > TevGridInfo::SmokeEmitTreshold;
            if (!emits && !smoky) continue;
            // The random point is drawn only for a cell that shows smoke.
            const eng::Vector3 point = g->GetCachedRandomPositionAt(static_cast<int>(i)) + origin;
            if (emits) {
                EmitAt(vented, point);
                g->SetBorderEmitAt(static_cast<int>(i), false);
                EmitAt(puffs, point);
            } else {
                EmitAt(puffs, point);
            }
        }
    }
    eng::Ref<TevFireCreator> self(this);
    smokeVisualizerTimerDisposable_.Set(eng::rx::Timer(smokeEmitInterval / 1000.0).Subscribe([self](eng::rx::Unit) {
        if (TevFireCreator* c = self.get()) c->VisualizeSmoke();
    }));
}

void TevFireCreator::AudioUpdate() {
    if (TevGridInfo* g = grid_.get()) {
        const eng::Vector3 origin = transform().position();
        int n = 0;
        eng::Vector3 sum;
        {
            std::lock_guard<std::recursive_mutex> lock(g->CellLock());
            const std::vector<float>& hp = g->HitPoint();
            for (int c : g->FlammableIndexes()) {
                if (static_cast<std::size_t>(c) >= hp.size() || hp[static_cast<std::size_t>(c)] > 0.0f) continue;
                ++n;
                sum = sum + (origin + g->GetCachedPositionAt(c));
            }
        }
        if (eng::AudioSource* audio = fireAudioSource_.get()) {
            if (n > 0) {
                audio->transform().SetPosition(sum / static_cast<float>(n));
                const float share = static_cast<float>(n) / 500.0f;
                audio->volume = std::min(share, 0.5f) + 0.5f;
                audio->pitch = std::min(share, 0.3f) + 0.9f;
                // The sound follows the fire, however it was lit: it starts
                // with the first burning cell, also after the fire was put
                // out and lit again.
                if (!audio->isPlaying()) audio->Play();
            } else if (audio->isPlaying()) {
                audio->Stop();
            }
        }
    }
    eng::Ref<TevFireCreator> self(this);
    audioTimerDisposable_.Set(eng::rx::Timer(1.0).Subscribe([self](eng::rx::Unit) {
        if (TevFireCreator* c = self.get()) c->AudioUpdate();
    }));
}

}  // namespace tev
