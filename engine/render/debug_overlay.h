// Internal: the geometry of the debug-drawing overlay. The window's renderer
// turns the shapes of the last drawing pass (eng::DebugDraw) into flat,
// unlit triangles and lines in world space, drawn after the scene and before
// the canvases, without depth test, so they show over everything in the world.
//
//   Line        one line
//   WireSphere  three great circles (in the xy, yz and xz planes), 32 segments each
//   Sphere      a 16 x 32 latitude-longitude sphere
//   WireCube    the box's twelve edges
//   Cube        the box's twelve triangles
//   Mesh        its triangles
#pragma once

#include <vector>

#include "engine/core/debug_draw.h"
#include "engine/render/gl.h"

namespace eng::render_detail {

// Appends the shapes' triangles (three vertices each) to `triangles` and
// their lines (two vertices each) to `lines`, in record order.
void BuildDebugOverlay(const std::vector<DebugShape>& shapes, std::vector<FlatVertex>& triangles,
                       std::vector<FlatVertex>& lines);

}  // namespace eng::render_detail
