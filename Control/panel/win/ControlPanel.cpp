/*
 * Runs the control panel's hidden tray window and the loop that joins the machine's notification
 * events, Windows messages and the operator's sheet. Init builds the window, tray icon, events and
 * automation port in that order. EventLoop then sends each wake-up either to PumpMessages or to
 * Run, which turns an event into a call on the machine, the jog control or the sheet.
 * RefreshPanelState copies the machine's snapshot into state_, which the sheet and the automation
 * port read. It can also replace the sheet, so sheet_ has to be tested again after calls that
 * refresh or pump messages. Close takes everything down, stopping the port before the sheet goes.
 */
#include "Control/panel/win/ControlPanel.h"

#include <wtsapi32.h>

#include <algorithm>

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/StatusText.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/win/PanelMessageVouchers.h"
#include "common/framework/win/MessageBox.h"

namespace klv {
namespace {

// The USB device interface class the engraver registers under.
constexpr GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr WORD kProgramIcon = 2;
// The size only satisfies CreateWindowExW: the window is hidden as soon as it is made and serves
// as message target and owner.
constexpr int kTaskBarWidth = 480;
constexpr int kTaskBarHeight = 360;
// 128 characters with the terminator is the most a tray icon's tip holds.
constexpr int kTipChars = 128;
// The index NotificationEvents::Wait gives for input in the thread's queue.
constexpr DWORD kQueuedInput = kNotificationEventCount;
// The status poll while a jog lasts.
constexpr UINT kJogStatusPollMs = 200;

// JogWindowOutputs::Signal passes the jog control's number straight to SignalCommand, so the two
// enumerations must agree value by value. Renumbering one alone would set off a different motion.
static_assert(static_cast<int>(kJogStepNorth) == static_cast<int>(kCmdEvStepNorth) &&
                  static_cast<int>(kJogHalt) == static_cast<int>(kCmdEvHalt) &&
                  static_cast<int>(kJogMoveZDown) == static_cast<int>(kCmdEvMoveZDown),
              "the jog control numbers its commands as the command event set does");
// StartTimer and StopTimer cast the jog control's timer id straight to a window timer id, and
// KillAllTimers relies on the range having no gaps.
static_assert(static_cast<UINT_PTR>(kJogTimerZDown) == static_cast<UINT_PTR>(kTimerFirstJog) &&
                  static_cast<UINT_PTR>(kJogTimerNorth) == static_cast<UINT_PTR>(kTimerLastJog),
              "the jog control's timers are the window's timers 6..11");

// The jog control's direction of a front-panel key; kJogAxes for none.
JogAxis AxisOf(JogDirection direction) {
    // The four diagonals fall to the default and yield kJogAxes, since they have no single axis.
    // OnKeyStep therefore ignores them, while OnKeyMove has commands of its own for them.
    switch (direction) {
    case JogDirection::kLeft: return kJogLeft;
    case JogDirection::kRight: return kJogRight;
    case JogDirection::kNorth: return kJogNorth;
    case JogDirection::kSouth: return kJogSouth;
    case JogDirection::kZUp: return kJogZUp;
    case JogDirection::kZDown: return kJogZDown;
    default: return kJogAxes;
    }
}

// Up and Down jog the Y direction, not Z: no arrow key reaches the Z axis.
JogAxis AxisOfKey(WPARAM key) {
    switch (key) {
    case VK_LEFT: return kJogLeft;
    case VK_RIGHT: return kJogRight;
    case VK_UP: return kJogNorth;
    case VK_DOWN: return kJogSouth;
    default: return kJogAxes;
    }
}

}  // namespace

void PanelTrace(const char* text) { OutputDebugStringA(text); }

// The sheet's status texts with a job's name, and their room.
constexpr int kStatusTextChars = 256;

// The machine, queue, messages and services in parts are used without a null test and must be
// supplied. Sounds may be null, in which case the panel's own speaker_ plays them.
ControlPanel::ControlPanel(const PanelParts& parts)
    : parts_(parts)
    , statusId_(kStrConnecting)
    , sounds_(parts.sounds != nullptr ? *parts.sounds : speaker_) {}

ControlPanel::~ControlPanel() {
    // The port's threads end first (their boxes are the sheet's); the sheet's
    // pages still hold the port while they go.
    if (autoPort_ != nullptr) autoPort_->Stop();
    DeleteSheet();
    autoPort_.reset();
    parts_.machine->DeleteJobProcessors();
    if (deviceNotification_ != nullptr) UnregisterDeviceNotification(deviceNotification_);
    tray_.Remove();
    // After Close window_ is null and this block is skipped. It does the work when the panel is
    // destroyed without Close, for instance after a failed Init.
    if (window_ != nullptr && IsWindow(window_)) {
        // Cutting the link first makes TaskBarWindowProc hand the messages of DestroyWindow to the
        // default procedure, not to an object that is half destroyed.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    // This comes after the window is destroyed, because Windows refuses to unregister a class that
    // still has one. The name is empty unless this panel registered the class itself.
    if (!className_.empty()) UnregisterClassW(className_.c_str(), instance_);
}

std::wstring ControlPanel::Text(uint32_t id) const {
    // Both strings hold 16-bit units on Windows, so copying unit by unit keeps the text intact,
    // surrogate pairs included.
    const std::u16string text = LoadLocalizedWString(id);
    return std::wstring(text.begin(), text.end());
}

// The order matters: the class is needed for the window, and the tray icon, the device
// notifications and the automation port all use the window's handle. A failed step returns false
// without undoing the earlier ones; the destructor does that. A missing engraver is no failure.
bool ControlPanel::Init(HINSTANCE instance, const wchar_t* className) {
    instance_ = instance;
    if (!RegisterWindowClass(className)) {
        PanelTrace("ControlPanel.Init:  RegisterClass fails.\n");
        return false;
    }
    if (!CreateTaskBarWindow(className)) {
        PanelTrace("ControlPanel.Init:  CreateTaskBarWindow fails.\n");
        return false;
    }
    if (!InitTaskBar()) {
        PanelTrace("ControlPanel.Init:  InitTaskBar fails.\n");
        return false;
    }
    if (!events_.Create()) {
        EnsureSheet();  // the box's owner when it opens
        parts_.messages->ShowErrorNow(Text(kStrInitErrorText), Text(kStrInitErrorCaption));
        return false;
    }
    RegisterNotifications();
    MakeAutomationPort();
    // With an engraver present, connecting is left to the kTimerConnect message and does not hold
    // up Init. No sheet is open yet, so the status id is just stored, and LaunchSheet shows the
    // text later.
    const bool present = parts_.machine->EngraverPresent();
    if (present) SetTimer(window_, kTimerConnect, kConnectDelayMs, nullptr);
    statusId_ = present ? kStrConnected : kStrNotConnected;
    return true;
}

bool ControlPanel::RegisterWindowClass(const wchar_t* className) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = TaskBarWindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kProgramIcon));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszMenuName = MAKEINTRESOURCEW(kMenuTray);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass)) return false;
    // Kept only after success, so the destructor does not unregister a class that this panel
    // failed to register.
    className_ = className;
    return true;
}

