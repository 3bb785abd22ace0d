/*
 * Derives a light's direction from its object's transform and binds its fields for the registry.
 */
#include "engine/media/light.h"

#include "engine/core/transform.h"
#include "engine/data/registry.h"

namespace eng {

Vector3 Light::direction() const { return transform().forward(); }

void Light::Bind(TypeBinder<Light>& b) {
    // The bound name is "lightType", although the member is called type.
    b.Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Light, "Light");
