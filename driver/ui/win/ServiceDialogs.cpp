/*
 * Runs two modal service dialogs that edit the sheet's working record in place. Each dialog
 * procedure receives the PrinterInfo as its init parameter, keeps it in the window's user data and
 * fetches it again for later commands. Tables tie controls to record fields, so filling the
 * parameters dialog and handling its commands walk the same lists. Checks, radio buttons and the
 * combo store at the click, edits when they lose the focus or the dialog ends. Cancel takes
 * nothing back; it differs from OK only in the value returned.
 */
#include "driver/ui/win/ServiceDialogs.h"

#include "driver/ui/ServiceParams.h"
#include "driver/ui/win/AdvancedPageIds.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv {
namespace {

// The position in this list is the combo index and also the value stored in RasterOptimizer, so
// reordering it changes what saved records mean.
constexpr uint16_t kRasterOptimizerTextIds[kRasterOptimizerChoices] = {20164, 20165, 20166};
// Positions are the indexes exchanged with RasterDirRadio and RasterDirLetter, so the order must
// match theirs.
constexpr int kRasterDirRadios[] = {IDC_PARAMS_BIDIRECTIONAL, IDC_PARAMS_EAST, IDC_PARAMS_WEST};
constexpr int kServiceTextCapacity = 64;
// The lens deflection edits: eight for the 1.5-inch lens, then eight for the
// 2.0-inch lens, in the record's order.
constexpr int kDeflectionEdits[2 * kDeflectionsPerLens] = {
    1568, 1572, 1576, 1581, 1585, 1589, 1614, 1617, 1600, 1603, 1605, 1606, 1609, 1612, 1621, 1624,
};

// The checks and the fields they store.
struct ServiceCheck {
    int item;
    int32_t EngraverDevMode::*field;
};
// InitParams and OnParamsCommand both loop over this table, so a further check needs only a row
// here and its control in the template.
constexpr ServiceCheck kServiceChecks[] = {
    {IDC_PARAMS_COMPRESS, &EngraverDevMode::Compress},
    {IDC_PARAMS_MARGINS, &EngraverDevMode::RasterMargins},
    {IDC_PARAMS_DATA_LOGGING, &EngraverDevMode::JobDataLogging},
    {IDC_PARAMS_IGNORE_THICKNESS, &EngraverDevMode::IgnoreLineThickness},
    {IDC_PARAMS_PREVIEW_BITMAPS, &EngraverDevMode::SavePreviewBitmaps},
    {IDC_PARAMS_BAND_BITMAPS, &EngraverDevMode::SaveBandBitmaps},
};

// Null until WM_INITDIALOG has stored the pointer; messages such as WM_SETFONT arrive before that,
// hence the callers' null test.
PrinterInfo* ServiceDialogInfo(HWND dialog) {
    return reinterpret_cast<PrinterInfo*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

void SetServiceText(HWND dialog, int item, const ShortText& text) {
    SetDlgItemTextW(dialog, item, reinterpret_cast<const wchar_t*>(text.chars));
}

// The edit's field and how it is read and shown; null for another item.
enum class ServiceEditKind { Tweak, Deflection, Ratio };
// The kind is set ahead of each group of tests, so a match returns with its group's kind; after a
// null return it means nothing. Item 1600, for example, stands at index 8 and gives
// Deflections[8], the first value of the 2.0-inch lens.
int32_t* ServiceEditField(EngraverDevMode& r, int item, ServiceEditKind& kind) {
    kind = ServiceEditKind::Tweak;
    if (item == IDC_PARAMS_MECH_TWEAK) return &r.MechTweak;
    if (item == IDC_PARAMS_LASER_TWEAK) return &r.LLTweak;
    kind = ServiceEditKind::Ratio;
    if (item == IDC_PARAMS_RATIO_TOP) return &r.LaserPowerRatioTop;
    if (item == IDC_PARAMS_RATIO_BOTTOM) return &r.LaserPowerRatioBottom;
    kind = ServiceEditKind::Deflection;
    for (int i = 0; i < 2 * kDeflectionsPerLens; ++i) {
        if (kDeflectionEdits[i] == item) return &r.Deflections[i];
    }
    return nullptr;
}

// Setting the text raises EN_CHANGE but not EN_KILLFOCUS, so showing a value never leads back into
// ReadServiceEdit.
void ShowServiceEdit(HWND dialog, EngraverDevMode& r, int item) {
    ServiceEditKind kind;
    const int32_t* field = ServiceEditField(r, item, kind);
    if (field == nullptr) return;
    SetServiceText(dialog, item,
                   kind == ServiceEditKind::Ratio ? FormatPowerRatio(*field) : FormatServiceNumber(*field));
}

// Reads an edit when it loses the focus; a refused entry is shown back as
// the stored value.
void ReadServiceEdit(HWND dialog, EngraverDevMode& r, int item) {
    ServiceEditKind kind;
    int32_t* field = ServiceEditField(r, item, kind);
    if (field == nullptr) return;
    // One character more than the capacity, because the count given to GetDlgItemTextW includes
    // the closing NUL; longer text is cut.
    wchar_t text[kServiceEditCapacity + 1] = {};
    GetDlgItemTextW(dialog, item, text, kServiceEditCapacity + 1);
    const std::u16string_view typed(reinterpret_cast<const char16_t*>(text));
    switch (kind) {
    case ServiceEditKind::Tweak: ParseTweak(typed, *field); break;
    case ServiceEditKind::Deflection: ParseDeflection(typed, *field); break;
    case ServiceEditKind::Ratio: ParsePowerRatio(typed, *field); break;
    }
    // Done after an accepted entry too, so the edit ends up with the formatter's spelling of what
    // is stored.
    ShowServiceEdit(dialog, r, item);
}

void InitParams(HWND dialog, PrinterInfo& info) {
    EngraverDevMode& r = info.record;
    const bool twoBeam = r.Model.TwoBeam != 0;
    // On a one-beam model these edits are greyed, yet still filled below with the stored values;
    // the mechanical tweak stays open on both.
    EnableItem(dialog, IDC_PARAMS_LASER_TWEAK, twoBeam);
    for (int item : kDeflectionEdits) EnableItem(dialog, item, twoBeam);
    EnableItem(dialog, IDC_PARAMS_RATIO_TOP, twoBeam);
    EnableItem(dialog, IDC_PARAMS_RATIO_BOTTOM, twoBeam);
    for (const ServiceCheck& c : kServiceChecks)
        CheckDlgButton(dialog, c.item, r.*c.field ? BST_CHECKED : BST_UNCHECKED);
    for (int item :
         {IDC_PARAMS_MECH_TWEAK, IDC_PARAMS_LASER_TWEAK, IDC_PARAMS_RATIO_TOP, IDC_PARAMS_RATIO_BOTTOM})
        ShowServiceEdit(dialog, r, item);
    for (int item : kDeflectionEdits) ShowServiceEdit(dialog, r, item);
    HWND combo = GetDlgItem(dialog, IDC_PARAMS_RASTER_OPTIMIZER);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (uint16_t id : kRasterOptimizerTextIds) {
        wchar_t text[kServiceTextCapacity];
        LoadDriverText(id, r.LanguageOffset, text, kServiceTextCapacity);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // A stored value outside the list leaves the combo without a selection, and the record keeps
    // it until the user picks an entry.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(r.RasterOptimizer), 0);
    const int radio = RasterDirRadio(r.RasterDir);
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(dialog, kRasterDirRadios[i], i == radio ? BST_CHECKED : BST_UNCHECKED);
}

// Returns true for its own controls whatever the notification. The checks, radio buttons and combo
// are matched by id first, because notification codes have a meaning only within one control
// class.
bool OnParamsCommand(HWND dialog, PrinterInfo& info, int id, int code) {
    EngraverDevMode& r = info.record;
    for (const ServiceCheck& c : kServiceChecks) {
        if (c.item == id) {
            if (code == BN_CLICKED) r.*c.field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
            return true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (kRasterDirRadios[i] == id) {
            if (code == BN_CLICKED && IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                r.RasterDir = RasterDirLetter(i);
            return true;
        }
    }
    if (id == IDC_PARAMS_RASTER_OPTIMIZER) {
        if (code == CBN_SELENDOK) {
            const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is selected; the field then stays as it was.
            if (at >= 0 && at < kRasterOptimizerChoices) r.RasterOptimizer = static_cast<int32_t>(at);
        }
        return true;
    }
    if (id == IDOK || id == IDCANCEL) {
        // The edit being typed in is read before the dialog goes.
        HWND focus = GetFocus();
        // Enter and Escape end the dialog without moving the focus, so no EN_KILLFOCUS would come
        // first. When the focus is on a button, ServiceEditField finds no field and nothing is
        // read.
        if (focus != nullptr && GetParent(focus) == dialog) ReadServiceEdit(dialog, r, GetDlgCtrlID(focus));
        EndDialog(dialog, id);
        return true;
    }
    if (code == EN_KILLFOCUS) {
        ReadServiceEdit(dialog, r, id);
        return true;
    }
    return false;
}

}  // namespace

INT_PTR CALLBACK ParamsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before the controls are filled, since filling them can already send WM_COMMAND
        // back to this procedure.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        if (auto* info = reinterpret_cast<PrinterInfo*>(lParam)) InitParams(dialog, *info);
        return TRUE;
    }
    PrinterInfo* info = ServiceDialogInfo(dialog);
    if (info == nullptr || message != WM_COMMAND) return FALSE;
    return OnParamsCommand(dialog, *info, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

// Only the flag changes here; the page's own Z controls follow when ShowZControls is next called.
INT_PTR CALLBACK ZAxisControlDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        if (auto* info = reinterpret_cast<PrinterInfo*>(lParam))
            CheckDlgButton(dialog, IDC_Z_AXIS_ENABLE,
                           info->record.ZAxisControl ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    PrinterInfo* info = ServiceDialogInfo(dialog);
    if (info == nullptr || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_Z_AXIS_ENABLE:
        if (HIWORD(wParam) == BN_CLICKED)
            info->record.ZAxisControl = IsDlgButtonChecked(dialog, IDC_Z_AXIS_ENABLE) == BST_CHECKED ? 1 : 0;
        return TRUE;
    case IDOK:
    case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

// Blocks until EndDialog and returns IDOK or IDCANCEL, so passing the address of info is enough
// for the dialog's whole life.
INT_PTR ShowParamsDialog(HWND page, PrinterInfo& info) {
    return DialogBoxParamW(DriverUiModule(), MAKEINTRESOURCEW(IDD_SERVICE_PARAMS), page, ParamsDlgProc,
                           reinterpret_cast<LPARAM>(&info));
}

INT_PTR ShowZAxisDialog(HWND page, PrinterInfo& info) {
    return DialogBoxParamW(DriverUiModule(), MAKEINTRESOURCEW(IDD_Z_AXIS_CONTROL), page, ZAxisControlDlgProc,
                           reinterpret_cast<LPARAM>(&info));
}

// Any nonzero flag counts as on. Only visibility changes; the Z values in the record stay.
void ShowZControls(HWND page, const PrinterInfo& info) {
    const bool shown = info.record.ZAxisControl != 0;
    for (int item :
         {IDC_Z_HEADER, IDC_Z_LIST, IDC_AUTO_Z_LABEL, IDC_SEND_Z, IDC_Z_BAR, IDC_Z_EDIT, IDC_Z_UNIT})
        ShowItem(page, item, shown);
}

}  // namespace klv