bool ControlPanel::CreateTaskBarWindow(const wchar_t* className) {
    window_ =
        CreateWindowExW(WS_EX_APPWINDOW, className, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        kTaskBarWidth, kTaskBarHeight, nullptr, nullptr, instance_, nullptr);
    if (window_ == nullptr) return false;
    // The pointer is set after creation, so messages sent during CreateWindowExW, WM_CREATE among
    // them, find no panel and get default handling. Set-up that needs the panel cannot go into
    // WM_CREATE.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(window_, SW_HIDE);
    return true;
}

bool ControlPanel::InitTaskBar() {
    wchar_t tip[kTipChars] = {};
    LoadLocalizedString(kStrTrayTip, tip, kTipChars);
    return tray_.Add(window_, instance_, tip);
}

// Asks Windows to send WM_DEVICECHANGE for USB devices and WM_WTSSESSION_CHANGE for this session
// to the window. Either failure is only traced, and the panel runs on without those messages.
void ControlPanel::RegisterNotifications() {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kUsbDeviceInterface;
    deviceNotification_ = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (deviceNotification_ == nullptr) PanelTrace("Unable to register engraver device.\n");
    // The result is kept because Close must end the registration while the window still exists,
    // and only if it was made.
    sessionNotification_ = WTSRegisterSessionNotification(window_, NOTIFY_FOR_THIS_SESSION) != FALSE;
    if (!sessionNotification_) PanelTrace("Unable to register for session change events.\n");
}

void ControlPanel::KillAllTimers() {
    for (UINT_PTR id :
         {kTimerStatusPoll, kTimerPush, kTimerJobProgress, kTimerEstimate, kTimerRescan, kTimerProcessorDrop})
        KillTimer(window_, id);
    // Counts down over the jog timers, 11 to 6. The unsigned id stops at 5, so it cannot wrap
    // below zero as long as the first jog timer is above 0.
    for (UINT_PTR id = kTimerLastJog; id >= kTimerFirstJog; --id) KillTimer(window_, id);
}

// One wait covers both the notification events and the thread's message queue. The quit flag is
// tested between wake-ups, so the batch in hand is finished first.
int ControlPanel::EventLoop() {
    while (!QuitRequested()) {
        const DWORD woken = events_.Wait();
        if (woken == kQueuedInput) {
            PumpMessages();
        } else {
            Run(static_cast<int32_t>(woken));
        }
    }
    // PumpMessages has already taken WM_QUIT out of the queue. Posting it again lets any message
    // loop that runs after this one on the thread end too.
    PostQuitMessage(0);
    return 0;
}

