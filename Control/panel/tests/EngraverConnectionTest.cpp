// The engraver connection's choices: the product ids, the engraver's device
// broadcasts, the order and retry of the pending pushes and the waits of a
// disconnect, and what a hand-shake takes of the machine session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/panel/EngraverConnection.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/StatusText.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/queue/JobQueue.h"
#include "Control/session/ModelTables.h"
#include "Control/session/SessionState.h"

namespace klv {
namespace {

// An id matches as a whole and without regard to case: "00d5" and "00D5" give the same facts,
// while "00c" (too short) and "00c5x" (too long) find nothing. An id that is not found, a null one
// included, gives model code 0 and product line -1. Being listed is not the same as being reported
// as an engraver: "00a5" and "0105" have a product line of 0 and still report false.
TEST(ProductIds, ModelCodeAndProductLineOfEachProductId) {
    struct Case {
        const char16_t* id;
        int32_t modelCode, productLine;
        bool present;  // EngraverPresent reports it
    };
    const Case cases[] = {
        {u"00a5", 99, 0, false}, {u"00e5", 98, 1, true},   {u"00c5", 97, 0, true},  {u"0105", -1, 0, false},
        {u"00b5", 96, 0, true},  {u"00d5", 95, 1, true},   {u"00D5", 95, 1, true},  {u"00f5", 0, -1, false},
        {u"00c", 0, -1, false},  {u"00c5x", 0, -1, false}, {nullptr, 0, -1, false},
    };
    for (const Case& c : cases) {
        const std::u16string id = c.id != nullptr ? c.id : u"(none)";
        const ProductIdFacts facts = LookUpProductId(c.id);
        EXPECT_EQ(ModelCodeFromProductId(c.id), c.modelCode) << std::string(id.begin(), id.end());
        EXPECT_EQ(facts.productLine, c.productLine) << std::string(id.begin(), id.end());
        EXPECT_EQ(facts.engraver, c.present) << std::string(id.begin(), id.end());
    }
}

TEST(ProductIds, TheSessionAndThePanelReadOneTable) {
    // The panel's model code picks the pages; the session's family the
    // protocol. "00b5" engravers are of the page family 5 and of the session's
    // family 4 (models 60 to 64 keep it); "00d5" of the page family 6 and the
    // session's family 2 (as model 65 sets it).
    struct Case {
        const char16_t* id;
        int32_t pageFamily, sessionFamily;
    };
    const Case cases[] = {
        {u"00a5", 1, 1}, {u"00e5", 2, 2}, {u"00c5", 3, 3}, {u"00b5", 5, 4}, {u"00d5", 6, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(ModelFamily(ModelCodeFromProductId(c.id)), c.pageFamily);
        EXPECT_EQ(FamilyFromProductId(c.id), c.sessionFamily);
        EXPECT_EQ(FamilyFromProductId(c.id), LookUpProductId(c.id).sessionFamily);
    }
    ModelConstants constants;
    ModelEffects model65;
    // An assert, because a failed lookup would make the family comparison below meaningless.
    ASSERT_TRUE(LookUpModel(65, constants, model65));
    EXPECT_EQ(model65.family, FamilyFromProductId(u"00d5"));
    ModelEffects model60;
    ASSERT_TRUE(LookUpModel(60, constants, model60));
    EXPECT_EQ(model60.family, -1);  // keeps the "00b5" family
}

// Owns the characters that fields.name has to point at. The pointer is left unset while the
// broadcasts are built, as copying the struct gives the copy a string of its own.
struct Broadcast {
    std::u16string name;
    DeviceBroadcastFields fields;
};

Broadcast MakeBroadcast(const std::u16string& name) {
    Broadcast b;
    b.name = name;
    b.fields.deviceType = kDeviceTypeInterface;
    b.fields.classId = kUsbDeviceInterfaceClass;
    // 28 bytes stand before the name in the Windows device interface broadcast (three 32-bit words
    // and a 16-byte class id), followed by the UTF-16 name with its terminator. A path of 27
    // characters gives 28 + 2 * 28 = 84 bytes, with nameChars at 28.
    b.fields.size = static_cast<uint32_t>(28 + 2 * (name.size() + 1));
    b.fields.nameChars = name.size() + 1;
    return b;
}

// Starts from a path that is accepted and spoils one property per refused row, so that a refusal
// can be put down to that property. The vendor id is given in upper case and the first path has it
// in lower case, so the comparison must ignore case.
TEST(EngraverDevicePath, OnlyTheEngraversUsbInterfaceBroadcastsCount) {
    const char16_t* vendor = u"1A2B";
    struct Case {
        const char* name;
        Broadcast broadcast;
        bool engraver;
    };
    std::vector<Case> cases;
    cases.push_back({"the engraver", MakeBroadcast(u"\\\\?\\USB#Vid_1a2b&Pid_00c5#123#{a5dcbf10}"), true});
    cases.push_back({"the engraver, upper case", MakeBroadcast(u"\\\\?\\USB#VID_1A2B&PID_00C5#1"), true});
    cases.push_back({"another vendor", MakeBroadcast(u"\\\\?\\USB#Vid_1a2c&Pid_00c5#1"), false});
    cases.push_back({"a HID path", MakeBroadcast(u"\\\\?\\HID#Vid_1a2b&Pid_00c5#1"), false});
    Broadcast volume = MakeBroadcast(u"\\\\?\\USB#Vid_1a2b&Pid_00c5#1");
    // The path stays that of the engraver. The device type alone has to turn the broadcast down.
    volume.fields.deviceType = 2;
    cases.push_back({"a volume broadcast", volume, false});
    Broadcast otherClass = MakeBroadcast(u"\\\\?\\USB#Vid_1a2b&Pid_00c5#1");
    // Changing just the last byte of the class id shows that a match on its leading part is not
    // enough.
    otherClass.fields.classId.data4[7] = 0xEE;
    cases.push_back({"another interface class", otherClass, false});
    Broadcast small = MakeBroadcast(u"\\\\?\\USB#Vid_1a2b&Pid_00c5#1");
    // One byte under the limit, while the name and its count still describe a whole path. The size
    // has to be checked on its own.
    small.fields.size = 31;
    cases.push_back({"a size below 32 bytes", small, false});
    // The broadcast holds only 15 characters of its name: nothing past them is read.
    Broadcast cut = MakeBroadcast(u"\\\\?\\USB#Vid_1a2b&Pid_00c5#1");
    // The first 15 characters end in "Vid_1a2", one digit short of the vendor id. The string
    // behind the pointer goes on, so a check that ran to the terminator instead of the count would
    // wrongly accept it.
    cut.fields.nameChars = 15;
    cases.push_back({"a name cut short", cut, false});
    // Here the string itself ends inside the vendor id, and size and count agree with it: 14
    // characters and the terminator, 28 + 2 * 15 = 58 bytes.
    cases.push_back({"a short name", MakeBroadcast(u"\\\\?\\USB#Vid_1a"), false});
    for (Case& c : cases) {
        // Set here and not when the case is built: push_back copies the broadcast and may move the
        // vector's elements, which would leave a pointer into another string. From here on the
        // vector no longer changes.
        c.broadcast.fields.name = c.broadcast.name.c_str();
        EXPECT_EQ(IsEngraverDevicePath(c.broadcast.fields, vendor), c.engraver) << c.name;
    }
}

// The codes are requested as 0, 4, 3, 1 and must come out as 1, 3, 4, 0. The order is thus neither
// that of the requests nor plainly that of the numbers, since the model code goes last.
TEST(PendingPushes, TheyGoOneAtATimeInTheirOrder) {
    PendingPushes pending;
    // Model code, units, lens type and tweak requested together.
    for (uint32_t code : {0u, 4u, 3u, 1u}) ASSERT_TRUE(pending.Request(code));
    EXPECT_FALSE(pending.Request(6));   // unlisted codes change nothing
    EXPECT_FALSE(pending.Request(12));  // past the last
    std::vector<PushKind> made;
    std::vector<uint32_t> delays;
    // Used here as the nonzero value that lets the loop start. Afterwards each step returns the
    // delay until the next one, and 0 ends the loop.
    uint32_t delay = kPushFirstDelayMs;
    while (delay != 0) {
        // One call makes at most one push, so the four requests need four steps even though the
        // callback succeeds each time.
        delay = StepPendingPushes(pending, true, [&](PushKind kind) {
            made.push_back(kind);
            return true;
        });
        delays.push_back(delay);
    }
    const std::vector<PushKind> order = {PushKind::kMachineTweak, PushKind::kLensType, PushKind::kUnits,
                                         PushKind::kModelCode};
    EXPECT_EQ(made, order);
    // A successful push still asks for another tick while something is pending. After the fourth
    // nothing is left and the delay is 0.
    EXPECT_EQ(delays, (std::vector<uint32_t>{kPushRetryMs, kPushRetryMs, kPushRetryMs, 0}));
}

// A failed push blocks those behind it. The dual head is requested second but comes first in the
// order, so its failure also holds back the language.
TEST(PendingPushes, AFailingPushStaysPendingAndIsTriedOnceASecond) {
    PendingPushes pending;
    pending.Request(10);  // panel language
    pending.Request(8);   // dual head: before the language
    int tries = 0;
    // Counts its calls and refuses the dual head alone. If a step went on to the language after
    // the failure, tries would rise by two a step and the count of 3 below would not hold.
    auto failDualHead = [&](PushKind kind) {
        ++tries;
        return kind != PushKind::kDualHead;
    };
    for (int second = 0; second < 3; ++second) {
        EXPECT_EQ(StepPendingPushes(pending, true, failDualHead), kPushRetryMs);
        EXPECT_TRUE(pending.IsPending(PushKind::kDualHead));
        EXPECT_TRUE(pending.IsPending(PushKind::kPanelLanguage));  // waits behind it
    }
    EXPECT_EQ(tries, 3);
    // A tick whose hand-shake failed pushes nothing and comes again.
    EXPECT_EQ(StepPendingPushes(pending, false, failDualHead), kPushRetryMs);
    // The count has not moved, so the callback was not called at all for the tick with the failed
    // hand-shake.
    EXPECT_EQ(tries, 3);
}

// The focus offset comes before the table value although it may be requested later, and the two
// treat a false from the callback differently: the first stays pending, the second is dropped
// after its one call.
TEST(PendingPushes, TheTableValueIsTakenWithoutAnEngraverCall) {
    PendingPushes pending;
    pending.Request(11);
    pending.Request(9);
    std::vector<PushKind> made;
    auto push = [&](PushKind kind) {
        made.push_back(kind);
        return false;  // a failed focus offset push
    };
    EXPECT_EQ(StepPendingPushes(pending, true, push), kPushRetryMs);
    EXPECT_TRUE(pending.IsPending(PushKind::kFocusOffset));
    // Takes the failed push out by hand. Without this the next step would try the focus offset
    // again and the table value would go on waiting.
    pending.Clear(PushKind::kFocusOffset);
    EXPECT_EQ(StepPendingPushes(pending, true, push), 0u);  // taken even though "push" says false
    EXPECT_EQ(made, (std::vector<PushKind>{PushKind::kFocusOffset, PushKind::kTableValue}));
    EXPECT_FALSE(pending.Any());
}

// Homing alone earns the long wait, even with an idle queue. The two resting combinations get the
// short one.
TEST(Disconnect, WaitsLongerForARunningJobOrHoming) {
    EXPECT_EQ(DisconnectWaitMs(kQueueProcessing, kStateJobRunning), 10000u);
    EXPECT_EQ(DisconnectWaitMs(kQueueIdle, kStateHoming), 10000u);
    EXPECT_EQ(DisconnectWaitMs(kQueueIdle, kStateIdle), 3000u);
    EXPECT_EQ(DisconnectWaitMs(kQueueStopped, kStateStopped), 3000u);
    EXPECT_FALSE(StopAnswered(kStateJobRunning));
    EXPECT_FALSE(StopAnswered(kStateJobRun10));
    EXPECT_TRUE(StopAnswered(kStateStopped));
    // The argument decides whether the session may go: with false it has to outlive the call,
    // because its thread has not ended yet.
    EXPECT_EQ(FateOfSession(false), SessionFate::kKeepUntilThreadEnds);
    EXPECT_EQ(FateOfSession(true), SessionFate::kDelete);
}

// Several tables can be reported at once, and the kinds then rank cutting, rotary, engraving. With
// all three flags set the answer is cutting; with rotary and engraving it is rotary.
TEST(MachineRefresh, TheTableKindTakesTheFirstTableTheEngraverReports) {
    struct Case {
        bool cutting, rotary, engraving;
        int32_t kind;
    };
    const Case cases[] = {
        {false, false, false, kTableNone},   {false, false, true, kTableEngraving},
        {false, true, true, kTableRotary},   {true, true, true, kTableCutting},
        {true, false, false, kTableCutting},  // the autofocus "too tall" message speaks of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableKindOf(c.cutting, c.rotary, c.engraving), c.kind)
            << c.cutting << c.rotary << c.engraving;
}

// A value equal to the field still fits. One above it is replaced by half the field and not by its
// edge: 12001 in a field of 12000 becomes 6000. An unknown field of 0 gives 0.
TEST(MachineRefresh, TheRotaryValueKeepsWithinTheField) {
    EXPECT_EQ(RotaryTableValue(5000, 12000), 5000);
    EXPECT_EQ(RotaryTableValue(12000, 12000), 12000);
    EXPECT_EQ(RotaryTableValue(12001, 12000), 6000);  // a field lower than the value: its middle
    EXPECT_EQ(RotaryTableValue(500, 0), 0);           // no field known yet
}

TEST(MachineRefresh, ReadyOnlyWithOpenPipesAndNotWhileHoming) {
    EXPECT_TRUE(MachineReady(true, kStateIdle));
    EXPECT_TRUE(MachineReady(true, kStateStopped));
    EXPECT_FALSE(MachineReady(true, kStateHoming));
    EXPECT_FALSE(MachineReady(false, kStateIdle));
}

// With all the bits set beforehand, the test sees both that the unconfirmed alarms go and that
// nothing else is touched.
TEST(MachineRefresh, AnInvalidStatusShowsNoneOfTheAlarmsTheSessionStartsWith) {
    DisplayStatus status{};
    status.alarmFlags = 0xFF;
    status.faultFlags = 0xFF;
    // The top laser is marked as fitted, so its fault bit is cleared for a machine on which that
    // fault would count.
    status.presenceFlags = kPresenceLaser1;
    ClearUnconfirmedAlarms(status);
    EXPECT_EQ(status.alarmFlags & (kAlarmOverTemperature | kAlarmLowBattery | kAlarmTopDoor), 0);
    EXPECT_EQ(status.faultFlags & kFaultLaser1, 0);
    // Only those: the other doors and the bottom laser stay as reported.
    EXPECT_EQ(status.alarmFlags,
              static_cast<uint8_t>(0xFF & ~(kAlarmOverTemperature | kAlarmLowBattery | kAlarmTopDoor)));
    EXPECT_EQ(status.faultFlags, static_cast<uint8_t>(0xFF & ~kFaultLaser1));
    // The session's defaults before the engraver's first report: every door open.
    DisplayStatus connecting{};
    connecting.alarmFlags = kAlarmTopDoor | kAlarmOverTemperature | kAlarmLowBattery;
    ClearUnconfirmedAlarms(connecting);
    // 0 stands for no fault text, so the defaults of a session that is still connecting do not put
    // an alarm in the status line.
    EXPECT_EQ(FaultTextId(connecting, false), 0u);
}

// A power counts only with its laser's presence bit: 60 and 40 watts with nothing fitted give 0
// and 0. The expected options are in the order top laser power, bottom laser power, air assist,
// two-beam module.
TEST(MachineRefresh, TheReportedOptionsCountOnlyWhatIsFitted) {
    struct Case {
        const char* name;
        uint16_t presence;
        uint16_t watts1, watts2;
        ReportedOptions options;
    };
    const Case cases[] = {
        {"nothing fitted", 0, 60, 40, {0, 0, 0, 0}},
        {"top laser", kPresenceLaser1, 60, 40, {60, 0, 0, 0}},
        {"both lasers", kPresenceLaser1 | kPresenceLaser2, 60, 40, {60, 40, 0, 0}},
        {"a fitted laser without a power", kPresenceLaser2, 60, 0, {0, 0, 0, 0}},
        {"air assist", kPresenceAirAssist, 0, 0, {0, 0, 1, 0}},
        {"two-beam module", kPresenceTwinbeam, 0, 0, {0, 0, 0, 1}},
        {"all",
         kPresenceLaser1 | kPresenceLaser2 | kPresenceAirAssist | kPresenceTwinbeam,
         1000,
         75,
         {1000, 75, 1, 1}},
    };
    for (const Case& c : cases) {
        DisplayStatus status{};
        status.presenceFlags = c.presence;
        status.laser1Watts = c.watts1;
        status.laser2Watts = c.watts2;
        EXPECT_TRUE(ReportedOptionsOf(status) == c.options) << c.name;
    }
}

TEST(MachineRefresh, TheLimitsComeFromTheModelOrAreClearedUntilPlausible) {
    ModelConstants model;
    ModelEffects effects;
    ASSERT_TRUE(LookUpModel(12, model, effects));
    MachineLimits limits;
    ASSERT_TRUE(MachineLimitsOf(model, limits));
    EXPECT_EQ(limits.fieldXMils, 24000);
    EXPECT_EQ(limits.fieldYMils, 12000);
    EXPECT_EQ(limits.zTravelMils, 12000);
    EXPECT_EQ(limits.rotaryMils, 19880);
    // A go-to Z within the travel passes the window's own check; beyond it not.
    EXPECT_TRUE(GotoZInRange(static_cast<uint64_t>(-500ll), limits));
    EXPECT_TRUE(GotoZInRange(12000, limits));
    EXPECT_FALSE(GotoZInRange(12001, limits));

    // Both sides must lie from 160000 to 1600000, ends included. 159999 fails by the width alone
    // and 1600001 by the height alone, as the other side of each of those rows is in range.
    struct Case {
        int32_t width, height;
        bool plausible;
    };
    const Case cases[] = {{159999, 192000, false},
                          {160000, 160000, true},
                          {1600000, 1600000, true},
                          {384000, 1600001, false},
                          {0, 0, false}};
    for (const Case& c : cases) {
        // A copy of the model, so that a row changes the field and nothing else, and leaves no
        // trace in the next row.
        ModelConstants m = model;
        m.fieldWidth = c.width;
        m.fieldHeight = c.height;
        // Filled with nonzero values on purpose: an implausible field has to clear the limits, not
        // merely leave them as they were. Stale limits would let a go-to through that the
        // machine's field does not cover.
        MachineLimits l{1, 2, 3, 4};
        EXPECT_EQ(MachineLimitsOf(m, l), c.plausible) << c.width << "x" << c.height;
        if (!c.plausible) {
            EXPECT_EQ(l.fieldXMils + l.fieldYMils + l.zTravelMils + l.rotaryMils, 0);
        }
    }
}

}  // namespace
}  // namespace klv
