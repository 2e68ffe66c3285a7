/*
 * Settles, for each line of a raster band, which pixels are engraved and in which direction. The
 * results live in three parallel arrays of PDEV, indexed by band line, which the steps update in
 * place. FindLineExtents checks the spans and marks lines empty or undecided, WidenLineExtents
 * adds margin and rounding, AssignScanDirections replaces the undecided marks, and
 * ReverseWestLines turns the pixels round. They must run in that order, since each relies on spans
 * or marks left before it.
 */
#include "driver/render/BandLines.h"

#include <algorithm>
#include <cstddef>

#include "driver/render/Pdev.h"

namespace klv {
namespace {

constexpr int32_t kPortraitMarginFactor = 4;

int32_t LineCount(const PDEV& p, const BandBuffer& band) {
    return std::min(band.lines, static_cast<int32_t>(kBandLineSlots));
}

bool HasContent(const uint8_t* line, int32_t left, int32_t right) {
    for (int32_t x = left; x <= right; ++x)
        if (line[x] != 0) return true;
    return false;
}

bool Tracked(const PDEV& p) { return p.piScanDir && p.plLeftPixelStart && p.plRightPixelStart; }

}  // namespace

// Without inversion the recorded extents are not trimmed: they are clamped to the band, and the
// line is dropped when no pixel between them is non-zero. With inversion they are ignored and the
// whole active range is searched.
void FindLineExtents(PDEV& p, const BandBuffer& band) {
    if (!Tracked(p) || !band.bits || band.width <= 0) return;
    const int32_t lines = LineCount(p, band);
    const int32_t first = std::max(p.bs.iFirstLine, 0);
    const int32_t end = std::min(p.bs.iEndLine, lines);
    const bool invert = p.DevMode.InvertColor != 0;
    int32_t bandLeft = band.width;
    int32_t bandRight = -1;
    for (int32_t i = 0; i < lines; ++i) {
        int32_t& left = p.plLeftPixelStart[i];
        int32_t& right = p.plRightPixelStart[i];
        if (i < first || i >= end) {
            left = right = 0;
            p.piScanDir[i] = kLineEmpty;
            continue;
        }
        p.piScanDir[i] = kLineUndecided;
        if (invert) {
            left = p.bs.iFirstPixel;
            right = p.bs.iEndPixel - 1;
        }
        left = std::max(left, 0);
        right = std::min(right, band.width - 1);
        const uint8_t* line = BandLine(band, i);
        if (left > right || !HasContent(line, left, right)) {
            left = right = 0;
            p.piScanDir[i] = kLineEmpty;
            continue;
        }
        // HasContent has just found a non-zero pixel in the span, so both unbounded scans stop
        // inside it.
        if (invert) {
            // An inverted band is engraved as one block: every line shares its span.
            while (line[left] == 0) ++left;
            while (line[right] == 0) --right;
            bandLeft = std::min(bandLeft, left);
            bandRight = std::max(bandRight, right);
        }
    }
    if (!invert) return;
    // The shared span is known only after the last line, hence a second pass: contents at 10..40
    // and 25..90 both become 10..90.
    for (int32_t i = first; i < end; ++i) {
        if (p.piScanDir[i] == kLineEmpty) continue;
        p.plLeftPixelStart[i] = bandLeft;
        p.plRightPixelStart[i] = bandRight;
    }
}

int32_t LineSpanMultiple(const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t gen = dm.Model.Generation;
    const bool pairs = dm.PrintMode == PrintMode3D || dm.PrintMode == PrintModeRubberStamp ||
                       (dm.Enhanced && gen > 4) || gen > 6;
    return pairs ? 2 : 8;
}

// At 500 dpi, generation 8 and above gets 125 pixels a side. With RasterMargins the margin grows
// with pen speed: 4 pixels at speed 0, 627 at 5000, 1250 at 10000. Otherwise it is zero. Portrait
// multiplies the result by four.
int32_t LineMargin(const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    const int64_t dpi = dm.dm.dmPrintQuality;
    int64_t margin = 0;
    if (dm.Model.Generation >= 8) {
        margin = dpi * 250 / 1000;  // a quarter inch each side
    } else if (dm.RasterMargins) {
        const int32_t pen = p.bs.iPassPen;
        const int64_t speed = pen >= 1 && pen <= kPenCount ? dm.Pens[pen - 1].Speed : 0;
        const int64_t least = dpi * 8 / 1000;
        margin = least + (dpi * 2500 / 1000 - least) * speed / 10000;
    }
    if (dm.dm.dmOrientation == 1) margin *= kPortraitMarginFactor;
    return static_cast<int32_t>(std::clamp<int64_t>(margin, 0, INT32_MAX / 2));
}

// The span is rounded up to its multiple, never down: content at the right
// end is never cut. It grows right, then left, within the active pixels;
// when those are too few it takes pixels outside them, set to off first.
void WidenLineExtents(PDEV& p, const BandBuffer& band) {
    if (!Tracked(p) || !band.bits || band.width <= 0) return;
    const int32_t lines = LineCount(p, band);
    const int32_t margin = LineMargin(p);
    const int32_t multiple = LineSpanMultiple(p);
    const int32_t low = p.bs.iFirstPixel;
    const int32_t high = p.bs.iEndPixel - 1;
    // std::clamp needs its low bound at or below the high one, so a band with no active pixels
    // leaves here.
    if (high < low) return;
    for (int32_t i = 0; i < lines; ++i) {
        if (p.piScanDir[i] == kLineEmpty) continue;
        int32_t& left = p.plLeftPixelStart[i];
        int32_t& right = p.plRightPixelStart[i];
        left = static_cast<int32_t>(std::clamp<int64_t>(int64_t{left} - margin, low, high));
        right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{right} + margin, low, high));
        if (right < left) right = left;
        // With a multiple of 8, span 10..20 has 11 pixels and misses 5. If high is 22, two go
        // right and three left, giving 7..22. The outer modulo makes an exact length miss 0, not
        // 8.
        int32_t missing = (multiple - (right - left + 1) % multiple) % multiple;
        const int32_t toRight = std::min(missing, high - right);
        right += toRight;
        missing -= toRight;
        const int32_t toLeft = std::min(missing, left - low);
        left -= toLeft;
        missing -= toLeft;
        if (missing == 0) continue;
        uint8_t* line = BandLine(band, i);
        while (missing > 0 && right < band.width - 1) line[++right] = kLaserOff, --missing;
        while (missing > 0 && left > 0) line[--left] = kLaserOff, --missing;
    }
}

