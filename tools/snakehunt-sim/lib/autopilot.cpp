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
// autopilot slides round poison and walls.
constexpr float kPoisonRange = 0.8f;  // at kTunedSpeed
constexpr float kTunedSpeed = 3.0f;   // the head's speed at 60 frames a second
constexpr float kWallRange = 0.4f;
// Herding: a calm human with an exit nearer than kExitDanger is approached
// from the exit's side: the head circles round it kHerdMargin outside its
// sight, kHerdStep of arc at a time, from kHerdStart off that side until it
// is within kHerdAligned of it (or within kHerdClose of the human).
constexpr float kPi = 3.14159265f;
constexpr float kExitDanger = 6.0f;
constexpr float kHerdMargin = 0.8f;
constexpr float kHerdStep = 60.0f * kPi / 180.0f;
constexpr float kHerdAligned = 25.0f * kPi / 180.0f;
constexpr float kHerdStart = 45.0f * kPi / 180.0f;
constexpr float kHerdClose = 1.5f;
// How far from a human towards its exit the head cuts in.
constexpr float kGuardDistance = 2.0f;
// Distances to humans running for an exit count this much.
constexpr float kRunnerWeight = 0.6f;
// Another human becomes the target when it is nearer than this share of the
// current target's distance.
constexpr float kSwitchMargin = 0.7f;
// Path corners nearer than this to the head are passed; a goal nearer than
// kStraightRange is gone for straight.
constexpr float kStraightRange = 1.5f;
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

