/*
 * Overwrites a settings block with defaults in two parts. Fields that belong to the job are reset
 * only when DriverMode does not name the control panel as the caller; the image adjustments and
 * the pen table are reset for both callers. DriverMode and MachineID are inputs: they are read,
 * not changed, and have to be set before the call.
 */
#include "settingsui/core/AdvancedDefaults.h"

#include <cstring>

#include "settingsui/core/EngravingFieldRules.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/PenTable.h"

namespace klv::zrvgui {
namespace {

constexpr uint32_t kDefaultScale = 10000;  // VectorXScale/VectorYScale 1.0
constexpr uint32_t kDensityFive = '5';     // ImageDensity is a digit's character code
constexpr uint32_t kDefaultPrintDir = 'D';
constexpr uint32_t kDefaultRasterDir = 'B';
constexpr uint32_t kRasterOptimizerQuality = 2;
constexpr uint32_t kVectorOptimizerBoth = 3;  // enhance and sort
constexpr int32_t kFullDensity = 1000;
// Lens deflections (mils) by power step: the 1.5-inch lens, then the 2.0-inch one.
constexpr int32_t kDeflections[kPrinterSettingsDeflections] = {17, 26, 35, 43, 52, 69, 88, 200,
                                                               13, 20, 26, 33, 39, 52, 65, 156};

}  // namespace

void ApplyAdvancedDefaults(PrinterSettings& b) {
    if (b.DriverMode != kSettingsCallerControlPanel) {
        b.PageHeight = static_cast<uint32_t>(DefaultPageHeight(static_cast<int32_t>(b.MachineID)));
        b.PageWidth = static_cast<uint32_t>(DefaultPageWidth(static_cast<int32_t>(b.MachineID)));
        b.VectorXScale = b.VectorYScale = kDefaultScale;
        b.RotorCircumference = kNoCircumference;
        // Stores 53, the character code of '5', not the number 5.
        b.ImageDensity = kDensityFive;
        b.InvertColor = 0;
        b.Mirror = 0;
        b.FixtureType = 0;
        b.PrintDir = kDefaultPrintDir;
        b.RasterDir = kDefaultRasterDir;
        b.RasterOptimizer = kRasterOptimizerQuality;
        b.VectorOptimizer = kVectorOptimizerBoth;
        b.PrintMode = kPrintNormal;
        std::memset(b.ThreeDPwrCalib, 0, sizeof b.ThreeDPwrCalib);
        std::memset(&b.Shoulder, 0, sizeof b.Shoulder);
        // Copies as many bytes as the field holds, so kDeflections has to match it in element size
        // and count.
        std::memcpy(b.Deflections, kDeflections, sizeof b.Deflections);
        b.Compress = b.SavePreviewBitmaps = b.SaveBandBitmaps = b.JobDataLogging = 0;
    }
    b.Enhanced = 0;
    b.Contrast = 0;
    b.Definition = 0;
    b.Density = kFullDensity;
    b.MetricPage = 0;
    b.MechTweak = 0;
    b.LLTweak = 0;
    for (PrinterSettingsPen& pen : b.Pens) {
        pen.AirAssist = 0;
        pen.Mode = kPenRasterVector;
        pen.Mode2 = kPenRasterVector;
        pen.Mode3 = kPenRaster;
        pen.Power = kDefaultPenPower;
        pen.Speed = kDefaultPenSpeed;
        pen.Rate = kDefaultPenRate;
        pen.ZDisp = kDefaultPenZ;
    }
    // Has to follow the loop, which gives every pen kPenRaster here; the second pen alone ends
    // with kPenRasterVector in all three modes.
    b.Pens[1].Mode3 = kPenRasterVector;
}

}  // namespace klv::zrvgui
