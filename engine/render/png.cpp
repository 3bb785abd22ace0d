/*
 * Looks up pixels in RGBA8 pictures and saves and loads them through stb, reporting file failures
 * as false plus a message.
 */
#include "engine/render/png.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace eng {

void Picture::Get(int x, int y, std::uint8_t out[4]) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        std::memset(out, 0, 4);
        return;
    }
    // Rows are packed at four bytes per pixel: in a picture 10 wide, pixel (3, 2) starts at (2 *
    // 10 + 3) * 4 = 92.
    std::memcpy(out, &rgba[(static_cast<std::size_t>(y) * width + x) * 4], 4);
}

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
    // stb cannot check the buffer's length, so a mismatch is refused as well: 2 x 2 needs exactly
    // 16 bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        error = "cannot write " + path + ": the picture is empty";
        return false;
    }
    if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Picture& picture, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb deliver four channels whatever the file holds; `channels`
    // receives the file's own count. On failure `picture` stays unchanged.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return false;
    }
    picture.width = w;
    picture.height = h;
    picture.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace eng
