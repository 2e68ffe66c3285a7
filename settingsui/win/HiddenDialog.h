#pragma once
// The hidden "KLV Params" dialog of the Manual Control page: the settings
// block's engineering fields (raster compression, line thickness, polyline
// linearisation, debugging dumps, lens deflections, the two lasers' power
// ratios, the laser tweak, the raster optimiser and a forced raster
// direction). Every change goes straight into the block; there is no undo.
// From the control panel its inputs are hidden.
#include <windows.h>

#include "common/framework/win/Dlg.h"
#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

constexpr int kHiddenChanged = IDOK;        // something changed and Close was pressed
constexpr int kHiddenUnchanged = IDCANCEL;  // nothing changed, or the dialog was left with Esc

class HiddenDialog final : public Dlg {
public:
    HiddenDialog(PrinterSettings* block, int result);

    // Runs the dialog modally over the owner; kHiddenChanged or kHiddenUnchanged.
    int Show(HWND owner);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void EnableDeviation();
    void ShowDeflection(int id);
    void ShowRatio(int id);
    void ShowTweak();
    void ShowDeviation();
    std::u16string Text(int id, size_t characters) const;

    PrinterSettings* block_;
    int result_;
};

}  // namespace klv::zrvgui
