/*
 * Checks a requested rope length and the rope's state, warns when either rules the change out, and
 * otherwise passes the length to Rope::ResizeTail, which does the work before returning.
 */
#include "engine/rope/cursor.h"

#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/registry.h"

ENG_REGISTER_COMPONENT(eng::RopeCursor, "RopeCursor");

namespace eng {

void RopeCursor::Bind(TypeBinder<RopeCursor>&) {}

bool RopeCursor::ChangeLength(float newLength) {
    const std::string who = "RopeCursor '" + objectName() + "': ";
    Rope* r = rope();
    if (!r || !r->isSimulated()) {
        Log::Warning(who + "the rope is not simulated; its length stays as it is", this);
        return false;
    }
    // The negated comparison also refuses NaN, for which newLength > 0 is false.
    if (!(newLength > 0.0f) || !std::isfinite(newLength)) {
        std::ostringstream s;
        s << newLength;
        Log::Warning(who + "a rope length must be positive (asked for " + s.str() + "); the length stays " +
                         std::to_string(r->restLength()),
                     this);
        return false;
    }
    return r->ResizeTail(newLength);
}

}  // namespace eng
