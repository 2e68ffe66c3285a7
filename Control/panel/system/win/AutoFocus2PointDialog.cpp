/*
 * Walks the user through storing two table heights, with the enabled state of the two read-outs as
 * the record of progress: the first on means step 1, only the second on means step 2, both off
 * means done. The owner calls UpdatePosition again and again, which shows the live Z in the
 * current step's read-out and opens or shuts that step's Save. A save sends its command through
 * toPage_ and then moves the enabling on. Closing just sets result_; the owner polls it and calls
 * Destroy.
 */
#include "Control/panel/system/win/AutoFocus2PointDialog.h"

#include <cwchar>
#include <string>

#include "Control/panel/settings/Units.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/PosFocusDialog.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPage.h"
#include "Control/panel/view/LengthFormat.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kTwoPointTitle = 2363, kHighCaption = 2364, kStep1Text = 2365, kLowCaption = 2366,
                   kStep2Text = 2367;
constexpr uint32_t kOffsetCaption = 2368;
constexpr uint32_t kNotLowestText = 2383, kNotLowestCaption = 2382;
constexpr uint32_t kCompleteText = 2385;
constexpr uint32_t kIncompleteText = 2387, kIncompleteCaption = 2386;
// Size in characters of both the text lookup and the formatting buffer, terminator included in the
// latter.
constexpr int kStepTextChars = 1024;

// Entry i sets up jog_[i] in OnInitDialog, so the table and that array must keep the same length.
constexpr FocusJogButtonId kAutoFocusJogButtons[4] = {{IDC_AF_STEP1_UP, kJogZUp},
                                                      {IDC_AF_STEP1_DOWN, kJogZDown},
                                                      {IDC_AF_STEP2_UP, kJogZUp},
                                                      {IDC_AF_STEP2_DOWN, kJogZDown}};

// Anything but IDYES counts as a refusal, and both callers then return without sending a command.
bool Ask(HWND owner, uint32_t textId, uint32_t captionId, UINT icon) {
    const std::wstring text = PanelText(textId), caption = PanelText(captionId);
    return ShowMessageBox(owner, text.c_str(), caption.c_str(), icon | MB_YESNO) == IDYES;
}

void Tell(HWND owner, uint32_t textId, uint32_t captionId) {
    const std::wstring text = PanelText(textId), caption = PanelText(captionId);
    ShowMessageBox(owner, text.c_str(), caption.c_str(), MB_OK);
}

}  // namespace

// The height window is worked out once here, so the text of step 1 and the check in UpdatePosition
// agree even if the lens type changes while the dialog is open.
AutoFocus2PointDialog::AutoFocus2PointDialog(HWND page, ToPage toPage, const PanelState& state,
                                             HFONT labelFont)
    : page_(page)
    , toPage_(std::move(toPage))
    , state_(state)
    , labelFont_(labelFont)
    , window_(FocusWindowOf(state.lensType.load())) {}

bool AutoFocus2PointDialog::Create(HWND owner) {
    // WM_INITDIALOG is handled before this call returns, so the controls are already set up when
    // the window is shown. The pointer to this object travels as the init parameter, so the object
    // must outlive the window.
    const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_AF_TWO_POINT),
                                           owner, DialogProcedure, reinterpret_cast<LPARAM>(this));
    if (dialog == nullptr) return false;
    ShowWindow(dialog, SW_SHOW);
    return true;
}

void AutoFocus2PointDialog::Destroy() {
    // Does nothing without a live window, so a second call or one after a failed Create is
    // harmless.
    if (GetHandle() != nullptr && IsWindow(GetHandle())) DestroyWindow(GetHandle());
}

