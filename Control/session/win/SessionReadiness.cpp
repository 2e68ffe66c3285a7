// Whether the engraver may run a job, the air assist and airflow waits, the
// move stream helpers and the waits at the end or stop of a job.
#include <cstdio>

#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/win/DeferredCommandEvents.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

// How long a good exhaust airflow is waited for, ms.
constexpr DWORD kAirFlowLimitMs = 10000;
// How long the air assist is given to build up, ms.
constexpr DWORD kAirAssistSettleMs = 5000;
// Steps the engraver may still have queued when a job wait counts as done.
constexpr uint32_t kStepSlack = 50;
// A move write still on its way when a move is given up is let in for this
// long before it is cancelled, ms.
constexpr DWORD kMoveWriteLeaveMs = 1000;

}  // namespace

// Returns false on quit or stop, and the caller then gives up its own wait. On true, r holds the
// event, which can also be a timeout or a completion.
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
    const int32_t code = ReadinessError(state_, machineState_, errorCode_, CurrentJobFacts());
    // The two airflow values are printed only for an airflow error outside the stopped state.
    if (code == kErrAirflow && machineState_ != kStateStopped) {
        std::printf("getFlowStatus: %d\n", state_.air.flowStatus ? 1 : 0);
        std::printf("getPressureOK: %d\n", state_.report.pressureOk ? 1 : 0);
    }
    return code;
}

// Returns the state it has just set, so a caller can pass it on as its own result. The error code
// has to be set beforehand, because WakeParent lets the parent look at once.
int32_t MachineSession::SetError() {
    SetState(kStateStopped);
    WakeParent();
    Sleep(0);
    return machineState_;
}

bool MachineSession::Refuse(int32_t code) {
    SetErrorCode(code);
    SetError();
    return false;
}

bool MachineSession::CheckStartConditions() {
    // Code 0 means nothing stands in the way. Any other code goes to Refuse, which records it,
    // stops the machine and returns false.
    const int32_t code = StartConditionsError(state_);
    return code == 0 || Refuse(code);
}

bool MachineSession::CheckPlatform() {
    const int32_t code = PlatformError(state_, CurrentJobFacts());
    return code == 0 || Refuse(code);
}

// Waits in two steps that share one limit of ten seconds. First the engraver must report good
// flow, after which the air assist is turned on if it is installed. Then a later report must show
// flow and pressure together.
bool MachineSession::WaitAirFlow() {
    if (!state_.report.exhaustPresent) {
        SetErrorCode(kErrNoExhaust);
        return false;
    }
    if (!state_.report.exhaustSensorA && !state_.report.exhaustSensorB) {
        SetErrorCode(kErrNoExhaustSensor);
        return false;
    }
    // Cleared before monitoring starts, so that a good flow left from an earlier run does not
    // count.
    state_.air.flowStatus = false;
    CommandWith(kCmdStartExhaustMonitoring, CurrentJobFacts().airAssist);
    WaitForReply();
    bool first = true;
    const DWORD t0 = Now();
    DeferredCommandEvents kept(quitting_);
    while (Now() - t0 < kAirFlowLimitMs) {
        if (quitting_) return false;
        DWORD r = 0;
        if (!WaitUnlessStopped(r)) return false;
        if (r == WAIT_IO_COMPLETION) {
            if (statusReader_.IsComplete()) {
                statusReader_.SetIdle();
                HandleStatusReport();
                // While first is still true, good values are not enough: the report that shows the
                // flow for the first time only leads to the air assist step below.
                if (state_.air.flowStatus && state_.report.pressureOk && !first) {
                    std::printf("Air Pressure Good\n");
                    return true;
                }
            }
            // The air assist command waits until the command pipe has no write under way.
            if (!commandPipe_.IsPending()) {
                commandPipe_.SetIdle();
                if (first && state_.air.flowStatus) {
                    if (state_.report.airAssistInstalled) {
                        state_.air.airAssistOn = true;
                        Command(kCmdAirAssistOn);
                        WaitForReply();
                    }
                    first = false;
                }
            }
            if (moveDataPipe_.IsComplete()) moveDataPipe_.SetIdle();
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        } else {
            NestedEvent(r, kept);
        }
    }
    state_.air.monitorStopped = false;
    Command(kCmdStopExhaustMonitoring);
    WaitForReply();
    state_.air.monitorAirflow = false;
    SetErrorCode(kErrAirflow);
    return false;
}

