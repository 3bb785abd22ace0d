// The fire component's set-up and control: the kept meshes, the grid from its
// file or a new build, the spread worker, the start setters and the public
// operations. Flames, smoke, burn and sound are in fire_effects.cpp.
#include "fire/fire_component.h"

#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <string>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "engine/rx/scheduling.h"
#include "fire/fire_grid.h"
#include "fire/fire_spreader.h"
#include "fire/grid_extraction.h"
#include "fire/grid_store.h"

ENG_REGISTER_COMPONENT(tev::TevFireCreator, "TevFireCreator");

namespace tev {
namespace {

bool IsFinite(const eng::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Letters, digits, "-" and "_" kept; anything else becomes "_".
std::string SafeName(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        out += (std::isalnum(u) || ch == '-' || ch == '_') ? ch : '_';
    }
    return out.empty() ? std::string("_") : out;
}

bool HasMaterial(const eng::MeshRenderer& renderer) {
    for (const eng::Ref<eng::Material>& m : renderer.sharedMaterials())
        if (m) return true;
    return false;
}

}  // namespace

TevFireCreator::~TevFireCreator() = default;

}  // namespace tev

// The editor's grid setting: a grid object or null, read and dropped.
template <>
struct eng::FieldCodec<tev::TevUnusedGridSetting> {
    static std::string Kind() { return "TevGridInfo (unused)"; }
    static void Read(const Json& j, tev::TevUnusedGridSetting&, ReadContext&) {
        if (!j.is_null() && !j.is_object()) detail::ThrowKind("a grid object or null", j);
    }
    static Json Write(const tev::TevUnusedGridSetting&, WriteContext&) { return nullptr; }
};

