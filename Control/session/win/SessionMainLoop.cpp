// The machine thread's main loop: the command events, I/O completions, the
// start and resume sequences, the power button, the fire test and the
// job estimate.
#include <iterator>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/ByteOrder.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

constexpr DWORD kManualMoveIdleMs = 9999;
constexpr DWORD kJobModeIdleMs = 299999;

}  // namespace

void MachineSession::MainLoop() {
    posX = model.parkX / 16;
    posY = model.parkY / 16;
    InterlockedExchange(&state, kStateIdle);
    WakeParent();
    lastStatusRequest_ = Now();
    for (;;) {
        const DWORD r = WaitEvents(kMainLoopTickMs);
        if (r == WAIT_TIMEOUT) {
            RequestStatus();
        } else if (r > WAIT_IO_COMPLETION || (r >= WAIT_ABANDONED_0 && r < WAIT_IO_COMPLETION)) {
            return;
        } else if (Dispatch(r) || quitting_) {
            return;
        }
        if (manualMovePending && Now() - manualMoveTick > kManualMoveIdleMs) {
            Command(kCmdAfterManualMove);
            WaitForReply();
            manualMovePending = 0;
        }
        if (jobModeOn && Now() - jobStartTick > kJobModeIdleMs) {
            Command(kCmdIdle);
            WaitForReply();
            jobModeOn = 0;
        }
        if (quitting_) return;
    }
}

