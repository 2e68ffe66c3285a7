// The machine thread's main loop: the command events, I/O completions, the
// start and resume sequences, the power button, the fire test and the
// job estimate.
#include <iterator>

#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/win/DeferredCommandEvents.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

// The engraver leaves job mode once no job started for about five minutes, ms.
constexpr DWORD kJobModeIdleMs = 299999;
// Family 2: with only the top door open the head moves back to this Y, clear
// of the door, mils.
constexpr int32_t kTopDoorClearanceMils = 750;
// The Z axis limit command's codes.
constexpr uint32_t kZAxisLimited = 1;
constexpr uint32_t kZAxisFree = 2;

}  // namespace

// Runs until a quit or menu event, a failed wait or the quitting flag ends it. Each pass waits for
// one event or a tick, lets Dispatch act on it, and then sends the two idle commands that have
// fallen due.
void MachineSession::MainLoop() {
    // The model gives the park position in sixteenths of a mil, while posX and posY are kept in
    // mils. A park value of 1600 sixteenths would become 100 mils.
    state_.position.posX = state_.identity.model.parkX / kSixteenthsPerMil;
    state_.position.posY = state_.identity.model.parkY / kSixteenthsPerMil;
    SetState(kStateIdle);
    WakeParent();
    lastStatusRequest_ = Now();
    for (;;) {
        const DWORD r = WaitEvents(kMainLoopTickMs);
        // WAIT_TIMEOUT is 258 and lies above WAIT_IO_COMPLETION (192), so it has to be tested
        // first. The next test takes abandoned handles (128 to 191) and larger values such as
        // WAIT_FAILED as the end of the loop.
        if (r == WAIT_TIMEOUT) {
            RequestStatus();
        } else if (r > WAIT_IO_COMPLETION || (r >= WAIT_ABANDONED_0 && r < WAIT_IO_COMPLETION)) {
            return;
        } else if (Dispatch(r) || quitting_) {
            return;
        }
        // Sent once the last manual move is older than kManualMoveIdleMs. Clearing the flag keeps
        // the command from going out again on every later pass.
        if (state_.requests.manualMovePending && Now() - state_.requests.manualMoveTick > kManualMoveIdleMs) {
            Command(kCmdAfterManualMove);
            WaitForReply();
            state_.requests.manualMovePending = false;
        }
        // StartOrResume sets jobStartTick after RunJob has returned, so a long job does not use up
        // the idle time. With jobModeOn cleared, the next run sends kCmdBeforeFirstJob again.
        if (state_.connect.jobModeOn && Now() - state_.connect.jobStartTick > kJobModeIdleMs) {
            Command(kCmdIdle);
            WaitForReply();
            state_.connect.jobModeOn = false;
        }
        if (quitting_) return;
    }
}

