/*
 * Steers a physics rope as a snake and keeps a head model on its smoothed path. Solver events
 * record which particles touch a surface and along which normal; OnFrame then pushes those
 * particles along the surface and sets the head particle's velocity from the joystick. The contact
 * arrays are indexed by a particle's place in the rope, so a change of rope length has to go
 * through reCalculateLength, which sizes them again. ExdentTail requests such changes, and
 * RopePlayerAttacher only reads the smoothed path in the late frame.
 */
#include "gameplay/rope_snake.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"

namespace game {

namespace {
// Compared with a squared length, so it stands for a joystick deflection of 0.00001.
constexpr float kDirectionEpsilonSqr = 1e-10f;
constexpr float kNormaliseEpsilon = 0.00001f;
// A summed normal counts as a surface unless n·n is below the smallest
// positive float (a denormal): only a normal that is exactly zero, or whose
// square underflows to zero, leaves the push unprojected.
constexpr float kSmallestPositiveFloat = std::numeric_limits<float>::denorm_min();
}  // namespace

// ---- PlayerRopeBodyController ----------------------------------------------

void PlayerRopeBodyController::OnReady() {
    // The order matters: solver is read from rope, the arrays need the rope's particle count, and
    // Subscribe needs solver. With no rope the arrays stay empty and nothing is subscribed.
    rope.Reset(GetComponent<eng::Rope>());
    crsr.Reset(GetComponent<eng::RopeCursor>());
    uiManager.Reset(eng::Object::FindObjectOfType<UIManager>());
    solver.Reset(rope ? rope->solver() : nullptr);
    if (confetti) confetti->SetActive(false);
    const std::size_t count = rope ? static_cast<std::size_t>(rope->activeParticleCount()) : 0;
    traction.assign(count, 0.0f);
    surfaceNormal.assign(count, eng::Vector3::Zero());
    if (!rope) eng::Log::Warning("PlayerRopeBodyController: no Rope on this object; the snake cannot move", this);
    else if (!solver)
        eng::Log::Warning("PlayerRopeBodyController: the rope has no solver; the snake cannot move", this);
    if (!uiManager)
        eng::Log::Warning("PlayerRopeBodyController: the scene has no UIManager; the snake is never steered", this);
    Subscribe();
}

void PlayerRopeBodyController::Subscribe() {
    if (!solver) return;
    // Remembers where the tokens came from, so Unsubscribe removes them from that solver even if
    // the public solver field has since been pointed elsewhere.
    subscribedSolver_ = solver;
    beginStepToken_ = solver->onBeginStep.Add([this](eng::RopeSolver& s, float dt) { ResetSurfaceInfo(s, dt); });
    collisionToken_ = solver->onCollision.Add(
        [this](eng::RopeSolver& s, const std::vector<eng::RopeContact>& c) { AnalyzeContacts(s, c); });
    particleCollisionToken_ = solver->onParticleCollision.Add(
        [this](eng::RopeSolver& s, const std::vector<eng::RopeContact>& c) { AnalyzeContacts(s, c); });
}

void PlayerRopeBodyController::Unsubscribe() {
    if (eng::RopeSolver* s = subscribedSolver_.get()) {
        s->onBeginStep.Remove(beginStepToken_);
        s->onCollision.Remove(collisionToken_);
        s->onParticleCollision.Remove(particleCollisionToken_);
    }
    // Clearing the reference and tokens makes a second call do nothing.
    subscribedSolver_ = nullptr;
    beginStepToken_ = collisionToken_ = particleCollisionToken_ = 0;
}

// Runs as each solver step begins. Without it, old contacts would keep their traction and the
// normals would add up from step to step.
void PlayerRopeBodyController::ResetSurfaceInfo(eng::RopeSolver&, float) {
    std::fill(traction.begin(), traction.end(), 0.0f);
    std::fill(surfaceNormal.begin(), surfaceNormal.end(), eng::Vector3::Zero());
}

void PlayerRopeBodyController::AnalyzeContacts(eng::RopeSolver& sender, const std::vector<eng::RopeContact>& contacts) {
    const std::vector<int>& simplices = sender.simplices();
    for (const eng::RopeContact& contact : contacts) {
        // Written as a negated less-than so that a NaN distance is skipped too; negative distances
        // count as touching.
        if (!(contact.distance < kContactDistance)) continue;
        if (contact.bodyA < 0 || contact.bodyA >= static_cast<int>(simplices.size())) continue;
        // Two lookups lead to the array slot: bodyA selects an entry in simplices, which gives the
        // solver's particle, and particleToActor turns that into the place within the rope.
        const int particle = simplices[static_cast<std::size_t>(contact.bodyA)];
        const int k = sender.particleToActor(particle).indexInActor;
        // A particle the arrays do not cover (another actor's) is left out.
        if (k < 0 || k >= static_cast<int>(traction.size())) continue;
        // Traction stays 1 however many contacts a particle has, while normals are summed without
        // normalising: (0,1,0) and (1,0,0) give (1,1,0).
        traction[static_cast<std::size_t>(k)] = 1.0f;
        surfaceNormal[static_cast<std::size_t>(k)] +=
            eng::Vector3{contact.normal.x, contact.normal.y, contact.normal.z};
    }
}

void PlayerRopeBodyController::OnFrame() {
    if (!uiManager || uiManager->gameStatus != enGameStatus::InPlay || isDead) return;
    eng::RopeSolver* s = solver.get();
    eng::Rope* r = rope.get();
    // The solver indices are only meaningful for the solver the rope is in now, so a rope that has
    // moved to another one is left alone.
    if (!s || !r || r->solver() != s) return;
    const std::vector<int>& indices = r->solverIndices();
    if (indices.empty()) return;
    std::vector<eng::Vector4>& positions = s->positions();
    std::vector<eng::Vector4>& velocities = s->velocities();
    const float dt = eng::Time::deltaTime();

    const eng::Vector2 direction = playerJoystick ? playerJoystick->Direction() : eng::Vector2::Zero();
    if (!(direction.sqrMagnitude() < kDirectionEpsilonSqr)) {
        // The smaller size bounds the loop, as the rope may hold more particles than the arrays
        // were last sized for. It starts at 1 because the head has no particle ahead of it.
        const std::size_t count = std::min(indices.size(), traction.size());
        for (std::size_t i = 1; i < count; ++i) {
            const auto j = static_cast<std::size_t>(indices[i - 1]);
            const auto k = static_cast<std::size_t>(indices[i]);
            const eng::Vector4& pj = positions[j];
            const eng::Vector4& pk = positions[k];
            eng::Vector3 d{pj.x - pk.x, pj.y - pk.y, pj.z - pk.z};
            const eng::Vector3& n = surfaceNormal[i];
            const float nn = eng::Vector3::Dot(n, n);
            // Removes the part of d that points into or off the surface. Dividing by n·n allows
            // for a normal that is not of unit length: d = (3,-1,0) and n = (0,2,0) give -2/4, so
            // d becomes (3,0,0) and then (1,0,0) once normalised.
            if (nn >= kSmallestPositiveFloat) d = d - n * (eng::Vector3::Dot(d, n) / nn);
            const float length = d.magnitude();
            d = length > kNormaliseEpsilon ? d / length : eng::Vector3::Zero();
            const eng::Vector3 push = d * traction[i] * slitherSpeed * dt;
            // Added to the velocity the solver left. With traction 1, slitherSpeed 10 and a 0.02 s
            // frame, the push is 0.2 along d; an untouched particle has traction 0 and gets none.
            velocities[k].x += push.x;
            velocities[k].y += push.y;
            velocities[k].z += push.z;
        }
    }

    const float h = playerJoystick ? playerJoystick->Horizontal() : 0.0f;
    const float v = playerJoystick ? playerJoystick->Vertical() : 0.0f;
    eng::Vector4& head = velocities[static_cast<std::size_t>(indices[0])];
    // Assigned, not added, so a released stick stops the head and earlier vertical speed is lost.
    // The Space lift therefore has to come after this line.
    head = eng::Vector4{h * dt * headSpeed * 5.0f, 0.0f, v * dt * headSpeed * 5.0f, 0.0f};
    if (eng::Input::GetKey(eng::KeyCode::Space)) head.y += dt * upSpeed;
}

void PlayerRopeBodyController::reCalculateLength(float lengthtoAdd) {
    crsr.Reset(GetComponent<eng::RopeCursor>());
    // The length changes before SetValues, which reads the new particle count. A rest length of 4
    // with 0.5 added becomes 4.5.
    if (crsr && rope) crsr->ChangeLength(rope->restLength() + lengthtoAdd);
    SetValues();
}

void PlayerRopeBodyController::SetValues() {
    const std::size_t count = rope ? static_cast<std::size_t>(rope->activeParticleCount()) : 0;
    traction.assign(count, 0.0f);
    surfaceNormal.assign(count, eng::Vector3::Zero());
    // Removing the old handlers first keeps each event from calling this object twice.
    Unsubscribe();
    Subscribe();
}

void PlayerRopeBodyController::PlayConfetti() {
    if (!confetti) return;
    // OnReady switched the object off, so it is switched on before the copy is taken from it.
    confetti->SetActive(true);
    ParticlePlay_System().playParticleAtPlace(confettiPoint.get(), confetti.get());
}

void PlayerRopeBodyController::KillPlayer() {
    if (uiManager) uiManager->gameStatus = enGameStatus::Poisoned;
}

// The handlers capture this, so they must be gone from the solver before the component is.
void PlayerRopeBodyController::OnTeardown() { Unsubscribe(); }

// ---- ExdentTail ------------------------------------------------------------

void ExdentTail::OnReady() { curs.Reset(GetComponent<PlayerRopeBodyController>()); }

void ExdentTail::HumanAddTail() {
    if (curs) curs->reCalculateLength(humanAddTail);
}

void ExdentTail::BonusAddTail() {
    if (curs) curs->reCalculateLength(bonusAddTail);
}

void ExdentTail::OnFrame() {
    if (eng::Input::GetKey(eng::KeyCode::O)) BonusAddTail();
}

// ---- RopePlayerAttacher ----------------------------------------------------

void RopePlayerAttacher::OnLateFrame() {
    eng::RopePathSmoother* smoother = generator.get();
    if (!smoother) return;
    const eng::RopeFrame frame = smoother->GetSectionAt(m);
    const eng::Transform& space = smoother->transform();
    // The frame is in the smoother's local space. The offset is added after the conversion to
    // world space, so turning the rope does not turn the offset.
    transform().SetPosition(space.TransformPoint(frame.position) + eng::Vector3{xOffset, yOffset, zOffset});
    const eng::Quaternion r = space.rotation() * eng::Quaternion::LookRotation(-frame.tangent, frame.normal);
    // The roll about the view axis is dropped; the rest is kept as a rotation.
    transform().SetRotation(eng::Quaternion::Normalize(eng::Quaternion(r.x, r.y, 0.0f, r.w)));
}

}  // namespace game
