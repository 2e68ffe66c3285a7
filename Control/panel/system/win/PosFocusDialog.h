#pragma once
// The position teach: the operator drives the table or the head with the Z
// buttons and stores the Z position as a calibration point (a lens's focus,
// the cutting table's zero, the autofocus height). Modeless: its owner's
// thread creates it, pumps it and shows the live Z until it reports its end
// (1 saved, 2 cancelled), then acts on the result and destroys it.
#include <windows.h>

#include <cstdint>

#include "Control/panel/system/win/FocusJogButtons.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class PosFocusDialog : public Dlg {
public:
    static constexpr int kOpen = 0, kSaved = 1, kCancelled = 2;

    // `page`: the system page window, which carries the jog buttons' presses.
    PosFocusDialog(HWND page, HFONT labelFont, uint32_t titleId, uint32_t captionId, uint32_t promptId);
    // Creates and shows the dialog (template 920) owned by `owner`.
    bool Create(HWND owner);
    void Destroy();
    int Result() const { return result_; }
    // The read-out, set only when it differs.
    void SetPositionText(const wchar_t* text);

    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    HWND page_;
    HFONT labelFont_;
    uint32_t titleId_, captionId_, promptId_;
    int result_ = kOpen;
    StretchButton header_;
    OwnerDrawButton save_, cancel_;
    FocusJogButton up_, down_;
    DialogFrame frame_;
};

// What the focus dialogs share: the overwrite question and the read-out colours.
bool ConfirmOverwrite(HWND owner, uint32_t captionId);
INT_PTR ReadoutColour(HDC dc);

}  // namespace klv
