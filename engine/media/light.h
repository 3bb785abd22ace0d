// Lights: what a renderer lights the scene with. The component's enabled flag
// switches the light.
#pragma once

#include "engine/core/component.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.0f;
    // Reach of point and spot lights, in units.
    float range = 10.0f;
    // Full cone angle of spot lights, in degrees.
    float spotAngle = 30.0f;

    // The direction the light shines in (its object's forward).
    Vector3 direction() const;

    std::string TypeName() const override { return "eng::Light"; }
    static void Bind(TypeBinder<Light>& b);
};

}  // namespace eng

ENG_ENUM_NAMES(eng::LightType, "Directional", "Point", "Spot")
