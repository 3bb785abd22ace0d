/*
 * Hands an agent's requests to the NavSystem, which runs the crowd. Becoming active adds the agent
 * there and becoming inactive removes it; SetDestination, Warp and isOnNavMesh answer false while
 * it is inactive. Calls that may come during teardown use Find() and fall back to a neutral
 * answer.
 */
#include "engine/nav/navmesh_agent.h"

#include "engine/core/transform.h"
#include "engine/nav/nav_system.h"

namespace eng {

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!isActiveAndEnabled()) return false;
    return NavSystem::Get().SetDestination(*this, target);
}

Vector3 NavMeshAgent::destination() const { return hasPath_ ? destination_ : transform().position(); }

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!isActiveAndEnabled()) return false;
    return NavSystem::Get().Warp(*this, position);
}

void NavMeshAgent::ResetPath() {
    if (NavSystem* nav = NavSystem::Find()) nav->ResetPath(*this);
    // Cleared here as well, so that the path is dropped even when no system exists.
    hasPath_ = false;
    arrived_ = false;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0.0f;
    NavSystem* nav = NavSystem::Find();
    return nav ? nav->RemainingDistance(*this) : Mathf::Infinity;
}

NavMeshPath NavMeshAgent::path() const {
    NavSystem* nav = NavSystem::Find();
    return nav ? nav->AgentPath(*this) : NavMeshPath{};
}

Vector3 NavMeshAgent::velocity() const {
    NavSystem* nav = NavSystem::Find();
    return nav ? nav->AgentVelocity(*this) : Vector3::Zero();
}

Vector3 NavMeshAgent::nextPosition() const {
    NavSystem* nav = NavSystem::Find();
    return nav ? nav->AgentPosition(*this) : transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!isActiveAndEnabled()) return false;
    // The cast is needed because this const query may place the agent, which changes its state.
    return NavSystem::Get().EnsurePlaced(const_cast<NavMeshAgent&>(*this));
}

void NavMeshAgent::OnBecameActive() { NavSystem::Get().AddAgent(*this); }

void NavMeshAgent::OnBecameInactive() {
    if (NavSystem* nav = NavSystem::Find()) nav->RemoveAgent(*this);
}

}  // namespace eng
