/*
 * Lets an operator check the engraver's aim: nine target points on a drawing of the field can be
 * edited, the head sent to them, the pointer switched and a timed burst fired. Requests leave
 * through machine_.SendToPanel, while arrival is found by polling the machine's head position and
 * state. Edits go into values_ and set changed_, and the destructor saves them. An action disables
 * the buttons that would disturb it, and a timer or a message from the deflection dialog's thread
 * brings them back. firing_ decides whether the Exit button cancels a burst or parks the head and
 * closes the dialog.
 */
#include "Control/panel/align/win/AlignmentDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "Control/panel/AppMessages.h"
#include "Control/panel/align/win/AlignmentIds.h"
#include "Control/panel/align/win/DeflectionDialog.h"
#include "Control/panel/preview/win/Ruler.h"
#include "Control/panel/system/win/DialogParts.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

using align::kTargetCount;

// Position in these tables is the target's index, the same as in values_.targets, so the order of
// the ids matters.
constexpr int kAlignXEdits[kTargetCount] = {IDC_ALIGN_X0, IDC_ALIGN_X1, IDC_ALIGN_X2,
                                            IDC_ALIGN_X3, IDC_ALIGN_X4, IDC_ALIGN_X5,
                                            IDC_ALIGN_X6, IDC_ALIGN_X7, IDC_ALIGN_X8};
constexpr int kAlignYEdits[kTargetCount] = {IDC_ALIGN_Y0, IDC_ALIGN_Y1, IDC_ALIGN_Y2,
                                            IDC_ALIGN_Y3, IDC_ALIGN_Y4, IDC_ALIGN_Y5,
                                            IDC_ALIGN_Y6, IDC_ALIGN_Y7, IDC_ALIGN_Y8};
constexpr int kAlignXLabels[kTargetCount] = {IDC_ALIGN_XL0, IDC_ALIGN_XL1, IDC_ALIGN_XL2,
                                             IDC_ALIGN_XL3, IDC_ALIGN_XL4, IDC_ALIGN_XL5,
                                             IDC_ALIGN_XL6, IDC_ALIGN_XL7, IDC_ALIGN_XL8};
// Y label and Move ids are computed, not listed, so the nine ids of both groups must stay
// consecutive: target 4's Move button is IDC_ALIGN_MOVE0 + 4.
constexpr int AlignYLabel(size_t i) { return IDC_ALIGN_YL0 + static_cast<int>(i); }
constexpr int AlignMoveId(size_t i) { return IDC_ALIGN_MOVE0 + static_cast<int>(i); }

// Captions.
constexpr uint32_t kAlignTitleText = 2135, kAlignNotInitialisedText = 2142, kAlignDefaultsText = 2137,
                   kAlignDefaultsQuestion = 2145;
constexpr uint32_t kAlignActivateText = 2140, kAlignPointerOnText = 2141, kAlignPointerOffText = 2143,
                   kAlignMoveText = 2144;
constexpr uint32_t kAlignExitText = 2139, kAlignCancelText = 2047, kAlignTwinbeamText = 2300;
constexpr uint32_t kAlignPowerText = 2083, kAlignSecondsText = 2138, kAlignFreqText = 2149,
                   kAlignLaserText = 2150, kAlignKhzText = 2151;
constexpr uint32_t kAlignLaserNames[3] = {2152, 2084, 2085};  // both, top, bottom

// Waits and periods (milliseconds).
constexpr DWORD kAlignPointerSettleMs = 100;
constexpr DWORD kAlignOpeningPointerWaitMs = 500;
constexpr UINT kAlignButtonsBackAfterPointerMs = 500;
// Counted from the end of MoveTo's wait, not from the press.
constexpr UINT kAlignButtonsBackAfterMoveMs = 1000;
constexpr UINT kAlignActivateBackMs = 1000;
// Sets how soon a cancelled burst gives the buttons back, as well as how often the countdown is
// read.
constexpr UINT kAlignCountdownPollMs = 100;
constexpr DWORD kAlignMovePollMs = 100;
constexpr DWORD kAlignMoveWaitMs = 5000;
constexpr DWORD kAlignStopSettleMs = 10;
constexpr DWORD kAlignExitPauseMs = 500;
// How long the dialog's end waits for the deflection dialog to close: 5 s.
constexpr int kAlignDeflectionCloseTries = 250;
constexpr DWORD kAlignDeflectionClosePollMs = 20;
// The machine state while the head moves.
constexpr int32_t kAlignMachineMoving = 4;
// The deflection dialog's thread tells the dialog it has ended.
constexpr UINT kAlignMsgDeflectionEnded = WM_APP + 1;

// The spinners keep a middle position and report only the direction.
constexpr int kAlignSpinLow = 0, kAlignSpinHigh = 100, kAlignSpinMiddle = 50;

// Layout: the window against the work area, the ruler band, the target grid.
constexpr int kAlignWorkAreaMargin = 40;
// Taken from the left and the top of the field control, before the field's aspect is fitted into
// the rest.
constexpr int kAlignRulerBand = 30;
// Thousandths of the plot's width, so 140 lies 112 pixels into a plot 800 wide. The rows work the
// same way on its height.
constexpr int kAlignColumnsPerMille[3] = {140, 500, 860};
constexpr int kAlignRowsPerMille[3] = {100, 500, 900};
constexpr int kAlignPerMille = 1000;
constexpr int kAlignEditLabelGap = 1, kAlignLabelEditGap = 4, kAlignMoveGap = 1;
constexpr int kAlignEditChars = 64;

