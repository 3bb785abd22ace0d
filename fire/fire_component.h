// The fire component: makes the meshes of a scene object burnable.
//
// TevFireCreator sits on a scene object; its own mesh and its descendants'
// meshes can catch fire. One second after the scene starts (OnReady + 1 s of
// game time) it
//   1. keeps the meshes of its active objects that have a mesh renderer with
//      a material and a mesh with vertices and triangles (a kept mesh without
//      any collider gets a mesh collider, for the extinguisher's rays);
//   2. puts copies of the burn material on their opaque slots and makes the
//      flame and vented-smoke effects (fire_effects.cpp);
//   3. takes the grid from its grid file or builds it from the kept meshes
//      and writes the file (see "Grid files" below);
//   4. starts the spread worker (one tick every spreadInterval ms), lights
//      the fire at its start setters (ITevFireStartPositionSetter components
//      on its object and active descendants), and starts drawing flames
//      (4 Hz), smoke (1 Hz), burn and sound (1 Hz).
// From then on StartFireAtWorldPosition and CoolWorldPosition ignite and cool
// it at world points, GetDamage measures it, StopFire puts it out, and every
// TevFireExtinguishHitEvent on the message bus cools it at the hit's position
// by Strength x coolerStrength.
//
// Grid files. The file is named after the component's own scene (taken once,
// at set-up; not the active scene) and, when that scene holds more than one
// fire component, "-" and the component's object path ("Props/Fire" becomes
// "Props-Fire", characters other than letters, digits, "-" and "_" become
// "_"), so two fire components never share a grid. With dataPath
// Resources (the default) the grid is read from the resources
// (Resources/Data/GridInfos/<name>.json) and, when none is authored there,
// from the persistent data folder (<data>/Data/GridInfos/<name>.json); a grid
// that had to be built is written to the persistent folder, so the next run
// reads it. PersistentDataPath and Default read and write the persistent
// folder. A grid file that cannot be read is reported (one error line naming
// it): a broken authored file falls back to the data folder's, a broken data
// folder file is built again; a grid that cannot be written is reported and
// used all the same. Info lines say where each grid came from.
//
// Mesh index: the position of a mesh among the kept meshes; the grid's mesh
// map and burn amounts and `meshRenderers` use it, so a grid file fits only a
// component whose kept meshes are the same, in the same order and place. The
// set-up checks that (TevMeshGridExtractor::Misfit): a grid file that does not
// fit is a warning "... does not fit the scene's meshes (...); built again" and
// is built and written over; an authored one that does not fit is not used.
//
// Threads: everything here runs on the main thread. Reads of cell values take
// the grid's cell lock; changes go through the grid's edit operations, which
// the spread worker applies to its own copy at its next tick (fire_grid.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/media/audio.h"
#include "engine/media/light.h"
#include "engine/media/particle_system.h"
#include "engine/media/renderer.h"
#include "engine/rx/disposable.h"
#include "foundation/fixed_names.h"
#include "foundation/message_bus.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class TevGridInfo;
class TevFireSpreader;
class ITevGridInfoFileInfo;

// Where a fire lights when it starts: the fire component calls Execute and
// then ignites at FireStartPosition (fire_start_setters.h has the kinds).
class ITevFireStartPositionSetter {
public:
    virtual ~ITevFireStartPositionSetter() = default;
    virtual eng::Vector3 FireStartPosition() const = 0;
    virtual void SetFireStartPosition(const eng::Vector3& position) = 0;
    // Computes the start position.
    virtual void Execute() = 0;
};

// An extinguisher's hit, on the message bus: every fire component cools at
// Position (world space) by Strength x its coolerStrength.
class TevFireExtinguishHitEvent : public TevBaseEvent {
public:
    float Strength = 0.0f;
    eng::Vector3 Position;
};

// The editor's `grid` setting of a fire component: scene files may carry it
// (a grid object or null); its value is never used, since the set-up
// replaces the grid.
struct TevUnusedGridSetting {};

class TevFireCreator : public eng::Component {
public:
    // Time between flame emissions and between smoke emissions, in ms.
    static constexpr int fireEmitInterval = 250;
    static constexpr int smokeEmitInterval = 1000;
    // Burning cells nearer than this (units) to a point do damage there.
    static constexpr float minDamageDistance = 5.0f;

    // ---- control (main thread) ----------------------------------------------

    // Ignites the cells around world point `p` (a box of `range` cells each
    // way); nothing without a grid.
    void StartFireAtWorldPosition(const eng::Vector3& p, int range);
    // Cools around world point `p` by `hitPoint` at the centre (range 7);
    // nothing without a grid.
    void CoolWorldPosition(const eng::Vector3& p, float hitPoint);
    // |sum over burning flammable cells nearer than 5 units of (5 - d) x hit
    // point / 5|, d measured from `position` to the cell's cached position
    // plus this object's world position; 0 without a grid.
    float GetDamage(const eng::Vector3& position) const;
    // Every cell back to hit point 50; the spreader keeps running (its next
    // tick reports the fire extinguished); nothing without a grid.
    void StopFire();
    // Stores the wind handed to every spread tick (which does not use it).
    void ChangeWindForce(const eng::Vector3& wind) { wind_ = wind; }
    // World point to grid space: the inverse of this object's transform, then
    // turned back by its local yaw about the world's up axis (exact for an
    // object turned only about the vertical and not scaled).
    eng::Vector3 ConvertWorldToLocalPosition(const eng::Vector3& pos) const;

