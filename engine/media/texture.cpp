#include "engine/media/texture.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"

namespace eng {

namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(v) * 255.0f)); }
}  // namespace

Texture2D::Texture2D(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

bool Texture2D::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width < 0 || height < 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++revision_;
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    ++revision_;
}

namespace {

bool IsPng(const std::uint8_t* b, std::size_t size) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(b, kSignature, 8) == 0;
}

// A PNG's image data, inflated into a buffer sized from its header, so that a
// stream that would inflate beyond what the picture can hold is refused
// before the decoder, which grows its buffer with the stream, allocates for
// it (a picture of a few pixels could otherwise ask for gigabytes). False
// when the chunks, the header or the data do not add up.
bool PngDataFitsItsHeader(const std::uint8_t* b, std::size_t size) {
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
               std::uint32_t{b[at + 3]};
    };
    std::uint64_t width = 0, height = 0, bitDepth = 0, colorType = 0;
    std::vector<char> data;
    for (std::size_t at = 8; at + 8 <= size;) {
        const std::uint64_t length = be32(at);
        const std::size_t body = at + 8;
        if (length > size - body) return false;
        const char* type = reinterpret_cast<const char*>(&b[at + 4]);
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            width = be32(body);
            height = be32(body + 4);
            bitDepth = b[body + 8];
            colorType = b[body + 9];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            data.insert(data.end(), b + body, b + body + length);
        }
        at = body + length + 4;  // and the CRC
    }
    const std::uint64_t samples = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    if (width == 0 || height == 0 || bitDepth == 0 || data.empty()) return false;
    // Rows with their filter byte; interlaced pictures add at most a filter
    // byte and a partial byte per row for each of their seven passes.
    const std::uint64_t row = (width * samples * bitDepth + 7) / 8 + 1;
    const std::uint64_t bound = height * row + 7 * height * 2 + 64;
    if (bound > (std::uint64_t{1} << 30)) return false;
    std::vector<char> out(static_cast<std::size_t>(bound));
    return stbi_zlib_decode_buffer(out.data(), static_cast<int>(out.size()), data.data(),
                                   static_cast<int>(data.size())) >= 0;
}

}  // namespace

bool Texture2D::LoadImage(const std::uint8_t* data, std::size_t size, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!data || size == 0) return fail("no image data");
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return fail("image data too large");
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // Check the size before decoding, so a hostile header cannot make us
    // allocate gigabytes.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return fail(std::string("cannot decode image: ") + stbi_failure_reason());
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension)
        return fail("image size " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1.." +
                    std::to_string(kMaxDimension));
    if (IsPng(data, size) && !PngDataFitsItsHeader(data, size)) return fail("its image data does not fit its size");
    unsigned char* decoded = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!decoded) return fail(std::string("cannot decode image: ") + stbi_failure_reason());
    // stb gives the top row first; textures keep the bottom row first.
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(h - 1 - y) * rowBytes], decoded + y * rowBytes, rowBytes);
    stbi_image_free(decoded);
    width_ = w;
    height_ = h;
    pixels_ = std::move(pixels);
    ++revision_;
    return true;
}

bool Texture2D::LoadImageFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open image file '" + path + "'";
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!LoadImage(bytes, &why)) {
        if (error) *error = "image file '" + path + "': " + why;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

Sprite* Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit) {
    if (!IsAlive(texture)) {
        Log::Error("Sprite::Create: no texture");
        return nullptr;
    }
    if (!(pixelsPerUnit > 0.0f)) {
        Log::Error("Sprite::Create: pixels per unit must be positive, got " + std::to_string(pixelsPerUnit));
        return nullptr;
    }
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.xMax() > texture->width() ||
        rect.yMax() > texture->height()) {
        Log::Error("Sprite::Create: rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                   std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is not inside texture '" +
                   texture->name() + "' of " + std::to_string(texture->width()) + "x" +
                   std::to_string(texture->height()));
        return nullptr;
    }
    Sprite* sprite = Engine::Current().CreateAsset<Sprite>();
    sprite->SetName(texture->name());
    sprite->texture_.Reset(texture);
    sprite->rect_ = rect;
    sprite->pivot_ = pivot;
    sprite->pixelsPerUnit_ = pixelsPerUnit;
    return sprite;
}

