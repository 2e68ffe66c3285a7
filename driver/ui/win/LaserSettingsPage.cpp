/*
 * Runs the laser settings page in three variants (standard, two-beam and speed-only) that share
 * one message procedure and one working record in the sheet's PrinterInfo. Buttons, combos and the
 * density bar write to the record as they are used, then refresh the controls they affect. The pen
 * editors and their bars work differently: they only change what is shown until Set sends their
 * text to the selected pens. Filling the pen list drops the selection and blanks the editors, so
 * selected pens must be read before a refill. Larger changes, such as loading a setup or switching
 * the dual beam, run the whole initialisation again, and a short timer then draws the density
 * scale.
 */
#include "driver/ui/win/LaserSettingsPage.h"

#include <compstui.h>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"
#include "driver/ui/ImageDensity.h"
#include "driver/ui/LanguageBlocks.h"
#include "driver/ui/PenLimits.h"
#include "driver/ui/PenTable.h"
#include "driver/ui/ValueText.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/PageServices.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PageUserData.h"
#include "driver/ui/win/PrinterInfo.h"
#include "driver/ui/win/PrintModeDialogs.h"
#include "driver/ui/win/ServiceDialogs.h"

namespace klv {

// Written to the page once, at WM_INITDIALOG; later initialisations leave it alone.
const wchar_t kDriverUiVersionStamp[] = L"KLV2KUI 4.0.0, 2026-12-18";

namespace {

constexpr UINT_PTR kScaleTimer = 9;    // draws the density scale once the page is painted
constexpr UINT kScaleTimerDelay = 10;  // ms
constexpr int kTextCapacity = 256;
// The pen index is added to this id, so the name strings must stay consecutive in pen order: pen 3
// loads 20054.
constexpr uint16_t kPenNameFirstId = 20051;
// Indexed by a pen's Mode, 0 to 3: mode 2 loads 20126. ShowPenModeText checks the range before it
// indexes.
constexpr uint16_t kModeTextIds[] = {20124, 20125, 20126, 20127};
// Indexed by a pen's AirAssist value, 0 to 3, with the same kind of check in ShowAirAssistText.
constexpr uint16_t kGasTextIds[] = {20116, 20117, 20118, 20119};
// The order is the combo's row order and so the meaning of YagPulse: row 1 shows text 20200,
// although its id is out of sequence.
constexpr uint16_t kPulseTextIds[] = {20184, 20200, 20185};
constexpr uint16_t kDpiTextId = 20108, kDraftTextId = 20107;
// Passed to LoadStringW as the buffer size, which counts the terminator, so at most 14 characters
// are loaded. The buffers are one longer, and the fallback "NOTFOUND" fits as well.
constexpr int kResolutionTextCapacity = 15;
// FillPenList passes a fixed count of three stops for either array, so both must keep three
// entries.
constexpr int kStandardTabStops[] = {15, 60, 102};
constexpr int kSpeedOnlyTabStops[] = {15, 60, 60};
// Editor limits in characters.
constexpr int kPowerLimit = 5, kSpeedLimit = 3, kPpiLimit = 4, kZLimit = 5, kTwoBeamZLimit = 4;
// Where the PPI bar stands before a pen is selected; no pen's rate is changed by it.
constexpr int32_t kPpiStart = 500;

constexpr wchar_t kPortraitSpeedText[] =
    L"Portrait Mode Speed can NOT exceed 25 ips and will be adjusted accordingly!";
constexpr wchar_t kPortraitSpeedCaption[] = L"WARNING";
constexpr wchar_t kDualBeamRefusedText[] = L"This Mode is NOT Allowed with PORTRAIT Orientation.";
constexpr wchar_t kDualBeamRefusedCaption[] = L"DRIVER Settings";
// The row order must agree with LensSelection and LensForSelection, which turn the record's lens
// into row 0 or 1 and back.
constexpr wchar_t kLensTexts[2][16] = {L"1.5 \" Lens", L"2.0 \" Lens"};

// Labelled items and their English texts, set at every initialisation.
struct ItemText {
    int item;
    uint16_t id;
};
constexpr ItemText kStandardTexts[] = {
    {IDC_SETTINGS_GROUP, 20028},
    {IDC_GAS_HEADER, 20120},
    {IDC_COLOR_HEADER, 20017},
    {IDC_POWER_HEADER, 20018},
    {IDC_SPEED_HEADER, 20019},
    {IDC_Z_HEADER, 20162},
    {IDC_PPI_HEADER, 20020},
    {IDC_MODE_HEADER, 20128},
    {IDC_SPEED_LABEL, 20021},
    {IDC_POWER_LABEL, 20022},
    {IDC_PPI_LABEL, 20023},
    {IDC_RESOLUTION_LABEL, 20009},
    {IDC_SPEED_PERCENT, 20029},
    {IDC_POWER_PERCENT, 20030},
    {IDC_PPI_UNIT, 20031},
    {IDC_LOAD, 20026},
    {IDC_SAVE, 20027},
    {IDC_DEFAULTS, 20067},
    {IDC_SET, 20032},
    {IDC_PRINT_MODE_LABEL, 20163},
    {IDC_PRINT_MODE_GROUP, 20163},
    {IDC_PULSING_LABEL, 20183},
    {IDC_CONFIGURE, 20175},
};
constexpr ItemText kTwoBeamTexts[] = {
    {IDC_DUAL_BEAM_LABEL, 20143}, {IDC_DENSITY_QUALITY, 20172}, {IDC_DENSITY_SPEED, 20171}};
// A separate list rather than a cut of the standard one: it has no power, PPI, Z or gas texts.
constexpr ItemText kSpeedOnlyTexts[] = {
    {IDC_SETTINGS_GROUP, 20028}, {IDC_COLOR_HEADER, 20017}, {IDC_SPEED_HEADER, 20019},
    {IDC_MODE_HEADER, 20128},    {IDC_SPEED_LABEL, 20021},  {IDC_RESOLUTION_LABEL, 20009},
    {IDC_SPEED_PERCENT, 20029},  {IDC_LOAD, 20026},         {IDC_SAVE, 20027},
    {IDC_DEFAULTS, 20067},       {IDC_SET, 20032},          {IDC_PRINT_MODE_LABEL, 20163},
    {IDC_CONFIGURE, 20175},
};

// May return null; PageProc tests for that before it passes the state on as a reference.
PrinterInfo* InfoOf(HWND page) { return reinterpret_cast<PrinterInfo*>(GetPageUserData(page)); }

int32_t Language(const PrinterInfo& info) { return info.record.LanguageOffset; }

template <size_t N>
void SetTexts(HWND page, const PrinterInfo& info, const ItemText (&texts)[N]) {
    // The language is read from the record at each call, so running the initialisation again after
    // a language change relabels the page.
    for (const ItemText& t : texts) SetItemLanguageText(page, t.item, t.id, Language(info));
}

// The text an editor holds.
struct EditText {
    wchar_t chars[kTextCapacity];
    // The view ends at the first null and points into this object, so the EditText must outlive
    // it. The cast relies on wchar_t being 16 bits wide, as it is on Windows.
    std::u16string_view View() const { return std::u16string_view(reinterpret_cast<const char16_t*>(chars)); }
};
EditText ReadEdit(HWND page, int item) {
    // Zeroed first, so a missing editor reads as empty text.
    EditText text{};
    GetDlgItemTextW(page, item, text.chars, kTextCapacity);
    return text;
}

void SetShortText(HWND page, int item, const ShortText& text) {
    SetDlgItemTextW(page, item, reinterpret_cast<const wchar_t*>(text.chars));
}

// Sets a scroll bar's range and thumb. The range goes first, without a redraw, because the
// position has to lie inside it; the position call then redraws the bar once.
void SetBar(HWND page, int item, int lo, int hi, int position) {
    HWND bar = GetDlgItem(page, item);
    // Not every template has every bar, so a missing one is skipped.
    if (bar == nullptr) return;
    SetScrollRange(bar, SB_CTL, lo, hi, FALSE);
    SetScrollPos(bar, SB_CTL, position, TRUE);
}

// Writes the colour names of the current language into the record itself, replacing the names it
// held. This happens at every initialisation, so names that came with a loaded setup do not last.
void LoadPenColorNames(PrinterInfo& info) {
    for (int pen = 0; pen < kPenCount; ++pen) {
        wchar_t name[32];
        LoadDriverText(static_cast<uint16_t>(kPenNameFirstId + pen), Language(info), name, 32);
        CopyToField(info.record.Pens[pen].Name, reinterpret_cast<const char16_t*>(name));
    }
}

void ShowPenModeText(HWND page, const PrinterInfo& info, int pen) {
    const int32_t mode = info.record.Pens[pen].Mode;
    if (mode < 0 || mode > 3) return;  // an unknown mode leaves the label as it is
    SetItemLanguageText(page, IDC_MODE_LABEL_FIRST + pen, kModeTextIds[mode], Language(info));
}

void ShowAirAssistText(HWND page, const PrinterInfo& info, int pen) {
    const int32_t gas = info.record.Pens[pen].AirAssist;
    // As with the modes, a value outside the table leaves the label alone instead of indexing past
    // its end.
    if (gas < 0 || gas > 3) return;
    SetItemLanguageText(page, IDC_GAS_LABEL_FIRST + pen, kGasTextIds[gas], Language(info));
}

// Brings each pen's mode and gas controls in line with the record. PenControlsFor decides pen by
// pen from the record, so call this after the record has changed, not before.
void ShowPenControls(HWND page, const PrinterInfo& info, LaserPageVariant variant) {
    // The gas column needs both a variant that has it and a model with air assist; a single pen's
    // gasShown cannot bring it back.
    const bool gasColumn = variant != LaserPageVariant::SpeedOnly && info.record.Model.AirAssist != 0;
    ShowItem(page, IDC_GAS_HEADER, gasColumn);
    for (int pen = 0; pen < kPenCount; ++pen) {
        const PenControls c = PenControlsFor(info.record, pen);
        ShowItem(page, IDC_MODE_BUTTON_FIRST + pen, c.modeButtonShown);
        EnableItem(page, IDC_MODE_LABEL_FIRST + pen, c.modeLabelEnabled);
        ShowItem(page, IDC_GAS_BUTTON_FIRST + pen, gasColumn && c.gasShown);
        ShowItem(page, IDC_GAS_LABEL_FIRST + pen, gasColumn && c.gasShown);
        ShowPenModeText(page, info, pen);
        if (gasColumn) ShowAirAssistText(page, info, pen);
    }
}

// Rebuilds the pen list and its PPI and Z mirror lists from the record, one row per pen in the
// same order. The mirrors are optional. Afterwards no pen is selected and the editors are blank.
void FillPenList(HWND page, PrinterInfo& info, LaserPageVariant variant) {
    HWND list = GetDlgItem(page, IDC_PEN_LIST);
    if (list == nullptr) return;
    // Painting is held back while the rows are replaced, to avoid flicker. It must be switched on
    // again below, and the list invalidated, or it would keep showing the old rows.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    HWND ppi = GetDlgItem(page, IDC_PPI_LIST);
    HWND z = GetDlgItem(page, IDC_Z_LIST);
    if (ppi) SendMessageW(ppi, LB_RESETCONTENT, 0, 0);
    if (z) SendMessageW(z, LB_RESETCONTENT, 0, 0);
    const int* stops = variant == LaserPageVariant::SpeedOnly ? kSpeedOnlyTabStops : kStandardTabStops;
    SendMessageW(list, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
    // The row count depends on the record and the variant, so do not assume kPenCount rows here.
    const int rows = PenRowCount(info.record, variant);
    for (int pen = 0; pen < rows; ++pen) {
        const RowText row = PenRowText(info.record, pen, variant);
        // The row is one string whose columns are lined up by the tab stops set above.
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.chars));
        if (ppi) {
            const ShortText rate = PpiRowText(info.record.Pens[pen].Rate);
            SendMessageW(ppi, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rate.chars));
        }
        if (z) {
            const ShortText mils = ZRowText(info.record.Pens[pen].ZDisp, info.record.MetricPage != 0);
            SendMessageW(z, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mils.chars));
        }
    }
    // Index -1 addresses all rows at once. With nothing selected, the editors are blanked below so
    // that they do not show a pen that is no longer chosen.
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    if (ppi) InvalidateRect(ppi, nullptr, TRUE);
    if (z) InvalidateRect(z, nullptr, TRUE);
    for (int item : {IDC_SPEED_EDIT, IDC_POWER_EDIT, IDC_PPI_EDIT, IDC_Z_EDIT})
        SetDlgItemTextW(page, item, L"");
}

