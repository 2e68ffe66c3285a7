#pragma once
// The engraver connection of the control panel: the machine session's life
// (connect, disconnect, the please-wait while its thread ends), the
// hand-shake that parks the machine thread before the user interface
// touches what both threads share, the refresh of the control panel's copy
// of the machine state and the pending pushes.
//
// Three rules hold here that keep the engraver and the process safe:
// - a disconnect signals STOP to a running job and awaits its answer
//   (bounded) while the pipes are still open, so the halt reaches the
//   engraver; QUIT follows, and the session closes its pipes only when it
//   is deleted;
// - a session whose machine thread still runs is never deleted: it is kept,
//   with the job processors it reads, until its thread has ended (the next
//   connect waits for it), or left to the process exit;
// - the user interface touches shared data only while it holds the
//   exchange (MachineSession::TakeExchange): a hand-shake that missed the
//   machine thread's offer touches nothing, and a held exchange parks the
//   machine thread until it is handed back.
//
// The job run control (start, pause, resume, completion, estimate) is
// JobRunControl's; the link owns one and hands it the machine.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "Control/panel/EngraverConnection.h"
#include "Control/panel/RunControl.h"
#include "Control/panel/win/JobRunControl.h"
#include "Control/panel/win/MachineControl.h"
#include "Control/queue/JobQueue.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {

class MachineSession;
class PJP;

// What the link and the job run control do to the control panel's sheet.
enum class SheetStep {
    kLeaveFocusView,        // a job starts: the view leaves its focus mode
    kRedrawPreview,         // a job or an estimate starts
    kStartProgressRefresh,  // a job paused or completed
    kRefreshMachineStatus,  // after a status poll: the pages show the machine's state
    kRefreshViewPage,       // the field size changed: the view page shows the selected job again
    kTeachAutofocusHeight,  // the engraver asks for its autofocus height: the system page teaches it
};

// The main view's buttons that the start and pause keys ask first.
enum class ViewButton { kStart, kPause };

// What the link needs of the control panel.
struct EngraverLinkHost {
    HWND window = nullptr;               // owns the connection timers
    std::function<void()> pumpMessages;  // the control panel's pump, run while it waits
    std::function<void(uint32_t)> showStatus;
    std::function<int32_t(const wchar_t* key)> readSetting;  // a machine option, 0 when missing
    // The automation port's six input actions and two output events; false
    // when the control panel has no port.
    std::function<bool(int32_t* actions, int32_t* outputs)> automationFunctions;
    std::function<void()> updateStatusText;  // the status text from the machine state
    // A refused key press as the status text, while the machine stays in the state.
    std::function<void(uint32_t id, int32_t machineState)> showRefusal;
    // The sheet: whether it is open, opening it when it is not (false when
    // it cannot open), whether a modal action has disabled it, a step of its
    // own. None of them: no sheet.
    std::function<bool()> sheetOpen;
    std::function<bool()> ensureSheet;
    std::function<bool()> sheetDisabled;
    std::function<void(SheetStep)> sheetStep;
    // While the selected job runs: the preview draws what the running job's
    // reader has passed, up to `position` (bytes into its page).
    std::function<void(int64_t position)> drawProgress;
    // While an estimate runs, and once at its end (1000): Estimate View's bar.
    std::function<void(int32_t perMille)> setEstimate;
    // Whether the main view's start or pause button is enabled now (its
    // enabling brought up to date from the machine's state first); none, or
    // no sheet: as enabled.
    std::function<bool(ViewButton)> viewButtonEnabled;
    // The owner of the please-wait screen: the sheet's window while it is open, else the task-bar window.
    std::function<HWND()> screenOwner;
    // One of the event sounds (0 job complete, 1 pause, 2 start or resume).
    std::function<void(int)> playSound;
};

class EngraverLink final : public MachineControl {
public:
    EngraverLink(JobQueue& queue, UserMessages& messages);
    ~EngraverLink();
    EngraverLink(const EngraverLink&) = delete;
    EngraverLink& operator=(const EngraverLink&) = delete;

    void Attach(const EngraverLinkHost& host) { host_ = host; }
    const EngraverLinkHost& Host() const { return host_; }

    MachineSnapshot Snapshot() override { return snapshot_; }
    bool EngraverPresent() override;
    void ConnectEngraver() override;
    void DisconnectEngraver() override;
    void OnDeviceArrival(const DEV_BROADCAST_HDR* header) override;
    void OnDeviceRemoval(const DEV_BROADCAST_HDR* header) override;
    void OnDeviceStatus() override;
    void OnConnectionTimer(UINT_PTR id) override;
    void RequestPush(uint32_t code) override;
    void SetPushValue(uint32_t code, int32_t value) override;
    void SetManualFocusPushValue(int32_t xMils, int32_t yMils) override;

    bool SyncMachine() override;
    void ReleaseMachine() override;
    void SetGotoXY(int32_t xMils, int32_t yMils) override;
    void SetGotoZ(int32_t zMils) override;
    void SetFireRequest(const FireRequest& fire) override;
    void SetPointer(bool on) override;
    void SetOption(MachineOption option, bool on) override;
    void SetTravelExhaust(bool on) override;
    void CopyAutomationFunctions(const int32_t* actions, const int32_t* outputs) override;
    void CopyHeadPosition() override;
    void ReadFocusParams() override;
    void RequestAutofocus() override;
    int32_t TakePendingFault() override;
    int32_t LastAutomationInput() override;
    bool SignalCommand(int index) override;