// FitToWorkArea measures these controls as one group and moves them together. A control added to
// the bottom row but not listed here would stay at its template position when the dialog grows.
const int kAlignBottomRow[] = {IDC_ALIGN_POWER_LABEL, IDC_ALIGN_POWER,   IDC_ALIGN_POWER_SPIN,
                               IDC_ALIGN_TIME_LABEL,  IDC_ALIGN_TIME,    IDC_ALIGN_TIME_SPIN,
                               IDC_ALIGN_FREQ_LABEL,  IDC_ALIGN_FREQ,    IDC_ALIGN_FREQ_SPIN,
                               IDC_ALIGN_LASER_LABEL, IDC_ALIGN_LASER,   IDC_ALIGN_LASER_SPIN,
                               IDC_ALIGN_DEFAULTS,    IDC_ALIGN_POINTER, IDC_ALIGN_ACTIVATE,
                               IDC_ALIGN_TWINBEAM,    IDC_ALIGN_EXIT};

// The screen rectangle is mapped as two points into the dialog's client coordinates, the ones
// MoveWindow expects for a child.
RECT AlignChildRect(HWND dialog, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The buffer holds 63 characters and the terminator, so longer text is cut. An empty edit gives an
// empty string.
std::wstring AlignEditText(HWND edit) {
    wchar_t text[kAlignEditChars] = {};
    ::GetWindowTextW(edit, text, kAlignEditChars);
    return text;
}

// Both character types are 16 bits wide on Windows, so this only changes the pointer's type. The
// pointer lives no longer than the string: a temporary passed here lasts until the end of the
// calling statement.
const wchar_t* AlignWide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
const char16_t* AlignNarrow16(const std::wstring& text) {
    return reinterpret_cast<const char16_t*>(text.c_str());
}

}  // namespace

// The field's real size is used when OnInitDialog loads the stored values. Until then the targets
// are those of the initial field size.
AlignmentDialog::AlignmentDialog(AlignmentMachine& machine, const AlignmentSetup& setup)
    : machine_(machine)
    , setup_(setup) {
    align::OpeningTargets(align::kInitialFieldWidthMils, align::kInitialFieldHeightMils, values_.targets);
}

// The deflection thread works with this object's members, so it has to end before they are
// destroyed. Closing its dialog first keeps Join from waiting for the user to do it.
AlignmentDialog::~AlignmentDialog() {
    CloseDeflectionDialog();
    deflection_.Join();
    // Edits reach the store here and nowhere else in the dialog. Without a change nothing is
    // written.
    if (changed_) align::SaveAlignment(setup_.fieldWidth, setup_.fieldHeight, values_);
}

// Modal: returns after OnClose has ended the dialog, with the value kept in closedWith_. The
// object's address travels as the init parameter, so it must stay in place while the window
// exists.
INT_PTR AlignmentDialog::Run(HWND owner) {
    return ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_ALIGNMENT), owner,
                             &DialogProcedure, reinterpret_cast<LPARAM>(this));
}

// Modeless: returns the window at once, and the caller's message loop has to drive it.
HWND AlignmentDialog::Create(HWND owner) {
    return ::CreateDialogParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_ALIGNMENT), owner,
                                &DialogProcedure, reinterpret_cast<LPARAM>(this));
}

// A control already in the wanted state is left alone, which spares it a needless repaint. A
// missing control is ignored.
void AlignmentDialog::Enable(int id, bool on) const {
    const HWND item = Item(id);
    if (item != nullptr && (::IsWindowEnabled(item) != FALSE) != on) ::EnableWindow(item, on ? TRUE : FALSE);
}

void AlignmentDialog::EnableMoves(bool on) const {
    for (size_t i = 0; i < kTargetCount; ++i) Enable(AlignMoveId(i), on);
}

// Used wherever the buttons come back, so that a machine without the module never gets this one
// enabled along with the others.
void AlignmentDialog::EnableTwinbeamByModule() const { Enable(IDC_ALIGN_TWINBEAM, setup_.twinbeam); }

void AlignmentDialog::Caption(OwnerDrawButton& button, uint32_t textId) {
    CaptionText(button, PanelText(textId).c_str());
}

// The buttons are owner-drawn, so the new text shows only after a repaint.
void AlignmentDialog::CaptionText(OwnerDrawButton& button, const wchar_t* text) {
    button.SetCaptionText(text);
    button.Invalidate(nullptr, TRUE);
}

void AlignmentDialog::ShowTarget(size_t i) {
    ::SetWindowTextW(Item(kAlignXEdits[i]),
                     AlignWide(align::FormatAlignLength(values_.targets[i].x, setup_.metric)));
    ::SetWindowTextW(Item(kAlignYEdits[i]),
                     AlignWide(align::FormatAlignLength(values_.targets[i].y, setup_.metric)));
}

