/*
 * Lets TevJson::Deserialize return nothing for an empty or white-space-only text before parsing.
 */
#include "foundation/json_record.h"

namespace tev::detail {

bool IsBlankJsonText(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace tev::detail
