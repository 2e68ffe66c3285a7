/*
 * Converts between the text and scroll events of the advanced settings page and the integers kept
 * in the settings record. Percentages are held in tenths, scale and rotary factors in units of
 * 1/kScaleOne, and tuning in whole steps. Typed decimals pass through ReadDecimal and
 * RoundedHalfUp and are then limited to their range, so stray input cannot store a value outside
 * it. The functions keep no state; the rotary ones write the factor and the overlap derived from
 * it into the caller's record.
 */
#include "driver/ui/AdvancedSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/settings/DevModeSettings.h"
#include "driver/ui/PenLimits.h"

namespace klv {
namespace {

// Longer than any number an editor of the page holds.
constexpr size_t kAdvancedNumberCapacity = 64;
// Beyond this a parsed value is clamped before it becomes an integer.
constexpr double kAdvancedIntegerLimit = 2.0e9;
constexpr int32_t kPercentLine = 10;  // one percent, in tenths
constexpr int32_t kPercentPage = 50;  // five percent
constexpr int32_t kTuningLine = 1;
constexpr int32_t kTuningPage = 5;
constexpr int32_t kSpinStep = 1;  // 0.0001 of a scale factor
constexpr double kTenthsPerPercent = 10.0;
constexpr double kPowerToFraction = 0.001;  // tenths of a percent to 0..1
// The enhancement curves: a square-root response spread over the percentage
// range, starting at 28 %.
constexpr double kEnhancementSpan = 2213.5946;
constexpr double kEnhancementBase = 280.0;
constexpr double kDensitySpan = 648.36185834;
constexpr uint16_t kDitherIcons[] = {4006, 4002, 4008};  // error diffusion, halftone, black and white
constexpr uint16_t kPrintUpIcon = 4045, kPrintDownIcon = 4049;

// Limiting the value first keeps the conversion to an integer defined, even for infinity. Halves
// go upward: 2.5 gives 3 and -2.5 gives -2.
int64_t RoundedHalfUp(double value) {
    if (value > kAdvancedIntegerLimit) value = kAdvancedIntegerLimit;
    if (value < -kAdvancedIntegerLimit) value = -kAdvancedIntegerLimit;
    return static_cast<int64_t>(std::floor(value + 0.5));
}

// Takes 64 bits so that callers can add a step to any 32-bit value and clamp afterwards without
// overflow.
int32_t ClampInt(int64_t v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// An ASCII copy of the text for the C library; other characters end it.
struct AsciiNumber {
    char chars[kAdvancedNumberCapacity];
    explicit AsciiNumber(std::u16string_view text) {
        size_t n = 0;
        for (char16_t c : text) {
            // One place is kept for the terminator, so at most 63 characters are copied.
            if (n + 1 >= sizeof chars || c == u'\0' || c > 0x7F) break;
            chars[n++] = static_cast<char>(c);
        }
        chars[n] = '\0';
    }
};

ShortText AsciiText(const char* text) {
    ShortText out;
    out.AppendAscii(text);
    return out;
}

}  // namespace

// Reads the number at the start of the text and ignores what follows, so "12.5 %" gives 12.5. On
// failure value is left unchanged. Infinity is accepted here and is limited later by
// RoundedHalfUp.
bool ReadDecimal(std::u16string_view text, double& value) {
    const AsciiNumber ascii(text);
    char* end = nullptr;
    const double read = std::strtod(ascii.chars, &end);
    if (end == ascii.chars || read != read) return false;  // no number, or "nan"
    value = read;
    return true;
}

// Reading stops at the first character that is not a digit, so "12.7" gives 12. Without any digits
// the result is false and value is left unchanged.
bool ReadInteger(std::u16string_view text, int64_t& value) {
    const AsciiNumber ascii(text);
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(ascii.chars, &end, 10);  // saturates when too long
    if (end == ascii.chars) return false;
    value = read;
    return true;
}

// 285 becomes "28.5", and 5 becomes " 0.5" with a leading space because the whole part is padded
// to two places. The maximum is written without a decimal.
ShortText FormatPercentTenths(int32_t value) {
    if (value >= kPercentTenthsMax) return AsciiText("100");
    if (value < 0) value = 0;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2u.%01u", static_cast<unsigned>(value / 10),
                  static_cast<unsigned>(value % 10));
    return AsciiText(buffer);
}

// "12.34" gives 123.4 and is stored as 123; "150" is held at the maximum. Negative or unreadable
// text counts as 0.
int32_t ParsePercentTenths(std::u16string_view text) {
    double percent = 0.0;
    if (!ReadDecimal(text, percent) || percent < 0.0) return 0;
    return ClampInt(RoundedHalfUp(percent * kTenthsPerPercent), 0, kPercentTenthsMax);
}

// Moving up lowers the value, as on a vertical scroll bar. An unknown code makes no step, but the
// value is still clamped.
int32_t ScrollPercentTenths(int code, int32_t value, int32_t thumb) {
    int64_t v = value;
    switch (code) {
    case kScrollLineUp: v -= kPercentLine; break;
    case kScrollLineDown: v += kPercentLine; break;
    case kScrollPageUp: v -= kPercentPage; break;
    case kScrollPageDown: v += kPercentPage; break;
    case kScrollTop: v = 0; break;
    case kScrollBottom: v = kPercentTenthsMax; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: v = thumb; break;
    default: break;
    }
    return ClampInt(v, 0, kPercentTenthsMax);
}

// Derives three settings from the first pen's power in tenths of a percent. For 500, b is 0.5:
// definition is 0.13397 * 2213.59 + 280, rounded to 577; the contrast curve gives 928, less 577
// leaves 351; density is 1000 - 458 = 542.
Enhancement CalculateEnhancement(int32_t firstPenPower) {
    double b = firstPenPower * kPowerToFraction;
    // Holding b within 0..1 keeps the arguments of the square roots from going negative.
    if (b < 0.0) b = 0.0;
    if (b > 1.0) b = 1.0;
    const int64_t definition =
        RoundedHalfUp((1.0 - std::sqrt(1.0 - b / 2.0)) * kEnhancementSpan + kEnhancementBase);
    const int64_t contrast = RoundedHalfUp((1.0 - std::sqrt(1.0 - b)) * kEnhancementSpan + kEnhancementBase);
    int64_t densityTerm = RoundedHalfUp(std::sqrt(b) * kDensitySpan);
    if (densityTerm < 0) densityTerm = 0;
    if (densityTerm > kPercentTenthsMax) densityTerm = kPercentTenthsMax;
    Enhancement e;
    e.definition = ClampInt(definition, 0, kPercentTenthsMax);
    // Contrast is the part of its curve above definition. At full power that is 2494 - 928 = 1566,
    // so the upper limit does take effect.
    e.contrast = ClampInt(contrast - e.definition, 0, kPercentTenthsMax);
    e.density = static_cast<int32_t>(kPercentTenthsMax - densityTerm);
    return e;
}

// The fraction is padded with zeros to four digits: 10005 reads "1.0005", not "1.5".
ShortText FormatScale(int32_t value) {
    const auto v = static_cast<uint32_t>(value);  // shown as the unsigned word it is stored as
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%04u", static_cast<unsigned>(v / kScaleOne),
                  static_cast<unsigned>(v % kScaleOne));
    return AsciiText(buffer);
}