// Writes the stored values, not the typed ones, so text that was refused disappears here. A laser
// value above 2 shows the first name instead of reading past the table.
void AlignmentDialog::ShowValues() {
    for (size_t i = 0; i < kTargetCount; ++i) ShowTarget(i);
    const align::FiringSettings& f = values_.firing;
    const std::wstring khz = PanelText(kAlignKhzText);
    ::SetWindowTextW(Item(IDC_ALIGN_POWER), AlignWide(align::FormatPower(f.power)));
    ::SetWindowTextW(Item(IDC_ALIGN_TIME), AlignWide(align::FormatTenthSecs(f.tenthSecs)));
    ::SetWindowTextW(Item(IDC_ALIGN_FREQ), AlignWide(align::FormatFreq(f.freqKhz, AlignNarrow16(khz))));
    ::SetWindowTextW(Item(IDC_ALIGN_LASER), PanelText(kAlignLaserNames[f.laser <= 2 ? f.laser : 0]).c_str());
}

// The id picks one reader, and changed_ is set only if that reader took the text. Other ids change
// nothing.
void AlignmentDialog::ReadValue(int editId) {
    const std::wstring text = AlignEditText(Item(editId));
    align::FiringSettings& f = values_.firing;
    bool taken = false;
    if (editId == IDC_ALIGN_POWER) taken = align::ReadPower(AlignNarrow16(text), f.power);
    if (editId == IDC_ALIGN_TIME) taken = align::ReadTenthSecs(AlignNarrow16(text), f.tenthSecs);
    if (editId == IDC_ALIGN_FREQ) taken = align::ReadFreq(AlignNarrow16(text), f.freqKhz);
    if (taken) changed_ = true;
}

// The edit is read before the step, so that a number typed but not yet committed counts: with 20
// stored and an acceptable 30 typed, the arrow steps from 30. The laser is chosen by its spinner
// alone and has no text to read.
void AlignmentDialog::Spin(int spinnerId, int direction) {
    align::FiringSettings& f = values_.firing;
    switch (spinnerId) {
    case IDC_ALIGN_POWER_SPIN:
        ReadValue(IDC_ALIGN_POWER);
        if (align::StepPower(f.power, direction)) changed_ = true;
        break;
    case IDC_ALIGN_TIME_SPIN:
        ReadValue(IDC_ALIGN_TIME);
        if (align::StepTenthSecs(f.tenthSecs, direction)) changed_ = true;
        break;
    case IDC_ALIGN_FREQ_SPIN:
        ReadValue(IDC_ALIGN_FREQ);
        if (align::StepFreq(f.freqKhz, direction)) changed_ = true;
        break;
    case IDC_ALIGN_LASER_SPIN:
        align::StepLaser(f.laser, direction);
        changed_ = true;
        break;
    default: return;
    }
    ShowValues();
}

INT_PTR AlignmentDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    // Without a field size there is nothing to scale the targets to. The dialog reports it and
    // posts its own close with result 0. initialised_ is not set and no stored values are loaded
    // on this path.
    if (setup_.fieldWidth == 0 || setup_.fieldHeight == 0) {
        const std::wstring text = PanelText(kAlignNotInitialisedText), caption = PanelText(kAlignTitleText);
        ShowMessageBox(dialog, text.c_str(), caption.c_str(), MB_ICONERROR);
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        return 0;
    }
    SetupHeader(header_, dialog, IDC_ALIGN_HEADER, kAlignTitleText);
    SetupPushButton(defaults_, dialog, IDC_ALIGN_DEFAULTS, kAlignDefaultsText);
    SetupPushButton(activate_, dialog, IDC_ALIGN_ACTIVATE, kAlignActivateText);
    SetupPushButton(pointer_, dialog, IDC_ALIGN_POINTER, kAlignPointerOnText);
    SetupPushButton(twinbeam_, dialog, IDC_ALIGN_TWINBEAM, kAlignTwinbeamText);
    SetupPushButton(exit_, dialog, IDC_ALIGN_EXIT, kAlignExitText);
    for (size_t i = 0; i < kTargetCount; ++i)
        SetupPushButton(moves_[i], dialog, AlignMoveId(i), kAlignMoveText);
    const std::pair<int, uint32_t> labels[] = {{IDC_ALIGN_POWER_LABEL, kAlignPowerText},
                                               {IDC_ALIGN_TIME_LABEL, kAlignSecondsText},
                                               {IDC_ALIGN_FREQ_LABEL, kAlignFreqText},
                                               {IDC_ALIGN_LASER_LABEL, kAlignLaserText}};
    for (const auto& [id, text] : labels) ::SetWindowTextW(Item(id), PanelText(text).c_str());
    // The edits and their labels get one font, without an immediate redraw. FitToWorkArea places
    // them afterwards from their window sizes, which the font does not change.
    const HGDIOBJ systemFont = ::GetStockObject(SYSTEM_FONT);
    for (size_t i = 0; i < kTargetCount; ++i)
        for (int id : {kAlignXEdits[i], kAlignYEdits[i], kAlignXLabels[i], AlignYLabel(i)})
            ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(systemFont), FALSE);
    // Half way between the ends there is room in both directions, so both arrows go on reporting.
    // The position says nothing about the value it steps.
    for (int spinner :
         {IDC_ALIGN_POWER_SPIN, IDC_ALIGN_TIME_SPIN, IDC_ALIGN_FREQ_SPIN, IDC_ALIGN_LASER_SPIN}) {
        ::SendMessageW(Item(spinner), UDM_SETRANGE32, kAlignSpinLow, kAlignSpinHigh);
        ::SendMessageW(Item(spinner), UDM_SETPOS32, 0, kAlignSpinMiddle);
    }
    // Without a choice of laser the row is hidden but still exists, so ShowValues can write to it
    // as usual.
    const int laserRow = setup_.laserChoice ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_ALIGN_LASER_LABEL, IDC_ALIGN_LASER, IDC_ALIGN_LASER_SPIN})
        ::ShowWindow(Item(id), laserRow);

    // The values must be loaded before ShowValues writes them into the controls, and the header
    // must have its final width before the frame is attached to it.
    align::LoadAlignment(setup_.fieldWidth, setup_.fieldHeight, values_);
    FitToWorkArea();
    ShowValues();
    frame_.Attach(dialog, header_.GetHandle());
    ::Sleep(kAlignOpeningPointerWaitMs);
    // With a job active TogglePointer sends nothing and the pointer stays as it was. In both cases
    // it leaves the timer running that enables the buttons 500 ms later.
    TogglePointer();  // the pointer is on while the dialog is open
    // Fire refuses to start a burst before this is set.
    initialised_ = true;
    return 1;
}

