/*
 * Checks the component first, then climbs the transform parents to the root, so a pending
 * destruction anywhere above also rules it out.
 */
#include "foundation/singleton.h"

namespace tev::detail {

bool IsPresentForLookup(const eng::Component& component) {
    if (!component.alive() || component.destroyRequested()) return false;
    for (const eng::Transform* t = &component.sceneObject().transform(); t; t = t->parent()) {
        const eng::SceneObject& object = t->sceneObject();
        if (!object.alive() || object.destroyRequested()) return false;
    }
    return true;
}

}  // namespace tev::detail
