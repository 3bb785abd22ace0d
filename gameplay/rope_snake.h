// The player's snake: a physics rope steered by the joystick, grown by eating,
// with a head model riding on the rope's smoothed path.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"
#include "engine/rope/rope.h"
#include "engine/ui/joystick.h"

namespace game {

class UIManager;

// On the rope's object, which also carries the Rope and its RopeCursor; the
// rope must be the only actor of its solver. Drives the head particle from
// the joystick and makes every body particle that touches a surface crawl
// towards the particle ahead of it along that surface.
class PlayerRopeBodyController : public eng::Component {
public:
    // ---- editor settings ----
    eng::Ref<eng::Joystick> playerJoystick;
    eng::Ref<eng::SceneObject> confetti;
    eng::Ref<eng::Transform> confettiPoint;
    float headSpeed = 20.0f;
    // Set by the head's poison contact; while true the snake is not steered.
    bool isDead = false;
    float upSpeed = 40.0f;
    float slitherSpeed = 10.0f;

    // ---- state ----
    eng::Ref<eng::RopeCursor> crsr;
    eng::Ref<eng::Rope> rope;
    eng::Ref<eng::RopeSolver> solver;
    // Per rope particle (0 is the head end): 1 when it touched a surface in
    // the current solver step, and the sum of its contact normals.
    std::vector<float> traction;
    std::vector<eng::Vector3> surfaceNormal;
    eng::Ref<UIManager> uiManager;

    // Contacts closer than this count as touching.
    static constexpr float kContactDistance = 0.005f;

    static void Bind(eng::TypeBinder<PlayerRopeBodyController>& b);

    // Shows the confetti object and plays a copy of it at confettiPoint.
    void PlayConfetti();
    // Lengthens (or shortens) the rope by `lengthtoAdd` and re-sizes the
    // contact arrays to the new particle count.
    void reCalculateLength(float lengthtoAdd);
    // Sets the status to Poisoned.
    void KillPlayer();

    void OnReady() override;
    void OnFrame() override;
    void OnTeardown() override;
    std::string TypeName() const override { return "game::PlayerRopeBodyController"; }

private:
    void ResetSurfaceInfo(eng::RopeSolver& sender, float stepTime);
    void AnalyzeContacts(eng::RopeSolver& sender, const std::vector<eng::RopeContact>& contacts);
    void SetValues();
    void Subscribe();
    void Unsubscribe();

    eng::EventToken beginStepToken_ = 0;
    eng::EventToken collisionToken_ = 0;
    eng::EventToken particleCollisionToken_ = 0;
    eng::Ref<eng::RopeSolver> subscribedSolver_;
};

// Grows the rope: on the controller's object.
class ExdentTail : public eng::Component {
public:
    using RequiredComponents = eng::Requires<PlayerRopeBodyController>;

    eng::Ref<PlayerRopeBodyController> curs;
    // Length added per bonus and per eaten human.
    float bonusAddTail = 0.0f;
    float humanAddTail = 0.0f;

    static void Bind(eng::TypeBinder<ExdentTail>& b);

    void HumanAddTail();
    void BonusAddTail();

    void OnReady() override;
    // Adds a bonus length in every frame in which the key O is held.
    void OnFrame() override;
    std::string TypeName() const override { return "game::ExdentTail"; }
};

// On the head model: places it on the rope's smoothed path after each frame.
class RopePlayerAttacher : public eng::Component {
public:
    // Offset from the path point, on the world axes.
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float zOffset = 0.0f;
    eng::Ref<eng::RopePathSmoother> generator;
    // Position along the smoothed path: 0 its start (the head end), 1 its end.
    float m = 0.0f;

    static void Bind(eng::TypeBinder<RopePlayerAttacher>& b);

    void OnLateFrame() override;
    std::string TypeName() const override { return "game::RopePlayerAttacher"; }
};

// Marks the rope solver's object.
class RopeCollisionDetection : public eng::Component {
public:
    using RequiredComponents = eng::Requires<eng::RopeSolver>;

    eng::Ref<eng::RopeSolver> solver;  // nothing sets it

    static void Bind(eng::TypeBinder<RopeCollisionDetection>& b);

    void OnCreated() override {}
    void OnBecameActive() override {}
    void OnBecameInactive() override {}
    std::string TypeName() const override { return "game::RopeCollisionDetection"; }
};

}  // namespace game
