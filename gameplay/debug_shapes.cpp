/*
 * Appends wire spheres and cubes to the single list held by the current engine's DebugShapes
 * module; entries pile up until Clear empties it, so without a Clear between passes old shapes
 * stay listed.
 */
#include "gameplay/debug_shapes.h"

namespace game {

std::vector<DebugShape>& DebugShapes::List() { return eng::Engine::Current().Module<DebugShapes>().shapes_; }

void DebugShapes::WireSphere(const eng::Vector3& center, float radius, const eng::Color& color) {
    List().push_back({DebugShape::Kind::WireSphere, center, radius, color});
}

void DebugShapes::WireCube(const eng::Vector3& center, float edge, const eng::Color& color) {
    List().push_back({DebugShape::Kind::WireCube, center, edge, color});
}

const std::vector<DebugShape>& DebugShapes::Shapes() { return List(); }

void DebugShapes::Clear() { List().clear(); }

}  // namespace game