// Empties the whole queue before returning. The sheet also gets this as its pump, so it can run
// nested inside a handler, and any message may close or replace the sheet.
void ControlPanel::PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        bool jogged = false;
        if (msg.message == WM_KEYDOWN) jogged = OnArrowKeyDown(msg.wParam);
        if (msg.message == WM_KEYUP) jogged = OnArrowKeyUp(msg.wParam);
        // Only the flag is set here, since the pump may be running nested; EventLoop sees the flag
        // once control is back there.
        if (msg.message == WM_QUIT) InterlockedExchange(&quit_, 1);
        // An arrow key that jogs goes nowhere else: the sheet's dialog
        // manager would move the focus with it (into the job number, which
        // takes the keyboard and ends the keys' jogging) and a focused list
        // would change its selection.
        if (jogged) continue;
        // The dialog manager gets each message first so that Tab and the other dialog keys work in
        // the sheet. What it handles must not be dispatched a second time.
        if (sheet_ == nullptr || !sheet_->IsDialogMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The operator closed the sheet (its Cancel or a page's Close): it goes now.
        if (sheet_ != nullptr && !sheet_->HasCurrentPage()) DeleteSheet();
    }
}

// ActionForEvent translates the event's index, and a direction comes with the front-panel keys.
// Actions that touch the sheet test SheetOpen, because events keep arriving while no sheet is up.
void ControlPanel::Run(int32_t index) {
    const EventAction event = ActionForEvent(index);
    MachineControl& machine = *parts_.machine;
    switch (event.action) {
    case PanelAction::kWake: OnWake(); break;
    case PanelAction::kFlashReceive:
        if (SheetOpen()) sheet_->Strip().FlashReceive(true);
        break;
    case PanelAction::kFlashTransmit:
        if (SheetOpen()) sheet_->Strip().FlashTransmit(true);
        break;
    case PanelAction::kDeviceStatus: machine.OnDeviceStatus(); break;
    case PanelAction::kNoResponse: SetStatusText(kStrNoResponse); break;
    case PanelAction::kKeyStep: OnKeyStep(event.direction); break;
    case PanelAction::kKeyMove: OnKeyMove(event.direction); break;
    case PanelAction::kKeyHaltX: OnKeyHaltX(); break;
    case PanelAction::kKeyHaltY: OnKeyHaltY(); break;
    case PanelAction::kKeyHalt: OnKeyHalt(); break;
    case PanelAction::kStartKey: machine.OnStartKey(); break;
    case PanelAction::kPauseKey: machine.PauseOrResume(0); break;
    case PanelAction::kPowerKey: machine.OnPowerKey(); break;
    case PanelAction::kPrintParamsChanged:
        if (SheetOpen()) sheet_->RefreshViewPage();
        break;
    case PanelAction::kModelChanged: OnModelChanged(); break;
    case PanelAction::kJobComplete: machine.OnJobComplete(); break;
    case PanelAction::kAutofocusTooTall: OnAutofocusError(kStrAutofocusTooTall); break;
    case PanelAction::kAutofocusTooShort: OnAutofocusError(kStrAutofocusTooShort); break;
    case PanelAction::kAutomationInput: OnAutomationInput(); break;
    case PanelAction::kNothing: break;
    case PanelAction::kWaitFailed: PanelTrace("WAIT FAILED.\n"); break;
    case PanelAction::kUnknownEvent:
    default: PanelTrace("ControlPanel::Run:  Unknown event.\n"); break;
    }
}

void ControlPanel::OnWake() {
    MachineControl& machine = *parts_.machine;
    // If the machine cannot be synchronised, this wake-up is dropped whole: neither the status nor
    // a running job is touched.
    if (!machine.SyncMachine()) return;
    const MachineSnapshot now = machine.Snapshot();
    const int32_t alwaysHomeXy = parts_.services->ReadSetting(L"AlwaysHomeXy", 0);
    // State 1 interrupts in every case, state 3 only while the AlwaysHomeXy setting is 0. With
    // state 3 and the setting at 1, the display is refreshed and the method returns before the
    // pause.
    const bool interrupted = now.machineState == 1 || (now.machineState == 3 && alwaysHomeXy == 0);
    const bool running = parts_.queue->IsProcessing();
    // A fault is taken only when there is a running job to pause for it; otherwise it is left
    // pending. Taking it must happen between SyncMachine and ReleaseMachine.
    const int32_t fault = running && interrupted ? machine.TakePendingFault() : 0;
    // Released before the display work and PauseOrResume, so the machine is not held through calls
    // that may rebuild the sheet.
    machine.ReleaseMachine();
    UpdateStatusText();
    if (SheetOpen()) {
        sheet_->RefreshMachineStatus();
        sheet_->UpdatePauseButton();
    }
    if (!interrupted) return;
    if (running) machine.PauseOrResume(fault);
    // In state 1 without a valid status the job cannot go on, so the queue is set idle and the job
    // processors are dropped, after the pause above has dealt with the running job.
    if (!now.statusValid && now.machineState == 1) {
        parts_.queue->SetMode(kQueueIdle);
        machine.DeleteJobProcessors();
    }
}

