// The task-bar window's messages: the system's (timers, power, devices,
// sessions, the tray menu) and the program's own WM_APP+1 .. WM_APP+25,
// each checked before it is handled.
#include <windows.h>
#include <wtsapi32.h>

#include "Control/panel/AppMessages.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/win/PanelMessageVouchers.h"
#include "Control/panel/win/PanelStartup.h"

namespace klv {
namespace {

// The tray icon's mouse messages that act.
constexpr LPARAM kTrayClick = WM_LBUTTONDOWN;
constexpr LPARAM kTrayMenuClick = WM_RBUTTONDOWN;

// Machine states in which a go-to may start: idle, interrupted, alignment, ready.
bool MayGoTo(int32_t state) { return state == 0 || state == 1 || state == 7 || state == 11; }

}  // namespace

// Messages handled here return 1; whatever leaves the switch by a break goes on to the default
// procedure, as WM_ACTIVATEAPP does even after the held keys were dealt with.
LRESULT ControlPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
    case WM_ENDSESSION: InterlockedExchange(&quit_, 1); return 1;
    case WM_CLOSE: Close(); return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCmdSheetClosed: DeleteSheet(); return 1;
        case kCmdExit: OnExitCommand(); return 1;
        case kCmdLaunch: LaunchSheet(); return 1;
        default: break;
        }
        break;
    case WM_TIMER: OnTimer(wParam); return 1;
    case WM_ACTIVATEAPP:
        // Another program (or an error box's thread) takes the keyboard: the
        // key-ups of held arrow keys go there.
        if (wParam == FALSE) OnKeyboardLost();
        break;
    case WM_POWERBROADCAST: OnPowerBroadcast(wParam); return 1;
    case WM_DEVICECHANGE: OnDeviceChange(wParam, lParam); return 1;
    case WM_WTSSESSION_CHANGE: OnSessionChange(wParam); return 1;
    default:
        if (message >= kFirstAppMessage && message <= kLastAppMessage)
            return OnAppMessage(message, wParam, lParam);
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT ControlPanel::OnAppMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const uint64_t w = static_cast<uint64_t>(wParam);
    const uint64_t l = static_cast<uint64_t>(lParam);
    // The voucher is taken before the values are checked, so a message refused for a bad value has
    // used it up too. Messages that need no own sender never look for one, and SendPanelMessage
    // withdraws theirs when the send returns.
    const bool ownSender = !NeedsOwnSender(message) || TakePanelMessageVoucher(message, wParam, lParam);
    switch (CheckAppMessage(message, w, l, ownSender)) {
    case MessageVerdict::kHandle: break;
    case MessageVerdict::kNotAppMessage: return DefWindowProcW(window_, message, wParam, lParam);
    case MessageVerdict::kForeignSender:
        PanelTrace(
            "ControlPanel::WindowProc:  refused a message that did not come from the control panel.\n");
        // A refused message returns 1 like a handled one, so the sender cannot tell the two apart
        // by the result.
        return 1;
    case MessageVerdict::kBadValue:
        PanelTrace("ControlPanel::WindowProc:  refused a message with a value out of range.\n");
        return 1;
    }
    MachineControl& machine = *parts_.machine;
    switch (message) {
    case kMsgJobArrived: OnJobArrived(wParam, lParam); break;
    case kMsgTrayNotify: OnTrayNotify(lParam); break;
    case kMsgHomeXY: jog_.SignalOtherMotion(kCmdEvHomeXY); break;
    case kMsgHomeZ: ConfirmHomeZ(); break;  // asks first, and only while the sheet is open
    case kMsgPowerButton: machine.OnPowerButton(); break;
    case kMsgStatusText: OnStatusMessage(static_cast<uint32_t>(wParam)); break;
    case kMsgRunningPens: machine.UpdateRunningPens(); break;
    case kMsgPush: OnPushMessage(static_cast<uint32_t>(wParam)); break;
    case kMsgGotoXY: GotoXY(wParam, lParam); break;
    case kMsgGotoZ: GotoZ(lParam); break;
    case kMsgFireLaser: FireLaser(wParam, lParam); break;
    case kMsgPointer: SetPointer(wParam != 0); break;
    case kMsgRunEvent: Run(static_cast<int32_t>(wParam)); break;
    case kMsgStartEstimate: machine.StartEstimate(); break;
    case kMsgExhaustAirflow: ApplyOption(MachineOption::kExhaustAirflow, L"ExhaustAirflow"); break;
    case kMsgAutomationFunctions: CopyAutomationFunctions(); break;
    case kMsgTravelExhaust:
        if (machine.SyncMachine()) {
            // Any value but 0 turns this on, whereas ApplyOption accepts only 1.
            machine.SetTravelExhaust(parts_.services->ReadSetting(L"TravelExhaust", 0) != 0);
            machine.ReleaseMachine();
        }
        break;
    case kMsgDisableGoHome: ApplyOption(MachineOption::kDisableGoHome, L"DisableGoHome"); break;
    case kMsgDisableZHoming: ApplyOption(MachineOption::kDisableZHoming, L"DisableZHoming"); break;
    case kMsgReadPosition: {
        // The diagnostics page reads the head position from the state as soon as this returns.
        InHandShake(&MachineControl::CopyHeadPosition);
        // Without a hand-shake the snapshot still holds the position of the last successful one,
        // and that is what the page then gets.
        const MachinePosition at = machine.Snapshot().position;
        state_.positionX = at.x;
        state_.positionY = at.y;
        state_.positionZ = at.z;
        break;
    }
    case kMsgReadFocus: InHandShake(&MachineControl::ReadFocusParams); break;
    case kMsgReducedPerformance:
        ApplyOption(MachineOption::kReducedPerformance, L"ReducedPerformance");
        break;
    case kMsgAlwaysHomeXy: ApplyOption(MachineOption::kAlwaysHomeXy, L"AlwaysHomeXy"); break;
    case kMsgAutofocus: InHandShake(&MachineControl::RequestAutofocus); break;
    default: break;
    }
    return 1;
}

