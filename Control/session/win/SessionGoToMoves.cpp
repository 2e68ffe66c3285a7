// Moves of the head outside jobs: to an X/Y position (GoToXY), Y alone in
// positioning mode (MoveY) and one axis from a count to a count (MoveAxis).
// Every wait ends on QUIT, which unwinds to the thread's end with the state
// restored; the go-to and the one-axis move end on STOP (MoveY leaves it to
// the job that runs it), and what a move does not act on is kept for the
// loop that waits next. A move whose engraver stops making progress ends
// after a bound instead of waiting forever.
#include <new>
#include <vector>

#include "Control/link/JobPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/OneSegmentProfile.h"
#include "Control/motion/PathPlanner.h"
#include "Control/motion/RampTable.h"
#include "Control/motion/RasterLinePlanner.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"
#include "Control/session/win/MoveStreamModes.h"

namespace klv {

namespace {

// Go-to moves run at half of MaxVelVect.
constexpr double kGoToVelocityShare = 0.5;
// START goes out once this many bytes are queued, or all of the move.
constexpr uint32_t kGoToStartBytes = 409600;
// The engraver may still hold this many steps when a go-to counts as done.
constexpr uint32_t kGoToStepSlack = 50;
// MoveY: the engraver may hold this many, and must look done this many
// checks in a row.
constexpr uint32_t kMoveYStepSlack = 10;
constexpr uint32_t kMoveYDoneChecks = 7;
// MoveY lets the stream stop settle first, ms.
constexpr DWORD kMoveYSettleMs = 500;
// MoveAxis: the engraver may hold this many.
constexpr uint32_t kMoveAxisStepSlack = 64;
// A status request while the user interface exchanges data, at most this often, ms.
constexpr DWORD kExchangeStatusGapMs = 300;
// Batch modes of the step encoder: 1 never drives the rotary axis.
constexpr int32_t kBatchModeAxis = 0;
constexpr int32_t kBatchModeGoTo = 1;
constexpr int32_t kBatchModeMoveY = 2;

int32_t MoveOf(uint8_t direction) {
    if (direction == kStepPlus) return 1;
    if (direction == kStepMinus) return -1;
    return 0;
}

}  // namespace

bool MachineSession::SendStepBatch(const JobStepSource& steps, uint32_t& next, int32_t mode) {
    const MotionParameters& params = motion_parameters();
    JobBatchOptions how;
    how.rules = BatchRules::kMachineMove;
    how.powers = {params.RPVX, params.RPVY, 0};
    how.rotary = state_.report.rotaryAttached && mode != kBatchModeGoTo;
    const JobBatch batch = EncodeJobBatch(steps, next, how, moveBuffer_.get(), kMoveBufferPackets);
    if (!batch.ok) return false;
    const uint32_t count = batch.nextStep - next;
    next = batch.nextStep;
    return WriteMoves(batch.packets, count);
}

MachineSession::PlanEnd MachineSession::StreamPlannedMove(const StepPlan& plan, uint32_t n, int32_t mode,
                                                          LONG& remembered) {
    StreamCounters& stream = state_.stream;
    JobStepSource steps;
    steps.moveX = plan.moveX.data();
    steps.moveY = plan.moveY.data();
    steps.dwell = plan.dwell.data();
    steps.count = n;
    const bool checksInARow = mode == kBatchModeMoveY;
    uint32_t next = 0, doneChecks = 0;
    bool modeSent = false, started = false;
    StallWatch watch(Now());
    DWORD lastExchangeStatus = 0;
    // MoveY leaves a pause to the job that runs it; a go-to ends on it.
    const CommandSet stops = checksInARow ? 0 : Commands({kCmdEvStop});
    MoveWait wait(quitting_, stops | Commands({kCmdEvAlignmentModeOff}));
    for (;;) {
        const bool allSent = next >= n;
        const MoveEvent e = WaitMoveEvent(wait);
        switch (e.kind) {
        case MoveEventKind::kQuit: return PlanEnd::kQuit;
        case MoveEventKind::kFailed: StopStream(); return PlanEnd::kFailed;
        case MoveEventKind::kCommand:
            if (e.event == kCmdEvAlignmentModeOff) {
                remembered = state_.savedState;
                break;
            }
            // A pause pressed during a job's positioning move pauses the job.
            if (PausesJob(remembered)) {
                SetState(kStateStopped);
                remembered = kStateStopped;
            }
            return PlanEnd::kStopped;
        case MoveEventKind::kTick: RequestStatus(); break;
        case MoveEventKind::kReport: {
            const bool done = allSent && stream.executedSteps != 0 && state_.report.motionIdle;
            if (checksInARow) {
                doneChecks = done ? doneChecks + 1 : 0;
                if (doneChecks >= kMoveYDoneChecks) {
                    StopStream();
                    return PlanEnd::kDone;
                }
            } else if (done) {
                StopStream();
                return PlanEnd::kDone;
            }
            break;
        }
        default:
            if (e.event == kCmdEvDataExchange && Now() - lastExchangeStatus > kExchangeStatusGapMs) {
                RequestStatus();
                lastExchangeStatus = Now();
            }
            break;
        }
        if (quitting_) return PlanEnd::kQuit;
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        if (watch.Stalled(stream.stepsSent, stream.executedSteps, Now())) {
            // The engraver no longer moves: the move is given up, not waited for.
            SetErrorCode(kErrMoveStalled);
            Command(kCmdHalt);
            WaitForReply();
            StopStream();
            return PlanEnd::kFailed;
        }
        if (!commandPipe_.IsPending()) {
            if (!modeSent) {
                CommandWith(kCmdStreamMode, kStreamModeXY);
                WaitForReply();
                modeSent = true;
            } else if (!started && (stream.bytesSent >= kGoToStartBytes || next >= n)) {
                CommandWith(kCmdStartMoves, static_cast<uint32_t>(motion_parameters().gHAP));
                started = true;
                watch.Restart(Now());
            }
        }
        if (quitting_) return PlanEnd::kQuit;
        if (moveDataPipe_.IsPending()) continue;
        if (next < n) {
            if (stream.readyForMoves && !SendStepBatch(steps, next, mode)) {
                StopStream();
                return PlanEnd::kFailed;
            }
        } else if (started && state_.report.motionIdle &&
                   stream.executedSteps + (checksInARow ? kMoveYStepSlack : kGoToStepSlack) >=
                       stream.stepsSent) {
            if (!checksInARow || ++doneChecks >= kMoveYDoneChecks) {
                StopStream();
                return PlanEnd::kDone;
            }
        }
    }
}

bool MachineSession::GoToXY(int32_t x, int32_t y) {
    CommandWith(kCmdBeforePositioning, 0);
    WaitForReply();
    if (quitting_) return false;
    LONG remembered = machineState_;
    SetState(kStateZMove);
    state_.requests.goToBegun = true;
    y = GotoYFor(state_.identity.family, statusReader_.status.doors, y);
    HeadPosition& at = state_.position;
    if (x == at.posX && y == at.posY) {
        SetState(remembered);
        return true;
    }
    StopStream();
    state_.stream.stepsSent = state_.stream.bytesSent = 0;
    MotionParameters& params = motion_parameters();
    PlanContext context = default_plan_context();
    const PlanPoint target{x * kSixteenthsPerMil, y * kSixteenthsPerMil};
    PathPlanRequest request;
    request.startX = at.posX * kSixteenthsPerMil;
    request.startY = at.posY * kSixteenthsPerMil;
    request.points = &target;
    request.pointCount = 1;
    request.velocity = params.MaxVelVect * kGoToVelocityShare;
    PathPlan plan;
    const uint32_t n = quitting_ ? 0 : PathPlanner(context, request, plan, nullptr);
    PlanEnd end = PlanEnd::kFailed;
    if (n != 0) end = StreamPlannedMove(plan.steps, n, kBatchModeGoTo, remembered);
    plan = PathPlan{};
    if (end != PlanEnd::kQuit && !quitting_) {
        // A STOP may leave batches unsent: a stream end would find the
        // motion open.
        if (end == PlanEnd::kStopped) HaltAndStopStream();
        EndStream();
        // A head stopped on its way is where the engraver's reports have it.
        if (end == PlanEnd::kDone) {
            at.posX = x;
            at.posY = y;
        }
    }
    state_.requests.goToBegun = state_.requests.goToEnded = true;
    SetState(remembered);
    WakeParent();
    return end == PlanEnd::kDone;
}

bool MachineSession::MoveY(int32_t y) {
    CommandWith(kCmdBeforePositioning, 0);
    WaitForReply();
    StopStream();
    if (quitting_) return false;
    LONG remembered = machineState_;
    SetState(kStateZMove);
    state_.requests.goToBegun = true;
    Sleep(kMoveYSettleMs);
    const HeadPosition& at = state_.position;
    const int32_t from = at.posR;
    if (y == from) {
        SetState(remembered);
        return true;
    }
    MotionParameters& params = motion_parameters();
    PlanContext context = default_plan_context();
    const PlanPoint target{at.posX * kSixteenthsPerMil, y * kSixteenthsPerMil};
    PathPlanRequest request;
    request.startX = at.posX * kSixteenthsPerMil;
    request.startY = from * kSixteenthsPerMil;
    request.points = &target;
    request.pointCount = 1;
    request.velocity = params.MaxVelVect * kGoToVelocityShare;
    request.positioning = true;
    PathPlan plan;
    const uint32_t n = PathPlanner(context, request, plan, nullptr);
    PlanEnd end = PlanEnd::kFailed;
    if (n != 0) end = StreamPlannedMove(plan.steps, n, kBatchModeMoveY, remembered);
    plan = PathPlan{};
    state_.stream.stepsSent = state_.stream.bytesSent = 0;
    state_.requests.goToBegun = state_.requests.goToEnded = true;
    if (end != PlanEnd::kQuit && !quitting_) EndStream();
    SetState(remembered);
    WakeParent();
    return end == PlanEnd::kDone;
}

int32_t MachineSession::MoveAxis(int32_t target, int32_t current, int32_t speed, int32_t zSpeed, int32_t axis,
                                 LONG callerState) {
    StreamCounters& stream = state_.stream;
    int32_t p = current;
    stream.stepsSent = stream.bytesSent = 0;
    StopStream();
    RequestStatus();
    if (target == current || quitting_ || axis < 0 || axis > 2) return current;
    MotionParameters& params = motion_parameters();
    const bool z = axis == 2;
    std::vector<uint8_t> directions;
    std::vector<uint32_t> dwells;
    StepPlan xy;
    ZMovePlan zPlan;
    uint32_t n = 0;
    if (z) {
        PlanContext context = default_plan_context();
        n = plan_z_move(context, target, current, zPlan, zSpeed);
        if (zPlan.directions.size() < n || zPlan.dwells.size() < n) n = 0;
    } else {
        n = BuildOneSegmentProfile(ramp_table(), params, target, current, directions, dwells, speed);
        try {
            xy.moveX.assign(n, 0);
            xy.moveY.assign(n, 0);
        } catch (const std::bad_alloc&) {
            n = 0;  // no memory for the move: it is not made
        }
        std::vector<int32_t>& moves = axis == 0 ? xy.moveX : xy.moveY;
        for (uint32_t i = 0; i < n; ++i) moves[i] = MoveOf(directions[i]);
    }
    if (n == 0) return current;
    const uint8_t firstX = axis == 0 ? directions[0] : uint8_t(kStepNone);
    JobStepSource steps;
    steps.moveX = xy.moveX.data();
    steps.moveY = xy.moveY.data();
    steps.dwell = dwells.data();
    steps.count = n;

    bool modePending = true, started = false, ended = false;
    uint32_t next = 0, chunk = 0;
    StallWatch watch(Now());
    const auto finished = [&] {
        return started && stream.executedSteps + kMoveAxisStepSlack >= stream.stepsSent;
    };
    // Any other command ends the move; the main loop carries it out.
    MoveWait wait(quitting_, Commands({kCmdEvStop}), kEveryCommand);
    while (!ended) {
        const MoveEvent e = WaitMoveEvent(wait);
        switch (e.kind) {
        case MoveEventKind::kQuit: SetState(kStateEndThread); return p;
        case MoveEventKind::kCommand: SetState(kStateStopped); return p;  // STOP
        case MoveEventKind::kTick: RequestStatus(); break;
        case MoveEventKind::kReport:
            p = GetAxisPosition(axis);
            if (firstX == kStepMinus && !state_.report.report33Flags[1]) state_.homing.xHomeFound = true;
            if (p == target) ended = true;
            break;
        case MoveEventKind::kEnds:
        case MoveEventKind::kFailed: ended = true; break;
        default: break;
        }
        if (quitting_) return p;
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        if (watch.Stalled(stream.stepsSent, stream.executedSteps, Now())) {
            SetErrorCode(kErrMoveStalled);  // the engraver no longer moves
            ended = true;
        }
        if (ended || moveDataPipe_.IsPending()) continue;
        if (modePending) {
            CommandWith(kCmdStreamMode, z ? kStreamModeZ : kStreamModeXY);
            if (callerState != kStateConnecting) WaitForReply();
            modePending = false;
        } else if (!started && (stream.bytesSent >= kGoToStartBytes || stream.stepsSent >= n)) {
            CommandWith(kCmdStartMoves, static_cast<uint32_t>(params.gHAP));
            started = true;
            watch.Restart(Now());
        } else if (stream.stepsSent < n && stream.readyForMoves) {
            if (z) {
                EncodeZPackets(zPlan.directions.data(), zPlan.dwells.data(), chunk++, n);
            } else if (!SendStepBatch(steps, next, kBatchModeAxis)) {
                ended = true;  // the failed write is reported
            }
        } else if (stream.stepsSent >= n && finished()) {
            p = GetAxisPosition(axis);
            ended = true;
        }
    }
    if (started && (p == target || finished())) {
        p = GetAxisPosition(axis);
        SetState(axis == 0 ? kStateStopped : kStateIdle);
        if (axis == 0) state_.position.posX = XAfterHomeMove(state_.identity.model);
    }
    stream.stepsSent = stream.bytesSent = 0;
    return p;
}

}  // namespace klv
