// Error texts of the JSON library, made fit for a log line.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// The JSON library's reason for an error without what the file itself holds:
// the "[json.exception.parse_error.101] " tag goes, and so does the
// "; last read: '...'" fragment of a parse error, which repeats the text read
// there (a stored record, or part of a key in a settings asset). The line and
// column stay. Any other text is returned unchanged.
std::string JsonErrorReason(std::string_view what);

}  // namespace eng
