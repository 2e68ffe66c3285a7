/*
 * Fills a settings block from a material record, then scales its process pens by the operator's
 * intensity adjustments. ApplyMaterialToSettings reads the block's DriverMode, Twinbeam,
 * FixtureType, RotorCircumference and CustomHeightMils, so these must be set beforehand. It also
 * stores the adjustments that ApplyIntensityAdjustments later multiplies into the pens, so the
 * material has to be applied first. Both end by clamping the three process pens.
 */
#include "settingsui/core/MaterialApply.h"

#include <algorithm>

#include "common/framework/Numeric.h"
#include "common/settings/ShoulderSettings.h"
#include "settingsui/core/EngravingFieldRules.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/SettingsUnits.h"

namespace klv::zrvgui {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kPenFullScale = 1000;
constexpr int32_t kHundredthsPerPerMille = 10;  // database percent hundredths to per mille
constexpr int32_t kTenthsPerPercent = 10;
constexpr uint32_t kDigitZero = 48;  // ImageDensity holds the digit's character code
constexpr uint32_t kDensityFirst = 49;
constexpr uint32_t kDensityLast = 54;
constexpr uint32_t kDensityLastTwinbeam = 56;
constexpr uint32_t kDensityFallback = 53;
constexpr uint32_t kPrintUp = 'U';
constexpr uint32_t kPrintDown = 'D';
constexpr uint32_t kFixtureNone = 0;
constexpr uint32_t kFixtureRotary = 1;
constexpr uint32_t kPenModeRaster = 1;
constexpr uint32_t kPenModeVector = 2;
constexpr uint32_t kPenModeSkip = 3;
constexpr uint32_t kSkipRate = 10;
constexpr uint32_t kRasterRate = 500;
constexpr int32_t kPenMaxRate = 1000;
constexpr uint32_t kPrintModeMaterialNormal = 4;

constexpr uint32_t kPrintModes[] = {
    kPrintModeMaterialNormal,  // Normal
    2,                         // 3D
    3,                         // Rubber Stamp
    1,                         // Clip Art
    5,                         // Reduction
};

// A database value (hundredths of a percent) as a pen's per mille, never negative.
uint32_t PerMille(int64_t hundredths) {
    // 7559 hundredths give 755; the remainder is dropped, not rounded.
    return hundredths <= 0 ? 0 : static_cast<uint32_t>(hundredths / kHundredthsPerPerMille);
}

uint32_t Mils(int32_t microns) {
    return microns <= 0 ? 0 : static_cast<uint32_t>(RoundToInt(microns / kMicronsPerMil));
}

uint32_t PenRate(int32_t rate) { return static_cast<uint32_t>(std::clamp(rate, 1, kPenMaxRate)); }

// The cut value at depth x between the shallow and deep cut depths. Only
// between them: outside, the line runs on to a negative power or speed,
// which as an unsigned pen value would become full power or full speed.
int64_t CutValue(int32_t x, int32_t shallowDepth, int32_t deepDepth, int32_t shallowValue,
                 int32_t deepValue) {
    // The depths may come in either order, and std::clamp needs its lower bound first.
    const int32_t low = std::min(shallowDepth, deepDepth);
    const int32_t high = std::max(shallowDepth, deepDepth);
    const double at = std::clamp(x, low, high);
    // The added half makes the truncating cast below round to the nearest value.
    const double value = Interpolate(at, shallowDepth, deepDepth, shallowValue, deepValue) + 0.5;
    return value <= 0 ? 0 : static_cast<int64_t>(value);
}

// Power may be 0 but speed may not: a stopped pen is raised to 1 per mille.
void ClampPen(PrinterSettingsPen& pen) {
    pen.Power = std::min<uint32_t>(pen.Power, kPenFullScale);
    if (pen.Speed == 0) pen.Speed = 1;
    pen.Speed = std::min<uint32_t>(pen.Speed, kPenFullScale);
}

void ClampProcessPens(PrinterSettings& b) {
    for (const int pen : {kRasterPen, kVectorMarkPen, kVectorCutPen}) ClampPen(b.Pens[pen]);
}

}  // namespace