bool ParseVectorScale(std::u16string_view text, int32_t& value) {
    double x = 0.0;
    if (!ReadDecimal(text, x)) return false;
    value = ClampInt(RoundedHalfUp(x * kScaleOne), kVectorScaleMin, kVectorScaleMax);
    return true;
}

// Up raises the value here, the reverse of the scroll bars above. Other codes just clamp it.
int32_t SpinVectorScale(int code, int32_t value) {
    int64_t v = value;
    if (code == kScrollLineUp) v += kSpinStep;
    if (code == kScrollLineDown) v -= kSpinStep;
    return ClampInt(v, kVectorScaleMin, kVectorScaleMax);
}

// The + 1 keeps the truncated overlap from falling below the model's minimum. With a nominal of
// 300 and a minimum of 200, 6666 would give 199, while 6667 gives 200. A nominal of 0 or less
// means there is no range and avoids the division.
RotaryRange RotaryFactorRange(const MachineModel& model) {
    if (model.RotaryNominal <= 0) return RotaryRange{false, 0, 0};
    const int64_t nominal = model.RotaryNominal;
    const auto low = static_cast<int32_t>(int64_t{model.RotaryMin} * kScaleOne / nominal + 1);
    const auto high = static_cast<int32_t>(int64_t{model.RotaryMax} * kScaleOne / nominal);
    return RotaryRange{true, low, high};
}

