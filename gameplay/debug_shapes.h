// Debug shapes that components describe in OnDrawDebug, for a debug view to
// draw. The engine has no debug drawing of its own; the list lives per run.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace game {

struct DebugShape {
    enum class Kind { WireSphere, WireCube };
    Kind kind = Kind::WireSphere;
    eng::Vector3 center;
    float size = 0.0f;  // sphere: radius; cube: edge
    eng::Color color;
};

class DebugShapes : public eng::EngineModule {
public:
    static void WireSphere(const eng::Vector3& center, float radius, const eng::Color& color);
    static void WireCube(const eng::Vector3& center, float edge, const eng::Color& color);
    // The shapes described since the last Clear.
    static const std::vector<DebugShape>& Shapes();
    static void Clear();

private:
    static std::vector<DebugShape>& List();
    std::vector<DebugShape> shapes_;
};

}  // namespace game