namespace tev {

void TevFireCreator::Bind(eng::TypeBinder<TevFireCreator>& b) {
    b.Field("grid", &TevFireCreator::grid)
        .Field("dataPath", &TevFireCreator::dataPath)
        .Field("cellCount", &TevFireCreator::cellCount)
        .Field("fireSpreadPower", &TevFireCreator::fireSpreadPower)
        .Field("spreadInterval", &TevFireCreator::spreadInterval)
        .Field("coolerStrength", &TevFireCreator::coolerStrength)
        .Field("fireLight", &TevFireCreator::fireLight);
}

// ---- lifecycle -------------------------------------------------------------------

void TevFireCreator::OnCreated() { MakeFireAudio(); }

void TevFireCreator::OnReady() {
    eng::Ref<TevFireCreator> self(this);
    disposables_.Add(
        TevMessageBus::OnEvent<TevFireExtinguishHitEvent>().Subscribe([self](const TevFireExtinguishHitEvent& hit) {
            TevFireCreator* c = self.get();
            if (!c) return;
            // Hits arrive every physics step: a point the grid cannot look up
            // would fail on each of them, so the failure is logged once (and
            // the other subscribers still get the hit).
            try {
                c->CoolWorldPosition(hit.Position, hit.Strength * c->coolerStrength);
            } catch (const std::exception& e) {
                if (c->coolingFailureLogged_) return;
                c->coolingFailureLogged_ = true;
                eng::Log::Error(std::string("Fire creator cannot cool at an extinguish hit: ") + e.what() +
                                    " (logged once; later failures are not logged)",
                                c);
            }
        }));
    disposables_.Add(eng::rx::Timer(1.0).Subscribe([self](eng::rx::Unit) {
        TevFireCreator* c = self.get();
        if (!c) return;
        // Applied before the set-up makes the flame effect, so on a first
        // start it finds none (the light settings reach a flame effect only
        // when one exists already).
        c->ApplyFireLightSettings();
        c->SimulateFire();
    }));
}

void TevFireCreator::OnBecameInactive() {
    // Spreading, the sound and the extinguish subscription go on.
    fireVisualizerTimerDisposable_.Clear();
    smokeVisualizerTimerDisposable_.Clear();
}

void TevFireCreator::OnTeardown() {
    if (fireEffect_) eng::Object::Destroy(&fireEffect_->sceneObject());
    // The vented smoke and the sound were made for this component and go
    // with it (they are not its children, so nothing else would remove them).
    if (smokeEffect_) eng::Object::Destroy(&smokeEffect_->sceneObject());
    if (fireAudioSource_) eng::Object::Destroy(&fireAudioSource_->sceneObject());
    DropBurnMaterials();
    onGridCreated_.Clear();
    audioTimerDisposable_.Dispose();
    fireVisualizerTimerDisposable_.Dispose();
    smokeVisualizerTimerDisposable_.Dispose();
    disposables_.Dispose();
    if (spreader_) spreader_->Stop();
}

// ---- set-up ----------------------------------------------------------------------

std::vector<eng::MeshFilter*> TevFireCreator::KeptMeshes() const {
    std::vector<eng::MeshFilter*> kept;
    for (eng::MeshFilter* filter : sceneObject().GetComponentsInChildren<eng::MeshFilter>(false)) {
        const auto* renderer = filter->sceneObject().GetComponent<eng::MeshRenderer>();
        const eng::Mesh* mesh = filter->sharedMesh();
        if (!renderer || !HasMaterial(*renderer) || !mesh) continue;
        if (mesh->vertices().empty() || mesh->triangles().empty()) continue;
        kept.push_back(filter);
    }
    return kept;
}

std::string TevFireCreator::MakeGridFileName() const {
    const eng::SceneData* scene = sceneObject().scene();
    std::string name = SafeName(scene ? scene->name() : std::string("Scene"));
    int inScene = 0;
    for (TevFireCreator* other : eng::Object::FindObjectsOfType<TevFireCreator>(true))
        if (other->sceneObject().scene() == scene) ++inScene;
    if (inScene > 1) {
        std::string path;
        for (const eng::Transform* t = &transform(); t; t = t->parent())
            path = SafeName(t->sceneObject().name()) + (path.empty() ? "" : "-" + path);
        name += "-" + path;
    }
    return name;
}

void TevFireCreator::SimulateFire() {
    const std::vector<eng::MeshFilter*> meshes = KeptMeshes();
    for (eng::MeshFilter* filter : meshes) {
        eng::SceneObject& object = filter->sceneObject();
        if (object.GetComponent<eng::Collider>()) continue;
        object.AddComponent<eng::MeshCollider>().sharedMesh.Reset(filter->sharedMesh());
    }
    if (meshes.empty()) {
        eng::Log::Error(
            "Fire creator can't find meshRenderers for grid extraction. MeshRenderer component can be disabled but "
            "gameobjects must be active to include mesh for grid extraction.",
            this);
        return;
    }
    meshRenderers_.assign(meshes.size(), eng::Ref<eng::MeshRenderer>());
    SetBurnMaterial(meshes);
    InitParticleSystems();

    // The scene is this component's own, taken now and used for the write too.
    gridFileName_ = MakeGridFileName();
    if (std::shared_ptr<TevGridInfo> found = ReadGrid(meshes)) {
        OnGridInfoFound(std::move(found));
    } else {
        OnGridInfoNotFound(meshes);
    }
}

std::shared_ptr<TevGridInfo> TevFireCreator::ReadGrid(const std::vector<eng::MeshFilter*>& meshes) {
    const TevGridStore store(gridFileName_);
    // A grid file fits only the meshes it was built from, where they were:
    // one kept after the scene's meshes changed would burn in empty air.
    const TevMeshGridExtractor::MeshData kept = TevMeshGridExtractor::ReadMeshes(meshes, transform().position());
    auto dropMisfit = [&](TevGridStore::ReadResult& read, const char* then) {
        if (!read.grid) return;
        const std::string why = TevMeshGridExtractor::Misfit(*read.grid, kept);
        if (why.empty()) return;
        eng::Log::Warning("Fire grid file " + read.where + " does not fit the scene's meshes (" + why + "); " + then,
                          this);
        read.grid.reset();
    };
    TevGridStore::ReadResult read;
    if (dataPath == TevAppDataPath::Resources) {
        // Authored grids first, then the one an earlier run built (also when
        // the authored file is broken or does not fit: that has been
        // reported already).
        read = store.ReadFromResources();
        dropMisfit(read, "not used");
        if (!read.grid) {
            if (!read.error.empty()) eng::Log::Error(read.error, this);
            read = store.ReadFrom(TevAppDataPath::PersistentDataPath);
            dropMisfit(read, "built again");
        }
    } else {
        read = store.ReadFrom(dataPath);
        dropMisfit(read, "built again");
    }
    if (!read.error.empty()) eng::Log::Error(read.error + "; the grid is built again", this);
    if (read.grid) eng::Log::Info("Fire grid of " + gridFileName_ + " read from " + read.where, this);
    return read.grid;
}

void TevFireCreator::OnGridInfoFound(std::shared_ptr<TevGridInfo> grid) {
    grid->SetReferencePoint(transform().position());
    grid->SetPivotPoint(transform().TransformPoint(eng::Vector3::Zero()));
    grid->SetFlammableIndexesHashSet(TevCellIndexSet(grid->FlammableIndexes().begin(), grid->FlammableIndexes().end()));
    grid_ = std::move(grid);
    StartFire();
}

void TevFireCreator::OnGridInfoNotFound(const std::vector<eng::MeshFilter*>& meshes) {
    const eng::Vector3 reference = transform().position();
    const eng::Vector3 pivot = transform().TransformPoint(eng::Vector3::Zero());
    const std::string name = gridFileName_;
    const TevAppDataPath writeTo =
        dataPath == TevAppDataPath::Resources ? TevAppDataPath::PersistentDataPath : dataPath;
    eng::Ref<TevFireCreator> self(this);
    TevMeshGridExtractor extractor(meshes);
    extractor.GenerateGridAsync(
        cellCount, &transform(),
        [self, reference, pivot, name, writeTo](std::shared_ptr<TevGridInfo> grid) {
            TevFireCreator* c = self.get();
            if (!c || !grid) return;
            const TevGridStore store(name);
            std::string where, error;
            if (store.Write(writeTo, *grid, where, error)) {
                eng::Log::Info("Fire grid of " + name + " built and written to " + where, c);
            } else {
                // A grid that cannot be cached still burns: only the next run
                // has to build it again.
                eng::Log::Error(error + "; the fire burns with the grid built now", c);
            }
            grid->SetReferencePoint(reference);
            grid->SetPivotPoint(pivot);
            c->grid_ = std::move(grid);
            eng::rx::MainThreadDispatcher::Post([self] {
                if (TevFireCreator* alive = self.get()) alive->StartFire();
            });
        },
        this);
}

// ---- the fire --------------------------------------------------------------------

void TevFireCreator::StartFire() {
    StartFireSpread();
    VisualizeFire();
    VisualizeSmoke();
    AudioUpdate();
}

void TevFireCreator::StartFireSpread() {
    // Seeded from the engine's generator, so a seeded run draws the same damage.
    const auto seed = static_cast<std::uint32_t>(eng::Random::Range(0, std::numeric_limits<int>::max()));
    spreader_ = std::make_shared<TevFireSpreader>(grid_, seed);
    spreader_->SetHitDelta(fireSpreadPower);
    spreader_->Start();
    eng::Ref<TevFireCreator> self(this);
    std::weak_ptr<TevFireSpreader> weak = spreader_;
    disposables_.Add(eng::rx::Interval(spreadInterval / 1000.0).Subscribe([self, weak](long long) {
        TevFireCreator* c = self.get();
        if (auto s = weak.lock(); c && s) s->Update(c->wind_, static_cast<float>(c->spreadInterval));
    }));
    RunStartSetters();
    disposables_.Add(eng::rx::NextFrame().Subscribe([self](eng::rx::Unit) {
        TevFireCreator* c = self.get();
        if (c && !c->onGridCreated_.empty()) c->onGridCreated_.Invoke();
    }));
}

void TevFireCreator::RunStartSetters() {
    const std::vector<ITevFireStartPositionSetter*> setters =
        sceneObject().GetComponentsInChildren<ITevFireStartPositionSetter>(false);
    if (setters.empty()) return;
    for (ITevFireStartPositionSetter* setter : setters) {
        const auto* component = dynamic_cast<const eng::Component*>(setter);
        try {
            setter->Execute();
            const eng::Vector3 p = setter->FireStartPosition();
            // A point that is not finite has no cell; the other setters still light.
            if (!IsFinite(p)) {
                eng::Log::Warning("Fire start position is not a finite point; this start setter is skipped", component);
                continue;
            }
            StartFireAtWorldPosition(p, 1);
        } catch (const std::exception& e) {
            eng::Log::Exception(e, component);
        }
    }
    if (eng::AudioSource* audio = fireAudioSource_.get()) audio->Play();
}

void TevFireCreator::StartFireAtWorldPosition(const eng::Vector3& p, int range) {
    TevGridInfo* g = grid_.get();
    if (!g) return;
    g->FireLocalPosition(ConvertWorldToLocalPosition(p), range);
    g->SetIsFireStarted(true);
}

void TevFireCreator::CoolWorldPosition(const eng::Vector3& p, float hitPoint) {
    TevGridInfo* g = grid_.get();
    if (!g) return;
    g->CoolWorldPosition(ConvertWorldToLocalPosition(p), hitPoint, 7);
}

float TevFireCreator::GetDamage(const eng::Vector3& position) const {
    const TevGridInfo* g = grid_.get();
    if (!g) return 0.0f;
    const eng::Vector3 origin = transform().position();
    std::lock_guard<std::recursive_mutex> lock(g->CellLock());
    const std::vector<float>& hp = g->HitPoint();
    float damage = 0.0f;
    for (int c : g->FlammableIndexes()) {
        const auto i = static_cast<std::size_t>(c);
        if (i >= hp.size() || !(hp[i] < 0.0f)) continue;
        const float d = eng::Vector3::Distance(position, origin + g->GetCachedPositionAt(c));
        if (d < minDamageDistance) damage += (minDamageDistance - d) * hp[i] / minDamageDistance;
    }
    return std::fabs(damage);
}

void TevFireCreator::StopFire() {
    TevGridInfo* g = grid_.get();
    if (!g) return;
    g->EditCells([](const TevGridCellSpan& cells) {
        for (float& h : cells.hitPoint) h = static_cast<float>(TevGridInfo::HitPointTreshold);
    });
}

eng::Vector3 TevFireCreator::ConvertWorldToLocalPosition(const eng::Vector3& pos) const {
    const eng::Vector3 local = transform().InverseTransformPoint(pos);
    const float yaw = transform().localEulerAngles().y;
    return eng::Quaternion::AngleAxis(yaw, eng::Vector3::Up()) * local;
}

bool TevFireCreator::IsFireExtinguished() const { return spreader_ && spreader_->IsFireExtinguished(); }

}  // namespace tev
