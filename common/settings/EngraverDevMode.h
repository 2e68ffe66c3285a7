#pragma once
// The printer driver's device settings record: the standard 220-byte wide
// device mode followed by the driver's 3580-byte private part. The spooler
// stores it and hands it between the driver libraries, so every offset is a
// storage format and is pinned below.
//
// One record for four programs (driver, driver user interface, settings
// library, control panel), under the names the driver user interface and the
// settings library use. What was settled where the driver's older reading
// and theirs differed:
// - Names follow the offsets, never the other way round: SingleBeamLpi and
//   TwoBeamLpi (1984, 1988), RasterMargins (2016), FilterUtil (2028), the
//   three power adjustments VectCuttingAdj, VectMarkingAdj, RastMarkingAdj
//   (2032..2040, tenths of a percent), CustomHeightMils (2044),
//   Deflections[16] (2368: eight for the 1.5-inch lens, then eight for the
//   2.0-inch), LaserPowerRatioTop/Bottom (2432, 2436), Lens (2440: 15 or
//   20), LinearizePolylines (2560), SettingsDirty (2568), ReductionWidth
//   (2684), IgnoreLineThickness (3788); the pen's Laser word (+104).
// - Fields that were reserved are named and kept: HelpShown (2008), OriginX
//   and OriginY (2356, 2360, mils), CurrentPage (2688: the settings sheet's
//   page, 0 materials, 1 advanced) and the pen's Laser (0 both heads, 1 top,
//   2 bottom; the job carries it as the pen command byte). All default to 0;
//   validation looks at none of them, merge and the spooler store copy the
//   whole record, and the engraver settings file has no key for them, so
//   loading a file leaves them as they were.
// - 2588 is ZAxisControl: the switch that lets the driver send Z positions
//   (the driver user interface warns of machine damage before it is set). It
//   is 0 by default for every model; the older default of 1 for protocol
//   generations above 6 (a "simple user interface" hint nothing reads) is
//   dropped, as a Z switch must not be on unless the operator sets it.
// - LinearDeviationSteps (2552) has one unit: the path cache's step, 1/16 mil
//   (the linearizer's tolerance, default 1.0). The settings block carries the
//   same value unchanged.
// - PrintMode 4 is PrintModeMaterialDatabase: the mode of the settings taken
//   from the materials database (user-interface classes 11, and 12 with a
//   material), which the older reading called "mark and cut".
#include <cstdint>

#include "common/base/StorageLayout.h"
#include "common/settings/MachineModel.h"
#include "common/settings/ShoulderSettings.h"

