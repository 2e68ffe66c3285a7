#pragma once
// A picture of a window as it is on the screen.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace klv::test {

struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows from the top

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Copies the window's rectangle from the screen; false when it cannot.
bool TakeWindowPicture(HWND window, WindowPicture& picture);

// Saves the picture as a PNG file.
bool SavePng(const WindowPicture& picture, const wchar_t* path);

}  // namespace klv::test
