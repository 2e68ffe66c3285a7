#pragma once
// Writes 24-bit pictures as PNG files (zlib-compressed, no filtering), so a
// run can leave what it made for a person to look at.
#include <cstdint>
#include <string>
#include <vector>

namespace klv::picture {

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // red, green, blue per pixel, rows top down

    RgbImage() = default;
    RgbImage(int32_t w, int32_t h, uint8_t fill = 255)
        : width(w)
        , height(h)
        , rgb(static_cast<size_t>(w) * h * 3, fill) {}
    uint8_t* At(int32_t x, int32_t y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// The PNG file's bytes; empty when the image is empty or cannot be coded.
std::vector<uint8_t> EncodePng(const RgbImage& image);
bool WritePng(const std::string& path, const RgbImage& image);

}  // namespace klv::picture