// Acts on one event and returns true when the main loop must end. MayAct is asked once, before the
// event is handled, and most moves are dropped without a message when it says no.
bool MachineSession::Dispatch(DWORD event) {
    const bool allowed = MayAct();
    const MotionParameters& params = motion_parameters();
    switch (event) {
    case kCmdEvQuit:
    case kCmdEvSendQueuedMsg:
    case kCmdEvXYMenu:
    case kCmdEvZMenu:
    case kCmdEvMainMenu: return true;
    // A start can leave the thread in its end state, which ends the loop. A resume lets the loop
    // go on whatever its outcome.
    case kCmdEvStart: StartOrResume(false); return machineState_ == kStateEndThread;
    case kCmdEvResume: StartOrResume(true); return false;
    // A running job watches for the stop event in its own waits, so here only the alignment state
    // has something to halt.
    case kCmdEvStop:
        if (machineState_ == kStateAlignment) {
            Command(kCmdHalt);
            WaitForReply();
        }
        return false;
    case kCmdEvHomeXY:
        HomeXY();
        // After homing, MoveClearOfTopDoor may again move the head away from an open top door.
        state_.requests.topDoorArmed = true;
        return false;
    case kCmdEvHomeZ:
        state_.requests.zBackOffMark = false;
        HomeZ(params.ZSpeed, 0);
        Command(kCmdHomeZ);
        WaitForReply();
        return false;
    case kCmdEvStepNorth:
    case kCmdEvStepSouth:
        if (allowed) {
            // A step along Y sets the mark that MoveClearOfTopDoor tests before it takes the head
            // to Y 0. Steps left and right do not change Y and leave the mark alone.
            state_.requests.topDoorAway = true;
            StepXY(kStepNone, event == kCmdEvStepNorth ? kStepMinus : kStepPlus);
        }
        return false;
    case kCmdEvStepLeft:
    case kCmdEvStepRight:
        if (allowed) StepXY(event == kCmdEvStepLeft ? kStepMinus : kStepPlus, kStepNone);
        return false;
    case kCmdEvStepZUp:
        // The limit flags come from the engraver's last report, and a step towards a limit already
        // reached is not tried. When StepZ returns true, the named move event is raised to follow
        // the step.
        if (allowed && !state_.report.zUpperLimit && StepZ(kStepPlus))
            SignalCommandEventByName(L"ZRV.MOVEZUP");
        return false;
    case kCmdEvStepZDown:
        if (allowed && !state_.report.zLowerLimit && StepZ(kStepMinus))
            SignalCommandEventByName(L"ZRV.MOVEZDOWN");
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
        // This catches a table whose length no longer fits the event range, but not a wrong order.
        // Events and entries have to be reordered together.
        static_assert(std::size(kDirections) == kCmdEvMoveSouthRight - kCmdEvMoveNorth + 1);
        // The first move event gives index 0. SOUTHLEFT is the seventh, so its index 6 picks minus
        // on X and plus on Y.
        const Direction d = kDirections[event - kCmdEvMoveNorth];
        if (event != kCmdEvMoveLeft && event != kCmdEvMoveRight) state_.requests.topDoorAway = true;
        return JogMove(d.x, d.y, kStepNone);
    }
    case kCmdEvMoveZUp:
        if (allowed && !state_.report.zUpperLimit) return JogMove(kStepNone, kStepNone, kStepPlus);
        return false;
    case kCmdEvMoveZDown:
        if (allowed && !state_.report.zLowerLimit) return JogMove(kStepNone, kStepNone, kStepMinus);
        return false;
    case kCmdEvHaltX:
    case kCmdEvHaltY:
    case kCmdEvFocusMode:
    case kCmdEvTimer: return false;
    case kCmdEvHalt: state_.requests.zStepRepeatMark = false; return false;
    case kCmdEvGotoXY:
        if (allowed) GoToXY(state_.requests.gotoX, state_.requests.gotoY);
        return false;
    case kCmdEvGotoZ:
        if (allowed) GoToZ(state_.requests.gotoZ);
        return false;
    case kCmdEvAutofocus:
        // The request is only noted here. OnIoCompletion carries it out after a status report,
        // once the machine may act.
        state_.requests.autoFocusRequest = true;
        state_.panel.raisedAutoFocus = false;  // the user's own request now
        return false;
    case kCmdEvDataExchange: OnDataExchange(); return false;
    case kCmdEvUpdateLcdMenu:
        if (!HasPowerButton(state_.identity.family) && allowed) SendPanelRecordLocked();
        return false;
    case kCmdEvUpdatePrintJob: UpdatePrintJob(); return false;
    case kCmdEvLensCal:
        if (allowed) LensCalibration();
        return false;
    case kCmdEvAfCal:
        if (!HasPowerButton(state_.identity.family)) AutoFocusCalibration();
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
        // A second "on" event must not save the alignment state itself, or "off" would have no
        // earlier state to go back to.
        if (machineState_ != kStateAlignment) {
            state_.savedState = machineState_;
            SetState(kStateAlignment);
        }
        return false;
    case kCmdEvAlignmentModeOff: SetState(state_.savedState); return false;
    case kCmdEvLimitZAxis:
        CommandWith(kCmdZAxisLimit, kZAxisLimited);
        WaitForReply();
        return false;
    case kCmdEvFreeZAxis:
        CommandWith(kCmdZAxisLimit, kZAxisFree);
        WaitForReply();
        return false;
    case kCmdEvAfz1:
        // The count is taken from the last status report before the command goes out, since the
        // reply may bring a newer one. AutoFocusCalibration later measures its offset from this
        // count.
        state_.connect.afzCount1 = static_cast<int32_t>(ReadZCount(statusReader_.status));
        Command(kCmdAfz1);
        WaitForReply();
        return false;
    case kCmdEvAfz2:
        state_.connect.afzCount2 = static_cast<int32_t>(ReadZCount(statusReader_.status));
        Command(kCmdAfz2);
        WaitForReply();
        return false;
    case kCmdEvResetAutoOutputs: autoPort_.SetOutputs(0); return false;
    case WAIT_IO_COMPLETION: OnIoCompletion(); return false;
    default: return false;
    }
}

