// The main view's decisions: the enable rules, the job list and job number,
// the run time and page texts, the length format and Basic View's read-outs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Control/panel/view/tests/NarrowText.h"
#include "Control/panel/view/BasicReadouts.h"
#include "Control/panel/view/LengthFormat.h"
#include "Control/panel/view/ViewRules.h"

namespace klv {
namespace {

using test::Narrow;

// The four expected flags of a row are the whole answer of ViewButtonRules for its inputs. Buttons
// are decided one by one: with an error box up, jog goes off while Z down stays on, so one shared
// "enabled" flag could not replace the four.
TEST(ViewRules, EnableTruthTable) {
    struct Row {
        const char* what;
        ViewMachineInputs in;
        bool start, pause, jog, zDown;
    };
    // The inputs are filled by position: connected, machine state, queue mode, whether the
    // selected job is the active one, estimate view, error box. Four of the six are plain bools,
    // so swapping fields in ViewMachineInputs would still compile and quietly test something else.
    const Row rows[] = {
        {"idle, connected", {true, 0, kViewQueueIdle, false, false, false}, true, false, true, true},
        {"not connected", {false, 0, kViewQueueIdle, false, false, false}, false, false, false, false},
        {"homing", {true, 3, kViewQueueIdle, false, false, false}, false, false, false, false},
        {"queue running", {true, 0, kViewQueueRunning, true, false, false}, false, true, false, false},
        {"machine state 5", {true, 5, kViewQueueIdle, false, false, false}, false, true, false, false},
        {"machine state 10", {true, 10, kViewQueueIdle, false, false, false}, false, true, false, false},
        {"machine state 12", {true, 12, kViewQueueIdle, false, false, false}, false, true, false, false},
        {"estimating", {true, 9, kViewQueueEstimating, false, false, false}, false, false, false, false},
        {"estimate view", {true, 0, kViewQueueIdle, false, true, false}, false, false, true, true},
        {"error box: Z down stays", {true, 0, kViewQueueIdle, false, false, true}, false, false, false, true},
        {"error box while running",
         {true, 5, kViewQueueRunning, true, false, true},
         false,
         false,
         false,
         false},
        {"paused, active job selected",
         {true, 1, kViewQueuePaused, true, false, false},
         true,
         true,
         true,
         true},
        {"paused, another job selected",
         {true, 1, kViewQueuePaused, false, false, false},
         true,
         false,
         true,
         true},
        {"paused in estimate view", {true, 1, kViewQueuePaused, true, true, false}, false, false, true, true},
    };
    for (const Row& r : rows) {
        // All rows share these checks, so the row's text is streamed into each message; without it
        // a failure would not say which case broke.
        const ViewButtonStates s = ViewButtonRules(r.in);
        EXPECT_EQ(s.start, r.start) << r.what;
        EXPECT_EQ(s.pause, r.pause) << r.what;
        EXPECT_EQ(s.jog, r.jog) << r.what;
        EXPECT_EQ(s.zDown, r.zDown) << r.what;
    }
}

// Both conditions have to hold. A paused queue with another job selected does not show Resume, and
// neither does the active job while the queue runs or idles.
TEST(ViewRules, PauseShowsResumeOnlyForThePausedActiveJob) {
    EXPECT_TRUE(PauseShowsResume(kViewQueuePaused, true));
    EXPECT_FALSE(PauseShowsResume(kViewQueuePaused, false));
    EXPECT_FALSE(PauseShowsResume(kViewQueueRunning, true));
    EXPECT_FALSE(PauseShowsResume(kViewQueueIdle, true));
}

TEST(ViewRules, JobListAndNumber) {
    // The list runs against the queue: index = count - 1 - item, so item 0 of 3 is index 2. An
    // item equal to the count is already outside and gives -1, as does any lookup in an empty
    // queue.
    EXPECT_EQ(QueueIndexForItem(3, 0), 2);  // the highest queue index first
    EXPECT_EQ(QueueIndexForItem(3, 2), 0);
    EXPECT_EQ(QueueIndexForItem(3, 3), -1);
    EXPECT_EQ(JobListItemForIndex(3, 2), 0);
    EXPECT_EQ(JobListItemForIndex(0, 0), -1);
    // The shown number is count - index, here 5 - 2 = 3, which matches the job's place in the list
    // counted from 1.
    EXPECT_EQ(Narrow(JobNumberText(5, 2, u"of")), "3 of 5");
    EXPECT_EQ(Narrow(JobNumberText(0, 0, u"of")), "");
    EXPECT_EQ(Narrow(JobNumberText(2, 2, u"of")), "");  // a selection past the last job
    // The reverse way: index = count - typed number, so "3" of 5 jobs is 2. The field's own text,
    // " 3 of 5", has to be readable again, while 0, 6, a minus sign, letters and nothing at all
    // give -1. The twenty digits do not fit in 64 bits and must not wrap round to a valid job.
    const struct {
        const char16_t* typed;
        int32_t index;
    } typed[] = {{u"3", 2},  {u"1", 4},  {u"5", 0}, {u" 3 of 5", 2}, {u"0", -1},
                 {u"6", -1}, {u"x", -1}, {u"", -1}, {u"-3", -1},     {u"99999999999999999999", -1}};
    for (const auto& t : typed) EXPECT_EQ(IndexForTypedNumber(t.typed, 5), t.index) << Narrow(t.typed);
}

TEST(ViewRules, RunTimeAndPages) {
    // Milliseconds in, whole seconds out: 3723004 is 3723 s and 4 ms, the 4 ms are dropped, and
    // 3723 s is 1 h 2 min 3 s.
    EXPECT_EQ(Narrow(RunTimeText(3723004)), "1:02:03");
    EXPECT_EQ(Narrow(RunTimeText(0)), "0:00:00");
    // The largest 32-bit value: 4294967 s is 1193 h and 167 s, so the hours are neither cut to two
    // digits nor turned into days.
    EXPECT_EQ(Narrow(RunTimeText(4294967295u)), "1193:02:47");
    EXPECT_EQ(ShownRunTime(kViewQueueRunning, true, 5000, 2000), 5000u);  // the live time of the active job
    EXPECT_EQ(ShownRunTime(kViewQueueRunning, false, 5000, 2000), 2000u);
    // Paused falls back to the stored time (the last argument) even for the active job; the live
    // time needs both a running queue and the active job.
    EXPECT_EQ(ShownRunTime(kViewQueuePaused, true, 5000, 2000), 2000u);
    EXPECT_FALSE(PageStripShown(1));
    EXPECT_TRUE(PageStripShown(3));
    // The page comes in counted from 0 and is shown counted from 1.
    EXPECT_EQ(Narrow(PageText(1, 3, u"of")), "2 of 3");
}

TEST(FormatLength, InchesAndMillimetres) {
    const struct {
        // A mil is a thousandth of an inch, 0.0254 mm: 1234 mils are 31.3436 mm, shown as 31.3.
        // The row of -50 guards the sign, since -50 / 1000 is 0 in whole numbers and would lose
        // it. INT32_MIN has no positive counterpart in 32 bits, so simply negating it would
        // overflow.
        int32_t mils;
        const char* inches;
        const char* millimetres;
    } cases[] = {
        {1234, "1.234\"   ", "31.3 mm"},
        {-50, "-0.050\"   ", "-1.3 mm"},
        {0, "0.000\"   ", "0.0 mm"},
        {2, "0.002\"   ", "0.1 mm"},  // 0.0508 mm rounds half away from zero
        {INT32_MIN, "-2147483.648\"   ", "-54546084.7 mm"},
    };
    char16_t buffer[64];
    for (const auto& c : cases) {
        FormatLength(c.mils, false, buffer, 64);
        EXPECT_EQ(Narrow(buffer), c.inches) << c.mils;
        FormatLength(c.mils, true, buffer, 64);
        EXPECT_EQ(Narrow(buffer), c.millimetres) << c.mils;
    }
}

// The size passed to FormatLength counts the closing zero: 5 characters hold "-0.0" and the zero,
// 1 holds only the zero, and 0 allows no write at all.
TEST(FormatLength, SmallBuffersAreNeverOverrun) {
    constexpr char16_t kGuard = u'#';
    const struct {
        size_t chars;
        int32_t mils;
        const char* text;
    } cases[] = {{0, -50, nullptr}, {1, -50, ""}, {1, 1234, ""}, {5, -50, "-0.0"}, {5, 1234, "1.23"}};
    for (const auto& c : cases) {
        char16_t buffer[16];
        for (char16_t& ch : buffer) ch = kGuard;
        // The text starts one place into the array, so buffer[0] shows a write before the start
        // and the places from c.chars + 1 on show one past the end.
        FormatLength(c.mils, false, buffer + 1, c.chars);
        EXPECT_EQ(buffer[0], kGuard);
        for (size_t i = c.chars + 1; i < 16; ++i) EXPECT_EQ(buffer[i], kGuard) << c.chars << " at " << i;
        if (c.text == nullptr) {
            // With no room there is no closing zero either, so the buffer is compared with the
            // guard and not read as a string.
            EXPECT_EQ(buffer[1], kGuard);
        } else {
            EXPECT_EQ(Narrow(buffer + 1), c.text) << c.chars;
        }
    }
}

// One BasicReadouts object is used throughout, because each plan depends on the update before it:
// which values were written last and whether the labels were shown.
TEST(BasicReadouts, HideShowAndOnlyChangedValues) {
    BasicReadouts readouts;
    ReadoutPlan plan = readouts.Update({1, 2, 3, 4}, false);
    EXPECT_EQ(plan.labels, ReadoutPlan::Labels::kHide);
    EXPECT_TRUE(plan.empty);
    for (bool w : plan.write) EXPECT_FALSE(w);

    plan = readouts.Update({1, 2, 3, 4}, true);  // shown again: all four
    EXPECT_EQ(plan.labels, ReadoutPlan::Labels::kShow);
    for (bool w : plan.write) EXPECT_TRUE(w);

    // The values are compared one by one with the last update, so a change of Y from 2 to 7 writes
    // Y alone and the labels are left as they are.
    plan = readouts.Update({1, 7, 3, 4}, true);  // only Y changed
    EXPECT_EQ(plan.labels, ReadoutPlan::Labels::kKeep);
    EXPECT_FALSE(plan.write[kReadoutX]);
    EXPECT_TRUE(plan.write[kReadoutY]);
    EXPECT_EQ(plan.value[kReadoutY], 7);
    EXPECT_FALSE(plan.write[kReadoutZ]);
    EXPECT_FALSE(plan.write[kReadoutR]);

    // The hidden update in between is what matters here: it makes the object forget what is on the
    // screen. Without it the same four values would count as unchanged and nothing would be
    // written.
    readouts.Update({1, 7, 3, 4}, false);
    plan = readouts.Update({1, 7, 3, 4}, true);  // a reconnect writes all, though nothing moved
    for (bool w : plan.write) EXPECT_TRUE(w);
}

}  // namespace
}  // namespace klv
