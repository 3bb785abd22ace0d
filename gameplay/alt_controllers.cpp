/*
 * Moves chains of parts and a rope from player input, and holds the rotation and point blending
 * they need. Both snake controllers build a list of parts when they become ready, then each frame
 * move the first part and let Trail draw the others after it, front to back. The rope works
 * differently: its controller pushes the first segment, and a late-frame pass pulls the rest
 * within reach. Game status, held by the UI manager, decides whether PlayerController moves at
 * all.
 */
#include "gameplay/alt_controllers.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "foundation/text.h"
#include "gameplay/public_enums.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"

namespace game {

namespace {
// Compared with squared lengths, so it stands for a stick deflection of about 0.00001; below that
// there is no usable direction to look along.
constexpr float kDirectionEpsilonSqr = 1e-10f;
constexpr float kRadToDeg = 57.29578f;
// The dot of two unit quaternions is the cosine of half the angle between them, so this treats
// rotations closer than about 0.16 degrees as equal.
constexpr float kSameRotationDot = 0.999999f;
constexpr float kMaxTrailShare = 0.5f;

// Moves every part after the first towards the one ahead of it: by the share
// t (at most half) of the way to (x and z of the part ahead, y of the first
// part), turning likewise towards the part ahead's rotation.
template <class Share>
void Trail(std::vector<eng::Ref<eng::Transform>>& parts, float& dist, eng::Ref<eng::Transform>& cur,
           eng::Ref<eng::Transform>& prev, Share share) {
    if (parts.empty() || !parts[0]) return;
    const float leadY = parts[0]->position().y;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        cur = parts[i];
        // The part ahead has already moved in this pass, so the lead's motion reaches the whole
        // chain within one frame. The references and dist belong to the caller and keep the last
        // pair's values afterwards.
        prev = parts[i - 1];
        // An empty entry skips two parts: itself, and the one behind it, which has nothing to
        // follow.
        if (!cur || !prev) continue;
        const eng::Vector3 ahead = prev->position();
        dist = eng::Vector3::Distance(ahead, cur->position());
        const float t = std::min(share(dist), kMaxTrailShare);
        // SlerpPoint treats positions as vectors from the world origin, so a part travels on an
        // arc about that origin, not on a straight line.
        cur->SetPosition(SlerpPoint(cur->position(), eng::Vector3{ahead.x, leadY, ahead.z}, t));
        cur->SetRotation(eng::Quaternion::Slerp(cur->rotation(), prev->rotation(), t));
    }
}
}  // namespace

float RotationAngle(const eng::Quaternion& a, const eng::Quaternion& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // keeps a rounding excess from turning acos into NaN.
    const float dot = std::min(std::fabs(eng::Quaternion::Dot(a, b)), 1.0f);
    return dot > kSameRotationDot ? 0.0f : std::acos(dot) * 2.0f * kRadToDeg;
}

