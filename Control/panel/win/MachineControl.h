#pragma once
// What the control panel's window and event loop need of the engraver
// connection (the machine session's life, the hand-shake that parks the
// machine thread, the status poll and the pending pushes) and of the job
// run control (start, pause, power key, completion, estimate). The
// ControlPanel holds one (EngraverLink; the tests fit stand-ins).
#include <windows.h>
#include <dbt.h>

#include <cstdint>

#include "Control/panel/AppMessages.h"
#include "Control/panel/win/UserMessages.h"
#include "Control/session/DisplayStatus.h"

namespace klv {

class PJP;

// The machine options a system page changes by message.
enum class MachineOption {
    kExhaustAirflow,      // WM_APP+16
    kDisableGoHome,       // WM_APP+19 (the running job's processor too)
    kDisableZHoming,      // WM_APP+20
    kReducedPerformance,  // WM_APP+23
    kAlwaysHomeXy,        // WM_APP+24
};

// Where the engraver last reported the head, mils.
struct MachinePosition {
    int32_t x = 0, y = 0;
    int32_t z = 0;  // below the focal plane
    int32_t r = 0;  // rotary travel
};

// The control panel's copies of the machine's state, refreshed by each
// successful hand-shake.
struct MachineSnapshot {
    bool machineThreadRunning = false;
    bool slowDeviceOpen = false;  // a device is open that is not high speed
    bool statusValid = false;     // the machine session holds a valid status
    bool machineReady = false;    // the pages' keys that need the engraver may act
    int32_t machineState = 0;
    int32_t modelCode = 0;
    MachinePosition position;
    // -1 none detected, 0 engraving table, 1 rotary fixture, 2 cutting table
    // (the autofocus message speaks of it).
    int32_t tableKind = -1;
    int32_t tableValue = 0;     // the rotary fixture's Y position, mils (table kind 1)
    uint16_t machineValue = 0;  // the engraver's serial number, for the diagnostics pages
    MachineLimits limits;       // mils
    // The engraver's values the system page shows and changes: as last
    // reported, or as set and still waiting to be pushed.
    int32_t lensType = 0;
    int32_t machineTweak = 0;
    int32_t manualFocusX = 0, manualFocusY = 0;  // mils
    int32_t focusOffset = 0;                     // the two-beam deflection, steps
    int32_t usbSpeed = -1;                       // -1 no device open, 0 full speed, 1 high speed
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
    // The value a push code sends (0 model code, 1 tuning, 3 lens type), as
    // the system page set it; before RequestPush.
    virtual void SetPushValue(uint32_t code, int32_t value) = 0;
    // The manual focus position push (code 2) carries two values, mils.
    virtual void SetManualFocusPushValue(int32_t xMils, int32_t yMils) {}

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
    // The automation port's six input actions and two output events.
    virtual void CopyAutomationFunctions(const int32_t* actions, const int32_t* outputs) = 0;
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
    // The running job's display reader as the main view's preview reads it:
    // the slot of its processor (null while none) and the power table its
    // raster levels are shaded with; both stay where they are for the life
    // of the machine control. None where there is no job run control.
    virtual PJP* const* DisplayReaderSlot() { return nullptr; }
    virtual const uint32_t* DisplayPowerTable() { return nullptr; }

protected:
    ~MachineControl() = default;
};

}  // namespace klv
