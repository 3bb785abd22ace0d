// Scene-file registration of the game's components with their editor settings.
#include "engine/data/prefab.h"
#include "engine/data/registry.h"
#include "engine/media/media.h"
#include "gameplay/alt_controllers.h"
#include "gameplay/game_manager.h"
#include "gameplay/head_contacts.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"

namespace game {

// The quoted names are string literals, so renaming a member leaves its key as it was.
// playerControl and humanCount have no key: OnReady finds the controller and counts the humans in
// the scene. A bound gameStatus does not outlast start-up, since OnReady sets TabToStart.
void UIManager::Bind(eng::TypeBinder<UIManager>& b) {
    b.Field("joyStick", &UIManager::joyStick)
        .Field("restartButton", &UIManager::restartButton)
        .Field("ingamePanel", &UIManager::ingamePanel)
        .Field("levelIndextxt", &UIManager::levelIndextxt)
        .Field("txtEatCount", &UIManager::txtEatCount)
        .Field("gameStatus", &UIManager::gameStatus);
}

// rope and crsr have no key, as OnReady takes them from the same object and reads solver from the
// rope; traction and surfaceNormal are sized from the rope's particle count. isDead does have one,
// so a snake bound with true is not steered from its first frame on.
void PlayerRopeBodyController::Bind(eng::TypeBinder<PlayerRopeBodyController>& b) {
    b.Field("playerJoystick", &PlayerRopeBodyController::playerJoystick)
        .Field("confetti", &PlayerRopeBodyController::confetti)
        .Field("confettiPoint", &PlayerRopeBodyController::confettiPoint)
        .Field("headSpeed", &PlayerRopeBodyController::headSpeed)
        .Field("isDead", &PlayerRopeBodyController::isDead)
        .Field("upSpeed", &PlayerRopeBodyController::upSpeed)
        .Field("slitherSpeed", &PlayerRopeBodyController::slitherSpeed);
}

// Both lengths start at 0, and a length of 0 asks the cursor for the rest length the rope already
// has, so growth depends on the values bound here. A negative value shortens the rope.
void ExdentTail::Bind(eng::TypeBinder<ExdentTail>& b) {
    b.Field("bonusAddTail", &ExdentTail::bonusAddTail).Field("humanAddTail", &ExdentTail::humanAddTail);
}

// No method of RopePlayerAttacher looks up generator, and OnLateFrame returns at once while it is
// null, so without this setting the head model stays where it is.
void RopePlayerAttacher::Bind(eng::TypeBinder<RopePlayerAttacher>& b) {
    b.Field("xOffset", &RopePlayerAttacher::xOffset)
        .Field("yOffset", &RopePlayerAttacher::yOffset)
        .Field("zOffset", &RopePlayerAttacher::zOffset)
        .Field("generator", &RopePlayerAttacher::generator)
        .Field("m", &RopePlayerAttacher::m);
}

void RopeCollisionDetection::Bind(eng::TypeBinder<RopeCollisionDetection>& b) {
    b.Field("solver", &RopeCollisionDetection::solver);
}

// The keys repeat the members' mixed capitals: warnedColor starts in lower case, IdleColor and
// ChangeColorTimeOut in upper case. A key typed in another case still compiles, so the compiler
// does not catch a slip.
void Projector_Coloring::Bind(eng::TypeBinder<Projector_Coloring>& b) {
    b.Field("warnedColor", &Projector_Coloring::warnedColor)
        .Field("IdleColor", &Projector_Coloring::IdleColor)
        .Field("ChangeColorTimeOut", &Projector_Coloring::ChangeColorTimeOut);
}

// walHitLayer has one l in both key and member, next to wallLineOfSight with two. Correcting only
// the key would change the name the setting goes by, while the member would stay the same. IsDead
// is likewise a different key from the isDead of PlayerRopeBodyController.
void Human_AI::Bind(eng::TypeBinder<Human_AI>& b) {
    b.Field("pointsToEscape", &Human_AI::pointsToEscape)
        .Field("IsDead", &Human_AI::IsDead)
        .Field("currentTargetPos", &Human_AI::currentTargetPos)
        .Field("walHitLayer", &Human_AI::walHitLayer)
        .Field("wallLineOfSight", &Human_AI::wallLineOfSight)
        .Field("lineOfSight", &Human_AI::lineOfSight)
        .Field("tailLineOfSight", &Human_AI::tailLineOfSight)
        .Field("inCollisionTimeout", &Human_AI::inCollisionTimeout)
        .Field("projectorObj", &Human_AI::projectorObj);
}

// Key and member are paired by hand. Swapping two members of the same type still compiles and puts
// each setting into the other's place, so keep both halves of a line in step.
void ParticlePlay::Bind(eng::TypeBinder<ParticlePlay>& b) {
    b.Field("wallHitParticle", &ParticlePlay::wallHitParticle)
        .Field("playerDeadParticle", &ParticlePlay::playerDeadParticle)
        .Field("humanDeadParticle", &ParticlePlay::humanDeadParticle)
        .Field("bonusTakenParticle", &ParticlePlay::bonusTakenParticle)
        .Field("particlePlayPoint", &ParticlePlay::particlePlayPoint);
}

void CustomSmoothCameraFollow::Bind(eng::TypeBinder<CustomSmoothCameraFollow>& b) {
    b.Field("smoothFollow", &CustomSmoothCameraFollow::smoothFollow)
        .Field("smoothTime", &CustomSmoothCameraFollow::smoothTime)
        .Field("followOffset", &CustomSmoothCameraFollow::followOffset);
}

// Several settings resemble those of Snake_Movement but differ in case: rotationSpeed and
// beginSize here, rotationspeed and beginsize there. They are separate members of separate types,
// so lines cannot be copied from one Bind to the other unchanged.
void PlayerController::Bind(eng::TypeBinder<PlayerController>& b) {
    b.Field("TailParts", &PlayerController::TailParts)
        .Field("mindistance", &PlayerController::mindistance)
        .Field("matPlayerHead", &PlayerController::matPlayerHead)
        .Field("skinMaterials", &PlayerController::skinMaterials)
        .Field("deadSkinColors", &PlayerController::deadSkinColors)
        .Field("moveJoystick", &PlayerController::moveJoystick)
        .Field("snakeHeadObj", &PlayerController::snakeHeadObj)
        .Field("Confetti", &PlayerController::Confetti)
        .Field("speed", &PlayerController::speed)
        .Field("rotationSpeed", &PlayerController::rotationSpeed)
        .Field("beginSize", &PlayerController::beginSize)
        .Field("TailTemplate", &PlayerController::TailTemplate)
        .Field("eatTimeOut", &PlayerController::eatTimeOut)
        .Field("IsPlayerDead", &PlayerController::IsPlayerDead);
}

void Snake_Movement::Bind(eng::TypeBinder<Snake_Movement>& b) {
    b.Field("Body", &Snake_Movement::Body)
        .Field("mindistance", &Snake_Movement::mindistance)
        .Field("speed", &Snake_Movement::speed)
        .Field("rotationspeed", &Snake_Movement::rotationspeed)
        .Field("beginsize", &Snake_Movement::beginsize)
        .Field("bodyPartTemplate", &Snake_Movement::bodyPartTemplate);
}

void SegmentRope::Bind(eng::TypeBinder<SegmentRope>& b) {
    b.Field("segmentTemplate", &SegmentRope::segmentTemplate)
        .Field("segmentCount", &SegmentRope::segmentCount)
        .Field("segmentLength", &SegmentRope::segmentLength)
        .Field("direction", &SegmentRope::direction);
}

// moveSpeed and rotationSpeed belong to this type alone; tuning PlayerController's speed and
// rotationSpeed leaves them as they are. offSetVector keeps its inner capital S in the key.
void Player_RopeController::Bind(eng::TypeBinder<Player_RopeController>& b) {
    b.Field("moveSpeed", &Player_RopeController::moveSpeed)
        .Field("rotationSpeed", &Player_RopeController::rotationSpeed)
        .Field("headObj", &Player_RopeController::headObj)
        .Field("offSetVector", &Player_RopeController::offSetVector);
}

// This rope is a setting, unlike the member of the same name in PlayerRopeBodyController, which
// OnReady fills from its own object.
void SnakeSystem::Bind(eng::TypeBinder<SnakeSystem>& b) {
    b.Field("headGameObj", &SnakeSystem::headGameObj)
        .Field("rope", &SnakeSystem::rope)
        .Field("frontOffset", &SnakeSystem::frontOffset);
}

// restartButton is a separate reference from UIManager's setting with the same key, and binding
// one does not fill the other. UIManager adds its listener only to its own.
void GameManager::Bind(eng::TypeBinder<GameManager>& b) {
    b.Field("levelEndCanvas", &GameManager::levelEndCanvas)
        .Field("nextButton", &GameManager::nextButton)
        .Field("restartButton", &GameManager::restartButton)
        .Field("currentLevel", &GameManager::currentLevel)
        .Field("fakeLevel", &GameManager::fakeLevel);
}

// The key differs from the class name only in its first letter: ResetGameProgress is the type,
// resetGameProgress the setting.
void ResetGameProgress::Bind(eng::TypeBinder<ResetGameProgress>& b) {
    b.Field("resetGameProgress", &ResetGameProgress::resetGameProgress);
}

}  // namespace game

