#pragma once
// The pixels the preview draws into: 32-bit 0x00RRGGBB, top-down rows (the
// layout of a 32-bit top-down device-independent bitmap), owned elsewhere.
#include <cstdint>

#include "Control/jobs/pages/JobPage.h"

namespace klv {

struct PreviewCanvas {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // pixels from one row to the next

    uint32_t* Row(int32_t y) const { return pixels + static_cast<int64_t>(y) * stride; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

constexpr uint32_t kCanvasWhite = 0xFFFFFF;

// A COLORREF (0x00BBGGRR) as a canvas colour.
constexpr uint32_t CanvasColor(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// The rectangle (right and bottom exclusive) cut to the canvas.
JobRect ClipToCanvas(const PreviewCanvas& canvas, const JobRect& rect);
void FillCanvasRect(const PreviewCanvas& canvas, const JobRect& rect, uint32_t color);
// A one-pixel line from (x0, y0) to (x1, y1), both ends drawn, inside `clip`
// (right and bottom exclusive; cut to the canvas).
void DrawCanvasLine(const PreviewCanvas& canvas, const JobRect& clip, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1, uint32_t color);

}  // namespace klv
