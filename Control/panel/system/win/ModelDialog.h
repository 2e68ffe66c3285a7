#pragma once
// The service technician's choice of the engraver model within the connected
// family: one radio per model code with its name and working area. OK with
// another model asks first and then stores the new code; OK with the current
// model (or none) does nothing.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class ModelDialog : public Dlg {
public:
    // The model code is read at the start and written on a confirmed OK.
    explicit ModelDialog(std::atomic<int32_t>& modelCode) : modelCode_(modelCode) {}
    // Runs the dialog modally on `templateId` (921, 922 or 930): IDOK when a
    // different model was chosen and confirmed, else IDCANCEL.
    INT_PTR Run(HWND owner, int templateId);

    // The code of the first checked radio in the dialog's reading order; 0 for none.
    int32_t ChosenCode() const;

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void OnOk();
    // The label text of a model in this template (at most 31 characters); empty when absent.
    std::wstring LabelOf(int32_t code) const;

    std::atomic<int32_t>& modelCode_;
    int32_t startCode_ = 0;
    int templateId_ = 0;
    StretchButton header_;
    OwnerDrawButton ok_;
    OwnerDrawButton cancel_;
    DialogFrame frame_;
};

}  // namespace klv
