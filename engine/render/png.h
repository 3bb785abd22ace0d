// PNG files of RGBA8 images (stb_image_write from Debian's libstb).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// An RGBA8 picture, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Out of range: transparent black.
    void Get(int x, int y, std::uint8_t out[4]) const;
};

// Writes the picture as PNG; false with `error` naming the file on failure.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// Reads a PNG (or any image stb_image decodes) as RGBA8; false with `error`.
bool ReadPng(const std::string& path, Picture& picture, std::string& error);

}  // namespace eng