// Waits the full five seconds while other events are served, and does not look at the pressure.
// True means only that the time has passed without a quit or stop.
bool MachineSession::WaitAirAssist() {
    const DWORD t0 = Now();
    DeferredCommandEvents kept(quitting_);
    while (Now() - t0 < kAirAssistSettleMs) {
        if (quitting_) return false;
        DWORD r = 0;
        if (!WaitUnlessStopped(r)) return false;
        NestedEvent(r, kept);
    }
    return true;
}

void MachineSession::WaitAirOff() {
    // The engraver is given a minute to report the air off; a report that
    // never comes must not hold the machine thread for ever.
    const DWORD t0 = Now();
    DeferredCommandEvents kept(quitting_);
    while (Now() - t0 < kAirOffLimitMs) {
        DWORD r = 0;
        if (!WaitUnlessStopped(r)) return;
        if (r == WAIT_IO_COMPLETION && statusReader_.IsComplete()) {
            statusReader_.SetIdle();
            HandleStatusReport();
            // Both are needed: the engraver has confirmed the end of monitoring, and the pressure
            // is gone. The caller must clear monitorStopped before it sends the stop command, or
            // an old confirmation would count.
            if (state_.air.monitorStopped && !state_.report.pressureOk) return;
        } else {
            NestedEvent(r, kept);
        }
        if (quitting_) return;
        MarkWritesIdle();
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
    }
}

void MachineSession::StopStream() {
    state_.stream.readyForMoves = false;
    Command(kCmdStopMoveStream);
    WaitForReply();
}

// Lets a pending move write finish for up to a second and then cancels it. A cancelled write is
// still waited for, because Windows may use its buffer until the completion arrives. SleepEx is
// alertable so that this completion can be delivered.
void MachineSession::SettleMoveWrite() {
    const DWORD began = Now();
    while (moveDataPipe_.IsPending() && Now() - began < kMoveWriteLeaveMs) Sleep(1, true);
    if (moveDataPipe_.IsPending()) {
        moveDataPipe_.Cancel();
        // Real time: the cancelled write's completion comes by itself.
        const DWORD cancelled = GetTickCount();
        while (moveDataPipe_.IsPending() && GetTickCount() - cancelled < kCancelledWriteLimitMs)
            SleepEx(1, TRUE);
    }
    MarkWritesIdle();
}

void MachineSession::HaltAndStopStream() {
    // A batch that arrived after the stop would open a motion again.
    SettleMoveWrite();
    Command(kCmdHalt);
    WaitForReply();
    StopStream();
}

void MachineSession::EndStream() {
    Command(kCmdEndMoveStream);
    WaitForReply();
    // The engraver's step count starts over: so does the job's walk of its paths.
    if (PJP* job = Job()) job->ResetPathWalk();
    // JobWaitLoop compares stepsQueued with the engraver's count. If 12000 were left here while
    // that count began again at 0, the next wait would see 12000 steps still to do.
    state_.stream.stepsQueued = 0;
    state_.stream.queuedTotals[0] = state_.stream.queuedTotals[1] = 0;
}

// Only mode 1 has a command of its own. Any other value sends the general command with 0, not with
// the value given.
void MachineSession::SetStreamMode(int32_t mode) {
    if (mode == 1) {
        Command(kCmdStreamModeOne);
    } else {
        CommandWith(kCmdStreamMode, 0);
    }
    WaitForReply();
}

// The pen byte is left out when a door is open, but the start command goes out either way. The
// result tells only whether that start command was sent.
bool MachineSession::StartWithPen(uint8_t penByte) {
    if (state_.report.doors.AllClosed()) {
        CommandWith(kCmdPenCommandByte, penByte);
        WaitForReply();
    }
    return CommandWith(kCmdStartMoves, static_cast<uint32_t>(motion_parameters().gHAP));
}

void MachineSession::ReadProgress() {
    // Cleared first, so that a counter without an answer reads 0 and not the value of an earlier
    // request.
    state_.stream.progressCounters[0] = state_.stream.progressCounters[1] = 0;
    Command(kCmdProgressCounter1);
    WaitForReply();
    Command(kCmdProgressCounter2);
    WaitForReply();
}

