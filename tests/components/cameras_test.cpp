// The camera registry: start by priority, switches by index, object, camera
// and type, back to the previous one, shakes, destroyed cameras; and the
// debug key switcher.
#include <stdexcept>

#include "components/cameras.h"
#include "components/debug_camera_switcher.h"
#include "engine/media/media.h"
#include "foundation/errors.h"
#include "foundation/type_registry.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

using namespace tev;

// A managed camera kind of which the scene holds none.
class IdleRigCamera : public TevRigCamera {};

// Loads a scene in which CamA and CamB are registered as slots 0 and 1, with CamA live, while CamC
// stays inactive and unregistered. The tests name cameras by these slot numbers, so a change to
// the scene's cameras or their order breaks them.
class CameraManagerTest : public Kit1Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadScene("Kit1Cameras.json")) << Dump();
        manager = TevCameraManager::Instance();
        ASSERT_NE(manager, nullptr);
        a = Rig("CamA");
        b = Rig("CamB");
        // CamB carries the vibration kind, so b and shaker point to one object through two types:
        // the switching tests use the first, the shake tests the second.
        shaker = dynamic_cast<TevRigVibrationCamera*>(b);
        Frames(1);
    }
    static TevCameraBase* Rig(const char* name) { return SceneObject::Find(name)->GetComponent<TevCameraBase>(); }
    static int RigPriority(TevCameraBase* camera) { return camera->GetComponent<VirtualCamera>()->priority; }
    // Hands out the stage itself by reference, so each call reads CamB's gains as they are at that
    // moment, whichever camera is live.
    NoiseStage& Noise() const { return shaker->GetComponent<VirtualCamera>()->noise(); }
    // Adding 0.5 before the cast rounds to the nearest whole frame. A quotient that comes out as
    // 29.9999 gives 30 frames, where plain truncation would give 29 and end a wait too early.
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    TevCameraManager* manager = nullptr;
    TevCameraBase* a = nullptr;
    TevCameraBase* b = nullptr;
    TevRigVibrationCamera* shaker = nullptr;
};

TEST_F(CameraManagerTest, CreationStartsTheFirstOfTheHighestPriorityAndIdlesTheRest) {
    ASSERT_EQ(manager->cameras().size(), 2u);  // the inactive CamC is not registered
    EXPECT_EQ(manager->ActiveCamera(), a);
    EXPECT_EQ(manager->SelectedActiveCamera(), a);
    // -1 means that there is no previous camera: the pick made at creation does not count as a
    // switch.
    EXPECT_EQ(manager->previousCameraIndex(), -1);
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(b->Active());
    // Being live shows in the rig as priority 1 and being idle as 0; the brain is checked below to
    // have settled on the same camera.
    EXPECT_EQ(RigPriority(a), 1);
    EXPECT_EQ(RigPriority(b), 0);
    auto* brain = SceneObject::Find("Main Camera")->GetComponent<CameraBrain>();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a->GetComponent<VirtualCamera>());
}

TEST_F(CameraManagerTest, SwitchesByIndexObjectCameraAndTypeAndBack) {
    manager->SetCamera(1);
    EXPECT_EQ(manager->ActiveCamera(), b);
    EXPECT_EQ(manager->previousCameraIndex(), 0);
    EXPECT_FALSE(a->Active());
    EXPECT_EQ(RigPriority(b), 1);
    EXPECT_EQ(RigPriority(a), 0);

    // With two cameras registered the valid indices are 0 and 1, so both calls must leave CamB
    // live.
    manager->SetCamera(7);  // out of range
    manager->SetCamera(-1);
    EXPECT_EQ(manager->ActiveCamera(), b);

    manager->SetCamera(&a->sceneObject());
    EXPECT_EQ(manager->ActiveCamera(), a);
    // Here the old and the new camera are the same object. Slot 0 is selected again, so the
    // previous index goes from 1 to 0. Deactivating the old camera after activating the new one
    // would leave CamA off, which the Active check below would catch.
    manager->SetCamera(&a->sceneObject());  // again: its own previous camera
    EXPECT_EQ(manager->ActiveCamera(), a);
    EXPECT_EQ(manager->previousCameraIndex(), 0);
    EXPECT_TRUE(a->Active());

    manager->SetCamera(b);
    manager->SetCamera<TevRigCamera>();  // exactly that type: CamA, not the vibration camera
    EXPECT_EQ(manager->ActiveCamera(), a);
    manager->SetCamera(typeid(TevRigVibrationCamera));
    EXPECT_EQ(manager->ActiveCamera(), b);
    // Every switch by a key reused the registered camera.
    EXPECT_EQ(manager->cameras().size(), 2u);

    // A return is a switch too and records the camera it leaves. From slot 1 with previous 0, the
    // first return selects 0 and remembers 1, and the second goes back to 1, so repeated returns
    // toggle between two cameras.
    manager->ReturnToPreviousCamera();
    EXPECT_EQ(manager->ActiveCamera(), a);
    manager->ReturnToPreviousCamera();
    EXPECT_EQ(manager->ActiveCamera(), b);
    // No frame has run since the switches, so the brain's answer must already reflect the latest
    // one.
    EXPECT_EQ(SceneObject::Find("Main Camera")->GetComponent<CameraBrain>()->ActiveVirtualCamera(),
              b->GetComponent<VirtualCamera>());
}

