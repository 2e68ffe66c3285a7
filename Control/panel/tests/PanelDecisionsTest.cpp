// The control panel's checks and choices: which messages are handled, the
// status text, the event dispatch, the version text, the job arrival's plan
// and answers, and a job's pens as the job processor takes them.
#include <gtest/gtest.h>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/EventDispatch.h"
#include "Control/panel/FireTest.h"
#include "Control/panel/JobArrival.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/PenConversion.h"
#include "Control/panel/StatusText.h"
#include "Control/panel/VersionText.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace klv {
namespace {

// Packs a fire request's wParam: the power in tenths of a percent in the low 16 bits, the
// frequency above it. FireW(30, 10) is 3 % at 10 kHz, 10 * 65536 + 30 = 655390.
uint64_t FireW(uint32_t power, uint32_t kHz) { return (static_cast<uint64_t>(kHz) << 16) | power; }
// Packs the lParam the same way: the time in milliseconds below, the laser's number above.
// FireL(1500, 2) is 2 * 65536 + 1500 = 132572.
uint64_t FireL(uint32_t ms, uint32_t laser) { return (static_cast<uint64_t>(laser) << 16) | ms; }

// Three questions are put to a message: whether it is one of the panel's, whether its sender may
// send it, and whether its values are possible. Messages that move the head or fire the laser are
// taken from the panel's own windows alone, while arrivals, tray clicks, status texts, pushes and
// page options may come from elsewhere.
TEST(AppMessageCheck, EveryMessageKeepsToWhatItsSenderCanSend) {
    struct Case {
        const char* name;
        uint32_t message;
        uint64_t wParam, lParam;
        // Whether the sender is one of the panel's own windows.
        bool own;
        MessageVerdict verdict;
    };
    const uint64_t minusOne64 = ~0ull;  // -1 as a 64-bit build receives it
    // Several refused values sit just past a limit: 1001 tenths against the accepted 1000, laser 3
    // against laser 2, event 37 against the last one, 36. The go-to of 1 << 32 has all its low 32
    // bits zero, so a check that cut it to 32 bits would take it for X 0. A Z of -1 passes because
    // this check does not know the machine's travel; GotoZInRange does that part.
    const Case cases[] = {
        {"arrival from anyone", kMsgJobArrived, 3, 0x4B4C5631, false, MessageVerdict::kHandle},
        {"tray click from anyone", kMsgTrayNotify, 0, 513, false, MessageVerdict::kHandle},
        {"WM_APP+6 is nobody's", kMsgUnused, 0, 0, true, MessageVerdict::kNotAppMessage},
        {"above WM_APP+25", kWmApp + 26, 0, 0, true, MessageVerdict::kNotAppMessage},
        {"WM_APP itself", kWmApp, 0, 0, true, MessageVerdict::kNotAppMessage},
        {"fire from our dialog", kMsgFireLaser, FireW(30, 10), FireL(1500, 0), true, MessageVerdict::kHandle},
        {"fire from elsewhere", kMsgFireLaser, FireW(30, 10), FireL(1500, 0), false,
         MessageVerdict::kForeignSender},
        {"fire at frequency 0", kMsgFireLaser, FireW(30, 0), FireL(1500, 0), true, MessageVerdict::kBadValue},
        {"fire at 7 kHz", kMsgFireLaser, FireW(30, 7), FireL(1500, 0), true, MessageVerdict::kBadValue},
        {"fire at 100.1 %", kMsgFireLaser, FireW(1001, 5), FireL(1500, 0), true, MessageVerdict::kBadValue},
        {"fire at 0.8 %", kMsgFireLaser, FireW(8, 5), FireL(1500, 0), true, MessageVerdict::kBadValue},
        {"fire for 0 ms", kMsgFireLaser, FireW(30, 2), FireL(0, 0), true, MessageVerdict::kBadValue},
        {"fire for 25.1 s", kMsgFireLaser, FireW(30, 2), FireL(25100, 0), true, MessageVerdict::kBadValue},
        {"fire laser 3", kMsgFireLaser, FireW(30, 2), FireL(1500, 3), true, MessageVerdict::kBadValue},
        {"fire at the limits", kMsgFireLaser, FireW(1000, 2), FireL(25000, 2), true, MessageVerdict::kHandle},
        {"start from elsewhere", kMsgRunEvent, 24, 0, false, MessageVerdict::kForeignSender},
        {"start from the view", kMsgRunEvent, 24, 0, true, MessageVerdict::kHandle},
        {"event 37 does not exist", kMsgRunEvent, 37, 0, true, MessageVerdict::kBadValue},
        {"home from elsewhere", kMsgHomeXY, 0, 0, false, MessageVerdict::kForeignSender},
        {"go-to from elsewhere", kMsgGotoXY, 10, 10, false, MessageVerdict::kForeignSender},
        {"go-to beyond 32 bits", kMsgGotoXY, 1ull << 32, 10, true, MessageVerdict::kBadValue},
        {"go-to Z below the focus", kMsgGotoZ, 0, minusOne64, true, MessageVerdict::kHandle},
        {"go-to Z with a wParam", kMsgGotoZ, 1, 5, true, MessageVerdict::kBadValue},
        {"pointer from elsewhere", kMsgPointer, 1, 0, false, MessageVerdict::kForeignSender},
        {"estimate from elsewhere", kMsgStartEstimate, 0, 0, false, MessageVerdict::kForeignSender},
        {"autofocus from elsewhere", kMsgAutofocus, 0, 0, false, MessageVerdict::kForeignSender},
        {"status redraw", kMsgStatusText, 0, 0, false, MessageVerdict::kHandle},
        {"status text 2070", kMsgStatusText, 2070, 0, false, MessageVerdict::kHandle},
        {"status id outside the English block", kMsgStatusText, 8070, 0, false, MessageVerdict::kBadValue},
        {"push code 11", kMsgPush, 11, 0, false, MessageVerdict::kHandle},
        {"push code 6 is none", kMsgPush, 6, 0, false, MessageVerdict::kBadValue},
        {"an option from a page", kMsgTravelExhaust, 0, 0, false, MessageVerdict::kHandle},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure, since the verdicts alone would not say which message
        // was meant.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckAppMessage(c.message, c.wParam, c.lParam, c.own), c.verdict);
    }
}

// The second check of a go-to, against the limits of the connected machine. X and Y run from 0 to
// the field's edge, Z runs both ways from the focus, and the edges themselves are allowed: -2000
// passes and -2001 does not.
TEST(AppMessageCheck, GotoTargetsStayInTheField) {
    const MachineLimits known{24000, 12000, 2000};
    // All limits zero, as before a model is known. Even a target of 0 is refused then, so no move
    // starts on a machine whose field is unknown.
    const MachineLimits unknown{};
    EXPECT_TRUE(GotoXYInRange(24000, 12000, known));
    EXPECT_FALSE(GotoXYInRange(24001, 0, known));
    EXPECT_FALSE(GotoXYInRange(0, 12001, known));
    EXPECT_FALSE(GotoXYInRange(0, 0, unknown));
    EXPECT_TRUE(GotoZInRange(static_cast<uint64_t>(-2000ll), known));
    EXPECT_FALSE(GotoZInRange(static_cast<uint64_t>(-2001ll), known));
    EXPECT_FALSE(GotoZInRange(2001, known));
    EXPECT_FALSE(GotoZInRange(0, unknown));
}

TEST(AppMessageCheck, TheFireRequestSplitsIntoItsFourWords) {
    // The four numbers differ, so two words swapped in the split would show.
    const FireRequest fire = SplitFireRequest(FireW(30, 10), FireL(1500, 2));
    EXPECT_EQ(fire.timeMs, 1500);
    EXPECT_EQ(fire.frequencyKHz, 10);
    EXPECT_EQ(fire.powerTenths, 30);
    EXPECT_EQ(fire.laser, 2);
}

// The session's fire test carries the request under field names of its own: firePeriod takes the
// time, fireOnTime the frequency and fireCount the laser. Keep to this mapping and not to the
// names when changing either side.
TEST(AppMessageCheck, TheFireRequestBecomesTheSessionsFireTest) {
    const FireTestSettings test = FireTestFromRequest(SplitFireRequest(FireW(455, 5), FireL(2500, 2)));
    EXPECT_EQ(test.firePeriod, 2500.0);  // ms
    EXPECT_EQ(test.fireOnTime, 5.0);     // kHz
    // The power passes unscaled, because a tenth of a percent is one per mille: 455 is 45.5 %.
    EXPECT_EQ(test.firePower, 455.0);    // per mille
    EXPECT_EQ(test.fireCount, 2);        // the bottom laser's pen command byte
}

// Builds a status with just the three flag words set. The rest is zero, so no other value can
// influence the text that is chosen.
DisplayStatus WithFlags(uint16_t presence, uint8_t alarm, uint8_t fault) {
    DisplayStatus s = {};
    s.presenceFlags = presence;
    s.alarmFlags = alarm;
    s.faultFlags = fault;
    return s;
}

// The text follows the machine's state, and faults speak up only in resting states. Homing with
// the top door open still says homing, while an interrupted job with the rear door open names the
// door instead of the pause.
TEST(StatusTextChoice, ByStateWithTheFaultsOfTheRestingStates) {
    struct Case {
        const char* name;
        // Whether the machine thread runs, and whether a device that is not high speed is open.
        // The second is what tells the two texts without a thread apart.
        bool running, slow;
        int32_t state, queueMode;
        // A model with two laser positions. It turns the general laser fault text into one that
        // names the top laser.
        bool dual;
        DisplayStatus status;
        uint32_t id;
    };
    const DisplayStatus clear = {};
    // Rows with several faults fix their rank: over temperature, low battery, then the left,
    // right, front, top and rear doors. A laser's fault needs the laser's presence bit too, so the
    // same fault bit without it leaves the machine idle. State 1 reads as paused with queue mode 1
    // or 3 and as aborted with queue mode 0.
    const Case cases[] = {
        {"no machine thread", false, false, 0, 0, false, clear, kStrDisconnected},
        {"a device that is not high speed", false, true, 0, 0, false, clear, kStrRequiresHighSpeed},
        {"idle", true, false, 0, 0, false, clear, kStrIdle},
        {"ready", true, false, 11, 0, false, clear, kStrIdle},
        {"state 6", true, false, 6, 0, false, clear, kStrIdle},
        {"interrupted while running", true, false, 1, 1, false, clear, kStrPaused},
        {"interrupted while shown", true, false, 1, 3, false, clear, kStrPaused},
        {"interrupted, queue idle", true, false, 1, 0, false, clear, kStrJobAborted},
        {"initialising", true, false, 2, 0, false, clear, kStrInitializing},
        {"homing with a door open", true, false, 3, 0, false, WithFlags(0, kAlarmTopDoor, 0), kStrHoming},
        {"jogging", true, false, 4, 0, false, clear, kStrManualMotion},
        {"engraving", true, false, 5, 1, false, clear, kStrEngravingFile},
        {"alignment", true, false, 7, 0, false, clear, kStrAlignment},
        {"estimating", true, false, 9, 3, false, clear, kStrEstimating},
        {"processing", true, false, 10, 1, false, clear, kStrProcessingFile},
        {"over temperature first", true, false, 0, 0, false,
         WithFlags(0, kAlarmOverTemperature | kAlarmLowBattery, kFaultLeftDoor), kStrOverTemperature},
        {"low battery", true, false, 0, 0, false, WithFlags(0, kAlarmLowBattery, kFaultLeftDoor),
         kStrLowBattery},
        {"left door before right", true, false, 0, 0, false,
         WithFlags(0, kAlarmFrontDoor, kFaultLeftDoor | kFaultRightDoor), kStrLeftDoor},
        {"right door", true, false, 0, 0, false, WithFlags(0, kAlarmFrontDoor, kFaultRightDoor),
         kStrRightDoor},
        {"front door before top", true, false, 0, 0, false, WithFlags(0, kAlarmFrontDoor | kAlarmTopDoor, 0),
         kStrFrontDoor},
        {"top door before rear", true, false, 0, 0, false, WithFlags(0, kAlarmTopDoor | kAlarmRearDoor, 0),
         kStrTopDoor},
        {"rear door", true, false, 11, 0, false, WithFlags(0, kAlarmRearDoor, 0), kStrRearDoor},
        {"top laser fault, one laser", true, false, 0, 0, false, WithFlags(kPresenceLaser1, 0, kFaultLaser1),
         kStrLaserFault},
        {"top laser fault, two positions", true, false, 0, 0, true,
         WithFlags(kPresenceLaser1, 0, kFaultLaser1), kStrTopLaserFailed},
        {"top laser fault without the laser", true, false, 0, 0, true, WithFlags(0, 0, kFaultLaser1),
         kStrIdle},
        {"bottom laser fault", true, false, 0, 0, true, WithFlags(kPresenceLaser2, 0, kFaultLaser2),
         kStrBottomLaserFailed},
        {"interrupted with a door open", true, false, 1, 1, false, WithFlags(0, kAlarmRearDoor, 0),
         kStrRearDoor},
        {"the pressure is no door", true, false, 0, 0, false, WithFlags(0, kAlarmPressureLow, 0), kStrIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh inputs for each row. The refusal is left at its default here; RunControlTest.cpp
        // covers how a refused start or resume takes the place of the state's text.
        StatusInputs in;
        in.machineThreadRunning = c.running;
        in.slowDeviceOpen = c.slow;
        in.machineState = c.state;
        in.queueMode = c.queueMode;
        in.dualLaserModel = c.dual;
        in.status = c.status;
        EXPECT_EQ(StatusTextId(in), c.id);
    }
}

// The index says which event ended the wait. -1 is a failed wait and has its own action, while -2
// and 37, outside the numbering, are unknown events like the gaps at 26 and 30.
TEST(EventIndex, EachEventHasItsAction) {
    struct Case {
        int32_t index;
        PanelAction action;
        JogDirection direction;
    };
    // Key steps run from 5 to 10 and key moves from 11 on, with the same directions six places
    // apart: 5 and 11 are left, 10 and 16 are Z down. The diagonals from 17 to 20 exist as moves.
    // 27 and 28 are known and deliberately do nothing, which is not the same as an unknown event.
    // Inserting an event shifts the numbers behind it, so this table must change with it.
    const Case cases[] = {
        {-1, PanelAction::kWaitFailed, JogDirection::kNone},
        {0, PanelAction::kWake, JogDirection::kNone},
        {1, PanelAction::kFlashReceive, JogDirection::kNone},
        {2, PanelAction::kFlashTransmit, JogDirection::kNone},
        {3, PanelAction::kDeviceStatus, JogDirection::kNone},
        {4, PanelAction::kNoResponse, JogDirection::kNone},
        {5, PanelAction::kKeyStep, JogDirection::kLeft},
        {8, PanelAction::kKeyStep, JogDirection::kSouth},
        {10, PanelAction::kKeyStep, JogDirection::kZDown},
        {11, PanelAction::kKeyMove, JogDirection::kLeft},
        {16, PanelAction::kKeyMove, JogDirection::kZDown},
        {17, PanelAction::kKeyMove, JogDirection::kNorthLeft},
        {20, PanelAction::kKeyMove, JogDirection::kSouthRight},
        {21, PanelAction::kKeyHaltX, JogDirection::kNone},
        {22, PanelAction::kKeyHaltY, JogDirection::kNone},
        {23, PanelAction::kKeyHalt, JogDirection::kNone},
        {24, PanelAction::kStartKey, JogDirection::kNone},
        {25, PanelAction::kPauseKey, JogDirection::kNone},
        {26, PanelAction::kUnknownEvent, JogDirection::kNone},
        {27, PanelAction::kNothing, JogDirection::kNone},
        {28, PanelAction::kNothing, JogDirection::kNone},
        {29, PanelAction::kPowerKey, JogDirection::kNone},
        {30, PanelAction::kUnknownEvent, JogDirection::kNone},
        {31, PanelAction::kPrintParamsChanged, JogDirection::kNone},
        {32, PanelAction::kModelChanged, JogDirection::kNone},
        {33, PanelAction::kJobComplete, JogDirection::kNone},
        {34, PanelAction::kAutofocusTooTall, JogDirection::kNone},
        {35, PanelAction::kAutofocusTooShort, JogDirection::kNone},
        {36, PanelAction::kAutomationInput, JogDirection::kNone},
        {37, PanelAction::kUnknownEvent, JogDirection::kNone},
        {-2, PanelAction::kUnknownEvent, JogDirection::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const EventAction got = ActionForEvent(c.index);
        EXPECT_EQ(got.action, c.action);
        // Compared for actions without a direction too: they must report kNone and not a direction
        // left over from a key.
        EXPECT_EQ(got.direction, c.direction);
    }
}

TEST(VersionText, TheTripleComesFromTheProductVersionsWords) {
    struct Case {
        uint32_t ms, ls;
        const char16_t* text;
    };
    const Case cases[] = {
        {0x00010002, 0x00030004, u"2.3.4.1"},  // 1.2.3.4 read as major.minor.build.revision
        {0x00000002, 0x00030004, u"2.3.4"},    // 0.2.3.4: a zero fourth part is not shown
        {0x0000FFFF, 0xFFFF0000, u"65535.65535.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatVersionText(VersionFromProductWords(c.ms, c.ls)), c.text);
}

TEST(JobArrivalPlan, TheTagNamesTheFileAndThePortMustBeOne) {
    // Going through 32 bits keeps the upper half of the 64-bit value zero, however the constant is
    // declared. The plan compares the whole value, as the last row shows by setting bit 40.
    const uint64_t tag = static_cast<uint32_t>(protocol::JobSignalTag);
    const uint64_t older = static_cast<uint32_t>(protocol::OlderJobSignalTag);
    struct Case {
        const char* name;
        uint64_t port, tag;
        bool take;
        const char16_t* stem;
    };
    // 0x100000003 has 3 in its low 32 bits and would pass for port 3 if it were cut to them, so
    // the port is checked at full width. The older tag leads to a file name without a port number,
    // although its port is still passed along.
    const Case cases[] = {
        {"port 3", 3, tag, true, u"KLVPRINTFILE-3"},
        {"port 1", 1, tag, true, u"KLVPRINTFILE-1"},
        {"older tag", 2, older, true, u"NRQ"},
        {"a wrong tag", 3, tag + 1, false, u""},
        {"port 0", 0, tag, false, u""},
        {"port 5", 5, tag, false, u""},
        {"port far beyond", 0x100000003ull, tag, false, u""},
        {"a tag beyond 32 bits", 3, tag | (1ull << 40), false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArrivalPlan plan = PlanArrival(c.port, c.tag);
        EXPECT_EQ(plan.take, c.take);
        // A refused arrival has an empty stem, so there is no file name that could be opened by
        // mistake.
        EXPECT_EQ(plan.stem, c.stem);
    }
    EXPECT_EQ(SpoolFilePath(u"C:\\Data\\KLVZRV", u"KLVPRINTFILE-3"), u"C:\\Data\\KLVZRV\\KLVPRINTFILE-3.TMP");
    // The second argument is a running number behind the stem, so that copies of several jobs from
    // the same port can lie side by side.
    EXPECT_EQ(KeptFileName(u"KLVPRINTFILE-3", 2), u"NOTQUEUED-KLVPRINTFILE-3-2.TMP");
}

// An acknowledgement is withheld in one case, a job that was there but could not be queued; its
// copy is kept and the user is told. A missing spool file is acknowledged quietly, since there is
// nothing to keep. A missing folder is acknowledged as well, but the user hears of it.
TEST(JobArrivalAnswer, OnlyWhatIsQueuedOrGoneIsAcknowledgedAndNothingIsLostSilently) {
    struct Case {
        const char* name;
        ArrivalOutcome outcome;
        // What the answer asks for: tell the sender it is done, keep a copy of the spool file,
        // select the new job in the list, and show the user a message.
        bool acknowledge, keep, select, tell;
    };
    const Case cases[] = {
        {"queued", ArrivalOutcome::kQueued, true, false, true, false},
        {"no spool file", ArrivalOutcome::kNoSpoolFile, true, false, false, false},
        {"not queued", ArrivalOutcome::kNotQueued, false, true, false, true},
        {"no spool folder", ArrivalOutcome::kFolderUnknown, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArrivalAnswer a = AnswerArrival(c.outcome);
        EXPECT_EQ(a.acknowledge, c.acknowledge);
        EXPECT_EQ(a.keepCopy, c.keep);
        EXPECT_EQ(a.selectJob, c.select);
        EXPECT_EQ(a.tellUser, c.tell);
    }
    EXPECT_EQ(AnswerArrival(ArrivalOutcome::kQueued).statusId, kStrReceived);
}

TEST(PenConversion, EveryValueOfTheJobsPenReachesTheProcessorsPen) {
    // The pen as read from the stream. The conversion starts from it, so what the job's pen does
    // not carry, such as the name, must survive, while the speed of 1 must be replaced.
    PenSettings stream = {};
    stream.Name[0] = u'R';
    stream.Speed = 1;
    // Positional, in this order: speed, power, rate, Z, colour index, mode, normal mode, special
    // mode, air assist, laser. The values mostly differ, so that fields taken in the wrong order
    // show up below.
    const PenParam pen{750, 455, 500, 120, 4, 2, 0, 3, 0x10000, 2};
    const PenSettings out = ProcessorPenFromPenParam(pen, stream);
    EXPECT_EQ(out.Name[0], u'R');
    EXPECT_EQ(out.Speed, 750u);
    EXPECT_EQ(out.Power, 455);
    EXPECT_EQ(out.Rate, 500);
    EXPECT_EQ(out.ZDisp, 120);
    // The one index feeds two colours with opposite byte orders. COLORREF keeps red in the lowest
    // byte, so blue is 0xFF0000 there and 0x0000FF in the pixel colour.
    EXPECT_EQ(out.ColorValue, 0xFF0000u);  // index 4: blue as COLORREF
    EXPECT_EQ(out.PixelColor, 0x0000FFu);  // blue in the surface's order
    EXPECT_EQ(out.Mode, 2);
    EXPECT_EQ(out.ModeNormal, 0);
    EXPECT_EQ(out.ModeSpecial, 3);
    EXPECT_EQ(out.AirAssist, 0x10000);
    EXPECT_EQ(out.Laser, 2);
}

// Runs the conversion against a processor that has read a real job file, to see that the changed
// pen can be read back from the processor itself.
TEST(PenConversion, TheProcessorTakesThePenOfAJobItRead) {
    const std::string file =
        test::WriteTestFile("panel-pens.job", test::WriteSampleJob({test::MakeSamplePage(0)}));
    PJP job(file, nullptr, 0);
    // The order matters: the file has to be mapped before its header can be parsed, and both must
    // succeed before a pen is set.
    ASSERT_TRUE(job.MapJobFile(0, 0));
    ASSERT_TRUE(job.ParseHeader());
    const PenParam pen{600, 800, 300, 40, 1, 1, 1, 0, 0, 1};
    ASSERT_TRUE(SetProcessorPen(job, 3, pen));
    const PenSettings got = job.GetPen(3);
    EXPECT_EQ(got.Speed, 600u);
    EXPECT_EQ(got.Power, 800);
    EXPECT_EQ(got.Rate, 300);
    // Colour index 1 is red, which as a COLORREF is the lowest byte.
    EXPECT_EQ(got.ColorValue, 0x0000FFu);
    // The job has eight pens, 0 to 7, so 8 is the first index past them. It must be refused and
    // not written behind the pens.
    EXPECT_FALSE(SetProcessorPen(job, 8, pen));
    job.UnmapJobFile();
}

}  // namespace
}  // namespace klv
