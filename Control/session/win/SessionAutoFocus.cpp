// The auto-focus: the table drops clear of the probe, then runs against it in
// passes (fast up until it touches, fast down until it lets go, slowly up
// until it touches again) and finally moves by the focus offset. A pass ends
// after the Z travel even when the probe never changes, and the passes are
// bounded, so a dead probe cannot drive the table forever.
#include <new>

#include "Control/link/JogPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"

namespace klv {

namespace {

// START parameter of focus moves.
constexpr int32_t kGhapFocus = 1;
// Stream modes (command 215) of the focus runs.
constexpr uint32_t kFocusModeUp = 3;
constexpr uint32_t kFocusModeDown = 4;
// START goes out once this many steps are queued.
constexpr uint32_t kFocusStartSteps = 8000;
// The focus ramp's slot, its slowest share of MaxVelVect (per cent) and the
// speed of the offset move (per mille).
constexpr int32_t kFocusRampSlot = 3;
constexpr double kSlowestFocusPercent = 0.1;
constexpr int32_t kFocusOffsetSpeed = 100;
constexpr double kUsPerSecond = 1e6;
// After the halt the engraver reports the end of the move within this, ms.
constexpr DWORD kFocusHaltLimitMs = 10000;

}  // namespace

void MachineSession::AutoFocusDescend() {
    const MotionParameters& params = motion_parameters();
    const uint32_t z = state_.position.rawZ;
    MoveZ(FocusDescentTarget(z, params.ZStepScale), z, params.ZSpeed);
}

bool MachineSession::AutoFocus() {
    for (int32_t pass = 0; pass < kAutoFocusMaxPasses && !quitting_; ++pass) {
        const FocusPass result = RunFocusPass();
        if (result == FocusPass::kFinal) return true;
        if (result == FocusPass::kEnded) break;
        if (pass + 1 == kAutoFocusMaxPasses) SetErrorCode(kErrSwitchNotFound);  // the probe never settled
    }
    state_.requests.autoFocusRequestPanel = false;
    WakeParent();
    return false;
}

MachineSession::FocusPass MachineSession::RunFocusPass() {
    MotionParameters& params = motion_parameters();
    StreamCounters& stream = state_.stream;
    state_.watch.haltAnswered = false;
    params.gHAP = kGhapFocus;
    const LONG before = machineState_;
    SetState(kStateAutofocus);
    WakeParent();
    const auto restore = [&] {
        SetState(before);
        WakeParent();
    };
    StopStream();
    if (quitting_) {
        restore();
        return FocusPass::kEnded;
    }
    stream.stepsSent = 0;
    const bool probeAtStart = state_.report.tableProbe;
    const FocusSpeed how = ChooseFocusSpeed(state_.focus.startedOn, probeAtStart);
    double percent = how.perMille / 10.0;
    if (percent < kSlowestFocusPercent) percent = kSlowestFocusPercent;
    const double from = params.DmaxZ > 0 ? kUsPerSecond / params.DmaxZ : kSlowestFocusPercent;
    const double to = percent * params.MaxVelVect / 100;
    const RampTable& table = ramp_table();
    DwellArray ramp;
    uint32_t n = numsteps_for_ramp(table, kFocusRampSlot, from, to);
    ramp.dwells.reset(new (std::nothrow) uint32_t[n + 1]);
    if (ramp.dwells && n == 0) {
        n = apply_const_vel(table, kFocusRampSlot, to, 1, ramp.dwells.get(), ramp.dwells.get());
    } else if (ramp.dwells &&
               apply_ramp(table, kFocusRampSlot, from, to, ramp.dwells.get(), ramp.dwells.get() + n) != n) {
        n = 0;
    }
    ramp.count = n;
    if (!ramp.Present()) {
        restore();
        return FocusPass::kEnded;  // no ramp, no move
    }

    const uint32_t stepLimit = FocusSearchStepLimit(state_.identity.family, params.ZStepScale);
    uint32_t index = 0;
    bool changed = false, modeSent = false, started = false, reported = true, gaveUp = false;
    StallWatch watch(Now());
    MoveWait wait(quitting_, 0);
    for (;;) {
        const MoveEvent e = WaitMoveEvent(wait);
        if (e.kind == MoveEventKind::kQuit || e.kind == MoveEventKind::kFailed) {
            restore();
            return FocusPass::kEnded;
        }
        if (e.kind == MoveEventKind::kReport) {
            reported = true;
            if (state_.requests.autoFocusRequestPanel) {
                // The front panel cancelled the focus.
                restore();
                Command(kCmdHalt);
                WaitForReply();
                StopStream();
                return FocusPass::kEnded;
            }
            if (state_.report.tableProbe != probeAtStart) changed = true;
        }
        if (quitting_) {
            restore();
            return FocusPass::kEnded;
        }
        if (e.kind == MoveEventKind::kTick || Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        if (!commandPipe_.IsPending() && stream.stepsSent != 0) {
            if (!modeSent) {
                CommandWith(kCmdStreamMode, how.direction == kStepMinus ? kFocusModeDown : kFocusModeUp);
                WaitForReply();
                modeSent = true;
            } else if (!started && stream.stepsSent > kFocusStartSteps) {
                CommandWith(kCmdStartMoves, static_cast<uint32_t>(params.gHAP));
                started = true;
            }
        }
        if (watch.Stalled(stream.stepsSent, stream.executedSteps, Now()) && !changed) {
            // The engraver neither takes nor runs steps: the focus is given up.
            SetErrorCode(kErrMoveStalled);
            changed = gaveUp = true;
        }
        if (moveDataPipe_.IsPending()) continue;
        if (!changed && stream.stepsSent >= stepLimit) {
            // The probe never changed within the Z travel: a dead probe.
            SetErrorCode(kErrSwitchNotFound);
            changed = gaveUp = true;
        }
        if (changed) {
            bool halted = false;
            for (int32_t i = 0; i < kHaltRetries && !halted && !quitting_; ++i) halted = Command(kCmdHalt);
            if (halted) WaitForReply();
            // The end of the move is the halt's answer; a silent engraver is
            // not waited for beyond the bound.
            const DWORD haltedAt = Now();
            while (!state_.watch.haltAnswered && !quitting_ && Now() - haltedAt < kFocusHaltLimitMs) {
                DWORD r = 0;
                if (!WaitUnlessStopped(r)) break;
                NestedEvent(r, wait.kept);
            }
            break;
        }
        // A batch goes out only after a report has shown the probe since the
        // last one once the table moves, so the table stops close to it.
        if (stream.readyForMoves && (reported || !started)) {
            if (!SendContinuousMove(kStepNone, kStepNone, how.direction, ramp, index)) {
                gaveUp = true;  // reported already
                Command(kCmdHalt);
                WaitForReply();
                break;
            }
            reported = false;
        }
    }
    if (quitting_ || gaveUp) {
        restore();
        return FocusPass::kEnded;
    }
    if (state_.report.tableProbe) {
        if (state_.focus.startedOn) {
            const uint32_t z = state_.position.rawZ;
            state_.focus.lastFocusZ = state_.focus.lastFocusZCopy = z;
            const int32_t offset = FocusOffsetMove(state_.report.autoFocusOffset);
            if (offset != 0) MoveZ(z + static_cast<uint32_t>(offset), z, kFocusOffsetSpeed);
            restore();
            return FocusPass::kFinal;
        }
        state_.focus.startedOn = true;
    }
    restore();
    return FocusPass::kAgain;
}

}  // namespace klv
