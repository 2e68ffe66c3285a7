// Whether the engraver may run a job, the air assist and airflow waits, the
// move stream helpers and the waits at the end or stop of a job.
#include <cstdio>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/ByteOrder.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

constexpr DWORD kAirFlowLimitMs = 10000;
constexpr DWORD kAirAssistSettleMs = 5000;
constexpr uint32_t kStepSlack = 50;
constexpr int32_t kHaltTicks = 5;

}  // namespace

bool MachineSession::WaitUnlessStopped(DWORD& r) {
    r = WaitEvents(kMainLoopTickMs);
    if (r == kCmdEvQuit) {
        Quit();
        return false;
    }
    if (r == kCmdEvStop) {
        SignalCommandEvent(kCmdEvStop);  // the caller's caller stops too
        return false;
    }
    return true;
}

int32_t MachineSession::CheckReady() {
    if (state == kStateStopped) return errorCode;
    if ((!doors.AllClosed() && !doors.OnlyTopOpen()) || (doors.OnlyTopOpen() && !doors.topDoorAccepted)) {
        return kErrDoorOpen;
    }
    if (overTemperature) return kErrOverTemperature;
    if (lowBattery) return kErrLowBattery;
    if (HasPowerButton(family) && !activated) return kErrNotActivated;
    if (state == kStateJobRunning && monitorAirflow) {
        if (!HasPowerButton(family) && JobAirAssist() > 0xFFFF) {
            if (!exhaustPresent) return kErrNoExhaust;
            if (flowStatus && !pressureOk) {
                std::printf("getFlowStatus: %d\n", flowStatus);
                std::printf("getPressureOK: %d\n", pressureOk);
                return kErrAirflow;
            }
        } else if (airAssistOn && !airAssistInstalled) {
            return kErrAirAssistMissing;
        }
    }
    if (Job() == nullptr) return 0;
    const bool rotaryJob = JobFixtureType() == 1;
    if (rotaryJob && !rotaryAttached) return kErrRotaryMissing;
    if (!rotaryJob && rotaryAttached) return kErrRotaryAttached;
    return 0;
}

int32_t MachineSession::SetError() {
    InterlockedExchange(&state, kStateStopped);
    WakeParent();
    Sleep(0);
    return state;
}

bool MachineSession::CheckStartConditions() {
    int32_t code = 0;
    if (lowBattery) {
        code = kErrLowBattery;
    } else if (overTemperature) {
        code = kErrOverTemperature;
    } else if (sideDoorCheck) {
        if (sideDoor1Fitted && sideDoor1Open) code = kErrSideDoor1;
        if (sideDoor2Fitted && sideDoor2Open) code = kErrSideDoor2;
    }
    if (code == 0) return true;
    InterlockedExchange(&errorCode, code);
    SetError();
    return false;
}

bool MachineSession::CheckPlatform() {
    if (Job() == nullptr) return true;
    const bool rotaryJob = JobFixtureType() == 1;
    int32_t code = 0;
    if (rotaryJob && !rotaryAttached) {
        code = kErrRotaryMissing;
    } else if (!rotaryJob && rotaryAttached) {
        code = kErrRotaryAttached;
    } else if (HasPowerButton(family) && !cuttingTable && !engravingTable && !rotaryJob) {
        code = kErrNoTable;
    }
    if (code == 0) return true;
    InterlockedExchange(&errorCode, code);
    SetError();
    return false;
}

bool MachineSession::WaitAirFlow() {
    if (!exhaustPresent) {
        InterlockedExchange(&errorCode, kErrNoExhaust);
        return false;
    }
    if (!exhaustSensorA && !exhaustSensorB) {
        InterlockedExchange(&errorCode, kErrNoExhaustSensor);
        return false;
    }
    flowStatus = 0;
    CommandWith(kCmdStartExhaustMonitoring, 4, JobAirAssist());
    WaitForReply();
    bool first = true;
    const DWORD t0 = Now();
    while (Now() - t0 < kAirFlowLimitMs) {
        if (quitting_) return false;
        DWORD r = 0;
        if (!WaitUnlessStopped(r)) return false;
        if (r == WAIT_IO_COMPLETION) {
            if (statusReader.IsComplete()) {
                statusReader.SetIdle();
                HandleStatusReport();
                if (flowStatus && pressureOk && !first) {
                    std::printf("Air Pressure Good\n");
                    return true;
                }
            }
            if (!commandPipe.IsPending()) {
                commandPipe.SetIdle();
                if (first && flowStatus) {
                    if (airAssistInstalled) {
                        airAssistOn = 1;
                        Command(kCmdAirAssistOn);
                        WaitForReply();
                    }
                    first = false;
                }
            }
            if (moveDataPipe.IsComplete()) moveDataPipe.SetIdle();
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        } else {
            NestedEvent(r);
        }
    }
    monitorStopped = 0;
    Command(kCmdStopExhaustMonitoring);
    WaitForReply();
    monitorAirflow = 0;
    InterlockedExchange(&errorCode, kErrAirflow);
    return false;
}

bool MachineSession::WaitAirAssist() {
    const DWORD t0 = Now();
    while (Now() - t0 < kAirAssistSettleMs) {
        if (quitting_) return false;
        DWORD r = 0;
        if (!WaitUnlessStopped(r)) return false;
        NestedEvent(r);
    }
    return true;
}

