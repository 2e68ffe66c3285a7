/*
 * Holds the logic of the pen table: print and pen modes, the rows' text, typed edits, scroll bars,
 * the two-beam switch and the lens choice. State lives in the EngraverDevMode record, which the
 * functions read or change directly. Each pen has a current Mode plus two remembered ones,
 * ModeNormal and ModeSpecial; CyclePenMode updates the memory and ApplyPrintMode restores from it.
 * Edited and scrolled values are brought into the model's limits before they are used.
 */
#include "driver/ui/PenTable.h"

#include <cstdio>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"
#include "driver/ui/PenLimits.h"
#include "driver/ui/ValueText.h"

namespace klv {
namespace {

constexpr int kModeCount = 4;                   // RAST/VECT, RAST, VECT, SKIP
constexpr int kAirAssistCount = 4;              // manual, low, high, gas
constexpr int32_t kTwoBeamPowerFallback = 500;  // the two-beam page's answer to a power out of range
constexpr int32_t kBarLineStep = 10;            // power, PPI and Z bars
constexpr int32_t kTenth = 10;                  // page steps are a tenth of the range
constexpr int32_t kBeamLpiDense = 1000;
constexpr uint32_t kDenseDpi = 1000, kStandardDpi = 500;
constexpr int32_t kLensShortValue = 15, kLensLongValue = 20;

bool ValidPen(int pen) { return pen >= 0 && pen < kPenCount; }

// Normal and reduction share ModeNormal, while 3D and rubber stamp share ModeSpecial. Clip art
// belongs to neither group and has no memory of its own.
bool RemembersNormalMode(int32_t mode) { return mode == PrintModeNormal || mode == PrintModeReduction; }
bool RemembersSpecialMode(int32_t mode) { return mode == PrintMode3D || mode == PrintModeRubberStamp; }

void AppendFormat(RowText& row, const char* format, int value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, format, value);
    row.AppendAscii(buffer);
}

// The value is limited before the cast because converting a double beyond the integer's range is
// undefined. The cast truncates, so the added half rounds positive values: "55.57" becomes 555.7,
// then 556.
int64_t RoundedTimesTen(std::u16string_view text) {
    double v = ParseNumber(text) * 10.0;
    if (v > 1.0e9) v = 1.0e9;
    if (v < -1.0e9) v = -1.0e9;
    return static_cast<int64_t>(v + 0.5);
}

}  // namespace

// Pulsed lasers are not offered 3D or rubber stamp. Only the first `count` entries are filled.
PrintModeChoices PrintModeChoicesFor(const EngraverDevMode& record) {
    if (record.Model.PulsedLaser)
        return PrintModeChoices{
            {{PrintModeNormal, 20153}, {PrintModeClipart, 20154}, {PrintModeReduction, 20097}}, 3};
    return PrintModeChoices{{{PrintModeNormal, 20153},
                             {PrintModeClipart, 20154},
                             {PrintMode3D, 20155},
                             {PrintModeRubberStamp, 20156},
                             {PrintModeReduction, 20097}},
                            5};
}

bool IsConfigurablePrintMode(int32_t mode) {
    return mode == PrintMode3D || mode == PrintModeRubberStamp || mode == PrintModeReduction;
}

// An unknown mode is refused before the record is touched. Clip art overwrites only the pens'
// current Mode, so their remembered modes come back when another print mode is chosen.
bool ApplyPrintMode(EngraverDevMode& record, int32_t mode) {
    if (mode != PrintModeNormal && mode != PrintModeClipart && !RemembersSpecialMode(mode) &&
        mode != PrintModeReduction)
        return false;
    record.PrintMode = mode;
    for (PenSettings& pen : record.Pens) {
        if (mode == PrintModeClipart)
            pen.Mode = PenRaster;
        else if (RemembersSpecialMode(mode))
            pen.Mode = pen.ModeSpecial;
        else
            pen.Mode = pen.ModeNormal;
    }
    return true;
}

