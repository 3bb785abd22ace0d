// A symmetric string cipher: DES in CBC mode with PKCS#7 padding, as Base64
// text, through OpenSSL.
//
// DES IS NOT FOR SECRETS. Its 56-bit key falls to brute force, the fixed
// vector makes equal texts encrypt alike, and nothing checks the text's
// integrity. The cipher is kept for compatibility with texts written in this
// form only; protect anything that matters with a modern authenticated
// cipher instead.
//
// The key and the initialisation vector are settings of the configuration
// that uses the cipher (nothing is built in): set both before the first use,
// and use the same pair to decrypt.
//
//   tev::TevEncryptUtil::SetKey(settings.key);                    // 8 ASCII characters
//   tev::TevEncryptUtil::SetInitializationVector(settings.iv);    // 8 bytes
//   std::string sealed = tev::TevEncryptUtil::EncryptString("Grüße");
//   std::string text = tev::TevEncryptUtil::DecryptString(sealed);
//
// EncryptString: the text's UTF-8 bytes, encrypted, as standard Base64
// (RFC 4648 alphabet, "=" padding); "" gives the 12 characters of one block
// of padding. DecryptString reverses it and reads the bytes as UTF-8
// (malformed bytes become U+FFFD). Errors, with nothing returned:
//   - a missing text (std::nullopt): ArgumentNullException;
//   - text that is not Base64 (line breaks inside it and white space around
//     it are allowed, see Base64Decode), or cipher bytes that are not whole
//     blocks or whose padding does not check out under the key:
//     FormatException;
//   - no key or vector set: InvalidOperationException;
//   - OpenSSL 3 without its legacy provider (where DES lives):
//     InvalidOperationException, and one error line in the log saying so.
// On OpenSSL 3 the cipher uses a library context of its own, so loading the
// legacy provider changes nothing for other users of OpenSSL. Thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/language_ext.h"

namespace tev {

class TevEncryptUtil {
public:
    TevEncryptUtil() = delete;

    // The key: exactly 8 ASCII characters (ArgumentException otherwise).
    static void SetKey(std::string_view key);
    // The initialisation vector: exactly 8 bytes (ArgumentException otherwise).
    static void SetInitializationVector(std::span<const std::uint8_t> iv);
    // Forgets both (tests).
    static void ResetSettings();

    static std::string EncryptString(TevText value);
    static std::string DecryptString(TevText value);
};

namespace detail {
// Standard Base64 with "=" padding.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
// The RFC 4648 alphabet in whole groups of four with correct padding; white
// space around the text and line breaks (CR, LF) inside it are skipped, as
// in the line-wrapped output of `openssl enc -a`. FormatException for
// anything else, a space or tab inside the text included.
std::vector<std::uint8_t> Base64Decode(std::string_view text);
}  // namespace detail

}  // namespace tev
