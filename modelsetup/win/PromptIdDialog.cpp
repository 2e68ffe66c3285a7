/*
 * Runs the model dialog and turns its check boxes into the mask that becomes the result.
 * RunPromptIdDialog hands the object to the dialog procedure; initialisation attaches the drawn
 * controls and presets the boxes, and the drawing handlers paint them. Both buttons go through
 * WM_CLOSE, so OnClose alone decides whether the mask is stored and the dialog ends.
 */
#include "modelsetup/win/PromptIdDialog.h"

#include "common/framework/win/SharedBrushes.h"
#include "modelsetup/InstallRules.h"
#include "modelsetup/win/InstallRegistry.h"
#include "modelsetup/win/ModelSetupIds.h"

namespace klv::install {
namespace {

// WM_CLOSE's wParam says which button closed the dialog.
constexpr WPARAM kCloseByOk = 1;
constexpr WPARAM kCloseByCancel = 2;
constexpr ButtonBitmaps kButtonBitmaps = {IDB_INSTALL_BUTTON_NORMAL, IDB_INSTALL_BUTTON_PRESSED,
                                          IDB_INSTALL_BUTTON_HOVER, IDB_INSTALL_BUTTON_NORMAL,
                                          IDB_INSTALL_BUTTON_DISABLED};

}  // namespace

INT_PTR PromptIdDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    header_.Attach(dialog, IDC_PROMPT_HEADER);
    // One set of three pictures serves all four states, so the header looks the same whether
    // pressed, hovered over or disabled.
    for (auto set : {&StretchButton::SetNormalParts, &StretchButton::SetPressedParts,
                     &StretchButton::SetHoverParts, &StretchButton::SetDisabledParts})
        (header_.*set)(IDB_INSTALL_HEADER_LEFT, IDB_INSTALL_HEADER_RIGHT, IDB_INSTALL_HEADER_MIDDLE, 0);
    header_.SetCaption(IDS_SELECT_MODEL, nullptr);
    ok_.Attach(dialog, IDOK);
    ok_.SetBitmaps(kButtonBitmaps);
    ok_.SetCaption(IDS_INSTALL_OK, nullptr);
    ok_.SizeToBitmap();
    cancel_.Attach(dialog, IDCANCEL);
    cancel_.SetBitmaps(kButtonBitmaps);
    cancel_.SetCaption(IDS_INSTALL_CANCEL, nullptr);
    cancel_.SizeToBitmap();
    const uint32_t stored = ReadInstallModels();
    for (size_t i = 0; i < kModelCount; ++i)
        CheckDlgButton(dialog, kModelBoxIds[i], BoxCheckedBy(stored, i) ? BST_CHECKED : BST_UNCHECKED);
    // Needs the header's handle, so it comes after header_.Attach.
    frame_.Attach(dialog, header_.GetHandle());
    return 1;
}

INT_PTR PromptIdDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL) return 0;
    PostMessageW(GetHandle(), WM_CLOSE, id == IDOK ? kCloseByOk : kCloseByCancel, 0);
    return 1;
}

INT_PTR PromptIdDialog::OnClose(WPARAM wParam) {
    const HWND dialog = GetHandle();
    // Testing for OK alone sends a system close, which does not carry that code, down the cancel
    // path.
    if (wParam != kCloseByOk) {
        EndDialog(dialog, kExitCancelled);
        return 1;
    }
    bool checked[kModelCount] = {};
    for (size_t i = 0; i < kModelCount; ++i)
        checked[i] = IsDlgButtonChecked(dialog, kModelBoxIds[i]) == BST_CHECKED;
    const uint32_t mask = MaskFromChecks(checked);
    // An empty mask is 0, the cancel result, so ending the dialog with it would look like a
    // cancel.
    if (mask == 0) return 1;  // nothing chosen: the dialog stays
    WriteInstallModels(mask);
    EndDialog(dialog, static_cast<INT_PTR>(mask));
    return 1;
}

INT_PTR PromptIdDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

INT_PTR PromptIdDialog::OnCtlColorStatic(HDC dc, HWND) {
    // Text is drawn with its own background colour, which has to match the brush or it would stand
    // out as a box.
    SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR PromptIdDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId == IDC_PROMPT_HEADER) {
        header_.DrawItem(item, false);
    } else if (controlId == IDOK) {
        ok_.DrawItem(item, false);
    } else if (controlId == IDCANCEL) {
        cancel_.DrawItem(item, false);
    } else {
        return frame_.DrawItem(controlId, item);
    }
    return 1;
}

INT_PTR RunPromptIdDialog(HINSTANCE module, HWND owner) {
    // The dialog is given this object's address; it can live on the stack because DialogBoxParamW
    // returns only after the dialog has ended.
    PromptIdDialog dialog;
    return DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_PROMPT_ID), owner, &DialogProcedure,
                           reinterpret_cast<LPARAM>(&dialog));
}

}  // namespace klv::install