void AssignScanDirections(PDEV& p) {
    if (!Tracked(p)) return;
    const EngraverDevMode& dm = p.DevMode;
    const int32_t first = std::max(p.bs.iFirstLine, 0);
    const int32_t end = std::min(p.bs.iEndLine, static_cast<int32_t>(kBandLineSlots));
    if (first >= end) return;
    const bool upward = dm.PrintDir == 'U';
    // Must run once per engraved line or pair, since 'B' flips the stored iScanDir on each call.
    // Lines without content do not call it, so the alternation carries on across gaps.
    auto nextDirection = [&]() -> int32_t {
        int32_t direction = dm.RasterDir;
        if (direction == 'B') direction = p.iScanDir == 'E' ? 'W' : 'E';
        p.iScanDir = static_cast<uint32_t>(direction);
        return direction;
    };
    // The range test lets a pair's second line be end itself, which then counts as having no
    // content.
    auto hasContent = [&](int32_t i) { return i >= first && i < end && p.piScanDir[i] != kLineEmpty; };

    if (dm.SuperMode && dm.dm.dmOrientation != 1) {
        // Two beams engrave a pair of lines at once; pairs start at an even
        // offset from the first active line.
        int32_t start = upward ? end - 1 : first;
        if ((start - first) % 2 != 0) start -= 1;
        for (int32_t k = start; upward ? k >= first : k < end; k += upward ? -2 : 2) {
            const bool a = hasContent(k);
            const bool b = hasContent(k + 1);
            if (!a && !b) continue;
            const int32_t direction = nextDirection();
            // The union covers the content of both lines; a line without a partner keeps its own
            // span.
            if (a && b) {
                const int32_t left = std::min(p.plLeftPixelStart[k], p.plLeftPixelStart[k + 1]);
                const int32_t right = std::max(p.plRightPixelStart[k], p.plRightPixelStart[k + 1]);
                p.plLeftPixelStart[k] = p.plLeftPixelStart[k + 1] = left;
                p.plRightPixelStart[k] = p.plRightPixelStart[k + 1] = right;
            }
            if (a) p.piScanDir[k] = direction;
            if (b) p.piScanDir[k + 1] = direction;
        }
        return;
    }
    for (int32_t k = upward ? end - 1 : first; upward ? k >= first : k < end; k += upward ? -1 : 1) {
        if (hasContent(k)) p.piScanDir[k] = nextDirection();
    }
}

// Reversing inside the span leaves its bounds valid: pixels 1, 2, 3, 0 at 10..13 become 0, 3, 2, 1
// at 10..13. A second call would undo the first.
void ReverseWestLines(PDEV& p, const BandBuffer& band) {
    if (!Tracked(p) || !band.bits) return;
    const int32_t first = std::max(p.bs.iFirstLine, 0);
    const int32_t end = std::min(p.bs.iEndLine, LineCount(p, band));
    for (int32_t i = first; i < end; ++i) {
        if (p.piScanDir[i] != 'W') continue;
        const int32_t left = p.plLeftPixelStart[i];
        const int32_t right = p.plRightPixelStart[i];
        if (left < 0 || right >= band.width || left > right) continue;
        uint8_t* line = BandLine(band, i);
        std::reverse(line + left, line + right + 1);
    }
}

}  // namespace klv
