#pragma once
// The rotary fixture's calibration: the operator drives the head to the
// rotary's Y offset and the table to its Z zero point and stores each. Modal
// on a page thread; closing it (Close, Enter or Escape) always sends the head
// to the field's right edge at Y 0 and lets the Z axis go again.
#include <windows.h>

#include <functional>

#include "Control/panel/sheet/win/SheetContext.h"
#include "Control/panel/system/win/FocusJogButtons.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class RotaryFocusDialog : public Dlg {
public:
    using ToPage = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
    // `page` carries the jog buttons; `toPage` the dialog's requests (none
    // once the sheet's teardown began); `state` the position and the table.
    RotaryFocusDialog(HWND page, ToPage toPage, const PanelState& state);
    INT_PTR Run(HWND owner);

    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;

private:
    void Refresh();

    HWND page_;
    ToPage toPage_;
    const PanelState& state_;
    bool zSaved_ = false;
    StretchButton header_;
    OwnerDrawButton ySave_, zSave_, close_;
    FocusJogButton jog_[6];
    DialogFrame frame_;
};

}  // namespace klv