INT_PTR AutoFocus2PointDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    SetupHeader(header_, dialog, IDC_SYS_HEADER, kTwoPointTitle);
    SetupPushButton(save1_, dialog, IDC_AF_STEP1_SAVE, kSaveCaption);
    SetupPushButton(save2_, dialog, IDC_AF_STEP2_SAVE, kSaveCaption);
    SetupPushButton(offset_, dialog, IDC_AF_OFFSET, kOffsetCaption);
    SetupPushButton(close_, dialog, IDCANCEL, kCloseCaption);
    for (int i = 0; i < 4; ++i)
        jog_[i].Attach(dialog, kAutoFocusJogButtons[i].id, kAutoFocusJogButtons[i].axis, page_);
    SetDlgItemTextW(dialog, IDC_AF_STEP1_CAPTION, PanelText(kHighCaption).c_str());
    SetDlgItemTextW(dialog, IDC_AF_STEP2_CAPTION, PanelText(kLowCaption).c_str());
    // Both strings stay in named locals because the formatting below reads their buffers. For lens
    // type 6 in inches, -1500 and -1600 become -1.50" and -1.60". The units are read once, as the
    // dialog opens.
    const std::u16string high = FormatFocusHeight(window_.high, IsMetric());
    const std::u16string low = FormatFocusHeight(window_.low, IsMetric());
    const std::wstring format = PanelText(kStep1Text, kStepTextChars);
    wchar_t step1[kStepTextChars] = {};
    // The text from the table must take two wide strings, high before low. _snwprintf writes no
    // terminator when it cuts the text short, so one character is held back and the zeroed buffer
    // supplies it.
    _snwprintf(step1, kStepTextChars - 1, format.c_str(), reinterpret_cast<const wchar_t*>(high.c_str()),
               reinterpret_cast<const wchar_t*>(low.c_str()));
    SetDlgItemTextW(dialog, IDC_AF_STEP1_TEXT, step1);
    SetDlgItemTextW(dialog, IDC_AF_STEP2_TEXT, PanelText(kStep2Text, kStepTextChars).c_str());
    for (int id : {IDC_AF_STEP1_CAPTION, IDC_AF_STEP1_TEXT, IDC_AF_STEP2_CAPTION, IDC_AF_STEP2_TEXT})
        if (labelFont_ != nullptr)
            SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_), FALSE);
    // A stock font belongs to the system and needs no deleting.
    const HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    for (int id : {IDC_AF_STEP1_READOUT, IDC_AF_STEP2_READOUT})
        SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(system), FALSE);
    // Step 1 starts without its Save, which waits for the first UpdatePosition that finds Z inside
    // the window. Offset is left on, as it may be used before step 1.
    Enable({IDC_AF_STEP1_SAVE, IDC_AF_STEP2_CAPTION, IDC_AF_STEP2_READOUT, IDC_AF_STEP2_TEXT, IDC_AF_STEP2_UP,
            IDC_AF_STEP2_DOWN, IDC_AF_STEP2_SAVE},
           false);
    frame_.Attach(dialog, header_.GetHandle());
    return 1;
}

void AutoFocus2PointDialog::Enable(std::initializer_list<int> ids, bool on) {
    for (int id : ids) EnableWindow(Item(id), on);
}

// The text is for display alone; the Save buttons follow the position and sensor flags read from
// state_. Once both steps are done no read-out is enabled, so the text goes nowhere.
void AutoFocus2PointDialog::UpdatePosition(const wchar_t* text) {
    const int readout = Enabled(IDC_AF_STEP1_READOUT)   ? IDC_AF_STEP1_READOUT
                        : Enabled(IDC_AF_STEP2_READOUT) ? IDC_AF_STEP2_READOUT
                                                        : 0;
    // Compared first, so that an unmoved table doesn't rewrite the control on every poll.
    if (readout != 0 && ChildText(GetHandle(), readout, kFocusReadoutChars) != text)
        SetDlgItemTextW(GetHandle(), readout, text);
    const int32_t z = state_.positionZ.load();
    // Both ends belong to the window: with -1600 to -1500, a Z of -1600 passes and -1601 does not.
    const bool inWindow = z >= window_.low && z <= window_.high;
    const bool onLowerSensor = (state_.sensorFlags.load() & kSensorZLower) != 0;
    // Tied to the read-out so that a finished step's Save stays off even while Z is still in the
    // window.
    const bool save1 = inWindow && Enabled(IDC_AF_STEP1_READOUT);
    const bool save2 = onLowerSensor && Enabled(IDC_AF_STEP2_READOUT);
    if (Enabled(IDC_AF_STEP1_SAVE) != save1) EnableWindow(Item(IDC_AF_STEP1_SAVE), save1);
    if (Enabled(IDC_AF_STEP2_SAVE) != save2) EnableWindow(Item(IDC_AF_STEP2_SAVE), save2);
}

void AutoFocus2PointDialog::SaveStep1() {
    if (!Ask(GetHandle(), 2173, kOverwriteCaption, MB_ICONQUESTION)) return;
    toPage_(kMsgPageSignal, kCmdAfZ1, 0);
    Enable({IDC_AF_STEP1_UP, IDC_AF_STEP1_DOWN, IDC_AF_STEP1_SAVE, IDC_AF_STEP1_CAPTION, IDC_AF_STEP1_READOUT,
            IDC_AF_STEP1_TEXT, IDC_AF_OFFSET},
           false);
    // Step 2's Save is left out on purpose: UpdatePosition enables it once the lower sensor is on.
    Enable(
        {IDC_AF_STEP2_UP, IDC_AF_STEP2_DOWN, IDC_AF_STEP2_CAPTION, IDC_AF_STEP2_READOUT, IDC_AF_STEP2_TEXT},
        true);
}

