// Jogging by hand: single X/Y and Z steps, and the packet senders that the
// jogs and homing share. Every wait ends on QUIT and has a time bound, so a
// thread that the user interface is about to delete never hangs here.
#include "Control/link/JogPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"
#include "Control/session/win/MoveStreamModes.h"

namespace klv {

namespace {

// START parameter of Z moves.
constexpr int32_t kGhapZ = 1;
// A single step is over long before this; a step that is not, ends here, ms.
constexpr DWORD kStepLimitMs = 10000;
// A Z step counts as done with an executed count of 0 once this has passed
// since START, ms.
constexpr DWORD kZStepSettleMs = 1000;
// An X/Y step runs within its dwell (20 ms as shipped); an engraver that
// reports no empty queue by this long after START has its stream stopped, ms.
constexpr DWORD kStepRunLimitMs = 1000;

// The step, move and halt keys a step acts on: a held key's repeats are
// over with the step, and its turn into a continuous move (or the release's
// halt that cancels that turn) is kept for when the step is done.
const CommandSet kStepAndMoveKeys = CommandRange(kCmdEvStepNorth, kCmdEvHalt);
bool IsMoveKey(DWORD event) { return event >= kCmdEvMoveNorth && event <= kCmdEvMoveZDown; }
bool IsHaltKey(DWORD event) { return event >= kCmdEvHaltX && event <= kCmdEvHalt; }
constexpr DWORD kNoMoveKey = WAIT_TIMEOUT;

}  // namespace

bool MachineSession::BuildJogRamps(int32_t manualSpeed, int32_t zSpeed, int32_t mode) {
    return klv::BuildJogRamps(ramp_table(), motion_parameters(), manualSpeed, zSpeed, mode, jogRamps_);
}

bool MachineSession::WriteMoves(size_t packets, uint32_t steps) {
    state_.stream.stepsSent += steps;
    state_.stream.bytesSent += static_cast<uint32_t>(packets * sizeof(MovePacket));
    if (moveDataPipe_.Write(moveBuffer_.get(), packets)) return true;
    SetErrorCode(kErrMoveWriteFailed);
    WakeParent();
    return false;
}

bool MachineSession::SendJogPackets(uint8_t x, uint8_t y, uint32_t dwellNs, bool pad) {
    const MotionParameters& params = motion_parameters();
    const JogBatch batch = EncodeJogStep(x, y, dwellNs, pad, {params.CPMX, params.CPMY, params.CPVZ},
                                         moveBuffer_.get(), kMoveBufferPackets);
    return batch.ok && WriteMoves(batch.packets, batch.steps);
}

bool MachineSession::SendContinuousMove(uint8_t x, uint8_t y, uint8_t z, const DwellArray& ramp,
                                        uint32_t& index) {
    const MotionParameters& params = motion_parameters();
    const JogBatch batch =
        EncodeContinuousMove(x, y, z, ramp.dwells.get(), ramp.count, index,
                             {params.CPMX, params.CPMY, params.CPVZ}, moveBuffer_.get(), kMoveBufferPackets);
    if (!batch.ok) return false;
    index = batch.index;
    return WriteMoves(batch.packets, batch.steps);
}

bool MachineSession::SendZSteps(uint8_t z, uint32_t dwellNs, uint32_t count) {
    const MotionParameters& params = motion_parameters();
    const JogBatch batch = EncodeZSteps(z, dwellNs, count, {params.CPMX, params.CPMY, params.CPVZ},
                                        moveBuffer_.get(), kMoveBufferPackets);
    return batch.ok && WriteMoves(batch.packets, batch.steps);
}

bool MachineSession::StepXY(int32_t x, int32_t y) {
    if (machineState_ == kStateZMove) return false;
    MotionParameters& params = motion_parameters();
    params.gHAP = kGhapXYJog;
    const LONG before = machineState_;
    SetState(kStateZMove);
    WakeParent();
    StopStream();
    CommandWith(kCmdStreamMode, kStreamModeXY);
    WaitForReply();
    state_.stream.stepsSent = 0;
    bool sent = false, started = false;
    DWORD startTick = 0;
    DWORD moveKey = kNoMoveKey;  // a continuous move asked for during the step
    const DWORD began = Now();
    // STOP is kept for the loop that acts on it; any other command ends the step.
    MoveWait wait(quitting_, kStepAndMoveKeys, kEveryCommand & ~Commands({kCmdEvStop}));
    while (!quitting_ && Now() - began < kStepLimitMs) {
        if (!sent && !moveDataPipe_.IsPending()) {
            if (!SendJogPackets(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                static_cast<uint32_t>(params.DmaxVX), true))
                break;
            sent = true;
        }
        const MoveEvent e = WaitMoveEvent(wait);
        const MoveEventKind kind = e.kind;
        if (kind == MoveEventKind::kQuit) break;
        if (kind == MoveEventKind::kCommand) {
            if (IsMoveKey(e.event)) moveKey = e.event;
            if (IsHaltKey(e.event)) moveKey = kNoMoveKey;
            continue;
        }
        if (kind == MoveEventKind::kEnds || kind == MoveEventKind::kFailed) break;
        if (started) {
            // The stream stop would drop a step the engraver has not run yet:
            // it waits for a report of an empty queue (or the bound).
            if ((kind == MoveEventKind::kReport && state_.report.motionIdle) ||
                Now() - startTick >= kStepRunLimitMs)
                break;
        } else if (sent && (e.moveWritten || !moveDataPipe_.IsPending())) {
            // The write is no longer under way: its completion may have been
            // taken by a nested wait (a reply wait marks finished writes idle).
            CommandWith(kCmdStartMoves, static_cast<uint32_t>(params.gHAP));
            WaitForReply();  // the reports from here on are of the started step
            started = true;
            startTick = Now();
        }
        if (kind == MoveEventKind::kTick) RequestStatus();
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
    }
    if (!quitting_) {
        StopStream();
    }
    state_.requests.manualMovePending = true;
    state_.requests.manualMoveTick = Now();
    SetState(before);
    WakeParent();
    // The held key's continuous move runs once the step has ended.
    if (moveKey != kNoMoveKey && !quitting_) SignalCommandEvent(static_cast<int>(moveKey));
    return false;
}

bool MachineSession::StepZ(int32_t direction) {
    if (machineState_ == kStateZMove) return false;
    MotionParameters& params = motion_parameters();
    bool repeat = false;
    state_.stream.stepsSent = 0;
    StopStream();
    const ZStepPlan plan = PlanZStep(params.ZStepScale, state_.choices.coarseZSteps, state_.settings.metric);
    const LONG before = machineState_;
    SetState(kStateZMove);
    WakeParent();
    params.gHAP = kGhapZ;
    uint8_t z = static_cast<uint8_t>(direction);
    bool modeSent = false, startSent = false, allQueued = plan.steps == 0;
    DWORD startTick = 0;
    const DWORD began = Now();
    MoveWait wait(quitting_, Commands({kCmdEvMoveZUp, kCmdEvMoveZDown, kCmdEvHalt}), kEveryCommand);
    while (!quitting_ && Now() - began < kStepLimitMs) {
        if (!allQueued && !moveDataPipe_.IsPending() && state_.stream.readyForMoves && modeSent) {
            const uint32_t left = plan.steps - state_.stream.stepsSent;
            if (z == kStepNone ||
                !SendZSteps(z, kZJogStepDwellNs, left < kZStepsPerChunk ? left : kZStepsPerChunk))
                allQueued = true;
            if (startSent && state_.stream.stepsSent >= plan.steps) allQueued = true;
        }
        if (!modeSent && state_.stream.readyForMoves && !commandPipe_.IsPending()) {
            CommandWith(kCmdStreamMode, kStreamModeZ);
            WaitForReply();
            modeSent = true;
        }
        if (modeSent && !startSent && state_.stream.stepsSent >= plan.startAt && !commandPipe_.IsPending()) {
            CommandWith(kCmdStartMoves, static_cast<uint32_t>(params.gHAP));
            startSent = true;
            startTick = Now();
            if (state_.stream.stepsSent >= plan.steps) allQueued = true;
        }
        const MoveEvent e = WaitMoveEvent(wait);
        const DWORD r = e.event;
        if (e.kind == MoveEventKind::kQuit) break;
        if (e.kind == MoveEventKind::kCommand) {
            if (r == kCmdEvHalt) {
                repeat = false;
            } else if ((r == kCmdEvMoveZUp) == (direction == kStepPlus)) {
                repeat = true;
            }
            continue;
        }
        if (r == kCmdEvTimer) continue;
        if (e.kind == MoveEventKind::kReport) {
            if (direction == kStepPlus && state_.report.zUpperLimit) z = kStepNone;
            const bool idle = state_.report.motionIdle;
            const uint32_t done = state_.stream.executedSteps;
            if (allQueued && startSent && idle && (done != 0 || Now() - startTick >= kZStepSettleMs)) break;
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
            continue;
        }
        if (e.kind == MoveEventKind::kEnds || e.kind == MoveEventKind::kFailed) break;  // any other command
        if (e.kind == MoveEventKind::kTick || Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
    }
    if (!quitting_) StopStream();
    state_.requests.manualMovePending = true;
    state_.requests.manualMoveTick = Now();
    SetState(before);
    WakeParent();
    return repeat;
}

int32_t MachineSession::GetAxisPosition(int32_t axis) {
    switch (axis) {
    case 0: return static_cast<int32_t>(state_.position.rawX);
    case 1: return static_cast<int32_t>(state_.position.rawY);
    case 2: return static_cast<int32_t>(state_.position.rawZ);
    default: return 0;
    }
}

}  // namespace klv
