// The length cursor: changes a rope's rest length by adding or removing
// particles at the tail end, so that particle 0 stays the head.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/rope/actor.h"

namespace eng {

template <class T>
class TypeBinder;

class RopeCursor : public Component {
public:
    using RequiredComponents = Requires<Rope>;

    static void Bind(TypeBinder<RopeCursor>& b);

    // Sets the rope's rest length to `newLength`. Synchronous: the rope's
    // particle count and solver indices are final on return. A length that is
    // not a positive number, or a rope that is not simulated, logs a warning
    // naming the object and changes nothing (returns false).
    bool ChangeLength(float newLength);

    // The rope on this object.
    Rope* rope() const { return GetComponent<Rope>(); }

    std::string TypeName() const override { return "eng::RopeCursor"; }
};

}  // namespace eng
