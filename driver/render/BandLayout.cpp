/*
 * Computes the band split of a page and the state of the band that a code stands for. The band
 * height comes first, then the overlap, which is limited by that height, then the layout, which
 * needs both; the caller puts them into a BandPage. SetupBandState derives one band's position,
 * overlaps and printable window from it, and FollowingBandCode uses the flags set there to step to
 * the next code.
 */
#include "driver/render/BandLayout.h"

#include <algorithm>
#include <cmath>

namespace klv {
namespace {

constexpr int32_t kProfileLastMil = 255;

bool IsPreviewCode(int32_t code) { return code >= 0 && code <= 999; }
bool IsRasterCode(int32_t code) { return code >= 1000 && code <= 8999; }

// Whole pixels (lines) inside a 9-mil margin; a missing pitch gives no margin.
int32_t MarginCount(double pitch) {
    // Written as a negation so that a NaN pitch is caught too.
    if (!(pitch > 0.0)) return 0;
    const double count = std::trunc(9.0 / pitch);
    // Capped before the cast, because converting a double outside the int32_t range is undefined.
    return count > 1e6 ? 1000000 : static_cast<int32_t>(count);
}

}  // namespace

int32_t ComputeBandHeight(int32_t pageLines) {
    // Halves are rounded up: 301 lines give 151, while 60 give the minimum of 50 and 3000 the
    // maximum of 250.
    return std::clamp((pageLines + 1) / 2, kMinBandHeight, kMaxBandHeight);
}

int32_t ComputeShoulderScans(int32_t shoulderMils, double linePitch, int32_t bandHeight) {
    if (!(linePitch > 0.0)) return 0;
    const int32_t mils = std::clamp(shoulderMils, 0, kProfileLastMil);
    int32_t scans = static_cast<int32_t>(mils / linePitch + 0.5);
    // Keeps at least kMinBandHeight lines between the two overlaps: a height of 250 allows 100.
    const int32_t limit = (bandHeight - kMinBandHeight) / 2;
    if (limit < scans) scans = limit;
    return scans < 0 ? 0 : scans;
}

// With 1000 lines, height 250 and overlap 20, the top band owns 230 lines and middle bands 210
// each. Three of them fit, 140 lines remain for the bottom band, and its index is 4.
PageBandLayout ComputePageBandLayout(int32_t pageLines, int32_t bandHeight, int32_t shoulderScans) {
    const int32_t e = shoulderScans;
    PageBandLayout l{};
    l.iTopScans = std::min(pageLines, std::max(bandHeight - e, 0));
    l.iMidScans = std::max(bandHeight - 2 * e, 0);
    l.iMidBands = l.iMidScans == 0 ? 0 : std::max((pageLines - l.iTopScans) / l.iMidScans, 0);
    const int32_t rest = pageLines - (l.iTopScans + l.iMidBands * l.iMidScans);
    l.iBotScans = std::min(bandHeight, std::max(rest, 0));
    // When nothing remains, the last middle band becomes the bottom one: 860 lines give index 3,
    // 210 bottom lines and two middle bands. With no middle band either, the top band is the whole
    // page.
    if (l.iBotScans > 0) {
        l.iBotBandIndex = l.iMidBands + 1;
    } else if (l.iMidBands > 0) {
        l.iBotBandIndex = l.iMidBands;
        l.iBotScans = l.iMidScans;
        l.iMidBands -= 1;
    } else {
        l.iBotBandIndex = 0;
        l.iMidScans = 0;
    }
    return l;
}

int32_t PhysicalBandIndex(const BandPage& page, int32_t printIndex) {
    return page.printUpward ? page.layout.iBotBandIndex - printIndex : printIndex;
}

bool SetupBandState(BandState& b, const BandPage& page, int32_t code) {
    const PageBandLayout& l = page.layout;
    const int32_t B = page.bandHeight;
    const int32_t W = page.pageWidth;
    const int32_t e = page.shoulderScans;

    b.iBandCode = code;
    const bool banded = IsPreviewCode(code) || IsRasterCode(code);
    b.bPreviewPass = IsPreviewCode(code);
    b.bRasterPass = IsRasterCode(code);
    b.bVectorBand = code == kBandCodeVector;
    b.bPageDone = code > kBandCodeVector || code < kBandCodePageStart;
    b.bGrayPass = code >= 1000 && code <= 1999;
    b.bColorPass = code >= 2000 && code <= 8999;
    b.bFirstCode = code == 0;
    b.iPassPen = code < 0 ? 0 : code / 1000;
    // The remainder is the index in print order, so 3001 printed upward with bottom index 4 is
    // physical band 3.
    const int32_t k = PhysicalBandIndex(page, code % 1000);
    b.bFirstBand = banded && k == 0;
    b.bLastBand = banded && k == l.iBotBandIndex;

    b.iLeftOverlap = 0;
    b.iRightOverlap = 0;
    b.iTopOverlap = banded && !b.bFirstBand ? e : 0;
    b.iBottomOverlap = banded && !b.bLastBand ? e : 0;

    b.iBandWidth = W;
    b.iBandHeight = b.bVectorBand ? page.pageLines : B;

    if (b.bPageDone) {
        b.ptlBandOriginX = -1;
        b.ptlBandOriginY = -1;
    } else if (b.bVectorBand || b.bFirstBand) {
        b.ptlBandOriginX = 0;
        b.ptlBandOriginY = 0;
    } else {
        b.ptlBandOriginX = 0;
        // The origin lies one overlap above the band's own lines: in the 1000-line example band 2
        // owns lines from 440 and starts at 420.
        b.ptlBandOriginY = (k - 1) * l.iMidScans + l.iTopScans - b.iTopOverlap;
    }

    if (page.rotary) {
        b.iFirstLine = 0;
        b.iEndLine = B;
    } else {
        const int32_t m = MarginCount(page.linePitch);
        b.iFirstLine = b.bFirstBand ? std::min(m, B - 1) : 0;
        b.iEndLine = b.bLastBand ? std::max(B - m, 0) : B;
    }
    const int32_t n = MarginCount(page.pixelPitch);
    b.iFirstPixel = std::min(W - 1, std::max(n, 0));
    b.iEndPixel = std::max(W - n, 0);

    b.iFirstLine = std::max(b.iFirstLine, b.iTopOverlap);
    if (b.bLastBand) {
        // The bottom band holds the page's last lines after its top overlap; when
        // it is also the top band, the whole (short) page.
        const int32_t lastLines = b.bFirstBand ? l.iTopScans : b.iTopOverlap + l.iBotScans;
        b.iEndLine = std::min(b.iEndLine, lastLines);
    } else {
        b.iEndLine = std::min(b.iEndLine, B - b.iBottomOverlap);
    }
    // An empty window is stored as four zeros, so start never exceeds end.
    if (b.iFirstPixel >= b.iEndPixel || b.iFirstLine >= b.iEndLine) {
        b.iFirstPixel = b.iFirstLine = b.iEndPixel = b.iEndLine = 0;
    }
    return page.printUpward ? b.bLastBand : b.bFirstBand;
}

int32_t FollowingBandCode(const BandState& b, bool printUpward, bool& newPass) {
    const bool lastOfPass = printUpward ? b.bFirstBand : b.bLastBand;
    newPass = lastOfPass;
    // Drops the index and moves to the next thousand: 3004 gives 4000, and the end of pen 8's pass
    // gives 9000, the vector band. That one is neither first nor last, so it goes on to 9001, page
    // done.
    if (lastOfPass) return b.iBandCode / 1000 * 1000 + 1000;
    return b.iBandCode + 1;
}

}  // namespace klv
