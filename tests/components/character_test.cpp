// A character moving, turning and animating from the joystick; its
// collaborators found on its object or children; the character controller
// stopping at walls.
#include <memory>

#include "components/character.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"
#include "engine/media/media.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "kit1_fixture.h"

namespace kit1_test {
namespace {

using namespace tuk;

// A character made in code: movement, input and animation controllers on one
// object, the animator on a child, settings owned by the test.
class CharacterTest : public Kit1Test {
protected:
    // Each test starts with a wired character at the origin and one frame already run. The stick
    // sits on its own object, so the input controller has to reach it without a parent or child
    // link.
    void SetUp() override {
        settings = std::make_unique<TukCharacterMovementSettings>();
        parameters = std::make_unique<TukCharacterAnimationParameterSettings>();
        stick = &Make("Stick")->AddComponent<Joystick>();
        character = Make("Character");
        movement = &character->AddComponent<TukCharacterMovementController>();
        // The controllers receive raw pointers here and for the parameter settings below. The
        // fixture's unique_ptr members own both assets, so a test can edit settings directly and
        // the next Move() sees the change.
        movement->SetSettings(settings.get());
        character->AddComponent<TukCharacterInputController>();
        animation = &character->AddComponent<TukCharacterAnimationController>();
        animation->SetParameterSettings(parameters.get());
        // The animator goes on a child, so tests through the animation controller depend on its
        // search reaching below its own object.
        animator = &Make("Model", {}, &character->transform())->AddComponent<Animator>();
        for (const char* name : {"Idle", "DeathBackward", "DeathForward", "FightIdle", "Jump", "JoyfulJump"}) {
            animator->AddParameter(name, AnimatorParameterType::Trigger);
        }
        animator->AddParameter("MoveSpeed", AnimatorParameterType::Float);
        // The hashes stay 0 until Initialize() runs, and the animator ignores hash 0. Without this
        // call the triggers and MoveSpeed would silently never change.
        parameters->Initialize();
        Frames(1);
    }

    // Reads the value by name, while the controller writes it by hash. A matching value therefore
    // also shows that the hash belongs to this parameter.
    float MoveSpeed() const { return animator->GetFloat("MoveSpeed"); }

    std::unique_ptr<TukCharacterMovementSettings> settings;
    std::unique_ptr<TukCharacterAnimationParameterSettings> parameters;
    Joystick* stick = nullptr;
    SceneObject* character = nullptr;
    TukCharacterMovementController* movement = nullptr;
    TukCharacterAnimationController* animation = nullptr;
    Animator* animator = nullptr;
};

// With Horizontal steering the forward speed does not depend on the stick, so a resting stick
// still gives a full step on each Move().
TEST_F(CharacterTest, DefaultSettingsWalkStraightAheadAtFullSpeedWithTheStickAtRest) {
    EXPECT_EQ(settings->SteerMode(), TukSteerMode::Horizontal);
    EXPECT_EQ(settings->Speed(), 7.0f);
    EXPECT_EQ(settings->AnimationSpeed(), 2.5f);
    EXPECT_EQ(settings->RotationSpeed(), 100.0f);
    // Fifty frames of 0.02 s make one second, so 7 units per second end at z = 7. Frames alone do
    // not move this character; the step comes from the explicit Move(). The tolerance of 1e-3
    // leaves room for the rounding of fifty additions.
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        movement->Move();
    }
    EXPECT_TRUE(Near(character->transform().position(), {0, 0, 7}, 1e-3f));
    EXPECT_FLOAT_EQ(MoveSpeed(), 2.5f);
}

TEST_F(CharacterTest, StickInputMovesAndTurnsByMode) {
    struct Case {
        const char* name;
        TukSteerMode mode;
        Vector2 stick;
        float forwardSpeed;  // units per second along the own forward axis
        float turnSpeed;     // degrees per second
        float moveSpeed;     // the animator's parameter afterwards
    };
    // Stick values scale the default speeds of 7 units and 100 degrees per second. In the first
    // row -0.5 x 7 = -3.5 and 0.5 x 100 = 50, which is -0.07 units and 1 degree in one frame.
    // Walking backwards still animates at the positive 2.5. In the second row only -0.8 x 100 =
    // -80 comes from the stick.
    const Case cases[] = {
        {"all directions, back and right", TukSteerMode::AllDirections, {0.5f, -0.5f}, -3.5f, 50.0f, 2.5f},
        {"horizontal ignores the vertical axis", TukSteerMode::Horizontal, {-0.8f, -0.5f}, 7.0f, -80.0f, 2.5f},
        {"vertical neither moves nor animates", TukSteerMode::Vertical, {0.6f, 0.6f}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one character. Without this reset the turn of the previous row would tilt
        // the next step away from +z, and the z check would no longer measure the forward speed.
        character->transform().SetPositionAndRotation(Vector3::Zero(), Quaternion::Identity());
        // The first two rows leave 2.5 behind. Clearing it lets the Vertical row show that Move()
        // wrote nothing.
        animator->SetFloat("MoveSpeed", 0.0f);
        settings->steerMode = c.mode;
        stick->SetDirectionForTest(c.stick);
        Frames(1);
        movement->Move();
        // One frame: a step along the old forward axis (+z), then the turn.
        EXPECT_NEAR(character->transform().position().z, c.forwardSpeed * kFrame, 1e-4f);
        // The angle is signed about the up axis, so a stick to the right must give a positive turn
        // and one to the left a negative one. For the second row this is -80 x 0.02 = -1.6
        // degrees.
        EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), character->transform().forward(), Vector3::Up()),
                    c.turnSpeed * kFrame, 1e-3f);
        EXPECT_FLOAT_EQ(MoveSpeed(), c.moveSpeed);
    }
}