void AutoFocus2PointDialog::SaveStep2() {
    // The sensor may have let go since the button was enabled.
    if ((state_.sensorFlags.load() & kSensorZLower) == 0 &&
        !Ask(GetHandle(), kNotLowestText, kNotLowestCaption, MB_ICONWARNING))
        return;
    toPage_(kMsgPageSignal, kCmdAfZ2, 0);
    // Both read-outs are now off, which is how Close knows the calibration is complete.
    Enable({IDC_AF_STEP2_UP, IDC_AF_STEP2_DOWN, IDC_AF_STEP2_SAVE, IDC_AF_STEP2_CAPTION, IDC_AF_STEP2_READOUT,
            IDC_AF_STEP2_TEXT},
           false);
    Enable({IDC_AF_OFFSET, IDCANCEL}, true);
    Tell(GetHandle(), kCompleteText, kTwoPointCompleteCaption);
}

// Runs the position teach to its end before returning. The owner's loop stands still meanwhile, so
// this one pumps messages and feeds the live Z itself. This dialog is disabled throughout, which
// keeps the user from closing it or starting a second teach.
void AutoFocus2PointDialog::Offset() {
    EnableWindow(GetHandle(), FALSE);
    PosFocusDialog teach(page_, labelFont_, kAfHeightTitle, kZCaption, kAfHeightPrompt);
    if (teach.Create(GetHandle())) {
        while (teach.Result() == PosFocusDialog::kOpen) {
            PumpMessages(teach.GetHandle());
            char16_t text[64] = {};
            FormatLength(state_.positionZ.load(), text, 64);
            teach.SetPositionText(reinterpret_cast<const wchar_t*>(text));
            Sleep(kTeachPollMs);
        }
        // A teach that ends any other way sends no command.
        if (teach.Result() == PosFocusDialog::kSaved) toPage_(kMsgPageSignal, kCmdAfCal, 0);
        teach.Destroy();
    }
    // Reached after a failed Create too, so the dialog never stays locked.
    EnableWindow(GetHandle(), TRUE);
}

void AutoFocus2PointDialog::Close() {
    // Step 1 is stored and step 2 is not. Before step 1 the first read-out is still on, and after
    // step 2 both are off, so neither case shows the box.
    if (!Enabled(IDC_AF_STEP1_READOUT) && Enabled(IDC_AF_STEP2_READOUT))
        Tell(GetHandle(), kIncompleteText, kIncompleteCaption);
    // Set after the box is answered, so the owner doesn't destroy the dialog beneath it.
    result_ = kClosed;
}

INT_PTR AutoFocus2PointDialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDC_AF_STEP1_SAVE:
        // Checked here because a WM_COMMAND can be sent straight to the dialog, whatever the state
        // of the button; the same holds for the cases below.
        if (Enabled(IDC_AF_STEP1_SAVE)) SaveStep1();
        return 1;
    case IDC_AF_STEP2_SAVE:
        if (Enabled(IDC_AF_STEP2_SAVE)) SaveStep2();
        return 1;
    case IDC_AF_OFFSET:
        if (Enabled(IDC_AF_OFFSET)) Offset();
        return 1;
    case IDCANCEL:
        if (Enabled(IDCANCEL)) Close();
        return 1;
    default: return 0;
    }
}

INT_PTR AutoFocus2PointDialog::OnClose(WPARAM) {
    // Closed from outside (the sheet's teardown): ended without a word.
    result_ = kClosed;
    return 1;
}

INT_PTR AutoFocus2PointDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

INT_PTR AutoFocus2PointDialog::OnCtlColorStatic(HDC dc, HWND window) {
    // The message names the control by its window, not its id, hence the comparison of handles.
    if (window == Item(IDC_AF_STEP1_READOUT) || window == Item(IDC_AF_STEP2_READOUT))
        return ReadoutColour(dc);
    return DarkStatic(dc);
}

INT_PTR AutoFocus2PointDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_SYS_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_AF_STEP1_SAVE: save1_.DrawItem(item, false); return 1;
    case IDC_AF_STEP2_SAVE: save2_.DrawItem(item, false); return 1;
    case IDC_AF_OFFSET: offset_.DrawItem(item, false); return 1;
    case IDCANCEL: close_.DrawItem(item, false); return 1;
    default: break;
    }
    // The jog buttons carry their own ids, so they are searched for; whatever is still unmatched
    // goes to the frame.
    for (FocusJogButton& button : jog_)
        if (button.Id() == static_cast<int>(controlId)) {
            button.DrawItem(item);
            return 1;
        }
    return frame_.DrawItem(controlId, item);
}

}  // namespace klv
