#pragma once
// What the control panel's window and event loop need of the engraver
// connection (the machine session's life, the hand-shake that parks the
// machine thread, the status poll and the pending pushes) and of the job
// run control (start, pause, power key, completion, estimate). The
// ControlPanel holds one; until those are fitted, UnfittedMachineControl
// stands in: it never connects, every hand-shake fails, so every handler
// that needs the machine does nothing, and a job start is refused aloud.
#include <windows.h>
#include <dbt.h>

#include <cstdint>

#include "Control/panel/AppMessages.h"
#include "Control/panel/win/UserMessages.h"
#include "Control/session/DisplayStatus.h"

namespace klv {

// The machine options a system page changes by message.
enum class MachineOption {
    kExhaustAirflow,      // WM_APP+16
    kDisableGoHome,       // WM_APP+19 (the running job's processor too)
    kDisableZHoming,      // WM_APP+20
    kReducedPerformance,  // WM_APP+23
    kAlwaysHomeXy,        // WM_APP+24
};

// The control panel's copies of the machine's state, refreshed by each
// successful hand-shake.
struct MachineSnapshot {
    bool machineThreadRunning = false;
    bool slowDeviceOpen = false;  // a device is open that is not high speed
    bool statusValid = false;     // the machine session holds a valid status
    int32_t machineState = 0;
    int32_t modelCode = 0;
    int32_t tableKind = -1;  // 2: the autofocus message speaks of a cutting table
    MachineLimits limits;    // mils
    DisplayStatus status = {};
};

class MachineControl {
public:
    // The connection.
    virtual MachineSnapshot Snapshot() = 0;
    virtual bool EngraverPresent() = 0;
    virtual void ConnectEngraver() = 0;
    virtual void DisconnectEngraver() = 0;
    virtual void OnDeviceArrival(const DEV_BROADCAST_HDR* header) = 0;
    virtual void OnDeviceRemoval(const DEV_BROADCAST_HDR* header) = 0;
    virtual void OnDeviceStatus() = 0;
    // Timers 1 (rescan), 3 (push), 4 (status poll) and 12 (connect).
    virtual void OnConnectionTimer(UINT_PTR id) = 0;
    virtual void RequestPush(uint32_t code) = 0;

    // The hand-shake: true when the machine thread is parked (and the
    // snapshot refreshed) until Release.
    virtual bool SyncMachine() = 0;
    virtual void ReleaseMachine() = 0;
    // Inside the hand-shake.
    virtual void SetGotoXY(int32_t xMils, int32_t yMils) = 0;
    virtual void SetGotoZ(int32_t zMils) = 0;
    virtual void SetFireRequest(const FireRequest& fire) = 0;
    virtual void SetPointer(bool on) = 0;
    virtual void SetOption(MachineOption option, bool on) = 0;
    virtual void SetTravelExhaust(bool on) = 0;
    virtual void CopyAutomationFunctions() = 0;
    virtual void CopyHeadPosition() = 0;
    virtual void ReadFocusParams() = 0;
    virtual void RequestAutofocus() = 0;
    // Read and cleared in one step.
    virtual int32_t TakePendingFault() = 0;
    virtual int32_t LastAutomationInput() = 0;

    // One of the 50 command events; false when no machine session listens.
    virtual bool SignalCommand(int index) = 0;

    // The job run control: the start key (or the view's start button), pause
    // or resume, the power key and the power button, a finished job, the
    // running job's pens, the estimate and the job timers (2 and 5).
    virtual void OnStartKey() = 0;
    virtual void PauseOrResume(int32_t fault) = 0;
    virtual void OnPowerKey() = 0;
    virtual void OnPowerButton() = 0;
    virtual void OnJobComplete() = 0;
    virtual void UpdateRunningPens() = 0;
    virtual void StartEstimate() = 0;
    virtual void OnJobTimer(UINT_PTR id) = 0;
    // The running, preview and estimate job processors are dropped.
    virtual void DeleteJobProcessors() = 0;

protected:
    ~MachineControl() = default;
};

// Stands in until the engraver connection and the job run control are
// fitted: no engraver is ever connected; each request that would need one
// is traced, and a job start tells the user that jobs cannot run yet.
class UnfittedMachineControl final : public MachineControl {
public:
    explicit UnfittedMachineControl(UserMessages& messages) : messages_(messages) {}

    MachineSnapshot Snapshot() override { return {}; }
    bool EngraverPresent() override { return false; }
    void ConnectEngraver() override;
    void DisconnectEngraver() override {}
    void OnDeviceArrival(const DEV_BROADCAST_HDR*) override {}
    void OnDeviceRemoval(const DEV_BROADCAST_HDR*) override {}
    void OnDeviceStatus() override {}
    void OnConnectionTimer(UINT_PTR) override {}
    void RequestPush(uint32_t) override {}
    bool SyncMachine() override { return false; }
    void ReleaseMachine() override {}
    void SetGotoXY(int32_t, int32_t) override {}
    void SetGotoZ(int32_t) override {}
    void SetFireRequest(const FireRequest&) override {}
    void SetPointer(bool) override {}
    void SetOption(MachineOption, bool) override {}
    void SetTravelExhaust(bool) override {}
    void CopyAutomationFunctions() override {}
    void CopyHeadPosition() override {}
    void ReadFocusParams() override {}
    void RequestAutofocus() override {}
    int32_t TakePendingFault() override { return 0; }
    int32_t LastAutomationInput() override { return -1; }
    bool SignalCommand(int index) override;
    void OnStartKey() override;
    void PauseOrResume(int32_t) override;
    void OnPowerKey() override;
    void OnPowerButton() override;
    void OnJobComplete() override {}
    void UpdateRunningPens() override {}
    void StartEstimate() override;
    void OnJobTimer(UINT_PTR) override {}
    void DeleteJobProcessors() override {}

private:
    void RefuseJobRun(const char* what);

    UserMessages& messages_;
};

}  // namespace klv
