#pragma once
// The settings library's raster block reduction: the width in inches, a
// slider of mils and a preview of four bars narrowed by the width. The edit
// holds the value being edited; the width itself changes only on Apply.
#include <windows.h>

#include <cstdint>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SkinnedSlider.h"
#include "common/framework/win/StretchButton.h"
#include "settingsui/win/ThreeDDialog.h"

namespace klv::zrvgui {

class ReductionDialog : public Dlg {
public:
    // The width it edits: the block's reduction width from the raster page,
    // a material's from the material editor.
    explicit ReductionDialog(uint32_t& width) : width_(width) {}

    // Runs modally over the owner; kDialogApplied or kDialogUnchanged.
    INT_PTR Show(HWND owner);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnHScroll(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    uint32_t ReadWidth() const;
    void ShowWidth(uint32_t mils);
    void DrawPreview(const DRAWITEMSTRUCT& item) const;

    uint32_t& width_;
    bool applied_ = false;
    StretchButton header_;
    OwnerDrawButton apply_;
    OwnerDrawButton close_;
    SkinnedSlider slider_;
    DialogFrame frame_;
};

INT_PTR RunReductionDialog(HWND owner, uint32_t& width);

}  // namespace klv::zrvgui
