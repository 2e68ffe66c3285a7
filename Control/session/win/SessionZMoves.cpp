// Z moves outside jobs: to a count (MoveZ) and to a depth below the focal
// plane (GoToZ). The wait for the engraver ends on QUIT, STOP, the panel's
// cancel, a limit switch, or when the count stops moving for too long.
#include "Control/link/JogPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/PathPlanner.h"
#include "Control/motion/RasterLinePlanner.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"
#include "Control/session/win/MoveStreamModes.h"

namespace klv {

namespace {

// The engraver settles after the stream ends, ms.
constexpr DWORD kZSettleMs = 1000;
// START goes out once this many bytes are queued, or all of the move.
constexpr uint32_t kZStartBytes = 409600;
// The engraver may still hold this many steps when a Z move counts as done.
constexpr uint32_t kZStepSlack = 50;
// A move whose executed count stops moving for this long has stalled, ms.
constexpr DWORD kZStallMs = 10000;

}  // namespace

uint32_t MachineSession::MoveZ(uint32_t target, uint32_t current, int32_t speed) {
    StopStream();
    EndStream();
    Sleep(kZSettleMs);
    StreamCounters& stream = state_.stream;
    stream.stepsSent = stream.bytesSent = 0;
    if (target == current || quitting_) return current;
    PlanContext context = default_plan_context();
    ZMovePlan plan;
    const uint32_t n =
        plan_z_move(context, static_cast<int32_t>(target), static_cast<int32_t>(current), plan, speed);
    if (n == 0 || plan.directions.size() < n || plan.dwells.size() < n) return current;
    RequestStatus();
    CommandWith(kCmdStreamMode, kStreamModeZ);
    WaitForReply();
    const auto done = [&] { return stream.executedSteps + kZStepSlack >= n; };
    uint32_t chunk = 0, lastExecuted = 0;
    bool allSent = false, started = false, ended = false;
    DWORD lastProgress = Now();
    MoveWait wait(quitting_, Commands({kCmdEvStop}));
    while (!ended) {
        const MoveEvent e = WaitMoveEvent(wait);
        switch (e.kind) {
        case MoveEventKind::kQuit: SetState(kStateEndThread); return current;
        case MoveEventKind::kCommand: SetState(kStateStopped); return current;  // STOP
        case MoveEventKind::kFailed: ended = true; break;
        case MoveEventKind::kReport:
            current = state_.position.rawZ;
            if ((state_.report.zUpperLimit || state_.report.zLowerLimit) && started && done()) ended = true;
            if (state_.requests.autoFocusRequestPanel) {
                Command(kCmdHalt);
                WaitForReply();
                StopStream();
                EndStream();
                state_.requests.autoFocusRequestPanel = false;
                return current;
            }
            if (stream.executedSteps != lastExecuted) {
                lastExecuted = stream.executedSteps;
                lastProgress = Now();
            }
            break;
        case MoveEventKind::kTick: RequestStatus(); break;
        default: break;
        }
        if (quitting_) return current;
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        if (Now() - lastProgress > kZStallMs) ended = true;  // the engraver no longer moves
        if (ended || moveDataPipe_.IsPending()) continue;
        if (!started && (stream.bytesSent >= kZStartBytes || allSent)) {
            CommandWith(kCmdStartMoves, static_cast<uint32_t>(motion_parameters().gHAP));
            started = true;
            lastProgress = Now();
        } else if (!allSent && stream.readyForMoves) {
            allSent = !EncodeZPackets(plan.directions.data(), plan.dwells.data(), chunk++, n);
        } else if (allSent && started && done() && state_.report.motionIdle) {
            stream.stepsSent = 0;
            StopStream();
            return current;
        }
    }
    Command(kCmdHalt);
    WaitForReply();
    stream.stepsSent = 0;
    StopStream();
    return current;
}

uint32_t MachineSession::GoToZ(int32_t depthMils) {
    const double scale = motion_parameters().ZStepScale;
    const uint32_t reference = state_.report.focalReference;
    const LONG before = machineState_;
    SetState(kStateZMove);
    const uint32_t z =
        MoveZ(ZTargetBelowReference(reference, scale, depthMils),
              ZTargetBelowReference(reference, scale, state_.position.posZ), motion_parameters().ZSpeed);
    // A STOP ends the move; the state found is restored all the same (an
    // idle machine is not left "stopped" by it).
    if (!quitting_ && (machineState_ == kStateZMove || machineState_ == kStateStopped)) SetState(before);
    return z;
}

}  // namespace klv