// Returns the selected rows as a bit mask, bit n for pen n: rows 0 and 2 give 5. A missing list
// gives 0, because messages to a null window return 0.
uint32_t SelectedPens(HWND page) {
    HWND list = GetDlgItem(page, IDC_PEN_LIST);
    uint32_t mask = 0;
    const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    // The second limit keeps the mask to pens that exist in the record, whatever the list holds.
    for (int row = 0; row < rows && row < kPenCount; ++row) {
        // LB_GETSEL reports an error as a negative number, so only a positive answer counts as
        // selected.
        if (SendMessageW(list, LB_GETSEL, row, 0) > 0) mask |= 1u << row;
    }
    return mask;
}

int CountPens(uint32_t mask) {
    int n = 0;
    // Each round clears the lowest set bit, so the rounds equal the set bits: 5 becomes 4, then 0,
    // which gives 2.
    for (; mask != 0; mask &= mask - 1) ++n;
    return n;
}

// Enables the editors for the present selection. The selection is read from the list itself, so
// passing true with no pen selected still leaves the speed and power editors disabled. Passing
// false disables those two groups whatever is selected.
void EnablePenEditors(HWND page, const PrinterInfo& info, LaserPageVariant variant, bool enable) {
    const bool any = SelectedPens(page) != 0;
    const bool speed = enable && any;
    for (int item : {IDC_SET, IDC_SPEED_LABEL, IDC_SPEED_PERCENT, IDC_SPEED_EDIT, IDC_SPEED_BAR})
        EnableItem(page, item, speed);
    if (variant == LaserPageVariant::SpeedOnly) return;
    // Power needs the record's Override as well as a selected pen; speed does not.
    const bool power = enable && info.record.Override && any;
    for (int item : {IDC_POWER_LABEL, IDC_POWER_PERCENT, IDC_POWER_EDIT, IDC_POWER_BAR})
        EnableItem(page, item, power);
    if (variant == LaserPageVariant::TwoBeam) {
        EnableItem(page, IDC_LENS, info.record.SuperMode != 0);
        // In the two-beam variant PPI and Z follow the selection alone and ignore both the enable
        // argument and Override. Callers that pass false have just refilled the list, so nothing
        // is selected and these go grey too.
        for (int item : {IDC_PPI_HEADER, IDC_PPI_LIST, IDC_PPI_LABEL, IDC_PPI_UNIT, IDC_PPI_EDIT, IDC_PPI_BAR,
                         IDC_Z_HEADER, IDC_Z_LIST, IDC_Z_UNIT, IDC_Z_EDIT, IDC_Z_BAR})
            EnableItem(page, item, any);
        EnableItem(page, IDC_CONFIGURE, IsConfigurablePrintMode(info.record.PrintMode));
        return;
    }
    // In the standard variant the Z editor follows the speed rule, while the Z list and header go
    // with the PPI controls and also need Override.
    for (int item : {IDC_Z_UNIT, IDC_Z_EDIT, IDC_Z_BAR}) EnableItem(page, item, speed);
    for (int item : {IDC_PPI_HEADER, IDC_PPI_LIST, IDC_Z_LIST, IDC_Z_HEADER, IDC_PPI_LABEL, IDC_PPI_UNIT,
                     IDC_PPI_EDIT, IDC_PPI_BAR})
        EnableItem(page, item, power);
}

