/*
 * Turns text into Base64 of its DES-CBC encrypted bytes and back, using one key and one vector
 * shared by the whole process. Both directions meet in Run, which copies the settings under a
 * lock, takes the cipher that was looked up once, and lets OpenSSL add or check the padding. Key
 * and vector must both be set before either direction is used. The Base64 helpers are strict, so
 * malformed text is refused before any decryption starts.
 */
#include "foundation/encrypt_util.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include <openssl/evp.h>
#include <openssl/opensslv.h>
#if OPENSSL_VERSION_MAJOR >= 3
#include <openssl/provider.h>
#endif

#include "engine/core/log.h"
#include "foundation/errors.h"
#include "foundation/text.h"

namespace tev {

namespace {

using Block = std::array<std::uint8_t, 8>;

// The mutex guards both values; an empty optional means that the value has not been set, which Run
// refuses.
struct Settings {
    std::mutex mutex;
    std::optional<Block> key;
    std::optional<Block> iv;
};
// The local static is built on the first call, and the language guarantees that this happens once
// even when threads race for it.
Settings& TheSettings() {
    static Settings settings;
    return settings;
}

// DES-CBC, fetched once. On OpenSSL 3 from a library context of its own with
// the legacy and default providers loaded.
struct DesCbc {
    // Null when the lookup failed; error then holds the message that Run throws.
    const EVP_CIPHER* cipher = nullptr;
    std::string error;
#if OPENSSL_VERSION_MAJOR >= 3
    OSSL_LIB_CTX* context = nullptr;
    // On OpenSSL 3 cipher points at this object, so it has to exist for as long as the cipher is
    // used.
    EVP_CIPHER* fetched = nullptr;
#endif
};

const DesCbc& TheCipher() {
    // The initialiser runs once and its outcome is kept, a failure included: later calls report
    // the same error without another attempt.
    static const DesCbc des = [] {
        DesCbc d;
#if OPENSSL_VERSION_MAJOR >= 3
        d.context = OSSL_LIB_CTX_new();
        // The context is tested first because OpenSSL takes a null context to mean the default
        // one, and the providers would then be loaded for the whole process.
        if (d.context && OSSL_PROVIDER_load(d.context, "legacy") && OSSL_PROVIDER_load(d.context, "default"))
            d.fetched = EVP_CIPHER_fetch(d.context, "DES-CBC", nullptr);
        d.cipher = d.fetched;
        if (!d.cipher)
            d.error =
                "TevEncryptUtil: DES-CBC needs OpenSSL's legacy provider, which could not be loaded "
                "(install it, or point OPENSSL_MODULES at the folder that holds legacy.so)";
#else
        d.cipher = EVP_des_cbc();
        if (!d.cipher) d.error = "TevEncryptUtil: this OpenSSL has no DES-CBC";
#endif
        if (!d.error.empty()) eng::Log::Error(d.error);  // once per process
        return d;
    }();
    return des;
}

// Lets unique_ptr free the context on every way out of Run, the throwing ones included.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Encrypts or decrypts the whole input in one pass. Its exceptions separate the causes:
// InvalidOperationException for missing settings or an OpenSSL failure, FormatException for cipher
// text that does not decrypt.
std::vector<std::uint8_t> Run(bool encrypt, std::span<const std::uint8_t> input) {
    Block key{}, iv{};
    {
        Settings& s = TheSettings();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.key || !s.iv)
            throw InvalidOperationException("TevEncryptUtil: set the key and the initialisation vector first");
        // Copies are taken so that the lock is released before the cipher work, and a setter
        // called meanwhile cannot alter this run.
        key = *s.key;
        iv = *s.iv;
    }
    const DesCbc& des = TheCipher();
    if (!des.cipher) throw InvalidOperationException(des.error);

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), des.cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        throw InvalidOperationException("TevEncryptUtil: OpenSSL could not set up DES-CBC");
    // Padding adds 1 to 8 bytes, so 16 spare bytes are enough. Five bytes of input become 8, and 8
    // bytes become 16, because a full block still gets a block of padding.
    std::vector<std::uint8_t> out(input.size() + 16);
    int written = 0, last = 0;
    // The final step writes the held-back last block behind the bytes already written; when
    // decrypting, it is also where the padding is checked.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        if (encrypt) throw InvalidOperationException("TevEncryptUtil: OpenSSL could not encrypt");
        throw FormatException("TevEncryptUtil: the cipher text does not decrypt under the key (bad padding)");
    }
    // Cuts the buffer to the bytes produced: for 5 bytes encrypted, from 21 down to 8.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// The position of a character is its six-bit value; Sextet is the inverse, so the two must change
