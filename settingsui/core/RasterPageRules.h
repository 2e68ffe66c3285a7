#pragma once
// The Raster page's decisions: print modes and what they do to the pens,
// the image density's slider positions, labels and pictures, dithering and
// direction pictures, and the enhancement and tuning values as shown, typed
// and scrolled.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

inline constexpr int kPrintModeNormal = 0;
inline constexpr int kPrintModeClipArt = 1;
inline constexpr int kPrintMode3D = 2;
inline constexpr int kPrintModeRubberStamp = 3;
inline constexpr int kPrintModeOldNormal = 4;  // read as Normal
inline constexpr int kPrintModeReduction = 5;

// The print mode a block's PrintMode shows as (4 shows as Normal).
int ShownPrintMode(uint32_t printMode);
// Whether the page writes this mode back (0, 1, 2, 3, 5).
bool IsStoredPrintMode(int mode);
// Whether Configure opens a dialog for the mode (3D, rubber stamp, reduction).
bool PrintModeHasDialog(int mode);
// A print mode chosen in the combo: the pens' modes follow it and PrintMode
// becomes it. False (the block untouched) for a negative mode or the block's
// own.
bool SelectPrintMode(PrinterSettings& block, int mode);

inline constexpr uint32_t kDensityCodeBase = '1';  // ImageDensity of slider position 0
// Densities the slider offers: 6, or 8 with two beams.
int DensityCount(bool twinbeam);
int DensityPosition(uint32_t imageDensity);  // negative for a code below '1'
// The density code to store for a slider position; false when the position
// lies outside the slider's densities.
bool DensityCodeAt(int position, bool twinbeam, uint32_t& imageDensity);
// The quality and throughput pictures of a position; 0 for no picture.
int QualityBitmap(int position, bool twinbeam);
int ThroughputBitmap(int position, bool twinbeam);
// The density slider after a scroll code: a line step, or (page steps) the
// position under the cursor; within 0..count-1 either way. Thumb tracking
// and other codes change nothing.
int StepDensity(int scrollCode, int position, int positionAtCursor, bool twinbeam);

inline constexpr int kDitherHalftone = 1;
inline constexpr int kDitherErrorDiffusion = 0;
inline constexpr int kDitherBlackAndWhite = 2;
// The dither picture's click: halftone → error diffusion → black and white
// → halftone.
int32_t NextDitherType(int32_t type);
struct DitherPicture {
    int normal, hover;  // pressed and disabled take the normal one
};
// False for a type outside 0..2 (the picture stays as it is).
bool DitherPictureOf(int32_t type, DitherPicture& picture);

struct DirectionPicture {
    int normal, pressed, hover;
};
// 'U' has its own pictures; any other direction shows the 'D' ones.
DirectionPicture DirectionPictureOf(uint32_t direction);
uint32_t OtherDirection(uint32_t direction);
bool IsStoredDirection(uint32_t direction);

inline constexpr int32_t kEnhancementMax = 1000;  // tenths of a percent
inline constexpr int32_t kTuningLimit = 30;       // steps either way
// "100" at the top, else "55.5"; empty while the slider is disabled.
std::u16string EnhancementText(int32_t position, bool enabled);
// A typed enhancement in percent, into tenths within 0..1000: a negative
// entry gives 0. False (value untouched) only for a number beyond a double.
bool ParseEnhancement(std::u16string_view text, int32_t& value);
// Line steps to the neighbouring multiple of 10, page steps of 100.
int32_t StepEnhancement(int scrollCode, int32_t position);
std::u16string TuningText(int32_t position);  // "+5", "-30", "+0"
// A typed whole number limited to -30..30; false for text without one.
bool ParseTuning(std::u16string_view text, int32_t& value);
// Line steps of 1, page steps to the neighbouring multiple of 5.
int32_t StepTuning(int scrollCode, int32_t position);

}  // namespace klv::zrvgui