Rect Sprite::rect() const {
    if (rect_.width > 0 && rect_.height > 0) return rect_;
    const Texture2D* t = texture_.get();
    return t ? Rect(0, 0, float(t->width()), float(t->height())) : Rect();
}

Bounds Sprite::bounds() const {
    const Rect r = rect();
    const float ppu = pixelsPerUnit_ > 0 ? pixelsPerUnit_ : 100.0f;
    const Vector3 size(r.width / ppu, r.height / ppu, 0.0f);
    const Vector3 centre((0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y, 0.0f);
    return Bounds(centre, size);
}

Rect Sprite::textureRect() const {
    const Texture2D* t = texture_.get();
    if (!t || t->width() == 0 || t->height() == 0) return Rect(0, 0, 1, 1);
    const Rect r = rect();
    return Rect(r.x / t->width(), r.y / t->height(), r.width / t->width(), r.height / t->height());
}

Sprite* Sprite::Circle() { return Resources::Load<Sprite>("builtin/Circle"); }

// The built-in round sprite and its texture.
struct BuiltinSprites {
    // A white disc touching the inside of a transparent border one pixel
    // wide. Each pixel's alpha is the part of it the disc covers, taken from
    // its centre's distance to the edge, so the edge is smooth at any scale.
    // The colour is white everywhere, so filtering at the edge never darkens
    // the tint.
    static std::unique_ptr<Object> CircleTexture() {
        const int size = Sprite::kCircleSize;
        const float centre = size * 0.5f;
        const float radius = centre - 1.0f;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 255);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float dx = x + 0.5f - centre, dy = y + 0.5f - centre;
                const float coverage = Mathf::Clamp01(radius - std::sqrt(dx * dx + dy * dy) + 0.5f);
                rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = ToByte(coverage);
            }
        }
        auto texture = std::make_unique<Texture2D>();
        texture->SetPixels(size, size, std::move(rgba));
        return texture;
    }

    static std::unique_ptr<Object> Circle() {
        Texture2D* texture = Resources::Load<Texture2D>("builtin/CircleTexture");
        if (!texture) return nullptr;
        auto sprite = std::make_unique<Sprite>();
        sprite->texture_.Reset(texture);
        sprite->rect_ = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
        return sprite;
    }
};

void Sprite::Bind(TypeBinder<Sprite>& b) {
    // The rectangle is written [x, y, width, height] in pixels.
    b.Field("texture", &Sprite::texture_)
        .Property(
            "rect", [](const Sprite& s) { return Vector4(s.rect_.x, s.rect_.y, s.rect_.width, s.rect_.height); },
            [](Sprite& s, const Vector4& v) { s.rect_ = Rect(v.x, v.y, v.z, v.w); })
        .Field("pivot", &Sprite::pivot_)
        .Field("pixelsPerUnit", &Sprite::pixelsPerUnit_);
}

}  // namespace eng

ENG_REGISTER_ASSET(eng::Texture2D, "Texture2D");
ENG_REGISTER_ASSET(eng::Sprite, "Sprite");

namespace {
// Images in the resources are textures: "Textures/x" reads Textures/x.png.
std::unique_ptr<eng::Object> LoadTextureFile(const std::filesystem::path& file, const std::string& resourcePath,
                                             std::string& error) {
    auto texture = std::make_unique<eng::Texture2D>();
    if (!texture->LoadImageFile(file.string(), &error)) return nullptr;
    const std::string::size_type slash = resourcePath.find_last_of('/');
    texture->SetName(slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1));
    return texture;
}
const bool kTextureLoadersRegistered = [] {
    for (const char* ext : {".png", ".jpg", ".jpeg"}) eng::Resources::RegisterFileLoader(ext, &LoadTextureFile);
    eng::Resources::RegisterBuiltin("builtin/CircleTexture", &eng::BuiltinSprites::CircleTexture);
    eng::Resources::RegisterBuiltin("builtin/Circle", &eng::BuiltinSprites::Circle);
    return true;
}();
}  // namespace