bool MachineSession::HaltWatch(int32_t& count) {
    return WatchForHalt(state_.report.motionIdle, state_.stream.lastReplyValue, state_.watch.haltPending,
                        count);
}

// Waits until the engraver has carried out nearly all queued steps, or until a stop or the halt
// watch ends the wait. It returns false on quit, or when the step count has not changed for
// kJobWaitStallMs.
bool MachineSession::JobWaitLoop() {
    const DWORD t0 = Now();
    DWORD progressTick = t0;
    uint32_t last = 0, progressMark = 0;
    bool stopped = false, haltSent = false, done = false;
    int32_t count = 0;
    state_.watch.haltAnswered = false;
    state_.watch.haltPending = false;
    DeferredCommandEvents kept(quitting_);
    while (!done) {
        if (quitting_) return false;
        const DWORD r = WaitEvents(kMainLoopTickMs);
        const uint32_t executed = ReadReplyValue(statusReader_.status);
        switch (r) {
        case kCmdEvQuit: Quit(); return false;
        case kCmdEvStop:
            stopped = true;
            SetState(kStateStopped);
            break;
        case kCmdEvDataExchange: OnDataExchange(); break;
        case kCmdEvUpdateLcdMenu:
            if (!HasPowerButton(state_.identity.family)) SendPanelRecordLocked();
            break;
        case kCmdEvUpdatePrintJob: UpdatePrintJob(); break;
        case kCmdEvTimer:
            // A timer event that finds the same step count as the last report adds one to count,
            // and HaltWatch decides whether the wait is over.
            if (executed == last) {
                ++count;
                done = HaltWatch(count);
            }
            break;
        case WAIT_TIMEOUT: RequestStatus(); break;
        case WAIT_IO_COMPLETION: {
            if (statusReader_.IsComplete()) {
                last = ReadReplyValue(statusReader_.status);
                HandleStatusReport();
                statusReader_.SetIdle();
                // With a rotary attached, the end is taken from the motion idle flag and not from
                // the step count.
                if (state_.report.rotaryAttached) {
                    done = !stopped && state_.report.motionIdle;
                } else if (!stopped && (state_.stream.stepsQueued == 0 ||
                                        state_.stream.stepsQueued <= last + kStepSlack)) {
                    done = true;
                }
            }
            MarkWritesIdle();
            if (state_.watch.haltAnswered && stopped) {
                WakeParent();
                if (!HasPowerButton(state_.identity.family) &&
                    WantsExhaustMonitoring(CurrentJobFacts().airAssist)) {
                    // Cleared before the command, because WaitAirOff waits for this flag to be set
                    // again.
                    state_.air.monitorStopped = false;
                    Command(kCmdStopExhaustMonitoring);
                    WaitForReply();
                    state_.air.monitorAirflow = false;
                    WaitAirOff();
                }
                statusReader_.SetIdle();
                done = true;
            } else if (stopped && !haltSent) {
                Command(kCmdHalt);
                WaitForReply();
                haltSent = true;
                done = true;
            } else if (!done && (moveDataPipe_.IsPending() || state_.stream.stepsQueued >= last)) {
                done = state_.stream.stepsQueued <= last + kStepSlack ? true : HaltWatch(count);
            }
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
            break;
        }
        default: KeepJobControl(r, kept); break;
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

// Closes the stream after a job in one of two ways. A stopped job keeps its pen and its sent
// counts, so that it can be resumed. Otherwise the queued moves are waited for if needed, the
// counts return to zero and RestoreJobAfterStop gives the result.
bool MachineSession::StopJob(bool& flag) {
    flag = false;
    state_.watch.watchPosition = false;
    PJP* job = Job();
    if (machineState_ == kStateStopped) {
        FinishJobWorker();
        // The pen is saved before EndStream resets the job's walk of its paths.
        if (job != nullptr) job->SaveCurrentPen();  // a resume starts with it
        StopStream();
        EndStream();
        return true;
    }
    // The result is not used: the stream is stopped and ended even when the wait gave up.
    if (state_.watch.jobWaitNeeded) JobWaitLoop();
    StopStream();
    EndStream();
    state_.stream.stepsSent = state_.stream.bytesSent = 0;
    if (job == nullptr) return true;
    return RestoreJobAfterStop(flag);
}

}  // namespace klv