TEST_F(CharacterTest, DeathStopsTheMoveSpeedAndEveryLaterMove) {
    // Passes the axes directly instead of reading the stick. The 2.5 it leaves proves that the
    // zero seen after the death was written by the death animation.
    movement->Move(0, 1);
    EXPECT_FLOAT_EQ(MoveSpeed(), 2.5f);
    animation->PlayDeathForwardAnimation();
    EXPECT_TRUE(animation->IsDeath());
    EXPECT_FLOAT_EQ(MoveSpeed(), 0.0f);
    EXPECT_TRUE(animator->IsTriggerSet("DeathForward"));
    // Taken after the death, because the first Move() has already carried the character 0.14 units
    // forward.
    const Vector3 at = character->transform().position();
    Frames(1);
    // Both axes are at full, so a character that could still move would step and set MoveSpeed to
    // 2.5 again.
    movement->Move(1, 1);
    EXPECT_TRUE(Near(character->transform().position(), at));
    EXPECT_FLOAT_EQ(MoveSpeed(), 0.0f);
}

TEST_F(CharacterTest, EveryAnimationStopsMovementThenSetsItsTrigger) {
    struct Case {
        const char* trigger;
        void (TukCharacterAnimationController::*play)();
        bool death;
    };
    // The rows run on one controller without a reset. The death row stands last because the rows
    // before it expect IsDeath() to be false, and a death played earlier would still be on record.
    const Case cases[] = {
        {"Idle", &TukCharacterAnimationController::PlayIdleAnimation, false},
        {"FightIdle", &TukCharacterAnimationController::PlayFightIdleAnimation, false},
        {"Jump", &TukCharacterAnimationController::PlayJumpAnimation, false},
        {"JoyfulJump", &TukCharacterAnimationController::PlayJoyfulJumpAnimation, false},
        {"DeathBackward", &TukCharacterAnimationController::PlayDeathBackwardAnimation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // Starts from a value that is not zero, so the 0 checked below must have been written by
        // the play call.
        animator->SetFloat("MoveSpeed", 3.0f);
        (animation->*c.play)();
        EXPECT_FLOAT_EQ(MoveSpeed(), 0.0f);
        // Each row has a trigger of its own, so a count of exactly 1 holds even though the
        // animator is shared. It also rules out a play method that sets its trigger twice.
        EXPECT_EQ(animator->TriggerSetCount(c.trigger), 1);
        EXPECT_EQ(animation->IsDeath(), c.death);
    }
}

TEST_F(CharacterTest, HashesAreZeroUntilInitializeThenTheAnimatorsHashes) {
    // A separate instance is needed because SetUp() has already initialised the fixture's
    // settings.
    TukCharacterAnimationParameterSettings fresh;
    EXPECT_EQ(fresh.IdleParameterHashId(), 0);
    EXPECT_EQ(fresh.MoveSpeedParameterHashId(), 0);
    EXPECT_EQ(fresh.JoyfulJumpParameterHashId(), 0);
    fresh.Initialize();
    // Compares with the animator's own hash function, since a parameter is found only when both
    // sides hash the name alike.
    EXPECT_EQ(fresh.IdleParameterHashId(), Animator::StringToHash("Idle"));
    EXPECT_EQ(fresh.DeathBackwardParameterHashId(), Animator::StringToHash("DeathBackward"));
    EXPECT_EQ(fresh.DeathForwardParameterHashId(), Animator::StringToHash("DeathForward"));
    EXPECT_EQ(fresh.FightIdleParameterHashId(), Animator::StringToHash("FightIdle"));
    EXPECT_EQ(fresh.JumpParameterHashId(), Animator::StringToHash("Jump"));
    EXPECT_EQ(fresh.JoyfulJumpParameterHashId(), Animator::StringToHash("JoyfulJump"));
    EXPECT_EQ(fresh.MoveSpeedParameterHashId(), Animator::StringToHash("MoveSpeed"));
}

TEST_F(CharacterTest, UninitialisedHashesAreIgnoredByTheAnimator) {
    TukCharacterAnimationParameterSettings fresh;
    // Replaces the initialised settings, so the controller now works with hashes that are all 0.
    animation->SetParameterSettings(&fresh);
    // 1.5 is neither the 0 of a stop nor the 2.5 of a walk, so a write of either kind would show.
    animator->SetFloat("MoveSpeed", 1.5f);
    movement->Move(0, 1);  // hash 0: no parameter
    EXPECT_FLOAT_EQ(MoveSpeed(), 1.5f);
    // Movement does not depend on the animation: the step is still 7 x 0.02 = 0.14 units.
    EXPECT_TRUE(Near(character->transform().position(), {0, 0, 7 * kFrame}));
}

TEST_F(CharacterTest, TheAnimatorIsFoundOnTheObjectFirstThenOnAChildAndKept) {
    EXPECT_EQ(animation->Animator(), animator);  // the child's
    // An animator on the object itself does not displace the one already found on the child,
    // because the earlier result is kept as long as that animator exists.
    auto& own = character->AddComponent<Animator>();
    EXPECT_EQ(animation->Animator(), animator);  // kept while it exists
    Object::Destroy(animator);
    // The frame lets the destruction take effect. The next Animator() call then finds the kept one
    // gone and searches again.
    Frames(1);
    EXPECT_EQ(animation->Animator(), &own);
    auto* other = &Make("Other")->AddComponent<TukCharacterAnimationController>();
    EXPECT_EQ(other->Animator(), nullptr);  // none on it or its children
}

TEST_F(CharacterTest, TheAnimatorSettingLoadsUnderItsNameAndUnderItsEarlierName) {
    for (const char* key : {"anim", "animator"}) {
        SCOPED_TRACE(key);
        // The text "#model" refers to the child whose id is "model", and the field takes that
        // object's Animator. The key under test is the only part that differs between the two
        // passes.
        const Json root = {{"name", "Loaded"},
                           {"components",
                            Json::array({{{"type", "TukCharacterAnimationController"}, {key, "#model"}}})},
                           {"children", Json::array({{{"name", "Model"},
                                                      {"id", "model"},
                                                      {"components", Json::array({{{"type", "Animator"}}})}}})}};
        std::string error;
        Prefab* prefab = Prefab::FromJson(root, std::string("with ") + key, &error);
        ASSERT_NE(prefab, nullptr) << error;
        SceneObject* loaded = Instantiate(*prefab);
        ASSERT_NE(loaded, nullptr);
        auto* controller = loaded->GetComponent<TukCharacterAnimationController>();
        ASSERT_NE(controller, nullptr);
        // Held from the file (not found later by the lookup).
        EXPECT_EQ(controller->anim.get(), loaded->transform().GetChild(0)->sceneObject().GetComponent<Animator>());
    }
    // Files are written with the field's name only.
    const TypeInfo* type = TypeRegistry::Instance().Of<TukCharacterAnimationController>();
    ASSERT_NE(type, nullptr);
    // Both names lead to the same field entry, so a file with either key fills the same member.
    EXPECT_EQ(type->FindField("animator"), type->FindField("anim"));
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields()) names.push_back(f.name);
    // The earlier name is missing from the field list, which makes it a name for reading only. The
    // order of the list is checked as well.
    EXPECT_EQ(names, (std::vector<std::string>{"anim", "parameterSettings"}));
}

