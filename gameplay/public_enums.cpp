/*
 * Turns enum members into their names, or into their decimal number when eng::EnumName yields
 * none, and compares object tags with that text; a null object matches no tag.
 */
#include "gameplay/public_enums.h"

#include "engine/core/scene_object.h"

namespace game {

std::string TagText(enTagNames tag) {
    const auto name = eng::EnumName(tag);
    return name ? std::string(*name) : std::to_string(static_cast<std::int32_t>(tag));
}

std::string AnimText(enHumanAIAnimStatus status) {
    const auto name = eng::EnumName(status);
    return name ? std::string(*name) : std::to_string(static_cast<std::int32_t>(status));
}

bool HasTag(const eng::SceneObject* object, enTagNames tag) { return object && object->tag() == TagText(tag); }

}  // namespace game