// A completion wakes the thread without saying which transfer finished, so the status reader and
// both write pipes are each checked. Requests noted by Dispatch, such as autofocus, parking and
// the move to the focus point, are carried out here, after a fresh report has been decoded.
void MachineSession::OnIoCompletion() {
    const bool allowed = MayAct();
    if (statusReader_.IsComplete()) {
        statusReader_.SetIdle();
        HandleStatusReport();
        if (quitting_) return;
        if (allowed) {
            if (state_.requests.autoFocusRequest && machineState_ != kStateAutofocus) {
                // The descent comes first, and the probe state it ends on is stored in startedOn
                // before the focusing itself begins.
                AutoFocusDescend();
                state_.focus.startedOn = state_.report.tableProbe;
                if (!quitting_) AutoFocus();
                // Both marks are cleared whatever the result, so an autofocus that fails is not
                // started again by the next report.
                state_.requests.autoFocusRequest = state_.requests.autoFocusRequestPanel = false;
                state_.panel.panelReset = true;
                if (!HasPowerButton(state_.identity.family)) SendPanelRecordLocked();
            }
            // While focus mode is on the request stays set, and the head parks with the first
            // report after focus mode ends. The move to the manual focus point waits in the same
            // way, and also for the idle or stopped state.
            if (state_.requests.parkRequest && !state_.choices.focusMode) {
                ParkHead();
                state_.requests.parkRequest = false;
            }
            const bool idleOrStopped = machineState_ == kStateIdle || machineState_ == kStateStopped;
            if (state_.requests.focusGotoRequest && !state_.choices.focusMode && idleOrStopped) {
                GoToXY(state_.settings.manualFocusX, state_.settings.manualFocusY);
                state_.requests.focusGotoRequest = false;
            }
            // The check compares the head's Y with the door clearance, so it is held back until
            // the engraver has been homed.
            if (state_.identity.family == 2 && state_.connect.homed) MoveClearOfTopDoor();
        }
    }
    if (commandPipe_.IsComplete()) {
        commandPipe_.SetIdle();
        // Whichever of the two writes finishes first sends the start command. Clearing
        // startPending keeps the other from sending it a second time, even when both are complete
        // in the same pass.
        if (allowed && state_.stream.startPending) {
            CommandWith(kCmdStartMoves, static_cast<uint32_t>(motion_parameters().gHAP));
            state_.stream.startPending = false;
        }
    }
    if (moveDataPipe_.IsComplete()) {
        moveDataPipe_.SetIdle();
        if (allowed && state_.stream.startPending) {
            CommandWith(kCmdStartMoves, static_cast<uint32_t>(motion_parameters().gHAP));
            state_.stream.startPending = false;
        }
    }
    // Completions that arrive close together can keep the wait from ever timing out, so the status
    // request that normally comes with the timeout is made here too.
    if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
}

