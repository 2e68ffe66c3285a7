/*
 * Applies the field page's choices to the working record and derives the page size from them. A
 * change to the fixture, diameter or head first stores its own values, then sets the paper from
 * GetFieldExtent. The orientation decides which paper value is the length along which axis, so it
 * has to be settled before the page is fitted. Functions that can refuse an input test it before
 * they write.
 */
#include "driver/ui/EngravingField.h"

#include <cstdio>
#include <utility>

#include "common/settings/DevModeSettings.h"
#include "common/settings/MachineModel.h"
#include "driver/ui/LanguageBlocks.h"
#include "driver/ui/ValueText.h"

namespace klv {
namespace {

constexpr int16_t kPortraitPage = 1;   // DMORIENT_PORTRAIT
constexpr int16_t kLandscapePage = 2;  // DMORIENT_LANDSCAPE
// Generations after 6 engrave landscape pages only.
constexpr int32_t kLastPortraitGeneration = 6;
constexpr int kMetricEditLimit = 5;  // "228.6"
constexpr int kInchEditLimit = 6;    // "90.000"
constexpr double kFieldPi = 3.14159265359;
constexpr double kDiameterPerCircumference = 0.3183098861837697;
// 1000 / 254, as one inch is 1000 mils or 254 tenths of a millimetre.
constexpr double kDiameterMilsPerTenthMm = 3.937007874015748;
constexpr double kDiameterTenthMmPerInch = 254.0;
constexpr double kDiameterTenthMmPerMm = 10.0;
constexpr int32_t kDiameterMilsPerInch = 1000;
constexpr int32_t kDiameterTenthsPerMm = 10;

bool IsPortraitPage(const EngraverDevMode& r) { return r.dm.dmOrientation == kPortraitPage; }

// Rounds a non-negative value by adding one half and truncating, as the
// pages always have; values past the integer range are held at its end.
int32_t RoundFieldValue(double value) {
    constexpr double kLargest = 2.0e9;
    // Written as a negated test so that NaN also ends up as 0.
    if (!(value > 0)) return 0;
    // The limit lies below the int32_t maximum, so adding one half cannot push the cast out of
    // range.
    if (value > kLargest) value = kLargest;
    return static_cast<int32_t>(value + 0.5);
}

void ExchangePaperValues(EngraverDevMode& r) { std::swap(r.dm.dmPaperLength, r.dm.dmPaperWidth); }

}  // namespace

FieldPageLayout FieldLayoutFor(const EngraverDevMode& r) {
    FieldPageLayout layout{};
    layout.portraitShown = r.Model.Generation <= kLastPortraitGeneration && !r.Model.PulsedLaser;
    // The orientation can be shown yet disabled: the two flags are decided independently.
    layout.portraitEnabled = r.Rotary != 0 && r.SuperMode == 0;
    layout.startOptionsShown = r.Model.MachineID != kNoStartOptionsMachineId;
    layout.oneFileNoteShown = layout.startOptionsShown && r.AutoStart != 0;
    layout.dualHeadShown = r.Model.DualHeadRow != 0;
    layout.rotaryControls = r.Rotary != 0;
    // With the fixture the value around the rotor is its circumference: only
    // the other one is typed.
    layout.widthEditable = r.Rotary == 0 || !IsPortraitPage(r);
    layout.heightEditable = r.Rotary == 0 || IsPortraitPage(r);
    return layout;
}

int FieldEditLimit(bool metric) { return metric ? kMetricEditLimit : kInchEditLimit; }

void ReapplyResolutions(EngraverDevMode& r) {
    SetScanResolution(r, r.DPI);
    SetLineResolution(r, r.LPI);
}

// The paper length runs across in landscape and takes the field's width; in portrait it takes the
// field's height.
void SetMaximumPageSize(EngraverDevMode& r) {
    const FieldExtent extent = GetFieldExtent(r);
    if (IsPortraitPage(r)) {
        SetPaperLength(r, extent.height);
        SetPaperWidth(r, extent.width);
    } else {
        SetPaperLength(r, extent.width);
        SetPaperWidth(r, extent.height);
    }
}

// Just one paper value is fitted, the one along the field's height; the other keeps what the user
// typed.
bool FitPageToField(EngraverDevMode& r) {
    const FieldExtent extent = GetFieldExtent(r);
    const bool changed =
        IsPortraitPage(r) ? SetPaperLength(r, extent.height) : SetPaperWidth(r, extent.height);
    // Runs even when the paper value stayed the same, since the fixture setting may have changed
    // by itself.
    ReapplyResolutions(r);
    return changed;
}

// Divides by pi and rounds once in the shown unit: 3142 gives 1000.13, so "100.0" mm or "3.938"
// inches. Zero and negative circumferences show as zero.
ShortText FormatDiameter(int32_t circumference, bool metric) {
    const double diameter = (circumference > 0 ? circumference : 0) * kDiameterPerCircumference;  // 0.1 mm
    char buffer[32];
    if (metric) {
        const int32_t b = RoundFieldValue(diameter);
        std::snprintf(buffer, sizeof buffer, "%d.%01d", b / kDiameterTenthsPerMm, b % kDiameterTenthsPerMm);
    } else {
        const int32_t m = RoundFieldValue(diameter * kDiameterMilsPerTenthMm);
        std::snprintf(buffer, sizeof buffer, "%d.%03d", m / kDiameterMilsPerInch, m % kDiameterMilsPerInch);
    }
    ShortText text;
    text.AppendAscii(buffer);
    return text;
}

bool ApplyDiameter(EngraverDevMode& r, std::u16string_view text, bool metric) {
    const double x = ParseNumber(text) * (metric ? kDiameterTenthMmPerMm : kDiameterTenthMmPerInch);
    // NaN fails this test too. The smallest accepted diameter, 25.9, gives a circumference of 81
    // after rounding.
    if (!(x >= kSmallestDiameter && x <= kLargestDiameter)) return false;
    // A typed "100" in metric is 1000 tenths, times pi 3141.59, stored as 3142. It must be stored
    // before the fit, which reads the extent from the record.
    r.RotorCircumference = RoundFieldValue(x * kFieldPi);
    FitPageToField(r);
    return true;
}

void ToggleRotary(EngraverDevMode& r) {
    r.Rotary = r.Rotary ? 0 : 1;
    if (r.Rotary == 0) {
        // Without the fixture a page is landscape, so a portrait page swaps its paper values along
        // with the flag and keeps its shape.
        if (IsPortraitPage(r)) {
            ExchangePaperValues(r);
            r.dm.dmOrientation = kLandscapePage;
        }
        r.RotorCircumference = r.Model.FieldHeight;
    }
    // Comes last because the fit depends on the orientation, the fixture flag and the
    // circumference set above.
    FitPageToField(r);
}

bool ChooseOrientation(EngraverDevMode& r, bool portrait) {
    // Choosing the current orientation again must stop here, or the paper values would be swapped
    // back under an unchanged flag.
    if (portrait == IsPortraitPage(r)) return false;
    ExchangePaperValues(r);
    // The speed cap is one-way: returning to landscape does not restore the earlier speeds.
    if (portrait) {
        for (PenSettings& pen : r.Pens)
            if (pen.Speed > kPortraitSpeedLimit) pen.Speed = kPortraitSpeedLimit;
    }
    r.dm.dmOrientation = portrait ? kPortraitPage : kLandscapePage;
    return true;
}

bool ToggleDualHead(EngraverDevMode& r, const char16_t* driverName) {
    const bool dualHead = r.DualHeadInstalled == 0;
    // The lookup fills a local row, so a failed one leaves the record's model intact.
    MachineModel row{};
    if (driverName == nullptr || LookupMachineModel(driverName, &row, dualHead) != 1) return false;
    r.Model = row;
    r.DualHeadInstalled = dualHead ? 1 : 0;
    // Needs the new model in place, and replaces any page size typed before.
    SetMaximumPageSize(r);
    return true;
}

bool ApplyLanguageName(EngraverDevMode& r, std::u16string_view name) {
    // Index 0 remains when no name matches, which makes it the fallback language.
    int index = 0;
    for (int i = 0; i < kDriverLanguageCount; ++i)
        if (name == DriverLanguageName(i)) index = i;
    const int32_t before = r.LanguageOffset;
    SetDriverLanguage(r, index);
    return r.LanguageOffset != before;
}

}  // namespace klv