// The scene's objects as the lookups would find them now: on active objects,
// not yet destroyed (the refs keep the order they were found in).
const game::Snake_Head* ActiveHead(const SceneRefs& refs) {
    const game::Snake_Head* head = refs.head.get();
    return head && head->sceneObject().activeInHierarchy() ? head : nullptr;
}
const game::PlayerRopeBodyController* ActiveSnake(const SceneRefs& refs) {
    const game::PlayerRopeBodyController* snake = refs.snake.get();
    return snake && snake->sceneObject().activeInHierarchy() ? snake : nullptr;
}
std::vector<eng::SceneObject*> LivePoison(const SceneRefs& refs) {
    std::vector<eng::SceneObject*> out;
    for (const auto& ref : refs.poison) {
        eng::SceneObject* o = ref.get();
        if (o && o->activeInHierarchy() && !o->destroyRequested()) out.push_back(o);
    }
    return out;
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
    game::UIManager* hud = watch_.hud();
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
    } else if (hud->gameStatus == game::enGameStatus::InPlay && goal_ != Goal::StandStill) {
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
    game::UIManager* hud = watch_.hud();
    eng::Joystick* stick = hud ? hud->joyStick.get() : nullptr;
    const auto* head = ActiveHead(watch_.refs());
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

eng::Vector2 Autopilot::SteerFrom(const eng::Vector3& head, bool avoidPoison) {
    const SceneRefs& refs = watch_.refs();
    // The goal: the nearest live human (or poison).
    eng::Vector3 target;
    eng::Vector3 targetVelocity;
    const game::Human_AI* targetHuman = nullptr;
    float best = std::numeric_limits<float>::infinity();
    if (goal_ == Goal::Poison) {
        for (eng::SceneObject* poison : LivePoison(refs)) {
            const float d = eng::Vector3::Distance(poison->transform().position(), head);
            if (d < best) best = d, target = poison->transform().position();
        }
    } else {
        // The nearest live human; a human on its way to an exit (it came near
        // a wall and the head is out of its sight) counts as nearer: it is
        // about to escape. The current target is kept until another is
        // clearly nearer, so that the snake does not dither between two.
        auto cost = [&](const game::Human_AI& human) {
            const bool running = human.hasbeenWalled && !human.inCollision;
            return eng::Vector3::Distance(human.transform().position(), head) * (running ? kRunnerWeight : 1.0f);
        };
        game::Human_AI* current = target_.get();
        if (current && (current->IsDead || current->sceneObject().destroyRequested())) current = nullptr;
        game::Human_AI* chosen = current;
        float chosenCost = current ? cost(*current) * kSwitchMargin : std::numeric_limits<float>::infinity();
        for (const auto& ref : refs.humans) {
            game::Human_AI* human = ref.get();
            if (!human || !human->sceneObject().activeInHierarchy()) continue;
            if (human->IsDead || human->sceneObject().destroyRequested()) continue;
            const float c = cost(*human);
            if (c < chosenCost) chosenCost = c, chosen = human;
        }
        if (chosen != current) herding_ = false;
        target_.Reset(chosen);
        if (chosen) {
            best = chosenCost;
            target = chosen->transform().position();
            targetHuman = chosen;
            const auto* agent = chosen->GetComponent<eng::NavMeshAgent>();
            targetVelocity = agent ? agent->velocity() : eng::Vector3();
        }
    }
    if (!std::isfinite(best)) return {0, 0};

    // Aim where a fleeing human will be when the head gets there.
    float speed = 2.5f;
    if (const auto* snake = ActiveSnake(refs)) speed = std::max(0.5f, snake->headSpeed * 5.0f * eng::Time::deltaTime());
    const float lead = std::min(eng::Vector3::Distance(target, head) / speed, 1.0f);
    eng::Vector3 aim = target + targetVelocity * lead;

    // A human flees straight away from the head, and one that came near a
    // wall while the head was out of its sight runs for an exit. When an exit
    // is near the target, come at it from the exit's side so that it runs
    // away from the exit rather than into it: circle round a calm human
    // outside its sight, and cut in between a fleeing or running one and the
    // exit.
    if (goal_ == Goal::Humans && targetHuman) {
        const eng::Vector2 h = Flat(target);
        const bool runner = targetHuman->hasbeenWalled && !targetHuman->inCollision;
        eng::Vector2 exit;
        float exitDistance = std::numeric_limits<float>::infinity();
        for (const auto& ref : refs.exits) {
            const game::Snake_EscapePoints* point = ref.get();
            if (!point || !point->sceneObject().activeInHierarchy()) continue;
            const float d = eng::Vector2::Distance(Flat(point->transform().position()), h);
            if (d < exitDistance) exitDistance = d, exit = Flat(point->transform().position());
        }
        if (runner) {
            exit = Flat(targetHuman->currentTargetPos);
            exitDistance = eng::Vector2::Distance(exit, h);
        }
        const eng::Vector2 fromHead = Flat(head) - h;
        // Only across open floor: with a wall between, the way there comes first.
        const int wallLayer = eng::LayerMask::NameToLayer("Wall");
        const eng::Vector3 eye{0, 0.5f, 0};
        const bool inView =
            wallLayer < 0 || !eng::Physics::Linecast(head + eye, target + eye, eng::LayerMask(1u << wallLayer),
                                                     eng::QueryTriggerInteraction::Ignore);
        bool herd = false;
        float delta = 0;
        if (exitDistance < kExitDanger && fromHead.magnitude() > kHerdClose && inView) {
            const float headAngle = std::atan2(fromHead.y, fromHead.x);
            const float guardAngle = std::atan2(exit.y - h.y, exit.x - h.x);
            delta = guardAngle - headAngle;
            while (delta > kPi) delta -= 2 * kPi;
            while (delta < -kPi) delta += 2 * kPi;
            // Start coming round beyond kHerdStart, stop within kHerdAligned.
            herd = std::fabs(delta) > (herding_ ? kHerdAligned : kHerdStart);
        }
        herding_ = herd;
        if (herd && (targetHuman->inCollision || runner)) {
            const eng::Vector2 guard = h + SafeNormalized(exit - h) * std::min(kGuardDistance, exitDistance * 0.6f);
            aim = {guard.x, head.y, guard.y};
        } else if (herd) {
            const float step = std::clamp(delta, -kHerdStep, kHerdStep);
            const float radius = std::max(targetHuman->lineOfSight + kHerdMargin, 1.0f);
            const float a = std::atan2(fromHead.y, fromHead.x) + step;
            aim = {h.x + std::cos(a) * radius, head.y, h.y + std::sin(a) * radius};
        }
    }

    // Along the navigation mesh's path, which goes round walls and poison.
    // Close by, straight there: the mesh stops short of what stands on it
    // (poison is an obstacle of the mesh).
    eng::Vector3 waypoint = aim;
    eng::NavMeshPath path;
    if (eng::Vector2::Distance(Flat(aim), Flat(head)) > kStraightRange &&
        eng::NavMesh::CalculatePath(head, aim, eng::NavMesh::AllAreas, path) && path.corners.size() >= 2) {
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
    const auto* headMarker = ActiveHead(refs);
    const float radius = headMarker ? HeadRadius(*headMarker) : 0.35f;
    // Near a hazard, the part of the direction that heads into it is taken
    // away (all of it at the surface), so the head slides round it instead of
    // turning back; head-on, it turns along the surface towards the waypoint.
    const eng::Vector2 toWaypoint = SafeNormalized(Flat(waypoint) - Flat(head));
    auto slideAround = [&](const eng::Collider& collider, float range) {
        const eng::Vector3 closest = collider.ClosestPoint(head);
        const eng::Vector2 away = Flat(head) - Flat(closest);
        const float gap = away.magnitude() - radius;
        if (gap >= range) return;
        const eng::Vector2 n = SafeNormalized(away);
        const float w = std::clamp((range - gap) / range, 0.0f, 1.0f);
        const float into = -eng::Vector2::Dot(dir, n);
        if (into > 0) dir = dir + n * (into * std::min(1.0f, 1.5f * w));
        dir = dir + n * (0.3f * w * w);
        if (dir.magnitude() < 0.2f) {
            eng::Vector2 tangent{-n.y, n.x};
            if (eng::Vector2::Dot(tangent, toWaypoint) < 0) tangent = tangent * -1.0f;
            dir = tangent;
        }
        dir = SafeNormalized(dir);
    };
    // A quicker head (the head's speed follows the frame time) keeps further off.
    const float poisonRange = kPoisonRange * std::max(1.0f, speed / kTunedSpeed);
    if (avoidPoison) {
        for (eng::SceneObject* poison : LivePoison(refs)) {
            if (const auto* collider = poison->GetComponent<eng::Collider>()) slideAround(*collider, poisonRange);
        }
    }
    const int wallLayer = eng::LayerMask::NameToLayer("Wall");
    if (wallLayer >= 0) {
        const auto walls = eng::Physics::OverlapSphere(head, radius + kWallRange, eng::LayerMask(1u << wallLayer),
                                                       eng::QueryTriggerInteraction::Ignore);
        for (const eng::Collider* wall : walls) slideAround(*wall, kWallRange);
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
    } else if (game::UIManager* hud = watch_.hud()) {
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
