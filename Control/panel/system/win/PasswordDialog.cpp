/*
 * Asks for the service code and reports through Run's result whether the store accepted it.
 * OnCommand reads the edit on IDOK, lets store_ check the entry and posts WM_CLOSE with the
 * outcome in wParam; OnClose ends the modal loop with that value. The store is held by reference
 * and must outlive the dialog.
 */
#include "Control/panel/system/win/PasswordDialog.h"

#include <string>

#include "Control/panel/system/ServiceCode.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/ServiceCodeStore.h"
#include "Control/panel/system/win/SystemIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {

INT_PTR PasswordDialog::Run(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PASSWORD), owner, DialogProcedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR PasswordDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    SetupHeader(header_, dialog, IDC_SYS_HEADER, 0);
    const HWND edit = GetDlgItem(dialog, IDC_PASSWORD_EDIT);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), TRUE);
    SetWindowTextW(edit, L"");
    frame_.Attach(dialog, header_.GetHandle());
    return 1;
}

INT_PTR PasswordDialog::OnCommand(WPARAM wParam, LPARAM) {
    // The dialog manager sends Enter as IDOK and Escape as IDCANCEL, so both keys arrive here
    // without a button being clicked.
    switch (LOWORD(wParam)) {
    case IDOK: {
        // The edit's first 15 characters (the buffer holds 15 and the end).
        const std::wstring typed = ChildText(GetHandle(), IDC_PASSWORD_EDIT, kServiceCodeMaxChars + 1);
        // wchar_t is 16 bits wide on Windows, so the copy to char16_t keeps each unit as it is.
        const bool opens = store_.Opens(std::u16string(typed.begin(), typed.end()));
        PostMessageW(GetHandle(), WM_CLOSE, opens ? IDOK : IDCANCEL, 0);
        return 1;
    }
    case IDCANCEL: PostMessageW(GetHandle(), WM_CLOSE, IDCANCEL, 0); return 1;
    default: return 0;
    }
}

INT_PTR PasswordDialog::OnClose(WPARAM wParam) {
    // A WM_CLOSE from elsewhere (the system menu, the sheet's teardown) cancels.
    EndDialog(GetHandle(), wParam == IDOK ? IDOK : IDCANCEL);
    return 1;
}

INT_PTR PasswordDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

INT_PTR PasswordDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId == IDC_SYS_HEADER) {
        header_.DrawItem(item, false);
        return 1;
    }
    return frame_.DrawItem(controlId, item);
}

}  // namespace klv
