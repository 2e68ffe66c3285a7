#pragma once
// The model-selection dialog: five check boxes preset from the stored
// models; OK with at least one checked stores and returns the mask, Cancel
// (or a close from the system) returns 0 and stores nothing.
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv::install {

class PromptIdDialog : public Dlg {
public:
    ~PromptIdDialog() override = default;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    StretchButton header_;
    OwnerDrawButton ok_;
    OwnerDrawButton cancel_;
    DialogFrame frame_;
};

// Runs the dialog modally over the owner: the mask, 0 for a cancel, or -1
// when the dialog could not be shown.
INT_PTR RunPromptIdDialog(HINSTANCE module, HWND owner);

}  // namespace klv::install
