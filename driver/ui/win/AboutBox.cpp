/*
 * Runs the modal About box: the dialog procedure fills in the version stamp as the box opens and
 * ends it on OK or Cancel.
 */
#include "driver/ui/win/AboutBox.h"

#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/LaserSettingsPage.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv {
namespace {

INT_PTR CALLBACK AboutProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: SetDlgItemTextW(box, IDC_VERSION_STAMP, kDriverUiVersionStamp); return TRUE;
    case WM_COMMAND:
        // Esc and the title bar's close button arrive as IDCANCEL too.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(box, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

void ShowAboutBox(HWND owner) {
    DialogBoxParamW(DriverUiModule(), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc, 0);
}

}  // namespace klv