// Front-panel keys follow the page's jog buttons, and a diagonal needs both of its axes enabled.
// Without a gate no page restricts them, so the running machine thread is enough. The arrow keys
// differ: they need a gate.
bool ControlPanel::FrontPanelMayJog(JogDirection direction) const {
    if (!parts_.machine->Snapshot().machineThreadRunning) return false;
    if (jogGate_ == nullptr) return true;
    switch (direction) {
    case JogDirection::kNorthLeft:
        return jogGate_->JogButtonEnabled(kJogNorth) && jogGate_->JogButtonEnabled(kJogLeft);
    case JogDirection::kNorthRight:
        return jogGate_->JogButtonEnabled(kJogNorth) && jogGate_->JogButtonEnabled(kJogRight);
    case JogDirection::kSouthLeft:
        return jogGate_->JogButtonEnabled(kJogSouth) && jogGate_->JogButtonEnabled(kJogLeft);
    case JogDirection::kSouthRight:
        return jogGate_->JogButtonEnabled(kJogSouth) && jogGate_->JogButtonEnabled(kJogRight);
    default: {
        const JogAxis axis = AxisOf(direction);
        return axis != kJogAxes && jogGate_->JogButtonEnabled(axis);
    }
    }
}

void ControlPanel::OnKeyStep(JogDirection direction) {
    const JogAxis axis = AxisOf(direction);
    if (axis == kJogAxes || !FrontPanelMayJog(direction)) return;
    // A front-panel step is one press and its release.
    jog_.Press(axis);
    SetStatusText(kStrManualMotion);
    // Reusing the status poll's id replaces its interval with 200 ms and adds no second timer.
    SetTimer(window_, kTimerStatusPoll, kJogStatusPollMs, nullptr);
    jog_.Release(axis);
}

void ControlPanel::OnKeyMove(JogDirection direction) {
    if (!FrontPanelMayJog(direction)) return;
    int command = -1;
    switch (direction) {
    case JogDirection::kLeft: command = kCmdEvMoveLeft; break;
    case JogDirection::kRight: command = kCmdEvMoveRight; break;
    case JogDirection::kNorth: command = kCmdEvMoveNorth; break;
    case JogDirection::kSouth: command = kCmdEvMoveSouth; break;
    case JogDirection::kZUp: command = kCmdEvMoveZUp; break;
    case JogDirection::kZDown: command = kCmdEvMoveZDown; break;
    case JogDirection::kNorthLeft: command = kCmdEvMoveNorthLeft; break;
    case JogDirection::kNorthRight: command = kCmdEvMoveNorthRight; break;
    case JogDirection::kSouthLeft: command = kCmdEvMoveSouthLeft; break;
    case JogDirection::kSouthRight: command = kCmdEvMoveSouthRight; break;
    default: return;
    }
    const bool zMove = direction == JogDirection::kZUp || direction == JogDirection::kZDown;
    // A Z move waits while the machine is in manual motion. The move goes
    // through the jog control, whose record of the last command decides
    // whether the front panel's halt keys that follow are signalled.
    if (!(zMove && parts_.machine->Snapshot().machineState == 4)) jog_.SignalFrontPanelMove(command);
    // The text is set even when the Z move was held back above; in that case state 4 already means
    // manual motion.
    SetStatusText(kStrManualMotion);
}

// The halts ask neither the gate nor the machine thread's state, unlike steps and moves, so a
// motion can still be stopped after the page has disabled its jog buttons.
void ControlPanel::OnKeyHaltX() { jog_.HaltX(); }
void ControlPanel::OnKeyHaltY() { jog_.HaltY(); }
void ControlPanel::OnKeyHalt() { jog_.SignalFrontPanelHalt(); }

// Returns true only when the key was taken for a jog, and PumpMessages then swallows the message.
// Each false lets the key do its usual work in the sheet, such as moving the focus. A running job
// turns the keys off whatever the gate says.
bool ControlPanel::OnArrowKeyDown(WPARAM key) {
    const JogAxis axis = AxisOfKey(key);
    if (axis == kJogAxes) return false;
    if (parts_.queue->IsProcessing()) return false;
    if (jogGate_ == nullptr || !jogGate_->ArrowKeysJog()) return false;
    if (!parts_.machine->Snapshot().machineThreadRunning || !jogGate_->JogButtonEnabled(axis)) return false;
    jog_.KeyDown(axis);
    SetStatusText(kStrManualMotion);
    return true;
}

