// The game's enumerations and its tag convention.
//
// Wherever the game tests an object's tag it turns an enTagNames member into
// its name and compares that text with the object's tag exactly
// (case-sensitive), so the scenes must use exactly these tag texts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/enum_names.h"

namespace eng {
class SceneObject;
}

namespace game {

class PublicEnums {
public:
    PublicEnums() = default;

    // The game status, held by the scene's UIManager. Nothing guards a
    // transition: each writer overwrites whatever it held.
    enum class enGameStatus : std::int32_t {
        TabToStart = 0,    // UIManager became ready
        Started = 1,       // never entered
        Finished = 2,      // never entered (read by PlayerController)
        Poisoned = 3,      // the head touched poison
        HumanEscaped = 4,  // a human reached an escape zone
        InPlay = 5,        // the start record arrived
    };

    // The object tags the game compares, by member name.
    enum class enTagNames : std::int32_t {
        Enviroment = 0,  // spelled so
        Player = 1,
        Wall = 2,
        Bonus = 3,
        Human = 4,
        Poison = 5,
        RunPoint = 6,
        SnakeTail = 7,
    };

    // Names of a human's animator flags.
    enum class enHumanAIAnimStatus : std::int32_t { Idle = 0, Dead = 1, Running = 2 };
};

using enGameStatus = PublicEnums::enGameStatus;
using enTagNames = PublicEnums::enTagNames;
using enHumanAIAnimStatus = PublicEnums::enHumanAIAnimStatus;

// The tag text of a member ("Enviroment", "Player", ...).
std::string TagText(enTagNames tag);
// The animator parameter name of a member ("Idle", "Dead", "Running").
std::string AnimText(enHumanAIAnimStatus status);
// True when the object is set and its tag is exactly the member's name.
bool HasTag(const eng::SceneObject* object, enTagNames tag);

}  // namespace game

ENG_ENUM_NAMES(game::PublicEnums::enGameStatus, "TabToStart", "Started", "Finished", "Poisoned", "HumanEscaped",
               "InPlay")
ENG_ENUM_NAMES(game::PublicEnums::enTagNames, "Enviroment", "Player", "Wall", "Bonus", "Human", "Poison", "RunPoint",
               "SnakeTail")
ENG_ENUM_NAMES(game::PublicEnums::enHumanAIAnimStatus, "Idle", "Dead", "Running")