// Carries a new selection in the pen list over to the mirror lists, the editors and the bars.
// Values are shown only for a single pen.
void OnPenSelection(HWND page, PrinterInfo& info, LaserPageVariant variant) {
    const uint32_t selected = SelectedPens(page);
    const int n = CountPens(selected);
    for (int list : {IDC_PPI_LIST, IDC_Z_LIST}) {
        HWND mirror = GetDlgItem(page, list);
        if (mirror == nullptr) continue;
        // Each row is set or cleared explicitly, so pens that were just deselected lose their
        // highlight in the mirrors too.
        for (int pen = 0; pen < kPenCount; ++pen)
            SendMessageW(mirror, LB_SETSEL, (selected >> pen) & 1u, pen);
    }
    // No pen or several pens have no single value to show, so the editors are blanked and the bars
    // stay where they were.
    if (n != 1) {
        for (int item : {IDC_SPEED_EDIT, IDC_POWER_EDIT, IDC_PPI_EDIT, IDC_Z_EDIT})
            SetDlgItemTextW(page, item, L"");
    } else {
        // Finds the number of the one set bit: mask 8 stops at pen 3. The loop ends only because
        // exactly one bit is known to be set.
        int pen = 0;
        while (((selected >> pen) & 1u) == 0) ++pen;
        const PenSettings& p = info.record.Pens[pen];
        const MachineModel& m = info.record.Model;
        ShortText speed;
        // When FormatSpeed reports failure there is no text to show, and the editor keeps what it
        // had.
        if (FormatSpeed(p.Speed, m.MinSpeed, m.MaxSpeed, speed)) SetShortText(page, IDC_SPEED_EDIT, speed);
        SetShortText(page, IDC_POWER_EDIT, FormatPower(p.Power, m.PowerTenths != 0));
        SetShortText(page, IDC_Z_EDIT, FormatZ(p.ZDisp, info.record.MetricPage != 0));
        SetDlgItemInt(page, IDC_PPI_EDIT, static_cast<UINT>(p.Rate), FALSE);
        SetScrollPos(GetDlgItem(page, IDC_SPEED_BAR), SB_CTL, static_cast<int>(p.Speed), TRUE);
        SetScrollPos(GetDlgItem(page, IDC_POWER_BAR), SB_CTL, p.Power, TRUE);
        SetScrollPos(GetDlgItem(page, IDC_Z_BAR), SB_CTL, p.ZDisp, TRUE);
        SetScrollPos(GetDlgItem(page, IDC_PPI_BAR), SB_CTL, p.Rate, TRUE);
    }
    // Several pens leave the editors enabled though blank, because Set passes the whole selection
    // mask on with the typed values.
    EnablePenEditors(page, info, variant, n > 0);
}