// Checks the start conditions and doors, prepares air and job mode, hands over to RunJob, and then
// turns its result into a state and a clean-up. Start and resume share this path. A refused check
// returns before the stream reset at the end.
void MachineSession::StartOrResume(bool resume) {
    PJP* job = Job();
    if (resume && job == nullptr) return;
    if (!MayAct()) return;
    if (!CheckStartConditions()) return;
    if (!state_.report.doors.AllClosed() && !state_.report.doors.OnlyTopOpen()) {
        SetErrorCode(kErrDoorsAtStart);
        SetState(kStateStopped);
        WakeParent();
        return;
    }
    // An open top door alone does not prevent a run, but it is recorded as accepted. Any other
    // open door has already ended the start above.
    if (state_.report.doors.OnlyTopOpen()) state_.report.doors.topDoorAccepted = true;

    bool homeAfter = false;
    // A resume in a state other than stopped skips the run and goes straight to the stream reset
    // below. For a start this is false in every state.
    const bool nothingToResume = resume && (machineState_ != kStateStopped || job == nullptr);
    if (!nothingToResume) {
        // The job is read up to the end of the move home below.
        const JobRunScope inRun(jobRunDepth_);
        if (!CheckPlatform()) return;
        if (HasPowerButton(state_.identity.family) && state_.report.airAssistInstalled) {
            state_.air.airAssistOn = true;
            Command(kCmdAirAssistOn);
            if (!WaitAirAssist()) return;
        }
        // A fresh start counts steps and bytes from zero. A resume keeps the counts and the
        // stopped state it was called in.
        if (!resume) {
            SetState(kStateIdle);
            state_.stream.stepsSent = state_.stream.bytesSent = 0;
        }
        state_.requests.topDoorArmed = true;
        if (!state_.connect.jobModeOn) {
            Command(kCmdBeforeFirstJob);
            WaitForReply();
            state_.connect.jobModeOn = true;
        }
        MotionParameters& params = motion_parameters();
        const int32_t stepsPerMil = params.StepsPerMil;
        int32_t result = RunJob(resume);
        // Code 12 is a result and not a state to stay in. A start turns it into stopped, and
        // MoveHomeAndStart below then decides homeAfter anew. A resume turns it into running,
        // takes the other branch to idle, and keeps homeAfter true, so ZRV.HOMEXY is raised at the
        // end.
        if (result == kStateJobResult12) {
            homeAfter = true;
            result = resume ? kStateJobRunning : kStateStopped;
        }
        SetState(result);
        // A halt still pending when the run has stopped is reported as a lost position. A resume
        // that ended with code 12 has "running" as its result here and skips this.
        const bool haltCheck = resume ? result == kStateStopped : (homeAfter || result == kStateStopped);
        if (haltCheck && state_.watch.haltPending) {
            SetErrorCode(kErrPositionLost);
            SignalCommandEventByName(L"ZRV.STOP");
            SetState(kStateStopped);
            state_.watch.haltPending = false;
        }
        WakeParent();
        Sleep(resume ? kCommandGapMs : 0);
        // Only a fresh start puts back the StepsPerMil from before the run. After a resume the
        // value stays as the run left it.
        if (!resume) params.StepsPerMil = stepsPerMil;
        state_.connect.jobStartTick = Now();
        state_.air.airAssistOn = false;
        Command(kCmdAirAssistOff);
        WaitForReply();
        if (quitting_) return;

        if (machineState_ == kStateStopped) {
            // The job's worker is finished before the head is moved home.
            FinishJobWorker();
            const int32_t r = MoveHomeAndStart(0);
            homeAfter = (r == 1);
            CommandWith(kCmdBeforePositioning, 0);
            WaitForReply();
            // The stopped state is set again after the move home, because the test at the end must
            // not report a stopped job as complete.
            SetState(kStateStopped);
        } else {
            if (resume) {
                SetState(kStateIdle);
            } else if (HasPowerButton(state_.identity.family)) {
                // Cleared before the command goes out, so that a flag found set afterwards belongs
                // to this command.
                state_.connect.readyAnswered = false;
                Command(kCmdAfterJobRun);
                WaitForStatus();
            }
            // The run changed the Z focus position for the density table, so the user's own focus
            // offset is sent once more. Clearing the mark limits this to once per run.
            if (state_.densityFocusTable.applied) {
                CommandWith(kCmdZFocusPosition, static_cast<uint32_t>(state_.settings.focusOffset));
                WaitForReply();
                state_.densityFocusTable.applied = false;
            }
            // The loop ends on this state, after the stream reset below.
            if (!resume && machineState_ == kStateEndThread) {
                Command(kCmdJobEndedState8);
                WaitForReply();
            }
        }
    }
    StopStream();
    EndStream();
    // Homing is raised as an event and not called here, so it comes after the stream has been
    // stopped and ended.
    if (homeAfter) SignalCommandEventByName(L"ZRV.HOMEXY");
    if (machineState_ != kStateStopped) NotificationEvents::Signal(kNoteJobComplete);
}