TEST_F(CharacterTest, MissingCollaboratorsDoNothingWithOneWarningEach) {
    SceneObject* lone = Make("Lone");
    auto& loneMovement = lone->AddComponent<TukContinuousCharacterMovementController>();
    auto& loneAnimation = lone->AddComponent<TukCharacterAnimationController>();
    lone->AddComponent<TukCharacterController>();
    Frames(5);  // no settings: the continuous controller stays
    // With settings in place the continuous controller gets past its first check and meets the
    // next gap, the input controller.
    loneMovement.SetSettings(settings.get());
    Frames(5);                          // no input controller
    loneAnimation.PlayJumpAnimation();  // no animator, no parameter settings
    loneAnimation.PlayDeathForwardAnimation();
    // The death is recorded even though there is no animator to play it, so code that asks
    // IsDeath() gets the right answer on an object without a model.
    EXPECT_TRUE(loneAnimation.IsDeath());
    EXPECT_TRUE(Near(lone->transform().position(), Vector3::Zero()));
    // Ten frames have run with something missing, so a warning on every frame would far exceed
    // this bound. The exact number is left open between 2 and 3.
    EXPECT_LE(Warnings(), 3u) << Dump();
    EXPECT_GE(Warnings(), 2u) << Dump();

    // A joystick gone: the input keeps its last values, warned once.
    auto& joystickInput = *character->GetComponent<TukCharacterInputController>();
    stick->SetDirectionForTest({0.5f, 0.25f});
    // This read also stores 0.5 as the last horizontal value. The vertical axis is deliberately
    // not read here, which is why it is still 0 after the joystick is gone.
    EXPECT_FLOAT_EQ(joystickInput.HorizontalAxisValue(), 0.5f);
    Object::Destroy(&stick->sceneObject());
    Frames(1);
    // Drops the warnings of the lone object, so that the count below covers only the two reads
    // without a joystick.
    log->Clear();
    EXPECT_FLOAT_EQ(joystickInput.HorizontalAxisValue(), 0.5f);
    EXPECT_FLOAT_EQ(joystickInput.VerticalAxisValue(), 0.0f);  // never read while there was one
    EXPECT_EQ(Warnings(), 1u) << Dump();
}

