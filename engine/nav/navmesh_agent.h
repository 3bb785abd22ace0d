// A navigation agent: walks its object over the navigation mesh to a
// destination, steering around other agents.
//
// Agents move in the fixed step (Phase::FixedStep, order 150): after the
// components' OnPhysicsStep, where game code sets destinations, and before the
// physics world step, so that contacts see the agents' new positions. Each
// step the agent writes its object's world position (updatePosition) and turns
// it towards its horizontal velocity at `angularSpeed` (updateRotation). A
// Rigidbody on the object follows the transform like a kinematic body (the
// physics world places it there at its sync; a dynamic body's velocity is
// held at zero meanwhile). Moving the transform from outside (a push of the
// physics, a teleport by game code) carries the agent along from its next
// step: along the mesh for short moves, placed anew beyond 1 m.
//
// Arrival: the agent brakes at `acceleration` so as to stop at the stopping
// distance; with a stopping distance of 0 it settles on the end point.
//
// Paths are computed at once: SetDestination replaces the current path before
// it returns, so pathPending is always false. An agent stops moving when the
// path left is within `stoppingDistance` (or 1 cm when that is 0); it keeps
// its path and destination until ResetPath or a new destination.
//
// An agent that is not within reach of the mesh (or with no mesh at all)
// stays where it is: SetDestination and Warp return false.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/nav/navmesh.h"

namespace eng {

class NavSystem;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;           // maximum speed, m/s
    float angularSpeed = 120.0f;  // maximum turn rate, degrees/s
    float acceleration = 8.0f;    // m/s^2
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    bool updatePosition = true;
    bool updateRotation = true;
    // Stops the agent where it is, keeping its path; clearing it resumes the
    // way to the destination.
    bool isStopped = false;

    static void Bind(TypeBinder<NavMeshAgent>& b);

    // Plans a path to the mesh point nearest `target` (searched up to 10 m
    // away horizontally, so a point beyond a wall or the floor's edge still
    // leads to the nearest floor, as a partial path) and starts along it.
    // False, keeping the current path, when the agent is off the mesh or no
    // mesh point is that near the target.
    bool SetDestination(const Vector3& target);
    // The requested target (the agent's position when it has none).
    Vector3 destination() const;
    // Moves the agent to the mesh point nearest `position` at once, dropping
    // its path. False, leaving it where it was, when no mesh point is near.
    bool Warp(const Vector3& position);
    // Drops the path; the agent slows down and stands.
    void ResetPath();

    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    NavMeshPathStatus pathStatus() const { return hasPath_ ? status_ : NavMeshPathStatus::Invalid; }
    // Length of the path left: 0 without a path, infinity when it cannot be
    // measured.
    float remainingDistance() const;
    // The current path, from the agent's position to its end.
    NavMeshPath path() const;
    Vector3 velocity() const;
    // The simulated position (equals the transform's while updatePosition).
    Vector3 nextPosition() const;
    // Whether the agent stands on the mesh (building the mesh and placing the
    // agent first when that is still due).
    bool isOnNavMesh() const;

    void OnBecameActive() override;
    void OnBecameInactive() override;
    std::string TypeName() const override { return "eng::NavMeshAgent"; }

private:
    friend class NavSystem;
    int crowdIndex_ = -1;  // -1: not placed on the mesh
    bool hasPath_ = false;
    bool arrived_ = false;
    bool warnedOffMesh_ = false;
    NavMeshPathStatus status_ = NavMeshPathStatus::Invalid;
    Vector3 destination_;
    Vector3 lastWritten_;  // position written to the transform last step
    bool wroteTransform_ = false;
};

}  // namespace eng
