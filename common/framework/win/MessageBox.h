#pragma once
// The system's message box: an owner-drawn dialog in the house look (dark
// background, header bar with the caption, bitmap buttons, red and grey frame
// lines, rounded top corners) that fits itself to its text. It falls back to
// the system's MessageBoxW with the same arguments whenever the dialog cannot
// be shown.
//
// Contract on the template: the dialog is the program's message box template
// (FrameworkBuild: 912 in the control panel, 136 in the settings library,
// 102 in the install helper), looked up in the module that holds it (the
// build's resource module), never in the owner window's module. Its button
// captions are the build's OK/Cancel/Yes/No strings.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"
#include "common/framework/win/TextLabel.h"

// The system's macros would rename the class and its drawing slot; the
// framework calls MessageBoxW and DrawTextW by their full names.
#undef MessageBox
#undef DrawText

namespace klv {

class MessageBox : public Dlg {
public:
    // Runs the dialog modally; its button id, or MessageBoxW's result when
    // the dialog could not be shown.
    int Show(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
    // The first button's caption as a string id in place of the type's
    // (the automation port's box names the action it confirms); 0: the type's.
    void SetFirstButtonCaption(uint32_t stringId) { firstCaption_ = stringId; }

    const wchar_t* Text() const { return text_; }
    const wchar_t* CaptionText() const { return caption_; }

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void Arrange();
    void DrawText(const DRAWITEMSTRUCT* item) const;

    StretchButton header_;
    OwnerDrawButton first_;
    OwnerDrawButton second_;
    TextLabel label_;
    HWND panel_ = nullptr;
    HWND icon_ = nullptr;
    DialogFrame frame_;
    const wchar_t* text_ = L"";
    const wchar_t* caption_ = L"";
    UINT type_ = MB_OK;
    uint32_t firstCaption_ = 0;
};

// The message box call of the control panel and the settings library: IDOK,
// IDCANCEL, IDYES or IDNO, or the system box's result.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// Shows an error box (MB_ICONERROR) on a thread of its own and returns at
// once; nothing when *busy is nonzero. Owner, text and caption are copied
// before the thread starts, so the caller may free them at once. The new
// thread sets *busy to 1 while the box is shown and back to 0; busy must live
// as long as that thread.
void ShowErrorBoxAsync(HWND owner, const wchar_t* text, const wchar_t* caption, int* busy);

}  // namespace klv
