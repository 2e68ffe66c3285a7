#pragma once
// The two-beam deflection dialog: edits the steps that bring the two beams
// together at the focus point. Apply writes the control panel's value and
// then asks the control panel to push it (WM_APP+9, code 9), so the value is
// in place when the request arrives; Close without Apply changes nothing.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "Control/panel/align/win/AlignmentMachine.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

// WM_APP+9's code that pushes the deflection value.
constexpr WPARAM kPushDeflection = 9;

class TwinbeamDeflectionDialog : public Dlg {
public:
    TwinbeamDeflectionDialog(AlignmentMachine& machine, std::atomic<int32_t>* value)
        : machine_(machine)
        , value_(value) {}
    ~TwinbeamDeflectionDialog() override;

    // Runs the dialog (template 941) modally over the owner.
    INT_PTR Run(HWND owner);
    // The same dialog modeless on the calling thread (tests, pictures).
    HWND Create(HWND owner);
    bool Closed() const { return closed_; }

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorEdit(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;

private:
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    int32_t Stored() const { return value_ != nullptr ? value_->load() : 0; }
    // The edit read into a working value that starts as the stored one.
    int32_t ReadEdit() const;
    void Show(int32_t value);
    void Apply();

    AlignmentMachine& machine_;
    std::atomic<int32_t>* value_;
    HFONT font_ = nullptr;
    StretchButton header_;
    OwnerDrawButton apply_, close_;
    DialogFrame frame_;
    bool closed_ = false;
};

}  // namespace klv