bool ControlPanel::OnArrowKeyUp(WPARAM key) {
    const JogAxis axis = AxisOfKey(key);
    // A key that holds a jog ends it, whatever the page shows by now.
    if (axis == kJogAxes || !jog_.KeyHeld(axis)) return false;
    jog_.KeyUp(axis);
    return true;
}

// Once the keyboard is gone the key's WM_KEYUP goes to another window, so a jog held by a key has
// to be ended here.
void ControlPanel::OnKeyboardLost() { jog_.ReleaseKeys(); }

bool ControlPanel::JogWindowOutputs::Signal(int command) {
    return panel_.parts_.machine->SignalCommand(command);
}

bool ControlPanel::JogWindowOutputs::StartTimer(int id) {
    // The null test matters after Close: with no window SetTimer would choose an id of its own,
    // and StopTimer could not find that timer again.
    return panel_.window_ != nullptr &&
           SetTimer(panel_.window_, static_cast<UINT_PTR>(id), kJogRepeatMs, nullptr) != 0;
}

void ControlPanel::JogWindowOutputs::StopTimer(int id) {
    if (panel_.window_ != nullptr) KillTimer(panel_.window_, static_cast<UINT_PTR>(id));
}

void ControlPanel::JogWindowOutputs::PollStatusFast() {
    if (panel_.window_ != nullptr) SetTimer(panel_.window_, kTimerStatusPoll, kJogStatusPollMs, nullptr);
}

void ControlPanel::OnModelChanged() {
    parts_.machine->DisconnectEngraver();
    parts_.messages->ShowInformation(Text(kStrModelChangedText), Text(kStrModelChangedCaption));
}

void ControlPanel::OnAutofocusError(uint32_t id) {
    // Only the too-tall message has a variant for table kind 2; a too-short error keeps its text
    // with any table.
    if (id == kStrAutofocusTooTall && parts_.machine->Snapshot().tableKind == 2)
        id = kStrAutofocusTooTallTable;
    parts_.messages->ShowError(Text(id), Text(kStrAutofocusCaption));
}

void ControlPanel::OnAutomationInput() {
    // Stays at -1 when the machine cannot be synchronised, and the input is then ignored. The
    // machine is released before OnInput, because a message box may stay open for as long as the
    // operator likes.
    int32_t index = -1;
    if (parts_.machine->SyncMachine()) {
        index = parts_.machine->LastAutomationInput();
        parts_.machine->ReleaseMachine();
    }
    if (index < 0 || autoPort_ == nullptr) return;
    // An input's message is owned by the sheet, which opens for it.
    HWND owner = nullptr;
    if (autoPort_->MessageOption()) {
        if (!SheetOpen()) LaunchSheet();
        if (SheetOpen()) owner = sheet_->Window();
    }
    // The input is passed on even if the sheet could not be opened; its message then simply has no
    // owner.
    autoPort_->OnInput(owner, index);
}

namespace {
// miscFlags bit 1: the engraver's stop bit, which the autofocus action waits for.
constexpr uint8_t kMiscStopBitMask = 0x02;
}  // namespace

void ControlPanel::MakeAutomationPort() {
    AutomationPortParts parts;
    parts.panelWindow = window_;
    parts.queue = parts_.queue;
    // The callbacks get copies of the handle and the pointers, so they do not read window_, which
    // Close sets to null.
    const HWND window = window_;
    parts.sendToPanel = [window](UINT message, WPARAM wParam, LPARAM lParam) {
        return SendPanelMessage(window, message, wParam, lParam);
    };
    MachineControl* machine = parts_.machine;
    parts.signalCommand = [machine](int index) { return machine->SignalCommand(index); };
    PanelState* state = &state_;
    // Reads the values RefreshPanelState last stored, without synchronising the machine. With the
    // mask 0x02, flags of 0x06 report the stop bit as set and flags of 0x05 do not.
    parts.readAutofocus = [state] {
        return AutoFocusReading{state->positionY.load(), (state->miscFlags.load() & kMiscStopBitMask) != 0};
    };
    PanelServices* services = parts_.services;
    parts.section = services->OpenAutomationSection();
    parts.readMessageOption = [services] { return services->ReadSetting(L"AutoMessageOption", 0); };
    parts.writeMessageOption = [services](int32_t on) {
        return services->WriteSetting(L"AutoMessageOption", on);
    };
    // The house message box with the action's button; Cancel beside it.
    parts.showMessage = [](HWND owner, const AutoPortInput& input, uint32_t buttonCaptionId) {
        constexpr uint32_t kAutomationEventCaption = 2415, kIconBits = 0xF0;
        const std::wstring text(input.text.begin(), input.text.end());
        const std::u16string caption = LoadLocalizedWString(kAutomationEventCaption);
        MessageBox box;
        box.SetFirstButtonCaption(buttonCaptionId);
        // Only the icon bits of the input's type are let through, so it cannot change the buttons.
        // A type of 0x34, for example, gives 0x30, and with MB_OKCANCEL the box is shown as 0x31.
        const UINT type = MB_OKCANCEL | (static_cast<UINT>(input.messageType) & kIconBits);
        return box.Show(owner, text.c_str(), reinterpret_cast<const wchar_t*>(caption.c_str()), type) == IDOK;
    };
    // The panel works without a port: a failed allocation is traced, and users of autoPort_ must
    // test it for null.
    autoPort_.reset(new (std::nothrow) AutomationPort(std::move(parts)));
    if (autoPort_ == nullptr)
        PanelTrace("ControlPanel::MakeAutomationPort:  no memory for the automation port.\n");
}