INT_PTR AlignmentDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The targets' ids come from tables and sums, so they are compared in a loop before the switch
    // deals with the single controls.
    for (size_t i = 0; i < kTargetCount; ++i) {
        if (id == kAlignXEdits[i] || id == kAlignYEdits[i]) {
            // A coordinate is taken when its edit loses the focus, not at each keystroke, so
            // half-typed numbers are not judged.
            if (code == EN_KILLFOCUS) {
                const bool isX = id == kAlignXEdits[i];
                const std::wstring text = AlignEditText(Item(id));
                // A reference into values_: an accepted coordinate is stored by the read itself. X
                // is checked against the field's width, Y against its height.
                uint32_t& value = isX ? values_.targets[i].x : values_.targets[i].y;
                if (align::ReadCoordinate(AlignNarrow16(text), setup_.metric,
                                          isX ? setup_.fieldWidth : setup_.fieldHeight, value))
                    changed_ = true;
                // Runs for refused text too, which puts the stored coordinate back into the edit.
                ShowTarget(i);
            }
            return 1;
        }
        if (id == AlignMoveId(i)) {
            MoveToTarget(i);
            return 1;
        }
    }
    switch (id) {
    case IDC_ALIGN_EXIT: ExitOrCancel(); return 1;
    case IDC_ALIGN_TWINBEAM: OpenDeflectionDialog(); return 1;
    case IDC_ALIGN_DEFAULTS: ResetDefaults(); return 1;
    case IDC_ALIGN_ACTIVATE: Fire(); return 1;
    case IDC_ALIGN_POINTER: TogglePointer(); return 1;
    case IDC_ALIGN_POWER:
    case IDC_ALIGN_TIME:
    case IDC_ALIGN_FREQ:
        // As with the targets, the value is read on leaving the edit, and the rewrite shows it in
        // its standard form.
        if (code == EN_KILLFOCUS) {
            ReadValue(id);
            ShowValues();
        }
        return 1;
    default: return 0;
    }
}

// Only the sign of the change counts: an accelerated delta of 5 is still one step. A dialog
// procedure's return value says just that the message was handled. The control reads its answer
// from DWLP_MSGRESULT, where nonzero refuses the move.
INT_PTR AlignmentDialog::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || header->code != UDN_DELTAPOS) return 0;
    const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
    Spin(static_cast<int>(header->idFrom), delta->iDelta > 0 ? 1 : delta->iDelta < 0 ? -1 : 0);
    ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 1);  // the control keeps its middle position
    return 1;
}

// The message's wParam becomes the dialog's result: IDCANCEL after a normal exit, 0 when the field
// size was unknown. The timers go first, so none is left to enable buttons in a closing dialog.
INT_PTR AlignmentDialog::OnClose(WPARAM wParam) {
    const HWND dialog = GetHandle();
    for (UINT_PTR timer : {kTimerCountdown, kTimerActivateBack, kTimerButtonsBack})
        ::KillTimer(dialog, timer);
    closedWith_ = static_cast<INT_PTR>(wParam);
    ::EndDialog(dialog, closedWith_);
    return 1;
}

INT_PTR AlignmentDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

// The returned brush fills the control and the background colour fills behind its letters, so the
// two must match. The laser's name is a static control painted white to look like the edits beside
// it.
INT_PTR AlignmentDialog::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    if (id == IDC_ALIGN_POWER_LABEL || id == IDC_ALIGN_TIME_LABEL || id == IDC_ALIGN_FREQ_LABEL ||
        id == IDC_ALIGN_LASER_LABEL)
        return DarkStatic(dc);
    if (id == IDC_ALIGN_LASER) {
        ::SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    ::SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR AlignmentDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_ALIGN_EXIT: exit_.DrawItem(item, false); return 1;
    case IDC_ALIGN_TWINBEAM: twinbeam_.DrawItem(item, false); return 1;
    case IDC_ALIGN_DEFAULTS: defaults_.DrawItem(item, false); return 1;
    case IDC_ALIGN_ACTIVATE: activate_.DrawItem(item, false); return 1;
    case IDC_ALIGN_POINTER: pointer_.DrawItem(item, false); return 1;
    case IDC_ALIGN_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_ALIGN_FIELD: DrawField(item); return 1;
    default: break;
    }
    for (size_t i = 0; i < kTargetCount; ++i)
        if (controlId == static_cast<UINT>(AlignMoveId(i))) {
            moves_[i].DrawItem(item, false);
            return 1;
        }
    // Ids that belong to no button, header or field here are left to the frame.
    return frame_.DrawItem(controlId, item);
}

