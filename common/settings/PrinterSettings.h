#pragma once
// The printer settings block: the fixed 1776-byte record that carries a job's
// or a printer's laser settings into the printer settings library and back.
// The control panel builds it from a job, the driver user interface from the
// printer's device settings; the library edits its own copy and copies the
// result back on each commit. Every offset is part of the library's calling
// convention and is pinned below.
//
// Version and JobName are 32-bit addresses of wide texts in the caller's
// process. The deliverables are 32-bit, where they hold the texts' addresses.
// A 64-bit build cannot put an address in four bytes: there both carry 0
// (null), and the library reads nothing through them (it never does: the
// version and job name are for display and diagnostics only).
#include <cstdint>

#include "common/base/StorageLayout.h"
#include "common/settings/ShoulderSettings.h"

namespace klv {

constexpr uint32_t kPrinterSettingsSize = 1776;
constexpr int kPrinterSettingsPens = 8;
constexpr int kPrinterSettingsDeflections = 16;
constexpr int kPrinterSettingsPowerCalibration = 16;
constexpr char16_t kPrinterSettingsVersion[] = u"Version 1.0";  // what the control panel passes

// CurrentPage: the settings sheet's page shown first (and last shown).
constexpr uint32_t kSettingsPageMaterials = 0;
constexpr uint32_t kSettingsPageAdvanced = 1;
// DriverMode: who called.
constexpr uint32_t kSettingsCallerControlPanel = 0;
constexpr uint32_t kSettingsCallerDriver = 1;

#pragma pack(push, 4)

// One pen, the same ten words as a queued job's pen.
struct PrinterSettingsPen {
    uint32_t Speed;     // per mille of MaxSpeed, 1..1000
    uint32_t Power;     // tenths of a percent, 0..1000
    uint32_t Rate;      // pulses per inch
    uint32_t ZDisp;     // mils
    uint32_t Color;     // colour index
    uint32_t Mode;      // 0 raster and vector, 1 raster, 2 vector, 3 skip
    uint32_t Mode2;     // remembered for print modes Normal and Reduction
    uint32_t Mode3;     // remembered for print modes 3D and Rubber Stamp
    int32_t AirAssist;  // kind in the high 16 bits (0 off, 1 air, 2 gas), flow in tenths of a percent below
    int32_t Laser;      // 0 both, 1 top, 2 bottom
};

struct PrinterSettings {
    uint32_t Size;     // kPrinterSettingsSize; the library refuses any other value
    uint32_t Version;  // address of the caller's version text (0 in a 64-bit build)
    uint32_t JobName;  // address of the job's name (control panel; 0 in a 64-bit build and from the driver)
    PrinterSettingsPen Pens[kPrinterSettingsPens];
    ShoulderSettings Shoulder;
    uint32_t CurrentPage;
    uint32_t MachineID;
    uint32_t FixtureType;  // 0 none, 1 rotary, 2 custom
    int32_t MechTweak;
    uint32_t PrintMode;
    uint32_t PrintDir;  // 'U' or 'D'
    uint32_t DitherType;
    uint32_t VectorOptimizer;
    uint32_t ImageDensity;  // '1'..'8'
    uint32_t Language;      // index into the language list
    uint32_t RasterDir;     // 'B', 'E' or 'W'
    uint32_t RasterOptimizer;
    int32_t LLTweak;
    int32_t RastMarkingAdj;  // tenths of a percent
    int32_t VectMarkingAdj;
    int32_t VectCuttingAdj;
    uint32_t FieldHeightMils;
    uint32_t FieldWidthMils;
    uint32_t PageHeight;  // 0.1 mm
    uint32_t PageWidth;   // 0.1 mm
    uint32_t MaterialCode;
    uint32_t CustomHeightMils;
    uint32_t MaterialThickness;  // mils
    uint32_t FilterUtil;
    uint32_t MaxSpeed;
    uint32_t MinSpeed;
    uint32_t MaxZMils;
    int32_t Contrast;
    int32_t Definition;
    int32_t Density;
    uint32_t ReductionWidth;
    uint32_t VectorXScale;  // 10000 = 1.0
    uint32_t VectorYScale;
    uint32_t RotorCircumference;  // 0.1 mm
    uint32_t RotaryFactor;
    int32_t Deflections[kPrinterSettingsDeflections];  // 1.5-inch lens, then 2.0-inch lens
    uint32_t LaserPowerRatioTop;                       // percent
    uint32_t LaserPowerRatioBottom;
    uint32_t ThreeDPwrCalib[kPrinterSettingsPowerCalibration];
    double LinearDeviationSteps;  // the path cache's step, 1/16 mil, as in the device settings
    uint32_t DriverMode;          // kSettingsCallerControlPanel or kSettingsCallerDriver
    uint32_t FromMaterial;
    uint32_t MetricPage;
    uint32_t SendZPos;
    uint32_t Enhanced;
    uint32_t Texture;
    uint32_t Mirror;
    uint32_t InvertColor;
    uint32_t DualHeadInstalled;
    uint32_t Compress;
    uint32_t Twinbeam;
    uint32_t LinearizePolylines;
    uint32_t SavePreviewBitmaps;
    uint32_t SaveBandBitmaps;
    uint32_t JobDataLogging;
    uint32_t IgnoreLineThickness;
};

#pragma pack(pop)

KLV_ASSERT_SIZE(PrinterSettingsPen, 40);
KLV_ASSERT_SIZE(PrinterSettings, kPrinterSettingsSize);
KLV_ASSERT_OFFSET(PrinterSettings, Pens, 12);
KLV_ASSERT_OFFSET(PrinterSettings, Shoulder, 332);
KLV_ASSERT_OFFSET(PrinterSettings, CurrentPage, 1428);
KLV_ASSERT_OFFSET(PrinterSettings, Deflections, 1568);
KLV_ASSERT_OFFSET(PrinterSettings, ThreeDPwrCalib, 1640);
KLV_ASSERT_OFFSET(PrinterSettings, LinearDeviationSteps, 1704);
KLV_ASSERT_OFFSET(PrinterSettings, DriverMode, 1712);
KLV_ASSERT_OFFSET(PrinterSettings, IgnoreLineThickness, 1772);

// What goes in Version and JobName for a text of the caller's: its address in
// a 32-bit build, 0 in a 64-bit one.
inline uint32_t PrinterSettingsTextField(const char16_t* text) {
    if constexpr (sizeof(void*) == sizeof(uint32_t)) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
    } else {
        (void)text;
        return 0;
    }
}

}  // namespace klv