// The click does not come from the icon alone: a second start of the program posts the same
// message through CheckSingleInstance.
void ControlPanel::OnTrayNotify(LPARAM mouseMessage) {
    if (mouseMessage == kTrayClick) {
        if (SheetOpen()) {
            SetForegroundWindow(sheet_->Window());
        } else {
            LaunchSheet();
        }
    }
    if (mouseMessage == kTrayMenuClick) ShowTrayMenu();
}

void ControlPanel::ShowTrayMenu() {
    HMENU menu = LoadMenuW(instance_, MAKEINTRESOURCEW(kMenuTray));
    if (menu == nullptr) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The menu closes when the user clicks elsewhere only while the owner is in front.
    SetForegroundWindow(window_);
    // A menu resource loads as a bar, so the pop-up to show is its first entry. The user's choice
    // arrives later as a WM_COMMAND to this window. Destroying the bar destroys the pop-up with
    // it.
    TrackPopupMenuEx(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, cursor.x, cursor.y, window_, nullptr);
    DestroyMenu(menu);
}

void ControlPanel::OnStatusMessage(uint32_t id) {
    if (id != 0) {
        SetStatusText(id);
        return;
    }
    // An id of 0 asks for a refresh. The empty hand-shake is there for its side effect, a fresh
    // snapshot, which is why it comes before the status text and the sheet are updated. If it
    // fails, both are still updated from what is known.
    if (parts_.machine->SyncMachine()) parts_.machine->ReleaseMachine();
    UpdateStatusText();
    if (SheetOpen()) sheet_->RefreshMachineStatus();
}

// The state and the limits are read inside the hand-shake, so they are fresh when the move is
// judged. A move needs both a permitted state and a queue that is not processing: state 7 passes
// with an idle queue and is refused during processing. A failed hand-shake drops the request
// without a word and needs no release.
void ControlPanel::GotoXY(WPARAM x, LPARAM y) {
    MachineControl& machine = *parts_.machine;
    if (!machine.SyncMachine()) return;
    const MachineSnapshot now = machine.Snapshot();
    const bool mayGo = MayGoTo(now.machineState) && !parts_.queue->IsProcessing();
    if (mayGo) {
        // The range check gets the values at full width; they are cut to 32 bits only after they
        // have passed it.
        if (GotoXYInRange(x, static_cast<uint64_t>(y), now.limits)) {
            machine.SetGotoXY(static_cast<int32_t>(x), static_cast<int32_t>(y));
            // The target is stored before the event is signalled, so whoever acts on the command
            // finds the new position and not the previous one.
            jog_.SignalOtherMotion(kCmdEvGotoXY);
        } else {
            PanelTrace("ControlPanel::GotoXY:  the target lies outside the field.\n");
        }
    }
    // Both outcomes come through this one release, and the refusal is shown only after it, so that
    // the machine thread is not kept parked for a message to the user.
    machine.ReleaseMachine();
    // Dropped in silence, the click would leave the operator waiting for a
    // head that never comes: he reads why and clicks again.
    if (!mayGo) ShowRefusal(kStrMoveWhileBusy, now.machineState);
}

// Runs the same steps as GotoXY with the Z travel as the limit. The target comes in the message's
// LPARAM.
void ControlPanel::GotoZ(LPARAM z) {
    MachineControl& machine = *parts_.machine;
    if (!machine.SyncMachine()) return;
    const MachineSnapshot now = machine.Snapshot();
    const bool mayGo = MayGoTo(now.machineState) && !parts_.queue->IsProcessing();
    if (mayGo) {
        if (GotoZInRange(static_cast<uint64_t>(z), now.limits)) {
            machine.SetGotoZ(static_cast<int32_t>(z));
            jog_.SignalOtherMotion(kCmdEvGotoZ);
        } else {
            PanelTrace("ControlPanel::GotoZ:  the target lies outside the Z travel.\n");
        }
    }
    machine.ReleaseMachine();
    if (!mayGo) ShowRefusal(kStrMoveWhileBusy, now.machineState);
}

