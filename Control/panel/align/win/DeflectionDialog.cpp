/*
 * Shows the two-beam deflection value in an edit box with a spinner and hands it to the control
 * panel on Apply. The edit text is the only place a pending value lives: typing, leaving the field
 * and stepping change just that text and enable Apply. Apply parses it, stores it in the shared
 * value and sends the push message. Closing writes nothing, so an unapplied value is dropped.
 */
#include "Control/panel/align/win/DeflectionDialog.h"

#include <commctrl.h>

#include <string>

#include "Control/panel/AppMessages.h"
#include "Control/panel/align/DeflectionValue.h"
#include "Control/panel/align/win/AlignmentIds.h"
#include "Control/panel/system/win/DialogParts.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kDeflTitleText = 2427, kDeflApplyText = 2428, kDeflPromptText = 2429,
                   kDeflStepsText = 2430;
constexpr uint32_t kDeflCloseText = 2007;
constexpr int kDeflEditChars = 32;  // "%d" reads at most 31 characters
constexpr int kDeflPromptChars = 256;
constexpr int kDeflFontHeight = 15;
constexpr COLORREF kDeflValueColour = RGB(0, 0, 255);
constexpr DWORD kDeflApplySettleMs = 500;
// Not the deflection's own limits: the spinner serves only as a pair of direction buttons, and
// resting at 50 leaves it room to move either way.
constexpr int kDeflSpinLow = 0, kDeflSpinHigh = 100, kDeflSpinMiddle = 50;

}  // namespace

// WM_SETFONT does not pass ownership to the control, so the font is kept until here and deleted by
// the dialog object.
TwinbeamDeflectionDialog::~TwinbeamDeflectionDialog() {
    if (font_ != nullptr) ::DeleteObject(font_);
}

// Blocks until OnClose ends the dialog and returns the value given there. The object's address
// travels as the creation parameter, so the object must outlive the window.
INT_PTR TwinbeamDeflectionDialog::Run(HWND owner) {
    return ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_DEFLECTION), owner,
                             &DialogProcedure, reinterpret_cast<LPARAM>(this));
}

HWND TwinbeamDeflectionDialog::Create(HWND owner) {
    return ::CreateDialogParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_DEFLECTION), owner,
                                &DialogProcedure, reinterpret_cast<LPARAM>(this));
}

int32_t TwinbeamDeflectionDialog::ReadEdit() const {
    // GetWindowTextW cuts longer input to 31 characters and the terminator. The result starts as
    // the stored value, so it is defined even if parsing sets nothing.
    wchar_t text[kDeflEditChars] = {};
    ::GetWindowTextW(Item(IDC_DEFL_EDIT), text, kDeflEditChars);
    int32_t value = Stored();
    align::ReadDeflection(reinterpret_cast<const char16_t*>(text), value);
    return value;
}

void TwinbeamDeflectionDialog::Show(int32_t value) {
    const std::wstring unit = PanelText(kDeflStepsText);
    const std::u16string text =
        align::FormatDeflection(value, reinterpret_cast<const char16_t*>(unit.c_str()));
    ::SetWindowTextW(Item(IDC_DEFL_EDIT), reinterpret_cast<const wchar_t*>(text.c_str()));
}

// Runs on the dialog's own thread, which handles no input during the closing half-second sleep.
// The push is sent even when there is no shared value to write, and its result is ignored.
void TwinbeamDeflectionDialog::Apply() {
    // The value is in place before the control panel is asked to push it.
    if (value_ != nullptr) *value_ = ReadEdit();
    machine_.SendToPanel(kMsgPush, kPushDeflection, 0);
    ::EnableWindow(Item(IDC_DEFL_APPLY), FALSE);
    ::Sleep(kDeflApplySettleMs);
}