// In clip art the first two controls are off for every pen, and air assist remains only for pen 0
// on models that have it.
PenControls PenControlsFor(const EngraverDevMode& record, int pen) {
    const bool gas = record.Model.AirAssist != 0;
    if (record.PrintMode == PrintModeClipart) return PenControls{false, false, pen == 0 && gas};
    return PenControls{true, true, gas};
}

// What a click does depends on the print mode. Normal and reduction step through all four modes
// and wrap. Clip art forces raster. In the special modes pen 0 alternates between raster and skip,
// and the other pens between raster and raster/vector.
void CyclePenMode(EngraverDevMode& record, int pen) {
    if (!ValidPen(pen)) return;
    PenSettings& p = record.Pens[pen];
    if (RemembersNormalMode(record.PrintMode)) {
        p.Mode = (p.Mode + 1 >= kModeCount || p.Mode < 0) ? PenRasterVector : p.Mode + 1;
        // The choice is remembered as well, or the next ApplyPrintMode would undo it.
        p.ModeNormal = p.Mode;
    } else if (record.PrintMode == PrintModeClipart) {
        p.Mode = PenRaster;
    } else if (RemembersSpecialMode(record.PrintMode)) {
        if (pen == 0)
            p.Mode = (p.Mode == PenRasterVector || p.Mode == PenRaster) ? PenSkip : PenRaster;
        else
            p.Mode = p.Mode == PenRaster ? PenRasterVector : PenRaster;
        p.ModeSpecial = p.Mode;
    }
}

void CycleAirAssist(EngraverDevMode& record, int pen) {
    if (!ValidPen(pen)) return;
    int32_t& gas = record.Pens[pen].AirAssist;
    // Values outside the four settings, negative or too large, also restart at manual.
    gas = (gas + 1 >= kAirAssistCount || gas < 0) ? AirManual : gas + 1;
}

// Clip art shrinks the table to one row, except on the speed-only page, which keeps all pens.
int PenRowCount(const EngraverDevMode& record, LaserPageVariant variant) {
    if (variant != LaserPageVariant::SpeedOnly && record.PrintMode == PrintModeClipart) return 1;
    return kPenCount;
}

// The columns are pen number, name, power and speed, separated by tabs. The tab after power is
// written even when power is left blank, so speed stays in its own column. An invalid pen gives an
// empty row.
RowText PenRowText(const EngraverDevMode& record, int pen, LaserPageVariant variant) {
    RowText row;
    if (!ValidPen(pen)) return row;
    const PenSettings& p = record.Pens[pen];
    ShortText speed;
    FormatSpeed(p.Speed, record.Model.MinSpeed, record.Model.MaxSpeed, speed);
    int32_t power = p.Power < 0 ? 0 : (p.Power > kPenPowerMax ? kPenPowerMax : p.Power);

    AppendFormat(row, "%1d", pen + 1);
    row.Append(u"\t");
    row.Append(FieldView(p.Name));
    row.Append(u"\t");
    if (variant != LaserPageVariant::SpeedOnly) {
        // Power is in tenths of a percent: 555 shows as " 55.5" on models that set tenths, or as "
        // 55" with Override on other models. Without either, the column is blank.
        if (record.Model.PowerTenths) {
            AppendFormat(row, "%3d", power / 10);
            row.Append(u".");
            AppendFormat(row, "%1d", power % 10);
        } else if (record.Override) {
            AppendFormat(row, "%5d", power / 10);
        }
    }
    row.Append(u"\t ");
    row.Append(speed.View());
    return row;
}

ShortText PpiRowText(int32_t rate) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%5d", rate);
    ShortText text;
    text.AppendAscii(buffer);
    return text;
}

