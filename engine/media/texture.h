// Textures and sprites.
//
// Texture2D holds RGBA8 pixels, 4 bytes per pixel, row 0 at the BOTTOM of the
// image (texture coordinate (0, 0) is the bottom-left corner), so the array
// uploads to OpenGL as it is. A texture in the resources is an image file
// ("Textures/x" reads Textures/x.png, or .jpg); LoadImage decodes PNG or JPEG
// bytes, for example downloaded data.
//
// A Sprite is a rectangle of a texture (in pixels) with a pivot (normalised,
// (0.5, 0.5) is the centre) and a pixels-per-unit scale.
//
// Built in, one of each per run: "builtin/CircleTexture", a white disc on a
// transparent square (RGBA8, kCircleSize pixels a side, edge anti-aliased over
// about one pixel, alpha 0 outside), and "builtin/Circle", the sprite over
// the whole of it (Sprite::Circle()). An Image with that sprite draws a round
// shape in its own colour, for example a joystick's base and knob.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/asset.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;

class Texture2D : public Asset {
public:
    // Largest accepted width or height when decoding.
    static constexpr int kMaxDimension = 8192;

    Texture2D() = default;
    // A width x height texture of transparent black (sizes below 0 become 0).
    Texture2D(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Replaces size and pixels (pixels.size() must be width * height * 4;
    // otherwise false and nothing changes).
    bool SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Out of range: transparent black / ignored.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);

    // Decodes an encoded image (PNG, JPEG, ...) and takes its size and
    // pixels. On failure (undecodable, empty, larger than kMaxDimension)
    // returns false with `error` set and keeps the old contents.
    bool LoadImage(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    bool LoadImage(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
        return LoadImage(bytes.data(), bytes.size(), error);
    }
    // Reads and decodes an image file; false with `error` naming the file.
    bool LoadImageFile(const std::string& path, std::string* error = nullptr);

    // Incremented whenever the pixels change (a renderer re-uploads then).
    std::uint64_t revision() const { return revision_; }

    std::string TypeName() const override { return "eng::Texture2D"; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t revision_ = 0;
};

class Sprite : public Asset {
public:
    // A sprite over `rect` (pixels) of `texture`, owned by the current engine.
    // Null, with an error line, when the texture is missing or the rectangle
    // does not lie inside it, or pixelsPerUnit is not positive.
    static Sprite* Create(Texture2D* texture, const Rect& rect, const Vector2& pivot = {0.5f, 0.5f},
                          float pixelsPerUnit = 100.0f);

    Texture2D* texture() const { return texture_.get(); }
    // The rectangle in pixels; a zero-sized rectangle means the whole texture.
    Rect rect() const;
    // Normalised pivot within the rectangle.
    const Vector2& pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Local bounds in units: size = rect size / pixelsPerUnit, z size 0,
    // placed so that the pivot is at the origin.
    Bounds bounds() const;
    // The rectangle as texture coordinates (0..1).
    Rect textureRect() const;

    // The built-in round sprite "builtin/Circle" of the current engine.
    static Sprite* Circle();
    // Width and height of "builtin/CircleTexture" in pixels.
    static constexpr int kCircleSize = 256;

    std::string TypeName() const override { return "eng::Sprite"; }
    static void Bind(TypeBinder<Sprite>& b);

private:
    friend struct BuiltinSprites;  // makes "builtin/Circle"

    Ref<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
};

}  // namespace eng
