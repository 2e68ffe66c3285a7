/*
 * Runs the dialog page on which the user sets page size, rotary fixture, orientation, units and
 * language. The dialog procedure finds the sheet's PrinterInfo through the page's user data and
 * passes control messages to OnFieldCommand, which changes the record and then shows the affected
 * controls again from it. InitFieldPage sets captions, units and limits and ends in
 * ShowFieldValues, which shows the values. Text the page writes itself is marked by FillingEdits,
 * so that it is not read back as typing. Nothing is stored here: the page only raises or drops
 * SettingsDirty, on which the sheet's save callback depends.
 */
#include "driver/ui/win/EngravingFieldPage.h"

#include <compstui.h>

#include "common/settings/win/SpoolerSettingsStore.h"
#include "driver/ui/EngravingField.h"
#include "driver/ui/ValueText.h"
#include "driver/ui/win/AboutBox.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/FieldPageIds.h"
#include "driver/ui/win/LanguageCombo.h"
#include "driver/ui/win/LaserSettingsPage.h"
#include "driver/ui/win/PageServices.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PageUserData.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv {
namespace {

constexpr int kFieldTextCapacity = 64;
constexpr int kDriverNameCapacity = 32;
constexpr uint16_t kMetricUnitText = 20013, kInchUnitText = 20012;
// Set on the page while it writes its own edits: what it writes is not typing.
constexpr wchar_t kFillingProperty[] = L"KlvFieldPageFilling";

constexpr wchar_t kDualHeadCaption[] = L"DUAL HEAD FIELD-SIZE CHANGE";
constexpr wchar_t kDualHeadText[] = L"VERIFY PAGE SIZE in your program to match driver.";
constexpr wchar_t kDualHeadRefusedText[] =
    L"The printer's model could not be found: the Dual Head setting is unchanged.";
constexpr wchar_t kLanguageNotice[] =
    L"Some language changes will not take effect until\nthe printer control panel is closed and re-opened.";

struct FieldItemText {
    int item;
    uint16_t id;
};
// Captions that depend only on the language. The unit labels are not among them, because
// InitFieldPage picks their text by MetricPage as well.
constexpr FieldItemText kFieldTexts[] = {
    {IDC_FIELD_GROUP, 20001},  {IDC_ORIENTATION_GROUP, 20002}, {IDC_ROTARY_GROUP, 20003},
    {IDC_START_GROUP, 20096},  {IDC_PAPER_WIDTH_LABEL, 20004}, {IDC_PAPER_HEIGHT_LABEL, 20005},
    {IDC_PORTRAIT, 20006},     {IDC_LANDSCAPE, 20007},         {IDC_RASTER_NOTE, 20008},
    {IDC_ROTARY, 20010},       {IDC_DIAMETER_LABEL, 20011},    {IDC_METRIC, 20014},
    {IDC_INCHES, 20015},       {IDC_VERSION, 20068},           {IDC_DUAL_HEAD, 20114},
    {IDC_MAXIMUM_PAGE, 20115},
};

PrinterInfo* FieldInfoOf(HWND page) { return reinterpret_cast<PrinterInfo*>(GetPageUserData(page)); }

bool Metric(const PrinterInfo& info) { return info.record.MetricPage != 0; }

// Marks the page as writing its own edits for as long as it lives.
class FillingEdits {
public:
    // The handle serves only as a non-null value for IsFilling. A window has one such mark, so
    // these objects must not be nested: the inner destructor would clear the mark while the outer
    // one still counts on it.
    explicit FillingEdits(HWND page) : page_(page) { SetPropW(page_, kFillingProperty, page_); }
    ~FillingEdits() { RemovePropW(page_, kFillingProperty); }
    FillingEdits(const FillingEdits&) = delete;
    FillingEdits& operator=(const FillingEdits&) = delete;

private:
    HWND page_;
};
bool IsFilling(HWND page) { return GetPropW(page, kFillingProperty) != nullptr; }

// Changing an edit's text sends EN_UPDATE to the page before the call returns, so the mark has to
// last just this long. Without it a diameter written here would come back to OnFieldCommand as
// typing.
void ShowText(HWND page, int item, const ShortText& text) {
    FillingEdits filling(page);
    SetItemTextIfChanged(page, item, reinterpret_cast<const wchar_t*>(text.chars));
}

// The width edit shows dmPaperLength and the height edit dmPaperWidth: a length of 6000 and a
// width of 3000 put the 6000 in the width edit. ReadPaperEdit crosses them the same way, so the
// two must change together.
void ShowPaperValues(HWND page, const PrinterInfo& info) {
    ShowText(page, IDC_PAPER_WIDTH, FormatLength(info.record.dm.dmPaperLength, Metric(info)));
    ShowText(page, IDC_PAPER_HEIGHT, FormatLength(info.record.dm.dmPaperWidth, Metric(info)));
}

void ShowDiameter(HWND page, const PrinterInfo& info) {
    if (info.record.Rotary) {
        ShowText(page, IDC_DIAMETER, FormatDiameter(info.record.RotorCircumference, Metric(info)));
    } else {
        ShowText(page, IDC_DIAMETER, ShortText{});
    }
}

void ShowOrientationPicture(HWND page, bool portrait) {
    HICON icon =
        LoadIconW(DriverUiModule(), MAKEINTRESOURCEW(portrait ? IDI_PORTRAIT_PAGE : IDI_LANDSCAPE_PAGE));
    if (icon != nullptr)
        SendDlgItemMessageW(page, IDC_ORIENTATION_PICTURE, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void ShowFieldValues(HWND page, PrinterInfo& info) {
    EngraverDevMode& r = info.record;
    const FieldPageLayout layout = FieldLayoutFor(r);
    const bool portrait = r.dm.dmOrientation == DMORIENT_PORTRAIT;
    EnableItem(page, IDC_PORTRAIT, layout.portraitEnabled);
    // CheckRadioButton clears every id from the first to the last given, so each pair must keep
    // neighbouring ids, here 1002 and 1003.
    CheckRadioButton(page, IDC_PORTRAIT, IDC_LANDSCAPE, portrait ? IDC_PORTRAIT : IDC_LANDSCAPE);
    ShowOrientationPicture(page, portrait);
    ShowPaperValues(page, info);
    ShowDiameter(page, info);
    EnableItem(page, IDC_PAPER_WIDTH, layout.widthEditable);
    EnableItem(page, IDC_PAPER_HEIGHT, layout.heightEditable);
    CheckDlgButton(page, IDC_ROTARY, r.Rotary ? BST_CHECKED : BST_UNCHECKED);
    for (int item : {IDC_DIAMETER_LABEL, IDC_DIAMETER, IDC_ROTARY_GROUP, IDC_DIAMETER_UNIT})
        EnableItem(page, item, layout.rotaryControls);
    // Runs on each refresh, page activation included, so this function does more than repaint.
    ReapplyResolutions(r);
}

// Runs at creation and again after a change of units, language or dual head, so every step must
// bear repeating.
void InitFieldPage(HWND page, PrinterInfo& info) {
    const EngraverDevMode& r = info.record;
    const FieldPageLayout layout = FieldLayoutFor(r);
    ShowItem(page, IDC_PORTRAIT, layout.portraitShown);
    for (int item : {IDC_START_GROUP, IDC_AUTO_START, IDC_MANUAL_START})
        ShowItem(page, item, layout.startOptionsShown);
    ShowItem(page, IDC_ONE_FILE_NOTE, layout.oneFileNoteShown);
    ShowItem(page, IDC_DUAL_HEAD, layout.dualHeadShown);
    CheckDlgButton(page, IDC_DUAL_HEAD, r.DualHeadInstalled ? BST_CHECKED : BST_UNCHECKED);
    FillLanguageCombo(page, IDC_LANGUAGE, r);
    ShowItem(page, IDC_LANGUAGE, true);
    for (const FieldItemText& t : kFieldTexts) SetItemLanguageText(page, t.item, t.id, r.LanguageOffset);
    for (int item : {IDC_WIDTH_UNIT, IDC_HEIGHT_UNIT, IDC_DIAMETER_UNIT})
        SetItemLanguageText(page, item, Metric(info) ? kMetricUnitText : kInchUnitText, r.LanguageOffset);
    // The limit applies to typing only; text the page sets itself is not cut.
    for (int item : {IDC_PAPER_WIDTH, IDC_PAPER_HEIGHT, IDC_DIAMETER})
        SendDlgItemMessageW(page, item, EM_LIMITTEXT, FieldEditLimit(Metric(info)), 0);
    CheckRadioButton(page, IDC_AUTO_START, IDC_MANUAL_START, r.AutoStart ? IDC_AUTO_START : IDC_MANUAL_START);
    CheckRadioButton(page, IDC_METRIC, IDC_INCHES, Metric(info) ? IDC_METRIC : IDC_INCHES);
    ShowFieldValues(page, info);
}

// A page the other pages asked to reload (a file was loaded, or every
// setting reset) is initialised again when it is next shown.
void RefreshIfAsked(HWND page, PrinterInfo& info) {
    if (!info.fieldPageRefresh) return;
    // Both WM_CHILDACTIVATE and PSN_SETACTIVE lead here; the first to arrive clears the flag, so
    // one request causes one setup.
    info.fieldPageRefresh = 0;
    InitFieldPage(page, info);
}

struct FieldText {
    wchar_t chars[kFieldTextCapacity];
    // The view points into this object and ends at the first zero. Taken from ReadField's
    // temporary it is valid only until the end of that full expression, so it must go straight to
    // the parser and not be stored.
    std::u16string_view View() const { return std::u16string_view(reinterpret_cast<const char16_t*>(chars)); }
};
FieldText ReadField(HWND page, int item) {
    FieldText text{};
    GetDlgItemTextW(page, item, text.chars, kFieldTextCapacity);
    return text;
}

void ReadPaperEdit(HWND page, PrinterInfo& info, int item) {
    EngraverDevMode& r = info.record;
    const bool width = item == IDC_PAPER_WIDTH;
    const int32_t old = width ? r.dm.dmPaperLength : r.dm.dmPaperWidth;
    const int32_t typed = ParseLength(ReadField(page, item).View(), Metric(info), old);
    if (width) {
        SetPaperLength(r, typed);
    } else {
        SetPaperWidth(r, typed);
    }
    // Both edits are rewritten, so what was typed gives way to the value the record now holds.
    ShowPaperValues(page, info);
}

void ToggleDualHeadOnPage(HWND page, PrinterInfo& info) {
    wchar_t driver[kDriverNameCapacity + 1] = {};
    const bool named = GetPrinterDriverName(info.printer, driver) == 1;
    // ToggleDualHead is tried only with a driver name in hand. On refusal the box is set back to
    // what the record says, whatever the click did to it.
    if (!named || !ToggleDualHead(info.record, reinterpret_cast<const char16_t*>(driver))) {
        CheckDlgButton(page, IDC_DUAL_HEAD, info.record.DualHeadInstalled ? BST_CHECKED : BST_UNCHECKED);
        MessageBoxW(page, kDualHeadRefusedText, kDualHeadCaption, MB_OK | MB_ICONERROR);
        return;
    }
    InitFieldPage(page, info);
    MessageBoxW(page, kDualHeadText, kDualHeadCaption, MB_OK | MB_ICONINFORMATION);
}

void ApplyFieldLanguageChoice(HWND page, PrinterInfo& info) {
    const LanguageChoice choice = ReadLanguageCombo(page, IDC_LANGUAGE);
    const bool changed =
        ApplyLanguageName(info.record, std::u16string_view(reinterpret_cast<const char16_t*>(choice.name)));
    // The page is set up again even when the language did not change; only the notice depends on
    // that.
    InitFieldPage(page, info);
    if (!changed) return;
    wchar_t model[kDriverNameCapacity + 1] = {};
    lstrcpynW(model, reinterpret_cast<const wchar_t*>(info.record.Model.Name), kDriverNameCapacity + 1);
    MessageBoxW(page, kLanguageNotice, model, MB_OK);
}

// A language is chosen when the list closes on it, or by the keys on a
// closed list; moving through an open list chooses nothing yet.
bool LanguageChosen(HWND page, int code) {
    if (code == CBN_SELENDOK) return true;
    return code == CBN_SELCHANGE && !SendDlgItemMessageW(page, IDC_LANGUAGE, CB_GETDROPPEDSTATE, 0, 0);
}

// The return value tells the dialog procedure whether the item belongs to this page. A case that
// breaks goes on to EnableApply, while one that returns true leaves Apply as it was, so a new case
// that changes a setting has to break.
bool OnFieldCommand(HWND page, PrinterInfo& info, int item, int code) {
    EngraverDevMode& r = info.record;
    switch (item) {
    case IDC_ROTARY:
        // ToggleRotary flips the state, so acting on a notification other than a click could undo
        // the user's choice.
        if (code != BN_CLICKED) return true;
        ToggleRotary(r);
        ShowFieldValues(page, info);
        break;
    case IDC_PORTRAIT:
    case IDC_LANDSCAPE:
        if (code != BN_CLICKED) return true;
        ChooseOrientation(r, item == IDC_PORTRAIT);
        ShowFieldValues(page, info);
        break;
    case IDC_METRIC:
    case IDC_INCHES:
        if (code != BN_CLICKED) return true;
        r.MetricPage = item == IDC_METRIC ? 1 : 0;
        InitFieldPage(page, info);
        break;
    case IDC_AUTO_START:
    case IDC_MANUAL_START:
        if (code != BN_CLICKED) return true;
        r.AutoStart = item == IDC_AUTO_START ? 1 : 0;
        ShowItem(page, IDC_ONE_FILE_NOTE, FieldLayoutFor(r).oneFileNoteShown);
        break;
    case IDC_DUAL_HEAD:
        if (code != BN_CLICKED) return true;
        ToggleDualHeadOnPage(page, info);
        break;
    case IDC_MAXIMUM_PAGE:
        if (code != BN_CLICKED) return true;
        SetMaximumPageSize(r);
        ShowPaperValues(page, info);
        break;
    case IDC_LANGUAGE:
        if (!LanguageChosen(page, code)) return true;
        ApplyFieldLanguageChoice(page, info);
        break;
    case IDC_DIAMETER:
        // Each keystroke is tried: typing 12.5 offers 1, 12, 12. and 12.5 in turn. A text that
        // ApplyDiameter refuses is left standing so the user can finish it, and the diameter edit
        // is not rewritten under the caret.
        if (code == EN_UPDATE && !IsFilling(page)) {
            if (!ApplyDiameter(r, ReadField(page, IDC_DIAMETER).View(), Metric(info))) return true;
            ShowPaperValues(page, info);
        } else if (code == EN_KILLFOCUS) {
            // A diameter outside the fixture's range is replaced by the stored one.
            ShowDiameter(page, info);
            // Called only once the focus leaves, not for each half-typed diameter.
            FitPageToField(r);
            ShowPaperValues(page, info);
        } else {
            return true;
        }
        break;
    case IDC_PAPER_WIDTH:
    case IDC_PAPER_HEIGHT:
        if (code != EN_KILLFOCUS) return true;
        ReadPaperEdit(page, info, item);
        break;
    case IDC_VERSION:
        if (code == BN_CLICKED) ShowAboutBox(page);
        return true;
    case IDC_FIELD_HELP:
        if (code == BN_CLICKED) ShowHelp(page, info);
        return true;
    case IDOK:
        // DPCallback saves the record when it finds this flag set.
        r.SettingsDirty = 1;
        CloseHelp(page, info);
        return true;
    case IDCANCEL:
        // The edits stay in info.record, but with the flag down DPCallback neither merges nor
        // stores them.
        r.SettingsDirty = 0;
        CloseHelp(page, info);
        return true;
    default: return false;
    }
    EnableApply(page);
    return true;
}

}  // namespace

INT_PTR CALLBACK EngravingFieldPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextW(page, IDC_VERSION_STAMP, kDriverUiVersionStamp);
        auto* info = reinterpret_cast<PrinterInfo*>(GetPageUserData(page));
        SetPageUserData(page, reinterpret_cast<ULONG_PTR>(info));
        if (info != nullptr) {
            info->fieldPageRefresh = 0;
            InitFieldPage(page, *info);
        }
        return TRUE;
    }
    PrinterInfo* info = FieldInfoOf(page);
    if (info == nullptr) return FALSE;
    switch (message) {
    case WM_CHILDACTIVATE: RefreshIfAsked(page, *info); return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) return FALSE;
        switch (header->code) {
        case PSN_APPLY: info->record.SettingsDirty = 1; return FALSE;
        case PSN_RESET:  // the sheet's Cancel
            info->record.SettingsDirty = 0;
            CloseHelp(page, *info);
            return FALSE;
        case PSN_KILLACTIVE: CloseHelp(page, *info); return FALSE;
        case PSN_SETACTIVE:
            RefreshIfAsked(page, *info);
            // Done even without a reload request, since the sheet's other pages work on the same
            // record and may have changed it.
            ShowFieldValues(page, *info);
            return FALSE;
        case PSN_HELP: ShowHelp(page, *info); return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: ShowHelp(page, *info); return TRUE;
    case WM_COMMAND: return OnFieldCommand(page, *info, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    // A property must be removed before its window is gone; this covers a mark that is still set.
    case WM_DESTROY: RemovePropW(page, kFillingProperty); return FALSE;
    default: return FALSE;
    }
}

}  // namespace klv
