/*
 * Checks the rules that decide whether the engraver may run, when its motion counts as halted and
 * which command an echoed reply belongs to. The three error functions read a SessionState and
 * return one code, 0 for no error; their table rows start from ClosedEngraver and change a few
 * fields, which shows the error that wins when several conditions hold. WatchForHalt and the reply
 * waits carry state from call to call, so in their tests the order of the calls matters. The
 * display status test checks the packing of a request code into shared flag bits.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Control/session/DisplayStatus.h"
#include "Control/session/SessionDecisions.h"

namespace klv {
namespace {

// An engraver of family 1, switched on, every door closed, nothing fitted.
SessionState ClosedEngraver() {
    SessionState s;
    s.identity.family = 1;
    s.identity.activated = true;
    // A new DoorState counts as open until a report arrives, so without these lines the rows that
    // expect 0 from ReadinessError would get the door error.
    s.report.doors.top = s.report.doors.front = s.report.doors.rear = false;
    s.report.doors.right = s.report.doors.left = false;
    return s;
}

// The display status keeps the engraver's request code in bits 3 to 7 of its
// misc flags, beside the motion-idle bit, and reads the same code back.
TEST(DisplayStatusTest, TheRequestCodeSharesTheMiscFlagsWithMotionIdle) {
    // The code is shifted up by three bits: 2 becomes 0x10, and 0x12 with the idle bit 0x02. 31 is
    // the largest code that fits in five bits: 0xF8, or 0xFA with the idle bit.
    const struct {
        uint8_t code;
        bool idle;
        uint8_t flags;
    } cases[] = {{0, false, 0x00}, {0, true, 0x02}, {2, false, 0x10}, {2, true, 0x12}, {31, true, 0xFA}};
    for (const auto& c : cases) {
        DisplayStatus status{};
        status.miscFlags = static_cast<uint8_t>((c.idle ? kMiscMotionIdle : 0) | MiscRequestBits(c.code));
        EXPECT_EQ(status.miscFlags, c.flags) << int(c.code);
        EXPECT_EQ(DisplayRequestCode(status), c.code);
    }
    DisplayStatus teach{};
    teach.miscFlags = MiscRequestBits(2);
    EXPECT_EQ(DisplayRequestCode(teach), kRequestTeachAutofocusHeight);
}

// All members are zero, so the first one says that there is no job and the fixture rules do not
// apply.
constexpr JobFacts kNoJob{};
constexpr JobFacts kFlatJob{true, 0, 0};
constexpr JobFacts kRotaryJob{true, kRotaryFixture, 0};
// Bit 0x10000 of the last member makes the job a monitored one; otherwise it is the same as the
// flat job.
constexpr JobFacts kMonitoredJob{true, 0, 0x10000};

TEST(SessionDecisions, ReadinessError) {
    struct Case {
        const char* name;
        std::function<void(SessionState&)> set;
        int32_t machineState;
        JobFacts job;
        int32_t expected;
    };
    // The rows also fix the order of the checks. A stopped machine returns the code passed in, 7,
    // even with the front door open, and over-temperature is reported before a low battery.
    const Case cases[] = {
        {"stopped keeps its code", [](SessionState& s) { s.report.doors.front = true; }, kStateStopped,
         kNoJob, 7},
        {"all closed", nullptr, kStateIdle, kNoJob, 0},
        {"front door", [](SessionState& s) { s.report.doors.front = true; }, kStateIdle, kNoJob,
         kErrDoorOpen},
        {"top door not accepted", [](SessionState& s) { s.report.doors.top = true; }, kStateIdle, kNoJob,
         kErrDoorOpen},
        {"top door accepted",
         [](SessionState& s) { s.report.doors.top = s.report.doors.topDoorAccepted = true; }, kStateIdle,
         kNoJob, 0},
        {"temperature before battery",
         [](SessionState& s) { s.report.overTemperature = s.report.lowBattery = true; }, kStateIdle, kNoJob,
         kErrOverTemperature},
        {"battery", [](SessionState& s) { s.report.lowBattery = true; }, kStateIdle, kNoJob, kErrLowBattery},
        {"not activated",
         [](SessionState& s) {
             s.identity.family = 2;
             s.identity.activated = false;
         },
         kStateIdle, kNoJob, kErrNotActivated},
        {"air assist missing", [](SessionState& s) { s.air.monitorAirflow = s.air.airAssistOn = true; },
         kStateJobRunning, kNoJob, kErrAirAssistMissing},
        {"air assist only counts while a job runs",
         [](SessionState& s) { s.air.monitorAirflow = s.air.airAssistOn = true; }, kStateIdle, kNoJob, 0},
        {"monitored job without an exhaust", [](SessionState& s) { s.air.monitorAirflow = true; },
         kStateJobRunning, kMonitoredJob, kErrNoExhaust},
        {"monitored job, flow lost",
         [](SessionState& s) {
             // Everything else is good here, so the lost pressure alone gives the error. The next
             // row does not set pressureOk and expects 0, so it relies on the field starting out
             // true.
             s.air.monitorAirflow = s.air.flowStatus = s.report.exhaustPresent = true;
             s.report.pressureOk = false;
         },
         kStateJobRunning, kMonitoredJob, kErrAirflow},
        {"monitored job, flow good",
         [](SessionState& s) { s.air.monitorAirflow = s.air.flowStatus = s.report.exhaustPresent = true; },
         kStateJobRunning, kMonitoredJob, 0},
        {"rotary job without the fixture", nullptr, kStateIdle, kRotaryJob, kErrRotaryMissing},
        {"flat job on the fixture", [](SessionState& s) { s.report.rotaryAttached = true; }, kStateIdle,
         kFlatJob, kErrRotaryAttached},
        {"flat job, no fixture", nullptr, kStateIdle, kFlatJob, 0},
        {"no job, fixture attached", [](SessionState& s) { s.report.rotaryAttached = true; }, kStateIdle,
         kNoJob, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own state; otherwise a door opened by one row would still be open in
        // the next.
        SessionState s = ClosedEngraver();
        // A null entry means the unchanged engraver. Calling an empty std::function would throw.
        if (c.set) c.set(s);
        EXPECT_EQ(ReadinessError(s, c.machineState, 7, c.job), c.expected);
    }
}

TEST(SessionDecisions, StartConditionsError) {
    struct Case {
        const char* name;
        std::function<void(SessionState&)> set;
        int32_t expected;
    };
    // The battery comes before the temperature here, the reverse of ReadinessError, so the two
    // functions can report different codes for the same state.
    const Case cases[] = {
        {"nothing wrong", nullptr, 0},
        {"battery before temperature",
         [](SessionState& s) { s.report.lowBattery = s.report.overTemperature = true; }, kErrLowBattery},
        {"temperature", [](SessionState& s) { s.report.overTemperature = true; }, kErrOverTemperature},
        {"side doors open but unchecked",
         [](SessionState& s) {
             // Both doors are fitted and open, but the check is not chosen in the settings, so
             // they do not count.
             s.report.sideDoor1Fitted = s.report.sideDoor1Open = true;
             s.report.sideDoor2Fitted = s.report.sideDoor2Open = true;
         },
         0},
        {"side door 1",
         [](SessionState& s) {
             // A side door is an error only when the check is chosen, the door is fitted and it is
             // open. The last row leaves out the fitted flag and gets 0.
             s.choices.sideDoorCheck = s.report.sideDoor1Fitted = s.report.sideDoor1Open = true;
         },
         kErrSideDoor1},
        {"side door 2 replaces 1",
         [](SessionState& s) {
             // With both doors open the result is the code of door 2, so door 1 is reported only
             // when door 2 is not a fault.
             s.choices.sideDoorCheck = true;
             s.report.sideDoor1Fitted = s.report.sideDoor1Open = true;
             s.report.sideDoor2Fitted = s.report.sideDoor2Open = true;
         },
         kErrSideDoor2},
        {"open but without a sensor",
         [](SessionState& s) { s.choices.sideDoorCheck = s.report.sideDoor1Open = true; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionState s = ClosedEngraver();
        if (c.set) c.set(s);
        EXPECT_EQ(StartConditionsError(s), c.expected);
    }
}

TEST(SessionDecisions, PlatformError) {
    struct Case {
        const char* name;
        int32_t family;
        bool cuttingTable, engravingTable, rotaryAttached;
        JobFacts job;
        int32_t expected;
    };
    // Without a job the result is 0 even with the fixture attached and no table. A flat job needs
    // one of the two tables on family 2 but not on family 1, and a rotary job on its fixture needs
    // none.
    const Case cases[] = {
        {"no job", 2, false, false, true, kNoJob, 0},
        {"rotary job without the fixture", 1, true, false, false, kRotaryJob, kErrRotaryMissing},
        {"flat job on the fixture", 1, true, false, true, kFlatJob, kErrRotaryAttached},
        {"no table on a power-button engraver", 2, false, false, false, kFlatJob, kErrNoTable},
        {"no table needed on family 1", 1, false, false, false, kFlatJob, 0},
        {"no table needed for a rotary job", 2, false, false, true, kRotaryJob, 0},
        {"engraving table", 4, false, true, false, kFlatJob, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionState s = ClosedEngraver();
        s.identity.family = c.family;
        s.report.cuttingTable = c.cuttingTable;
        s.report.engravingTable = c.engravingTable;
        s.report.rotaryAttached = c.rotaryAttached;
        EXPECT_EQ(PlatformError(s, c.job), c.expected);
    }
}

TEST(SessionDecisions, HaltWatchNeedsFiveQuietTicks) {
    bool haltPending = false;
    // Starts above zero so that the reset made by the arming call can be seen.
    int32_t ticks = 3;
    EXPECT_FALSE(WatchForHalt(true, 10, haltPending, ticks));  // the first idle sighting arms it
    EXPECT_TRUE(haltPending);
    EXPECT_EQ(ticks, 0);
    // The test sets the ticks by hand: 4 is one short of the halt and 5 reaches it.
    ticks = 4;
    EXPECT_FALSE(WatchForHalt(true, 10, haltPending, ticks));
    ticks = 5;
    EXPECT_TRUE(WatchForHalt(true, 10, haltPending, ticks));
    EXPECT_FALSE(WatchForHalt(false, 10, haltPending, ticks));  // motion again: disarmed
    EXPECT_FALSE(haltPending);
    EXPECT_EQ(ticks, 0);
    // Without a reply value nothing arms: five quiet ticks still end nothing.
    ticks = 5;
    // The second argument is the reply value. With 0 the watch stays unarmed, so the five ticks
    // have nothing to count from.
    EXPECT_FALSE(WatchForHalt(true, 0, haltPending, ticks));
    EXPECT_FALSE(haltPending);
}

// A command's wait that handles a front-panel request inside it: the panel
// record's own wait must neither answer the outer wait with its echo nor
// swallow the outer command's echo.
TEST(SessionDecisions, NestedReplyWaitsKeepTheirOwnEchoes) {
    ReplyWaits waits;
    // The wait is known by the index returned here, and later calls must pass that index, since a
    // nested wait may be open above it.
    const int32_t outer = BeginReplyWait(waits, 123);
    NoteReply(waits, 0);  // a plain status report
    const int32_t panel = BeginReplyWait(waits, 136);
    // The echo is credited to the wait that began with the same number, 136, and not to the outer
    // one for 123.
    NoteReply(waits, 136);
    EXPECT_TRUE(ReplyArrived(waits, panel));
    EndReplyWait(waits, panel);
    EXPECT_FALSE(ReplyArrived(waits, outer));  // the panel's echo is not the outer command's

    const int32_t again = BeginReplyWait(waits, 136);
    // The outer wait is marked although it is not the innermost one. The mark has to last until
    // the panel's wait has closed, when the outer command looks for it.
    NoteReply(waits, 123);  // the outer echo arrives while the panel waits
    NoteReply(waits, 136);
    EndReplyWait(waits, again);
    EXPECT_TRUE(ReplyArrived(waits, outer));
    EndReplyWait(waits, outer);
    // Closing the waits from the inside out brings the count back to zero, so the slots can be
    // used again.
    EXPECT_EQ(waits.open, 0);
}

TEST(SessionDecisions, ReplyWaitsBeyondTheDepthAreNotTracked) {
    ReplyWaits waits;
    // The index is the nesting depth, counted from 0, up to the last free slot.
    for (int32_t i = 0; i < kMaxNestedReplyWaits; ++i) EXPECT_EQ(BeginReplyWait(waits, i), i);
    // A full table answers -1 and does not overwrite a wait that is still open. ReplyArrived
    // accepts that -1 and says false, even after the matching echo 99.
    EXPECT_EQ(BeginReplyWait(waits, 99), -1);
    NoteReply(waits, 99);
    EXPECT_FALSE(ReplyArrived(waits, -1));
    EndReplyWait(waits, 0);  // closing an outer wait closes the deeper ones too
    EXPECT_EQ(waits.open, 0);
}

}  // namespace
}  // namespace klv
