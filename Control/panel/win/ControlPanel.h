#pragma once
// The control panel program's one object: the hidden task-bar window that
// receives every system and application message, the tray icon, the 37
// notification events through which the machine thread wakes the user
// interface, and the event loop that waits on both. The engraver connection
// and the job run are reached through MachineControl, the settings and
// languages through PanelServices, the port monitor through
// PortAcknowledger, so that tests can stand in for each.
#include <windows.h>
#include <dbt.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Control/autoport/win/AutomationPort.h"
#include "Control/link/win/EventSets.h"
#include "Control/panel/EventDispatch.h"
#include "Control/panel/JobArrival.h"
#include "Control/panel/StatusText.h"
#include "Control/panel/view/JogControl.h"
#include "Control/panel/view/JogGate.h"
#include "Control/panel/sheet/win/ControlPanelSheet.h"
#include "Control/panel/sheet/win/EventSounds.h"
#include "Control/panel/system/win/ServiceCodeStore.h"
#include "Control/panel/win/EngraverLink.h"
#include "Control/panel/win/MachineControl.h"
#include "Control/panel/win/PanelViewMachine.h"
#include "Control/panel/win/PanelServices.h"
#include "Control/panel/win/PortAcknowledger.h"
#include "Control/panel/win/TrayIcon.h"
#include "Control/panel/win/UserMessages.h"
#include "Control/queue/JobQueue.h"

namespace klv {

// The window timers of the task-bar window.
enum PanelTimer : UINT_PTR {
    kTimerRescan = 1,       // re-enumerate the devices, 30000 ms
    kTimerEstimate = 2,     // estimate progress
    kTimerPush = 3,         // push one pending setting
    kTimerStatusPoll = 4,   // status poll
    kTimerJobProgress = 5,  // job progress
    kTimerFirstJog = 6,     // 6..11: the jog control's auto-repeat
    kTimerLastJog = 11,
    kTimerConnect = 12,        // connect
    kTimerProcessorDrop = 13,  // a job processor the machine thread still read is let go
};
constexpr UINT kConnectDelayMs = 2000;    // the first connect after start-up
constexpr UINT kSheetStatusPollMs = 666;  // the status poll's first tick once the sheet opened

// The tray menu's commands (menu 900).
constexpr WORD kMenuTray = 900;
constexpr WORD kCmdSheetClosed = 2;  // WM_COMMAND 2: the sheet went away
constexpr WORD kCmdExit = 903;
constexpr WORD kCmdLaunch = 904;

struct PanelParts {
    JobQueue* queue;
    MachineControl* machine;
    PanelServices* services;
    PortAcknowledger* acknowledger;
    UserMessages* messages;
    // Where the event sounds go; none: the speaker (PlaySoundW).
    SoundPlayer* sounds = nullptr;
};

class ControlPanel {
public:
    explicit ControlPanel(const PanelParts& parts);
    ~ControlPanel();
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    // Window class, task-bar window, tray icon, events and notifications;
    // false at the first failure.
    bool Init(HINSTANCE instance, const wchar_t* className);
    // Until the quit flag is set; 0.
    int EventLoop();
    void PumpMessages();
    void Run(int32_t eventIndex);
    // The window procedure's body: 1 for every message handled.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void Close();
    void OnExitCommand();

    HWND Window() const { return window_; }
    bool QuitRequested() const { return quit_ != 0; }
    uint32_t StatusId() const { return statusId_; }
    void SetStatusText(uint32_t id);
    void UpdateStatusText();
    // A refused key press: its text stands while the machine stays in
    // `machineState` and the queue in the mode it is in now.
    void ShowRefusal(uint32_t id, int32_t machineState);
    // Keyboard arrows from the pump; true when a step began or ended.
    bool OnArrowKeyDown(WPARAM virtualKey);
    bool OnArrowKeyUp(WPARAM virtualKey);
    // The keyboard or the activation went elsewhere: the key-ups will not
    // come here, so every jog an arrow key holds ends now.
    void OnKeyboardLost();

    // The one jog control: the view page's jog buttons and the focus
    // dialogs press it; every jog command goes through it.
    JogControl& Jog() { return jog_; }
    // The view page while the sheet shows it (null: no sheet).
    void SetJogGate(const JogGate* gate) { jogGate_ = gate; }
    const JogGate* CurrentJogGate() const { return jogGate_; }

