// Scene-file registration of the navigation components.
#include "engine/data/registry.h"
#include "engine/nav/navmesh.h"
#include "engine/nav/navmesh_agent.h"

namespace eng {

// The quoted name is the key in the scene data, so renaming the member needs a change to the
// pointer but not to the string.
void NavMeshSource::Bind(TypeBinder<NavMeshSource>& b) { b.Field("kind", &NavMeshSource::kind); }

// A field added to the class stays unknown to the scene data until it is chained here.
void NavMeshSettings::Bind(TypeBinder<NavMeshSettings>& b) {
    b.Field("agentRadius", &NavMeshSettings::agentRadius)
        .Field("agentHeight", &NavMeshSettings::agentHeight)
        .Field("agentMaxClimb", &NavMeshSettings::agentMaxClimb)
        .Field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
        .Field("cellSize", &NavMeshSettings::cellSize)
        .Field("cellHeight", &NavMeshSettings::cellHeight);
}

// isStopped and the private path and crowd state are not bound, so a loaded agent starts with
// their defaults from the class.
void NavMeshAgent::Bind(TypeBinder<NavMeshAgent>& b) {
    b.Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation);
}

}  // namespace eng

// The registered names leave out the namespace, unlike the ones TypeName() returns.
ENG_REGISTER_COMPONENT(eng::NavMeshSource, "NavMeshSource");
ENG_REGISTER_COMPONENT(eng::NavMeshSettings, "NavMeshSettings");
ENG_REGISTER_COMPONENT(eng::NavMeshAgent, "NavMeshAgent");