eng::Quaternion RotateTowardsLimited(const eng::Quaternion& from, const eng::Quaternion& to, float maxDegrees) {
    const float angle = RotationAngle(from, to);
    // Also keeps the division below away from zero. With 90 degrees to go and 9 allowed, the share
    // is 0.1; with 180 allowed it is cut to 1, so the turn never overshoots.
    if (angle == 0.0f) return to;
    return eng::Quaternion::SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

// Turns the direction along the arc and blends the length separately and linearly. From (2, 0, 0)
// to (0, 0, 4) at t = 0.5 the length is 3 and the direction lies halfway, giving about (2.12, 0,
// 2.12).
eng::Vector3 SlerpPoint(const eng::Vector3& a, const eng::Vector3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float la = a.magnitude();
    const float lb = b.magnitude();
    // A vector of almost no length has no direction to turn, and dividing by its length would blow
    // up.
    if (la < 1e-6f || lb < 1e-6f) return eng::Vector3::LerpUnclamped(a, b, t);
    const eng::Vector3 da = a / la;
    const eng::Vector3 db = b / lb;
    const float dot = std::clamp(eng::Vector3::Dot(da, db), -1.0f, 1.0f);
    const float theta = std::acos(dot);
    const float length = la + (lb - la) * t;
    // For nearly parallel directions sin(theta) is close to zero and the weights further down
    // would divide by it; a normalized straight blend is as good here.
    if (theta < 1e-5f) return eng::Vector3::LerpUnclamped(da, db, t).normalized() * length;
    eng::Vector3 direction;
    if (std::fabs(3.14159265f - theta) < 1e-4f) {
        // Opposite directions: turn about any axis perpendicular to a.
        eng::Vector3 axis = eng::Vector3::Cross(da, eng::Vector3::Up());
        // If a itself points up or down, the cross product with Up vanishes, so Right supplies the
        // axis.
        if (axis.sqrMagnitude() < 1e-6f) axis = eng::Vector3::Cross(da, eng::Vector3::Right());
        direction = eng::Quaternion::AngleAxis(theta * t * kRadToDeg, axis.normalized()) * da;
    } else {
        const float s = std::sin(theta);
        direction = da * (std::sin((1.0f - t) * theta) / s) + db * (std::sin(t * theta) / s);
    }
    return direction * length;
}

// ---- PlayerController ------------------------------------------------------

void PlayerController::OnReady() {
    uiManager.Reset(eng::Object::FindObjectOfType<UIManager>());
    if (Confetti) Confetti->SetActive(false);
    CanMove = true;
    for (int i = 0; i < beginSize - 1; ++i) AddTail();
}

// Places the copy on the last part, or on this object while the list is empty; it separates once
// the part ahead moves on. Returns null, with the list unchanged, if there is no template or no
// copy was made.
eng::Transform* PlayerController::AppendPart() {
    if (!TailTemplate) return nullptr;
    eng::Transform* last = TailParts.empty() ? nullptr : TailParts.back().get();
    eng::Transform& from = last ? *last : transform();
    eng::SceneObject* copy = eng::Instantiate(*TailTemplate, from.position(), from.rotation(), &transform());
    if (!copy) return nullptr;
    TailParts.emplace_back(&copy->transform());
    return &copy->transform();
}

void PlayerController::AddTail() {
    // Counted before appending, because the old size is the new part's index: its parity
    // alternates the two skins, so with 3 parts present the new one takes material 1.
    const std::size_t before = TailParts.size();
    eng::Transform* part = AppendPart();
    if (!part) return;
    const std::size_t slot = before % 2;
    if (slot < skinMaterials.size() && skinMaterials[slot]) {
        if (auto* renderer = part->sceneObject().GetComponentInChildren<eng::MeshRenderer>())
            renderer->SetMaterial(skinMaterials[slot].get());
    }
}

void PlayerController::AddTail(int count, const std::string& tag) {
    if (tag == TagText(enTagNames::Human) && uiManager) {
        uiManager->Increase_EatCount();
        if (uiManager->gameStatus == enGameStatus::Finished && Confetti) {
            Confetti->SetActive(true);
            ParticlePlay_System().playParticleAtPlace(&Confetti->transform(), Confetti.get());
        }
    }
    // A count of zero or less adds nothing, but the pulse still runs.
    for (int i = 0; i < count; ++i) AddTail();
    ScalingSystem();
}

void PlayerController::ScalingSystem() { StartRoutine(ScaleUnScale()); }

// Pulses the parts one after another, so 5 parts at an eatTimeOut of 0.1 take about half a second.
eng::Routine PlayerController::ScaleUnScale() {
    // The list may grow meanwhile: its length is read before each part.
    for (std::size_t i = 0; i < TailParts.size(); ++i) {
        // Held as a copy, since the list may reallocate during the wait; the part is tested again
        // afterwards because it may have gone by then.
        eng::Ref<eng::Transform> part = TailParts[i];
        if (part) eng::PunchScale(*part, eng::Vector3::One(), eatTimeOut, 0, 0.0f);
        co_await eng::WaitSeconds{eatTimeOut};
        if (part) part->SetLocalScale(eng::Vector3::One());
    }
}

void PlayerController::RemoveTail() { AppendPart(); }

void PlayerController::KillPlayer() {
    if (matPlayerHead && !deadSkinColors.empty()) {
        if (eng::Material* material = matPlayerHead->material()) eng::TweenColor(*material, deadSkinColors[0], 0.5f);
    }
    for (std::size_t i = 0; i < TailParts.size(); ++i) {
        // Uses the same parity as AddTail, so each dead colour lands on the matching skin.
        const std::size_t slot = i % 2;
        if (!TailParts[i] || slot >= deadSkinColors.size()) continue;
        auto* renderer = TailParts[i]->sceneObject().GetComponentInChildren<eng::MeshRenderer>();
        if (!renderer) continue;
        if (eng::Material* material = renderer->material()) eng::TweenColor(*material, deadSkinColors[slot], 0.5f);
    }
    // TailingSystem runs only while the status is InPlay, so this also stops the movement.
    if (uiManager) uiManager->gameStatus = enGameStatus::Poisoned;
}

void PlayerController::OnFrame() { TailingSystem(); }

void PlayerController::TailingSystem() {
    if (!uiManager || uiManager->gameStatus != enGameStatus::InPlay || !moveJoystick || TailParts.empty() || !CanMove ||
        IsPlayerDead)
        return;
    eng::Transform* lead = TailParts[0].get();
    if (!lead) return;
    const eng::Vector3 direction{moveJoystick->Horizontal(), 0.0f, moveJoystick->Vertical()};
    // The stick's deflection is not normalized, so half a push gives half the speed.
    lead->SetPosition(lead->position() + direction * speed * eng::Time::smoothDeltaTime());
    // Leaving before Trail when the stick is at rest keeps the tail spread out instead of bunching
    // up at the lead.
    if (direction.sqrMagnitude() < kDirectionEpsilonSqr) return;

    const float dt = eng::Time::deltaTime();
    if (snakeHeadObj) {
        const eng::Quaternion q = eng::Quaternion::LookRotation(direction, eng::Vector3::Up());
        // Keeping only y and w leaves the turn about the vertical axis; the result must be
        // normalized again to be a rotation.
        const eng::Quaternion target = eng::Quaternion::Normalize(eng::Quaternion(0.0f, q.y, 0.0f, q.w));
        eng::Transform& head = snakeHeadObj->transform();
        const eng::Quaternion turned = RotateTowardsLimited(head.rotation(), target, rotationSpeed * dt);
        head.SetRotation(eng::Quaternion::Normalize(eng::Quaternion(turned.x, turned.y, 0.0f, turned.w)));
    }
    // The share grows with the gap, so stretched parts catch up faster. With dt 0.02, d 0.5,
    // mindistance 0.25 and speed 5 it is 0.2; at dt 0.1 it would be 1 and Trail cuts it to 0.5.
    Trail(TailParts, dist, curBodyPart, prevBodypart, [&](float d) { return dt * d / mindistance * speed; });
}

void PlayerController::OnContactBegin(const eng::Collision& collision) {
    if (HasTag(collision.sceneObject.get(), enTagNames::Enviroment)) CanMove = false;
}

void PlayerController::OnContactEnd(const eng::Collision&) { CanMove = true; }

// ---- Snake_Movement --------------------------------------------------------

void Snake_Movement::OnReady() {
    for (int i = 0; i < beginsize - 1; ++i) AddBody();
}

void Snake_Movement::AddBody() {
    if (!bodyPartTemplate) return;
    eng::Transform* last = Body.empty() ? nullptr : Body.back().get();
    eng::Transform& from = last ? *last : transform();
    if (eng::SceneObject* copy = eng::Instantiate(*bodyPartTemplate, from.position(), from.rotation(), &transform()))
        Body.emplace_back(&copy->transform());
}

void Snake_Movement::OnFrame() {
    Move();
    if (eng::Input::GetKey(eng::KeyCode::Q)) AddBody();
}

void Snake_Movement::Move() {
    if (Body.empty() || !Body[0]) return;
    float s = speed;
    if (eng::Input::GetKey(eng::KeyCode::W)) s *= 2.0f;
    eng::Transform& lead = *Body[0];
    // The step uses the heading from before this frame's turn, so steering shows in the path from
    // the next frame on.
    lead.SetPosition(lead.position() + lead.forward() * s * eng::Time::smoothDeltaTime());
    const float dt = eng::Time::deltaTime();
    const float h = eng::Input::GetAxis("Horizontal");
    if (h != 0.0f) lead.Rotate(eng::Vector3{0.0f, rotationspeed * dt * h, 0.0f}, eng::Space::Self);
    // Uses s, not speed, so the body also hurries while W doubles the lead's pace.
    Trail(Body, dist, curBodyPart, prevBodypart, [&](float d) { return s * (dt * d / mindistance); });
}

// ---- SegmentRope -----------------------------------------------------------

void SegmentRope::OnReady() {
    segments_.clear();
    // The direction is local to this object and is rotated into world space. Normalizing it makes
    // segmentLength alone set the spacing: at 0.5, segment 3 starts 1.5 from the origin of the
    // rope.
    const eng::Vector3 step = transform().rotation() * direction.normalized() * segmentLength;
    for (int i = 0; i < segmentCount; ++i) {
        const eng::Vector3 at = transform().position() + step * static_cast<float>(i);
        eng::SceneObject* segment = nullptr;
        if (segmentTemplate) {
            segment = eng::Instantiate(*segmentTemplate, at, transform().rotation(), &transform());
        } else {
            segment = eng::SceneObject::Create("Segment " + std::to_string(i), &transform());
            if (segment) segment->transform().SetPositionAndRotation(at, transform().rotation());
        }
        if (!segment) continue;
        // Marks the first segment actually created, which Player_RopeController finds by this
        // component.
        if (segments_.empty()) segment->AddComponent<Rope_First_Segment>();
        segments_.emplace_back(&segment->transform());
    }
}

eng::SceneObject* SegmentRope::movableSegment() const {
    return segments_.empty() || !segments_.front() ? nullptr : &segments_.front()->sceneObject();
}

// Runs from front to back so that each segment is measured against a neighbour already corrected.
// It only shortens: a gap of 0.8 with segmentLength 0.5 is scaled by 0.625, while a slack gap is
// left alone.
void SegmentRope::OnLateFrame() {
    for (std::size_t i = 1; i < segments_.size(); ++i) {
        eng::Transform* ahead = segments_[i - 1].get();
        eng::Transform* segment = segments_[i].get();
        if (!ahead || !segment) continue;
        const eng::Vector3 gap = segment->position() - ahead->position();
        const float length = gap.magnitude();
        if (length > segmentLength && length > 0.0f)
            segment->SetPosition(ahead->position() + gap * (segmentLength / length));
    }
}

// ---- Player_RopeController -------------------------------------------------

void Player_RopeController::OnReady() {
    ropeBuilder.Reset(GetComponent<SegmentRope>());
    moveJoystick.Reset(eng::Object::FindObjectOfType<eng::Joystick>());
    // Only logged; without a joystick OnFrame goes on with a zero direction, so the rope is not
    // pushed.
    if (!moveJoystick) eng::Log::Error(" JoyStick Bulunamadı");
}

void Player_RopeController::OnFrame() {
    auto* first = eng::Object::FindObjectOfType<Rope_First_Segment>();
    eng::SceneObject* movable = ropeBuilder ? ropeBuilder->movableSegment() : nullptr;
    if (headObj && movable) headObj->transform().SetPosition(movable->transform().position() + offSetVector);
    const eng::Vector3 direction =
        moveJoystick ? eng::Vector3{moveJoystick->Horizontal(), 0.0f, moveJoystick->Vertical()} : eng::Vector3::Zero();
    const float dt = eng::Time::deltaTime();
    if (first) first->transform().SetPosition(first->transform().position() + direction * dt * moveSpeed);
    // With no input the head keeps its last facing.
    if (headObj && !(direction.sqrMagnitude() < kDirectionEpsilonSqr)) {
        eng::Transform& head = headObj->transform();
        const eng::Quaternion target = eng::Quaternion::LookRotation(direction, eng::Vector3::Up());
        head.SetRotation(RotateTowardsLimited(head.rotation(), target, rotationSpeed * dt));
    }
}

// ---- SnakeSystem -----------------------------------------------------------

void SnakeSystem::OnFrame() {
    if (!headGameObj) return;
    const eng::Vector3 headPosition = headGameObj->transform().position();
    std::ostringstream position;
    position << headPosition;
    eng::Log::Error("YilanHead Position" + tev::ToText(rope) + " Head Pos: " + position.str());
    frontVector.z += frontOffset;
    // Only the position follows the head; this object's rotation is left as it is.
    transform().SetPosition(headPosition + frontVector);
}

}  // namespace game
