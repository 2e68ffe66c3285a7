/*
 * Judges whether the engraver may run from a snapshot of its report, the session and the job, and
 * returns the first error found or 0. The order of the tests therefore decides which error is
 * shown when several apply. The rest tracks replies: a halt is confirmed over several ticks, and
 * open waits form a small stack that must be closed from the innermost outwards.
 */
#include "Control/session/SessionDecisions.h"

namespace klv {

namespace {

// The high half of the pen's air assist word.
constexpr uint32_t kAirAssistLowHalf = 0xFFFF;

bool DoorsAllowRunning(const DoorState& doors) {
    if (doors.AllClosed()) return true;
    return doors.OnlyTopOpen() && doors.topDoorAccepted;
}

int32_t FixtureError(const EngraverReport& report, const JobFacts& job) {
    const bool rotaryJob = job.fixtureType == kRotaryFixture;
    // The mismatch counts both ways: an attached rotary also blocks a job that does not use one.
    if (rotaryJob && !report.rotaryAttached) return kErrRotaryMissing;
    if (!rotaryJob && report.rotaryAttached) return kErrRotaryAttached;
    return 0;
}

}  // namespace

bool MayAct(const EngraverIdentity& identity) {
    return !HasPowerButton(identity.family) || identity.activated;
}

// A value above 0xFFFF has at least one bit set in its high half.
bool WantsExhaustMonitoring(uint32_t airAssist) { return airAssist > kAirAssistLowHalf; }

int32_t ReadinessError(const SessionState& s, int32_t machineState, int32_t errorCode, const JobFacts& job) {
    const EngraverReport& r = s.report;
    // A stopped machine keeps the error it stopped with, so the present doors or temperature
    // cannot replace it.
    if (machineState == kStateStopped) return errorCode;
    if (!DoorsAllowRunning(r.doors)) return kErrDoorOpen;
    if (r.overTemperature) return kErrOverTemperature;
    if (r.lowBattery) return kErrLowBattery;
    if (!MayAct(s.identity)) return kErrNotActivated;
    if (machineState == kStateJobRunning && s.air.monitorAirflow) {
        if (!HasPowerButton(s.identity.family) && WantsExhaustMonitoring(job.airAssist)) {
            if (!r.exhaustPresent) return kErrNoExhaust;
            if (s.air.flowStatus && !r.pressureOk) return kErrAirflow;
        } else if (s.air.airAssistOn && !r.airAssistInstalled) {
            return kErrAirAssistMissing;
        }
    }
    if (!job.current) return 0;
    return FixtureError(r, job);
}

int32_t StartConditionsError(const SessionState& s) {
    const EngraverReport& r = s.report;
    if (r.lowBattery) return kErrLowBattery;
    if (r.overTemperature) return kErrOverTemperature;
    if (!s.choices.sideDoorCheck) return 0;
    int32_t code = 0;
    if (r.sideDoor1Fitted && r.sideDoor1Open) code = kErrSideDoor1;
    // With both side doors open the second one's error replaces the first.
    if (r.sideDoor2Fitted && r.sideDoor2Open) code = kErrSideDoor2;
    return code;
}

int32_t PlatformError(const SessionState& s, const JobFacts& job) {
    if (!job.current) return 0;
    const int32_t fixture = FixtureError(s.report, job);
    if (fixture != 0) return fixture;
    const bool rotaryJob = job.fixtureType == kRotaryFixture;
    if (HasPowerButton(s.identity.family) && !s.report.cuttingTable && !s.report.engravingTable &&
        !rotaryJob) {
        return kErrNoTable;
    }
    return 0;
}

bool WatchForHalt(bool motionIdle, uint32_t lastReplyValue, bool& haltPending, int32_t& quietTicks) {
    if (!motionIdle) {
        haltPending = false;
        quietTicks = 0;
        return false;
    }
    // The first idle tick with a nonzero reply value arms the halt; after that the value no longer
    // matters. The count is only reset here, so the caller must advance quietTicks, and true comes
    // once it reaches kHaltQuietTicks.
    if (haltPending || lastReplyValue == 0) return quietTicks < kHaltQuietTicks ? false : haltPending;
    haltPending = true;
    quietTicks = 0;
    return false;
}

int32_t BeginReplyWait(ReplyWaits& waits, int32_t opcode) {
    // A full stack gives -1, which ReplyArrived reports as unanswered and EndReplyWait ignores.
    if (waits.open >= kMaxNestedReplyWaits) return -1;
    const int32_t wait = waits.open++;
    waits.opcode[wait] = opcode;
    waits.answered[wait] = false;
    return wait;
}

void NoteReply(ReplyWaits& waits, int32_t replyCode) {
    for (int32_t i = 0; i < waits.open; ++i)
        if (waits.opcode[i] == replyCode) waits.answered[i] = true;
}

bool ReplyArrived(const ReplyWaits& waits, int32_t wait) {
    return wait >= 0 && wait < waits.open && waits.answered[wait];
}

void EndReplyWait(ReplyWaits& waits, int32_t wait) {
    // Closing a wait also drops those opened after it: with three open, ending wait 1 leaves only
    // wait 0.
    if (wait >= 0 && wait < waits.open) waits.open = wait;
}

}  // namespace klv