bool MachineSession::Dispatch(DWORD event) {
    const bool allowed = !HasPowerButton(family) || activated;
    const MotionParameters& params = motion_parameters();
    switch (event) {
    case kCmdEvQuit:
    case kCmdEvSendQueuedMsg:
    case kCmdEvXYMenu:
    case kCmdEvZMenu:
    case kCmdEvMainMenu: return true;
    case kCmdEvStart: StartOrResume(false); return state == kStateEndThread;
    case kCmdEvResume: StartOrResume(true); return false;
    case kCmdEvStop:
        if (state == kStateAlignment) {
            Command(kCmdHalt);
            WaitForReply();
        }
        return false;
    case kCmdEvHomeXY:
        HomeXY();
        topDoorArmed = 1;
        return false;
    case kCmdEvHomeZ:
        zBackOffMark = 0;
        HomeZ(params.ZSpeed);
        Command(kCmdHomeZ);
        WaitForReply();
        return false;
    case kCmdEvStepNorth:
    case kCmdEvStepSouth:
        if (allowed) {
            topDoorAway = 1;
            StepXY(kStepNone, event == kCmdEvStepNorth ? kStepMinus : kStepPlus);
        }
        return false;
    case kCmdEvStepLeft:
    case kCmdEvStepRight:
        if (allowed) StepXY(event == kCmdEvStepLeft ? kStepMinus : kStepPlus, kStepNone);
        return false;
    case kCmdEvStepZUp:
        if (allowed && !zUpperLimit && StepZ(kStepPlus)) SignalCommandEventByName(L"ZRV.MOVEZUP");
        return false;
    case kCmdEvStepZDown:
        if (allowed && !zLowerLimit && StepZ(kStepMinus)) SignalCommandEventByName(L"ZRV.MOVEZDOWN");
        return false;
    case kCmdEvMoveNorth:
    case kCmdEvMoveSouth:
    case kCmdEvMoveLeft:
    case kCmdEvMoveRight:
    case kCmdEvMoveNorthRight:
    case kCmdEvMoveNorthLeft:
    case kCmdEvMoveSouthLeft:
    case kCmdEvMoveSouthRight: {
        if (!allowed) return false;
        struct Direction {
            StepCode x, y;
        };
        // In the order of the move events, from NORTH to SOUTHRIGHT.
        static const Direction kDirections[] = {{kStepNone, kStepMinus}, {kStepNone, kStepPlus},
                                                {kStepMinus, kStepNone}, {kStepPlus, kStepNone},
                                                {kStepPlus, kStepMinus}, {kStepMinus, kStepMinus},
                                                {kStepMinus, kStepPlus}, {kStepPlus, kStepPlus}};
        static_assert(std::size(kDirections) == kCmdEvMoveSouthRight - kCmdEvMoveNorth + 1);
        const Direction d = kDirections[event - kCmdEvMoveNorth];
        if (event != kCmdEvMoveLeft && event != kCmdEvMoveRight) topDoorAway = 1;
        return JogMove(d.x, d.y, kStepNone);
    }
    case kCmdEvMoveZUp:
        if (allowed && !zUpperLimit) return JogMove(kStepNone, kStepNone, kStepPlus);
        return false;
    case kCmdEvMoveZDown:
        if (allowed && !zLowerLimit) return JogMove(kStepNone, kStepNone, kStepMinus);
        return false;
    case kCmdEvHaltX:
    case kCmdEvHaltY:
    case kCmdEvFocusMode:
    case kCmdEvTimer: return false;
    case kCmdEvHalt: zStepRepeatMark = 0; return false;
    case kCmdEvGotoXY:
        if (allowed) GotoXY(gotoX, gotoY);
        return false;
    case kCmdEvGotoZ:
        if (allowed) GotoZ(gotoZ);
        return false;
    case kCmdEvAutofocus: autoFocusRequest = 1; return false;
    case kCmdEvDataExchange: OnDataExchange(); return false;
    case kCmdEvUpdateLcdMenu:
        if (!HasPowerButton(family) && allowed) {
            EnterCriticalSection(&lock);
            SendPanelRecord(false, false);
            LeaveCriticalSection(&lock);
        }
        return false;
    case kCmdEvUpdatePrintJob: UpdatePrintJob(); return false;
    case kCmdEvLensCal:
        if (allowed) LensCalibration();
        return false;
    case kCmdEvAfCal:
        if (!HasPowerButton(family)) AutoFocusCalibration();
        return false;
    case kCmdEvFireLaser:
        if (allowed) FireTest();
        return false;
    case kCmdEvRotaryOffset:
        if (allowed) WriteRotaryOffset();
        return false;
    case kCmdEvPowerButton: PowerButton(); return false;
    case kCmdEvJobEstimate: EstimateJob(); return false;
    case kCmdEvAlignmentModeOn:
        if (state != kStateAlignment) {
            savedState = state;
            InterlockedExchange(&state, kStateAlignment);
        }
        return false;
    case kCmdEvAlignmentModeOff: InterlockedExchange(&state, savedState); return false;
    case kCmdEvLimitZAxis:
        CommandWith(kCmdZAxisLimit, 4, 1);
        WaitForReply();
        return false;
    case kCmdEvFreeZAxis:
        CommandWith(kCmdZAxisLimit, 4, 2);
        WaitForReply();
        return false;
    case kCmdEvAfz1:
        afzCount1 = static_cast<int32_t>(GetLe32(statusReader.status.posZ));
        Command(kCmdAfz1);
        WaitForReply();
        return false;
    case kCmdEvAfz2:
        afzCount2 = static_cast<int32_t>(GetLe32(statusReader.status.posZ));
        Command(kCmdAfz2);
        WaitForReply();
        return false;
    case kCmdEvResetAutoOutputs: autoPort.SetOutputs(0); return false;
    case WAIT_IO_COMPLETION: OnIoCompletion(); return false;
    default: return false;
    }
}

void MachineSession::OnIoCompletion() {
    const bool allowed = !HasPowerButton(family) || activated;
    if (statusReader.IsComplete()) {
        statusReader.SetIdle();
        HandleStatusReport();
        if (quitting_) return;
        if (allowed) {
            if (autoFocusRequest && state != kStateAutofocus) {
                AutoFocus();
                autoFocusRequest = autoFocusRequestPanel = 0;
                panelReset = 1;
                if (!HasPowerButton(family)) {
                    EnterCriticalSection(&lock);
                    SendPanelRecord(false, false);
                    LeaveCriticalSection(&lock);
                }
            }
            if (parkRequest && !focusMode) {
                ParkHead();
                parkRequest = 0;
            }
            if (focusGotoRequest && !focusMode && (state == kStateIdle || state == kStateStopped)) {
                GotoXY(manualFocusX, manualFocusY);
                focusGotoRequest = 0;
            }
            if (family == 2 && homed) {
                if (doors.OnlyTopOpen() && posY < 750 && topDoorArmed) {
                    GotoXY(posX, 750);
                    topDoorArmed = 0;
                    topDoorAway = 1;
                } else if (doors.AllClosed() && posY != 0 && topDoorAway && state != kStateAlignment) {
                    GotoXY(posX, 0);
                    topDoorAway = 0;
                    topDoorArmed = 1;
                } else if (doors.AllClosed()) {
                    topDoorArmed = 1;
                }
            }
        }
    }
    if (commandPipe.IsComplete()) {
        commandPipe.SetIdle();
        if (allowed && startPending) {
            CommandWith(kCmdStartMoves, 4, static_cast<uint32_t>(motion_parameters().gHAP));
            startPending = 0;
        }
    }
    if (moveDataPipe.IsComplete()) {
        moveDataPipe.SetIdle();
        if (allowed && startPending) {
            CommandWith(kCmdStartMoves, 4, static_cast<uint32_t>(motion_parameters().gHAP));
            startPending = 0;
        }
    }
    if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
}

