/*
 * Lets an operator jog the Z axis and choose Save or Cancel in a modeless dialog, with the outcome
 * left in result_ for the owner to poll. Create shows the window, SetPositionText refreshes the
 * read-out, and Save and Cancel only change result_; the window stays until the owner calls
 * Destroy. The page window and the label font are kept as plain handles, so both must stay valid
 * while the dialog is in use. ConfirmOverwrite and ReadoutColour are free functions because the
 * rotary dialog uses them too.
 */
#include "Control/panel/system/win/PosFocusDialog.h"

#include <string>

#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kOverwriteText = 2173;
constexpr COLORREF kReadoutGreen = 0x00FF00, kReadoutBlack = 0x000000;

}  // namespace

bool ConfirmOverwrite(HWND owner, uint32_t captionId) {
    const std::wstring text = PanelText(kOverwriteText), caption = PanelText(captionId);
    return ShowMessageBox(owner, text.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// The returned brush fills the control's area while SetBkColor fills behind the characters, so
// both have to be black. BLACK_BRUSH is a stock object and needs no deletion.
INT_PTR ReadoutColour(HDC dc) {
    SetTextColor(dc, kReadoutGreen);
    SetBkColor(dc, kReadoutBlack);
    return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
}

PosFocusDialog::PosFocusDialog(HWND page, HFONT labelFont, uint32_t titleId, uint32_t captionId,
                               uint32_t promptId)
    : page_(page)
    , labelFont_(labelFont)
    , titleId_(titleId)
    , captionId_(captionId)
    , promptId_(promptId) {}

bool PosFocusDialog::Create(HWND owner) {
    const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_POS_FOCUS), owner,
                                           DialogProcedure, reinterpret_cast<LPARAM>(this));
    if (dialog == nullptr) return false;
    ShowWindow(dialog, SW_SHOW);
    return true;
}

void PosFocusDialog::Destroy() {
    // DestroyWindow works only on the thread that created the window, so this belongs to the
    // thread that called Create. The checks allow a call before Create or after the window has
    // gone.
    if (GetHandle() != nullptr && IsWindow(GetHandle())) DestroyWindow(GetHandle());
}

INT_PTR PosFocusDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    SetupHeader(header_, dialog, IDC_SYS_HEADER, titleId_);
    SetupPushButton(save_, dialog, IDC_PF_SAVE, kSaveCaption);
    SetupPushButton(cancel_, dialog, IDCANCEL, kCancelCaption);
    up_.Attach(dialog, IDC_PF_Z_UP, kJogZUp, page_);
    down_.Attach(dialog, IDC_PF_Z_DOWN, kJogZDown, page_);
    SetDlgItemTextW(dialog, IDC_PF_CAPTION, PanelText(captionId_).c_str());
    SetDlgItemTextW(dialog, IDC_PF_PROMPT, PanelText(promptId_, 256).c_str());
    // A null label font leaves these two controls with the font they already have.
    for (int id : {IDC_PF_CAPTION, IDC_PF_PROMPT})
        if (labelFont_ != nullptr)
            SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_), FALSE);
    SendDlgItemMessageW(dialog, IDC_PF_READOUT, WM_SETFONT,
                        reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), FALSE);
    frame_.Attach(dialog, header_.GetHandle());
    return 1;
}

void PosFocusDialog::SetPositionText(const wchar_t* text) {
    if (GetHandle() == nullptr) return;
    // Compared first because the owner calls this again and again; writing an equal text would
    // repaint the read-out for nothing.
    if (ChildText(GetHandle(), IDC_PF_READOUT, kFocusReadoutChars) != text)
        SetDlgItemTextW(GetHandle(), IDC_PF_READOUT, text);
}

INT_PTR PosFocusDialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDCANCEL: result_ = kCancelled; return 1;
    case IDC_PF_SAVE:
        // Answering No leaves result_ as it was, so the dialog stays up for more jogging.
        if (ConfirmOverwrite(GetHandle(), kOverwriteCaption)) result_ = kSaved;
        return 1;
    default: return 0;
    }
}

INT_PTR PosFocusDialog::OnClose(WPARAM) {
    // Closed from outside (the sheet's teardown): cancelled.
    if (result_ == kOpen) result_ = kCancelled;
    // The window is not destroyed here, since that is the owner's part; a kSaved set earlier
    // survives the close.
    return 1;
}

INT_PTR PosFocusDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

INT_PTR PosFocusDialog::OnCtlColorStatic(HDC dc, HWND window) {
    if (window == GetDlgItem(GetHandle(), IDC_PF_READOUT)) return ReadoutColour(dc);
    return DarkStatic(dc);
}

INT_PTR PosFocusDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_SYS_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_PF_SAVE: save_.DrawItem(item, false); return 1;
    case IDCANCEL: cancel_.DrawItem(item, false); return 1;
    case IDC_PF_Z_UP: up_.DrawItem(item); return 1;
    case IDC_PF_Z_DOWN: down_.DrawItem(item); return 1;
    default: return frame_.DrawItem(controlId, item);
    }
}

}  // namespace klv