TEST_F(CameraManagerTest, ACameraInactiveAtCreationIsRegisteredOnItsFirstSwitch) {
    SceneObject* c = nullptr;  // CamC is inactive: SceneObject::Find does not see it
    // The argument true includes inactive objects in the search.
    for (TevCameraBase* camera : Object::FindObjectsOfType<TevCameraBase>(true)) {
        if (camera->objectName() == "CamC") c = &camera->sceneObject();
    }
    ASSERT_NE(c, nullptr);
    c->SetActive(true);
    auto* cameraC = c->GetComponent<TevCameraBase>();
    manager->SetCamera(cameraC);
    EXPECT_EQ(manager->ActiveCamera(), cameraC);
    EXPECT_EQ(manager->cameras().size(), 3u);
    EXPECT_FALSE(a->Active());
    EXPECT_EQ(RigPriority(cameraC), 1);
}

TEST_F(CameraManagerTest, TypesThatAreNoManagedCameraAreRefusedAndUnmatchedOnesIgnored) {
    // Passes only if an ArgumentException with exactly this text is thrown. ADD_FAILURE is reached
    // when SetCamera returns normally; an exception of another type leaves the lambda and fails
    // the test.
    const auto refused = [this](const std::type_info& type, const std::string& message) {
        try {
            manager->SetCamera(type);
            ADD_FAILURE() << "no error for " << message;
        } catch (const ArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    };
    // The base class itself is refused as well: the type asked for has to be derived from it.
    refused(typeid(TevCameraBase), "tev::TevCameraBase not inherits from TevCameraBase");
    refused(typeid(TevCameraManager), "tev::TevCameraManager not inherits from TevCameraBase");
    // This type passes the check, but no registered camera has it, so the call is ignored without
    // an error and even the previous index stays at -1.
    manager->SetCamera<IdleRigCamera>();
    EXPECT_EQ(manager->ActiveCamera(), a);
    EXPECT_EQ(manager->previousCameraIndex(), -1);
    manager->ReturnToPreviousCamera();  // nothing before any switch
    EXPECT_EQ(manager->ActiveCamera(), a);
    // The casts pick the overload; a bare nullptr would be ambiguous between the camera and the
    // object version.
    manager->SetCamera(static_cast<TevCameraBase*>(nullptr));
    manager->SetCamera(static_cast<SceneObject*>(nullptr));
    manager->SetCamera(SceneObject::Find("Switcher"));  // no camera on it
    EXPECT_EQ(manager->ActiveCamera(), a);
}

TEST_F(CameraManagerTest, TheShakeAccessorNeedsAShakingSelectedCamera) {
    // CamA is selected at the start and cannot shake, so the accessor throws. That differs from a
    // destroyed selected camera, for which it returns null, as a later test checks.
    EXPECT_THROW(manager->Shake(), InvalidCastException);
    manager->SetCamera(1);
    EXPECT_EQ(manager->Shake(), static_cast<ITevShake*>(shaker));
}

TEST_F(CameraManagerTest, TimedShakesReplaceEachOtherAndEndAtZero) {
    shaker->Shake(1, 2, 0.5f);
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 1);
    EXPECT_FLOAT_EQ(Noise().frequencyGain, 2);
    Seconds(0.2f);
    // Starts 0.2 s in and lasts 1 s, so it ends at 1.2 s, while the first shake would have ended
    // at 0.5 s. The checks below fall at 0.7 s, when the replaced timer must have done nothing,
    // and at 1.22 s, just after the end.
    shaker->Shake(3, 1, 1);
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 3);
    Seconds(0.5f);  // past the first shake's end: it never zeroes
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 3);
    EXPECT_FLOAT_EQ(Noise().frequencyGain, 1);
    Seconds(0.52f);
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 0);
    EXPECT_FLOAT_EQ(Noise().frequencyGain, 0);
}