void MachineSession::StartOrResume(bool resume) {
    PJP* job = Job();
    if (resume && job == nullptr) return;
    if (HasPowerButton(family) && !activated) return;
    if (!CheckStartConditions()) return;
    if (!doors.AllClosed() && !doors.OnlyTopOpen()) {
        InterlockedExchange(&errorCode, kErrDoorsAtStart);
        InterlockedExchange(&state, kStateStopped);
        WakeParent();
        return;
    }
    if (doors.OnlyTopOpen()) doors.topDoorAccepted = true;

    bool homeAfter = false;
    const bool nothingToResume = resume && (state != kStateStopped || job == nullptr);
    if (!nothingToResume) {
        if (!CheckPlatform()) return;
        if (HasPowerButton(family) && airAssistInstalled) {
            airAssistOn = 1;
            Command(kCmdAirAssistOn);
            if (!WaitAirAssist()) return;
        }
        if (!resume) {
            InterlockedExchange(&state, kStateIdle);
            stepsSent = bytesSent = 0;
        }
        topDoorArmed = 1;
        if (!jobModeOn) {
            Command(kCmdBeforeFirstJob);
            WaitForReply();
            jobModeOn = 1;
        }
        MotionParameters& params = motion_parameters();
        const int32_t stepsPerMil = params.StepsPerMil;
        int32_t result = RunJob(resume);
        if (result == kStateJobResult12) {
            homeAfter = true;
            result = resume ? kStateJobRunning : kStateStopped;
        }
        InterlockedExchange(&state, result);
        const bool haltCheck = resume ? result == kStateStopped : (homeAfter || result == kStateStopped);
        if (haltCheck && haltPending) {
            InterlockedExchange(&errorCode, kErrPositionLost);
            SignalCommandEventByName(L"ZRV.STOP");
            InterlockedExchange(&state, kStateStopped);
            haltPending = 0;
        }
        WakeParent();
        Sleep(resume ? 10 : 0);
        if (!resume) params.StepsPerMil = stepsPerMil;
        jobStartTick = Now();
        airAssistOn = 0;
        Command(kCmdAirAssistOff);
        WaitForReply();
        if (quitting_) return;

        if (state == kStateStopped) {
            FinishJobWorker();
            const int32_t r = MoveHomeAndStart(0);
            homeAfter = (r == 1);
            CommandWith(kCmdBeforePositioning, 4, 0);
            WaitForReply();
            InterlockedExchange(&state, kStateStopped);
        } else {
            if (resume) {
                InterlockedExchange(&state, kStateIdle);
            } else if (HasPowerButton(family)) {
                readyAnswered = 0;
                Command(kCmdAfterJobRun);
                WaitForStatus();
            }
            if (densityFocusTable.applied) {
                CommandWith(kCmdZFocusPosition, 4, static_cast<uint32_t>(focusOffset));
                WaitForReply();
                densityFocusTable.applied = false;
            }
            if (!resume && state == kStateEndThread) {
                Command(kCmdJobEndedState8);
                WaitForReply();
                return;  // the loop ends on this state
            }
        }
    }
    StopStream();
    EndStream();
    if (homeAfter) SignalCommandEventByName(L"ZRV.HOMEXY");
    if (state != kStateStopped) NotificationEvents::Signal(kNoteJobComplete);
}

void MachineSession::HomeXY() {
    if (family == 3) {
        HomeAll();
        return;
    }
    const LONG before = state;
    InterlockedExchange(&state, kStateHoming);
    Command(kCmdHomeXY);
    WaitForReply();
    InterlockedExchange(&state, before);
    WakeParent();
}

