// Z homing: the table runs down onto its lower limit switch, backs off 250
// mils and comes down again at a third of the speed. The run down ends after
// the Z travel and a margin even when the switch never reports, so a dead
// switch cannot drive the table forever.
#include "Control/link/JogPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"

namespace klv {

namespace {

// START parameter of Z moves and the stream mode of Z homing (command 215).
constexpr int32_t kGhapZHoming = 1;
constexpr uint32_t kZHomingMode = 2;
// START goes out once this many steps are queued.
constexpr uint32_t kZHomingStartSteps = 1000;
// The second pass runs at a third of the speed, the third at the slowest;
// never below this, per mille.
constexpr int32_t kSlowestZHomingSpeed = 10;
constexpr int32_t kSecondPassDivisor = 3;
// How far the table backs off the switch between the passes, mils.
constexpr double kZBackOffMils = 250;
// After the halt the engraver reports its queue empty well within this, ms.
constexpr DWORD kZHaltSettleLimitMs = 10000;

int32_t PassSpeed(int32_t speed, int32_t pass) {
    if (pass == 1) {
        const int32_t third = speed / kSecondPassDivisor;
        return third < kSlowestZHomingSpeed ? kSlowestZHomingSpeed : third;
    }
    return pass >= 2 ? kSlowestZHomingSpeed : speed;
}

}  // namespace

bool MachineSession::HomeZ(int32_t speed, int32_t pass) {
    MotionParameters& params = motion_parameters();
    StreamCounters& stream = state_.stream;
    params.gHAP = kGhapZHoming;
    stream.stepsSent = 0;
    const int32_t family = state_.identity.family;
    const uint32_t travel = HomeZTravelLimit(family, params.ZStepScale);
    // Steps written beyond the travel and its margin: the switch is dead.
    const uint32_t sendLimit = FocusSearchStepLimit(family, params.ZStepScale);
    stream.readyForMoves = false;
    Command(kCmdStopMoveStream);
    WaitForReply();
    if (quitting_) return false;
    speed = PassSpeed(speed, pass);
    if (params.JogRampsStale || !jogRamps_.z.Present()) {
        BuildJogRamps(params.ManualSpeed, speed, kJogRampsZ);
        params.JogRampsStale = false;
    }
    const LONG before = machineState_;
    SetState(kStateHoming);
    WakeParent();

    bool keepGoing = !state_.report.zLowerLimit, modeSent = false, started = false, halted = false;
    bool found = true;
    uint32_t index = 0;
    // The executed count of plain reports measures the travel: a reply's
    // value (or a late connect report) says nothing of how far the table went.
    stream.executedSteps = 0;
    uint32_t base = 0;  // the executed count when START went out
    DWORD haltedAt = 0;
    StallWatch watch(Now());
    MoveWait wait(quitting_, Commands({kCmdEvResetAutoOutputs}));
    for (;;) {
        const MoveEvent e = WaitMoveEvent(wait);
        if (e.kind == MoveEventKind::kQuit) break;
        if (e.kind == MoveEventKind::kFailed) {
            found = false;  // nothing more can be waited for
            break;
        }
        if (e.kind == MoveEventKind::kCommand) {
            autoPort_.SetOutputs(0);
        } else if (e.kind == MoveEventKind::kReport) {
            if (state_.report.zLowerLimit) {
                keepGoing = false;
            } else if (keepGoing && started && stream.readyForMoves &&
                       stream.executedSteps - (stream.executedSteps >= base ? base : 0) >= travel) {
                // The table ran the whole Z travel without the limit: a dead switch.
                keepGoing = found = false;
                SetErrorCode(kErrSwitchNotFound);
            }
        }
        if (quitting_) break;
        if (e.kind == MoveEventKind::kTick || Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        if (!commandPipe_.IsPending()) {
            if (!modeSent) {
                CommandWith(kCmdStreamMode, kZHomingMode);
                modeSent = true;
            } else if (!started && stream.stepsSent > kZHomingStartSteps) {
                base = stream.executedSteps;
                CommandWith(kCmdStartMoves, static_cast<uint32_t>(params.gHAP));
                started = true;
            }
        }
        if (watch.Stalled(stream.stepsSent, stream.executedSteps, Now()) && keepGoing) {
            // The engraver neither takes nor runs steps: the run is given up.
            keepGoing = found = false;
            SetErrorCode(kErrMoveStalled);
        }
        if (moveDataPipe_.IsPending()) continue;
        if (keepGoing && stream.stepsSent >= sendLimit) {
            // The lower limit never came within the whole travel: a dead switch.
            keepGoing = false;
            found = false;
            SetErrorCode(kErrSwitchNotFound);
        }
        if (!keepGoing) {
            if (!halted) {
                Command(kCmdHalt);
                WaitForReply();
                halted = true;
                haltedAt = Now();
                continue;  // the motion-idle bit of the next report counts
            }
            if (found && !state_.requests.zBackOffMark && state_.report.motionIdle) {
                const uint32_t z = state_.position.rawZ;
                MoveZ(z + static_cast<uint32_t>(kZBackOffMils * params.ZStepScale), z, speed);
                if (quitting_) break;
                state_.requests.zBackOffMark = true;
                params.JogRampsStale = true;
                found = HomeZ(speed, pass + 1);
                params.JogRampsStale = true;
                break;
            }
            if (state_.report.motionIdle || Now() - haltedAt > kZHaltSettleLimitMs) break;
            continue;
        }
        if (modeSent && stream.readyForMoves &&
            !SendContinuousMove(kStepNone, kStepNone, kStepMinus, jogRamps_.z, index)) {
            keepGoing = false;  // the failed write is reported
            found = false;
        }
    }
    SetState(before);
    WakeParent();
    return found && !quitting_;
}

}  // namespace klv
