#pragma once
// The settings library's 3D power curve: sixteen points, each a slider (top =
// full power) and an edit in percent with one decimal. It works on a copy of
// the block's curve; Apply writes the block. Only the driver's user interface
// may change the curve: opened from the control panel it shows the curve and
// changes nothing.
#include <windows.h>

#include <array>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SkinnedSlider.h"
#include "common/framework/win/StretchButton.h"
#include "common/settings/PowerCurve3D.h"
#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

// What the library's print-mode dialogs end with: 1 when Apply was pressed at
// least once (the caller enables its own Apply), else 2.
constexpr INT_PTR kDialogApplied = 1;
constexpr INT_PTR kDialogUnchanged = 2;

class ThreeDDialog : public Dlg {
public:
    explicit ThreeDDialog(PrinterSettings& settings) : settings_(settings) {}

    // Runs modally over the owner; kDialogApplied or kDialogUnchanged (also
    // when the dialog could not be shown).
    INT_PTR Show(HWND owner);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;

private:
    bool Editable() const;
    void ShowPoint(int point);
    void TakeEntry(int point);
    void Changed();

    PrinterSettings& settings_;
    std::array<uint32_t, kCurvePoints> work_{};
    bool applied_ = false;
    StretchButton header_;
    OwnerDrawButton apply_;
    OwnerDrawButton close_;
    SkinnedSlider sliders_[kCurvePoints];
    DialogFrame frame_;
};

// The Configure entry of the raster page and the material editor.
INT_PTR RunThreeDDialog(HWND owner, PrinterSettings& settings);

}  // namespace klv::zrvgui