void MachineSession::ParkHead() { GotoXY(model.parkX / 16, model.parkY / 16); }

void MachineSession::PowerButton() {
    if (powerBusy) return;
    powerBusy = 1;
    if (activated) {
        Command(kCmdDeactivate);
        WaitForReply();
        activated = 0;
        WakeParent();
        powerBusy = 0;
        return;
    }
    // The engraver's reply to 203 runs the power-up, which clears powerBusy.
    if (!Command(kCmdActivate)) {
        powerBusy = 0;
        return;
    }
    WaitForReply();
}

void MachineSession::FreeFireArrays() {
    fireX.reset();
    fireY.reset();
    fireDwell.reset();
    firePulse.reset();
    firePowerPairs.reset();
    fireEntries = 0;
}

bool MachineSession::BuildFireArrays(uint32_t dwellNs, uint32_t onTimeNs, uint32_t count) {
    if (fireX || fireY || fireDwell || firePulse || firePowerPairs || count == 0) return false;
    fireX.reset(new (std::nothrow) uint8_t[count]);
    fireY.reset(new (std::nothrow) uint8_t[count]);
    fireDwell.reset(new (std::nothrow) uint32_t[count]);
    firePulse.reset(new (std::nothrow) uint32_t[count]);
    firePowerPairs.reset(new (std::nothrow) uint8_t[2 * size_t(count)]);
    if (!fireX || !fireY || !fireDwell || !firePulse || !firePowerPairs) {
        FreeFireArrays();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        fireX[i] = (i % 2 == 0) ? kStepPlus : kStepMinus;  // one step right and back for every pulse
        fireY[i] = kStepNone;
        fireDwell[i] = dwellNs;
        firePulse[i] = onTimeNs;
        firePowerPairs[2 * i] = firePowerPairs[2 * i + 1] = kMaxPowerIndex;
    }
    fireEntries = count;
    return true;
}

void MachineSession::FireTest() {
    FireTiming timing;
    // Less than one pulse (or a dwell that does not fit) is no test at all.
    if (!ComputeFireTiming(firePeriod, fireOnTime, firePower, timing)) return;
    haltAnswered = 0;
    StopStream();
    if (!BuildFireArrays(timing.dwellNs, timing.onTimeNs, timing.count)) return;
    if (doors.AllClosed()) {
        CommandWith(kCmdPenCommandByte, 1, fireCount);
        WaitForReply();
        doors.topDoorAccepted = false;
    }
    const LONG before = state;
    stepsSent = bytesSent = 0;
    InterlockedExchange(&state, kStateAlignment);
    WakeParent();
    RunFirePulses(fireCount);
    FreeFireArrays();
    StopStream();
    InterlockedExchange(&state, before);
    WakeParent();
    haltAnswered = 0;
}

void MachineSession::EstimateJob() {
    PJP* job = estimateJob;
    if (job == nullptr) return;
    job->SetHead(posX * 16, posY * 16);
    const LONG before = state;
    InterlockedExchange(&state, kStateEstimating);
    WakeParent();
    job->SeekRecord(0);
    double totalMs = 0;
    bool done = false;
    while (!done && !quitting_) {
        const int token = job->ReadNextToken(transferBuffer.get(), transferBufferSize);
        if (token == 5 || token < 0) break;
        if (!PlanEstimatePiece(token, totalMs)) break;
        const DWORD r = WaitEvents(kMainLoopTickMs);
        switch (r) {
        case kCmdEvQuit:
            Quit();
            done = true;
            break;
        case kCmdEvStop:
            totalMs = 0;
            done = true;
            break;
        default: NestedEvent(r); break;
        }
    }
    InterlockedExchange(&state, before);
    WakeParent();
}

bool MachineSession::NestedEvent(DWORD r) {
    switch (r) {
    case kCmdEvDataExchange: OnDataExchange(); return true;
    case kCmdEvUpdateLcdMenu: SendPanelRecord(false, false); return true;
    case kCmdEvUpdatePrintJob: UpdatePrintJob(); return true;
    case WAIT_IO_COMPLETION:
        if (statusReader.IsComplete()) {
            statusReader.SetIdle();
            HandleStatusReport();
        }
        MarkWritesIdle();
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        return true;
    case WAIT_TIMEOUT: RequestStatus(); return true;
    default: return false;
    }
}

}  // namespace klv