bool BuiltInTaperProfiles::LoadTaperProfile(int32_t index, ShoulderSettings& target) const {
    return LoadShoulderProfile(&target, index, ShoulderNameIds::SettingsLibrary) == 1;
}

uint32_t BlockPrintMode(int32_t materialPrintMode) {
    if (materialPrintMode < 0 || materialPrintMode >= static_cast<int32_t>(std::size(kPrintModes)))
        return kPrintModeMaterialNormal;
    return kPrintModes[materialPrintMode];
}

void ApplyMaterialToSettings(const MaterialRecord& m, PrinterSettings& b, const TaperProfiles& tapers) {
    const PowerSettingsRecord& power = m.power;
    // When the control panel is the caller, the block keeps its own density, dither and print
    // direction.
    if (b.DriverMode != kSettingsCallerControlPanel) {
        // Density 3 is stored as 51, the character code of "3".
        b.ImageDensity = static_cast<uint32_t>(m.ImageDensity) + kDigitZero;
        if (b.Twinbeam != 0) b.ImageDensity = TwinbeamDensity(true, b.ImageDensity);
        b.DitherType = static_cast<uint32_t>(m.DitherType);
        b.PrintDir = m.PrintDirec != 0 ? kPrintUp : kPrintDown;
    }
    b.Enhanced = static_cast<uint32_t>(m.EnhancedMode);
    b.Contrast = power.EnhancedContrast;
    b.Definition = power.EnhancedDefinition;
    b.Density = power.EnhancedDensity;
    b.MechTweak = power.RasterTweak;
    b.MaterialThickness = Mils(m.MaterialThickness);
    // The adjustments are only stored here and do not touch the pens yet: 15 percent becomes 150,
    // which ApplyIntensityToPen reads as a factor of 1.15.
    b.RastMarkingAdj = m.RasterIntensity * kTenthsPerPercent;
    b.VectMarkingAdj = m.VectorMarkIntensity * kTenthsPerPercent;
    b.VectCuttingAdj = m.VectorCutIntensity * kTenthsPerPercent;
    b.FilterUtil = static_cast<uint32_t>(m.FilterUtil);
    b.ReductionWidth = static_cast<uint32_t>(m.ReductionWidth);
    b.PrintMode = BlockPrintMode(m.PrintMode);
    const uint32_t lastDensity = b.Twinbeam != 0 ? kDensityLastTwinbeam : kDensityLast;
    // Runs for the control panel's own density as well, since it stands outside the DriverMode
    // test. Codes 55 and 56 pass only with Twinbeam set; anything out of range becomes 53, the
    // digit 5.
    if (b.ImageDensity < kDensityFirst || b.ImageDensity > lastDensity) b.ImageDensity = kDensityFallback;

    // The result is not needed: when no profile is loaded, the block keeps the shoulder it had.
    tapers.LoadTaperProfile(m.TaperIndex, b.Shoulder);
    for (int i = 0; i < kPrinterSettingsPowerCalibration; ++i)
        b.ThreeDPwrCalib[i] = static_cast<uint32_t>(m.calibration[i]);

    // Resetting the three pens first keeps nothing of an earlier material in these fields. The
    // block's other pens are not touched.
    for (const int pen : {kRasterPen, kVectorCutPen, kVectorMarkPen}) {
        PrinterSettingsPen& p = b.Pens[pen];
        p.Speed = 0;
        p.Power = 0;
        p.Rate = kSkipRate;
        p.Mode = kPenModeSkip;
        p.Mode2 = kPenModeSkip;
    }
    PrinterSettingsPen& raster = b.Pens[kRasterPen];
    PrinterSettingsPen& cut = b.Pens[kVectorCutPen];
    PrinterSettingsPen& mark = b.Pens[kVectorMarkPen];
    raster.Mode = raster.Mode2 = kPenModeRaster;
    raster.Rate = kRasterRate;
    cut.Mode = cut.Mode2 = kPenModeVector;
    mark.Mode = mark.Mode2 = kPenModeVector;
    cut.Rate = PenRate(m.VectorCutPPI);
    mark.Rate = PenRate(m.VectorMarkPPI);

    uint32_t z = 0;
    if (b.FixtureType == kFixtureRotary) {
        // A block without a rotor's circumference stands for the default rotor.
        const uint32_t circumference = UsableCircumference(b.RotorCircumference);
        // Z is the rotor's radius in mils: circumference over pi is the diameter in tenths of a
        // millimetre, then converted to mils and halved. The default 254 gives 159 mils.
        z = static_cast<uint32_t>(std::max(0, RoundToInt(circumference / kPi / kTenthMmPerMil * 0.5)));
    } else {
        z = Mils(m.MaterialThickness);
        // Reached only for a fixture that is neither none nor rotary; its height is added under
        // the material's thickness.
        if (b.FixtureType != kFixtureNone) z += b.CustomHeightMils;
    }
    raster.ZDisp = cut.ZDisp = mark.ZDisp = z;

    raster.Power = PerMille(power.RasterPower);
    raster.Speed = PerMille(power.RasterSpeed);
    mark.Power = PerMille(power.VectorMarkPower);
    mark.Speed = PerMille(power.VectorMarkSpeed);
    // Material thicker than the deep cut depth is cut with the deep values. With 3000 hundredths
    // of power at 1000 microns and 9000 at 3000, a thickness of 2000 gives 6000, which is 600 per
    // mille.
    const int32_t depth = std::min(m.MaterialThickness, m.VectorDeepCutDepth);
    cut.Power = PerMille(CutValue(depth, m.VectorShallowCutDepth, m.VectorDeepCutDepth,
                                  power.VectorShallowCutPower, power.VectorDeepCutPower));
    cut.Speed = PerMille(CutValue(depth, m.VectorShallowCutDepth, m.VectorDeepCutDepth,
                                  power.VectorShallowCutSpeed, power.VectorDeepCutSpeed));
    ClampProcessPens(b);
}

