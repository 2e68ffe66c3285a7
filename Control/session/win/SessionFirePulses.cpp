// The fire test's pulse train: one step right and back per pulse with the
// laser on for the pulse's on-time, streamed like job steps and started once
// enough is queued. QUIT unwinds, STOP halts the engraver, a go-to request
// ends the test so that the go-to runs.
#include <new>
#include <vector>

#include "Control/link/JobPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"

namespace klv {

namespace {

// START goes out once this many bytes are queued, or all of the train.
constexpr uint32_t kFireStartBytes = 409600;
// START parameter and stream mode of the fire test.
constexpr uint32_t kFireGhap = 1;
constexpr uint32_t kFireStreamMode = 0;
// The readiness errors that stop the test (as they stop a job).
constexpr int32_t kFirstStopError = 1;
constexpr int32_t kLastStopError = 29;

}  // namespace

bool MachineSession::RunFirePulses(uint8_t penByte) {
    const uint32_t n = fire_.entries;
    if (n == 0 || !fire_.x || !fire_.dwell || !fire_.pulse || !fire_.powerPairs) return false;
    std::vector<int32_t> moveX, moveY;
    try {
        moveX.resize(n);
        moveY.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return false;  // no memory for the train: no test
    }
    for (uint32_t i = 0; i < n; ++i)
        moveX[i] = fire_.x[i] == kStepPlus ? 1 : fire_.x[i] == kStepMinus ? -1 : 0;
    JobStepSource steps;
    steps.moveX = moveX.data();
    steps.moveY = moveY.data();
    steps.dwell = fire_.dwell.get();
    steps.pulseNs = fire_.pulse.get();  // both beams pulse alike
    steps.powerPairs = fire_.powerPairs.get();
    steps.count = n;
    JobBatchOptions how;
    how.closingCode = kClosingCodeTwoBeam;
    how.rules = BatchRules::kMachineMove;

    StreamCounters& stream = state_.stream;
    DoorState& doors = state_.report.doors;
    uint32_t next = 0;
    bool started = false;
    StallWatch watch(Now());
    // A go-to request ends the test so that the go-to runs next.
    MoveWait wait(quitting_, Commands({kCmdEvStop}), Commands({kCmdEvGotoXY}));
    for (;;) {
        const MoveEvent e = WaitMoveEvent(wait);
        switch (e.kind) {
        case MoveEventKind::kQuit: SetState(kStateEndThread); return false;
        case MoveEventKind::kCommand:  // STOP
            Command(kCmdHalt);
            WaitForReply();
            stream.stepsSent = stream.bytesSent = 0;
            return false;
        case MoveEventKind::kEnds:
        case MoveEventKind::kFailed: return false;
        case MoveEventKind::kTick:
            if (e.event == WAIT_TIMEOUT) RequestStatus();
            break;
        case MoveEventKind::kReport:
            if (errorCode_ >= kFirstStopError && errorCode_ <= kLastStopError) {
                SignalCommandEventByName(L"ZRV.STOP");
                continue;
            }
            if (doors.topDoorAccepted && doors.AllClosed()) {
                CommandWith(kCmdPenCommandByte, penByte);
                WaitForReply();
                doors.topDoorAccepted = false;
            }
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
            break;
        default:
            if (e.event == WAIT_IO_COMPLETION && Now() - lastStatusRequest_ > kMainLoopTickMs)
                RequestStatus();
            break;
        }
        if (quitting_) return false;
        if (watch.Stalled(stream.stepsSent, stream.executedSteps, Now())) {
            SetErrorCode(kErrMoveStalled);  // the engraver no longer runs the train
            Command(kCmdHalt);
            WaitForReply();
            return false;
        }
        if (!moveDataPipe_.IsPending()) {
            if (next < n) {
                if (started || (stream.stepsSent < n && stream.bytesSent < kFireStartBytes)) {
                    const JobBatch batch =
                        EncodeJobBatch(steps, next, how, moveBuffer_.get(), kMoveBufferPackets);
                    if (!batch.ok || !WriteMoves(batch.packets, batch.nextStep - next)) return false;
                    next = batch.nextStep;
                } else {
                    // Enough is queued: the engraver starts while the rest follows.
                    CommandWith(kCmdStreamMode, kFireStreamMode);
                    WaitForReply();
                    if (doors.AllClosed()) {
                        CommandWith(kCmdPenCommandByte, penByte);
                        WaitForReply();
                    }
                    CommandWith(kCmdStartMoves, kFireGhap);
                    started = true;
                    watch.Restart(Now());
                }
            } else if (!started && stream.stepsSent != 0) {
                // All of a short train is queued: it too runs in the fire
                // test's stream mode, not in whatever mode the last move left
                // (raster lines take no 0xC1 closing packet; a fresh engraver
                // has no mode at all).
                CommandWith(kCmdStreamMode, kFireStreamMode);
                WaitForReply();
                CommandWith(kCmdStartMoves, kFireGhap);
                started = true;
                watch.Restart(Now());
            }
        }
        if (quitting_) return false;
        if (next >= n && started && stream.executedSteps >= stream.stepsSent) break;
    }
    Command(kCmdEndMoveStream);
    WaitForReply();
    return true;
}

}  // namespace klv
