#pragma once
// The two-point autofocus calibration: step 1 stores a high table position,
// which must lie in a window that depends on the lens; step 2 the lowest one,
// on the lower Z sensor. Offset teaches the autofocus height through a
// position teach. Modeless: its owner's thread pumps it and feeds it the
// live Z until it reports its end, then destroys it.
#include <windows.h>

#include <functional>

#include "Control/panel/sheet/win/SheetContext.h"
#include "Control/panel/system/SystemRules.h"
#include "Control/panel/system/win/FocusJogButtons.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class AutoFocus2PointDialog : public Dlg {
public:
    static constexpr int kOpen = 0, kClosed = 2;
    using ToPage = std::function<LRESULT(UINT, WPARAM, LPARAM)>;

    // The window comes from the control panel's lens type at construction.
    AutoFocus2PointDialog(HWND page, ToPage toPage, const PanelState& state, HFONT labelFont);
    bool Create(HWND owner);
    void Destroy();
    int Result() const { return result_; }
    const FocusWindow& Window() const { return window_; }
    // The live Z: into the step's read-out, and the Save buttons' enabling.
    void UpdatePosition(const wchar_t* text);

    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    void Enable(std::initializer_list<int> ids, bool on);
    void SaveStep1();
    void SaveStep2();
    void Offset();
    void Close();

    HWND page_;
    ToPage toPage_;
    const PanelState& state_;
    HFONT labelFont_;
    FocusWindow window_;
    int result_ = kOpen;
    StretchButton header_;
    OwnerDrawButton save1_, save2_, offset_, close_;
    FocusJogButton jog_[4];
    DialogFrame frame_;
};

}  // namespace klv