void FillPrintModeCombo(HWND page, const PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_PRINT_MODE);
    if (combo == nullptr) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const PrintModeChoices choices = PrintModeChoicesFor(info.record);
    for (int i = 0; i < choices.count; ++i) {
        wchar_t text[kTextCapacity];
        LoadDriverText(choices.choices[i].textId, Language(info), text, kTextCapacity);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // The mode value travels as item data because row numbers do not have to match print
        // modes. The row returned by CB_ADDSTRING is used, so this also holds if the combo sorts
        // its entries.
        SendMessageW(combo, CB_SETITEMDATA, at, choices.choices[i].value);
        // If no offered choice equals the record's mode, the combo is left without a selection,
        // and ApplyPrintModeChoice then keeps the mode as it is.
        if (choices.choices[i].value == info.record.PrintMode) SendMessageW(combo, CB_SETCURSEL, at, 0);
    }
    const bool configurable = IsConfigurablePrintMode(info.record.PrintMode);
    EnableItem(page, IDC_CONFIGURE, configurable);
    // Models with a pulsed laser hide the button when there is nothing to configure; on others it
    // is only greyed.
    if (info.record.Model.PulsedLaser) ShowItem(page, IDC_CONFIGURE, configurable);
}

// Applies the combo's current print mode; nothing without a selection.
void ApplyPrintModeChoice(HWND page, PrinterInfo& info, LaserPageVariant variant) {
    HWND combo = GetDlgItem(page, IDC_PRINT_MODE);
    const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (at != CB_ERR) {
        const auto mode = static_cast<int32_t>(SendMessageW(combo, CB_GETITEMDATA, at, 0));
        // If the mode is not applied, the Configure button keeps its present state.
        if (ApplyPrintMode(info.record, mode)) {
            const bool configurable = IsConfigurablePrintMode(mode);
            EnableItem(page, IDC_CONFIGURE, configurable);
            if (info.record.Model.PulsedLaser) ShowItem(page, IDC_CONFIGURE, configurable);
        }
    }
    // Runs even without a selection or a mode change, because the initialisation relies on this
    // call to show the pen controls and fill the list.
    ShowPenControls(page, info, variant);
    FillPenList(page, info, variant);
}

// Fills the resolution combo: all rows but the last are a number followed by the localized unit
// text, and the last is the draft text alone.
void FillResolutionCombo(HWND page, const PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_RESOLUTION);
    if (combo == nullptr) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    wchar_t dpi[kResolutionTextCapacity + 1];
    // LoadStringW returns 0 when the string is missing; the fixed text then makes the gap visible
    // and keeps the buffer terminated for the joins below.
    if (LoadStringW(DriverUiModule(), LocalizedTextId(kDpiTextId, Language(info)), dpi,
                    kResolutionTextCapacity) <= 0)
        lstrcpyW(dpi, L"NOTFOUND");
    for (int entry = 0; entry < kResolutionComboEntries - 1; ++entry) {
        wchar_t text[kTextCapacity];
        lstrcpyW(text, reinterpret_cast<const wchar_t*>(ResolutionComboNumber(entry)));
        lstrcatW(text, dpi);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    wchar_t draft[kResolutionTextCapacity + 1];
    if (LoadStringW(DriverUiModule(), LocalizedTextId(kDraftTextId, Language(info)), draft,
                    kResolutionTextCapacity) <= 0)
        lstrcpyW(draft, L"NOTFOUND");
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(draft));
    SendMessageW(combo, CB_SETCURSEL, ResolutionComboSelection(info.record.LPI), 0);
}

// Takes the choice from the combo's shown text, not its row number, and lets ResolutionChoiceRow
// find the matching density index.
void ApplyResolutionChoice(HWND page, PrinterInfo& info) {
    wchar_t text[kTextCapacity] = {};
    GetDlgItemTextW(page, IDC_RESOLUTION, text, kTextCapacity);
    const int row = ResolutionChoiceRow(info.record, reinterpret_cast<const char16_t*>(text));
    // A negative row means that no index was found, and the density stays unchanged.
    if (row >= 0) SetImageDensityIndex(info.record, row);
}

