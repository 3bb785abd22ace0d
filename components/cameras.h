// Managed cameras and the scene's camera registry.
//
// A managed camera derives from TevCameraBase: a priority and an active flag.
// TevRigCamera drives one virtual camera of the camera rig (eng::VirtualCamera
// on its own object): Activate writes rig priority 1, Deactivate 0, so the
// rig shows it. TevRigVibrationCamera also shakes through that virtual
// camera's noise stage: Shake(amplitude, frequency, duration) sets both gains
// and zeroes them after `duration` seconds of game time (a new Shake
// replaces a running one); StartShake sets them and leaves them; StopShake
// zeroes them. Without a virtual camera (or without a noise stage) a rig
// camera's priority reads 0 and activations and shakes write nothing (one
// warning per camera).
//
// TevCameraManager (a scene singleton: TevCameraManager::Instance()) registers
// every managed camera on an active object when it is created, starts the one
// with the highest priority (the first registered among equals) and
// deactivates the rest. Switches by index, by scene object, by camera or by
// camera type go through ActivateCamera: the selected camera is deactivated,
// it becomes the previous one, and the new one is activated.
// ReturnToPreviousCamera toggles between the last two. Switching through a
// scene object, camera or type remembers the index found for that key.
//
// The registry is append-only and holds each camera once: a camera already
// registered is not appended again, and a destroyed camera keeps its slot, so
// an index always means the camera registered there. A destroyed camera is
// skipped: a switch away from a destroyed live camera simply activates the
// new one, a switch to a destroyed one does nothing, and a remembered key
// whose camera is gone is forgotten and looked up again.
//
// Switching by type needs the camera classes in tev::TevTypeRegistry
// (TEV_REGISTER_TYPE with their base); the three classes here are registered.
#pragma once

#include <cstdint>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/media/camera_rig.h"
#include "foundation/singleton.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class ITevCamera {
public:
    virtual ~ITevCamera() = default;
    virtual int Priority() const = 0;
};

class ITevActivate {
public:
    virtual ~ITevActivate() = default;
    virtual bool Active() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

class ITevShake {
public:
    virtual ~ITevShake() = default;
    virtual void Shake(float amplitude, float frequency, float duration) = 0;
    virtual void StartShake(float amplitude, float frequency) = 0;
    virtual void StopShake() = 0;
};

class TevCameraBase : public eng::Component, public ITevCamera, public ITevActivate {
public:
    bool Active() const override { return active_; }
    int Priority() const override { return priority_; }
    // Sets Active true / false.
    void Activate() override { SetActive(true); }
    void Deactivate() override { SetActive(false); }

    std::string TypeName() const override { return "tev::TevCameraBase"; }

protected:
    TevCameraBase() = default;

    virtual void SetActive(bool value) { active_ = value; }
    virtual void SetPriority(int value) { priority_ = value; }

    const int highPriority = 1;  // rig priority of a live camera
    const int lowPriority = 0;   // rig priority of an idle camera

private:
    bool active_ = false;
    int priority_ = 1;
};

class TevRigCamera : public TevCameraBase {
public:
    TevRigCamera() = default;

    // The virtual camera's rig priority (0 without a virtual camera).
    int Priority() const override;
    void Activate() override;
    void Deactivate() override;

    std::string TypeName() const override { return "tev::TevRigCamera"; }

protected:
    // The kept virtual camera while it exists; else the one on this object, kept.
    virtual eng::VirtualCamera* CameraBase() const;
    // One warning per camera about a missing rig piece.
    void WarnMissing(const char* what) const;

private:
    mutable eng::Ref<eng::VirtualCamera> cameraBase_;
    mutable bool warned_ = false;
};

class TevRigVibrationCamera : public TevRigCamera, public ITevShake {
public:
    TevRigVibrationCamera() = default;

    void Shake(float amplitude, float frequency, float duration) final;
    void StartShake(float amplitude, float frequency) final;
    void StopShake() final;

    std::string TypeName() const override { return "tev::TevRigVibrationCamera"; }

protected:
    // The virtual camera as the rig's basic kind (the rig has one kind).
    virtual eng::VirtualCamera* VirtualCamera() const { return CameraBase(); }
    // The virtual camera's noise stage, or null when there is none.
    virtual eng::NoiseStage* CamNoise() const;

private:
    eng::Routine ShakeRoutine(float amplitude, float frequency, float duration);

    mutable eng::Ref<eng::VirtualCamera> camNoiseOwner_;
    eng::RoutineId lastShakeRoutine_ = 0;
};

class TevCameraManager : public TevSceneSingletonBase<TevCameraManager> {
public:
    // The camera at the selected index, or null.
    TevCameraBase* ActiveCamera();
    // Null while no camera is selected; else the selected camera.
    TevCameraBase* SelectedActiveCamera();
    // The selected camera's shake operations; null when none is selected.
    // Throws tev::InvalidCastException when the selected camera cannot shake.
    ITevShake* Shake();

    // Index out of range: nothing happens.
    void SetCamera(int index);
    // The first managed camera on the object or its active descendants.
    void SetCamera(eng::SceneObject* cameraObject);
    // Null or a destroyed camera: nothing happens.
    void SetCamera(TevCameraBase* camera);
    // A registered camera of exactly this run-time type. A type that is not
    // derived from TevCameraBase (or not in the type registry) throws
    // tev::ArgumentException "<full name> not inherits from TevCameraBase".
    void SetCamera(const std::type_info& cameraType);
    template <class T>
    void SetCamera() {
        static_assert(std::is_base_of_v<TevCameraBase, T> && !std::is_same_v<TevCameraBase, T>,
                      "T must derive from TevCameraBase");
        SetCameraOfType(typeid(T));
    }
    void ReturnToPreviousCamera();

    // The registry, for inspection: one entry per slot in registration order,
    // null where the camera has been destroyed.
    std::vector<TevCameraBase*> cameras() const;
    int selectedCameraIndex() const { return selectedCameraIndex_; }
    int previousCameraIndex() const { return previousCameraIndex_; }

    std::string TypeName() const override { return "tev::TevCameraManager"; }

protected:
    // Registers the scene's managed cameras and starts the highest priority one.
    void OnCreated() override;

private:
    using Key = std::variant<std::uint64_t, std::type_index>;

    int TryToGetValue(const Key& key, TevCameraBase* camera);
    // The index remembered for `key` while its camera lives; else -1 (and the key is forgotten).
    int CachedIndex(const Key& key);
    void SetCameraOfType(const std::type_info& cameraType);
    void ForceActivate(int index);
    void ActivateCamera(int index);
    template <class F>
    void Foreach(F&& action);
    TevCameraBase* At(int index) const;

    std::vector<eng::Ref<TevCameraBase>> cameras_;
    std::map<Key, int> objectToCameraCache_;
    int selectedCameraIndex_ = -1;
    int previousCameraIndex_ = -1;
};

}  // namespace tev
