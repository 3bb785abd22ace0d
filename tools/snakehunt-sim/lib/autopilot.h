// The autopilot: an input driver that plays the game through the screen, as
// a player's finger would.
//
// Every frame it looks at the level and feeds touches:
// - a level waiting for its start: a tap in the middle of the screen;
// - in play: a finger held on the HUD's joystick and dragged in the
//   direction to go: towards the goal (the nearest live human, or for tests
//   the nearest poison), along the navigation mesh's path, bending away from
//   poison (unless poison is the goal) and walls;
// - once the level has ended (see LevelWatch): the finger lifts, and the
//   autopilot clicks the success view's next button after a success, the fail
//   view's restart button after a failure, and the HUD's restart button after
//   an escape or a timeout. A click that brings no record within a second is
//   tried again; a button still not pressed 5 s after the end has its
//   listeners invoked directly (counted in directInvokes()).
// With the goal StandStill it only taps to start; with None it feeds nothing.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "tools/snakehunt-sim/lib/level_watch.h"

namespace eng {
class Button;
}
namespace game {
class Human_AI;
}

namespace sim {

// What the autopilot plays for: the humans (the game), poison (tests of a
// failure), standing still after the tap (tests that a level is not won by
// doing nothing), or nothing at all (no input).
enum class Goal { Humans, Poison, StandStill, None };

class Autopilot : public eng::InputDriver {
public:
    explicit Autopilot(const LevelWatch& watch, Goal goal = Goal::Humans);

    void SetGoal(Goal goal) { goal_ = goal; }
    Goal goal() const { return goal_; }
    // When false, the autopilot leaves an ended level as it is (no clicks).
    void SetFollowUp(bool followUp) { followUp_ = followUp; }

    void Poll(eng::InputFeed& feed) override;

    // The direction the stick was last pushed in (x right, y up the screen,
    // i.e. +z in the world), zero while not steering.
    const eng::Vector2& lastDirection() const { return lastDirection_; }
    int directInvokes() const { return directInvokes_; }

    // The direction to steer in from `head` towards `goal` on the ground
    // plane (a unit vector, zero when there is nothing to go for), with the
    // avoidance rules above. Public for tests.
    eng::Vector2 SteerFrom(const eng::Vector3& head, bool avoidPoison);

private:
    static constexpr int kStickFinger = 0;
    static constexpr int kTapFinger = 1;

    void Release(eng::InputFeed& feed);
    void StartLevel(eng::InputFeed& feed);
    void Steer(eng::InputFeed& feed);
    void FollowUp(eng::InputFeed& feed);
    // Clicks `button` (a press this frame, the release the next); false when
    // it cannot be reached by the pointer now.
    bool Click(eng::InputFeed& feed, eng::Button* button);

    const LevelWatch& watch_;
    Goal goal_;
    bool followUp_ = true;
    bool stickDown_ = false;
    bool tapDown_ = false;
    eng::Vector2 tapPoint_;
    eng::Vector2 stickPoint_;
    double lastTapAt_ = -1e9;
    double lastClickAt_ = -1e9;
    double followUpSince_ = -1;
    int directInvokes_ = 0;
    eng::Vector2 lastDirection_;
    eng::Ref<game::Human_AI> target_;
    bool herding_ = false;  // coming round the target to its exit's side
};

}  // namespace sim
