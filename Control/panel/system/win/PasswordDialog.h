#pragma once
// The service access code's entry: a header and one password edit; Enter
// checks the entry (the first 15 characters, upper-cased, exactly the code),
// Escape cancels. A wrong code closes the dialog with Cancel and no message.
#include <windows.h>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class ServiceCodeStore;

class PasswordDialog : public Dlg {
public:
    explicit PasswordDialog(const ServiceCodeStore& store) : store_(store) {}
    // Runs the dialog modally: IDOK when the entry opened the code, else IDCANCEL.
    INT_PTR Run(HWND owner);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    const ServiceCodeStore& store_;
    StretchButton header_;
    DialogFrame frame_;
};

}  // namespace klv
