/*
 * Translates the settings record into the library's block and a committed block back into the
 * record. Plain fields are cast across, while density, pen speed, shoulder id and language change
 * scale or numbering on the way. FillPrinterSettings depends on the record alone, but
 * CopyBackPrinterSettings depends on its own order: the beam flag decides how the density code
 * reads, and the dual-head switch may replace the model row from which rotary overlap and pen
 * speeds are then computed. The two directions mirror each other, so a change to a scale or
 * mapping in one needs the matching change in the other.
 */
#include "driver/ui/SettingsLibraryBlock.h"

#include <cstring>

#include "common/settings/MachineModel.h"
#include "common/settings/ShoulderSettings.h"
#include "driver/ui/ImageDensity.h"
#include "driver/ui/LanguageBlocks.h"

namespace klv {
namespace {

// The block's density codes count down from the densest row: 56 for the
// eight two-beam rows, 54 for the six-row lists.
constexpr uint32_t kTwoBeamDensityTop = 56;
constexpr uint32_t kSingleBeamDensityTop = 54;
// The same code that row 1 of the six-row list gives, 54 - 1.
constexpr uint32_t kNoRecordDensityCode = 53;
constexpr uint32_t kBlockSpeedPerMille = 1000;  // the block's pen speed is per mille of MaxSpeed
constexpr uint32_t kBlockMilsPerInch = 1000;
constexpr uint32_t kBlockTenthMmPerInch = 254;
constexpr uint32_t kBlockRoundTenthMm = 253;  // rounds a 0.1 mm length up to whole mils
constexpr uint32_t kBlockRotaryFactorScale = 10000;
constexpr int16_t kBlockLandscape = 2;
constexpr uint32_t kBlockFixtureRotary = 1;

// Both directions take the top from here, so the code is meaningful only together with the beam
// mode it was made under: 54 is row 2 with two beams but row 0 with one.
uint32_t DensityTop(const EngraverDevMode& record) {
    return record.SuperMode ? kTwoBeamDensityTop : kSingleBeamDensityTop;
}

// Adding 253 before dividing by 254 rounds any remainder up without disturbing exact lengths: 254
// gives 254253 / 254 = 1000, while 1 gives 1253 / 254 = 4 for 3.94 mils. The product stays within
// 32 bits up to 4294967 tenths of a millimetre.
uint32_t TenthMmToMils(int32_t tenthMm) {
    return (static_cast<uint32_t>(tenthMm) * kBlockMilsPerInch + kBlockRoundTenthMm) / kBlockTenthMmPerInch;
}

// Finds the profile whose id matches in the one naming and returns that same profile's id in the
// other. The first match wins.
int32_t MapShoulderId(int32_t id, ShoulderNameIds from, ShoulderNameIds to) {
    for (int i = 0; i < GetShoulderProfileCount(); ++i) {
        if (ShoulderProfileNameId(i, from) == id) return ShoulderProfileNameId(i, to);
    }
    // An id that matches no profile passes through unchanged, which lets a custom profile cross in
    // both directions.
    return id;
}

}  // namespace

uint32_t GetResolutionCode(const EngraverDevMode* record) {
    if (record == nullptr) return kNoRecordDensityCode;
    // Row 2 becomes 56 - 2 = 54 with two beams and 54 - 2 = 52 with one. CopyBackPrinterSettings
    // undoes this with the same subtraction.
    return DensityTop(*record) - static_cast<uint32_t>(GetImageDensityIndex(*record));
}

int32_t LibraryShoulderId(int32_t driverId) {
    return MapShoulderId(driverId, ShoulderNameIds::Driver, ShoulderNameIds::SettingsLibrary);
}

int32_t DriverShoulderId(int32_t libraryId) {
    return MapShoulderId(libraryId, ShoulderNameIds::SettingsLibrary, ShoulderNameIds::Driver);
}

void FillPrinterSettings(const EngraverDevMode& record, PrinterSettings& block) {
    // Fields that get no value below, such as MaterialThickness, VectCuttingAdj, VectMarkingAdj
    // and RastMarkingAdj, leave here as 0 because of this.
    std::memset(&block, 0, sizeof block);
    const MachineModel& model = record.Model;
    block.Size = kPrinterSettingsSize;
    block.Version = PrinterSettingsTextField(record.VersionStamp);
    block.JobName = 0;
    for (int n = 0; n < kPrinterSettingsPens; ++n) {
        const PenSettings& pen = record.Pens[n];
        // The speed division truncates: with a MaxSpeed of 5000, a pen speed of 1234 goes out as
        // 246 per mille.
        PrinterSettingsPen& out = block.Pens[n];
        // A model row without a speed limit would divide by zero: its pens go as 0.
        out.Speed =
            model.MaxSpeed > 0 ? pen.Speed * kBlockSpeedPerMille / static_cast<uint32_t>(model.MaxSpeed) : 0;
        out.Power = static_cast<uint32_t>(pen.Power);
        out.Rate = static_cast<uint32_t>(pen.Rate);
        out.ZDisp = static_cast<uint32_t>(pen.ZDisp);
        // Carries the pen's own index. CopyBackPrinterSettings matches pens by position and does
        // not read it.
        out.Color = static_cast<uint32_t>(n);
        out.Mode = static_cast<uint32_t>(pen.Mode);
        out.Mode2 = static_cast<uint32_t>(pen.ModeNormal);
        out.Mode3 = static_cast<uint32_t>(pen.ModeSpecial);
        out.AirAssist = pen.AirAssist;
        out.Laser = pen.Laser;
    }
    block.Shoulder = record.Shoulder;
    // Has to follow the whole-structure copy above, which would otherwise put the driver's id back
    // over the library's.
    block.Shoulder.ShoulderResourceID = LibraryShoulderId(record.Shoulder.ShoulderResourceID);
    block.CurrentPage = static_cast<uint32_t>(record.CurrentPage);
    block.MachineID = static_cast<uint32_t>(model.MachineID);
    block.FixtureType = static_cast<uint32_t>(record.FixtureType);
    block.MechTweak = record.MechTweak;
    block.PrintMode = static_cast<uint32_t>(record.PrintMode);
    block.PrintDir = static_cast<uint32_t>(record.PrintDir);
    block.DitherType = static_cast<uint32_t>(record.DitherType);
    block.VectorOptimizer = static_cast<uint32_t>(record.VectorOptimizer);
    // The code can be read back only with the matching beam flag, which goes out as Twinbeam
    // further down.
    block.ImageDensity = GetResolutionCode(&record);
    block.Language = static_cast<uint32_t>(DriverLanguageIndex(record.LanguageOffset));
    block.RasterDir = static_cast<uint32_t>(record.RasterDir);
    block.RasterOptimizer = static_cast<uint32_t>(record.RasterOptimizer);
    block.LLTweak = record.LLTweak;
    // The block's field names cross the record's extents; the library reads them so.
    block.FieldHeightMils = TenthMmToMils(model.FieldWidth);
    block.FieldWidthMils = TenthMmToMils(model.FieldHeight);
    // Page sizes stay in the record's own unit, unlike the field extents above, which go out in
    // mils.
    block.PageHeight = static_cast<uint32_t>(static_cast<int32_t>(record.dm.dmPaperLength));
    block.PageWidth = static_cast<uint32_t>(static_cast<int32_t>(record.dm.dmPaperWidth));
    block.MaterialCode = record.MaterialCode;
    block.CustomHeightMils = record.CustomHeightMils;
    block.FilterUtil = static_cast<uint32_t>(record.FilterUtil);
    // The speed and Z limits describe the model and travel one way; CopyBackPrinterSettings takes
    // its limits from the record's model row instead.
    block.MaxSpeed = static_cast<uint32_t>(model.MaxSpeed);
    block.MinSpeed = static_cast<uint32_t>(model.MinSpeed);
    block.MaxZMils = static_cast<uint32_t>(model.MaxZMils);
    block.Contrast = record.Contrast;
    block.Definition = record.Definition;
    block.Density = record.Density;
    block.ReductionWidth = record.ReductionWidth;
    block.VectorXScale = static_cast<uint32_t>(record.VectorXScale);
    block.VectorYScale = static_cast<uint32_t>(record.VectorYScale);
    block.RotorCircumference = static_cast<uint32_t>(record.RotorCircumference);
    block.RotaryFactor = static_cast<uint32_t>(record.RotaryFactor);
    block.LaserPowerRatioTop = static_cast<uint32_t>(record.LaserPowerRatioTop);
    block.LaserPowerRatioBottom = static_cast<uint32_t>(record.LaserPowerRatioBottom);
    for (int i = 0; i < kPrinterSettingsPowerCalibration; ++i)
        block.ThreeDPwrCalib[i] = static_cast<uint32_t>(record.ThreeDPwrCalib[i]);
    block.LinearDeviationSteps = record.LinearDeviationSteps;
    block.DriverMode = kSettingsCallerDriver;
    block.FromMaterial = 0;
    block.MetricPage = static_cast<uint32_t>(record.MetricPage);
    block.SendZPos = static_cast<uint32_t>(record.SendZPos);
    block.Enhanced = static_cast<uint32_t>(record.Enhanced);
    block.Texture = static_cast<uint32_t>(record.Texture);
    block.Mirror = static_cast<uint32_t>(record.Mirror);
    block.InvertColor = static_cast<uint32_t>(record.InvertColor);
    block.DualHeadInstalled = static_cast<uint32_t>(record.DualHeadInstalled);
    block.Compress = static_cast<uint32_t>(record.Compress);
    block.Twinbeam = static_cast<uint32_t>(record.SuperMode);
    block.LinearizePolylines = static_cast<uint32_t>(record.LinearizePolylines);
    block.SavePreviewBitmaps = static_cast<uint32_t>(record.SavePreviewBitmaps);
    block.SaveBandBitmaps = static_cast<uint32_t>(record.SaveBandBitmaps);
    block.JobDataLogging = static_cast<uint32_t>(record.JobDataLogging);
    block.IgnoreLineThickness = static_cast<uint32_t>(record.IgnoreLineThickness);
}

void SetDualHeadInstalled(const DevModeHost& host, PrinterHandle printer, EngraverDevMode& record,
                          bool installed) {
    const int32_t flag = installed ? 1 : 0;
    // An unchanged flag leaves the model row and the page length alone, so a page size just copied
    // from a block survives.
    if (record.DualHeadInstalled == flag) return;
    record.DualHeadInstalled = flag;
    // Zeroed, so the lookup sees an empty terminated name if the host call writes nothing.
    char16_t driverName[32] = {};
    host.GetPrinterDriverName(printer, driverName);
    MachineModel row{};
    // An unknown name keeps the model the record has rather than row 0's.
    if (LookupMachineModel(driverName, &row, installed) != 1) return;
    record.Model = row;
    // The page length is measured along the field's FieldWidth, the same pairing
    // FillPrinterSettings uses for PageHeight and FieldHeightMils. Switching on keeps the page as
    // it was.
    if (!installed) record.dm.dmPaperLength = static_cast<int16_t>(row.FieldWidth);
}

// Model data in the block, such as MachineID, the field extents and the limits, is not taken back.
// The record's model row changes here only through the dual-head switch.
void CopyBackPrinterSettings(const PrinterSettings& block, const DevModeHost& host, PrinterHandle printer,
                             EngraverDevMode& record) {
    record.Enhanced = static_cast<int32_t>(block.Enhanced);
    record.Texture = static_cast<int32_t>(block.Texture);
    record.MetricPage = static_cast<int32_t>(block.MetricPage);
    // Both conditions are needed: fixture 1 with material code 5 gives 0, although FixtureType
    // itself is still stored as 1 below.
    record.Rotary = block.FixtureType == kBlockFixtureRotary && block.MaterialCode == 0 ? 1 : 0;
    record.SendZPos = static_cast<int32_t>(block.SendZPos);
    record.CurrentPage = static_cast<int32_t>(block.CurrentPage);
    record.Mirror = static_cast<int32_t>(block.Mirror);
    record.InvertColor = static_cast<int32_t>(block.InvertColor);
    record.DitherType = static_cast<int32_t>(block.DitherType);
    record.Contrast = block.Contrast;
    record.Definition = block.Definition;
    record.Density = block.Density;
    record.dm.dmPaperWidth = static_cast<int16_t>(block.PageWidth);
    record.dm.dmPaperLength = static_cast<int16_t>(block.PageHeight);
    // Must be set before the density line, because DensityTop reads it from the record.
    record.SuperMode = static_cast<int32_t>(block.Twinbeam);

    // Both sides become signed before the subtraction, so a code above the top gives a negative
    // row instead of a huge unsigned one. With Twinbeam set, code 53 gives row 3; without it, row
    // 1.
    SetImageDensityIndex(record, static_cast<int>(DensityTop(record)) - static_cast<int>(block.ImageDensity));
    SetDriverLanguage(record, static_cast<int>(block.Language));
    // Placed after the page size, since switching the second head off replaces the page length
    // just stored, and before the rotary and speed sums, which need the new model row.
    SetDualHeadInstalled(host, printer, record, block.DualHeadInstalled != 0);

    record.LinearDeviationSteps = block.LinearDeviationSteps;
    record.MechTweak = block.MechTweak;
    record.PrintDir = static_cast<int32_t>(block.PrintDir);
    record.PrintMode = static_cast<int32_t>(block.PrintMode);
    record.ReductionWidth = block.ReductionWidth;
    record.RotorCircumference = static_cast<int32_t>(block.RotorCircumference);
    record.RotaryFactor = static_cast<int32_t>(block.RotaryFactor);
    // A factor of 10000 gives exactly the model's RotaryNominal; 12500 with a nominal of 8000
    // gives 10000. The product is formed in 32 bits before the division and the result is
    // truncated.
    record.RotaryOverlap = static_cast<int32_t>(
        block.RotaryFactor * static_cast<uint32_t>(record.Model.RotaryNominal) / kBlockRotaryFactorScale);
    // The block receives no orientation from FillPrinterSettings, so a commit sets landscape
    // whatever the record held before.
    record.dm.dmOrientation = kBlockLandscape;
    record.Shoulder = block.Shoulder;
    // The copied structure holds the library's id, so it is mapped back to the driver's after the
    // copy.
    record.Shoulder.ShoulderResourceID = DriverShoulderId(block.Shoulder.ShoulderResourceID);
    record.VectorOptimizer = static_cast<int32_t>(block.VectorOptimizer);
    record.VectorXScale = static_cast<int32_t>(block.VectorXScale);
    record.VectorYScale = static_cast<int32_t>(block.VectorYScale);
    record.RasterDir = static_cast<int32_t>(block.RasterDir);
    record.RasterOptimizer = static_cast<int32_t>(block.RasterOptimizer);
    record.LLTweak = block.LLTweak;
    record.Compress = static_cast<int32_t>(block.Compress);
    record.LinearizePolylines = static_cast<int32_t>(block.LinearizePolylines);
    record.SavePreviewBitmaps = static_cast<int32_t>(block.SavePreviewBitmaps);
    record.SaveBandBitmaps = static_cast<int32_t>(block.SaveBandBitmaps);
    record.JobDataLogging = static_cast<int32_t>(block.JobDataLogging);
    record.IgnoreLineThickness = static_cast<int32_t>(block.IgnoreLineThickness);
    record.LaserPowerRatioTop = static_cast<int32_t>(block.LaserPowerRatioTop);
    record.LaserPowerRatioBottom = static_cast<int32_t>(block.LaserPowerRatioBottom);
    record.MaterialCode = block.MaterialCode;
    record.FixtureType = static_cast<int32_t>(block.FixtureType);
    // This and the three adjustments below are not sent by FillPrinterSettings, so the record
    // takes whatever the block holds at commit.
    record.MaterialThickness = static_cast<int32_t>(block.MaterialThickness);
    record.FilterUtil = static_cast<int32_t>(block.FilterUtil);
    record.VectCuttingAdj = block.VectCuttingAdj;
    record.VectMarkingAdj = block.VectMarkingAdj;
    record.RastMarkingAdj = block.RastMarkingAdj;
    record.CustomHeightMils = block.CustomHeightMils;
    for (int i = 0; i < kPrinterSettingsPowerCalibration; ++i)
        record.ThreeDPwrCalib[i] = static_cast<int32_t>(block.ThreeDPwrCalib[i]);

    // Read only now, so that it belongs to the row the dual-head switch may have loaded. A limit
    // of 0 gives every pen speed 0, as on the way out.
    const uint32_t maxSpeed = static_cast<uint32_t>(record.Model.MaxSpeed);
    for (int n = 0; n < kPrinterSettingsPens; ++n) {
        const PrinterSettingsPen& in = block.Pens[n];
        PenSettings& pen = record.Pens[n];
        pen.Power = static_cast<int32_t>(in.Power);
        // With a limit of 5000, 246 per mille becomes 1230, so a pen sent out at 1234 returns
        // slightly slower even if nobody edited it.
        pen.Speed = in.Speed * maxSpeed / kBlockSpeedPerMille;
        pen.Rate = static_cast<int32_t>(in.Rate);
        pen.Mode = static_cast<int32_t>(in.Mode);
        pen.ModeNormal = static_cast<int32_t>(in.Mode2);
        pen.ModeSpecial = static_cast<int32_t>(in.Mode3);
        pen.AirAssist = in.AirAssist;
        pen.ZDisp = static_cast<int32_t>(in.ZDisp);
        pen.Laser = in.Laser;
    }
}

}  // namespace klv