// These lines stand outside namespace game, so the types are written in full. The registered text
// leaves the namespace out, whereas UIManager's TypeName() returns "game::UIManager", so the two
// strings are not interchangeable.
ENG_REGISTER_COMPONENT(game::UIManager, "UIManager");
// Snake_Head takes its one reference, anim, from its own object in OnReady rather than from a
// setting.
ENG_REGISTER_COMPONENT(game::Snake_Head, "Snake_Head");
ENG_REGISTER_COMPONENT(game::PlayerRopeBodyController, "PlayerRopeBodyController");
// ExdentTail names PlayerRopeBodyController in RequiredComponents and finds it with GetComponent,
// so the two belong on the same object.
ENG_REGISTER_COMPONENT(game::ExdentTail, "ExdentTail");
ENG_REGISTER_COMPONENT(game::RopePlayerAttacher, "RopePlayerAttacher");
ENG_REGISTER_COMPONENT(game::RopeCollisionDetection, "RopeCollisionDetection");
ENG_REGISTER_COMPONENT(game::Human_AI, "Human_AI");
ENG_REGISTER_COMPONENT(game::Projector_Coloring, "Projector_Coloring");
ENG_REGISTER_COMPONENT(game::Snake_EscapePoints, "Snake_EscapePoints");
ENG_REGISTER_COMPONENT(game::EscapeChecker, "EscapeChecker");
ENG_REGISTER_COMPONENT(game::ParticlePlay, "ParticlePlay");
ENG_REGISTER_COMPONENT(game::BonusController, "BonusController");
ENG_REGISTER_COMPONENT(game::CustomSmoothCameraFollow, "CustomSmoothCameraFollow");
ENG_REGISTER_COMPONENT(game::PlayerController, "PlayerController");
ENG_REGISTER_COMPONENT(game::Snake_Movement, "Snake_Movement");
ENG_REGISTER_COMPONENT(game::Rope_First_Segment, "Rope_First_Segment");
ENG_REGISTER_COMPONENT(game::SegmentRope, "SegmentRope");
ENG_REGISTER_COMPONENT(game::Player_RopeController, "Player_RopeController");
ENG_REGISTER_COMPONENT(game::SnakeSystem, "SnakeSystem");
ENG_REGISTER_COMPONENT(game::GameManager, "GameManager");
ENG_REGISTER_COMPONENT(game::ResetGameProgress, "ResetGameProgress");
