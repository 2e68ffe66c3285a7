#include "Control/panel/preview/RasterRow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace klv {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool DrawRasterRow(const PreviewCanvas& canvas, int32_t row, const RasterLineView& line,
                   const RasterPlacement& place, const InkPalette& palette, uint8_t* lineBuffer) {
    const JobRect plot = ClipToCanvas(canvas, place.plot);
    if (row < plot.top || row >= plot.bottom || plot.left >= plot.right) return false;
    if (line.levels == nullptr || line.count == 0 || lineBuffer == nullptr) return false;
    if (!(place.rasterPerScreen > 0) || !std::isfinite(place.rasterPerScreen)) return false;
    const int64_t s = std::max(place.stepsPerPixel, 1);
    const int64_t start = ((static_cast<int64_t>(line.x16) + kStreamHalfSixteenth) >> kStreamSixteenthShift) +
                          place.relocationX;
    const int64_t end = start + s * line.count;
    if (start >= place.shown.right || end < place.shown.left) return false;

    // Raster pixel indices, the plot's left edge being index 0 of the buffer.
    const int64_t base = FloorDiv(place.shown.left, s);
    int64_t first = FloorDiv(start, s) - base;  // the line's first pixel
    int64_t skip = 0;                           // pixels left of the shown left edge
    if (first < 0) {
        skip = -first;
        first = 0;
    }
    int64_t keep = static_cast<int64_t>(line.count) - skip;
    if (end > place.shown.right) keep -= (end - place.shown.right) / s;
    // Whatever the record or the field say, the buffer ends where it ends.
    keep = std::min<int64_t>(keep, static_cast<int64_t>(kLineBufferBytes) - first);
    if (keep <= 0) return false;
    std::memcpy(lineBuffer + first, line.levels + skip, static_cast<size_t>(keep));
    const int64_t last = first + keep;  // one past the line's last pixel

    // Screen pixel j covers raster pixels [floor(j r), floor((j + 1) r)),
    // at least one: n or n + 1 of them when r is n and a fraction.
    const double r = place.rasterPerScreen;
    int64_t j = static_cast<int64_t>(std::floor(static_cast<double>(first) / r));
    uint32_t* pixels = canvas.Row(row);
    for (;; ++j) {
        const int64_t x = plot.left + j;
        if (x >= plot.right) break;
        const int64_t from = static_cast<int64_t>(std::floor(j * r));
        if (from >= last) break;
        const int64_t to = std::max(from + 1, static_cast<int64_t>(std::floor((j + 1) * r)));
        uint32_t red = 0, green = 0, blue = 0;
        bool inked = false;
        for (int64_t i = std::max(from, first); i < std::min(to, last); ++i) {
            const uint8_t level = lineBuffer[i];
            if (level == 0) continue;
            inked = true;
            red += palette.levels[level].red;
            green += palette.levels[level].green;
            blue += palette.levels[level].blue;
        }
        if (!inked) continue;
        const uint32_t k = static_cast<uint32_t>(to - from);
        pixels[x] = ((kInkComponentMax - red / k) << 16) | ((kInkComponentMax - green / k) << 8) |
                    (kInkComponentMax - blue / k);
    }
    return true;
}

}  // namespace klv
