/*
 * Builds the default settings record for a printer's engraver model. A constant template is made
 * once and copied over the whole record; then the model found by driver name, the printer's own
 * name, the pen defaults and the resolution rules fill in the rest. The order matters, since later
 * steps read the model and overwrite values set by earlier ones. MergeDevMode falls back to these
 * defaults when its source record is not valid.
 */
#include <cstring>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"

namespace klv {
namespace {

// Both colours are stored because one cannot always be derived from the other. Swapping the bytes
// of red, 0x0000FF, gives its pixel colour 0xFF0000, but orange, 0x0066FF, would give 0xFF6600
// where the table has 0xFF8600.
struct PenDefault {
    const char16_t* name;
    uint32_t colorValue;  // 0x00BBGGRR
    uint32_t pixelColor;  // 0x00RRGGBB
};

const PenDefault kPenDefaults[kPenCount] = {
    {u"Black", 0x000000, 0x000000},  {u"Red", 0x0000FF, 0xFF0000},    {u"Green", 0x00FF00, 0x00FF00},
    {u"Yellow", 0x00FFFF, 0xFFFF00}, {u"Blue", 0xFF0000, 0x0000FF},   {u"Magenta", 0xFF00FF, 0xCC00E6},
    {u"Cyan", 0xFFFF00, 0x00FFFF},   {u"Orange", 0x0066FF, 0xFF8600},
};

// Eight for the 1.5-inch lens, then eight for the 2.0-inch lens.
const int32_t kDeflections[2 * kDeflectionsPerLens] = {17, 26, 35, 43, 52, 69, 88, 200,
                                                       13, 20, 26, 33, 39, 52, 65, 156};

// The record every set of defaults starts from: the public values, the stamp,
// and -1 in every field that the model or the resolution rules fill in later.
EngraverDevMode MakeTemplate() {
    EngraverDevMode t;
    // Clears any padding as well as the fields, so whatever is not set below is zero in every
    // copy, including SettingsFile and ZAxisControl.
    std::memset(&t, 0, sizeof t);

    PublicDevMode& dm = t.dm;
    // IsValidDevMode compares these versions and sizes, the stamp and Magic, so a record without
    // them would be replaced by defaults at the next merge. The two sizes, 220 and 3580, add up to
    // the full 3800 bytes.
    dm.dmSpecVersion = kDevModeSpecVersion;
    dm.dmDriverVersion = kDevModeDriverVersion;
    dm.dmSize = kPublicDevModeSize;
    dm.dmDriverExtra = kPrivateDevModeSize;
    dm.dmFields = 0x00006C1F;
    dm.dmOrientation = 2;
    dm.dmPaperSize = 256;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = 7;
    dm.dmColor = 2;
    dm.dmDuplex = 1;
    dm.dmTTOption = 1;
    CopyToField(dm.dmFormName, u"KLV CUSTOM PAPER");
    dm.dmICMMethod = 2;
    dm.dmICMIntent = 2;
    dm.dmMediaType = 1;
    dm.dmDitherType = 5;

    CopyToField(t.VersionStamp, kDriverVersionStamp);
    t.PrivateSignature = kPrivateSignature;
    t.PrivateBlockSize = kPrivateBlockSize;
    t.Model.Name[0] = 0xFFFF;
    for (int i = 0; i < kPenCount; ++i) CopyToField(t.Pens[i].Name, kPenDefaults[i].name);
    t.RotorCircumference = -1;
    t.RotaryOverlap = -1;
    t.RotaryFactor = 10000;
    t.DPI = 0xFFFFFFFF;
    t.LPI = 0xFFFFFFFF;
    t.DpiStepDivisor = 0xFFFFFFFF;
    t.LpiStepDivisor = 0xFFFFFFFF;
    t.PixelPitch = -1.0;
    t.LinePitch = -1.0;
    t.SingleBeamLpi = -1;
    t.TwoBeamLpi = -1;
    t.MetricPage = -1;
    t.RasterMargins = 1;
    t.MaterialCode = 0xFFFFFFFF;
    t.MaterialThickness = 10;
    t.Compress = 1;
    t.DitherType = DitherHalftone;
    t.MechTweak = 4;
    t.UiValueA = -1;
    t.UiValueB = -1;
    t.UiSpeedLimit = -1;
    t.VectorXScale = 10000;
    t.VectorYScale = 10000;
    std::memcpy(t.Deflections, kDeflections, sizeof kDeflections);
    t.LaserPowerRatioTop = 100;
    t.LaserPowerRatioBottom = 100;
    t.Lens = 20;
    t.Density = 1000;
    t.PrintDir = 'D';
    t.RasterDir = 'B';
    t.RasterOptimizer = 2;
    t.VectorOptimizer = 3;
    t.LinearDeviationSteps = 1.0;
    t.PrintMode = -1;
    t.OptMaxRunLength = 912000.0;
    t.OptLongSegment = 15920.0;
    t.EnhStartSpeed = 40;
    t.EnhSpeedLengthLow = 80000.0;
    t.EnhMinSpeed = 40;
    t.EnhSpeedLengthHigh = 80000.0;
    t.EnhSpeedAtHigh = 40;
    t.JoinToleranceSlow = 80.0;
    t.JoinToleranceFast = 256.0;
    CopyToField(t.Shoulder.ShoulderName, u"SHOULDER");
    t.Magic = kDevModeMagic;
    return t;
}

const EngraverDevMode& Template() {
    // Built on the first call; C++ guarantees that this happens once even if several threads
    // arrive together.
    static const EngraverDevMode kTemplate = MakeTemplate();
    return kTemplate;
}

}  // namespace

int SetDefaultDevMode(const DevModeHost& host, PrinterHandle printer, EngraverDevMode* record) {
    if (printer == nullptr || record == nullptr) return 0;
    EngraverDevMode& r = *record;
    // Nothing of the record's earlier content survives. SettingsFile becomes empty, so
    // MergeDevMode loads no file after falling back to the defaults.
    std::memcpy(&r, &Template(), sizeof r);

    char16_t driverName[32];
    if (!host.GetPrinterDriverName(printer, driverName)) CopyToField(driverName, u"UNKNOWN DRIVERNAME");
    LookupMachineModel(driverName, &r.Model, r.DualHeadInstalled != 0);
    const MachineModel& model = r.Model;

    r.RotaryOverlap = model.RotaryNominal;
    r.RotaryFactor = 10000;
    r.RotorCircumference = model.FieldHeight;
    // Rotary is 0 from the template, so the extent is the model's own width and height, not the
    // rotor's circumference.
    const FieldExtent field = GetFieldExtent(r);
    r.dm.dmPaperLength = static_cast<int16_t>(field.width);
    r.dm.dmPaperWidth = static_cast<int16_t>(field.height);

    char16_t printerName[32] = {};
    if (!host.GetPrinterName(printer, printerName, 32)) CopyToField(printerName, u"UNKNOWN CONTROLPANELNAME");
    CopyToField(r.dm.dmDeviceName, FieldView(printerName));
    CopyToField(r.VersionStamp, kDriverVersionStamp);

    r.MetricPage = model.MetricDefault;
    LoadShoulderProfile(&r.Shoulder, 0);
    r.PrintMode = PrintModeNormal;

    for (int i = 0; i < kPenCount; ++i) {
        PenSettings& pen = r.Pens[i];
        pen.Mode = PenRasterVector;
        pen.ModeNormal = PenRasterVector;
        pen.AirAssist = AirManual;
        pen.Speed = static_cast<uint32_t>(model.MaxSpeed);
        pen.Power = 500;
        pen.Rate = 500;
        pen.ZDisp = 4000;
        pen.ModeSpecial = (i == 1) ? PenRasterVector : PenRaster;
    }

    if (model.UiClass == kUiClassMaterialDatabase) {
        r.PrintMode = PrintModeMaterialDatabase;
        // Only the active Mode changes; ModeNormal keeps its value from the loop above. Red (1)
        // and blue (4) keep raster and vector, and the other six pens become raster only.
        for (int i = 0; i < kPenCount; ++i) r.Pens[i].Mode = (i == 1 || i == 4) ? PenRasterVector : PenRaster;
    }
    // ZAxisControl stays 0 for every model: the driver sends Z positions only
    // once the operator has turned it on.

    SetScanResolution(r, 500);
    SetLineResolution(r, 500);
    // Has to follow SetLineResolution, because until then LPI holds the template's 0xFFFFFFFF
    // marker.
    r.SingleBeamLpi = static_cast<int32_t>(r.LPI);
    r.TwoBeamLpi = static_cast<int32_t>(r.LPI);

    // Has to follow the pen loop, which gave every pen 500. Black alone gets the top of the
    // 0..1000 range.
    r.Pens[0].Power = 1000;
    for (int i = 0; i < kPenCount; ++i) {
        r.Pens[i].ColorValue = kPenDefaults[i].colorValue;
        r.Pens[i].PixelColor = kPenDefaults[i].pixelColor;
    }
    r.UiValueA = 1000;
    r.UiValueB = 1000;
    r.UiSpeedLimit = model.MaxSpeed;
    r.Override = model.OverrideOff == 0 ? 1 : 0;

    if (model.Generation < 6) {
        r.VectorOptimizer = 0;
        // The cast drops the fraction: 40 * 0.634 is 25.36, stored as 25. The template was copied
        // afresh above, so repeated calls do not scale the value again.
        r.EnhStartSpeed = static_cast<int32_t>(r.EnhStartSpeed * 0.634);
        r.EnhMinSpeed = static_cast<int32_t>(r.EnhMinSpeed * 0.634);
        r.EnhSpeedAtHigh = static_cast<int32_t>(r.EnhSpeedAtHigh * 0.634);
    } else {
        r.VectorOptimizer = 3;
    }
    return 1;
}

}  // namespace klv
