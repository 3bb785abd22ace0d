/*
 * Cuts the tag and the quoted input out of a message by searching for fixed markers.
 */
#include "engine/data/json_errors.h"

namespace eng {

std::string JsonErrorReason(std::string_view what) {
    std::string reason(what);
    const std::size_t tag = reason.find("[json.exception.");
    if (tag != std::string::npos) {
        const std::size_t close = reason.find("] ", tag);
        if (close != std::string::npos) reason.erase(tag, close + 2 - tag);
    }
    const std::size_t read = reason.find("; last read: ");
    if (read != std::string::npos) {
        // Starting two characters on skips the fragment's own "; " and finds the one that ends it.
        const std::size_t rest = reason.find("; ", read + 2);
        reason.erase(read, rest == std::string::npos ? std::string::npos : rest - read);
    }
    return reason;
}

}  // namespace eng
