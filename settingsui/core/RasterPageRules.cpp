/*
 * Turns the raw fields of a settings block into the numbers, texts and picture ids a page shows,
 * and turns clicks, scrolls and typed text back into values fit to store. Apart from
 * SelectPrintMode, which rewrites the pens and PrintMode of the block it is given, the functions
 * work on plain values and keep no state between calls. Density has two forms, a character code in
 * the block and a slider position counted from 0, and DensityPosition and DensityCodeAt convert
 * between them. The Step functions share the scroll codes below, and the Parse functions write
 * their result only on success.
 */
#include "settingsui/core/RasterPageRules.h"

#include <algorithm>
#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"

namespace klv::zrvgui {
namespace {

// Down and Up here refer to the value, not the screen: code 0, which Windows also calls SB_LINEUP,
// makes the position smaller.
constexpr int kRasterLineDown = 0;  // SB_LINELEFT / SB_LINEUP
constexpr int kRasterLineUp = 1;    // SB_LINERIGHT / SB_LINEDOWN
constexpr int kRasterPageDown = 2;  // SB_PAGELEFT
constexpr int kRasterPageUp = 3;    // SB_PAGERIGHT

constexpr uint32_t kRasterPenBoth = 0;
constexpr uint32_t kRasterPenRaster = 1;
constexpr uint32_t kRasterPenSkip = 3;
// Reduction engraves pens 1 and 4 (the vector colours of a reduction job)
// both ways and the rest as raster.
constexpr bool kReductionRasterVector[kPrinterSettingsPens] = {false, true,  false, false,
                                                               true,  false, false, false};

// Each table below is indexed by slider position, so its length must stay equal to what
// DensityCount returns for that kind of beam.
constexpr int kRasterDensities = 6;
constexpr int kRasterTwinbeamDensities = 8;
constexpr int kQuality[kRasterDensities] = {271, 272, 273, 274, 275, 270};
constexpr int kQualityTwinbeam[kRasterTwinbeamDensities] = {271, 272, 273, 274, 1321, 275, 1322, 270};
constexpr int kThroughput[kRasterDensities] = {276, 281, 280, 279, 278, 277};
constexpr int kThroughputTwinbeam[kRasterTwinbeamDensities] = {1323, 1324, 1325, 1326,
                                                               1327, 1328, 1329, 1330};

constexpr int32_t kEnhancementLine = 10;   // one tenth of the range's tenths: 1 %
constexpr int32_t kEnhancementPage = 100;  // 10 %
constexpr int32_t kTuningPage = 5;
constexpr double kEnhancementTenthsPerPercent = 10;

// The multiple of `step` below the value (from a multiple, one step less)
// or above it, within [low, high].
int32_t ToNeighbouringMultiple(int32_t value, int32_t step, bool up, int32_t low, int32_t high) {
    // Integer division cuts towards zero, so values below zero need their own formulas. With step
    // 5, going up takes 7 to 10, -7 to -5 and -5 to 0; going down takes 7 to 5, 10 to 5, 0 to -5
    // and -7 to -10.
    int32_t next = 0;
    if (up) {
        next = value >= 0 ? (value / step + 1) * step : -((-value - 1) / step) * step;
    } else {
        next = value > 0 ? ((value - 1) / step) * step : -((-value) / step + 1) * step;
    }
    return std::clamp(next, low, high);
}

}  // namespace

int ShownPrintMode(uint32_t printMode) {
    return printMode == kPrintModeOldNormal ? kPrintModeNormal : static_cast<int>(printMode);
}

bool IsStoredPrintMode(int mode) {
    return mode >= kPrintModeNormal && mode <= kPrintModeReduction && mode != kPrintModeOldNormal;
}

bool PrintModeHasDialog(int mode) {
    return mode == kPrintMode3D || mode == kPrintModeRubberStamp || mode == kPrintModeReduction;
}

// Only Mode is overwritten; Mode2 and Mode3 stay as the sources, so going back to Normal or 3D
// brings the pens' own modes back. A block that holds 4 still counts as changed when Normal is
// chosen, since 0 differs from 4, and its PrintMode becomes 0.
bool SelectPrintMode(PrinterSettings& block, int mode) {
    if (mode < 0 || static_cast<uint32_t>(mode) == block.PrintMode) return false;
    for (int pen = 0; pen < kPrinterSettingsPens; ++pen) {
        PrinterSettingsPen& p = block.Pens[pen];
        if (mode == kPrintModeNormal) {
            p.Mode = p.Mode2;
        } else if (mode == kPrintModeClipArt) {
            p.Mode = pen == 0 ? kRasterPenRaster : kRasterPenSkip;
        } else if (mode == kPrintMode3D || mode == kPrintModeRubberStamp) {
            p.Mode = p.Mode3;
        } else {
            p.Mode = kReductionRasterVector[pen] ? kRasterPenBoth : kRasterPenRaster;
        }
    }
    block.PrintMode = static_cast<uint32_t>(mode);
    return true;
}

int DensityCount(bool twinbeam) { return twinbeam ? kRasterTwinbeamDensities : kRasterDensities; }

// Subtracts in 64 bits, so a code of 0 gives -49 instead of wrapping to a huge unsigned number.
int DensityPosition(uint32_t imageDensity) {
    return static_cast<int>(static_cast<int64_t>(imageDensity) - kDensityCodeBase);
}

bool DensityCodeAt(int position, bool twinbeam, uint32_t& imageDensity) {
    if (position < 0 || position >= DensityCount(twinbeam)) return false;
    imageDensity = kDensityCodeBase + static_cast<uint32_t>(position);
    return true;
}

int QualityBitmap(int position, bool twinbeam) {
    if (position < 0 || position >= DensityCount(twinbeam)) return 0;
    return twinbeam ? kQualityTwinbeam[position] : kQuality[position];
}

int ThroughputBitmap(int position, bool twinbeam) {
    if (position < 0 || position >= DensityCount(twinbeam)) return 0;
    return twinbeam ? kThroughputTwinbeam[position] : kThroughput[position];
}

int StepDensity(int scrollCode, int position, int positionAtCursor, bool twinbeam) {
    int next = position;
    if (scrollCode == kRasterLineDown) next = position - 1;
    if (scrollCode == kRasterLineUp) next = position + 1;
    if (scrollCode == kRasterPageDown || scrollCode == kRasterPageUp) next = positionAtCursor;
    // Returns before the clamp, so a position outside the slider's range, such as -1 from an odd
    // code, is kept until a scroll really moves it.
    if (next == position) return position;
    return std::clamp(next, 0, DensityCount(twinbeam) - 1);
}

// An unknown type also goes to halftone, which brings a stray value back into the cycle.
int32_t NextDitherType(int32_t type) {
    if (type == kDitherHalftone) return kDitherErrorDiffusion;
    if (type == kDitherErrorDiffusion) return kDitherBlackAndWhite;
    return kDitherHalftone;
}

bool DitherPictureOf(int32_t type, DitherPicture& picture) {
    if (type == kDitherErrorDiffusion)
        picture = {302, 305};
    else if (type == kDitherHalftone)
        picture = {303, 306};
    else if (type == kDitherBlackAndWhite)
        picture = {301, 304};
    else
        return false;
    return true;
}

// The pressed picture of each direction is the normal picture of the other, so holding the button
// already shows what the click will give.
DirectionPicture DirectionPictureOf(uint32_t direction) {
    if (direction == 'U') return {296, 298, 300};
    return {298, 296, 294};
}

uint32_t OtherDirection(uint32_t direction) { return direction == 'U' ? 'D' : 'U'; }

bool IsStoredDirection(uint32_t direction) { return direction == 'U' || direction == 'D'; }

// The position must not be negative, because it is printed as unsigned: 555 gives "55.5" and 40
// gives "4.0".
std::u16string EnhancementText(int32_t position, bool enabled) {
    if (!enabled) return {};
    if (position == kEnhancementMax) return u"100";
    char text[32];
    const auto p = static_cast<uint32_t>(position);
    std::snprintf(text, sizeof text, "%0u.%01u", p / 10, p % 10);
    return WidenAscii(text);
}

// Copied into a string first because ParseDouble takes a terminated text, which a view need not
// be. An entry of 55.5 becomes 555, and 250 becomes 2500 and is cut to 1000.
bool ParseEnhancement(std::u16string_view text, int32_t& value) {
    const std::u16string entry(text);
    double x = 0;
    if (!ParseDouble(entry.c_str(), x)) return false;
    value = std::clamp(RoundToInt(x * kEnhancementTenthsPerPercent), 0, kEnhancementMax);
    return true;
}

// From 555 a line step up gives 560 and a page step up 600; a page step down gives 500. Other
// codes return the position unclamped.
int32_t StepEnhancement(int scrollCode, int32_t position) {
    if (scrollCode == kRasterLineDown)
        return ToNeighbouringMultiple(position, kEnhancementLine, false, 0, kEnhancementMax);
    if (scrollCode == kRasterLineUp)
        return ToNeighbouringMultiple(position, kEnhancementLine, true, 0, kEnhancementMax);
    if (scrollCode == kRasterPageDown)
        return ToNeighbouringMultiple(position, kEnhancementPage, false, 0, kEnhancementMax);
    if (scrollCode == kRasterPageUp)
        return ToNeighbouringMultiple(position, kEnhancementPage, true, 0, kEnhancementMax);
    return position;
}

std::u16string TuningText(int32_t position) {
    char text[16];
    std::snprintf(text, sizeof text, "%+d", position);
    return WidenAscii(text);
}

// Reads blanks, one optional sign and then digits, and ignores what follows the digits: "-7.9"
// gives -7 and "12abc" gives 12.
bool ParseTuning(std::u16string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const size_t digits = i;
    int64_t magnitude = 0;
    constexpr int64_t kEnough = 1000;  // any magnitude past the limit reads the same
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Capping at each digit keeps a very long entry from overflowing; 99999 stops at 1000 and
        // is then limited to 30.
        magnitude = std::min(kEnough, magnitude * 10 + (text[i] - u'0'));
        ++i;
    }
    // A lone sign or a text that starts with a letter has no digits and leaves value alone.
    if (i == digits) return false;
    value = static_cast<int32_t>(
        std::clamp<int64_t>(negative ? -magnitude : magnitude, -kTuningLimit, kTuningLimit));
    return true;
}

// Unlike StepEnhancement, this clamps for every code, even one that moves nothing. A page step up
// takes 7 to 10 and -7 to -5.
int32_t StepTuning(int scrollCode, int32_t position) {
    int32_t next = position;
    if (scrollCode == kRasterLineDown) next = position - 1;
    if (scrollCode == kRasterLineUp) next = position + 1;
    if (scrollCode == kRasterPageDown)
        next = ToNeighbouringMultiple(position, kTuningPage, false, -kTuningLimit, kTuningLimit);
    if (scrollCode == kRasterPageUp)
        next = ToNeighbouringMultiple(position, kTuningPage, true, -kTuningLimit, kTuningLimit);
    return std::clamp(next, -kTuningLimit, kTuningLimit);
}

}  // namespace klv::zrvgui
