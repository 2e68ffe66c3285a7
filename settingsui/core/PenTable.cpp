/*
 * Maps table rows to pens, builds the list of modes a row offers, stores a chosen mode and formats
 * the columns' texts. The print mode and the driver flag select the branch both when modes are
 * offered and when one is stored. Mode is the setting in force, while Mode2 and Mode3 remember
 * what may be offered again outside the driver.
 */
#include "settingsui/core/PenTable.h"

#include <cstdio>

#include "common/base/Utf16.h"
#include "settingsui/core/SettingsUnits.h"

namespace klv::zrvgui {
namespace {

constexpr int kMaterialRowPens[kMaterialPenRows] = {0, 4, 1};  // raster, vector marking, vector cutting
constexpr uint32_t kWholePercent = 100;                        // per mille: speeds from 10 % show no tenth
constexpr uint32_t kFlowStep = 250;                            // tenths of a percent per flow list entry
constexpr int kFlowEntries = 4;
constexpr uint32_t kTenthMmPerMilRounded = 254;  // 1 mil = 0.0254 mm: c = mils x 254 + 500 in 1/10000 mm
constexpr uint32_t kRoundHalfTenth = 500;

void Add(PenModeList& list, uint32_t mode) {
    // A full list drops further modes, so count stays within the array.
    if (list.count < static_cast<int>(kPenModes)) list.modes[list.count++] = mode;
}

std::u16string Format(const char* format, uint32_t a, uint32_t b) {
    char text[32];
    // Formats with one conversion ignore the second argument. The size bound cuts an overlong text
    // and still ends it with a NUL.
    std::snprintf(text, sizeof text, format, a, b);
    return WidenAscii(text);
}

}  // namespace

int PenRowCount(uint32_t fromMaterial) { return fromMaterial != 0 ? kMaterialPenRows : kPenRows; }

int RowToPen(int row, uint32_t fromMaterial) {
    // A row outside the three passes through unchanged, so the table is not indexed beyond its
    // end.
    if (fromMaterial != 0 && row >= 0 && row < kMaterialPenRows) return kMaterialRowPens[row];
    return row;
}

bool PenModeList::Contains(uint32_t mode) const {
    // Stops at count: unused entries are 0, which is kPenRasterVector and would match falsely.
    for (int i = 0; i < count; ++i)
        if (modes[i] == mode) return true;
    return false;
}

PenModeList OfferedPenModes(const ModeListQuery& query, const PrinterSettingsPen& pen) {
    PenModeList list;
    const uint32_t m = query.printMode;
    if (m == kPrintClipArt && query.row == 0) {
        Add(list, kPenRaster);
    } else if (m == kPrint3D || m == kPrintRubberStamp) {
        if (query.severalFromFirstRow) return list;
        if (query.driver || pen.Mode3 == kPenRaster) Add(list, kPenRaster);
        if (query.row == 0)
            Add(list, kPenSkip);
        else if (query.driver || pen.Mode3 == kPenRasterVector)
            Add(list, kPenRasterVector);
    } else if (query.driver) {
        for (uint32_t mode = 0; mode < kPenModes; ++mode) Add(list, mode);
    } else {
        // Skip is added below in any case, so this test keeps it from appearing twice and keeps a
        // Mode2 beyond the known modes out.
        if (pen.Mode2 < kPenSkip) Add(list, pen.Mode2);
        Add(list, kPenSkip);
    }
    return list;
}

void StoreChosenPenMode(PrinterSettingsPen& pen, int penIndex, int chosen, uint32_t printMode, bool driver) {
    const bool isMode = chosen >= 0 && chosen < static_cast<int>(kPenModes);
    // For kNoPenMode this wraps to a huge number, so c is compared or stored only after isMode has
    // been tested.
    const auto c = static_cast<uint32_t>(chosen);
    if (!driver) {
        // Mode2 stays as it is, so a pen set to Skip can be given its former mode again.
        if (isMode && (c == pen.Mode2 || c == kPenSkip)) pen.Mode = c;
        return;
    }
    if (printMode == kPrintClipArt) {
        // Pen 0 rasters whatever was chosen; the other pens keep their modes.
        if (penIndex == 0) pen.Mode = kPenRaster;
        return;
    }
    if (printMode == kPrint3D || printMode == kPrintRubberStamp) {
        const uint32_t own = penIndex == 0 ? kPenRaster : kPenRasterVector;
        if (isMode && (c == own || c == kPenSkip)) pen.Mode = c;
        // Runs even when the choice was refused, so Mode3 always follows Mode here.
        // OfferedPenModes reads it outside the driver.
        pen.Mode3 = pen.Mode;
        return;
    }
    if (isMode) {
        pen.Mode = c;
        // Remembered as the mode that the control panel may offer beside Skip.
        pen.Mode2 = c;
    }
}

// Changes Mode only; Mode2 and Mode3 keep their values, and other print modes leave the pens
// alone.
void ApplyPrintModeToPens(PrinterSettings& block, uint32_t printMode) {
    if (printMode == kPrintClipArt) {
        for (int p = 0; p < kPrinterSettingsPens; ++p) block.Pens[p].Mode = p == 0 ? kPenRaster : kPenSkip;
    } else if (printMode == kPrint3D || printMode == kPrintRubberStamp) {
        for (PrinterSettingsPen& pen : block.Pens)
            if (pen.Mode == kPenVector) pen.Mode = kPenRasterVector;
    }
}

std::u16string SpeedText(uint32_t speed) {
    // The tenth is cut off, not rounded: 557 shows as "55%", while 99 shows as " 9.9%".
    if (speed >= kWholePercent) return Format("%u%%", speed / 10, 0);
    return Format("%2u.%01u%%", speed / 10, speed % 10);
}

std::u16string PowerText(uint32_t power) { return Format("%u.%01u%%", power / 10, power % 10); }

std::u16string ZText(uint32_t mils, bool metric) {
    if (metric) {
        // In 64 bits: the product of a corrupt length and 254 must not wrap.
        const uint64_t c = static_cast<uint64_t>(mils) * kTenthMmPerMilRounded + kRoundHalfTenth;
        // For 1000 mils c is 254500: whole is 25 and tenth is 254 - 250 = 4, giving "25.4mm".
        const uint64_t whole = c / 10000;
        const uint64_t tenth = c / 1000 - whole * 10;
        return Format("%u.%01umm", static_cast<uint32_t>(whole), static_cast<uint32_t>(tenth));
    }
    return Format("%01u.%03u\"", mils / 1000, mils % 1000);
}

int32_t AirKind(int32_t airAssist) {
    // Shifted as unsigned, so a negative field brings in zeros instead of copies of its sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(airAssist) >> kAirKindShift);
}

std::u16string FlowText(int32_t airAssist) {
    return Format("%u%%", static_cast<uint32_t>(airAssist & kAirFlowMask) / 10, 0);
}

int FlowListIndex(int32_t airAssist) {
    // 250 gives entry 0 and 1000 gives entry 3. A flow below 250 gives -1, and a flow between two
    // entries takes the lower one.
    const int index = static_cast<int>(static_cast<uint32_t>(airAssist & kAirFlowMask) / kFlowStep) - 1;
    return index >= 0 && index < kFlowEntries ? index : -1;
}

}  // namespace klv::zrvgui