// With power 800, speed 600 and an adjustment of 500, x is 1200. Power stops at 1000 and speed
// drops to 600 / 1200 * 1000 = 500, so the ratio of power to speed is kept. At exactly 1000 the
// speed stays unchanged.
void ApplyIntensityToPen(int32_t adjustment, uint32_t& power, uint32_t& speed) {
    const double x = (adjustment / 1000.0 + 1) * power;
    if (x <= kPenFullScale) {
        // An adjustment below -1000 makes x negative; the floor of 0 keeps it from wrapping to a
        // huge unsigned power.
        power = static_cast<uint32_t>(std::max(0, RoundToInt(x)));
        return;
    }
    speed = static_cast<uint32_t>(std::max(0, RoundToInt(speed / x * kPenFullScale)));
    power = kPenFullScale;
}

// Scales whatever the pens hold now, so a second call on the same block compounds the adjustment.
// Apply the material again before adjusting anew.
void ApplyIntensityAdjustments(PrinterSettings& b) {
    if (b.MaterialCode == 0) return;
    ApplyIntensityToPen(b.RastMarkingAdj, b.Pens[kRasterPen].Power, b.Pens[kRasterPen].Speed);
    ApplyIntensityToPen(b.VectMarkingAdj, b.Pens[kVectorMarkPen].Power, b.Pens[kVectorMarkPen].Speed);
    ApplyIntensityToPen(b.VectCuttingAdj, b.Pens[kVectorCutPen].Power, b.Pens[kVectorCutPen].Speed);
    ClampProcessPens(b);
}

}  // namespace klv::zrvgui