// Family 3 homes all its axes together through HomeAll. The others show the homing state only for
// the length of the command and then return to the state they came from.
void MachineSession::HomeXY() {
    if (state_.identity.family == 3) {
        HomeAll();
        return;
    }
    const LONG before = machineState_;
    SetState(kStateHoming);
    Command(kCmdHomeXY);
    WaitForReply();
    SetState(before);
    WakeParent();
}

void MachineSession::ParkHead() {
    GoToXY(state_.identity.model.parkX / kSixteenthsPerMil, state_.identity.model.parkY / kSixteenthsPerMil);
}

// Two marks keep the head from moving on every report. With the top door open, Y at 200 and
// topDoorArmed set, the head goes to Y 750; the next report finds the mark cleared and does
// nothing. Once all doors are closed, topDoorAway takes the head back to Y 0 and the move is armed
// again. X stays the same throughout.
void MachineSession::MoveClearOfTopDoor() {
    MotionRequests& requests = state_.requests;
    const DoorState& doors = state_.report.doors;
    const int32_t x = state_.position.posX, y = state_.position.posY;
    if (doors.OnlyTopOpen() && y < kTopDoorClearanceMils && requests.topDoorArmed) {
        GoToXY(x, kTopDoorClearanceMils);
        requests.topDoorArmed = false;
        requests.topDoorAway = true;
    } else if (doors.AllClosed() && y != 0 && requests.topDoorAway && machineState_ != kStateAlignment) {
        GoToXY(x, 0);
        requests.topDoorAway = false;
        requests.topDoorArmed = true;
    } else if (doors.AllClosed()) {
        // Reached when no move back is needed, or during alignment. In alignment topDoorAway stays
        // set, so the move back follows when that state ends.
        requests.topDoorArmed = true;
    }
}

void MachineSession::PowerButton() {
    // A second press while the power is still changing is ignored.
    if (state_.identity.powerBusy) return;
    state_.identity.powerBusy = true;
    if (state_.identity.activated) {
        Command(kCmdDeactivate);
        WaitForReply();
        state_.identity.activated = false;
        WakeParent();
        state_.identity.powerBusy = false;
        return;
    }
    // The engraver's reply to 203 runs the power-up, which clears powerBusy.
    if (!Command(kCmdActivate)) {
        // If the command could not be sent, no reply will come to clear powerBusy, and the button
        // would stay dead.
        state_.identity.powerBusy = false;
        return;
    }
    WaitForReply();
}

void MachineSession::FreeFireArrays() {
    fire_.x.reset();
    fire_.y.reset();
    fire_.dwell.reset();
    fire_.pulse.reset();
    fire_.powerPairs.reset();
    fire_.entries = 0;
}

bool MachineSession::BuildFireArrays(uint32_t dwellNs, uint32_t onTimeNs, uint32_t count) {
    // Arrays still held from an earlier test are not overwritten: FreeFireArrays has to run first.
    // A count of zero is refused as well.
    if (fire_.x || fire_.y || fire_.dwell || fire_.pulse || fire_.powerPairs || count == 0) return false;
    fire_.x.reset(new (std::nothrow) uint8_t[count]);
    fire_.y.reset(new (std::nothrow) uint8_t[count]);
    fire_.dwell.reset(new (std::nothrow) uint32_t[count]);
    fire_.pulse.reset(new (std::nothrow) uint32_t[count]);
    fire_.powerPairs.reset(new (std::nothrow) uint8_t[2 * size_t(count)]);
    if (!fire_.x || !fire_.y || !fire_.dwell || !fire_.pulse || !fire_.powerPairs) {
        FreeFireArrays();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // For a count of 4 the X steps are plus, minus, plus, minus, and the head ends where it
        // began. An odd count ends one step to the plus side.
        fire_.x[i] = (i % 2 == 0) ? kStepPlus : kStepMinus;  // one step right and back for every pulse
        fire_.y[i] = kStepNone;
        fire_.dwell[i] = dwellNs;
        fire_.pulse[i] = onTimeNs;
        // Every entry has two power bytes, so entry 3 fills bytes 6 and 7.
        fire_.powerPairs[2 * i] = fire_.powerPairs[2 * i + 1] = kMaxPowerIndex;
    }
    fire_.entries = count;
    return true;
}