// Windows timers repeat until killed. Each one here is killed when it has done its work, and
// CountdownTick starts its own again while the burst lasts.
INT_PTR AlignmentDialog::OnTimer(WPARAM wParam, LPARAM) {
    const HWND dialog = GetHandle();
    switch (wParam) {
    case kTimerCountdown:
        ::KillTimer(dialog, kTimerCountdown);
        CountdownTick();
        break;
    case kTimerActivateBack:
        ::KillTimer(dialog, kTimerActivateBack);
        Enable(IDC_ALIGN_ACTIVATE, true);
        break;
    case kTimerButtonsBack:
        // Leaves before the timer is killed, so it comes round again and enables the buttons once
        // the burst is over.
        if (firing_) break;
        ::KillTimer(dialog, kTimerButtonsBack);
        for (int id : {IDC_ALIGN_DEFAULTS, IDC_ALIGN_POINTER, IDC_ALIGN_ACTIVATE, IDC_ALIGN_EXIT})
            Enable(id, true);
        EnableMoves(true);
        EnableTwinbeamByModule();
        break;
    default: break;
    }
    return 0;
}

// Posted by the deflection thread, so that the buttons are enabled on the dialog's own thread.
// This undoes what OpenDeflectionDialog disabled.
INT_PTR AlignmentDialog::OnMessage(UINT message, WPARAM, LPARAM) {
    if (message != kAlignMsgDeflectionEnded) return 0;
    for (int id : {IDC_ALIGN_EXIT, IDC_ALIGN_ACTIVATE, IDC_ALIGN_POINTER, IDC_ALIGN_DEFAULTS})
        Enable(id, true);
    EnableTwinbeamByModule();
    EnableMoves(true);
    return 1;
}

void AlignmentDialog::CountdownTick() {
    // Fails at once after a cancel, because ExitOrCancel has cleared firing_. The code below then
    // restores the buttons just as after a burst that ran its time.
    if (firing_ && initialised_ && countdown_) {
        const align::FireCountdown::Step step = countdown_->Poll(::GetTickCount());
        if (step.showCaption) CaptionText(activate_, std::to_wstring(step.seconds).c_str());
        if (!step.over) {
            ::SetTimer(GetHandle(), kTimerCountdown, kAlignCountdownPollMs, nullptr);
            return;
        }
    }
    // Activate is not enabled here: it stays enabled through a burst that runs out, and after a
    // cancel kTimerActivateBack returns it a second later.
    firing_ = false;
    countdown_.reset();
    EnableMoves(true);
    Enable(IDC_ALIGN_POINTER, true);
    Caption(activate_, kAlignActivateText);
    EnableTwinbeamByModule();
    Caption(exit_, kAlignExitText);
}

void AlignmentDialog::ExitOrCancel() {
    // The stop goes out on both paths, before the test for a burst.
    machine_.SignalStop();
    Enable(IDC_ALIGN_ACTIVATE, false);
    ::Sleep(kAlignStopSettleMs);
    const HWND dialog = GetHandle();
    // Cancelling keeps the dialog open. With firing_ cleared, the next countdown tick, about 100
    // ms on, restores the captions and buttons.
    if (firing_) {
        firing_ = false;
        ::SetTimer(dialog, kTimerCountdown, kAlignCountdownPollMs, nullptr);
        ::SetTimer(dialog, kTimerActivateBack, kAlignActivateBackMs, nullptr);
        return;
    }
    ::Sleep(kAlignExitPauseMs);
    // Blocks until the head arrives, for about 5 s at the longest. With the pauses around it, an
    // exit with a head that never arrives takes about 6 s.
    MoveTo(setup_.fieldWidth, 0);  // the head parks out of the way
    ::Sleep(kAlignExitPauseMs);
    // Sent directly, because TogglePointer would return at once: MoveTo has just disabled the
    // pointer button. MoveTo's 1000 ms timer has not run out after the 500 ms pause, and OnClose
    // kills it.
    machine_.SendToPanel(kMsgPointer, 0, 0);
    pointerOn_ = false;
    ::PostMessageW(dialog, WM_CLOSE, IDCANCEL, 0);
}

// The pending timers are stopped first, as they would enable the buttons again while the
// deflection dialog is open.
void AlignmentDialog::OpenDeflectionDialog() {
    const HWND dialog = GetHandle();
    ::KillTimer(dialog, kTimerButtonsBack);
    ::KillTimer(dialog, kTimerActivateBack);
    EnableMoves(false);
    for (int id :
         {IDC_ALIGN_EXIT, IDC_ALIGN_ACTIVATE, IDC_ALIGN_POINTER, IDC_ALIGN_TWINBEAM, IDC_ALIGN_DEFAULTS})
        Enable(id, false);
    deflection_.Join();  // an earlier one has ended: its message came
    // The thread ends before this object: the destructor closes its dialog
    // and waits for it.
    const bool started = deflection_.Start([this, dialog] {
        // Gives CloseDeflectionDialog the thread whose windows it has to close, so it is stored
        // before the dialog is created.
        deflectionThread_.store(::GetCurrentThreadId());
        {
            // The inner block destroys the deflection dialog before the id returns to 0, so 0
            // means that nothing of it is left.
            TwinbeamDeflectionDialog deflection(machine_, setup_.deflection);
            deflection.Run(dialog);
        }
        deflectionThread_.store(0);
        ::PostMessageW(dialog, kAlignMsgDeflectionEnded, 0, 0);
    });
    // Without a thread nobody would send the message, and the buttons would stay disabled.
    if (!started) ::PostMessageW(dialog, kAlignMsgDeflectionEnded, 0, 0);
}

