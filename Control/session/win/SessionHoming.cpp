// Software homing of family-3 engravers: each axis is driven in streamed
// move batches against its home switch in four stages, watching the switch
// bits of the reports. A search for a switch ends after the axis's whole
// travel, so a dead switch cannot drive the axis forever; a refused command
// restores the machine state and tells the user interface.
#include "Control/link/JogPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"

namespace klv {

namespace {

// Homing moves ramp on this slot from this velocity, in/s.
constexpr int32_t kHomingRampSlot = 7;
constexpr double kHomingRampStart = 0.05;
// START goes out once this many steps are queued.
constexpr uint32_t kHomingStartSteps = 2000;
// START parameter of homing moves.
constexpr int32_t kGhapHoming = 1;
// Home codes around the axes' stages.
constexpr uint8_t kHomeCodeBegin = 1;
constexpr uint8_t kHomeCodeY = 5;
constexpr uint8_t kHomeCodeX = 4;
constexpr uint8_t kHomeCodeEnd = 2;
// Pause after the homing of engravers that were not connecting, ms.
constexpr DWORD kAfterHomingMs = 500;
// Pause before the X back-off of models 38 and 40, ms.
constexpr DWORD kBeforeBackOffMs = 666;
constexpr int32_t kBackOffMils = 200;
// How long a homing command's echo is waited for, ms.
constexpr DWORD kHomingReplyLimitMs = 2000;

}  // namespace

bool MachineSession::ConfirmReply(DWORD limitMs, bool connecting) {
    if (connecting || machineState_ == kStateConnecting) {
        Sleep(kCommandGapMs);
        return true;
    }
    RequestStatus();
    const DWORD began = Now();
    MoveWait wait(quitting_, 0);
    while (!quitting_ && Now() - began < limitMs) {
        const MoveEvent e = WaitMoveEvent(wait);
        if (e.kind == MoveEventKind::kQuit || e.kind == MoveEventKind::kFailed) return false;
        if (e.kind == MoveEventKind::kReport && statusReader_.status.replyCode == commandPipe_.LastOpcode())
            return true;
        if (e.kind == MoveEventKind::kTick || Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
    }
    return false;
}

bool MachineSession::HomeFailed() {
    SetErrorCode(kErrHomingFailed);
    return false;
}

MachineSession::StageResult MachineSession::RunHomingStage(HomeAxis axis, LONG callerState, int32_t stage) {
    const HomingStage how = HomingStageFor(axis, stage);
    const bool y = axis == HomeAxis::kY;
    MotionParameters& params = motion_parameters();
    StreamCounters& stream = state_.stream;
    stream.stepsSent = 0;
    stream.lastReplyValue = 0;
    stream.startPending = true;
    params.gHAP = kGhapHoming;
    if (!Command(kCmdStopMoveStream) && !y) return kStageFailed;
    if (y || callerState == kStateConnecting) Sleep(kCommandGapMs);
    if (callerState == kStateConnecting) {
        stream.readyForMoves = true;
    } else {
        stream.readyForMoves = false;
        WaitForReply();
    }
    DwellArray ramp;
    const RampTable& table = ramp_table();
    uint32_t n = numsteps_for_ramp(table, kHomingRampSlot, kHomingRampStart, how.velocity);
    ramp.dwells.reset(new (std::nothrow) uint32_t[n == 0 ? 1 : n]);
    if (!ramp.dwells) return kStageFailed;
    if (n == 0) {
        n = apply_const_vel(table, kHomingRampSlot, how.velocity, 1, ramp.dwells.get(), ramp.dwells.get());
    } else if (apply_ramp(table, kHomingRampSlot, kHomingRampStart, how.velocity, ramp.dwells.get(),
                          ramp.dwells.get() + n - 1) != n) {
        n = 0;
    }
    ramp.count = n;
    if (n == 0) return kStageFailed;

    // A stream mode the engraver refuses is never echoed: the wait is bounded.
    const bool connecting = callerState == kStateConnecting;
    if (!CommandWith(kCmdStreamMode, 0) || !ConfirmReply(kHomingReplyLimitMs, connecting))
        return kStageFailed;
    Sleep(kCommandGapMs);
    if (!commandPipe_.HomeStage(how.homeCode)) return kStageFailed;
    Sleep(kCommandGapMs);

    const ModelConstants& model = state_.identity.model;
    const uint32_t searchLimit =
        HomingSearchStepLimit(y ? model.fieldHeight : model.fieldWidth, params.StepsPerMil);
    const bool searching = how.end == StageEnd::kSwitchOn;
    uint32_t batches = 0, searched = 0, index = 0;
    const uint8_t dx = y ? uint8_t(kStepNone) : how.direction;
    const uint8_t dy = y ? how.direction : uint8_t(kStepNone);
    StageResult result = kStageDone;
    bool ended = false;
    // A batch goes out only after a report has shown the switch since the
    // last one: the switch is checked between every two batches, however
    // fast the engraver takes them.
    bool reported = true;
    // While connecting the engraver sends connect reports.
    MoveWait wait(quitting_, 0);
    wait.WithConnectReports(connecting);
    while (!ended) {
        const MoveEvent e = WaitMoveEvent(wait);
        if (e.kind == MoveEventKind::kQuit || e.kind == MoveEventKind::kFailed) return kStageFailed;
        if (e.kind == MoveEventKind::kReport) {
            reported = true;
            const bool on = y ? state_.report.report33Flags[0] : state_.report.report33Flags[1];
            switch (how.end) {
            case StageEnd::kBatches: ended = batches >= how.batches; break;
            case StageEnd::kSwitchOn:
                if (on) {
                    if (!commandPipe_.HomeStage(SwitchOnCode(axis))) return kStageFailed;
                    ended = true;
                }
                break;
            case StageEnd::kSwitchOff:
                if (!on) {
                    (y ? state_.homing.yHomeFound : state_.homing.xHomeFound) = true;
                    ended = true;
                } else if (batches >= how.batches) {
                    ended = true;
                }
                break;
            }
        }
        if (quitting_) return kStageFailed;
        if (stream.startPending && stream.stepsSent >= kHomingStartSteps && !commandPipe_.IsPending()) {
            if (!CommandWith(kCmdStartMoves, static_cast<uint32_t>(params.gHAP))) return kStageFailed;
            stream.startPending = false;
        }
        if (e.kind == MoveEventKind::kTick || reported || Now() - lastStatusRequest_ > kMainLoopTickMs) {
            if (connecting) {
                lastStatusRequest_ = Now();
                if (!statusReader_.IsComplete() && !statusReader_.IsPending())
                    statusReader_.RequestConnectRead();
            } else {
                RequestStatus();
            }
        }
        if (moveDataPipe_.IsPending() || ended || !reported) continue;
        if (searching && searched >= searchLimit) {
            // The switch never came on within the axis's travel: a dead switch.
            SetErrorCode(kErrSwitchNotFound);
            result = kStageNotFound;
            break;
        }
        if (stream.readyForMoves) {
            const uint32_t before = stream.stepsSent;
            if (!SendContinuousMove(dx, dy, kStepNone, ramp, index)) return kStageFailed;
            searched += stream.stepsSent - before;
            ++batches;
            reported = false;
        }
    }
    const bool halted = Command(kCmdHalt);
    Sleep(kCommandGapMs);
    if (!halted && (!y || result == kStageDone)) return kStageFailed;
    // X is halted once more while its homing is not yet done.
    const bool switchOn = state_.report.report33Flags[1];
    if (!y && stage < kHomingStages - 1 && !(state_.homing.xHomeFound && switchOn)) {
        const bool again = Command(kCmdHalt);
        Sleep(kCommandGapMs);
        if (!again && result == kStageDone) return kStageFailed;
    }
    return result;
}

bool MachineSession::HomeAxisStages(HomeAxis axis, LONG callerState) {
    const bool y = axis == HomeAxis::kY;
    bool& found = y ? state_.homing.yHomeFound : state_.homing.xHomeFound;
    bool first = true;
    for (int32_t stage = 0; stage < kHomingStages; ++stage) {
        const bool on = y ? state_.report.report33Flags[0] : state_.report.report33Flags[1];
        if (stage == 2 && !on) break;     // stage 1 ended without the switch
        if (stage == 3 && !found) break;  // the back-off did not leave the switch
        const StageResult r = RunHomingStage(axis, callerState, stage);
        if (r == kStageNotFound || quitting_) return false;
        if (first) {
            if (r != kStageDone) return false;
            first = false;
        }
        if (stage == 3) break;
    }
    return true;
}

bool MachineSession::HomeAll() {
    commandPipe_.HomeStage(kHomeCodeBegin);
    Sleep(kCommandGapMs);
    const LONG before = machineState_;
    SetState(kStateHoming);
    WakeParent();
    state_.homing = HomingFlags{};
    bool ok = commandPipe_.HomeStage(kHomeCodeY) && HomeAxisStages(HomeAxis::kY, before) &&
              commandPipe_.HomeStage(kHomeCodeX) && HomeAxisStages(HomeAxis::kX, before) &&
              Command(kCmdHalt) && Command(kCmdEndMoveStream);
    if (ok && before != kStateConnecting &&
        (state_.identity.modelCode == 38 || state_.identity.modelCode == 40)) {
        StopStream();
        EndStream();
        Sleep(kBeforeBackOffMs);
        const MotionParameters& params = motion_parameters();
        const int32_t x = GetAxisPosition(0);
        MoveAxis(x - kBackOffMils * params.StepsPerMil, x, params.ManualSpeed, params.ZSpeed, 0,
                 machineState_);
    }
    ok = ok && commandPipe_.HomeStage(kHomeCodeEnd);
    if (ok && before != kStateConnecting) Sleep(kAfterHomingMs);
    if (!ok && errorCode_ == 0) HomeFailed();
    // Whether it worked or not, the state goes back and the user interface hears of it.
    SetState(before);
    WakeParent();
    return ok;
}

}  // namespace klv
