#pragma once
// How a page is cut into bands and which band each band code names. Pure
// arithmetic on the page size, the band height and the rubber-stamp overlap,
// kept apart from the device record so that it can be checked on its own.
#include <cstdint>

namespace klv {

constexpr int32_t kMinBandHeight = 50;
constexpr int32_t kMaxBandHeight = 250;
constexpr int32_t kMaxBands = 1000;
constexpr int32_t kPenSlots = 9;  // pen 0 (white) and pens 1..8

// Band codes: -1 page start, 0..999 preview, 1000 x pen + index raster pass,
// 9000 the vector band, 9001 page finished or cancelled.
constexpr int32_t kBandCodePageStart = -1;
constexpr int32_t kBandCodeVector = 9000;
constexpr int32_t kBandCodeDone = 9001;

struct PageBandLayout {
    int32_t iTopScans;
    int32_t iMidScans;
    int32_t iBotScans;
    int32_t iMidBands;
    int32_t iBotBandIndex;
};

// B: half the page's lines, held to 50..250.
int32_t ComputeBandHeight(int32_t pageLines);

// Rubber-stamp overlap lines of a band: the shoulder width in lines, at most
// (B - 50) / 2, never negative. The width is clamped to the profile first so a
// damaged record cannot ask for more than the profile holds.
int32_t ComputeShoulderScans(int32_t shoulderMils, double linePitch, int32_t bandHeight);

PageBandLayout ComputePageBandLayout(int32_t pageLines, int32_t bandHeight, int32_t shoulderScans);

// What the band geometry depends on besides the code.
struct BandPage {
    int32_t pageWidth;      // W, pixels
    int32_t pageLines;      // L
    int32_t bandHeight;     // B
    int32_t shoulderScans;  // e
    PageBandLayout layout;
    bool printUpward;  // PrintDir 'U'
    bool rotary;
    bool portrait;
    double pixelPitch;  // mils
    double linePitch;   // mils
};

// The band state of the device record, in its field order.
struct BandState {
    int32_t iBandWidth;
    int32_t iBandHeight;
    int32_t ptlBandOriginX;
    int32_t ptlBandOriginY;
    int32_t iLeftOverlap;
    int32_t iTopOverlap;
    int32_t iRightOverlap;
    int32_t iBottomOverlap;
    int32_t iFirstPixel;
    int32_t iFirstLine;
    int32_t iEndPixel;
    int32_t iEndLine;
    int32_t bPreviewPass;
    int32_t bRasterPass;
    int32_t bVectorBand;
    int32_t bPageDone;
    int32_t bGrayPass;
    int32_t bColorPass;
    int32_t bFirstBand;
    int32_t bLastBand;
    int32_t bFirstCode;
    int32_t iPassPen;
    int32_t bNewColor;
    int32_t iBandCode;
};

// The physical band (0 = top of the page) of a band index counted in print order.
int32_t PhysicalBandIndex(const BandPage& page, int32_t printIndex);

// Sets every field of the band state from the code and the page (the bNewColor
// flag is left as it is). Returns true when this band is the first band of its
// pass in print order, where the scan direction starts afresh.
bool SetupBandState(BandState& band, const BandPage& page, int32_t code);

// The code that follows `code` in the pass sequence, without looking at
// content: the next band of the pass, or band 0 of the next pass after the last
// band of a pass. `newPass` tells which of the two it was.
int32_t FollowingBandCode(const BandState& band, bool printUpward, bool& newPass);

}  // namespace klv