// Reaches every top-level window of the thread. Returning TRUE continues the enumeration.
static BOOL CALLBACK CloseAlignDeflectionWindow(HWND window, LPARAM) {
    ::PostMessageW(window, WM_CLOSE, IDCANCEL, 0);
    return TRUE;
}

void AlignmentDialog::CloseDeflectionDialog() {
    // Asked again until its thread ends: its dialog may not show yet.
    for (int tries = 0; tries < kAlignDeflectionCloseTries; ++tries) {
        // Read again in each round, as the thread sets it to 0 when its dialog is gone. After 250
        // rounds the loop gives up even if the thread still runs.
        const DWORD thread = deflectionThread_.load();
        if (thread == 0) return;
        ::EnumThreadWindows(thread, &CloseAlignDeflectionWindow, 0);
        ::Sleep(kAlignDeflectionClosePollMs);
    }
}

void AlignmentDialog::MoveToTarget(size_t i) {
    if (machine_.JobActive()) return;
    // A target beyond the field is sent to its edge: x 25000 in a field 24000 wide goes to 24000.
    // The stored target keeps its value.
    MoveTo(std::min(values_.targets[i].x, setup_.fieldWidth),
           std::min(values_.targets[i].y, setup_.fieldHeight));
}

// Holds up the dialog's thread until the head arrives or the time is over. Clicks made meanwhile
// are handled while the buttons are still disabled, since the timer that enables them is started
// only at the end.
void AlignmentDialog::MoveTo(uint32_t x, uint32_t y) {
    const HWND dialog = GetHandle();
    ::KillTimer(dialog, kTimerButtonsBack);
    ::KillTimer(dialog, kTimerActivateBack);
    EnableMoves(false);
    for (int id :
         {IDC_ALIGN_EXIT, IDC_ALIGN_ACTIVATE, IDC_ALIGN_POINTER, IDC_ALIGN_TWINBEAM, IDC_ALIGN_DEFAULTS})
        Enable(id, false);
    machine_.SendToPanel(kMsgGotoXY, x, y);
    const DWORD begun = ::GetTickCount();
    for (;;) {
        const AlignmentHead head = machine_.Head();
        // The position must match exactly and the machine must have left its moving state, so a
        // head merely passing the target does not count.
        const bool arrived = head.x == static_cast<int32_t>(x) && head.y == static_cast<int32_t>(y) &&
                             machine_.MachineState() != kAlignMachineMoving;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512 ms. Running out of time is not reported, and the caller
        // continues as after an arrival.
        if (arrived || ::GetTickCount() - begun >= kAlignMoveWaitMs) break;
        ::Sleep(kAlignMovePollMs);
    }
    ::SetTimer(dialog, kTimerButtonsBack, kAlignButtonsBackAfterMoveMs, nullptr);
}

void AlignmentDialog::ResetDefaults() {
    const std::wstring text = PanelText(kAlignDefaultsQuestion), caption = PanelText(kAlignDefaultsText);
    if (ShowMessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_ICONINFORMATION | MB_OKCANCEL) ==
        IDOK) {
        // Resets the targets for this field's size together with the firing values. The store is
        // untouched until the destructor saves.
        align::DefaultsTargets(setup_.fieldWidth, setup_.fieldHeight, values_.targets);
        values_.firing = align::FiringSettings{};
        changed_ = true;
        ShowValues();
    }
    // Done for both answers: the mouse went to the message box, and the button would otherwise
    // keep its hover look.
    defaults_.ClearHover();
    defaults_.Invalidate(nullptr, TRUE);
}

void AlignmentDialog::Fire() {
    // Activate stays enabled during a burst, so a second press arrives here and starts no second
    // one.
    if (firing_ || !initialised_) {
        ::PostMessageW(GetHandle(), WM_COMMAND, IDCANCEL, 0);  // cancels the burst
        return;
    }
    // The firing values travel in the two parameters of one message. Which laser fires also
    // depends on whether the machine offers the choice.
    const align::FireRequest request =
        align::PackFire(values_.firing, align::FiredLaser(values_.firing, setup_.laserChoice));
    machine_.SendToPanel(kMsgFireLaser, request.wParam, request.lParam);
    EnableMoves(false);
    Enable(IDC_ALIGN_TWINBEAM, false);
    Enable(IDC_ALIGN_POINTER, false);
    // Blank until the first countdown poll supplies the seconds to show.
    CaptionText(activate_, L"");
    firing_ = true;
    // Emplaced anew for each burst, with the tick taken after the request has been sent.
    countdown_.emplace(values_.firing.tenthSecs, ::GetTickCount());
    Caption(exit_, kAlignCancelText);
    ::SetFocus(exit_.GetHandle());
    ::SetTimer(GetHandle(), kTimerCountdown, kAlignCountdownPollMs, nullptr);
}

