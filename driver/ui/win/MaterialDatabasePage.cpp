/*
 * Shows the field size from the working record and turns clicks and sheet notifications into calls
 * on the shared services. The page procedure fetches the PrinterInfo pointer from the compstui
 * user data for each message, so the page keeps no state of its own. The controls are filled once,
 * at WM_INITDIALOG; later messages set or clear SettingsDirty, open or close help, or go to a
 * command helper that reports whether it knew the control.
 */
#include "driver/ui/win/MaterialDatabasePage.h"

#include <compstui.h>

#include "driver/ui/EngravingField.h"
#include "driver/ui/ValueText.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/FieldPageIds.h"
#include "driver/ui/win/ServiceDialogs.h"
#include "driver/ui/win/LaserSettingsPage.h"
#include "driver/ui/win/MaterialToolRun.h"
#include "driver/ui/win/PageServices.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PageUserData.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv {
namespace {

constexpr uint16_t kMaterialMetricText = 20013, kMaterialInchText = 20012;

struct MaterialItemText {
    int item;
    uint16_t id;
};
// Pairs a control with an English text id; SetItemLanguageText finds the text for the record's
// language from it, so only English ids belong here.
constexpr MaterialItemText kMaterialTexts[] = {
    {IDC_FIELD_GROUP, 20001},
    {IDC_PAPER_WIDTH_LABEL, 20004},
    {IDC_PAPER_HEIGHT_LABEL, 20005},
    {IDC_LANDSCAPE_LABEL, 20007},  // these models print landscape only
};

void FillMaterialPage(HWND page, const PrinterInfo& info) {
    const EngraverDevMode& r = info.record;
    const bool metric = r.MetricPage != 0;
    for (const MaterialItemText& t : kMaterialTexts)
        SetItemLanguageText(page, t.item, t.id, r.LanguageOffset);
    for (int item : {IDC_WIDTH_UNIT, IDC_HEIGHT_UNIT})
        SetItemLanguageText(page, item, metric ? kMaterialMetricText : kMaterialInchText, r.LanguageOffset);
    for (int item : {IDC_PAPER_WIDTH, IDC_PAPER_HEIGHT}) {
        SendDlgItemMessageW(page, item, EM_LIMITTEXT, FieldEditLimit(metric), 0);
        EnableItem(page, item, false);
    }
    // The page is landscape, so the width comes from dmPaperLength and the height from
    // dmPaperWidth: with a length of 6000 and a width of 3000, the width box shows the 6000.
    SetDlgItemTextW(page, IDC_PAPER_WIDTH,
                    reinterpret_cast<const wchar_t*>(FormatLength(r.dm.dmPaperLength, metric).chars));
    SetDlgItemTextW(page, IDC_PAPER_HEIGHT,
                    reinterpret_cast<const wchar_t*>(FormatLength(r.dm.dmPaperWidth, metric).chars));
}

// True means the control is known here, even when the notification was not a click and nothing was
// done; the page procedure passes this on as its own result.
bool OnMaterialCommand(HWND page, PrinterInfo& info, int item, int code) {
    switch (item) {
    case IDC_MATERIAL_SELECTION:
        // The program tells the user itself what it could not do; its
        // answer reaches the job when the job is printed.
        if (code == BN_CLICKED) RunMaterialTool();
        return true;
    case IDC_KLV_PARAMS:
        // The dialog changes the working record at once, as on the Advanced page.
        if (code == BN_CLICKED) ShowParamsDialog(page, info);
        return true;
    case IDC_PAGE_HELP:
    case IDC_HELP_BUTTON:
        if (code == BN_CLICKED) ShowHelp(page, info);
        return true;
    case IDOK:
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

}  // namespace

INT_PTR CALLBACK MaterialSelectionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextW(page, IDC_VERSION_STAMP, kDriverUiVersionStamp);
        auto* info = reinterpret_cast<PrinterInfo*>(GetPageUserData(page));
        SetPageUserData(page, reinterpret_cast<ULONG_PTR>(info));
        if (info != nullptr) FillMaterialPage(page, *info);
        return TRUE;
    }
    auto* info = reinterpret_cast<PrinterInfo*>(GetPageUserData(page));
    // WM_SETFONT, for one, can reach a dialog before WM_INITDIALOG; as long as no PrinterInfo is
    // attached, messages are left to default handling.
    if (info == nullptr) return FALSE;
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) return FALSE;
        switch (header->code) {
        // The sheet sends PSN_KILLACTIVE to the active page before PSN_APPLY, so help is already
        // closed here. Returning FALSE lets the apply go on.
        case PSN_APPLY: info->record.SettingsDirty = 1; return FALSE;
        case PSN_RESET:  // the sheet's Cancel
            info->record.SettingsDirty = 0;
            CloseHelp(page, *info);
            return FALSE;
        case PSN_KILLACTIVE: CloseHelp(page, *info); return FALSE;
        case PSN_HELP: ShowHelp(page, *info); return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: ShowHelp(page, *info); return TRUE;
    case WM_COMMAND: return OnMaterialCommand(page, *info, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace klv
