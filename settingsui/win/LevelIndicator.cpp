/*
 * Composes the bar off screen and copies it to the item's DC in one step, so the recolouring is
 * never seen half done. SetSlider must have supplied calls whose loaded flag is set before Draw
 * paints, and the slider is asked for its range and position on each paint. Draw keeps nothing
 * between paints: the DCs and bitmaps it makes are released before it returns.
 */
#include "settingsui/win/LevelIndicator.h"

#include <cstdint>

namespace klv::zrvgui {
namespace {

constexpr uint32_t kPaleAbove = 0xEFEFEF;  // COLORREF: what counts as the bitmap's white
constexpr uint32_t kRedByte = 0xFF;        // a COLORREF's red is its low byte
constexpr int64_t kPerMille = 1000;

// A DIB pixel (0x00RRGGBB) as a COLORREF (0x00BBGGRR) and back.
uint32_t AsColorref(uint32_t pixel) {
    // Red and blue change places and the top byte drops out: 0x00123456 becomes 0x00563412. The
    // same swap works in both directions.
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

}  // namespace

void LevelIndicator::Draw(const DRAWITEMSTRUCT* item, int bitmapId) const {
    if (item == nullptr || (item->itemAction & ODA_DRAWENTIRE) == 0) return;
    const int width = item->rcItem.right - item->rcItem.left;
    const int height = item->rcItem.bottom - item->rcItem.top;
    if (calls_ == nullptr || !calls_->loaded) return;
    const int64_t low = calls_->getLoPos(slider_);
    const int64_t high = calls_->getHiPos(slider_);
    const int64_t range = high - low;
    // An empty range would divide by zero below.
    if (range == 0 || width <= 0 || height <= 0) return;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the item's top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC memory = ::CreateCompatibleDC(item->hDC);
    const HBITMAP canvas = ::CreateDIBSection(item->hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const auto picture = static_cast<HBITMAP>(
        ::LoadImageW(button_.Module(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (memory != nullptr && canvas != nullptr && picture != nullptr) {
        const HGDIOBJ oldCanvas = ::SelectObject(memory, canvas);
        const HDC source = ::CreateCompatibleDC(item->hDC);
        if (source != nullptr) {
            const HGDIOBJ oldPicture = ::SelectObject(source, picture);
            ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
            ::SelectObject(source, oldPicture);
            ::DeleteDC(source);
        }
        ::GdiFlush();
        // GDI may batch the copy above, so it is flushed before the pixels are touched through
        // bits.
        if (::IsWindowEnabled(button_.GetHandle())) {
            // The slider may hold a position outside its range: the level stays on the item.
            int64_t value = high - calls_->getPos(slider_) - low;
            if (value < 0) value = 0;
            if (value > range) value = range;
            // The level is counted in thousandths, the rows from the top. With a range of 0 to
            // 100, position 30 and height 200, value is 70, top is 200 * (1000 - 700) / 1000 = 60,
            // and rows 60 to 199 are coloured.
            const int64_t top = height * (kPerMille - value * kPerMille / range) / kPerMille;
            auto* pixels = static_cast<uint32_t*>(bits);
            for (int64_t y = height - 1; y >= top && y >= 0; --y)
                for (int x = 0; x < width; ++x) {
                    uint32_t& pixel = pixels[y * width + x];
                    // A DIB pixel has its red in bits 16 to 23, hence the shift: 0xFFFFFF becomes
                    // 0x00FFFF.
                    if (AsColorref(pixel) > kPaleAbove) pixel ^= kRedByte << 16;
                }
        }
        ::BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, width, height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldCanvas);
    }
    if (picture != nullptr) ::DeleteObject(picture);
    if (canvas != nullptr) ::DeleteObject(canvas);
    if (memory != nullptr) ::DeleteDC(memory);
}

}  // namespace klv::zrvgui