void AlignmentDialog::TogglePointer() {
    // A disabled button means that an earlier action has not finished settling.
    if (!::IsWindowEnabled(Item(IDC_ALIGN_POINTER))) return;
    if (!machine_.JobActive()) {
        machine_.SendToPanel(kMsgPointer, pointerOn_ ? 0 : 1, 0);
        ::Sleep(kAlignPointerSettleMs);
        // Changed only together with a message that was sent, so the flag follows the last
        // request. The caption names what the next press will do.
        pointerOn_ = !pointerOn_;
        Caption(pointer_, pointerOn_ ? kAlignPointerOffText : kAlignPointerOnText);
    }
    ::SetFocus(exit_.GetHandle());
    // The focus has already moved to Exit, which stays enabled: a button disabled while it holds
    // the focus would swallow the keyboard input.
    EnableMoves(false);
    for (int id : {IDC_ALIGN_ACTIVATE, IDC_ALIGN_POINTER, IDC_ALIGN_TWINBEAM}) Enable(id, false);
    ::SetTimer(GetHandle(), kTimerButtonsBack, kAlignButtonsBackAfterPointerMs, nullptr);
}

void AlignmentDialog::FitToWorkArea() {
    const HWND dialog = GetHandle();
    // The template's layout, read before the dialog grows: the bottom row's
    // extent and the field's margins to the dialog's sides and to that row.
    RECT before{};
    ::GetClientRect(dialog, &before);
    // Starts inside out, so the first control's edges replace these values and the loop ends with
    // the group's bounds.
    RECT row{before.right, before.bottom, 0, 0};
    for (int id : kAlignBottomRow) {
        const RECT r = AlignChildRect(dialog, Item(id));
        row.left = std::min(row.left, r.left);
        row.right = std::max(row.right, r.right);
        row.top = std::min(row.top, r.top);
    }
    const RECT field = AlignChildRect(dialog, Item(IDC_ALIGN_FIELD));
    // Both distances are kept: the field grows to the same margin from the right side and ends the
    // same gap above the moved row.
    const int rightMargin = before.right - field.right;
    const int rowGap = row.top - field.bottom;

    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = work.right - work.left - 1;
    // One margin comes off at the top and one at the bottom: a work area 1040 high gives 1040 - 80
    // - 1 = 959.
    const int height = work.bottom - work.top - 2 * kAlignWorkAreaMargin - 1;
    ::MoveWindow(dialog, work.left, work.top + kAlignWorkAreaMargin, width, height, FALSE);
    RECT after{};
    ::GetClientRect(dialog, &after);
    const int dy = after.bottom - before.bottom;

    // The bottom row keeps its distance from the bottom edge and is centred
    // as a group (the Twinbeam button sits above Defaults in the template).
    const int dx = (after.right - (row.right - row.left)) / 2 - row.left;
    // One offset for the whole group keeps its inner layout. In a client area 1900 wide, a row
    // from 10 to 710 moves by (1900 - 700) / 2 - 10 = 590, which leaves 600 on both sides.
    for (int id : kAlignBottomRow) {
        const RECT r = AlignChildRect(dialog, Item(id));
        ::MoveWindow(Item(id), r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, FALSE);
    }
    if (setup_.twinbeam) {
        ::ShowWindow(Item(IDC_ALIGN_TWINBEAM), SW_SHOW);
        Enable(IDC_ALIGN_TWINBEAM, true);
    }
    const RECT header = AlignChildRect(dialog, header_.GetHandle());
    ::MoveWindow(header_.GetHandle(), 0, 0, after.right - 1, header.bottom - header.top, FALSE);
    ::MoveWindow(Item(IDC_ALIGN_FIELD), field.left, field.top, after.right - rightMargin - field.left,
                 row.top + dy - rowGap - field.top, FALSE);
    // Comes last, because it reads the field control's new rectangle.
    PlaceTargets();
}

// The field's aspect fitted into the area less the ruler bands, centred.
static RECT AlignPlotRect(const RECT& area, uint32_t width, uint32_t height) {
    // PlaceTargets and DrawField both call this with the field control's size, which keeps the
    // target controls in line with the painted field.
    RECT plot{area.left + kAlignRulerBand, area.top + kAlignRulerBand, area.right, area.bottom};
    const int w = plot.right - plot.left, h = plot.bottom - plot.top;
    // An empty area or field is returned unfitted, before the divisions below.
    if (w <= 0 || h <= 0 || width == 0 || height == 0) return plot;
    const double aspect = static_cast<double>(width) / height;
    // For a 24000 by 12000 field the aspect is 2. An area of 1000 by 400 is too wide: the plot
    // becomes 800 wide with 100 free on each side. An area of 1000 by 800 is too high: it becomes
    // 500 high with 150 above and below.
    if (w > h * aspect) {
        const int fitted = static_cast<int>(h * aspect);
        plot.left += (w - fitted) / 2;
        plot.right = plot.left + fitted;
    } else {
        const int fitted = static_cast<int>(w / aspect);
        plot.top += (h - fitted) / 2;
        plot.bottom = plot.top + fitted;
    }
    return plot;
}

