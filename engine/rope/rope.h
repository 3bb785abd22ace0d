// The rope module in one include: the position-based solver, the rope actor,
// the length cursor and the path smoother.
//
// Typical set-up (one object, or the ropes as children of the solver):
//   auto* obj = SceneObject::Create("Snake");
//   obj->AddComponent<RopeSolver>();
//   auto& rope = obj->AddComponent<Rope>();   // blueprint fields set before activation
//   obj->AddComponent<RopeCursor>();
//   obj->AddComponent<RopePathSmoother>();
#pragma once

#include "engine/rope/actor.h"
#include "engine/rope/cursor.h"
#include "engine/rope/path_smoother.h"
#include "engine/rope/solver.h"
