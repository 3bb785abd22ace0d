// The navigation module: mesh, queries and agents.
#pragma once

#include "engine/nav/navmesh.h"
#include "engine/nav/navmesh_agent.h"
