#pragma once
// The values of the driver's Advanced page as it shows and reads them: image
// enhancement percentages, the enhancement calculation, vector scales, the
// rotary rotation factor and the mechanical tuning value.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"
#include "driver/ui/ShortText.h"

namespace klv {

constexpr int32_t kPercentTenthsMax = 1000;  // 100.0 %
constexpr int32_t kScaleOne = 10000;         // a scale factor of 1.0000
constexpr int32_t kVectorScaleMin = 9000;    // 0.9000
constexpr int32_t kVectorScaleMax = 11000;   // 1.1000
constexpr int32_t kTuningMin = -15;          // the tuning bar's ends
constexpr int32_t kTuningMax = 15;

// The number an editor's text starts with, as the C library's "%f" and "%d"
// read it. False when the text starts with no number.
bool ReadDecimal(std::u16string_view text, double& value);
bool ReadInteger(std::u16string_view text, int64_t& value);

// A percentage in tenths: " 7.5" style below 100 %, "100" at or above it.
ShortText FormatPercentTenths(int32_t value);
// A typed percentage in tenths: negative or unreadable reads 0, more than
// 100 % reads 1000.
int32_t ParsePercentTenths(std::u16string_view text);
// A percent bar's new value for a scroll code (lines 1 %, pages 5 %).
int32_t ScrollPercentTenths(int code, int32_t value, int32_t thumb);

// Contrast, definition and density from the first pen's power.
struct Enhancement {
    int32_t contrast;
    int32_t definition;
    int32_t density;
};
Enhancement CalculateEnhancement(int32_t firstPenPower);

// A scale factor in 1/10000 as "1.0000".
ShortText FormatScale(int32_t value);

// A typed vector scale, clamped to 0.9..1.1; false (value untouched) when the
// text holds no number.
bool ParseVectorScale(std::u16string_view text, int32_t& value);
// A spin bar's step on a vector scale: up +1, down -1, clamped.
int32_t SpinVectorScale(int code, int32_t value);

// The rotation factors a model's rotary fixture allows. A model without a
// rotary range (its nominal overlap is 0 or less, as in the oldest rows) has
// no factor to edit.
struct RotaryRange {
    bool exists;
    int32_t low;
    int32_t high;
};
RotaryRange RotaryFactorRange(const MachineModel& model);

// Stores a rotation factor clamped into the model's range and the overlap it
// gives. False, record untouched, when the model has no rotary range.
bool SetRotaryFactor(EngraverDevMode& record, int32_t factor);
// A typed factor ("1.0000"); false, record untouched, when the text holds no
// number or the model has no rotary range.
bool ParseRotaryFactor(EngraverDevMode& record, std::u16string_view text);
// The spin bar: the edit's text is read first, then up +1 or down -1.
bool SpinRotaryFactor(EngraverDevMode& record, std::u16string_view text, int code);

// The tuning bar: lines 1, pages 5, ends -15 and +15, the thumb a signed
// 16-bit position; clamped to -15..15.
int32_t ScrollTuning(int code, int32_t value, int32_t thumb);
// "-5", "0", "+5".
ShortText FormatTuning(int32_t value);

// Print direction letters and the dither type's icon.
constexpr int32_t kPrintDirUp = 'U';
constexpr int32_t kPrintDirDown = 'D';
// The icon of a dither type, 0 for a stored value outside 0..2.
uint16_t DitherIconId(int32_t ditherType);
uint16_t PrintDirIconId(int32_t printDir);

}  // namespace klv
