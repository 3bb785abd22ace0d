// Per-run state of the navigation module (Engine::Module<NavSystem>()): the
// built mesh, the query object and the crowd that moves the agents. Game code
// uses NavMesh and NavMeshAgent; this is their shared back end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/navmesh.h"

namespace eng {

class NavMeshAgent;

class NavSystem : public EngineModule {
public:
    NavSystem();
    ~NavSystem() override;

    // The module of the current engine.
    static NavSystem& Get();
    // The module of the current engine if it exists (none during teardown).
    static NavSystem* Find();

    // Rebuilds now; `sceneName` is named in the warning for an empty result.
    bool Build(const std::string& sceneName);
    // Builds when the sources changed since the last build.
    void EnsureBuilt();
    bool hasMesh() const;
    void MarkDirty() { dirty_ = true; }

    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path);
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask);

    // ---- agents -----------------------------------------------------
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    // Builds the mesh if needed and puts the agent on it; false when off the mesh.
    bool EnsurePlaced(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const Vector3& target);
    bool Warp(NavMeshAgent& agent, const Vector3& position);
    void ResetPath(NavMeshAgent& agent);
    float RemainingDistance(const NavMeshAgent& agent) const;
    NavMeshPath AgentPath(const NavMeshAgent& agent) const;
    Vector3 AgentVelocity(const NavMeshAgent& agent) const;
    Vector3 AgentPosition(const NavMeshAgent& agent) const;

    // One crowd step of `dt` seconds (the fixed-step callback).
    void Step(float dt);

private:
    struct Impl;
    enum class PlaceResult { Placed, OffMesh };
    // Adds the agent to the crowd at the mesh point nearest `at` (growing a
    // full crowd); `placed` is that point.
    PlaceResult PlaceAt(NavMeshAgent& agent, const Vector3& at, Vector3& placed);
    // Places an agent that is not in the crowd at its transform's position
    // (with a warning once when that is off the mesh); with `resumePath`, a
    // path it had is planned again from there.
    bool Place(NavMeshAgent& agent, bool resumePath);
    void GrowCrowd();
    // Writes the simulated pose to the agent's transform.
    void WriteBack(NavMeshAgent& agent, const Vector3& position, float dt, bool force);
    float MaxAgentRadius() const;

    std::unique_ptr<Impl> impl_;
    Engine* engine_ = nullptr;
    EventToken stepToken_ = 0;
    EventToken loadedToken_ = 0;
    bool dirty_ = false;
    std::vector<NavMeshAgent*> agents_;  // active agents, in the order they became active
};

}  // namespace eng
