#include "driver/settings/DevModeSettings.h"

namespace klv {
namespace {

constexpr uint32_t kMinResolution = 83;
constexpr uint32_t kMaxResolution = 1000;
constexpr int16_t kPortrait = 1;
constexpr int16_t kLandscape = 2;

// Steps per inch available for one pixel row: 1000 motor steps per inch, or
// with the rotary attachment the rotor's overlap spread over its circumference.
double BaseSteps(const EngraverDevMode& r, bool rotary) {
    if (!rotary) return 1000.0;
    // A circumference of 0 (or less) in a damaged record or file would divide
    // by zero below; the model's field height is what a new record would hold.
    int32_t circumference = r.RotorCircumference > 0 ? r.RotorCircumference : r.Model.FieldHeight;
    const int64_t mils = (static_cast<int64_t>(circumference) * 1000 + 253) / 254;
    if (mils <= 0) return 1000.0;
    return static_cast<double>(r.RotaryOverlap) * 1000.0 / static_cast<double>(mils);
}

// "Integer part of steps": 0 becomes 1, and so does a negative value from a damaged record.
uint32_t StepDivisor(double steps) { return steps < 1.0 ? 1u : static_cast<uint32_t>(steps); }

uint32_t ClampResolution(uint32_t value) {
    ClampToRange(value, kMinResolution, kMaxResolution);
    return value;
}

}  // namespace

FieldExtent GetFieldExtent(const EngraverDevMode& record) {
    return {record.Model.FieldWidth, record.Rotary ? record.RotorCircumference : record.Model.FieldHeight};
}

void SetScanResolution(EngraverDevMode& r, uint32_t dpi) {
    r.DPI = ClampResolution(dpi);
    const double x = BaseSteps(r, r.Rotary && r.dm.dmOrientation == kPortrait);
    uint32_t divisor = StepDivisor(x / r.DPI + 0.5);
    if (divisor > 5 && r.Model.Generation < 7) divisor = 5;
    r.DpiStepDivisor = divisor;
    const int effective = static_cast<int>(x / divisor + 0.5);
    r.dm.dmPrintQuality = static_cast<int16_t>(effective);
    r.PixelPitch = 1000.0 / effective;
}

void SetLineResolution(EngraverDevMode& r, uint32_t lpi) {
    r.LPI = ClampResolution(lpi);
    const bool rotary = r.Rotary && r.dm.dmOrientation == kLandscape;
    const double x = BaseSteps(r, rotary);
    const uint32_t divisor = StepDivisor(x / r.LPI + 0.5);
    r.LpiStepDivisor = divisor;
    const int effective = rotary ? static_cast<int>(x / divisor) : static_cast<int>(r.LPI);
    r.dm.dmYResolution = static_cast<int16_t>(effective);
    r.LinePitch = 1000.0 / effective;
}

}  // namespace klv