void ControlPanel::CopyAutomationFunctions() {
    // The port is tested first so that no synchronisation is left without its release. The arrays
    // are filled and handed over while the machine is held.
    if (autoPort_ == nullptr || !parts_.machine->SyncMachine()) return;
    int32_t actions[kAutoPortInputs], outputs[kAutoPortOutputs];
    autoPort_->Functions(actions, outputs);
    parts_.machine->CopyAutomationFunctions(actions, outputs);
    parts_.machine->ReleaseMachine();
}

void ControlPanel::LaunchSheet() {
    if (SheetOpen()) {
        // In front of whatever holds the foreground, even a window that keeps coming back.
        constexpr int kForegroundTries = 4;
        const HWND sheet = sheet_->Window();
        // Each try sends the current foreground window to the bottom and raises the sheet. The
        // limit of four keeps a window that fights back from locking the panel in this loop.
        for (int i = 0; i < kForegroundTries && GetForegroundWindow() != sheet; ++i) {
            const HWND front = GetForegroundWindow();
            if (front != nullptr)
                SetWindowPos(front, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            BringWindowToTop(sheet);
        }
        ShowWindow(sheet, SW_HIDE);
        ShowWindow(sheet, SW_SHOW);
        return;
    }
    DeleteSheet();  // a closed one left over
    // The pages are built from state_, so it must be current first. With no sheet open,
    // RefreshPanelState returns before its own call of LaunchSheet, which keeps the two from
    // calling each other without end.
    RefreshPanelState();
    SheetContext context;
    context.queue = parts_.queue;
    context.state = &state_;
    context.sounds = &sounds_;
    context.serviceCode = &serviceCode_;
    context.autoPort = autoPort_.get();
    context.panelWindow = window_;
    context.retailMode = parts_.services->ReadSetting(L"RetailMode", 0);
    context.pump = [this] { PumpMessages(); };
    // Made once and kept for later sheets, since it depends only on the panel's window and parts.
    // Without it no sheet is opened.
    if (!viewMachine_)
        viewMachine_.reset(new (std::nothrow) PanelViewMachine(*parts_.machine, window_, parts_.messages));
    if (!viewMachine_) return;
    context.jog = &jog_;
    context.viewMachine = viewMachine_.get();
    context.setJogGate = [this](const JogGate* gate) { SetJogGate(gate); };
    context.displayProcessor = parts_.machine->DisplayReaderSlot();
    context.displayPowerTable = parts_.machine->DisplayPowerTable();
    auto* sheet = new (std::nothrow) ControlPanelSheet(context);
    if (sheet == nullptr) return;
    if (!sheet->Launch(window_)) {
        delete sheet;
        return;
    }
    // Stored only after Launch has succeeded, so messages handled during the launch still find no
    // sheet, and a failed one can be deleted directly.
    sheet_ = sheet;
    sheetModelCode_ = state_.modelCode.load();
    // Id 0 writes the current text into the new strip. UpdateStatusText alone would leave the
    // strip without it whenever the id has not changed.
    SetStatusText(0);
    UpdateStatusText();
    SetTimer(window_, kTimerStatusPoll, kSheetStatusPollMs, nullptr);
}

// LaunchSheet reports no result, so success is read from whether a sheet is open afterwards.
bool ControlPanel::EnsureSheet() {
    if (!SheetOpen()) LaunchSheet();
    return SheetOpen();
}

void ControlPanel::DeleteSheet() {
    // Forgotten first: messages pumped while its teardown waits find no sheet.
    ControlPanelSheet* sheet = sheet_;
    sheet_ = nullptr;
    delete sheet;
}

// Takes one snapshot and spreads it over the fields of state_. It may delete the sheet and make
// another when the model changes, so callers must not keep a sheet pointer across this call.
void ControlPanel::RefreshPanelState() {
    const MachineSnapshot now = parts_.machine->Snapshot();
    state_.machineThreadRunning = now.machineThreadRunning;
    // A valid status counts only while the machine thread runs; one left over from a stopped
    // thread does not show as connected.
    state_.connected = now.machineThreadRunning && now.statusValid;
    state_.machineState = now.machineState;
    state_.modelCode = now.modelCode;
    state_.errorBox = parts_.messages->ErrorBoxShown();
    state_.ready = now.machineReady;
    state_.tableKind = now.tableKind;
    state_.lensType = now.lensType;
    state_.machineTweak = now.machineTweak;
    state_.positionX = now.position.x;
    state_.positionY = now.position.y;
    state_.positionZ = now.position.z;
    state_.fieldWidthMils = now.limits.fieldXMils;
    state_.fieldHeightMils = now.limits.fieldYMils;
    state_.focusX = now.manualFocusX;
    state_.focusY = now.manualFocusY;
    // Only a change on the engraver's side is taken: a value the deflection
    // dialog has just written waits here for its push.
    if (now.focusOffset != engraverDeflection_)
        state_.twinbeamDeflection = engraverDeflection_ = now.focusOffset;
    state_.serialNumber = now.machineValue;
    state_.usbSpeed = now.usbSpeed;
    state_.status = now.status;
    state_.sensorFlags = now.status.sensorFlags;
    state_.miscFlags = now.status.miscFlags;
    // Model code 0: no engraver is connected (it was pulled out, say); the
    // pages stay those of the last one until another family connects.
    if (!SheetOpen() || now.modelCode == sheetModelCode_ || now.modelCode == 0) return;
    if (ModelFamily(now.modelCode) != ModelFamily(sheetModelCode_)) {
        // The pages are the family's: the sheet is made again on the same page.
        const int page = sheet_->CurrentPageIndex();
        DeleteSheet();
        LaunchSheet();
        if (SheetOpen() && page >= 0) sheet_->SelectPage(page);
    }
    // A new model of the same family keeps its pages and just updates the code, so later refreshes
    // return early again.
    sheetModelCode_ = now.modelCode;
}

void ControlPanel::OnSheetStep(SheetStep step) {
    if (!SheetOpen()) return;
    switch (step) {
    case SheetStep::kLeaveFocusView: sheet_->LeaveFocusView(); break;
    case SheetStep::kRedrawPreview: sheet_->RedrawPreview(); break;
    case SheetStep::kStartProgressRefresh:
        // The refresh can replace the sheet or fail to reopen it, so the test at the top of the
        // method no longer holds afterwards.
        RefreshPanelState();
        if (SheetOpen()) sheet_->StartProgressRefresh();
        break;
    case SheetStep::kRefreshMachineStatus: sheet_->RefreshMachineStatus(); break;
    case SheetStep::kRefreshViewPage: sheet_->RefreshViewPage(); break;
    case SheetStep::kTeachAutofocusHeight:
        if (!sheet_->TeachAutofocusHeight())
            PanelTrace("ControlPanel::RequestAutofocusTeach:  the system page did not start the teach.\n");
        break;
    }
}

// The callbacks look up the sheet when they are called, so they follow it through closing and
// rebuilding. They hold this panel's pointer, so the host must not call them once the panel is
// gone.
void ControlPanel::FillLinkHost(EngraverLinkHost& host) {
    host.sheetOpen = [this] { return SheetOpen(); };
    host.ensureSheet = [this] { return EnsureSheet(); };
    host.sheetDisabled = [this] { return SheetOpen() && !IsWindowEnabled(sheet_->Window()); };
    host.sheetStep = [this](SheetStep step) { OnSheetStep(step); };
    host.drawProgress = [this](int64_t position) {
        if (SheetOpen()) sheet_->DrawJobProgress(position);
    };
    host.setEstimate = [this](int32_t perMille) {
        if (SheetOpen()) sheet_->SetEstimateProgress(perMille);
    };
    host.viewButtonEnabled = [this](ViewButton button) {
        // With no sheet there is no disabled button to respect, so both count as enabled.
        if (!SheetOpen()) return true;
        return button == ViewButton::kStart ? sheet_->ViewStartEnabled() : sheet_->ViewPauseEnabled();
    };
    host.screenOwner = [this] { return SheetOpen() ? sheet_->Window() : window_; };
    host.playSound = [this](int index) { sounds_.Play(index); };
    host.automationFunctions = [this](int32_t* actions, int32_t* outputs) {
        if (autoPort_ == nullptr) return false;
        // The caller's arrays need room for kAutoPortInputs and kAutoPortOutputs entries. They
        // stay untouched when the answer is false.
        int32_t a[kAutoPortInputs], o[kAutoPortOutputs];
        autoPort_->Functions(a, o);
        std::copy(a, a + kAutoPortInputs, actions);
        std::copy(o, o + kAutoPortOutputs, outputs);
        return true;
    };
}

void ControlPanel::ConfirmHomeZ() {
    if (!SheetOpen()) return;
    // Nothing moves here: the home command is signalled only from the callback handed to the
    // question.
    parts_.messages->AskYesNo(Text(kStrHomeZQuestion), Text(kStrHomeZCaption),
                              [this] { jog_.SignalOtherMotion(kCmdEvHomeZ); });
}

// Id 0 repeats the current text. Without a sheet a new id is still remembered, and LaunchSheet
// shows it later.
void ControlPanel::SetStatusText(uint32_t id) {
    if (id != 0) statusId_ = id;
    if (!SheetOpen()) return;
    std::wstring text = Text(statusId_);
    JobQueue& queue = *parts_.queue;
    if ((statusId_ == kStrEngravingFile || statusId_ == kStrProcessingFile) && !queue.IsEmpty()) {
        // The running job's number in the list and its name.
        wchar_t number[32] = {};
        // Index 0 is the newest job while the numbers count from the oldest. With 5 jobs, active
        // index 4 gives number 1 and index 0 gives number 5.
        wsprintfW(number, L" %u. ", static_cast<unsigned>(queue.GetCount() - queue.GetActiveIndex()));
        const std::u16string& name = queue.GetActiveJob()->GetJobName();
        text += number + std::wstring(name.begin(), name.end());
    } else if (statusId_ == kStrReceived && !queue.IsEmpty()) {
        const PrintJob* newest = queue.GetJobAt(0);
        const std::u16string name = newest != nullptr ? newest->GetJobName() : std::u16string();
        text += L" " + std::wstring(name.begin(), name.end());
    }
    // The limit of 256 includes the terminator, so a text of 300 characters is cut to 255 and one
    // of 255 is left whole.
    if (text.size() >= kStatusTextChars) text.resize(kStatusTextChars - 1);
    sheet_->Strip().SetText(text, false);
}

void ControlPanel::UpdateStatusText() {
    RefreshPanelState();
    // Taken after the refresh, which may have rebuilt the sheet and let time pass.
    const MachineSnapshot now = parts_.machine->Snapshot();
    StatusInputs in;
    in.machineThreadRunning = now.machineThreadRunning;
    in.slowDeviceOpen = now.slowDeviceOpen;
    in.machineState = now.machineState;
    in.queueMode = parts_.queue->GetMode();
    in.dualLaserModel = parts_.services->IsDualLaserModel(now.modelCode);
    in.status = now.status;
    in.refusal = refusal_;
    if (!RefusalStands(in)) refusal_ = {};
    const uint32_t id = StatusTextId(in);
    // The strip is written only on a change. A text set directly, such as kStrManualMotion, is
    // part of this comparison and gives way as soon as the computed id differs from it.
    if (id != statusId_) SetStatusText(id);
}

void ControlPanel::ShowRefusal(uint32_t id, int32_t machineState) {
    // The refusal is kept with the machine state and queue mode it arose in, so that
    // UpdateStatusText can judge whether it still stands and does not simply overwrite it at the
    // next poll.
    refusal_ = {id, machineState, parts_.queue->GetMode()};
    SetStatusText(id);
}

void ControlPanel::OnExitCommand() {
    // A modal action of the sheet or an error box is under way otherwise.
    if (!SheetOpen() || (IsWindowEnabled(sheet_->Window()) && !parts_.messages->ErrorBoxShown())) Close();
}

// The port stops first because its boxes belong to the sheet, and it is freed only after the
// sheet's pages have let go of it.
void ControlPanel::Close() {
    if (autoPort_ != nullptr) autoPort_->Stop();
    KillAllTimers();
    DeleteSheet();
    autoPort_.reset();
    tray_.Remove();
    if (sessionNotification_) WTSUnRegisterSessionNotification(window_);
    sessionNotification_ = false;
    // A second call, or one made from a message handled during the teardown above, ends here once
    // the window is gone.
    if (window_ == nullptr || !IsWindow(window_)) return;
    // Deleting the sheet can pump messages, and their handlers may start timers or open a sheet
    // again, so these steps are repeated just before the window goes.
    KillAllTimers();
    parts_.machine->DisconnectEngraver();
    DeleteSheet();
    tray_.Remove();
    const HWND window = window_;
    // Cleared before the destruction, so the jog outputs no longer touch timers and
    // TaskBarWindowProc passes only WM_DESTROY on to the panel.
    window_ = nullptr;
    DestroyWindow(window);
}

LRESULT CALLBACK ControlPanel::TaskBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* panel = reinterpret_cast<ControlPanel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // WM_DESTROY comes while Close has already let go of the handle.
    if (panel != nullptr && (panel->window_ == window || message == WM_DESTROY))
        return panel->WindowProc(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace klv