// Rows are added in table order, because the row number is stored directly as YagPulse.
void FillPulseCombo(HWND page, const PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_PULSING);
    if (combo == nullptr) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (uint16_t id : kPulseTextIds) {
        wchar_t text[kTextCapacity];
        LoadDriverText(id, Language(info), text, kTextCapacity);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // A stored value without a row leaves the combo with no selection.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(info.record.YagPulse), 0);
}

void FillLensCombo(HWND page, const PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_LENS);
    if (combo == nullptr) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const wchar_t* text : kLensTexts)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(LensSelection(info.record.Lens)), 0);
}

// Sets the whole page from the record. It is run again whenever much of the record may have
// changed, so each combo and list is emptied before it is filled. It drops the pen selection and
// any editor text not yet applied, and it also writes to the record: the pen names, and the print
// mode through ApplyPrintModeChoice.
void InitLaserSettingsPage(HWND page, PrinterInfo& info, LaserPageVariant variant) {
    // A reference to the live record, not a copy, so changes made by the calls below are seen
    // through it.
    const EngraverDevMode& r = info.record;
    // Resolution is chosen by a combo or by the density bar, not both. Two-beam pages do not use
    // the combo; the others use it when the model asks for it or its Family is 1.
    const bool resolutionCombo =
        variant != LaserPageVariant::TwoBeam && (r.Model.ResolutionCombo || r.Model.Family == 1);
    LoadPenColorNames(info);
    if (variant == LaserPageVariant::SpeedOnly) {
        SetTexts(page, info, kSpeedOnlyTexts);
    } else {
        SetTexts(page, info, kStandardTexts);
        if (variant == LaserPageVariant::TwoBeam) SetTexts(page, info, kTwoBeamTexts);
        // The unit label follows MetricPage, the same flag that is passed to the Z parsing and
        // formatting functions, so label and numbers agree.
        SetDlgItemTextW(page, IDC_Z_UNIT, r.MetricPage ? L"mm" : L" \"");
        CheckDlgButton(page, IDC_SEND_Z, r.SendZPos ? BST_CHECKED : BST_UNCHECKED);
        // The Z controls exist only while the driver may send Z positions.
        const bool zShown = r.ZAxisControl != 0;
        for (int item :
             {IDC_Z_HEADER, IDC_Z_LIST, IDC_AUTO_Z_LABEL, IDC_SEND_Z, IDC_Z_EDIT, IDC_Z_BAR, IDC_Z_UNIT})
            ShowItem(page, item, zShown);
    }
    ShowItem(page, IDC_RESOLUTION, resolutionCombo);
    ShowItem(page, IDC_RESOLUTION_LABEL, resolutionCombo);
    // A speed-only page has no density bar, so without the combo it offers no resolution control
    // at all.
    const bool density = variant != LaserPageVariant::SpeedOnly && !resolutionCombo;
    for (int item : {IDC_DENSITY_BAR, IDC_DENSITY_LABEL, IDC_QUALITY_ICON, IDC_THROUGHPUT_ICON})
        ShowItem(page, item, density);
    if (density) SetItemLanguageText(page, IDC_DENSITY_LABEL, 20170, Language(info));
    // Both are needed: a model with a pulsed laser and a template that contains the combo.
    const bool pulsing = r.Model.PulsedLaser != 0 && GetDlgItem(page, IDC_PULSING) != nullptr;
    ShowItem(page, IDC_PULSING, pulsing);
    ShowItem(page, IDC_PULSING_LABEL, pulsing);

    FillResolutionCombo(page, info);
    FillPrintModeCombo(page, info);
    if (pulsing) FillPulseCombo(page, info);
    if (variant == LaserPageVariant::TwoBeam) {
        CheckDlgButton(page, IDC_DUAL_BEAM, r.SuperMode ? BST_CHECKED : BST_UNCHECKED);
        FillLensCombo(page, info);
    }

    // EM_LIMITTEXT restricts only what the user types; text set by the program may be longer.
    SendDlgItemMessageW(page, IDC_POWER_EDIT, EM_LIMITTEXT, kPowerLimit, 0);
    SendDlgItemMessageW(page, IDC_SPEED_EDIT, EM_LIMITTEXT, kSpeedLimit, 0);
    SendDlgItemMessageW(page, IDC_PPI_EDIT, EM_LIMITTEXT, kPpiLimit, 0);
    SendDlgItemMessageW(page, IDC_Z_EDIT, EM_LIMITTEXT,
                        variant == LaserPageVariant::TwoBeam ? kTwoBeamZLimit : kZLimit, 0);
    // The pen bars start at neutral positions, as no pen is selected yet; OnPenSelection moves
    // them to a pen's values.
    SetBar(page, IDC_SPEED_BAR, r.Model.MinSpeed, r.Model.MaxSpeed, r.Model.MinSpeed);
    SetBar(page, IDC_POWER_BAR, 0, kPenPowerMax, 0);
    SetBar(page, IDC_Z_BAR, 0, r.Model.MaxZMils, 0);
    SetBar(page, IDC_PPI_BAR, kPenPpiMin, kPenPpiMax, kPpiStart);
    // The density belongs to the whole record and not to a pen, so this bar starts at its stored
    // index.
    if (density) SetBar(page, IDC_DENSITY_BAR, 0, MaxImageDensityIndex(r), GetImageDensityIndex(r));

    ApplyPrintModeChoice(page, info, variant);  // shows the pen controls and fills the list
    // The list was just filled and has no selection, so the editors start disabled.
    EnablePenEditors(page, info, variant, false);
}