// together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps 'A' to 0, 'b' to 27 and '0' to 52. Everything else, '=' included, gives -1, which is how
// misplaced padding gets rejected.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// All checks come before the lock and the store, so a rejected key leaves the previous one in
// force.
void TevEncryptUtil::SetKey(std::string_view key) {
    if (key.size() != 8) throw ArgumentException("The key must be 8 ASCII characters.", "key");
    Block bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and
        // slip past the range test.
        const auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x80) throw ArgumentException("The key must be 8 ASCII characters.", "key");
        bytes[i] = c;
    }
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.key = bytes;
}

void TevEncryptUtil::SetInitializationVector(std::span<const std::uint8_t> iv) {
    if (iv.size() != 8) throw ArgumentException("The initialisation vector must be 8 bytes.", "iv");
    Block bytes{};
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = iv[i];
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.iv = bytes;
}

void TevEncryptUtil::ResetSettings() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.key.reset();
    s.iv.reset();
}

// The size grows in two steps: 9 bytes of text are padded to 16, which become 24 Base64
// characters.
std::string TevEncryptUtil::EncryptString(TevText value) {
    if (!value) throw ArgumentNullException("value");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value->data());
    return detail::Base64Encode(Run(true, std::span<const std::uint8_t>(bytes, value->size())));
}

std::string TevEncryptUtil::DecryptString(TevText value) {
    if (!value) throw ArgumentNullException("value");
    const std::vector<std::uint8_t> sealed = detail::Base64Decode(*value);
    // Encryption yields at least one block, so empty input cannot be its output. This test
    // precedes Run, so a bad length is reported even when no key is set.
    if (sealed.empty() || sealed.size() % 8 != 0)
        throw FormatException("TevEncryptUtil: the cipher text is not a whole number of 8-byte blocks");
    const std::vector<std::uint8_t> plain = Run(false, sealed);
    const std::string_view utf8(reinterpret_cast<const char*>(plain.data()), plain.size());
    // The detour through UTF-16 is what replaces malformed bytes, so the result is well-formed
    // UTF-8.
    return ToUtf8(ToUtf16(utf8));
}

namespace detail {

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 8 bytes need 3 groups, 12 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four six-bit indexes: 0x4D 0x61 0x6E gives 19, 22, 5,
        // 46, or "TWFu".
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // One byte fills 8 of the 12 bits that two characters carry, and the rest stay zero: 0x4D
        // gives "TQ==".
        const std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view input) {
    const auto bad = [] { return FormatException("The input is not a valid Base64 text."); };
    // White space around the text goes, and so do line breaks inside it (the
    // 64-character lines of `openssl enc -a`); any other character outside
    // the alphabet, a space inside the text included, stays an error.
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const std::size_t first = input.find_first_not_of(kSpace);
    // Blank text decodes to no bytes without an error; DecryptString refuses that result itself.
    if (first == std::string_view::npos) return {};
    input = input.substr(first, input.find_last_not_of(kSpace) + 1 - first);
    std::string text;
    text.reserve(input.size());
    for (const char c : input)
        if (c != '\r' && c != '\n') text += c;
    if (text.size() % 4 != 0) throw bad();
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        // Padding counts only at the end of the last group. An '=' anywhere else, or one followed
        // by another character, reaches Sextet and fails.
        const int pad = lastGroup ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        int s[4];
        for (int k = 0; k < 4; ++k) {
            if (k >= 4 - pad) {
                s[k] = 0;
                continue;
            }
            s[k] = Sextet(text[i + static_cast<std::size_t>(k)]);
            if (s[k] < 0) throw bad();
        }
        // "TQ==" gives 0x4D0000 and decodes to 0x4D. "TR==" gives 0x4D1000, whose leftover bits
        // are not zero, and is refused, so no two spellings decode to the same byte.
        const std::uint32_t v = (static_cast<std::uint32_t>(s[0]) << 18) | (static_cast<std::uint32_t>(s[1]) << 12) |
                                (static_cast<std::uint32_t>(s[2]) << 6) | static_cast<std::uint32_t>(s[3]);
        // The bits that padding leaves over must be zero (canonical form).
        if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) throw bad();
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace detail

}  // namespace tev
