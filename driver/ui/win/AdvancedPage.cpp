/*
 * Keeps the controls of one property page and the settings record inside PrinterInfo in step. The
 * page procedure fetches the PrinterInfo from the page's user data and passes messages to
 * handlers, which change the record at once and then redraw the control from it. Typed text is the
 * exception: it reaches the record when its edit loses the focus, when a spin arrow steps it, or
 * when the page is left or applied. Visibility is worked out again at each activation, while a
 * full redraw of the values waits for the advancedPageRefresh flag.
 */
#include "driver/ui/win/AdvancedPage.h"

#include <commctrl.h>

#include "driver/ui/AdvancedSettings.h"
#include "driver/ui/AdvancedVisibility.h"
#include "driver/ui/PenLimits.h"
#include "driver/ui/win/AdvancedPageIds.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/LaserSettingsPage.h"
#include "driver/ui/win/PageServices.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PageUserData.h"
#include "driver/ui/win/PrinterInfo.h"
#include "driver/ui/win/ServiceDialogs.h"

namespace klv {
namespace {

constexpr int kAdvancedTextCapacity = 64;
constexpr int kPercentEditLimit = 4;  // characters: "99.5"
// The position in this list is the value stored in VectorOptimizer: choosing the text 20180 stores
// 3. Reordering the ids would change what existing records mean.
constexpr uint16_t kOptimizerTextIds[] = {20167, 20168, 20169, 20180};
// Has to equal the number of ids above, because it bounds the combo index that may enter the
// record.
constexpr int kOptimizerChoices = 4;
// Spin bars only report their arrows; a small range keeps both arrows live.
constexpr int kSpinRangeTop = 2;
// The middle of 0 to 2. The scroll handler never moves it, so there is room for a step either way
// after every click.
constexpr int kSpinPosition = 1;

struct AdvancedItemText {
    int item;
    uint16_t id;
};
// Loaded again in the record's language each time SetAdvancedVisibility runs, not just when the
// page is created.
constexpr AdvancedItemText kAdvancedTexts[] = {
    {IDC_ADV_DITHER_GROUP, 20035}, {IDC_ADV_HALFTONE, 20036},          {IDC_ADV_ERROR_DIFFUSION, 20037},
    {IDC_ADV_BLACK_WHITE, 20123},  {IDC_ADV_PRINT_DIR_GROUP, 20187},   {IDC_ADV_PRINT_UP, 20188},
    {IDC_ADV_PRINT_DOWN, 20189},   {IDC_ADV_ENHANCEMENT_GROUP, 20063},
};

// Shown and enabled as one block. IDC_ADV_ENABLE is left out on purpose: it switches this block,
// so it must stay usable while the block is disabled.
constexpr int kEnhancementControls[] = {
    IDC_ADV_CALCULATE,        IDC_ADV_TEXTURE_LABEL,   IDC_ADV_TEXTURE,      IDC_ADV_CONTRAST_LABEL,
    IDC_ADV_DEFINITION_LABEL, IDC_ADV_DENSITY_LABEL,   IDC_ADV_CONTRAST_LOW, IDC_ADV_CONTRAST_HIGH,
    IDC_ADV_DEFINITION_LOW,   IDC_ADV_DEFINITION_HIGH, IDC_ADV_DENSITY_LOW,  IDC_ADV_DENSITY_HIGH,
    IDC_ADV_CONTRAST_EDIT,    IDC_ADV_DEFINITION_EDIT, IDC_ADV_DENSITY_EDIT, IDC_ADV_CONTRAST_BAR,
    IDC_ADV_DEFINITION_BAR,   IDC_ADV_DENSITY_BAR,
};
constexpr int kDitherGroup[] = {IDC_ADV_DITHER_GROUP, IDC_ADV_DITHER_ICON, IDC_ADV_HALFTONE,
                                IDC_ADV_ERROR_DIFFUSION, IDC_ADV_BLACK_WHITE};
constexpr int kOptimizerGroup[] = {IDC_ADV_OPTIMIZER_GROUP, IDC_ADV_OPTIMIZER_ICON, IDC_ADV_OPTIMIZER};
// The dither radios in the order of their values.
constexpr int kDitherRadios[] = {IDC_ADV_ERROR_DIFFUSION, IDC_ADV_HALFTONE, IDC_ADV_BLACK_WHITE};

// A percentage of the enhancement group: its edit, its bar and its field.
struct PercentControl {
    int edit;
    int bar;
    // A pointer to member lets the same code show, parse and scroll all three percentages; a new
    // one needs a row in kPercents and its controls in kEnhancementControls.
    int32_t EngraverDevMode::*field;
};
constexpr PercentControl kPercents[] = {
    {IDC_ADV_CONTRAST_EDIT, IDC_ADV_CONTRAST_BAR, &EngraverDevMode::Contrast},
    {IDC_ADV_DEFINITION_EDIT, IDC_ADV_DEFINITION_BAR, &EngraverDevMode::Definition},
    {IDC_ADV_DENSITY_EDIT, IDC_ADV_DENSITY_BAR, &EngraverDevMode::Density},
};

// A null result is normal: it tells ReadEditValue and IsValueEdit to go on to the scale and rotary
// edits.
const PercentControl* PercentOfEdit(int item) {
    for (const PercentControl& p : kPercents) {
        if (p.edit == item) return &p;
    }
    return nullptr;
}

const PercentControl* PercentOfBar(int item) {
    for (const PercentControl& p : kPercents) {
        if (p.bar == item) return &p;
    }
    return nullptr;
}

PrinterInfo* AdvancedInfoOf(HWND page) { return reinterpret_cast<PrinterInfo*>(GetPageUserData(page)); }

// Holds the text by value. View() points into this object and ends at the first null character, so
// the view must not outlive it; a temporary lasts until the end of the full expression, which is
// long enough for a parser called in that expression.
struct AdvancedItemChars {
    wchar_t chars[kAdvancedTextCapacity];
    std::u16string_view View() const { return std::u16string_view(reinterpret_cast<const char16_t*>(chars)); }
};
AdvancedItemChars ReadAdvancedItem(HWND page, int item) {
    // Zeroed first, so a failed read yields an empty text. Longer input is cut to 63 characters
    // plus the terminator.
    AdvancedItemChars text{};
    GetDlgItemTextW(page, item, text.chars, kAdvancedTextCapacity);
    return text;
}

void SetAdvancedText(HWND page, int item, const ShortText& text) {
    SetItemTextIfChanged(page, item, reinterpret_cast<const wchar_t*>(text.chars));
}

void SetAdvancedIcon(HWND page, int item, uint16_t iconId) {
    // An id of 0 leaves the icon already on the control in place.
    if (iconId == 0) return;
    // LoadIconW returns a shared icon, so it is not destroyed here, however often the icon
    // changes.
    HICON icon = LoadIconW(DriverUiModule(), MAKEINTRESOURCEW(iconId));
    if (icon != nullptr) SendDlgItemMessageW(page, item, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void CheckAdvancedItem(HWND page, int item, bool on) {
    CheckDlgButton(page, item, on ? BST_CHECKED : BST_UNCHECKED);
}
bool IsAdvancedChecked(HWND page, int item) { return IsDlgButtonChecked(page, item) == BST_CHECKED; }

void ShowPercent(HWND page, const EngraverDevMode& r, const PercentControl& p) {
    const int32_t value = r.*p.field;
    SetAdvancedText(page, p.edit, FormatPercentTenths(value));
    // Only the bar is held at its end. A stored value above kPercentTenthsMax still appears in the
    // edit as it is, and the record is not altered by showing it.
    SetScrollPos(GetDlgItem(page, p.bar), SB_CTL, value > kPercentTenthsMax ? kPercentTenthsMax : value,
                 TRUE);
}

void ShowDitherType(HWND page, const EngraverDevMode& r) {
    // The loop index is the DitherType value, so 1 checks the halftone radio. A value outside 0 to
    // 2 leaves all three unchecked.
    for (int i = 0; i < 3; ++i) CheckAdvancedItem(page, kDitherRadios[i], r.DitherType == i);
    SetAdvancedIcon(page, IDC_ADV_DITHER_ICON, DitherIconId(r.DitherType));
}

void ReadDitherType(HWND page, EngraverDevMode& r) {
    // With no radio checked the loop ends without a write, and DitherType keeps its former value.
    for (int i = 0; i < 3; ++i) {
        if (IsAdvancedChecked(page, kDitherRadios[i])) {
            r.DitherType = i;
            break;
        }
    }
    SetAdvancedIcon(page, IDC_ADV_DITHER_ICON, DitherIconId(r.DitherType));
}

void ShowPrintDir(HWND page, const EngraverDevMode& r) {
    CheckAdvancedItem(page, IDC_ADV_PRINT_UP, r.PrintDir == kPrintDirUp);
    // Any value other than kPrintDirUp counts as down, so exactly one radio is checked even for an
    // unexpected value.
    CheckAdvancedItem(page, IDC_ADV_PRINT_DOWN, r.PrintDir != kPrintDirUp);
    SetAdvancedIcon(page, IDC_ADV_PRINT_DIR_ICON, PrintDirIconId(r.PrintDir));
}

void ReadPrintDir(HWND page, EngraverDevMode& r) {
    r.PrintDir = IsAdvancedChecked(page, IDC_ADV_PRINT_UP) ? kPrintDirUp : kPrintDirDown;
    SetAdvancedIcon(page, IDC_ADV_PRINT_DIR_ICON, PrintDirIconId(r.PrintDir));
}

void FillVectorOptimizerCombo(HWND page, const EngraverDevMode& r) {
    HWND combo = GetDlgItem(page, IDC_ADV_OPTIMIZER);
    if (combo == nullptr) return;
    // The combo is filled again on every refresh; without the reset its four entries would pile up
    // and the indexes would no longer match the values.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (uint16_t id : kOptimizerTextIds) {
        wchar_t text[kAdvancedTextCapacity];
        LoadDriverText(id, r.LanguageOffset, text, kAdvancedTextCapacity);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // An index beyond the list clears the selection, while the record keeps its value until the
    // user picks an entry.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(r.VectorOptimizer), 0);
}

void ShowTuning(HWND page, const EngraverDevMode& r) {
    SetScrollPos(GetDlgItem(page, IDC_ADV_TUNING_BAR), SB_CTL, r.MechTweak, TRUE);
    SetAdvancedText(page, IDC_ADV_TUNING_TEXT, FormatTuning(r.MechTweak));
}

void ShowRotary(HWND page, const EngraverDevMode& r) {
    SetAdvancedText(page, IDC_ADV_ROTARY_EDIT, FormatScale(r.RotaryFactor));
    // A model without a rotary range has no factor to edit.
    const bool editable = RotaryFactorRange(r.Model).exists;
    EnableItem(page, IDC_ADV_ROTARY_EDIT, editable);
    EnableItem(page, IDC_ADV_ROTARY_SPIN, editable);
}

// Copies from the record to the controls only. Setting checks, texts and selections from code
// raises no click, focus loss or CBN_SELENDOK, so filling the page does not write back into the
// record.
void ShowEveryValue(HWND page, const EngraverDevMode& r) {
    ShowDitherType(page, r);
    CheckAdvancedItem(page, IDC_ADV_ENABLE, r.Enhanced != 0);
    CheckAdvancedItem(page, IDC_ADV_TEXTURE, r.Texture != 0);
    CheckAdvancedItem(page, IDC_ADV_ONE_LASER, r.DisableLaser2 != 0);
    for (const PercentControl& p : kPercents) ShowPercent(page, r, p);
    ShowPrintDir(page, r);
    FillVectorOptimizerCombo(page, r);
    SetAdvancedText(page, IDC_ADV_X_SCALE_EDIT, FormatScale(r.VectorXScale));
    SetAdvancedText(page, IDC_ADV_Y_SCALE_EDIT, FormatScale(r.VectorYScale));
    ShowRotary(page, r);
    ShowTuning(page, r);
}

void SetAdvancedVisibility(HWND page, const EngraverDevMode& r) {
    const AdvancedVisibility v = AdvancedVisibilityFor(r);
    ShowItem(page, IDC_ADV_ENABLE, v.enableCheck);
    EnableItem(page, IDC_ADV_ENABLE, v.enableCheck);
    for (int item : kEnhancementControls) {
        ShowItem(page, item, v.enhancementShown);
        EnableItem(page, item, v.enhancementEnabled);
    }
    ShowItem(page, IDC_ADV_ONE_LASER_LABEL, v.oneLaserShown);
    ShowItem(page, IDC_ADV_ONE_LASER, v.oneLaserShown);
    for (int item : kDitherGroup) ShowItem(page, item, v.ditherShown);
    for (int item : kOptimizerGroup) ShowItem(page, item, v.vectorOptimizerShown);
    for (const AdvancedItemText& t : kAdvancedTexts)
        SetItemLanguageText(page, t.item, t.id, r.LanguageOffset);
    // The limit applies to typing; a longer text set by ShowPercent is not cut.
    for (const PercentControl& p : kPercents)
        SendDlgItemMessageW(page, p.edit, EM_LIMITTEXT, kPercentEditLimit, 0);
}

// After a reload or the Enable check: the controls follow Enhanced alone
// until the next activation applies the whole rule again.
void EnableEnhancementControls(HWND page, const EngraverDevMode& r) {
    CheckAdvancedItem(page, IDC_ADV_ENABLE, r.Enhanced != 0);
    for (int item : kEnhancementControls) EnableItem(page, item, r.Enhanced != 0);
}

void SetAdvancedBarRange(HWND page, int item, int low, int high) {
    HWND bar = GetDlgItem(page, item);
    if (bar != nullptr) SetScrollRange(bar, SB_CTL, low, high, FALSE);
}

void InitAdvancedPage(HWND page, PrinterInfo& info) {
    SetDlgItemTextW(page, IDC_VERSION_STAMP, kDriverUiVersionStamp);
    // Ranges are set before any value is shown, because a scroll bar keeps its position within its
    // current range and would otherwise drop part of the value.
    for (const PercentControl& p : kPercents) SetAdvancedBarRange(page, p.bar, 0, kPercentTenthsMax);
    SetAdvancedBarRange(page, IDC_ADV_TUNING_BAR, kTuningMin, kTuningMax);
    for (int spin : {IDC_ADV_X_SCALE_SPIN, IDC_ADV_Y_SCALE_SPIN, IDC_ADV_ROTARY_SPIN}) {
        SetAdvancedBarRange(page, spin, 0, kSpinRangeTop);
        SetScrollPos(GetDlgItem(page, spin), SB_CTL, kSpinPosition, FALSE);
    }
    SetAdvancedVisibility(page, info.record);
    ShowEveryValue(page, info.record);
    // Runs last, so that Enhanced alone decides the enabled state and overrides what
    // SetAdvancedVisibility has just set.
    EnableEnhancementControls(page, info.record);
}

// Other code holding the same PrinterInfo may have changed the record since this page was last
// active, so visibility, the one-laser check and the tuning are always brought up to date here.
void OnAdvancedActivate(HWND page, PrinterInfo& info) {
    SetAdvancedVisibility(page, info.record);
    CheckAdvancedItem(page, IDC_ADV_ONE_LASER, info.record.DisableLaser2 != 0);
    ShowTuning(page, info.record);
    // A one-time request: it is cleared once served, so later activations skip the full redraw.
    if (info.advancedPageRefresh) {
        ShowEveryValue(page, info.record);
        info.advancedPageRefresh = 0;
    }
}

// An edit left: its value is read into the record and shown again.
void ReadEditValue(HWND page, EngraverDevMode& r, int item) {
    const AdvancedItemChars text = ReadAdvancedItem(page, item);
    if (const PercentControl* p = PercentOfEdit(item)) {
        r.*p->field = ParsePercentTenths(text.View());
        ShowPercent(page, r, *p);
        return;
    }
    switch (item) {
    case IDC_ADV_X_SCALE_EDIT:
        ParseVectorScale(text.View(), r.VectorXScale);
        // Written back from the record, so the edit shows the value that was kept rather than the
        // raw typing.
        SetAdvancedText(page, item, FormatScale(r.VectorXScale));
        break;
    case IDC_ADV_Y_SCALE_EDIT:
        ParseVectorScale(text.View(), r.VectorYScale);
        SetAdvancedText(page, item, FormatScale(r.VectorYScale));
        break;
    case IDC_ADV_ROTARY_EDIT:
        ParseRotaryFactor(r, text.View());
        SetAdvancedText(page, item, FormatScale(r.RotaryFactor));
        break;
    default: break;
    }
}

bool IsValueEdit(int item) {
    return PercentOfEdit(item) != nullptr || item == IDC_ADV_X_SCALE_EDIT || item == IDC_ADV_Y_SCALE_EDIT ||
           item == IDC_ADV_ROTARY_EDIT;
}

// A value typed and confirmed with Enter never saw its edit lose the focus:
// it is read before the page is left or applied.
void ReadFocusedEdit(HWND page, PrinterInfo& info) {
    HWND focus = GetFocus();
    // Only a direct child of this page counts. If the focus is elsewhere, the edit has already
    // sent EN_KILLFOCUS and its value has been read.
    if (focus == nullptr || GetParent(focus) != page) return;
    const int item = GetDlgCtrlID(focus);
    if (IsValueEdit(item)) ReadEditValue(page, info.record, item);
}

void OnAdvancedCalculate(HWND page, EngraverDevMode& r) {
    // Only the first pen's power is used, and the results replace all three percentages, including
    // any entered by hand.
    const Enhancement e = CalculateEnhancement(r.Pens[0].Power);
    r.Contrast = e.contrast;
    r.Definition = e.definition;
    r.Density = e.density;
    for (const PercentControl& p : kPercents) ShowPercent(page, r, p);
}

// Returns true when the command was one of the page's.
bool OnAdvancedCommand(HWND page, PrinterInfo& info, int id, int code) {
    EngraverDevMode& r = info.record;
    if (IsValueEdit(id)) {
        // Selects the whole text on entry, so that typing replaces the old value.
        if (code == EN_SETFOCUS) SendDlgItemMessageW(page, id, EM_SETSEL, 0, -1);
        if (code == EN_KILLFOCUS) {
            ReadEditValue(page, r, id);
            EnableApply(page);
        }
        // Other edit notifications, such as EN_CHANGE, are claimed without action, so a half-typed
        // number is not parsed.
        return true;
    }
    // The combo is let through because it reports with CBN codes. BN_CLICKED is 0, the code that
    // Enter and Esc also carry, so IDOK and IDCANCEL pass this test.
    if (code != BN_CLICKED && id != IDC_ADV_OPTIMIZER) return false;
    switch (id) {
    case IDC_ADV_ERROR_DIFFUSION:
    case IDC_ADV_HALFTONE:
    case IDC_ADV_BLACK_WHITE: ReadDitherType(page, r); break;
    case IDC_ADV_PRINT_UP:
    case IDC_ADV_PRINT_DOWN: ReadPrintDir(page, r); break;
    case IDC_ADV_ENABLE:
        r.Enhanced = IsAdvancedChecked(page, IDC_ADV_ENABLE) ? 1 : 0;
        EnableEnhancementControls(page, r);
        break;
    case IDC_ADV_TEXTURE: r.Texture = IsAdvancedChecked(page, IDC_ADV_TEXTURE) ? 1 : 0; break;
    case IDC_ADV_ONE_LASER: r.DisableLaser2 = IsAdvancedChecked(page, IDC_ADV_ONE_LASER) ? 1 : 0; break;
    case IDC_ADV_CALCULATE: OnAdvancedCalculate(page, r); break;
    case IDC_ADV_OPTIMIZER: {
        // Other combo notifications, such as opening the list, return here and so do not enable
        // Apply.
        if (code != CBN_SELENDOK) return true;
        const LRESULT at = SendDlgItemMessageW(page, IDC_ADV_OPTIMIZER, CB_GETCURSEL, 0, 0);
        // Without a selection CB_GETCURSEL returns -1, and the record keeps its value.
        if (at >= 0 && at < kOptimizerChoices) r.VectorOptimizer = static_cast<int32_t>(at);
        break;
    }
    case IDC_ADV_PARAMS_DIALOG:
        ShowParamsDialog(page, info);
        ShowTuning(page, r);  // the dialog edits the tuning too
        break;
    // Help, like OK and Cancel below, returns directly: none of them edits a setting, so Apply is
    // not enabled.
    case IDC_ADV_HELP: ShowHelp(page, info); return true;
    case IDOK:
        r.SettingsDirty = 1;
        CloseHelp(page, info);
        return true;
    case IDCANCEL:
        r.SettingsDirty = 0;
        CloseHelp(page, info);
        return true;
    default: return false;
    }
    EnableApply(page);
    return true;
}

void OnAdvancedHorizontalScroll(HWND page, EngraverDevMode& r, HWND bar, int code, int thumb) {
    const int id = GetDlgCtrlID(bar);
    if (const PercentControl* p = PercentOfBar(id)) {
        // The step starts from the record's value rather than the bar's position, which
        // ShowPercent may have held at its end.
        r.*p->field = ScrollPercentTenths(code, r.*p->field, thumb);
        ShowPercent(page, r, *p);
    } else if (id == IDC_ADV_TUNING_BAR) {
        r.MechTweak = ScrollTuning(code, r.MechTweak, thumb);
        ShowTuning(page, r);
    }
}

void OnAdvancedVerticalScroll(HWND page, EngraverDevMode& r, HWND bar, int code) {
    const int id = GetDlgCtrlID(bar);
    if (id == IDC_ADV_X_SCALE_SPIN || id == IDC_ADV_Y_SCALE_SPIN) {
        const int edit = id == IDC_ADV_X_SCALE_SPIN ? IDC_ADV_X_SCALE_EDIT : IDC_ADV_Y_SCALE_EDIT;
        int32_t& scale = id == IDC_ADV_X_SCALE_SPIN ? r.VectorXScale : r.VectorYScale;
        // The edit is read first, so that the arrow steps from a number just typed and not from
        // the older one in the record.
        ParseVectorScale(ReadAdvancedItem(page, edit).View(), scale);
        scale = SpinVectorScale(code, scale);
        SetAdvancedText(page, edit, FormatScale(scale));
    } else if (id == IDC_ADV_ROTARY_SPIN) {
        SpinRotaryFactor(r, ReadAdvancedItem(page, IDC_ADV_ROTARY_EDIT).View(), code);
        SetAdvancedText(page, IDC_ADV_ROTARY_EDIT, FormatScale(r.RotaryFactor));
    }
}

}  // namespace

INT_PTR CALLBACK AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // compstui hands every page the sheet state as its first user data.
        auto* info = reinterpret_cast<PrinterInfo*>(GetPageUserData(page));
        SetPageUserData(page, reinterpret_cast<ULONG_PTR>(info));
        if (info != nullptr) InitAdvancedPage(page, *info);
        return TRUE;
    }
    PrinterInfo* info = AdvancedInfoOf(page);
    // Without a PrinterInfo there is no record to work on, so the message is left to the default
    // handling.
    if (info == nullptr) return FALSE;
    switch (message) {
    case WM_ACTIVATE:
    case WM_CHILDACTIVATE: OnAdvancedActivate(page, *info); return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) return FALSE;
        switch (header->code) {
        case PSN_APPLY:
            // Reads the value still being edited before the sheet takes the settings; otherwise
            // the last number typed would be missing.
            ReadFocusedEdit(page, *info);
            info->record.SettingsDirty = 1;
            return FALSE;
        case PSN_RESET:  // the sheet's Cancel
            info->record.SettingsDirty = 0;
            CloseHelp(page, *info);
            return FALSE;
        case PSN_KILLACTIVE:
            ReadFocusedEdit(page, *info);
            CloseHelp(page, *info);
            // FALSE lets the page be left, whatever was typed.
            return FALSE;
        case PSN_HELP: ShowHelp(page, *info); return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: ShowHelp(page, *info); return TRUE;
    case WM_HSCROLL:
        // The end-of-scroll notice follows the real steps and brings no change of its own. A zero
        // lParam means the message came from a window's own scroll bar, so there is no control to
        // identify.
        if (LOWORD(wParam) != kScrollEnd && lParam != 0) {
            // The thumb position travels in 16 bits; the cast to short keeps its sign, so 0xFFFB
            // arrives as -5 and not 65531.
            OnAdvancedHorizontalScroll(page, info->record, reinterpret_cast<HWND>(lParam), LOWORD(wParam),
                                       static_cast<short>(HIWORD(wParam)));
            EnableApply(page);
        }
        return TRUE;
    case WM_VSCROLL:
        if (LOWORD(wParam) != kScrollEnd && lParam != 0) {
            OnAdvancedVerticalScroll(page, info->record, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            EnableApply(page);
        }
        return TRUE;
    case WM_COMMAND: return OnAdvancedCommand(page, *info, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace klv