// Both units truncate: 1000 mils show as 25 mm and 1259 mils as 1.25 inches. The metric product is
// taken in 64 bits because mils times 254 can exceed 32 bits. Negative depths show as zero.
ShortText ZRowText(int32_t mils, bool metric) {
    const uint32_t m = mils < 0 ? 0u : uint32_t(mils);
    char buffer[24];
    if (metric)
        std::snprintf(buffer, sizeof buffer, "   %3u", unsigned(uint64_t(m) * 254 / 10000));
    else
        std::snprintf(buffer, sizeof buffer, "  %01u.%02u", m / 1000, (m % 1000) / 10);
    ShortText text;
    text.AppendAscii(buffer);
    return text;
}

// Each text is parsed once, before the loop, and the result goes to all selected pens. A blank
// text leaves its field unchanged in each of them, so pens with different values can be edited
// together. The speed-only page ignores every text but speed.
PenEditOutcome ApplyPenEdits(EngraverDevMode& record, uint32_t selectedPens, const PenEditTexts& texts,
                             LaserPageVariant variant) {
    PenEditOutcome outcome = PenEditOutcome::Applied;
    const MachineModel& model = record.Model;
    const bool hasSpeed = !IsBlankText(texts.speed);
    uint32_t speed = hasSpeed ? ParseSpeed(texts.speed, model.MinSpeed, model.MaxSpeed) : 0;
    // The portrait cap does not apply on the two-beam page. The capped speed is still stored; the
    // outcome only tells the caller that it was lowered.
    if (hasSpeed && variant != LaserPageVariant::TwoBeam && record.dm.dmOrientation == kOrientationPortrait &&
        speed > kPortraitMaxSpeed) {
        speed = kPortraitMaxSpeed;
        outcome = PenEditOutcome::PortraitSpeedCapped;
    }
    const bool editsMore = variant != LaserPageVariant::SpeedOnly;
    const bool hasPower = editsMore && !IsBlankText(texts.power);
    int32_t power = 0;
    if (hasPower) {
        if (variant == LaserPageVariant::TwoBeam) {
            const int64_t raw = RoundedTimesTen(texts.power);
            // Out-of-range power is replaced here, not clamped: "120" gives 1200, which is above
            // 1000, so 500 (50.0 %) is stored.
            power = raw < 0 || raw > kPenPowerMax ? kTwoBeamPowerFallback : static_cast<int32_t>(raw);
        } else {
            power = ParsePower(texts.power);
        }
    }
    const bool hasPpi = editsMore && !IsBlankText(texts.ppi);
    const int32_t ppi = hasPpi ? ReadPpi(texts.ppi) : 0;
    const bool hasZ = editsMore && !IsBlankText(texts.z);
    const int32_t z = hasZ ? ParseZ(texts.z, record.MetricPage != 0, model.MaxZMils) : 0;

    for (int pen = 0; pen < kPenCount; ++pen) {
        // Bit n of the mask selects pen n, counted from 0.
        if ((selectedPens & (1u << pen)) == 0) continue;
        PenSettings& p = record.Pens[pen];
        // A speed that comes out as 0 is not stored, so the pen keeps its old speed.
        if (hasSpeed && speed != 0) p.Speed = speed;
        if (hasPower) p.Power = power;
        if (hasPpi) p.Rate = ppi;
        if (hasZ) p.ZDisp = z;
    }
    return outcome;
}