    // The spreader's flag: true once a tick found no burning cell; false while
    // there is no spreader.
    bool IsFireExtinguished() const;
    // The grid in use, or null (before set-up, or with no mesh to burn).
    TevGridInfo* Grid() const { return grid_.get(); }
    const std::shared_ptr<TevGridInfo>& SharedGrid() const { return grid_; }

    // Raised once, on the frame after the spread started.
    eng::Event<>& OnGridCreated() { return onGridCreated_; }

    // ---- settings ------------------------------------------------------------
    TevUnusedGridSetting grid;  // read from scene files, never used
    TevAppDataPath dataPath = TevAppDataPath::Resources;
    eng::Vector3 cellCount;          // handed to the builder, which replaces it
    float fireSpreadPower = 0.4f;    // the spreader's HitDelta
    int spreadInterval = 1000;       // ms between spread ticks
    float coolerStrength = 0.15f;    // factor of each extinguish hit's strength
    eng::Ref<eng::Light> fireLight;  // light of the flame particles

    // The grid file's name for this component (after set-up: as used), e.g.
    // "FireDemo" or "FireDemo-Props-Fire".
    const std::string& GridFileName() const { return gridFileName_; }
    // The kept meshes' renderers by mesh index; the flame, smoke-puff and
    // vented-smoke systems; the sound (fire_effects.cpp).
    const std::vector<eng::Ref<eng::MeshRenderer>>& MeshRenderers() const { return meshRenderers_; }
    eng::ParticleSystem* FireEffect() const { return fireEffect_.get(); }
    eng::ParticleSystem* SmokePuffEffect() const { return psSmoke_.get(); }
    eng::ParticleSystem* SmokeEffect() const { return smokeEffect_.get(); }
    eng::AudioSource* FireAudioSource() const { return fireAudioSource_.get(); }

    ~TevFireCreator() override;
    std::string TypeName() const override { return "tev::TevFireCreator"; }
    static void Bind(eng::TypeBinder<TevFireCreator>& b);

protected:
    void OnCreated() override;
    void OnReady() override;
    void OnBecameInactive() override;
    void OnTeardown() override;

    void SetGrid(std::shared_ptr<TevGridInfo> grid) { grid_ = std::move(grid); }
    eng::rx::CompositeDisposable& Disposables() { return disposables_; }

private:
    // Set-up and control (fire_component.cpp).
    void SimulateFire();
    std::vector<eng::MeshFilter*> KeptMeshes() const;
    std::string MakeGridFileName() const;
    std::shared_ptr<TevGridInfo> ReadGrid(const std::vector<eng::MeshFilter*>& meshes);
    void OnGridInfoFound(std::shared_ptr<TevGridInfo> grid);
    void OnGridInfoNotFound(const std::vector<eng::MeshFilter*>& meshes);
    void StartFire();
    void StartFireSpread();
    void RunStartSetters();

    // Flames, smoke, burn and sound (fire_effects.cpp).
    void MakeFireAudio();
    void ApplyFireLightSettings();
    void SetBurnMaterial(const std::vector<eng::MeshFilter*>& meshes);
    void DropBurnMaterials();
    void InitParticleSystems();
    void VisualizeFire();
    void VisualizeSmoke();
    void AudioUpdate();

    std::shared_ptr<TevGridInfo> grid_;
    std::string gridFileName_;
    eng::rx::CompositeDisposable disposables_;
    std::shared_ptr<TevFireSpreader> spreader_;
    eng::Vector3 wind_{0.0f, 0.75f, 0.0f};
    eng::Event<> onGridCreated_;

    eng::Ref<eng::AudioSource> fireAudioSource_;
    eng::rx::SerialDisposable audioTimerDisposable_;
    eng::rx::SerialDisposable fireVisualizerTimerDisposable_;
    eng::rx::SerialDisposable smokeVisualizerTimerDisposable_;
    std::vector<eng::Ref<eng::MeshRenderer>> meshRenderers_;
    // This component's burn material copies, one per kept renderer (by mesh
    // index), and the slots each renderer had before it; the copies go with
    // the component, and a renderer that outlives it gets its slots back.
    std::vector<eng::Ref<eng::Material>> burnCopies_;
    std::vector<std::vector<eng::Ref<eng::Material>>> slotsBeforeBurn_;
    bool coolingFailureLogged_ = false;
    eng::Ref<eng::ParticleSystem> fireEffect_;
    eng::Ref<eng::ParticleSystem> psSmoke_;
    eng::Ref<eng::ParticleSystem> smokeEffect_;
};

}  // namespace tev
