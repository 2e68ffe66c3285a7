/*
 * Copies a window's rectangle from the screen into 32-bit pixels, and writes such pixels to a PNG
 * through GDI+. The capture reads the screen itself, so whatever covers the window is in the
 * picture too. The capture clears the top byte of each pixel; the save sets it again in a copy and
 * leaves the caller's picture as it was.
 */
#include "harness/pictures/WindowPicture.h"

// The lean windows.h leaves out the COM types GDI+ needs.
#include <objidl.h>
// After objidl.h.
#include <gdiplus.h>

#include <cstring>

namespace klv::test {
namespace {

// The system's PNG encoder.
const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

}  // namespace

bool TakeWindowPicture(HWND window, WindowPicture& picture) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    picture.width = rect.right - rect.left;
    picture.height = rect.bottom - rect.top;
    if (picture.width <= 0 || picture.height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap != nullptr;
    if (ok) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, picture.width, picture.height, screen, rect.left, rect.top, SRCCOPY) !=
             FALSE;
        // GDI may still hold the blit in its batch, and memcpy reads the section's memory behind
        // GDI's back.
        GdiFlush();
        SelectObject(memory, old);
        // Rows of 32-bit pixels have no padding, so a 3 by 2 window is 6 values, 24 bytes.
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
        std::memcpy(picture.pixels.data(), bits, picture.pixels.size() * sizeof(uint32_t));
        for (uint32_t& p : picture.pixels) p &= 0x00FFFFFF;
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

bool SavePng(const WindowPicture& picture, const wchar_t* path) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool saved = false;
    {
        std::vector<uint32_t> opaque(picture.pixels);
        // With alpha 0 the whole PNG would be transparent.
        for (uint32_t& p : opaque) p |= 0xFF000000;
        // The bitmap uses this buffer without copying it, and must be gone before GdiplusShutdown;
        // hence the order and the block.
        Gdiplus::Bitmap bitmap(picture.width, picture.height, picture.width * 4, PixelFormat32bppARGB,
                               reinterpret_cast<BYTE*>(opaque.data()));
        saved = bitmap.Save(path, &kPngEncoder, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

}  // namespace klv::test