void AlignmentDialog::PlaceTargets() {
    const HWND dialog = GetHandle();
    const RECT field = AlignChildRect(dialog, Item(IDC_ALIGN_FIELD));
    RECT area{0, 0, field.right - field.left, field.bottom - field.top};
    const RECT plot = AlignPlotRect(area, setup_.fieldWidth, setup_.fieldHeight);
    // Targets run row by row: 4 is column 1, row 1, the middle, and 5 stands to its right.
    for (size_t i = 0; i < kTargetCount; ++i) {
        const HWND xEdit = Item(kAlignXEdits[i]), xLabel = Item(kAlignXLabels[i]),
                   yEdit = Item(kAlignYEdits[i]), yLabel = Item(AlignYLabel(i)), move = Item(AlignMoveId(i));
        const RECT xe = AlignChildRect(dialog, xEdit), xl = AlignChildRect(dialog, xLabel),
                   ye = AlignChildRect(dialog, yEdit), yl = AlignChildRect(dialog, yLabel),
                   mv = AlignChildRect(dialog, move);
        const int spanWidth = (xe.right - xe.left) + kAlignEditLabelGap + (xl.right - xl.left) +
                              kAlignLabelEditGap + (ye.right - ye.left) + kAlignEditLabelGap +
                              (yl.right - yl.left);
        const int editHeight = xe.bottom - xe.top;
        const int cx =
            field.left + plot.left + (plot.right - plot.left) * kAlignColumnsPerMille[i % 3] / kAlignPerMille;
        const int cy =
            field.top + plot.top + (plot.bottom - plot.top) * kAlignRowsPerMille[i / 3] / kAlignPerMille;
        int x = cx - spanWidth / 2;
        // The edits end at the target's height and the Move button starts one pixel below, so the
        // point lies between them.
        const int y = cy - editHeight;
        const int firstX = x;
        ::MoveWindow(xEdit, x, y, xe.right - xe.left, editHeight, FALSE);
        x += (xe.right - xe.left) + kAlignEditLabelGap;
        ::MoveWindow(xLabel, x, y, xl.right - xl.left, xl.bottom - xl.top, FALSE);
        x += (xl.right - xl.left) + kAlignLabelEditGap;
        ::MoveWindow(yEdit, x, y, ye.right - ye.left, editHeight, FALSE);
        // Move is centred under the two edits, without the last label. With edits 40 wide, labels
        // 10 and cx 500, the span is 106 and starts at 447, Y's edit ends at 542, and a button 35
        // wide starts at 477.
        const int lastX = x + (ye.right - ye.left);
        x = lastX + kAlignEditLabelGap;
        ::MoveWindow(yLabel, x, y, yl.right - yl.left, yl.bottom - yl.top, FALSE);
        const int moveWidth = mv.right - mv.left;
        ::MoveWindow(move, (firstX + lastX - moveWidth) / 2, y + editHeight + kAlignMoveGap, moveWidth,
                     mv.bottom - mv.top, FALSE);
    }
}

void AlignmentDialog::DrawField(const DRAWITEMSTRUCT* item) {
    // A change of focus or selection does not alter the drawing, so those requests are skipped.
    if (item->itemAction != ODA_DRAWENTIRE) return;
    const RECT area = item->rcItem;
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return;
    // Drawn in memory and copied in one go, which avoids flicker while the ruler and the plot are
    // painted over each other.
    const HDC memory = ::CreateCompatibleDC(item->hDC);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(item->hDC, w, h);
    // One of the two may have been created, so each is released by itself.
    if (memory == nullptr || bitmap == nullptr) {
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        if (memory != nullptr) ::DeleteDC(memory);
        return;
    }
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    const RECT local{0, 0, w, h};
    ::FillRect(memory, &local, GetDarkBrush());
    // The dialog's own transform: the field (mils) onto the plot; no job's
    // display state is touched, the main view may be drawing it.
    const RECT plot = AlignPlotRect(local, setup_.fieldWidth, setup_.fieldHeight);
    // Pixels per mil: a plot 800 wide for a field of 24000 mils gives 0.033.
    const double xScale = static_cast<double>(plot.right - plot.left) / setup_.fieldWidth;
    const double yScale = static_cast<double>(plot.bottom - plot.top) / setup_.fieldHeight;
    constexpr int32_t kMilsPerInch = 1000;
    Ruler ruler(memory, plot, setup_.metric);
    const RECT shown{0, 0, static_cast<LONG>(setup_.fieldWidth), static_cast<LONG>(setup_.fieldHeight)};
    ruler.Draw(shown, xScale, yScale, kMilsPerInch, kMilsPerInch);
    // The plot is filled after the ruler, so the fill covers whatever the ruler drew inside it.
    ruler.DrawUnitsLabel();
    ::FillRect(memory, &plot, GetLightBrush());
    // The target controls stand on the field: it paints around them.
    const HWND dialog = GetHandle();
    const RECT field = AlignChildRect(dialog, item->hwndItem);
    // The exclusions below change the caller's device context and must be undone after the copy.
    const int saved = ::SaveDC(item->hDC);
    for (size_t i = 0; i < kTargetCount; ++i)
        for (int id : {kAlignXEdits[i], kAlignXLabels[i], kAlignYEdits[i], AlignYLabel(i), AlignMoveId(i)}) {
            // Dialog coordinates become the item's by taking off the field's corner: a control at
            // 300 in a field starting at 20 is cut out from 280, plus the area's own left.
            const RECT r = AlignChildRect(dialog, Item(id));
            ::ExcludeClipRect(item->hDC, area.left + r.left - field.left, area.top + r.top - field.top,
                              area.left + r.right - field.left, area.top + r.bottom - field.top);
        }
    ::BitBlt(item->hDC, area.left, area.top, w, h, memory, 0, 0, SRCCOPY);
    ::RestoreDC(item->hDC, saved);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

}  // namespace klv