void MachineSession::WaitAirOff() {
    // The engraver is given a minute to report the air off; a report that
    // never comes must not hold the machine thread for ever.
    const DWORD t0 = Now();
    while (Now() - t0 < kAirOffLimitMs) {
        DWORD r = 0;
        if (!WaitUnlessStopped(r)) return;
        if (r == WAIT_IO_COMPLETION && statusReader.IsComplete()) {
            statusReader.SetIdle();
            HandleStatusReport();
            if (monitorStopped && !pressureOk) return;
        } else {
            NestedEvent(r);
        }
        if (quitting_) return;
        MarkWritesIdle();
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
    }
}

void MachineSession::StopStream() {
    readyForMoves = 0;
    Command(kCmdStopMoveStream);
    WaitForReply();
}

void MachineSession::EndStream() {
    Command(kCmdEndMoveStream);
    WaitForReply();
    progressCounters[0] = progressCounters[1] = 0;
    stepsQueued = 0;
    queuedTotals[0] = queuedTotals[1] = 0;
}

void MachineSession::SetStreamMode(int32_t mode) {
    if (mode == 1) {
        Command(kCmdStreamModeOne);
    } else {
        CommandWith(kCmdStreamMode, 4, 0);
    }
    WaitForReply();
}

bool MachineSession::StartWithPen(uint8_t penByte) {
    if (doors.AllClosed()) {
        CommandWith(kCmdPenCommandByte, 1, penByte);
        WaitForReply();
    }
    return CommandWith(kCmdStartMoves, 4, static_cast<uint32_t>(motion_parameters().gHAP));
}

void MachineSession::ReadProgress() {
    progressCounters[0] = progressCounters[1] = 0;
    Command(kCmdProgressCounter1);
    WaitForReply();
    Command(kCmdProgressCounter2);
    WaitForReply();
}

bool MachineSession::HaltWatch(int32_t& count) {
    if (motionIdle) {
        if (haltPending || lastReplyValue == 0) {
            return count < kHaltTicks ? false : haltPending != 0;
        }
        haltPending = 1;
        count = 0;
        return false;
    }
    haltPending = 0;
    count = 0;
    return false;
}

bool MachineSession::JobWaitLoop() {
    const DWORD t0 = Now();
    DWORD progressTick = t0;
    uint32_t last = 0, progressMark = 0;
    bool stopped = false, haltSent = false, done = false;
    int32_t count = 0;
    haltAnswered = 0;
    haltPending = 0;
    while (!done) {
        if (quitting_) return false;
        const DWORD r = WaitEvents(kMainLoopTickMs);
        const uint32_t executed = GetLe32(statusReader.status.replyValue);
        switch (r) {
        case kCmdEvQuit: Quit(); return false;
        case kCmdEvStop:
            stopped = true;
            InterlockedExchange(&state, kStateStopped);
            break;
        case kCmdEvDataExchange: OnDataExchange(); break;
        case kCmdEvUpdateLcdMenu:
            if (!HasPowerButton(family)) {
                EnterCriticalSection(&lock);
                SendPanelRecord(false, false);
                LeaveCriticalSection(&lock);
            }
            break;
        case kCmdEvUpdatePrintJob: UpdatePrintJob(); break;
        case kCmdEvTimer:
            if (executed == last) {
                ++count;
                done = HaltWatch(count);
            }
            break;
        case WAIT_TIMEOUT: RequestStatus(); break;
        case WAIT_IO_COMPLETION: {
            if (statusReader.IsComplete()) {
                last = GetLe32(statusReader.status.replyValue);
                HandleStatusReport();
                statusReader.SetIdle();
                if (rotaryAttached) {
                    done = !stopped && motionIdle;
                } else if (!stopped && (stepsQueued == 0 || stepsQueued <= last + kStepSlack)) {
                    done = true;
                }
            }
            MarkWritesIdle();
            if (haltAnswered && stopped) {
                WakeParent();
                if (!HasPowerButton(family) && JobAirAssist() > 0xFFFF) {
                    monitorStopped = 0;
                    Command(kCmdStopExhaustMonitoring);
                    WaitForReply();
                    monitorAirflow = 0;
                    WaitAirOff();
                }
                statusReader.SetIdle();
                done = true;
            } else if (stopped && !haltSent) {
                Command(kCmdHalt);
                WaitForReply();
                haltSent = true;
                done = true;
            } else if (!done && (moveDataPipe.IsPending() || stepsQueued >= last)) {
                done = stepsQueued <= last + kStepSlack ? true : HaltWatch(count);
            }
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
            break;
        }
        default: break;
        }
        // Only time without progress counts towards giving up: a long job
        // whose count keeps moving is waited for.
        if (last != progressMark) {
            progressMark = last;
            progressTick = Now();
        }
        if (!done && Now() - progressTick >= kJobWaitStallMs) return false;
    }
    return true;
}

bool MachineSession::StopJob(bool& flag) {
    flag = false;
    watchPosition = 0;
    PJP* job = Job();
    if (state == kStateStopped) {
        FinishJobWorker();
        StopStream();
        EndStream();
        return true;
    }
    if (jobWaitNeeded) JobWaitLoop();
    StopStream();
    EndStream();
    stepsSent = bytesSent = 0;
    if (job == nullptr) return true;
    return RestoreJobAfterStop(flag);
    return true;
}

}  // namespace klv
