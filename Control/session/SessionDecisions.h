#pragma once
// The machine session's pure decisions: whether the engraver may run a job
// (or go on running one), and when a wait for the engraver has seen it stall.
// They read the session's plain state and change nothing but what they are
// given, so they are tested natively; the session applies their results.
#include <cstdint>

#include "Control/session/SessionState.h"

namespace klv {

// What the decisions need to know of the current job.
struct JobFacts {
    bool current = false;     // a job is current
    int32_t fixtureType = 0;  // kRotaryFixture: made for the rotary fixture
    uint32_t airAssist = 0;   // the current pen's air assist word
};

// Whether the engraver acts on commands: families with a power button only
// while switched on.
bool MayAct(const EngraverIdentity& identity);

// A pen's air assist word above 0xFFFF (its high half set) asks for exhaust
// monitoring, on engravers without a power button.
bool WantsExhaustMonitoring(uint32_t airAssist);

// CheckReady: 0 when the engraver may run the job, else the reason. In the
// stopped state the current error code stands.
int32_t ReadinessError(const SessionState& s, int32_t machineState, int32_t errorCode, const JobFacts& job);

// CheckStartConditions: 0, or the reason START or RESUME is refused (battery,
// temperature, an open side door while the side door check is on; side door
// 2 is reported over side door 1).
int32_t StartConditionsError(const SessionState& s);

// CheckPlatform: 0, or the reason the job does not suit what is fitted (rotary
// fixture, or no table at all on engravers with a power button).
int32_t PlatformError(const SessionState& s, const JobFacts& job);

// How many quiet ticks (500 ms timer ticks without progress) make a stall.
constexpr int32_t kHaltQuietTicks = 5;

// HaltWatch, called while waiting for the engraver to finish: true when the
// wait may end. The first idle sighting (with a stall possible) arms
// `haltPending` and restarts the count; motion clears both.
bool WatchForHalt(bool motionIdle, uint32_t lastReplyValue, bool& haltPending, int32_t& quietTicks);

// Opens a wait for the echo of `opcode`; the result names the wait for the
// calls below (-1 when too many are open: that wait is then answered by the
// next echo of its opcode seen at its own level only).
int32_t BeginReplyWait(ReplyWaits& waits, int32_t opcode);
// A status report's reply code: answers every open wait for that opcode.
void NoteReply(ReplyWaits& waits, int32_t replyCode);
// Whether the wait has seen its echo.
bool ReplyArrived(const ReplyWaits& waits, int32_t wait);
// Closes the wait (and any deeper one left open).
void EndReplyWait(ReplyWaits& waits, int32_t wait);

}  // namespace klv