// Computes the new position and returns it without changing the record. Codes that name no
// movement, such as end of scroll, still pass through the clamping and, for speed, the percentage
// step below.
int32_t ScrollPenValue(const EngraverDevMode& record, PenBar bar, int code, int32_t value, int32_t thumb) {
    const MachineModel& model = record.Model;
    int32_t lo = 0, hi = kPenPowerMax, step = kBarLineStep;
    switch (bar) {
    case PenBar::Speed: {
        lo = model.MinSpeed;
        hi = model.MaxSpeed;
        const int32_t fineLimit = model.MaxSpeed / 10;
        // Below a tenth of the maximum speed the fine step applies. Exactly at that limit the
        // direction decides: with a maximum of 1000, line up from 100 is fine, while line down
        // uses the coarse step.
        const bool fine = value < fineLimit || (code == kScrollLineUp && value == fineLimit);
        const int32_t coarse = (model.MaxSpeed + 99) / 100;
        // The coarse step is a hundredth of the maximum, rounded up, but not less than the minimum
        // speed: for a maximum of 1000 and a minimum of 5 it is 10.
        step = fine ? model.SpeedFineStep : (coarse > model.MinSpeed ? coarse : model.MinSpeed);
        break;
    }
    case PenBar::Power: break;
    case PenBar::Ppi:
        lo = kPenPpiMin;
        hi = kPenPpiMax;
        break;
    case PenBar::Z: hi = model.MaxZMils; break;
    }
    const int32_t page = hi / kTenth;
    int64_t v = value;
    switch (code) {
    case kScrollLineUp: v = RoundToMultiple(value - step - 1, step); break;
    case kScrollLineDown: v = RoundToMultiple(value + step + 1, step); break;
    // The page is subtracted in 64 bits, so the sum cannot wrap before the clamp below.
    case kScrollPageUp: v = int64_t(RoundToMultiple(value, page)) - page; break;
    case kScrollPageDown: v = int64_t(RoundToMultiple(value, page)) + page; break;
    case kScrollTop: v = hi; break;
    case kScrollBottom: v = lo; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: v = thumb; break;
    default: break;
    }
    int32_t result = static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
    if (bar == PenBar::Speed) {
        // The editor shows a percentage; the value is what that percentage reads back as.
        ShortText shown;
        // If the speed cannot be formatted, the clamped value is returned as it is.
        if (FormatSpeed(static_cast<uint32_t>(result), model.MinSpeed, model.MaxSpeed, shown))
            result = static_cast<int32_t>(ParseSpeed(shown.View(), model.MinSpeed, model.MaxSpeed));
    }
    return result;
}

// Each beam mode remembers its own LPI. Turning two-beam on at 500 LPI with 666 remembered stores
// 500 in SingleBeamLpi and applies 666; turning it off stores 666 and brings 500 back.
DualBeamOutcome SetDualBeam(EngraverDevMode& record, bool on) {
    // Portrait refuses the mode and clears SuperMode, leaving the resolutions and both remembered
    // LPIs as they were.
    if (on && record.dm.dmOrientation == kOrientationPortrait) {
        record.SuperMode = 0;
        return DualBeamOutcome::RefusedInPortrait;
    }
    // Repeating the current state must stop here, or the active LPI would be saved as the other
    // mode's and that memory lost.
    if ((record.SuperMode != 0) == on) return DualBeamOutcome::Applied;
    int32_t taken;
    if (on) {
        record.SingleBeamLpi = static_cast<int32_t>(record.LPI);
        taken = record.TwoBeamLpi;
    } else {
        record.TwoBeamLpi = static_cast<int32_t>(record.LPI);
        taken = record.SingleBeamLpi;
    }
    record.SuperMode = on ? 1 : 0;
    const uint32_t lpi = taken > 0 ? static_cast<uint32_t>(taken) : 0u;
    // A remembered 1000 LPI scans at 1000 DPI, any other value at 500.
    SetScanResolution(record, taken == kBeamLpiDense ? kDenseDpi : kStandardDpi);
    SetLineResolution(record, lpi);
    return DualBeamOutcome::Applied;
}

// A lens value other than 15 or 20 selects no entry.
int LensSelection(int32_t lens) {
    if (lens == kLensShortValue) return 0;
    if (lens == kLensLongValue) return 1;
    return -1;
}

// Every selection but 0, including the -1 for no entry, gives the long lens value 20.
int32_t LensForSelection(int selection) { return selection == 0 ? kLensShortValue : kLensLongValue; }

}  // namespace klv
