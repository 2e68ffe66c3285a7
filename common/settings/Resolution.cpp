#include <cstdint>
#include <limits>

#include "common/settings/DevModeSettings.h"

namespace klv {
namespace {

constexpr uint32_t kMinResolution = 83;
constexpr uint32_t kMaxResolution = 1000;
constexpr int16_t kPortrait = 1;
constexpr int16_t kLandscape = 2;
// Motor steps per inch along an axis without the rotary attachment.
constexpr double kStepsPerInch = 1000.0;
// Below generation 7 the engraver steps at most 5 motor steps per pixel.
constexpr uint32_t kMaxOldDpiDivisor = 5;
// What the record's fields hold: step divisors are u32, effective
// resolutions positive 16-bit values.
constexpr double kDivisorLimit = 4294967296.0;
constexpr double kEffectiveLimit = std::numeric_limits<int16_t>::max() + 1.0;

// Steps per inch available for one pixel row: 1000 motor steps per inch, or
// with the rotary attachment the rotor's overlap spread over its circumference.
double BaseSteps(const EngraverDevMode& r, bool rotary) {
    if (!rotary) return kStepsPerInch;
    // A circumference of 0 (or less) in a damaged record or file would divide
    // by zero below; the model's field height is what a new record would hold.
    int32_t circumference = r.RotorCircumference > 0 ? r.RotorCircumference : r.Model.FieldHeight;
    const int64_t mils = (static_cast<int64_t>(circumference) * 1000 + 253) / 254;
    if (mils <= 0) return kStepsPerInch;
    return static_cast<double>(r.RotaryOverlap) * 1000.0 / static_cast<double>(mils);
}

// "Integer part of steps": 0 becomes 1, and so does a negative value from a
// damaged record. False when the divisor would not fit its field.
bool StepDivisor(double steps, uint32_t& divisor) {
    if (!(steps < kDivisorLimit)) return false;
    divisor = steps < 1.0 ? 1u : static_cast<uint32_t>(steps);
    return true;
}

// The integer part of an effective resolution, when it is one the record can
// hold (at least 1 and within 16 bits).
bool EffectiveResolution(double value, int& effective) {
    if (!(value >= 1.0 && value < kEffectiveLimit)) return false;
    effective = static_cast<int>(value);
    return true;
}

uint32_t ClampResolution(uint32_t value) {
    ClampToRange(value, kMinResolution, kMaxResolution);
    return value;
}

bool ScanRule(EngraverDevMode& r, double x) {
    uint32_t divisor = 0;
    int effective = 0;
    if (!StepDivisor(x / r.DPI + 0.5, divisor)) return false;
    if (divisor > kMaxOldDpiDivisor && r.Model.Generation < 7) divisor = kMaxOldDpiDivisor;
    if (!EffectiveResolution(x / divisor + 0.5, effective)) return false;
    r.DpiStepDivisor = divisor;
    r.dm.dmPrintQuality = static_cast<int16_t>(effective);
    r.PixelPitch = 1000.0 / effective;
    return true;
}

bool LineRule(EngraverDevMode& r, double x, bool rotary) {
    uint32_t divisor = 0;
    int effective = 0;
    if (!StepDivisor(x / r.LPI + 0.5, divisor)) return false;
    if (!EffectiveResolution(rotary ? x / divisor : static_cast<double>(r.LPI), effective)) return false;
    r.LpiStepDivisor = divisor;
    r.dm.dmYResolution = static_cast<int16_t>(effective);
    r.LinePitch = 1000.0 / effective;
    return true;
}

}  // namespace

FieldExtent GetFieldExtent(const EngraverDevMode& record) {
    return {record.Model.FieldWidth, record.Rotary ? record.RotorCircumference : record.Model.FieldHeight};
}

// A rotor whose overlap and circumference give numbers the record cannot
// hold is not used: the rule falls back to the steps without the rotary and
// reports it.
bool SetScanResolution(EngraverDevMode& r, uint32_t dpi) {
    r.DPI = ClampResolution(dpi);
    const bool rotary = r.Rotary && r.dm.dmOrientation == kPortrait;
    if (ScanRule(r, BaseSteps(r, rotary))) return true;
    ScanRule(r, kStepsPerInch);
    return false;
}

bool SetLineResolution(EngraverDevMode& r, uint32_t lpi) {
    r.LPI = ClampResolution(lpi);
    const bool rotary = r.Rotary && r.dm.dmOrientation == kLandscape;
    if (LineRule(r, BaseSteps(r, rotary), rotary)) return true;
    LineRule(r, kStepsPerInch, false);
    return false;
}

}  // namespace klv