// WM_TIMER stops the timer at its first tick, so each start gives one drawing. Starting it again
// while it is pending replaces it, so repeated calls do not pile up.
void StartScaleTimer(HWND page) { SetTimer(page, kScaleTimer, kScaleTimerDelay, nullptr); }

// Handles the Set button: writes the editor texts to all selected pens, then shows the result.
void ApplyEdits(HWND page, PrinterInfo& info, LaserPageVariant variant) {
    const EditText speed = ReadEdit(page, IDC_SPEED_EDIT);
    const EditText power = ReadEdit(page, IDC_POWER_EDIT);
    const EditText ppi = ReadEdit(page, IDC_PPI_EDIT);
    const EditText z = ReadEdit(page, IDC_Z_EDIT);
    // These are views into the four locals above, which must stay alive until ApplyPenEdits
    // returns.
    const PenEditTexts texts{speed.View(), power.View(), ppi.View(), z.View()};
    // The selection has to be read here, before FillPenList clears it.
    if (ApplyPenEdits(info.record, SelectedPens(page), texts, variant) == PenEditOutcome::PortraitSpeedCapped)
        MessageBoxW(page, kPortraitSpeedText, kPortraitSpeedCaption, MB_OK | MB_ICONWARNING);
    FillPenList(page, info, variant);
    // The next call disables the Set button, which may hold the focus; moving the focus to the
    // list first keeps the keyboard working.
    SetFocus(GetDlgItem(page, IDC_PEN_LIST));
    EnablePenEditors(page, info, variant, false);
}

// An editor left: its value is read, clamped, shown in its format and its
// bar moved.
void TidyEditor(HWND page, PrinterInfo& info, int item) {
    const EditText text = ReadEdit(page, item);
    // Editors are blank when several pens are selected; leaving one then must not turn the blank
    // into a number.
    if (IsBlankText(text.View())) return;
    const MachineModel& m = info.record.Model;
    switch (item) {
    case IDC_POWER_EDIT: {
        // The bar takes the parsed value as it is; PowerTenths affects only how the value is
        // written.
        const int32_t power = ParsePower(text.View());
        SetShortText(page, item, FormatPower(power, m.PowerTenths != 0));
        SetScrollPos(GetDlgItem(page, IDC_POWER_BAR), SB_CTL, power, TRUE);
        break;
    }
    case IDC_SPEED_EDIT: {
        const uint32_t speed = ParseSpeed(text.View(), m.MinSpeed, m.MaxSpeed);
        ShortText shown;
        // If the speed cannot be formatted, the typed text stays, but the bar still moves to the
        // parsed value.
        if (FormatSpeed(speed, m.MinSpeed, m.MaxSpeed, shown)) SetShortText(page, item, shown);
        SetScrollPos(GetDlgItem(page, IDC_SPEED_BAR), SB_CTL, static_cast<int>(speed), TRUE);
        break;
    }
    case IDC_PPI_EDIT: {
        const int32_t rate = ReadPpi(text.View());
        SetDlgItemInt(page, item, static_cast<UINT>(rate), FALSE);
        SetScrollPos(GetDlgItem(page, IDC_PPI_BAR), SB_CTL, rate, TRUE);
        break;
    }
    case IDC_Z_EDIT: {
        // The model's MaxZMils is passed as the limit, the same number that ends the Z bar's
        // range.
        const int32_t z = ParseZ(text.View(), info.record.MetricPage != 0, m.MaxZMils);
        SetShortText(page, item, FormatZ(z, info.record.MetricPage != 0));
        SetScrollPos(GetDlgItem(page, IDC_Z_BAR), SB_CTL, z, TRUE);
        break;
    }
    default: break;
    }
}

// Moves one pen value by its scroll bar. It changes only the editor and the bar; the record
// follows when Set is pressed.
void ScrollPenBar(HWND page, PrinterInfo& info, HWND bar, int code, int thumb) {
    const int id = GetDlgCtrlID(bar);
    PenBar which;
    int edit;
    switch (id) {
    case IDC_SPEED_BAR:
        which = PenBar::Speed;
        edit = IDC_SPEED_EDIT;
        break;
    case IDC_POWER_BAR:
        which = PenBar::Power;
        edit = IDC_POWER_EDIT;
        break;
    case IDC_PPI_BAR:
        which = PenBar::Ppi;
        edit = IDC_PPI_EDIT;
        break;
    case IDC_Z_BAR:
        which = PenBar::Z;
        edit = IDC_Z_EDIT;
        break;
    // A horizontal bar that belongs to no pen value is ignored, which also guarantees that which
    // and edit are set below.
    default: return;
    }
    const MachineModel& m = info.record.Model;
    // The step starts from the editor's text, not from the thumb, so a value typed but not yet
    // tidied is still the starting point.
    const EditText text = ReadEdit(page, edit);
    int32_t value = 0;
    switch (which) {
    case PenBar::Speed: value = static_cast<int32_t>(ParseSpeed(text.View(), m.MinSpeed, m.MaxSpeed)); break;
    case PenBar::Power: value = ParsePower(text.View()); break;
    case PenBar::Ppi: value = ReadPpi(text.View()); break;
    case PenBar::Z: value = ParseZ(text.View(), info.record.MetricPage != 0, m.MaxZMils); break;
    }
    value = ScrollPenValue(info.record, which, code, value, thumb);
    switch (which) {
    case PenBar::Speed: {
        ShortText shown;
        if (FormatSpeed(static_cast<uint32_t>(value), m.MinSpeed, m.MaxSpeed, shown))
            SetShortText(page, edit, shown);
        break;
    }
    case PenBar::Power: SetShortText(page, edit, FormatPower(value, m.PowerTenths != 0)); break;
    case PenBar::Ppi: SetDlgItemInt(page, edit, static_cast<UINT>(value), FALSE); break;
    case PenBar::Z: SetShortText(page, edit, FormatZ(value, info.record.MetricPage != 0)); break;
    }
    // The bar is placed at the computed value, because a scroll bar control does not move its own
    // thumb.
    SetScrollPos(bar, SB_CTL, value, TRUE);
}