TEST_F(CameraManagerTest, StopAndContinuousShakesDuringATimedOne) {
    shaker->Shake(1, 1, 0.5f);
    Seconds(0.1f);
    // Stopping zeroes the gains but does not cancel the timer started at 0 s. It still fires at
    // 0.5 s, which the wait below passes by reaching 0.52 s, and so silences the shake started in
    // between.
    shaker->StopShake();
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 0);
    shaker->StartShake(2, 2);
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 2);
    EXPECT_FLOAT_EQ(Noise().frequencyGain, 2);
    Seconds(0.42f);  // the timed shake's end zeroes the continuous one
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 0);
    shaker->StartShake(0.5f, 3);
    Seconds(1);
    EXPECT_FLOAT_EQ(Noise().amplitudeGain, 0.5f);  // no timer runs: it stays
}

TEST_F(CameraManagerTest, TheManagerSurvivesTheDestructionOfItsLiveCamera) {
    Object::Destroy(&a->sceneObject());
    Frames(1);
    EXPECT_EQ(manager->ActiveCamera(), nullptr);
    EXPECT_EQ(manager->Shake(), nullptr);
    // No switch has been made yet, so there is no previous camera to return to and slot 0 stays
    // selected.
    manager->ReturnToPreviousCamera();
    // The destroyed camera keeps its slot: index 1 still means CamB.
    EXPECT_EQ(manager->cameras(), (std::vector<TevCameraBase*>{nullptr, b}));
    manager->SetCamera(0);  // a destroyed slot: nothing happens
    EXPECT_EQ(manager->selectedCameraIndex(), 0);
    EXPECT_FALSE(b->Active());
    manager->SetCamera(1);  // away from the destroyed camera: only the new one is touched
    EXPECT_EQ(manager->ActiveCamera(), b);
    EXPECT_TRUE(b->Active());
    EXPECT_EQ(manager->selectedCameraIndex(), 1);
    // The previous index may point at an empty slot. Returning there must not turn CamB off, or no
    // camera would be left live.
    EXPECT_EQ(manager->previousCameraIndex(), 0);
    manager->ReturnToPreviousCamera();  // back to the destroyed one: nothing happens
    EXPECT_EQ(manager->ActiveCamera(), b);
    EXPECT_TRUE(b->Active());

    // A switch to a destroyed camera (held elsewhere) does nothing.
    Ref<TevCameraBase> held(b);
    manager->SetCamera(&b->sceneObject());
    Object::Destroy(&b->sceneObject());
    Frames(1);
    // Both slots are empty now. Asking by camera, slot, previous camera or type finds nothing to
    // activate, and the list keeps its two places.
    manager->SetCamera(held.get());
    manager->SetCamera(0);
    manager->SetCamera(1);
    manager->ReturnToPreviousCamera();
    manager->SetCamera<TevRigVibrationCamera>();
    EXPECT_EQ(manager->ActiveCamera(), nullptr);
    EXPECT_EQ(manager->cameras(), (std::vector<TevCameraBase*>{nullptr, nullptr}));
}