namespace klv {

constexpr int kPenCount = 8;
constexpr int kDeflectionsPerLens = 8;
constexpr int32_t kLensShort = 15;  // the 1.5-inch lens; any other Lens value reads the 2.0-inch table

enum PenMode : int32_t { PenRasterVector = 0, PenRaster = 1, PenVector = 2, PenSkip = 3 };
enum AirAssist : int32_t { AirManual = 0, AirLow = 1, AirHigh = 2, AirGas = 3 };
enum PrintModeValue : int32_t {
    PrintModeNormal = 0,
    PrintModeClipart = 1,
    PrintMode3D = 2,
    PrintModeRubberStamp = 3,
    PrintModeMaterialDatabase = 4,  // settings from the materials database
    PrintModeReduction = 5,
};
enum PenLaser : int32_t { PenLaserBoth = 0, PenLaserTop = 1, PenLaserBottom = 2 };
enum DitherTypeValue : int32_t { DitherErrorDiffusion = 0, DitherHalftone = 1, DitherThreshold = 2 };

#pragma pack(push, 4)

struct PenSettings {
    char16_t Name[32];
    uint32_t ColorValue;  // COLORREF 0x00BBGGRR
    uint32_t PixelColor;  // 0x00RRGGBB, the drawing surface's order
    uint32_t Speed;       // 1/100 inch per second
    int32_t Power;        // 0..1000
    int32_t Rate;         // pulses per inch
    int32_t ZDisp;        // mils
    int32_t Mode;         // PenMode
    int32_t ModeNormal;   // mode last chosen for print modes 0 and 5
    int32_t ModeSpecial;  // mode last chosen for print modes 2 and 3
    int32_t AirAssist;
    int32_t Laser;  // PenLaser: the head(s) the pen fires
};

// The standard wide-character device mode (version 0x0401), field for field.
struct PublicDevMode {
    char16_t dmDeviceName[32];
    uint16_t dmSpecVersion;
    uint16_t dmDriverVersion;
    uint16_t dmSize;
    uint16_t dmDriverExtra;
    uint32_t dmFields;
    int16_t dmOrientation;
    int16_t dmPaperSize;
    int16_t dmPaperLength;  // the page's WIDTH in 0.1 mm (X extent of the field)
    int16_t dmPaperWidth;   // the page's HEIGHT in 0.1 mm (Y extent)
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality;  // effective DPI
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;  // effective LPI
    int16_t dmTTOption;
    int16_t dmCollate;
    char16_t dmFormName[32];
    uint16_t dmLogPixels;
    uint32_t dmBitsPerPel;
    uint32_t dmPelsWidth;
    uint32_t dmPelsHeight;
    uint32_t dmNup;
    uint32_t dmDisplayFrequency;
    uint32_t dmICMMethod;
    uint32_t dmICMIntent;
    uint32_t dmMediaType;
    uint32_t dmDitherType;
    uint32_t dmReserved1;
    uint32_t dmReserved2;
    uint32_t dmPanningWidth;
    uint32_t dmPanningHeight;
};

struct EngraverDevMode {
    PublicDevMode dm;
    char16_t SettingsFile[256];  // engraver settings file loaded on every merge
    char16_t VersionStamp[64];
    uint32_t PrivateSignature;
    uint32_t PrivateBlockSize;
    MachineModel Model;
    PenSettings Pens[kPenCount];
    int32_t RotorCircumference;  // 0.1 mm
    int32_t RotaryOverlap;
    int32_t RotaryFactor;
    uint32_t DPI;             // requested scan resolution 83..1000
    uint32_t LPI;             // requested line resolution 83..1000
    uint32_t DpiStepDivisor;  // motor steps per pixel in X
    uint32_t LpiStepDivisor;  // motor steps per line in Y
    double PixelPitch;        // mils per pixel
    double LinePitch;         // mils per line
    int32_t SingleBeamLpi;
    int32_t TwoBeamLpi;
    int32_t InvertColor;
    int32_t MetricPage;
    int32_t Mirror;
    int32_t Override;
    int32_t HelpShown;
    int32_t Rotary;
    int32_t RasterMargins;
    uint32_t MaterialCode;
    int32_t FixtureType;
    int32_t FilterUtil;
    int32_t VectCuttingAdj;
    int32_t VectMarkingAdj;
    int32_t RastMarkingAdj;
    uint32_t CustomHeightMils;
    int32_t MaterialThickness;
    char16_t MaterialName[128];
    int32_t Compress;
    int32_t AutoStart;
    int32_t DitherType;
    int32_t LanguageOffset;  // 1000 x language index
    int32_t DualHeadInstalled;
    int32_t MechTweak;
    int32_t LLTweak;
    int32_t UiValueA;
    int32_t UiValueB;
    int32_t UiSpeedLimit;
    int32_t VectorXScale;  // 10000 = 1.0
    int32_t VectorYScale;
    int32_t OriginX;  // mils
    int32_t OriginY;
    int32_t SuperMode;                             // two-beam mode
    int32_t Deflections[2 * kDeflectionsPerLens];  // 1.5-inch lens, then 2.0-inch lens
    int32_t LaserPowerRatioTop;
    int32_t LaserPowerRatioBottom;
    int32_t Lens;  // 15 selects table A, anything else table B
    int32_t DisableLaser1;
    int32_t DisableLaser2;
    int32_t Enhanced;
    int32_t Texture;
    int32_t Definition;
    int32_t Contrast;
    int32_t Density;
    int32_t ThreeDPwrCalib[16];  // the settings file's "3DPwrCalib"
    int32_t PrintDir;            // 'D' or 'U'
    int32_t RasterDir;           // 'B', 'E' or 'W'
    int32_t RasterOptimizer;
    int32_t VectorOptimizer;      // bit 1 enhanced vectors, bit 2 vector optimiser
    double LinearDeviationSteps;  // 1/16 mil
    int32_t LinearizePolylines;
    int32_t TuningOverride;
    int32_t SettingsDirty;
    int32_t PrintMode;
    int32_t SavePreviewBitmaps;
    int32_t SaveBandBitmaps;
    int32_t JobDataLogging;
    int32_t ZAxisControl;
    int32_t SendZPos;
    int32_t Reserved2596;
    double OptMaxRunLength;
    double OptLongSegment;
    int32_t EnhStartSpeed;
    int32_t EnhEndSpeed;
    double EnhSpeedLengthLow;
    int32_t EnhMinSpeed;
    int32_t Reserved2636;
    double EnhSpeedLengthHigh;
    int32_t EnhSpeedAtHigh;
    int32_t EnhClampLow;
    int32_t EnhClampHigh;
    int32_t Reserved2660;
    double JoinToleranceSlow;
    double JoinToleranceFast;
    int32_t YagPulse;
    uint32_t ReductionWidth;
    int32_t CurrentPage;
    ShoulderSettings Shoulder;
    int32_t IgnoreLineThickness;
    uint16_t Magic;
    uint16_t Reserved3794[3];
};

#pragma pack(pop)

constexpr uint16_t kDevModeSpecVersion = 0x0401;
constexpr uint16_t kDevModeDriverVersion = 0x4000;
constexpr uint16_t kPublicDevModeSize = 220;
constexpr uint16_t kPrivateDevModeSize = 3580;
constexpr uint16_t kDevModeMagic = 0x4778;
constexpr uint32_t kPrivateSignature = 0x5045444D;
constexpr uint32_t kPrivateBlockSize = 4096;

KLV_ASSERT_SIZE(PenSettings, 108);
KLV_ASSERT_OFFSET(PenSettings, ColorValue, 64);
KLV_ASSERT_OFFSET(PenSettings, PixelColor, 68);
KLV_ASSERT_OFFSET(PenSettings, Speed, 72);
KLV_ASSERT_OFFSET(PenSettings, Power, 76);
KLV_ASSERT_OFFSET(PenSettings, Rate, 80);
KLV_ASSERT_OFFSET(PenSettings, ZDisp, 84);
KLV_ASSERT_OFFSET(PenSettings, Mode, 88);
KLV_ASSERT_OFFSET(PenSettings, ModeNormal, 92);
KLV_ASSERT_OFFSET(PenSettings, ModeSpecial, 96);
KLV_ASSERT_OFFSET(PenSettings, AirAssist, 100);
KLV_ASSERT_OFFSET(PenSettings, Laser, 104);

KLV_ASSERT_SIZE(PublicDevMode, kPublicDevModeSize);
KLV_ASSERT_OFFSET(PublicDevMode, dmSpecVersion, 64);
KLV_ASSERT_OFFSET(PublicDevMode, dmDriverVersion, 66);
KLV_ASSERT_OFFSET(PublicDevMode, dmSize, 68);
KLV_ASSERT_OFFSET(PublicDevMode, dmDriverExtra, 70);
KLV_ASSERT_OFFSET(PublicDevMode, dmFields, 72);
KLV_ASSERT_OFFSET(PublicDevMode, dmOrientation, 76);
KLV_ASSERT_OFFSET(PublicDevMode, dmPaperSize, 78);
KLV_ASSERT_OFFSET(PublicDevMode, dmPaperLength, 80);
KLV_ASSERT_OFFSET(PublicDevMode, dmPaperWidth, 82);
KLV_ASSERT_OFFSET(PublicDevMode, dmScale, 84);
KLV_ASSERT_OFFSET(PublicDevMode, dmCopies, 86);
KLV_ASSERT_OFFSET(PublicDevMode, dmDefaultSource, 88);
KLV_ASSERT_OFFSET(PublicDevMode, dmPrintQuality, 90);
KLV_ASSERT_OFFSET(PublicDevMode, dmColor, 92);
KLV_ASSERT_OFFSET(PublicDevMode, dmDuplex, 94);
KLV_ASSERT_OFFSET(PublicDevMode, dmYResolution, 96);
KLV_ASSERT_OFFSET(PublicDevMode, dmTTOption, 98);
KLV_ASSERT_OFFSET(PublicDevMode, dmCollate, 100);
KLV_ASSERT_OFFSET(PublicDevMode, dmFormName, 102);
KLV_ASSERT_OFFSET(PublicDevMode, dmLogPixels, 166);
KLV_ASSERT_OFFSET(PublicDevMode, dmBitsPerPel, 168);
KLV_ASSERT_OFFSET(PublicDevMode, dmICMMethod, 188);
KLV_ASSERT_OFFSET(PublicDevMode, dmICMIntent, 192);
KLV_ASSERT_OFFSET(PublicDevMode, dmMediaType, 196);
KLV_ASSERT_OFFSET(PublicDevMode, dmDitherType, 200);
KLV_ASSERT_OFFSET(PublicDevMode, dmReserved1, 204);
KLV_ASSERT_OFFSET(PublicDevMode, dmPanningHeight, 216);

KLV_ASSERT_SIZE(EngraverDevMode, 3800);
KLV_ASSERT_OFFSET(EngraverDevMode, SettingsFile, 220);
KLV_ASSERT_OFFSET(EngraverDevMode, VersionStamp, 732);
KLV_ASSERT_OFFSET(EngraverDevMode, PrivateSignature, 860);
KLV_ASSERT_OFFSET(EngraverDevMode, PrivateBlockSize, 864);
KLV_ASSERT_OFFSET(EngraverDevMode, Model, 868);
KLV_ASSERT_OFFSET(EngraverDevMode, Pens, 1076);
KLV_ASSERT_OFFSET(EngraverDevMode, RotorCircumference, 1940);
KLV_ASSERT_OFFSET(EngraverDevMode, RotaryOverlap, 1944);
KLV_ASSERT_OFFSET(EngraverDevMode, RotaryFactor, 1948);
KLV_ASSERT_OFFSET(EngraverDevMode, DPI, 1952);
KLV_ASSERT_OFFSET(EngraverDevMode, LPI, 1956);
KLV_ASSERT_OFFSET(EngraverDevMode, DpiStepDivisor, 1960);
KLV_ASSERT_OFFSET(EngraverDevMode, LpiStepDivisor, 1964);
KLV_ASSERT_OFFSET(EngraverDevMode, PixelPitch, 1968);
KLV_ASSERT_OFFSET(EngraverDevMode, LinePitch, 1976);
KLV_ASSERT_OFFSET(EngraverDevMode, SingleBeamLpi, 1984);
KLV_ASSERT_OFFSET(EngraverDevMode, TwoBeamLpi, 1988);
KLV_ASSERT_OFFSET(EngraverDevMode, InvertColor, 1992);
KLV_ASSERT_OFFSET(EngraverDevMode, MetricPage, 1996);
KLV_ASSERT_OFFSET(EngraverDevMode, Mirror, 2000);
KLV_ASSERT_OFFSET(EngraverDevMode, Override, 2004);
KLV_ASSERT_OFFSET(EngraverDevMode, HelpShown, 2008);
KLV_ASSERT_OFFSET(EngraverDevMode, Rotary, 2012);
KLV_ASSERT_OFFSET(EngraverDevMode, RasterMargins, 2016);
KLV_ASSERT_OFFSET(EngraverDevMode, MaterialCode, 2020);
KLV_ASSERT_OFFSET(EngraverDevMode, FixtureType, 2024);
KLV_ASSERT_OFFSET(EngraverDevMode, FilterUtil, 2028);
KLV_ASSERT_OFFSET(EngraverDevMode, VectCuttingAdj, 2032);
KLV_ASSERT_OFFSET(EngraverDevMode, VectMarkingAdj, 2036);
KLV_ASSERT_OFFSET(EngraverDevMode, RastMarkingAdj, 2040);
KLV_ASSERT_OFFSET(EngraverDevMode, CustomHeightMils, 2044);
KLV_ASSERT_OFFSET(EngraverDevMode, MaterialThickness, 2048);
KLV_ASSERT_OFFSET(EngraverDevMode, MaterialName, 2052);
KLV_ASSERT_OFFSET(EngraverDevMode, Compress, 2308);
KLV_ASSERT_OFFSET(EngraverDevMode, AutoStart, 2312);
KLV_ASSERT_OFFSET(EngraverDevMode, DitherType, 2316);
KLV_ASSERT_OFFSET(EngraverDevMode, LanguageOffset, 2320);
KLV_ASSERT_OFFSET(EngraverDevMode, DualHeadInstalled, 2324);
KLV_ASSERT_OFFSET(EngraverDevMode, MechTweak, 2328);
KLV_ASSERT_OFFSET(EngraverDevMode, LLTweak, 2332);
KLV_ASSERT_OFFSET(EngraverDevMode, UiValueA, 2336);
KLV_ASSERT_OFFSET(EngraverDevMode, UiValueB, 2340);
KLV_ASSERT_OFFSET(EngraverDevMode, UiSpeedLimit, 2344);
KLV_ASSERT_OFFSET(EngraverDevMode, VectorXScale, 2348);
KLV_ASSERT_OFFSET(EngraverDevMode, VectorYScale, 2352);
KLV_ASSERT_OFFSET(EngraverDevMode, OriginX, 2356);
KLV_ASSERT_OFFSET(EngraverDevMode, OriginY, 2360);
KLV_ASSERT_OFFSET(EngraverDevMode, SuperMode, 2364);
KLV_ASSERT_OFFSET(EngraverDevMode, Deflections, 2368);
KLV_ASSERT_OFFSET(EngraverDevMode, LaserPowerRatioTop, 2432);
KLV_ASSERT_OFFSET(EngraverDevMode, LaserPowerRatioBottom, 2436);
KLV_ASSERT_OFFSET(EngraverDevMode, Lens, 2440);
KLV_ASSERT_OFFSET(EngraverDevMode, DisableLaser1, 2444);
KLV_ASSERT_OFFSET(EngraverDevMode, DisableLaser2, 2448);
KLV_ASSERT_OFFSET(EngraverDevMode, Enhanced, 2452);
KLV_ASSERT_OFFSET(EngraverDevMode, Texture, 2456);
KLV_ASSERT_OFFSET(EngraverDevMode, Definition, 2460);
KLV_ASSERT_OFFSET(EngraverDevMode, Contrast, 2464);
KLV_ASSERT_OFFSET(EngraverDevMode, Density, 2468);
KLV_ASSERT_OFFSET(EngraverDevMode, ThreeDPwrCalib, 2472);
KLV_ASSERT_OFFSET(EngraverDevMode, PrintDir, 2536);
KLV_ASSERT_OFFSET(EngraverDevMode, RasterDir, 2540);
KLV_ASSERT_OFFSET(EngraverDevMode, RasterOptimizer, 2544);
KLV_ASSERT_OFFSET(EngraverDevMode, VectorOptimizer, 2548);
KLV_ASSERT_OFFSET(EngraverDevMode, LinearDeviationSteps, 2552);
KLV_ASSERT_OFFSET(EngraverDevMode, LinearizePolylines, 2560);
KLV_ASSERT_OFFSET(EngraverDevMode, TuningOverride, 2564);
KLV_ASSERT_OFFSET(EngraverDevMode, SettingsDirty, 2568);
KLV_ASSERT_OFFSET(EngraverDevMode, PrintMode, 2572);
KLV_ASSERT_OFFSET(EngraverDevMode, SavePreviewBitmaps, 2576);
KLV_ASSERT_OFFSET(EngraverDevMode, SaveBandBitmaps, 2580);
KLV_ASSERT_OFFSET(EngraverDevMode, JobDataLogging, 2584);
KLV_ASSERT_OFFSET(EngraverDevMode, ZAxisControl, 2588);
KLV_ASSERT_OFFSET(EngraverDevMode, SendZPos, 2592);
KLV_ASSERT_OFFSET(EngraverDevMode, Reserved2596, 2596);
KLV_ASSERT_OFFSET(EngraverDevMode, OptMaxRunLength, 2600);
KLV_ASSERT_OFFSET(EngraverDevMode, OptLongSegment, 2608);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhStartSpeed, 2616);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhEndSpeed, 2620);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhSpeedLengthLow, 2624);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhMinSpeed, 2632);
KLV_ASSERT_OFFSET(EngraverDevMode, Reserved2636, 2636);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhSpeedLengthHigh, 2640);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhSpeedAtHigh, 2648);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhClampLow, 2652);
KLV_ASSERT_OFFSET(EngraverDevMode, EnhClampHigh, 2656);
KLV_ASSERT_OFFSET(EngraverDevMode, Reserved2660, 2660);
KLV_ASSERT_OFFSET(EngraverDevMode, JoinToleranceSlow, 2664);
KLV_ASSERT_OFFSET(EngraverDevMode, JoinToleranceFast, 2672);
KLV_ASSERT_OFFSET(EngraverDevMode, YagPulse, 2680);
KLV_ASSERT_OFFSET(EngraverDevMode, ReductionWidth, 2684);
KLV_ASSERT_OFFSET(EngraverDevMode, CurrentPage, 2688);
KLV_ASSERT_OFFSET(EngraverDevMode, Shoulder, 2692);
KLV_ASSERT_OFFSET(EngraverDevMode, IgnoreLineThickness, 3788);
KLV_ASSERT_OFFSET(EngraverDevMode, Magic, 3792);
KLV_ASSERT_OFFSET(EngraverDevMode, Reserved3794, 3794);

}  // namespace klv
