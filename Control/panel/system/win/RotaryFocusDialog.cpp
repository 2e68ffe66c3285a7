/*
 * Drives the head and the table from six jog buttons and asks the page to store the Y offset and
 * the Z point. Run blocks in a modal loop; OnInitDialog starts a 200 ms timer whose Refresh copies
 * the positions from the shared state_ to the read-outs. Requests leave through toPage_, which
 * must hold a target, since calling an empty std::function throws. The kCmdFreezeAxis sent on
 * opening is paired with the kCmdLimitZAxis in OnClose, so the dialog has to end through WM_CLOSE
 * and not by a direct EndDialog elsewhere.
 */
#include "Control/panel/system/win/RotaryFocusDialog.h"

#include <string>

#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/PosFocusDialog.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPage.h"
#include "Control/panel/view/LengthFormat.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kRotaryTitle = 2274;  // "Rotary Calibration"
constexpr uint32_t kYCaption = 2169, kYPrompt = 2170, kZPrompt = 2279;
constexpr uint32_t kSaveYCaption = 2275, kSaveZCaption = 2276;
constexpr UINT_PTR kReadoutTimer = 4;
constexpr UINT kReadoutMs = 200;
constexpr int32_t kRotaryTable = 1;
constexpr WPARAM kPushTableValue = 11;  // take the rotary table value again from the engraver
constexpr int kPromptChars = 1024;

// Each row ties a button's control id to the axis it moves. The member jog_ has six elements and
// the loop in OnInitDialog counts to 6, so a further button needs all three places changed.
constexpr FocusJogButtonId kRotaryJogButtons[6] = {{IDC_RF_NORTH, kJogNorth}, {IDC_RF_SOUTH, kJogSouth},
                                                   {IDC_RF_LEFT, kJogLeft},   {IDC_RF_RIGHT, kJogRight},
                                                   {IDC_RF_Z_UP, kJogZUp},    {IDC_RF_Z_DOWN, kJogZDown}};

// Skips equal texts, since the timer comes here five times a second for each read-out and a
// rewrite would repaint the control.
void SetIfDiffers(HWND dialog, int id, const wchar_t* text) {
    if (ChildText(dialog, id, kFocusReadoutChars) != text) SetDlgItemTextW(dialog, id, text);
}

}  // namespace

RotaryFocusDialog::RotaryFocusDialog(HWND page, ToPage toPage, const PanelState& state)
    : page_(page)
    , toPage_(std::move(toPage))
    , state_(state) {}

INT_PTR RotaryFocusDialog::Run(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ROTARY_FOCUS), owner,
                           DialogProcedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR RotaryFocusDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    SetupHeader(header_, dialog, IDC_SYS_HEADER, kRotaryTitle);
    SetupPushButton(ySave_, dialog, IDC_RF_Y_SAVE, kSaveCaption);
    SetupPushButton(zSave_, dialog, IDC_RF_Z_SAVE, kSaveCaption);
    SetupPushButton(close_, dialog, IDCANCEL, kCloseCaption);
    for (int i = 0; i < 6; ++i)
        jog_[i].Attach(dialog, kRotaryJogButtons[i].id, kRotaryJogButtons[i].axis, page_);
    const HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SetDlgItemTextW(dialog, IDC_RF_Y_CAPTION, PanelText(kYCaption).c_str());
    SetDlgItemTextW(dialog, IDC_RF_Z_CAPTION, PanelText(kZCaption).c_str());
    SetDlgItemTextW(dialog, IDC_RF_Y_PROMPT, PanelText(kYPrompt, kPromptChars).c_str());
    SetDlgItemTextW(dialog, IDC_RF_Z_PROMPT, PanelText(kZPrompt, kPromptChars).c_str());
    for (int id : {IDC_RF_Y_CAPTION, IDC_RF_Z_CAPTION, IDC_RF_Y_READOUT, IDC_RF_Z_READOUT})
        SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(system), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_RF_Z_SAVE), state_.tableKind.load() == kRotaryTable);
    frame_.Attach(dialog, header_.GetHandle());
    // Fills the read-outs now and not only at the first timer tick 200 ms later.
    Refresh();
    SetTimer(dialog, kReadoutTimer, kReadoutMs, nullptr);
    toPage_(kMsgPageSignal, kCmdFreezeAxis, 0);
    return 1;
}