// Factor and overlap are stored together so that they stay in step; change the factor through this
// function. The product is formed in 64 bits to avoid overflow. A model without a range leaves the
// record untouched.
bool SetRotaryFactor(EngraverDevMode& record, int32_t factor) {
    const RotaryRange range = RotaryFactorRange(record.Model);
    if (!range.exists) return false;
    ClampToRange(factor, range.low, range.high);
    record.RotaryFactor = factor;
    record.RotaryOverlap = static_cast<int32_t>(int64_t{record.Model.RotaryNominal} * factor / kScaleOne);
    return true;
}

bool ParseRotaryFactor(EngraverDevMode& record, std::u16string_view text) {
    double x = 0.0;
    if (!RotaryFactorRange(record.Model).exists || !ReadDecimal(text, x)) return false;
    return SetRotaryFactor(record, static_cast<int32_t>(RoundedHalfUp(x * kScaleOne)));
}

bool SpinRotaryFactor(EngraverDevMode& record, std::u16string_view text, int code) {
    if (!RotaryFactorRange(record.Model).exists) return false;
    // Text still in the editor is taken over first, so the step starts from what the user sees. If
    // it cannot be read, the stored factor is stepped instead.
    ParseRotaryFactor(record, text);
    int64_t v = record.RotaryFactor;
    if (code == kScrollLineUp) v += kSpinStep;
    if (code == kScrollLineDown) v -= kSpinStep;
    // This clamp just makes the value fit 32 bits; SetRotaryFactor applies the model's limits.
    return SetRotaryFactor(record, ClampInt(v, INT32_MIN, INT32_MAX));
}

int32_t ScrollTuning(int code, int32_t value, int32_t thumb) {
    int64_t v = value;
    switch (code) {
    case kScrollLineUp: v -= kTuningLine; break;
    case kScrollLineDown: v += kTuningLine; break;
    case kScrollPageUp: v -= kTuningPage; break;
    case kScrollPageDown: v += kTuningPage; break;
    case kScrollTop: v = kTuningMin; break;
    case kScrollBottom: v = kTuningMax; break;
    case kScrollThumbPosition:
    // The thumb position is a 16-bit word, and the cast restores its sign: 65531 becomes -5.
    case kScrollThumbTrack: v = static_cast<int16_t>(thumb); break;
    default: break;
    }
    return ClampInt(v, kTuningMin, kTuningMax);
}

// Positive values get an explicit plus sign, while 0 is shown without one.
ShortText FormatTuning(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, value > 0 ? "+%d" : "%d", static_cast<int>(value));
    return AsciiText(buffer);
}

// The range test guards the table index; an unknown type gives 0 instead of an icon id.
uint16_t DitherIconId(int32_t ditherType) {
    return ditherType >= 0 && ditherType <= 2 ? kDitherIcons[ditherType] : 0;
}

// Any value other than kPrintDirUp gets the down icon.
uint16_t PrintDirIconId(int32_t printDir) { return printDir == kPrintDirUp ? kPrintUpIcon : kPrintDownIcon; }

}  // namespace klv
