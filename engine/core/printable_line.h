// Text from outside (a file, a web answer, a decoder's reason) made fit for
// one line of a log or an error message: whatever bytes it holds, the result
// is printable ASCII on a single line.
//
//   Log::Error("refused address '" + eng::PrintableLine(address) + "'");
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// `text` with every control character (bytes below 0x20, and 0x7F: new
// lines, tabs, NUL) turned into a space and every byte outside ASCII into
// '?'. Printable ASCII stays as it is; the length does not change.
std::string PrintableLine(std::string_view text);

// At most the first `maxBytes` bytes of `text`, made printable as above, with
// "..." after a text that was longer: how an error line quotes a bad token of
// a file or an address from a server, which may be megabytes long.
inline constexpr std::size_t kQuotedTokenBytes = 40;
std::string PrintablePrefix(std::string_view text, std::size_t maxBytes = kQuotedTokenBytes);

}  // namespace eng