INT_PTR TwinbeamDeflectionDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    font_ = ::CreateFontW(kDeflFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    SetupHeader(header_, dialog, IDC_ALIGN_HEADER, kDeflTitleText);
    SetupPushButton(apply_, dialog, IDC_DEFL_APPLY, kDeflApplyText);
    SetupPushButton(close_, dialog, IDC_DEFL_CLOSE, kDeflCloseText);
    if (font_ != nullptr)
        ::SendMessageW(Item(IDC_DEFL_TEXT), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ::SetWindowTextW(Item(IDC_DEFL_TEXT), PanelText(kDeflPromptText, kDeflPromptChars).c_str());
    ::SendMessageW(Item(IDC_DEFL_EDIT), WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)),
                   FALSE);
    ::SendMessageW(Item(IDC_DEFL_SPIN), UDM_SETRANGE32, kDeflSpinLow, kDeflSpinHigh);
    ::SendMessageW(Item(IDC_DEFL_SPIN), UDM_SETPOS32, 0, kDeflSpinMiddle);
    // Has to come before Apply is disabled: setting the edit text can raise EN_CHANGE, whose
    // handler enables the button again.
    Show(Stored());
    ::EnableWindow(Item(IDC_DEFL_APPLY), FALSE);  // until the value is edited or stepped
    frame_.Attach(dialog, header_.GetHandle());
    return 1;
}

INT_PTR TwinbeamDeflectionDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_DEFL_CLOSE: ::PostMessageW(GetHandle(), WM_CLOSE, IDC_DEFL_CLOSE, 0); return 1;
    case IDC_DEFL_APPLY: Apply(); return 1;
    case IDC_DEFL_EDIT:
        if (code == EN_CHANGE) ::EnableWindow(Item(IDC_DEFL_APPLY), TRUE);
        if (code == EN_KILLFOCUS) {
            // Rewrites what was typed in the standard form with its unit. The EN_CHANGE this can
            // raise only enables Apply, so the two notifications do not loop.
            Show(ReadEdit());
            ::EnableWindow(Item(IDC_DEFL_APPLY), TRUE);
        }
        return 1;
    default: return 0;
    }
}

INT_PTR TwinbeamDeflectionDialog::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The structure may be read as NMUPDOWN only once the code is known to be UDN_DELTAPOS.
    if (header == nullptr || header->code != UDN_DELTAPOS || header->idFrom != IDC_DEFL_SPIN) return 0;
    const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
    int32_t value = ReadEdit();
    // Only the sign of the spinner's delta counts, so an accelerated delta of 5 is still one step
    // up and -5 one step down.
    align::StepDeflection(value, delta->iDelta > 0 ? 1 : delta->iDelta < 0 ? -1 : 0);
    Show(value);
    ::EnableWindow(Item(IDC_DEFL_APPLY), TRUE);
    ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 1);  // the control keeps its middle position
    return 1;
}

// The message's wParam becomes the dialog's result. The Close button posts its own id there, so
// Run returns IDC_DEFL_CLOSE in that case.
INT_PTR TwinbeamDeflectionDialog::OnClose(WPARAM wParam) {
    closed_ = true;
    ::EndDialog(GetHandle(), static_cast<INT_PTR>(wParam));
    return 1;
}

INT_PTR TwinbeamDeflectionDialog::OnCtlColorDlg(HDC, HWND) {
    return reinterpret_cast<INT_PTR>(GetDarkBrush());
}

// The text background and the returned brush are both white, so the characters do not stand in
// boxes of another colour. The brush is a stock object and needs no deletion.
INT_PTR TwinbeamDeflectionDialog::OnCtlColorEdit(HDC dc, HWND) {
    ::SetTextColor(dc, kDeflValueColour);
    ::SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
}

INT_PTR TwinbeamDeflectionDialog::OnCtlColorStatic(HDC dc, HWND) { return DarkStatic(dc); }

INT_PTR TwinbeamDeflectionDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_DEFL_CLOSE: close_.DrawItem(item, false); return 1;
    case IDC_DEFL_APPLY: apply_.DrawItem(item, false); return 1;
    case IDC_ALIGN_HEADER: header_.DrawItem(item, false); return 1;
    default: return frame_.DrawItem(controlId, item);
    }
}

}  // namespace klv