TEST_F(CameraManagerTest, IndicesKeepTheirCamerasAfterADestructionAndLaterCamerasAppend) {
    // CamC joins by a switch (slot 2), then CamA (slot 0) goes.
    TevCameraBase* c = nullptr;
    for (TevCameraBase* camera : Object::FindObjectsOfType<TevCameraBase>(true)) {
        if (camera->objectName() == "CamC") c = camera;
    }
    ASSERT_NE(c, nullptr);
    c->sceneObject().SetActive(true);
    manager->SetCamera(c);
    ASSERT_EQ(manager->selectedCameraIndex(), 2);
    manager->SetCamera(&b->sceneObject());  // remembers slot 1 for CamB's object
    Object::Destroy(&a->sceneObject());
    Frames(1);

    // The slots were CamA 0, CamB 1 and CamC 2. Had the destruction closed the gap, index 2 would
    // be out of range and index 1 would mean CamC.
    manager->SetCamera(2);
    EXPECT_EQ(manager->ActiveCamera(), c);
    manager->SetCamera(1);
    EXPECT_EQ(manager->ActiveCamera(), b);
    EXPECT_EQ(manager->previousCameraIndex(), 2);
    manager->ReturnToPreviousCamera();
    EXPECT_EQ(manager->ActiveCamera(), c);
    manager->SetCamera(&b->sceneObject());  // the remembered slot still means CamB
    EXPECT_EQ(manager->ActiveCamera(), b);
    EXPECT_FALSE(c->Active());

    // A camera registered after the destruction takes a new slot at the end.
    SceneObject* late = Make("Late");
    late->AddComponent<VirtualCamera>();
    auto& lateRig = late->AddComponent<TevRigCamera>();
    manager->SetCamera(&lateRig);
    // The three earlier slots are 0 to 2, so the new camera gets 3; the empty slot 0 is not
    // reused, since an index already handed out must not come to mean another camera.
    EXPECT_EQ(manager->selectedCameraIndex(), 3);
    EXPECT_EQ(manager->cameras(), (std::vector<TevCameraBase*>{nullptr, b, c, &lateRig}));
}

TEST_F(CameraManagerTest, ARigCameraWithoutRigPiecesDoesNothingWithOneWarning) {
    SceneObject* bare = Make("Bare");
    auto& rig = bare->AddComponent<TevRigVibrationCamera>();
    // Without a VirtualCamera on its object the rig has no priority to read and reports 0. This
    // call and the four below it share a single warning.
    EXPECT_EQ(rig.Priority(), 0);
    rig.Activate();
    rig.Deactivate();
    rig.Shake(1, 1, 0.1f);
    Frames(10);
    EXPECT_EQ(Warnings(), 1u) << Dump();

    SceneObject* quiet = Make("Quiet");
    auto& virtualCamera = quiet->AddComponent<VirtualCamera>();
    // Here the virtual camera exists but has its noise switched off. Activation still raises the
    // priority to 1; the shake is dropped and adds the second warning of this test.
    virtualCamera.hasNoise = false;
    auto& still = quiet->AddComponent<TevRigVibrationCamera>();
    still.StartShake(4, 4);
    still.Activate();
    EXPECT_EQ(virtualCamera.priority, 1);
    EXPECT_FLOAT_EQ(virtualCamera.noise().amplitudeGain, 0);
    EXPECT_EQ(Warnings(), 2u) << Dump();
}

// ---------------------------------------------------------------------------
// Debug key switcher

class DebugCameraSwitcherTest : public CameraManagerTest {
protected:
    TevDebugCameraSwitcher* Switcher() { return SceneObject::Find("Switcher")->GetComponent<TevDebugCameraSwitcher>(); }
};

TEST_F(DebugCameraSwitcherTest, KeysSwitchOnTheFrameTheyGoDown) {
    ASSERT_EQ(Switcher()->cameraMaps.size(), 2u);
    input->KeyDown(KeyCode::Alpha2);
    Frames(1);
    EXPECT_EQ(manager->ActiveCamera(), b);
    // The previous index shows whether a held key repeats: the one switch from CamA leaves it at
    // 0, and a second switch to CamB would set it to 1.
    Frames(5);  // held: no further switch
    EXPECT_EQ(manager->previousCameraIndex(), 0);
    input->KeyUp(KeyCode::Alpha2);
    input->KeyDown(KeyCode::Alpha1);
    Frames(1);
    EXPECT_EQ(manager->ActiveCamera(), a);
    input->KeyUp(KeyCode::Alpha1);
    Frames(1);

    // Both in one frame: list order, the later map's camera is live.
    input->KeyDown(KeyCode::Alpha2);
    // Pressed in the reverse of the list order on purpose: if the order of the presses decided,
    // CamA would end up live.
    input->KeyDown(KeyCode::Alpha1);
    Frames(1);
    EXPECT_EQ(manager->ActiveCamera(), b);
    EXPECT_EQ(manager->previousCameraIndex(), 0);
}

