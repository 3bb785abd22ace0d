// Every component of the moving, looking and sensing half of the kit placed
// in one scene file, loaded and stepped headless.
#include <string>
#include <vector>

#include "components/ai_targets.h"
#include "components/cameras.h"
#include "components/character.h"
#include "components/follow.h"
#include "components/wedge_sensor.h"
#include "engine/data/registry.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

class Kit1SceneTest : public Kit1Test {};

TEST_F(Kit1SceneTest, EveryComponentIsRegisteredUnderItsName) {
    // These are the exact strings that scene files give as "type". A component missing from the
    // registry, or registered under a changed name, would make such files fail to load, so a
    // rename has to be matched here.
    const std::vector<std::string> components = {"TukSteerController",
                                                 "TukJoystickSteerController",
                                                 "TukCharacterController",
                                                 "TukCharacterMovementController",
                                                 "TukContinuousCharacterMovementController",
                                                 "TukCharacterInputController",
                                                 "TukCharacterAnimationController",
                                                 "TukSmoothCameraFollow",
                                                 "TukClampedObjectRotationWithTouchAndMouse",
                                                 "TukTargetFollower",
                                                 "TukLineRendererSetter",
                                                 "TevRigCamera",
                                                 "TevRigVibrationCamera",
                                                 "TevCameraManager",
                                                 "TevDebugCameraSwitcher",
                                                 "TevSwipeDetector",
                                                 "TevDirectionalSwipeDetector",
                                                 "WedgeSensor",
                                                 "TevAITargetPoint",
                                                 "TevRandomAITargetController",
                                                 "TevSequentialRandomAITargetController",
                                                 "TevTargetPositionFollower",
                                                 "CharacterController"};
    for (const std::string& name : components) {
        const TypeInfo* info = TypeRegistry::Instance().Find(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->category, TypeCategory::Component) << name;
    }
    // The two settings types are shared data and not parts of an object, so they must be
    // registered as assets. A scene refers to them instead of adding them to an object.
    for (const char* name : {"TukCharacterMovementSettings", "TukCharacterAnimationParameterSettings"}) {
        const TypeInfo* info = TypeRegistry::Instance().Find(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->category, TypeCategory::Asset) << name;
    }
}

TEST_F(Kit1SceneTest, TheWholeKitLoadsFromAFileAndRunsHeadless) {
    // Loading alone already checks much: the file must parse, its types must be registered and its
    // fields must have the right kind.
    ASSERT_TRUE(LoadScene("Kit1Everything.json")) << Dump();
    SceneObject* hero = SceneObject::Find("Hero");
    ASSERT_NE(hero, nullptr);

    // Settings read from the file.
    auto* sensor = hero->GetComponent<tev::WedgeSensor>();
    EXPECT_FLOAT_EQ(sensor->scanFrequency, 0.5f);
    EXPECT_FLOAT_EQ(sensor->angle, 45.0f);
    // The layers are a bit mask, so 1u << 4 means layer 4 alone.
    EXPECT_EQ(sensor->scanLayers.value, 1u << 4);
    auto* turntable = SceneObject::Find("Turntable")->GetComponent<tuk::TukClampedObjectRotationWithTouchAndMouse>();
    EXPECT_FLOAT_EQ(turntable->minY, -45.0f);
    // The same object carries two steer controllers with different modes, which shows that each
    // one keeps the settings from its own entry in the file.
    auto* steer = SceneObject::Find("Walker")->GetComponent<tuk::TukSteerController>();
    EXPECT_EQ(steer->SteerMode(), tuk::TukSteerMode::Horizontal);
    EXPECT_FALSE(steer->IsRotatable());
    auto* joystickSteer = SceneObject::Find("Walker")->GetComponent<tuk::TukJoystickSteerController>();
    EXPECT_EQ(joystickSteer->SteerMode(), tuk::TukSteerMode::AllDirections);
    // The line's target is a transform on another object, so this checks that references between
    // objects are resolved while loading.
    EXPECT_EQ(SceneObject::Find("Line")->GetComponent<tuk::TukLineRendererSetter>()->targetPoint.get(),
              &SceneObject::Find("Spot")->transform());

    // Pressed before the frames run, so the switcher can see it during the first of them. The
    // camera check below depends on this key.
    input->KeyDown(KeyCode::C);  // the switcher's key
    // 60 frames of 0.02 s are 1.2 seconds of running time.
    Frames(60);
    // The test calls the steer controllers itself, one reading its joystick and the other given
    // its axes. Any error they log is caught by the checks at the end.
    joystickSteer->Steer();
    steer->Steer(0.5f, 0);

    EXPECT_GT(hero->transform().position().z, 5.0f);  // the character walks
    // Compares the components themselves, so the switch must have reached the camera on "Shaky"
    // and not just left the first one.
    EXPECT_EQ(tev::TevCameraManager::Instance()->ActiveCamera(),
              SceneObject::Find("Shaky")->GetComponent<tev::TevCameraBase>());
    EXPECT_EQ(SceneObject::Find("Line")->GetComponent<LineRenderer>()->positionCount(), 2);
    // Only errors and exceptions are ruled out; a warning would not fail this test.
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << Dump();
    EXPECT_EQ(log->Count(LogLevel::Exception), 0u) << Dump();
}

TEST_F(Kit1SceneTest, AFieldOfTheWrongKindRefusesTheFileNamingIt) {
    // Replaces the loader so that the document can be written here instead of in a fixture. It
    // ignores the requested path and passes "Broken.json" on as the name to use in messages.
    engine.SetSceneFileLoader([](const std::string&, SceneData& scene, std::string& error) {
        // The distance is a number, and the file gives it a word. The rest of the entry is valid,
        // so the refusal can only come from this field.
        const Json doc = Json::parse(R"({"objects": [{"name": "Eye", "components": [
            {"type": "WedgeSensor", "distance": "far"}]}]})");
        return LoadSceneJson(doc, "Broken.json", scene, error);
    });
    engine.SetBuildScenes({"Scenes/Broken.json"});
    EXPECT_FALSE(engine.LoadSceneNow(0, LoadSceneMode::Single));
    // The message must name both the file and the field, since someone editing a large scene could
    // not find the mistake from either one alone.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Broken.json"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "distance"));
    // A refused file leaves nothing behind: the object is absent even though its name was valid.
    EXPECT_EQ(SceneObject::Find("Eye"), nullptr);
}

}  // namespace
}  // namespace kit1_test