    // The sheet's and the sounds' part of the engraver link's host.
    void FillLinkHost(EngraverLinkHost& host);
    // The property sheet: brought forward or made; whether one is open
    // (made when needed); deleted (also on WM_COMMAND 2 from the sheet).
    void LaunchSheet();
    bool EnsureSheet();
    void DeleteSheet();
    bool SheetOpen() const { return sheet_ != nullptr && sheet_->IsOpen(); }
    ControlPanelSheet* Sheet() const { return sheet_; }
    EventSounds& Sounds() { return sounds_; }
    // The automation port (none before Init and after Close).
    AutomationPort* AutoPort() const { return autoPort_.get(); }
    const PanelState& State() const { return state_; }

private:
    static LRESULT CALLBACK TaskBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool RegisterWindowClass(const wchar_t* className);
    bool CreateTaskBarWindow(const wchar_t* className);
    bool InitTaskBar();
    void RegisterNotifications();
    void KillAllTimers();

    // Application messages.
    LRESULT OnAppMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTrayNotify(LPARAM mouseMessage);
    void ShowTrayMenu();
    void OnStatusMessage(uint32_t id);
    void GotoXY(WPARAM x, LPARAM y);
    void GotoZ(LPARAM z);
    void FireLaser(WPARAM wParam, LPARAM lParam);
    void SetPointer(bool on);
    void ApplyOption(MachineOption option, const wchar_t* key);
    void InHandShake(void (MachineControl::*change)());
    // WM_APP+9: the value the system page set goes with the push.
    void OnPushMessage(uint32_t code);
    // System messages.
    void OnTimer(UINT_PTR id);
    void OnPowerBroadcast(WPARAM event);
    void OnDeviceChange(WPARAM event, LPARAM header);
    void OnSessionChange(WPARAM code);

    // Events.
    void OnWake();
    void OnKeyStep(JogDirection direction);
    void OnKeyMove(JogDirection direction);
    void OnKeyHaltX();
    void OnKeyHaltY();
    void OnKeyHalt();
    // A front-panel key of these directions may jog now.
    bool FrontPanelMayJog(JogDirection direction) const;
    void OnModelChanged();
    void OnAutofocusError(uint32_t id);
    void OnAutomationInput();
    void MakeAutomationPort();
    // WM_APP+17: the port's actions and events go to the machine session.
    void CopyAutomationFunctions();

    // The sheet's copies of the machine's state, from the last hand-shake;
    // a change of model family builds the sheet again for the new family.
    void RefreshPanelState();
    void ConfirmHomeZ();
    void OnSheetStep(SheetStep step);

    // The job arrival.
    void OnJobArrived(WPARAM port, LPARAM tag);
    void QueueSpoolFile(const std::u16string& stem, unsigned port);
    void AcknowledgeJob(const std::u16string& folder, const std::u16string& stem, unsigned port);
    // A copy of a spool file that was not queued, beside it; empty when none could be made.
    std::u16string KeepSpoolFile(const std::u16string& folder, const std::u16string& stem);
    void TellArrivalFailure(ArrivalOutcome outcome, const std::u16string& kept);

    std::wstring Text(uint32_t id) const;

    PanelParts parts_;
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    volatile LONG quit_ = 0;  // ends the event loop
    std::wstring className_;
    HDEVNOTIFY deviceNotification_ = nullptr;
    bool sessionNotification_ = false;
    TrayIcon tray_;
    NotificationEvents events_;
    uint32_t statusId_;
    ShownRefusal refusal_;

    // The jog control's events and timers: the machine's command events and
    // this window's timers 6..11 and 4.
    class JogWindowOutputs final : public JogOutputs {
    public:
        explicit JogWindowOutputs(ControlPanel& panel) : panel_(panel) {}
        bool Signal(int command) override;
        bool StartTimer(int id) override;
        void StopTimer(int id) override;
        void PollStatusFast() override;

    private:
        ControlPanel& panel_;
    };
    JogWindowOutputs jogOutputs_{*this};
    JogControl jog_{jogOutputs_};
    const JogGate* jogGate_ = nullptr;
    // The view page's view of the machine and this window; made with the
    // first sheet, it outlives every sheet.
    std::unique_ptr<PanelViewMachine> viewMachine_;
    SystemSoundPlayer speaker_;
    EventSounds sounds_;
    PanelState state_;
    ServiceCodeStore serviceCode_;        // set by an administrator; read when a service key needs it
    ControlPanelSheet* sheet_ = nullptr;  // owned; null while closed
    int32_t engraverDeflection_ = 0;      // the two-beam deflection the engraver last had, steps
    // Stopped and freed before the window and the sheet go, so that its
    // threads' last sends find the control panel whole.
    std::unique_ptr<AutomationPort> autoPort_;
    int32_t sheetModelCode_ = 0;  // the model code the sheet's pages were made for
};

// Debug traces of the control panel: the function's name, a colon, two blanks.
void PanelTrace(const char* text);

}  // namespace klv
