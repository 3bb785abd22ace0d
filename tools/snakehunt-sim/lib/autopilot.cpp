#include "tools/snakehunt-sim/lib/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/nav/navmesh.h"
#include "engine/nav/navmesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"
#include "levelflow/end_views.h"

namespace sim {
namespace {

// Game time between two taps on a start view that has not reacted yet.
constexpr double kTapInterval = 0.5;
// Game time between two clicks on a button that brought no record.
constexpr double kClickInterval = 1.0;
// Game time after the end of a level from which a button that cannot be
// pressed (or does nothing) is invoked directly.
constexpr double kInvokeAfter = 5.0;
// Avoidance: surface gaps (beyond the head's radius) under which the
// autopilot bends away, and how hard.
constexpr float kPoisonRange = 1.1f;
constexpr float kPoisonPush = 2.0f;
constexpr float kWallRange = 0.5f;
constexpr float kWallPush = 1.0f;
// Path corners nearer than this to the head are passed.
constexpr float kCornerReached = 0.35f;

// The end views keep their buttons to themselves (protected accessors); the
// autopilot presses them as a player would, so it reads them the way a
// derived view could.
struct EndViewButtons : tuk::TukEndLevelViewBase {
    static eng::Button* Next(const tuk::TukEndLevelViewBase& view) { return (view.*(&EndViewButtons::NextButton))(); }
    static eng::Button* Restart(const tuk::TukEndLevelViewBase& view) {
        return (view.*(&EndViewButtons::RestartButton))();
    }
};

eng::Vector2 Flat(const eng::Vector3& v) { return {v.x, v.z}; }

eng::Vector2 SafeNormalized(const eng::Vector2& v) {
    const float m = v.magnitude();
    return m > 1e-5f ? eng::Vector2{v.x / m, v.y / m} : eng::Vector2{0, 0};
}

bool IsUnder(const eng::SceneObject* object, const eng::SceneObject& root) {
    return object && object->transform().IsChildOf(root.transform());
}

// The view of type T on an active object, or null.
template <class T>
T* ShownView() {
    for (T* view : eng::Object::FindObjectsOfType<T>()) {
        if (view->sceneObject().activeInHierarchy()) return view;
    }
    return nullptr;
}

// The head's collision radius (its collider's horizontal half size).
float HeadRadius(const game::Snake_Head& head) {
    if (const auto* collider = head.GetComponent<eng::Collider>()) return collider->bounds().extents.x;
    return 0.35f;
}

}  // namespace

Autopilot::Autopilot(const LevelWatch& watch, Goal goal) : watch_(watch), goal_(goal) {}

void Autopilot::Poll(eng::InputFeed& feed) {
    if (goal_ == Goal::None) return;
    if (tapDown_) {
        feed.TouchUp(kTapFinger, tapPoint_);
        tapDown_ = false;
    }
    game::UIManager* hud = LevelWatch::FindHud();
    if (!watch_.inLevel() || !hud) {
        Release(feed);
        return;
    }
    if (watch_.ended()) {
        Release(feed);
        if (followUp_) FollowUp(feed);
        return;
    }
    followUpSince_ = -1;
    if (hud->gameStatus == game::enGameStatus::TabToStart) {
        StartLevel(feed);
    } else if (hud->gameStatus == game::enGameStatus::InPlay) {
        Steer(feed);
    } else {
        Release(feed);
    }
}

void Autopilot::Release(eng::InputFeed& feed) {
    if (stickDown_) feed.TouchUp(kStickFinger, stickPoint_);
    stickDown_ = false;
    lastDirection_ = {0, 0};
}

void Autopilot::StartLevel(eng::InputFeed& feed) {
    Release(feed);
    const double now = eng::Time::time();
    if (now - lastTapAt_ < kTapInterval) return;
    lastTapAt_ = now;
    tapPoint_ = {eng::Screen::width() * 0.5f, eng::Screen::height() * 0.6f};
    feed.TouchDown(kTapFinger, tapPoint_);
    tapDown_ = true;
}

void Autopilot::Steer(eng::InputFeed& feed) {
    game::UIManager* hud = LevelWatch::FindHud();
    eng::Joystick* stick = hud ? hud->joyStick.get() : nullptr;
    const auto* head = eng::Object::FindObjectOfType<game::Snake_Head>();
    if (!stick || !head || !stick->isActiveAndEnabled()) {
        Release(feed);
        return;
    }
    const auto* rect = stick->GetComponent<eng::UiRect>();
    const eng::Rect area = rect->screenRect();
    const eng::Vector2 centre = area.center();
    if (!stickDown_) {
        // Wait until nothing (the start view fading out) covers the stick.
        const auto hit = eng::UiPointer::Raycast(centre);
        if (!hit || !IsUnder(hit->object, stick->sceneObject())) return;
        feed.TouchDown(kStickFinger, centre);
        stickDown_ = true;
        stickPoint_ = centre;
        return;
    }
    const eng::Vector2 dir = SteerFrom(head->transform().position(), goal_ != Goal::Poison);
    lastDirection_ = dir;
    const float reach = 0.5f * std::min(area.width, area.height) * stick->handleRange();
    stickPoint_ = {centre.x + dir.x * reach, centre.y + dir.y * reach};
    feed.TouchMove(kStickFinger, stickPoint_);
}

eng::Vector2 Autopilot::SteerFrom(const eng::Vector3& head, bool avoidPoison) const {
    // The goal: the nearest live human (or poison).
    eng::Vector3 target;
    eng::Vector3 targetVelocity;
    float best = std::numeric_limits<float>::infinity();
    if (goal_ == Goal::Poison) {
        for (eng::SceneObject* poison : eng::SceneObject::FindAllWithTag("Poison")) {
            const float d = eng::Vector3::Distance(poison->transform().position(), head);
            if (d < best) best = d, target = poison->transform().position();
        }
    } else {
        for (game::Human_AI* human : eng::Object::FindObjectsOfType<game::Human_AI>()) {
            if (human->IsDead || human->sceneObject().destroyRequested()) continue;
            const eng::Vector3 p = human->transform().position();
            const float d = eng::Vector3::Distance(p, head);
            if (d < best) {
                best = d;
                target = p;
                const auto* agent = human->GetComponent<eng::NavMeshAgent>();
                targetVelocity = agent ? agent->velocity() : eng::Vector3();
            }
        }
    }
    if (!std::isfinite(best)) return {0, 0};

    // Aim where a fleeing human will be when the head gets there.
    float speed = 2.5f;
    if (const auto* snake = eng::Object::FindObjectOfType<game::PlayerRopeBodyController>())
        speed = std::max(0.5f, snake->headSpeed * 5.0f * eng::Time::deltaTime());
    const float lead = std::min(best / speed, 1.0f);
    const eng::Vector3 aim = target + targetVelocity * lead;

    // Along the navigation mesh's path, which goes round walls and poison.
    eng::Vector3 waypoint = aim;
    eng::NavMeshPath path;
    if (eng::NavMesh::CalculatePath(head, aim, eng::NavMesh::AllAreas, path) && path.corners.size() >= 2) {
        waypoint = path.corners.back();
        for (std::size_t i = 1; i < path.corners.size(); ++i) {
            if (eng::Vector2::Distance(Flat(path.corners[i]), Flat(head)) > kCornerReached) {
                waypoint = path.corners[i];
                break;
            }
        }
    }
    eng::Vector2 dir = SafeNormalized(Flat(waypoint) - Flat(head));
    if (dir.magnitude() == 0.0f) dir = SafeNormalized(Flat(aim) - Flat(head));

    // Bend away from what is close: poison (unless it is the goal) and walls.
    const auto* headMarker = eng::Object::FindObjectOfType<game::Snake_Head>();
    const float radius = headMarker ? HeadRadius(*headMarker) : 0.35f;
    auto pushAway = [&](const eng::Collider& collider, float range, float strength) {
        const eng::Vector3 closest = collider.ClosestPoint(head);
        const eng::Vector2 away = Flat(head) - Flat(closest);
        const float gap = away.magnitude() - radius;
        if (gap >= range) return;
        const float w = (range - std::max(gap, 0.0f)) / range;
        dir = dir + SafeNormalized(away) * (strength * w * w);
    };
    if (avoidPoison) {
        for (eng::SceneObject* poison : eng::SceneObject::FindAllWithTag("Poison")) {
            if (const auto* collider = poison->GetComponent<eng::Collider>()) pushAway(*collider, kPoisonRange, kPoisonPush);
        }
    }
    const int wallLayer = eng::LayerMask::NameToLayer("Wall");
    if (wallLayer >= 0) {
        const auto walls = eng::Physics::OverlapSphere(head, radius + kWallRange, eng::LayerMask(1u << wallLayer),
                                                       eng::QueryTriggerInteraction::Ignore);
        for (const eng::Collider* wall : walls) pushAway(*wall, kWallRange, kWallPush);
    }
    return SafeNormalized(dir);
}

void Autopilot::FollowUp(eng::InputFeed& feed) {
    if (watch_.followUps() > 0) return;  // the record went out; the next scene is on its way
    const double now = eng::Time::time();
    if (followUpSince_ < 0) followUpSince_ = now;
    if (now - lastClickAt_ < kClickInterval) return;

    const LevelResult& result = *watch_.ended();
    eng::Button* button = nullptr;
    if (result.outcome == Outcome::Success) {
        if (auto* view = ShownView<tuk::TukSuccessLevelView>()) button = EndViewButtons::Next(*view);
    } else if (result.outcome == Outcome::Fail) {
        if (auto* view = ShownView<tuk::TukFailLevelView>()) button = EndViewButtons::Restart(*view);
    } else if (game::UIManager* hud = LevelWatch::FindHud()) {
        button = hud->restartButton.get();
    }
    if (!button) return;  // the end view has not shown yet
    if (now - followUpSince_ >= kInvokeAfter) {
        // Pressing has not got through: call the button's listeners.
        lastClickAt_ = now;
        ++directInvokes_;
        button->onClick.Invoke();
    } else if (Click(feed, button)) {
        lastClickAt_ = now;
    }
}

bool Autopilot::Click(eng::InputFeed& feed, eng::Button* button) {
    if (!button->IsInteractable()) return false;
    const auto* rect = button->GetComponent<eng::UiRect>();
    if (!rect) return false;
    const eng::Vector2 point = rect->screenRect().center();
    const auto hit = eng::UiPointer::Raycast(point);
    if (!hit || !IsUnder(hit->object, button->sceneObject())) return false;
    tapPoint_ = point;
    feed.TouchDown(kTapFinger, point);
    tapDown_ = true;
    return true;
}

}  // namespace sim