    void OnStartKey() override { jobRun_.OnStartKey(); }
    void PauseOrResume(int32_t fault) override { jobRun_.PauseOrResume(fault); }
    void OnPowerKey() override { jobRun_.OnPowerKey(); }
    void OnPowerButton() override { jobRun_.OnPowerButton(); }
    void OnJobComplete() override { jobRun_.OnJobComplete(); }
    void UpdateRunningPens() override { jobRun_.UpdateRunningPens(); }
    void StartEstimate() override { jobRun_.StartEstimate(); }
    void OnJobTimer(UINT_PTR id) override { jobRun_.OnTimer(id); }
    void DeleteJobProcessors() override { jobRun_.DeleteProcessors(); }
    PJP* const* DisplayReaderSlot() override { return jobRun_.PreviewSlot(); }
    const uint32_t* DisplayPowerTable() override { return jobRun_.PreviewPowerTable(); }

    JobRunControl& JobRun() { return jobRun_; }

    // What the job run control takes of the connection.
    HWND Window() const { return host_.window; }
    bool ProductLine() const { return productLine_; }
    int32_t ReadSetting(const wchar_t* key) const { return host_.readSetting ? host_.readSetting(key) : 0; }
    // The exchange is held: the machine thread is parked until ReleaseMachine.
    bool Parked() const { return held_; }
    // The session while its thread is parked or when it runs none; else null.
    MachineSession* ParkedSession() const;
    // A pause keeps the shown machine state for a while.
    void NotePause(DWORD tick) { lastPause_ = tick; }
    void UpdateStatusText();
    void ShowRefusal(uint32_t id, int32_t machineState) {
        if (host_.showRefusal) host_.showRefusal(id, machineState);
    }
    // The sheet as the host gives it.
    bool SheetOpen() const { return host_.sheetOpen && host_.sheetOpen(); }
    bool EnsureSheet() const { return host_.ensureSheet && host_.ensureSheet(); }
    bool SheetDisabled() const { return host_.sheetDisabled && host_.sheetDisabled(); }
    bool ViewButtonEnabled(ViewButton button) const {
        return !host_.viewButtonEnabled || host_.viewButtonEnabled(button);
    }
    void SheetDo(SheetStep step) const {
        if (SheetOpen() && host_.sheetStep) host_.sheetStep(step);
    }
    void SheetDrawProgress(int64_t position) const {
        if (SheetOpen() && host_.drawProgress) host_.drawProgress(position);
    }
    void SheetSetEstimate(int32_t perMille) const {
        if (SheetOpen() && host_.setEstimate) host_.setEstimate(perMille);
    }
    void PlaySound(int index) const {
        if (host_.playSound) host_.playSound(index);
    }

    // Closes a running older control panel below the version the connection
    // needs; true when one was closed (the connection is tried on the next tick).
    bool CloseRunningOlderPanel();

    // Tests: the session of the connection (null while none), and whether a
    // session was kept because its thread did not end.
    MachineSession* Session() const { return session_.get(); }
    bool HoldsEndingSession() const { return ending_.session != nullptr; }
    bool MachineThreadRunning() const { return runningFlag_ != nullptr && *runningFlag_ != 0; }

private:
    struct SessionThread;  // the machine thread's start block

    bool InActiveConsoleSession() const;
    // Waits (bounded) for a kept session's thread; deletes it when it ended.
    bool WaitForMachineThread();
    bool StartMachineThread();
    // Pumps the control panel's messages until `done` or `ms` passed; true when done.
    bool WaitPumping(uint32_t ms, const std::function<bool()>& done);
    void RefreshMachineState();
    void RefreshMachineLimits();
    // The options the engraver reports, into the settings file where they changed.
    void StoreMachineOptions();
    bool Push(PushKind kind);
    void PushPendingSetting();
    void ShowStatus(uint32_t id);
    // The window's timers; nothing without a window.
    void StartTimer(UINT_PTR id, UINT ms);
    void StopTimer(UINT_PTR id);
    void ForgetMachine();
    // The machine options into the session before its thread starts.
    void CopyOptionsToSession();
    void PollStatus();

    JobQueue& queue_;
    UserMessages& messages_;
    EngraverLinkHost host_;

    std::unique_ptr<MachineSession> session_;
    UniqueHandle thread_;  // the machine thread of session_
    // Set by the machine thread's start, cleared when its body returned; on
    // the heap, so that a kept session's thread still finds it.
    std::unique_ptr<volatile LONG> runningFlag_;
    // The job run control, with the job processors the machine thread reads.
    JobRunControl jobRun_;

    // A session whose thread did not end within the disconnect wait, kept
    // with its thread, its flag and the processors it may still read.
    struct EndingSession {
        std::unique_ptr<MachineSession> session;
        UniqueHandle thread;
        std::unique_ptr<volatile LONG> running;
        PJP* processors[3] = {};
    };
    EndingSession ending_;

    // Counts the sessions made and let go: a wait that pumps messages tells
    // by it that a message it pumped took its session away.
    uint32_t sessionEpoch_ = 0;
    bool handShakeGuard_ = false;  // a hand-shake waits further up the stack
    bool held_ = false;            // the exchange is held
    bool disconnecting_ = false;   // a disconnect waits further up the stack
    bool limitsStale_ = false;
    bool productLine_ = false;
    PendingPushes pending_;
    // Values waiting to be pushed.
    int32_t modelCode_ = 0;
    int32_t machineTweak_ = 0;
    int32_t manualFocusX_ = 0, manualFocusY_ = 0;
    int32_t lensType_ = 0;
    int32_t focusOffset_ = 0;
    ReportedOptions options_;  // as last stored in the settings file
    DWORD lastPause_ = 0;
    DWORD lastGoodPoll_ = 0;
    uint32_t pollPeriodMs_ = 1332;
    MachineSnapshot snapshot_;
};

}  // namespace klv