// Handles a control's notification. A known id returns true even if its code is ignored; false
// means the id is not one of this page's.
bool OnCommand(HWND page, PrinterInfo& info, LaserPageVariant variant, int id, int code) {
    // The buttons have consecutive ids in pen order, so the distance from the first is the pen
    // number: first + 2 is pen 2.
    if (id >= IDC_MODE_BUTTON_FIRST && id < IDC_MODE_BUTTON_FIRST + kPenCount && code == BN_CLICKED) {
        // The record changes first, because the label is then read back from it.
        CyclePenMode(info.record, id - IDC_MODE_BUTTON_FIRST);
        ShowPenModeText(page, info, id - IDC_MODE_BUTTON_FIRST);
        EnableApply(page);
        return true;
    }
    if (id >= IDC_GAS_BUTTON_FIRST && id < IDC_GAS_BUTTON_FIRST + kPenCount && code == BN_CLICKED) {
        CycleAirAssist(info.record, id - IDC_GAS_BUTTON_FIRST);
        ShowAirAssistText(page, info, id - IDC_GAS_BUTTON_FIRST);
        EnableApply(page);
        return true;
    }
    switch (id) {
    case IDC_PEN_LIST:
        if (code == LBN_SELCHANGE) OnPenSelection(page, info, variant);
        return true;
    case IDC_PPI_LIST:
    case IDC_Z_LIST:
        // The mirror lists hand the focus back to the pen list, which is where pens are selected.
        if (code == LBN_SETFOCUS || code == LBN_SELCHANGE) SetFocus(GetDlgItem(page, IDC_PEN_LIST));
        return true;
    case IDC_SET:
        if (code == BN_CLICKED) {
            ApplyEdits(page, info, variant);
            EnableApply(page);
        }
        return true;
    case IDC_SPEED_EDIT:
    case IDC_POWER_EDIT:
    case IDC_PPI_EDIT:
    case IDC_Z_EDIT:
        // Leaving an editor only tidies its text; the pens keep their values until Set.
        if (code == EN_KILLFOCUS) TidyEditor(page, info, id);
        // Going through the dialog manager also selects the editor's whole text, as tabbing into
        // it would, so typing replaces the old value.
        if (code == EN_SETFOCUS && variant == LaserPageVariant::TwoBeam)
            SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, id)), TRUE);
        return true;
    case IDC_LOAD:
        if (code == BN_CLICKED) {
            LoadSetupFile(page, info);
            // The controls hold copies of the record's values, so after a load the page is built
            // again as a whole.
            InitLaserSettingsPage(page, info, variant);
            StartScaleTimer(page);
            EnableApply(page);
        }
        return true;
    case IDC_SAVE:
        if (code == BN_CLICKED) SaveSetupFile(page, info);
        return true;
    case IDC_DEFAULTS:
        // Without the confirmation the page is left untouched, including text still in the
        // editors.
        if (code == BN_CLICKED && ConfirmResetDefaults(page, info)) {
            InitLaserSettingsPage(page, info, variant);
            StartScaleTimer(page);
            EnableApply(page);
        }
        return true;
    case IDC_PRINT_MODE:
        // Sent when the user accepts a choice; closing the list with Escape does not send it, so
        // browsing changes nothing.
        if (code == CBN_SELENDOK) {
            ApplyPrintModeChoice(page, info, variant);
            EnableApply(page);
        }
        return true;
    case IDC_PULSING:
        if (code == CBN_SELENDOK) {
            const LRESULT at = SendDlgItemMessageW(page, IDC_PULSING, CB_GETCURSEL, 0, 0);
            // CB_ERR is negative and fails this test, so having no selection keeps the stored
            // pulse setting.
            if (at >= 0 && at <= 2) info.record.YagPulse = static_cast<int32_t>(at);
            EnableApply(page);
        }
        return true;
    case IDC_RESOLUTION:
        if (code == CBN_SELENDOK || code == CBN_SELCHANGE) {
            ApplyResolutionChoice(page, info);
            EnableApply(page);
        }
        return true;
    case IDC_SEND_Z:
        if (code == BN_CLICKED) {
            info.record.SendZPos = IsDlgButtonChecked(page, IDC_SEND_Z) == BST_CHECKED ? 1 : 0;
            EnableApply(page);
        }
        return true;
    case IDC_DUAL_BEAM:
        if (code == BN_CLICKED) {
            const bool on = IsDlgButtonChecked(page, IDC_DUAL_BEAM) == BST_CHECKED;
            if (SetDualBeam(info.record, on) == DualBeamOutcome::RefusedInPortrait) {
                // Cleared before the message box opens, so the page behind it already shows the
                // refused state.
                CheckDlgButton(page, IDC_DUAL_BEAM, BST_UNCHECKED);
                MessageBoxW(page, kDualBeamRefusedText, kDualBeamRefusedCaption, MB_OK | MB_ICONINFORMATION);
            }
            // Runs after a refusal too and sets the check box from SuperMode, so the page ends up
            // showing what the record holds.
            InitLaserSettingsPage(page, info, variant);
            // The page is erased and repainted, which would wipe the density scale; the timer
            // started next draws it again.
            InvalidateRect(page, nullptr, TRUE);
            StartScaleTimer(page);
            EnableApply(page);
        }
        return true;
    case IDC_LENS:
        if (code == CBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageW(page, IDC_LENS, CB_GETCURSEL, 0, 0);
            // Any other result, such as CB_ERR, leaves the stored lens alone.
            if (at == 0 || at == 1) info.record.Lens = LensForSelection(static_cast<int>(at));
            EnableApply(page);
        }
        return true;
    case IDC_CONFIGURE:
        // Apply is enabled only when the dialog returns something other than 0.
        if (code == BN_CLICKED && ShowPrintModeDialog(page, &info) != 0) EnableApply(page);
        return true;
    case IDC_HELP_BUTTON:
        if (code == BN_CLICKED) ShowHelp(page, info);
        return true;
    case IDC_Z_AXIS_DIALOG:
        if (code == BN_CLICKED) {
            // The dialog changes the record at once, Cancel included; the
            // page follows it and starts again without sending Z positions.
            ShowZAxisDialog(page, info);
            ShowZControls(page, info);
            // Cleared before the initialisation, which sets the Send Z check box from this field.
            info.record.SendZPos = 0;
            InitLaserSettingsPage(page, info, variant);
            EnableApply(page);
        }
        return true;
    case IDOK:
        // OK and Cancel differ here only in the SettingsDirty value they leave behind; both close
        // the help.
        info.record.SettingsDirty = 1;
        CloseHelp(page, info);
        return true;
    case IDCANCEL:
        info.record.SettingsDirty = 0;
        CloseHelp(page, info);
        return true;
    default: return false;
    }
}

