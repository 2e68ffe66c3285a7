#pragma once
// The automation port's messages: for each input, the name of its action, a
// message type (none, alarm, information) and the message text. Changes go
// into the AutomationPort as they are made, so Cancel does not undo them;
// the caller saves the changed entries when the dialog ends with OK.
#include <windows.h>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class AutomationPort;

class AutoMessageDialog : public Dlg {
public:
    AutoMessageDialog(AutomationPort& port, HFONT font) : port_(port), font_(font) {}
    // Modal: IDOK (1) or IDCANCEL (2).
    INT_PTR Run(HWND owner);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void EnableText(int row);

    AutomationPort& port_;
    HFONT font_;
    StretchButton header_;
    DialogFrame frame_;
    OwnerDrawButton ok_;
    OwnerDrawButton cancel_;
};

}  // namespace klv
