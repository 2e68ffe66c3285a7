// The continuous jog: the head or the table runs along the jog ramp until
// HALT, a limit switch, another command or the axis's travel ends it. The
// diagonal MOVE keys turn a running X/Y jog without stopping it.
#include "Control/link/JogPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"
#include "Control/session/win/MoveStreamModes.h"

namespace klv {

namespace {

// START parameter of Z jogs; stream modes (command 215) of jogs.
constexpr int32_t kGhapZJog = 1;
constexpr uint32_t kJogModeXY = 5;
constexpr uint32_t kJogModeZ = 1;
// START goes out once this many steps are queued: enough that the engraver
// never runs dry while the next batches follow.
constexpr uint32_t kJogStartStepsXY = 500;
constexpr uint32_t kJogStartStepsZ = 2000;

bool IsDiagonalMove(DWORD r) { return r >= kCmdEvMoveNorthRight && r <= kCmdEvMoveSouthRight; }

// Keys a running jog takes no notice of: the key that started it repeats.
const CommandSet kRepeatedKeys =
    CommandRange(kCmdEvStepNorth, kCmdEvMoveRight) | Commands({kCmdEvMoveZUp, kCmdEvMoveZDown});
// Commands the jog acts on itself.
const CommandSet kJogCommands =
    kRepeatedKeys | CommandRange(kCmdEvMoveNorthRight, kCmdEvMoveSouthRight) |
    Commands({kCmdEvHaltX, kCmdEvHaltY, kCmdEvHalt, kCmdEvLensCal, kCmdEvAfCal, kCmdEvResetAutoOutputs});
// A START or STOP pressed meanwhile waits for the jog's end; nothing starts
// under it. Any other command ends the jog and runs next.
const CommandSet kEndsJog = kEveryCommand & ~Commands({kCmdEvStart, kCmdEvStop});

// Where the jog stands.
enum class JogPhase {
    kPrelude,       // the stream stop (212) is due
    kAwaitReady,    // waiting for the engraver to be ready for moves
    kModePending,   // the stream mode (215) is due
    kStartPending,  // batches go out; START follows once enough are queued
    kMoving,        // running steadily
};

}  // namespace

bool MachineSession::JogMove(int32_t x, int32_t y, int32_t z) {
    if (machineState_ == kStateZMove) return false;
    const LONG before = machineState_;
    SetState(kStateZMove);
    WakeParent();
    StreamCounters& stream = state_.stream;
    stream.readyForMoves = false;
    MotionParameters& params = motion_parameters();
    if (params.JogRampsStale) {
        BuildJogRamps(params.ManualSpeed, params.ZSpeed, kJogRampsBoth);
        params.JogRampsStale = false;
    } else if (!(z != kStepNone ? jogRamps_.z : jogRamps_.xy).Present()) {
        BuildJogRamps(params.ManualSpeed, params.ZSpeed, z != kStepNone ? kJogRampsZ : kJogRampsXY);
        params.JogRampsStale = false;
    }

    JogPhase phase = JogPhase::kPrelude;
    uint32_t index = 0;
    stream.stepsSent = 0;
    bool stopping = false, ended = false;
    const auto limit = [&] {
        return JogStepLimit(state_.identity.model, params.StepsPerMil, state_.identity.family,
                            params.ZStepScale, z != kStepNone);
    };
    uint32_t stepLimit = limit();
    MoveWait wait(quitting_, kJogCommands, kEndsJog);
    while (!ended && !quitting_) {
        const bool zJog = z != kStepNone;
        const DwellArray& ramp = zJog ? jogRamps_.z : jogRamps_.xy;
        if (!ramp.Present()) break;  // the ramp could not be built: no jog
        params.gHAP = zJog ? kGhapZJog : kGhapXYJog;

        const MoveEvent e = WaitMoveEvent(wait);
        const DWORD r = e.event;
        if (e.kind == MoveEventKind::kQuit) break;
        if (e.kind == MoveEventKind::kEnds || e.kind == MoveEventKind::kFailed)
            break;  // kept for the main loop
        if (e.kind == MoveEventKind::kTick) {
            if (r == WAIT_TIMEOUT) RequestStatus();
        } else if (e.kind != MoveEventKind::kCommand || InSet(kRepeatedKeys, r)) {
            if (e.kind == MoveEventKind::kReport && phase == JogPhase::kAwaitReady && stream.readyForMoves)
                phase = JogPhase::kModePending;
        } else if (IsDiagonalMove(r)) {
            // Only a steady run turns; the new direction starts over without Z.
            if (phase == JogPhase::kMoving) {
                static const uint8_t kDiagonals[][2] = {{kStepPlus, kStepMinus},
                                                        {kStepMinus, kStepMinus},
                                                        {kStepMinus, kStepPlus},
                                                        {kStepPlus, kStepPlus}};
                x = kDiagonals[r - kCmdEvMoveNorthRight][0];
                y = kDiagonals[r - kCmdEvMoveNorthRight][1];
                z = kStepNone;
                if (!jogRamps_.xy.Present()) BuildJogRamps(params.ManualSpeed, params.ZSpeed, kJogRampsXY);
                stream.stepsSent = 0;
                index = 0;
                phase = JogPhase::kPrelude;
                stepLimit = limit();
            }
        } else if (r == kCmdEvHaltX || r == kCmdEvHaltY) {
            if ((r == kCmdEvHaltX && x != kStepNone) || (r == kCmdEvHaltY && y != kStepNone)) {
                stream.stepsSent = 0;
                index = 0;
                stopping = true;
            }
        } else if (r == kCmdEvHalt) {
            stopping = true;
        } else if (r == kCmdEvLensCal) {
            LensCalibration();
        } else if (r == kCmdEvAfCal) {
            if (!HasPowerButton(state_.identity.family)) AutoFocusCalibration();
        } else if (r == kCmdEvResetAutoOutputs) {
            autoPort_.SetOutputs(0);
        }
        if (quitting_) break;
        // Whichever report showed it (a reply too): the table is at the limit it runs to.
        const EngraverReport& rep = state_.report;
        if ((z == kStepPlus && rep.zUpperLimit) || (z == kStepMinus && rep.zLowerLimit)) stopping = true;
        if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
        if (stopping) {
            Command(kCmdHalt);
            WaitForReply();
            break;
        }
        if (state_.requests.manualMovePending && Now() - state_.requests.manualMoveTick > kManualMoveIdleMs) {
            Command(kCmdAfterManualMove);
            state_.requests.manualMovePending = false;
        }
        if (!commandPipe_.IsPending()) {
            switch (phase) {
            case JogPhase::kPrelude:
                stream.readyForMoves = false;
                Command(kCmdStopMoveStream);
                WaitForReply();
                phase = stream.readyForMoves ? JogPhase::kModePending : JogPhase::kAwaitReady;
                break;
            case JogPhase::kModePending:
                CommandWith(kCmdStreamMode, z != kStepNone ? kJogModeZ : kJogModeXY);
                WaitForReply();
                phase = JogPhase::kStartPending;
                break;
            case JogPhase::kStartPending:
                if (stream.stepsSent > (z != kStepNone ? kJogStartStepsZ : kJogStartStepsXY)) {
                    CommandWith(kCmdStartMoves, static_cast<uint32_t>(params.gHAP));
                    phase = JogPhase::kMoving;
                }
                break;
            default: break;
            }
        }
        if (quitting_) break;
        const bool streaming = phase == JogPhase::kStartPending || phase == JogPhase::kMoving;
        if (!streaming || moveDataPipe_.IsPending() || !stream.readyForMoves) continue;
        if (stream.stepsSent >= stepLimit) {
            stopping = true;  // the axis's whole travel is out: the jog ends at the next turn
            continue;
        }
        bool written;
        if (z != kStepNone) {
            written = SendContinuousMove(kStepNone, kStepNone, static_cast<uint8_t>(z), jogRamps_.z, index);
        } else {
            written = SendJogPackets(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                     jogRamps_.xy.dwells[index], false);
            if (index + 1 < jogRamps_.xy.count) ++index;
        }
        if (!written) stopping = true;  // reported already; the engraver is halted
    }
    if (!quitting_) {
        // A batch on its way when the jog ended would stay queued behind the
        // stream stop: it is let in first, so the stop leaves nothing queued.
        SettleMoveWrite();
        StopStream();
    }
    state_.requests.manualMovePending = true;
    state_.requests.manualMoveTick = Now();
    SetState(before);
    WakeParent();
    return false;
}

}  // namespace klv