// The two message words are split into a fire request, which is stored while the machine thread is
// parked. The event follows after the release, and never without a stored request, because a
// failed hand-shake returns first.
void ControlPanel::FireLaser(WPARAM wParam, LPARAM lParam) {
    MachineControl& machine = *parts_.machine;
    if (!machine.SyncMachine()) return;
    machine.SetFireRequest(SplitFireRequest(wParam, static_cast<uint64_t>(lParam)));
    machine.ReleaseMachine();
    machine.SignalCommand(kCmdEvFireLaser);
}

void ControlPanel::SetPointer(bool on) {
    if (!parts_.machine->SyncMachine()) return;
    parts_.machine->SetPointer(on);
    parts_.machine->ReleaseMachine();
}

// The message carries no value: the option is read again from the settings file, so a page must
// write the setting before it sends the message. Only a stored 1 switches the option on; 0, an
// absent key or any other number switches it off.
void ControlPanel::ApplyOption(MachineOption option, const wchar_t* key) {
    if (!parts_.machine->SyncMachine()) return;
    parts_.machine->SetOption(option, parts_.services->ReadSetting(key, 0) == 1);
    parts_.machine->ReleaseMachine();
}

// The message names only the code. The value itself is taken from the shared state, where the
// sender must have put it beforehand, and is handed over before RequestPush asks for the push. A
// code without a branch here is requested with no value set.
void ControlPanel::OnPushMessage(uint32_t code) {
    constexpr uint32_t kCodeModel = 0, kCodeTuning = 1, kCodeManualFocus = 2, kCodeLens = 3,
                       kCodeDeflection = 9;
    MachineControl& machine = *parts_.machine;
    if (code == kCodeModel) machine.SetPushValue(code, state_.modelCode.load());
    if (code == kCodeTuning) machine.SetPushValue(code, state_.machineTweak.load());
    if (code == kCodeLens) machine.SetPushValue(code, state_.lensType.load());
    if (code == kCodeDeflection) machine.SetPushValue(code, state_.twinbeamDeflection.load());
    if (code == kCodeManualFocus) machine.SetManualFocusPushValue(state_.focusX.load(), state_.focusY.load());
    machine.RequestPush(code);
}

// Runs one parameterless machine call between parking and release. When the hand-shake fails the
// call is left out and the caller is not told, so callers must do without its effect.
void ControlPanel::InHandShake(void (MachineControl::*change)()) {
    if (!parts_.machine->SyncMachine()) return;
    (parts_.machine->*change)();
    parts_.machine->ReleaseMachine();
}

void ControlPanel::OnTimer(UINT_PTR id) {
    // The jog control gets its own range of ids first; a timer it declines still goes through the
    // switch below.
    if (id >= kTimerFirstJog && id <= kTimerLastJog && jog_.OnTimer(static_cast<int>(id))) return;
    switch (id) {
    case kTimerRescan:
    case kTimerPush:
    case kTimerStatusPoll:
    case kTimerConnect: parts_.machine->OnConnectionTimer(id); break;
    case kTimerEstimate:
    case kTimerJobProgress:
    case kTimerProcessorDrop: parts_.machine->OnJobTimer(id); break;
    default: break;  // not ours
    }
}

// The query and the suspend itself both disconnect, and both resume events connect, so one sleep
// can bring the same call twice.
void ControlPanel::OnPowerBroadcast(WPARAM event) {
    switch (event) {
    case PBT_APMQUERYSUSPEND:
    case PBT_APMSUSPEND: parts_.machine->DisconnectEngraver(); break;
    case PBT_APMRESUMECRITICAL:
    case PBT_APMRESUMESUSPEND: parts_.machine->ConnectEngraver(); break;
    default: break;
    }
}

// The header is passed on for these two events only; with others the parameter may be null or mean
// something else, and the cast alone does not read it.
void ControlPanel::OnDeviceChange(WPARAM event, LPARAM header) {
    const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_HDR*>(header);
    if (event == DBT_DEVICEARRIVAL) parts_.machine->OnDeviceArrival(broadcast);
    if (event == DBT_DEVICEREMOVECOMPLETE) parts_.machine->OnDeviceRemoval(broadcast);
}

void ControlPanel::OnSessionChange(WPARAM code) {
    if (code != WTS_CONSOLE_DISCONNECT && code != WTS_SESSION_LOCK) return;
    // The watcher is started while the panel still runs, and Close follows. Unlocking or
    // reconnecting never gets this far, as only a lock or a console disconnect passes the test
    // above.
    StartSessionWatcher();
    Close();
}

}  // namespace klv
