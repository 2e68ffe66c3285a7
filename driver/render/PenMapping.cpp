/*
 * Maps a drawing colour to a pen number, then decides from that pen's mode, the print mode and the
 * pass flags whether and how an object shows up. AdjustBGRColor, AdjustBrushColor and
 * AdjustPenColor start with MatchPenColor, and the pen it returns selects the entry in the device
 * mode's pen list. The two preview functions also change the PDEV: through RecordPenUsage they
 * mark pens as used in the current band. RecordDrawExtents keeps a separate record, the leftmost
 * and rightmost content pixel of a band line, which the raster output later reads.
 */
#include "driver/render/PenMapping.h"

#include <algorithm>
#include <cstdlib>

#include "driver/render/BandLoop.h"
#include "driver/render/Pdev.h"

namespace klv {
namespace {

// Colours farther than this (sum of the three channel differences) from every
// pen colour belong to no coloured pen and fall to the grey pen.
constexpr int32_t kMatchDistance = 77;

int32_t Red(uint32_t c) { return static_cast<int32_t>((c >> 16) & 0xFF); }
int32_t Green(uint32_t c) { return static_cast<int32_t>((c >> 8) & 0xFF); }
int32_t Blue(uint32_t c) { return static_cast<int32_t>(c & 0xFF); }

// Pens count from 1 and the array from 0, so callers rule out kNoPen first; pen 0 would read index
// -1.
int32_t ModeOf(const PDEV& p, int32_t pen) { return p.DevMode.Pens[pen - 1].Mode; }
bool RastersIn(int32_t mode) { return mode == PenRasterVector || mode == PenRaster; }
bool VectorsIn(int32_t mode) { return mode == PenRasterVector || mode == PenVector; }
bool ValidPen(int32_t pen) { return pen >= 1 && pen <= kPenCount; }

// Print modes that engrave every raster through the grey pen.
bool GreyOnlyMode(int32_t mode) { return mode >= PrintModeClipart && mode <= PrintModeMaterialDatabase; }
bool PerPenMode(int32_t mode) { return mode == PrintModeNormal || mode == PrintModeReduction; }

}  // namespace

const uint32_t PenColorTable[9] = {
    0xFFFFFF,  // 0 white, no pen
    0x000000,  // 1 black
    0xFF0000,  // 2 red
    0x00FF00,  // 3 green
    0xFFFF00,  // 4 yellow
    0x0000FF,  // 5 blue
    0xCC00E6,  // 6 magenta
    0x00FFFF,  // 7 cyan
    0xFF8600,  // 8 orange
};

// Only exact white gives kNoPen. After the division below the smallest channel is 0 or 1, so table
// entry 0 is at least 254 away and cannot win the search.
int32_t MatchPenColor(uint32_t color) {
    color &= 0xFFFFFF;
    if (color == kWhite) return kNoPen;
    int32_t r = Red(color), g = Green(color), b = Blue(color);
    // Without an empty channel a colour is a tint: scaled by its smallest
    // channel it falls towards black, so only pure hues reach a coloured pen.
    const int32_t smallest = std::min({r, g, b});
    // 0x804020 becomes 4, 2, 1, which is 7 from black: pen 1. 0xFF0101 stays 255, 1, 1, which is 2
    // from red: pen 2. The test also prevents a division by zero.
    if (smallest != 0) {
        r /= smallest;
        g /= smallest;
        b /= smallest;
    }
    int32_t best = -1;
    // Starting one above the limit lets a distance of 77 match but not 78; the strict comparison
    // gives a tie to the lower pen.
    int32_t bestDistance = kMatchDistance + 1;
    for (int32_t pen = 0; pen < 9; ++pen) {
        const uint32_t c = PenColorTable[pen];
        const int32_t distance = std::abs(r - Red(c)) + std::abs(g - Green(c)) + std::abs(b - Blue(c));
        if (distance < bestDistance) {
            best = pen;
            bestDistance = distance;
        }
    }
    return best < 0 ? kGreyPen : best;
}

// The weights add up to 256, so white stays 255 and the result fits one byte; 128 rounds. Pure red
// gives (57 x 255 + 128) >> 8 = 57, hence 0x393939.
uint32_t ColorToGray(uint32_t color) {
    const uint32_t g =
        static_cast<uint32_t>((181 * Green(color) + 57 * Red(color) + 18 * Blue(color) + 128) >> 8);
    return g * 0x010101u;
}

bool bShouldRaster(const PDEV& p, int32_t pen) {
    if (pen == kNoPen) return true;
    if (!ValidPen(pen)) return false;
    const int32_t mode = p.DevMode.PrintMode;
    if (PerPenMode(mode)) return RastersIn(ModeOf(p, pen));
    // A coloured pen's own mode does not count here: the grey pen's mode decides for all of them.
    if (GreyOnlyMode(mode)) {
        if (!p.bs.bGrayPass && !p.bs.bPreviewPass) return false;
        return RastersIn(ModeOf(p, kGreyPen));
    }
    return false;
}

bool bShouldVector(const PDEV& p, int32_t pen) {
    if (!ValidPen(pen)) return false;
    const int32_t mode = p.DevMode.PrintMode;
    if (mode < PrintModeNormal || mode > PrintModeReduction) return false;
    return VectorsIn(ModeOf(p, pen));
}

// The order of the tests matters: preview wins over the vector band, and the vector band over the
// raster pass.
uint32_t AdjustBGRColor(const PDEV& p, uint32_t color) {
    const int32_t pen = MatchPenColor(color);
    if (pen == kNoPen) return kWhite;
    if (p.bs.bPreviewPass) return color;
    if (p.bs.bVectorBand) return bShouldVector(p, pen) ? PenColorTable[pen] : kWhite;
    if (!p.bs.bRasterPass) return kBlack;
    const int32_t mode = p.DevMode.PrintMode;
    if (PerPenMode(mode)) {
        // With iPassPen 2, a red object is drawn and a blue one turns white, which keeps other
        // pens' pixels out of this pass.
        if (!bShouldRaster(p, pen) || pen != p.bs.iPassPen) return kWhite;
        return p.bs.bGrayPass ? ColorToGray(color) : kBlack;
    }
    if (GreyOnlyMode(mode)) {
        if (!p.bs.bGrayPass) return kWhite;
        return RastersIn(ModeOf(p, kGreyPen)) ? ColorToGray(color) : kWhite;
    }
    return color;
}

PreviewColor AdjustBrushColor(PDEV& p, uint32_t color) {
    const int32_t pen = MatchPenColor(color);
    if (pen == kNoPen) return {true, color};
    const int32_t mode = p.DevMode.PrintMode;
    if (GreyOnlyMode(mode)) {
        if (!RastersIn(ModeOf(p, kGreyPen))) return {false, color};
        RecordPenUsage(p, kGreyPen);
        return {true, ColorToGray(color)};
    }
    if (PerPenMode(mode)) {
        const int32_t penMode = ModeOf(p, pen);
        // A fill of a pen that does not raster is still drawn, but in white, and leaves no usage
        // mark.
        if (penMode == PenVector || penMode == PenSkip) return {true, kWhite};
        RecordPenUsage(p, pen);
        return {true, pen == kGreyPen ? ColorToGray(color) : PenColorTable[pen]};
    }
    return {true, color};
}

PreviewColor AdjustPenColor(PDEV& p, uint32_t color) {
    const int32_t pen = MatchPenColor(color);
    // White strokes are not drawn, whereas AdjustBrushColor does draw white fills.
    if (pen == kNoPen) return {false, color};
    const int32_t mode = p.DevMode.PrintMode;
    const int32_t penMode = ModeOf(p, pen);
    if (GreyOnlyMode(mode)) {
        // A coloured pen's thin stroke shows only if that pen cuts, and it never marks the grey
        // pen as used.
        if (pen != kGreyPen) return {VectorsIn(penMode), color};
        if (penMode == PenSkip) return {false, color};
        RecordPenUsage(p, kGreyPen);
        return {true, color};
    }
    if (PerPenMode(mode)) {
        // A thin stroke of a pen that also cuts is drawn for the preview but
        // does not make the pen's raster pass run.
        if (VectorsIn(penMode)) return {true, color};
        if (penMode == PenSkip) return {false, color};
        RecordPenUsage(p, pen);
        return {true, color};
    }
    return {true, color};
}

bool IsLineThin(const PDEV& p, bool hasAttributes, bool geometric) {
    return p.DevMode.IgnoreLineThickness || !hasAttributes || !geometric;
}

// The mark is a plain 1, so repeated calls for one band and pen are harmless; without a slot
// nothing is recorded.
void RecordPenUsage(PDEV& p, int32_t pen) {
    const int32_t k = PhysicalBandIndex(CurrentBandPage(p), p.bs.iBandCode % 1000);
    if (int32_t* slot = PenUsageSlot(p, k, pen)) *slot = 1;
}

PixelRect NormalizeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Rectangles that do not overlap give left >= right or top >= bottom, so callers must test for
// that before using the result.
PixelRect IntersectRect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

void RecordDrawExtents(PDEV& p, const PixelRect& rect) {
    if (!p.plLeftPixelStart || !p.plRightPixelStart) return;
    const PixelRect area{p.bs.iFirstPixel, p.bs.iFirstLine, p.bs.iEndPixel, p.bs.iEndLine};
    const PixelRect r = IntersectRect(NormalizeRect(rect.left, rect.top, rect.right, rect.bottom), area);
    if (r.left >= r.right || r.top >= r.bottom) return;
    const int32_t lastLine = std::min(r.bottom, static_cast<int32_t>(kBandLineSlots));
    for (int32_t y = std::max(r.top, 0); y < lastLine; ++y) {
        // Right edges are exclusive in a PixelRect but inclusive in the extents: a rectangle from
        // 10 to 20 records 10 and 19. The extents only widen here; clearing them is left to
        // others.
        p.plLeftPixelStart[y] = std::min(p.plLeftPixelStart[y], r.left);
        p.plRightPixelStart[y] = std::max(p.plRightPixelStart[y], r.right - 1);
    }
}

// At x = 5 between (0, 0) and (10, 20) this gives 0 + 5 x 20 / 10 = 10; x outside the two points
// extrapolates.
double InterpolateLine(double x, double x0, double y0, double x1, double y1) {
    if (x0 == x1) return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

}  // namespace klv
