/*
 * Keeps one managed camera live at a time and shakes it through the noise gains of its virtual
 * camera. Registered cameras sit in a list whose slots never move, so the selection, the previous
 * selection and the remembered keys are plain indices into it. OnCreated makes the first choice;
 * after that each SetCamera form finds an index and passes it to ActivateCamera, where the
 * selection changes. For a rig camera the switch is a priority written on its virtual camera.
 */
#include "components/cameras.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "foundation/errors.h"
#include "foundation/type_name.h"
#include "foundation/type_registry.h"

namespace tev {

// ---------------------------------------------------------------------------
// Rig cameras

eng::VirtualCamera* TevRigCamera::CameraBase() const {
    if (eng::VirtualCamera* kept = cameraBase_.get()) return kept;
    // A missed lookup is not remembered, so a virtual camera added later is found by the next
    // call.
    cameraBase_.Reset(GetComponent<eng::VirtualCamera>());
    return cameraBase_.get();
}

void TevRigCamera::WarnMissing(const char* what) const {
    // The flag is shared by both kinds of missing piece, so the first one logged silences the
    // other.
    if (warned_) return;
    warned_ = true;
    eng::Log::Warning(std::string(TypeName()) + ": no " + what + " on the object, the rig is left alone", this);
}

int TevRigCamera::Priority() const {
    if (eng::VirtualCamera* camera = CameraBase()) return camera->priority;
    WarnMissing("virtual camera");
    return 0;
}

void TevRigCamera::Activate() {
    TevCameraBase::Activate();
    if (eng::VirtualCamera* camera = CameraBase()) {
        camera->priority = highPriority;
    } else {
        WarnMissing("virtual camera");
    }
}

void TevRigCamera::Deactivate() {
    TevCameraBase::Deactivate();
    if (eng::VirtualCamera* camera = CameraBase()) {
        camera->priority = lowPriority;
    } else {
        WarnMissing("virtual camera");
    }
}

eng::NoiseStage* TevRigVibrationCamera::CamNoise() const {
    if (eng::VirtualCamera* kept = camNoiseOwner_.get()) {
        if (eng::NoiseStage* noise = kept->noiseStage()) return noise;
    }
    camNoiseOwner_.Reset(VirtualCamera());
    eng::VirtualCamera* owner = camNoiseOwner_.get();
    eng::NoiseStage* noise = owner ? owner->noiseStage() : nullptr;
    if (!noise) WarnMissing(owner ? "noise stage on the virtual camera" : "virtual camera");
    return noise;
}

void TevRigVibrationCamera::Shake(float amplitude, float frequency, float duration) {
    // The older routine must go, or its StopShake would cut the new shake short: two 1 s shakes
    // begun at 0 s and 0.5 s would go quiet at 1 s, not 1.5 s.
    if (lastShakeRoutine_ != 0) StopRoutine(lastShakeRoutine_);
    lastShakeRoutine_ = StartRoutine(ShakeRoutine(amplitude, frequency, duration));
}

eng::Routine TevRigVibrationCamera::ShakeRoutine(float amplitude, float frequency, float duration) {
    StartShake(amplitude, frequency);
    co_await eng::WaitSeconds{duration};
    StopShake();
}

void TevRigVibrationCamera::StartShake(float amplitude, float frequency) {
    if (eng::NoiseStage* noise = CamNoise()) {
        noise->amplitudeGain = amplitude;
        noise->frequencyGain = frequency;
    }
}

void TevRigVibrationCamera::StopShake() {
    if (eng::NoiseStage* noise = CamNoise()) {
        noise->amplitudeGain = 0.0f;
        noise->frequencyGain = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// The manager

void TevCameraManager::OnCreated() {
    for (TevCameraBase* camera : eng::Object::FindObjectsOfType<TevCameraBase>(false)) {
        cameras_.emplace_back(camera);
    }
    if (cameras_.empty()) return;
    // The first of the highest priority (a stable sort's first element).
    int best = 0;
    // Priorities are compared before ForceActivate overwrites those of rig cameras with 0 and 1.
    // The strict comparison keeps the earlier camera on a tie: 1, 3, 3 selects index 1.
    for (int i = 1; i < static_cast<int>(cameras_.size()); ++i) {
        if (At(i)->Priority() > At(best)->Priority()) best = i;
    }
    selectedCameraIndex_ = best;
    // ForceActivate leaves previousCameraIndex_ at -1, so ReturnToPreviousCamera does nothing
    // until a first switch.
    ForceActivate(selectedCameraIndex_);
}

TevCameraBase* TevCameraManager::At(int index) const {
    // Null covers both an index out of range, including the -1 of no selection, and a slot whose
    // camera is gone.
    if (index < 0 || index >= static_cast<int>(cameras_.size())) return nullptr;
    return cameras_[static_cast<std::size_t>(index)].get();
}

std::vector<TevCameraBase*> TevCameraManager::cameras() const {
    std::vector<TevCameraBase*> out;
    for (const auto& c : cameras_) out.push_back(c.get());
    return out;
}

TevCameraBase* TevCameraManager::ActiveCamera() { return At(selectedCameraIndex_); }

TevCameraBase* TevCameraManager::SelectedActiveCamera() {
    if (selectedCameraIndex_ < 0) return nullptr;
    return At(selectedCameraIndex_);
}

ITevShake* TevCameraManager::Shake() {
    TevCameraBase* selected = SelectedActiveCamera();
    if (!selected) return nullptr;
    // ITevShake is not a base of TevCameraBase, so the run-time type decides: a plain TevRigCamera
    // ends in the exception.
    auto* shake = dynamic_cast<ITevShake*>(selected);
    if (!shake) {
        throw InvalidCastException("Unable to cast object of type '" + DemangledName(typeid(*selected)) +
                                   "' to type 'tev::ITevShake'.");
    }
    return shake;
}

template <class F>
void TevCameraManager::Foreach(F&& action) {
    for (const auto& entry : cameras_) {
        TevCameraBase* camera = entry.get();
        if (!camera) return;  // the walk ends at the first missing entry
        action(*camera);
    }
}

void TevCameraManager::ForceActivate(int index) {
    Foreach([](TevCameraBase& camera) { camera.Deactivate(); });
    if (TevCameraBase* camera = At(index)) camera->Activate();
}

void TevCameraManager::ActivateCamera(int index) {
    if (index < 0 || index >= static_cast<int>(cameras_.size())) return;
    TevCameraBase* next = At(index);
    // The checks come before any change, so a refused switch leaves the current camera live.
    if (!next) return;
    // Off before on matters when index is already selected: the reverse order would leave that
    // camera inactive.
    if (TevCameraBase* current = At(selectedCameraIndex_)) current->Deactivate();
    previousCameraIndex_ = selectedCameraIndex_;
    selectedCameraIndex_ = index;
    next->Activate();
}

int TevCameraManager::CachedIndex(const Key& key) {
    auto it = objectToCameraCache_.find(key);
    if (it == objectToCameraCache_.end()) return -1;
    // A key whose camera has been destroyed is forgotten, so that it can find a live one again.
    if (At(it->second)) return it->second;
    objectToCameraCache_.erase(it);
    return -1;
}

int TevCameraManager::TryToGetValue(const Key& key, TevCameraBase* camera) {
    if (const int cached = CachedIndex(key); cached >= 0) return cached;
    // camera must not be null, as a null would match the slot of a destroyed camera. One camera
    // may have several keys: reached through its object and then directly, both map to the same
    // slot.
    auto found = std::find_if(cameras_.begin(), cameras_.end(), [camera](const auto& c) { return c.get() == camera; });
    if (found == cameras_.end()) {
        cameras_.emplace_back(camera);
        found = std::prev(cameras_.end());
    }
    const int index = static_cast<int>(found - cameras_.begin());
    objectToCameraCache_[key] = index;
    return index;
}

void TevCameraManager::SetCamera(int index) { ActivateCamera(index); }

void TevCameraManager::SetCamera(eng::SceneObject* cameraObject) {
    if (!eng::IsAlive(cameraObject)) return;
    // The search runs on every call, yet a remembered index with a live camera wins over what it
    // finds here.
    TevCameraBase* camera = cameraObject->GetComponentInChildren<TevCameraBase>(false);
    if (!camera) return;
    ActivateCamera(TryToGetValue(Key(cameraObject->instanceId()), camera));
}

void TevCameraManager::SetCamera(TevCameraBase* camera) {
    if (!eng::IsAlive(camera) || camera->destroyRequested()) return;
    ActivateCamera(TryToGetValue(Key(camera->instanceId()), camera));
}

void TevCameraManager::SetCamera(const std::type_info& cameraType) {
    const TevType* base = TevTypeRegistry::Of<TevCameraBase>();
    const TevType* type = TevTypeRegistry::Find(cameraType);
    if (!base || !type || !type->IsSubclassOf(*base)) {
        throw ArgumentException(DemangledName(cameraType) + " not inherits from TevCameraBase");
    }
    SetCameraOfType(cameraType);
}

void TevCameraManager::SetCameraOfType(const std::type_info& cameraType) {
    const Key key{std::type_index(cameraType)};
    int index = CachedIndex(key);
    if (index < 0) {
        TevCameraBase* match = nullptr;
        for (const auto& c : cameras_) {
            // The match is exact, so asking for TevRigCamera passes over a TevRigVibrationCamera.
            // The null test is needed because typeid throws on a dereferenced null pointer.
            if (c && typeid(*c.get()) == cameraType) {
                match = c.get();
                break;
            }
        }
        if (!match) return;
        index = TryToGetValue(key, match);
    }
    ActivateCamera(index);
}

void TevCameraManager::ReturnToPreviousCamera() {
    // The index is passed by value, so ActivateCamera can overwrite the member: from selected 2
    // and previous 0 it goes to selected 0 and previous 2.
    if (previousCameraIndex_ >= 0) ActivateCamera(previousCameraIndex_);
}

}  // namespace tev

TEV_REGISTER_TYPE("Components", tev::TevCameraBase);
TEV_REGISTER_TYPE("Components", tev::TevRigCamera, tev::TevCameraBase);
TEV_REGISTER_TYPE("Components", tev::TevRigVibrationCamera, tev::TevRigCamera);
TEV_REGISTER_TYPE("Components", tev::TevCameraManager);

// TevCameraBase has no entry here, since its protected constructor keeps it from being created on
// its own.
ENG_REGISTER_COMPONENT(tev::TevRigCamera, "TevRigCamera");
ENG_REGISTER_COMPONENT(tev::TevRigVibrationCamera, "TevRigVibrationCamera");
ENG_REGISTER_COMPONENT(tev::TevCameraManager, "TevCameraManager");