// The common procedure behind the three exported ones. The variant is passed in with every message
// and is not stored anywhere.
INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, LaserPageVariant variant) {
    if (message == WM_INITDIALOG) {
        // compstui hands every page the sheet state as its first user data.
        auto* info = reinterpret_cast<PrinterInfo*>(GetPageUserData(page));
        SetPageUserData(page, reinterpret_cast<ULONG_PTR>(info));
        SetDlgItemTextW(page, IDC_VERSION_STAMP, kDriverUiVersionStamp);
        // Without sheet state the page still opens but is not filled, and the check below then
        // drops its later messages.
        if (info != nullptr) InitLaserSettingsPage(page, *info, variant);
        return TRUE;
    }
    PrinterInfo* info = InfoOf(page);
    if (info == nullptr) return FALSE;
    switch (message) {
    case WM_CHILDACTIVATE:
    case WM_ACTIVATE:
        // Only WM_CHILDACTIVATE rebuilds the page, which loses the pen selection and any text not
        // yet applied; WM_ACTIVATE just has the scale drawn again.
        if (message == WM_CHILDACTIVATE) InitLaserSettingsPage(page, *info, variant);
        StartScaleTimer(page);
        return FALSE;
    case WM_TIMER:
        if (wParam == kScaleTimer) {
            // Windows timers repeat until stopped, so this is what makes the drawing happen once
            // per start.
            KillTimer(page, kScaleTimer);
            DrawImageDensityScale(page, *info);
        }
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) return FALSE;
        switch (header->code) {
        // The handlers have already written their changes, so only the flag is set; pen texts for
        // which Set was not pressed are not picked up here.
        case PSN_APPLY: info->record.SettingsDirty = 1; return FALSE;
        case PSN_RESET:  // the sheet's Cancel
            info->record.SettingsDirty = 0;
            CloseHelp(page, *info);
            return FALSE;
        case PSN_KILLACTIVE: CloseHelp(page, *info); return FALSE;
        case PSN_HELP: ShowHelp(page, *info); return TRUE;
        case PSN_SETACTIVE: StartScaleTimer(page); return FALSE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: ShowHelp(page, *info); return TRUE;
    case WM_HSCROLL:
        // SB_ENDSCROLL only reports that scrolling stopped and carries no movement. A zero lParam
        // means the message came from the window's own scroll bar and not from a control.
        if (LOWORD(wParam) != SB_ENDSCROLL && lParam != 0) {
            ScrollPenBar(page, *info, reinterpret_cast<HWND>(lParam), LOWORD(wParam),
                         static_cast<short>(HIWORD(wParam)));
        }
        return TRUE;
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(page, IDC_DENSITY_BAR)) {
            int index = 0;
            const int position = GetScrollPos(reinterpret_cast<HWND>(lParam), SB_CTL);
            // Only a successful result is stored, so codes that give no new index neither redraw
            // the scale nor enable Apply.
            if (ScrolledDensityIndex(LOWORD(wParam), position, static_cast<short>(HIWORD(wParam)), index)) {
                // Unlike the pen bars, the density bar changes the record at once.
                SetImageDensityIndex(info->record, index);
                DrawImageDensityScale(page, *info);
                EnableApply(page);
            }
        }
        return TRUE;
    case WM_COMMAND: return OnCommand(page, *info, variant, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// The standard page: power, PPI, Z and, where the model has it, the gas column.
INT_PTR CALLBACK LaserSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(page, message, wParam, lParam, LaserPageVariant::Standard);
}

// The two-beam page adds the dual beam box and the lens combo, chooses resolution by the density
// bar and allows one character less in the Z editor.
INT_PTR CALLBACK LaserSettingsClass9PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(page, message, wParam, lParam, LaserPageVariant::TwoBeam);
}

// The speed-only page fills in no power, Z or gas controls and uses its own tab stops.
INT_PTR CALLBACK LaserSettingsClass7PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(page, message, wParam, lParam, LaserPageVariant::SpeedOnly);
}

}  // namespace klv