TEST_F(DebugCameraSwitcherTest, ValidationKeepsTheFirstMapPerKeyAndLogsEachRemoval) {
    auto* switcher = Switcher();
    using Map = TevDebugCameraSwitcher::CameraMap;
    // Equal maps: the first one must stay in place.
    switcher->cameraMaps = {Map{KeyCode::Alpha3, b}, Map{KeyCode::Alpha1, a}, Map{KeyCode::Alpha3, b},
                            Map{KeyCode::Alpha1, b}, Map{KeyCode::Alpha3, b}};
    // Drops what was logged before, so that the entries counted below come from the validation
    // alone.
    log->Clear();
    switcher->OnEditorValidate();
    ASSERT_EQ(switcher->cameraMaps.size(), 2u);
    EXPECT_EQ(switcher->cameraMaps[0].KeyCode(), KeyCode::Alpha3);
    EXPECT_EQ(switcher->cameraMaps[1].KeyCode(), KeyCode::Alpha1);
    // The key alone decides what counts as a duplicate: the later Alpha1 map names CamB, yet it is
    // removed and the first one keeps CamA.
    EXPECT_EQ(switcher->cameraMaps[1].Camera(), a);
    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 3u);
    // The removals are logged grouped by key, in the order of the kept maps: both spare Alpha3
    // maps, then the Alpha1 one. Plain list order would give Alpha3, Alpha1, Alpha3.
    EXPECT_EQ(entries[0].message, "Alpha3 already exist!");
    EXPECT_EQ(entries[1].message, "Alpha3 already exist!");
    EXPECT_EQ(entries[2].message, "Alpha1 already exist!");
    EXPECT_EQ(entries[0].level, LogLevel::Info);
}

// Derives from the plain fixture because CameraManagerTest asks for the manager in its SetUp, and
// these tests need to begin without one.
class SwitcherWithoutManagerTest : public Kit1Test {};

TEST_F(SwitcherWithoutManagerTest, TheFirstKeyPressMakesTheRegistry) {
    SceneObject* camObject = Make("Cam");
    camObject->AddComponent<VirtualCamera>();
    auto& cam = camObject->AddComponent<TevRigCamera>();
    auto& switcher = Make("Switcher")->AddComponent<TevDebugCameraSwitcher>();
    switcher.cameraMaps.push_back({KeyCode::Space, &cam});
    switcher.cameraMaps.push_back({KeyCode::Alpha5, nullptr});  // no camera: ignored
    Frames(1);
    // Looks for an existing manager and does not go through Instance; a frame without a key press
    // must not have made one.
    EXPECT_EQ(Object::FindObjectOfType<TevCameraManager>(), nullptr);
    input->KeyDown(KeyCode::Space);
    // Both keys go down in the same frame. The map without a camera comes second in the list and
    // must not undo the switch made by the first.
    input->KeyDown(KeyCode::Alpha5);
    Frames(1);
    auto* manager = Object::FindObjectOfType<TevCameraManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ActiveCamera(), &cam);
    EXPECT_TRUE(cam.Active());
}

class RigNoiseStageTest : public Kit1Test {};

TEST_F(RigNoiseStageTest, AVirtualCameraWithoutANoiseStageNeverShakes) {
    SceneObject* view = Make("Main Camera");
    view->AddComponent<CameraBrain>();
    auto& virtualCamera = Make("Virtual", {1, 2, 3})->AddComponent<VirtualCamera>();
    // With nothing to follow, noise is the one thing left here that could move the view away from
    // the virtual camera's position.
    virtualCamera.follow = nullptr;
    virtualCamera.noise().amplitudeGain = 5;
    virtualCamera.noise().frequencyGain = 5;
    virtualCamera.hasNoise = false;
    EXPECT_EQ(virtualCamera.noiseStage(), nullptr);
    bool moved = false;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        // The result is kept over 20 frames because a shake may pass close to its rest position in
        // a single one; the tight tolerance makes even a slight movement count.
        moved = moved || !Near(view->transform().position(), {1, 2, 3}, 1e-6f);
    }
    EXPECT_FALSE(moved);
    // The gains are still 5, so switching the stage on is enough to start the shake. The flag
    // moved is still false at this point, which lets the second loop reuse it.
    virtualCamera.hasNoise = true;
    EXPECT_EQ(virtualCamera.noiseStage(), &virtualCamera.noise());
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        moved = moved || !Near(view->transform().position(), {1, 2, 3}, 1e-6f);
    }
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace kit1_test

// Stands outside both namespaces and can still name the type this way, because members of an
// unnamed namespace are visible in the enclosing one within the same file. The base given here
// matches the one in the class declaration.
TEV_REGISTER_TYPE("Kit1Fixtures", kit1_test::IdleRigCamera, tev::TevRigCamera);