void RotaryFocusDialog::Refresh() {
    const HWND dialog = GetHandle();
    char16_t text[64] = {};
    FormatLength(state_.positionY.load(), text, 64);
    SetIfDiffers(dialog, IDC_RF_Y_READOUT, reinterpret_cast<const wchar_t*>(text));
    FormatLength(state_.positionZ.load(), text, 64);
    SetIfDiffers(dialog, IDC_RF_Z_READOUT, reinterpret_cast<const wchar_t*>(text));
    const HWND zSave = GetDlgItem(dialog, IDC_RF_Z_SAVE);
    // zSaved_ keeps the Z save button off after a save; without it the next tick would enable the
    // button again, as the table is still the rotary one. The table kind is read on each tick, so
    // the button also follows a change of table while the dialog is open.
    const bool on = state_.tableKind.load() == kRotaryTable && !zSaved_;
    // IsWindowEnabled returns a BOOL in which any nonzero value means true, so it is made a bool
    // before the comparison. EnableWindow is then called only on a change.
    if ((IsWindowEnabled(zSave) != FALSE) != on) EnableWindow(zSave, on);
}

INT_PTR RotaryFocusDialog::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam != kReadoutTimer) return 0;
    Refresh();
    return 1;
}

INT_PTR RotaryFocusDialog::OnCommand(WPARAM wParam, LPARAM) {
    const HWND dialog = GetHandle();
    switch (LOWORD(wParam)) {
    case IDOK: PostMessageW(dialog, WM_CLOSE, IDOK, 0); return 1;
    case IDCANCEL: PostMessageW(dialog, WM_CLOSE, IDCANCEL, 0); return 1;
    case IDC_RF_Y_SAVE:
        if (ConfirmOverwrite(dialog, kSaveYCaption)) {
            toPage_(kMsgPageSignal, kCmdRotaryOffset, 0);
            // Refresh leaves this button alone, so disabling it once is enough and no flag like
            // zSaved_ is needed.
            EnableWindow(GetDlgItem(dialog, IDC_RF_Y_SAVE), FALSE);
            // Comes after the offset request, so that the table value is asked for again only once
            // the request that changes it has gone out.
            toPage_(kMsgPagePush, kPushTableValue, 0);
        }
        return 1;
    case IDC_RF_Z_SAVE:
        if (ConfirmOverwrite(dialog, kSaveZCaption)) {
            toPage_(kMsgPageSignal, kCmdLensCal, 0);
            EnableWindow(GetDlgItem(dialog, IDC_RF_Z_SAVE), FALSE);
            zSaved_ = true;
        }
        return 1;
    default: return 0;
    }
}

INT_PTR RotaryFocusDialog::OnClose(WPARAM wParam) {
    // The head goes to the field's right edge at Y 0.
    toPage_(kMsgPageGotoXY, static_cast<WPARAM>(state_.fieldWidthMils.load()), 0);
    KillTimer(GetHandle(), kReadoutTimer);
    toPage_(kMsgPageSignal, kCmdLimitZAxis, 0);
    EndDialog(GetHandle(), wParam == IDOK ? IDOK : IDCANCEL);
    return 1;
}

INT_PTR RotaryFocusDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

INT_PTR RotaryFocusDialog::OnCtlColorStatic(HDC dc, HWND window) {
    if (window == GetDlgItem(GetHandle(), IDC_RF_Y_READOUT) ||
        window == GetDlgItem(GetHandle(), IDC_RF_Z_READOUT))
        return ReadoutColour(dc);
    return DarkStatic(dc);
}

INT_PTR RotaryFocusDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_SYS_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_RF_Y_SAVE: ySave_.DrawItem(item, false); return 1;
    case IDC_RF_Z_SAVE: zSave_.DrawItem(item, false); return 1;
    case IDCANCEL: close_.DrawItem(item, false); return 1;
    default: break;
    }
    // The jog buttons are matched by their Id(), so they need no cases above; an id found in
    // neither place goes to the frame.
    for (FocusJogButton& button : jog_)
        if (button.Id() == static_cast<int>(controlId)) {
            button.DrawItem(item);
            return 1;
        }
    return frame_.DrawItem(controlId, item);
}

}  // namespace klv
