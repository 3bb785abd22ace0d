// libFuzzer harness: what the random-user web client reads from the network,
// without a network. Each input is read both as a web service answer (the
// JSON of results[0].picture.large) and as a picture body, checked and
// decoded as a picture request does at completion. Every input ends with an
// address or a picture within the limits, or with a one-line reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/texture.h"
#include "engine/net/web_request.h"
#include "monetization/random_user.h"

namespace {

bool OneLine(const std::string& why) { return !why.empty() && why.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        const std::string answer(reinterpret_cast<const char*>(data), size);
        std::string address, why;
        if (!tev::ReadRandomUserPictureAddress(answer, address, why) && !OneLine(why)) std::abort();
    }
    const std::vector<std::uint8_t> body(data, data + size);
    // The default picture limit, and a small one that the size check must enforce.
    for (const int limit : {eng::WebSettings().maxImageSize, 16}) {
        std::string why;
        const std::unique_ptr<eng::Texture2D> picture = eng::DecodeWebPicture(body, limit, why);
        if (!picture) {
            if (!OneLine(why)) std::abort();
            continue;
        }
        const int w = picture->width(), h = picture->height();
        if (w <= 0 || h <= 0 || w > limit || h > limit) std::abort();
        if (picture->pixels().size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) std::abort();
    }
    return 0;
}