// ---------------------------------------------------------------------------
// The fixture scene: the character walks on the floor and stops at the wall.

class CharacterSceneTest : public Kit1Test {};

TEST_F(CharacterSceneTest, TheCharacterWalksFromTheJoystickAndStopsAtTheWall) {
    ASSERT_TRUE(LoadScene("Kit1Character.json")) << Dump();
    SceneObject* character = SceneObject::Find("Character");
    ASSERT_NE(character, nullptr);
    auto* stick = SceneObject::Find("Joystick")->GetComponent<Joystick>();
    auto* animator = SceneObject::Find("Model")->GetComponent<Animator>();
    Frames(1);  // ready: the hashes are computed
    auto* animation = character->GetComponent<TukCharacterAnimationController>();
    ASSERT_NE(animation->ParameterSettings(), nullptr);
    EXPECT_EQ(animation->ParameterSettings()->MoveSpeedParameterHashId(), Animator::StringToHash("MoveSpeed"));

    Frames(50);  // one second at 7 units per second
    // The frame that computed the hashes also moved the character, so 51 steps of 0.14 units give
    // 7.14.
    EXPECT_NEAR(character->transform().position().z, 7.0f + 7.0f * kFrame, 0.05f);
    EXPECT_NEAR(character->transform().position().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(animator->GetFloat("MoveSpeed"), 2.5f);
    EXPECT_TRUE(character->GetComponent<CharacterController>()->isGrounded());

    Frames(50);  // the wall's face is at z = 10: the capsule stops half a unit before it
    // Without the wall another 50 steps would bring it to about 14.14.
    EXPECT_NEAR(character->transform().position().z, 9.5f, 0.02f);
    EXPECT_TRUE(HasAny(character->GetComponent<CharacterController>()->collisionFlags(), CollisionFlags::Sides));

    // Full right: it turns at 100 degrees per second and slides along the wall.
    stick->SetDirectionForTest({1, 0});
    // In one second the heading swings about 100 degrees, from +z to a little past +x. The part of
    // each step that points into the wall is stopped and the sideways part carries on, so x grows.
    Frames(50);
    // Only an upper limit is checked, since the heading ends slightly away from the wall and z may
    // drop.
    EXPECT_LT(character->transform().position().z, 9.51f);
    EXPECT_GT(character->transform().position().x, 1.0f);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u) << Dump();
}

}  // namespace
}  // namespace kit1_test
