/*
 * Publishes the projector's settings and its private material reference to the type binder under
 * fixed field names, then registers the class as the component "Projector"; no casting or drawing
 * happens here.
 */
#include "engine/media/projector.h"

#include "engine/data/registry.h"

namespace eng {

void Projector::Bind(TypeBinder<Projector>& b) {
    b.Field("orthographic", &Projector::orthographic)
        .Field("orthographicSize", &Projector::orthographicSize)
        .Field("fieldOfView", &Projector::fieldOfView)
        .Field("aspectRatio", &Projector::aspectRatio)
        .Field("nearClipPlane", &Projector::nearClipPlane)
        .Field("farClipPlane", &Projector::farClipPlane)
        .Field("material", &Projector::material_);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Projector, "Projector");