void MachineSession::FireTest() {
    const FireTestSettings& test = state_.fireTest;
    FireTiming timing;
    // Less than one pulse (or a dwell that does not fit) is no test at all.
    if (!ComputeFireTiming(test.firePeriod, test.fireOnTime, test.firePower, timing)) return;
    state_.watch.haltAnswered = false;
    StopStream();
    if (!BuildFireArrays(timing.dwellNs, timing.onTimeNs, timing.count)) return;
    // The pen command goes out only with all doors closed. The pulses below run in either case.
    if (state_.report.doors.AllClosed()) {
        CommandWith(kCmdPenCommandByte, test.fireCount);
        WaitForReply();
        state_.report.doors.topDoorAccepted = false;
    }
    const LONG before = machineState_;
    state_.stream.stepsSent = state_.stream.bytesSent = 0;
    // The test runs in the alignment state, and the state from before is put back afterwards.
    SetState(kStateAlignment);
    WakeParent();
    RunFirePulses(test.fireCount);
    FreeFireArrays();
    if (quitting_) return;  // the thread ends in state 8
    StopStream();
    SetState(before);
    WakeParent();
    state_.watch.haltAnswered = false;
}

void MachineSession::EstimateJob() {
    PJP* job = estimateJob_;
    if (job == nullptr) return;
    if (!transferBuffer_ || !secondBuffer_) {  // no record buffers: no estimate
        job->SetEstimateMs(0);
        return;
    }
    const LONG before = machineState_;
    SetState(kStateEstimating);
    WakeParent();
    double totalMs = 0;
    // Puts the job and the total back to the beginning. It is used again when another job takes
    // the place of the current one. The head position is turned from mils into sixteenths, the
    // reverse of the division in MainLoop.
    const auto begin = [&] {
        job->SetHead(state_.position.posX * kSixteenthsPerMil, state_.position.posY * kSixteenthsPerMil);
        job->SeekRecord(0);
        state_.run.estimatePlanned = false;
        totalMs = 0;
    };
    begin();
    bool done = false;
    DeferredCommandEvents kept(quitting_);
    while (!done && !quitting_) {
        const int token = job->ReadNextToken(transferBuffer_.get(), transferBufferSize_, &recordLength_);
        if (token < 0) {
            totalMs = 0;  // a record that cannot be read: no estimate
            break;
        }
        if (!PlanEstimatePiece(token, totalMs)) break;
        job->SetEstimateMs(totalMs);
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
        default: NestedEvent(r, kept); break;
        }
        // Parked in the wait, the control panel may have replaced or dropped
        // the job: the one it replaced may be gone and is not read again.
        if (estimateJob_ != job) {
            job = estimateJob_;
            if (job == nullptr) break;
            begin();
        }
    }
    if (job != nullptr) job->SetEstimateMs(totalMs);
    SetState(before);
    WakeParent();
}

void MachineSession::SendPanelRecordLocked() {
    const ScopedLock hold(lock_);
    SendPanelRecord(false, false);
}

// Handles what must go on while another operation is waiting: data exchange, the panel, the print
// job and status reports. It returns true for these. Other events are put into kept and give
// false.
bool MachineSession::NestedEvent(DWORD r, DeferredCommandEvents& kept) {
    switch (r) {
    case kCmdEvDataExchange: OnDataExchange(); return true;
    case kCmdEvUpdateLcdMenu: SendPanelRecord(false, false); return true;
    case kCmdEvUpdatePrintJob: UpdatePrintJob(); return true;
    case WAIT_IO_COMPLETION:
        // Unlike OnIoCompletion, this only decodes the report. Pending autofocus, parking and door
        // moves are not started, so no second move begins inside the first.
        if (statusReader_.IsComplete()) {
            statusReader_.SetIdle();
            HandleStatusReport();
        }
        MarkWritesIdle();
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        return true;
    case WAIT_TIMEOUT: RequestStatus(); return true;
    default: kept.Keep(r); return false;
    }
}

}  // namespace klv
