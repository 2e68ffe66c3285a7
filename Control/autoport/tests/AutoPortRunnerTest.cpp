/*
 * Runs AutoPortRunner with its real threads against a fake host whose clock advances only through
 * SleepMs(). A test configures an input, fires it and waits in real time until the thread has
 * ended or reached a known place, then inspects the recorded events. The host's atomics steer the
 * threads from outside: the queue mode, the focus reading, the box's answer and the freezing of
 * the clock. The last tests destroy or stop the runner and check that nothing runs on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control/autoport/AutoPortRunner.h"
#include "common/framework/CriticalSection.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#include <thread>
#endif

namespace klv {
namespace {

// Real time passing: a yield for the threads' steps, a millisecond for the
// test's own waits.
void YieldBriefly() {
#ifdef _WIN32
    ::Sleep(0);
#else
    std::this_thread::sleep_for(std::chrono::microseconds(20));
#endif
}

void SleepOneMillisecond() {
#ifdef _WIN32
    ::Sleep(1);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
}

// The control panel, queue and machine as the actions see them, on a clock
// that moves only when a thread sleeps: the tests run the long waits fast and
// still see in what order things happened.
class FakeHost final : public AutoPortHost {
public:
    struct Event {
        std::string what;
        int value;
        // The fake clock's time in milliseconds; a new host starts at 0, so it also tells how long
        // the input has waited.
        uint64_t at;
    };

    void SignalCommand(int event) override { Record("signal", event); }
    void PostKey(int key) override {
        Record("post", key);
        // Stops the clock right after the key is recorded, so the 500 ms of the start check cannot
        // run out.
        if (freezeWhenWaiting.load()) frozen.store(true);
        // The mode changes before the call returns, so the runner's first look at the queue
        // already finds it running.
        if (key == kAutoKeyStart && startRuns) mode.store(kAutoQueueRunning);
    }
    void SendKey(int key) override { Record("send", key); }
    void SendPrepareAutofocus() override { Record("prepare", 0); }
    int32_t QueueMode() override { return mode.load(); }
    void SelectNextJob() override { Record("selectNext", 0); }
    void SelectPreviousJob() override { Record("selectPrevious", 0); }
    AutoFocusReading ReadAutofocus() override {
        if (freezeWhenWaiting.load()) frozen.store(true);
        return {focusY.load(), focusStop.load()};
    }
    bool ConfirmMessage(const AutoPortInput& input, uint32_t caption) override {
        Record("box", static_cast<int>(caption));
        // A plain string written by the input's thread, so it is set before boxOpen is published,
        // and tests read it once the thread has ended.
        boxText = input.text;
        boxOpen.store(true);
        while (!closing.load() && answer.load() < 0) RealPause();
        boxOpen.store(false);
        // Closing wins over an answer, as the host interface asks: a box ended by CloseMessages()
        // counts as cancelled.
        return !closing.load() && answer.load() == 1;
    }
    void CloseMessages() override { closing.store(true); }
    void CloseControlPanel() override { Record("close", 0); }
    uint64_t NowMs() override { return now.load(); }
    void SleepMs(uint32_t ms) override {
        // All threads share this clock, so two inputs waiting together each move it and both
        // delays shorten in real time. A frozen clock still pauses for real, which lets the other
        // threads run.
        if (!frozen.load()) now.fetch_add(ms);
        RealPause();
    }

    std::vector<Event> Events() {
        // Returns a copy made under the lock, so a test can go through the events while the
        // threads add more.
        ScopedLock hold(lock);
        return events;
    }
    int Count(const std::string& what, int value) {
        int count = 0;
        for (const Event& e : Events()) count += e.what == what && e.value == value;
        return count;
    }
    // Waits (in real time, bounded) until the event was recorded.
    bool AwaitEvent(const std::string& what, int value) {
        for (int i = 0; i < kAwaitSteps; ++i) {
            if (Count(what, value) > 0) return true;
            SleepOneMillisecond();
        }
        return false;
    }
    // Polls in real time without touching the fake clock, so waiting in a test does not change the
    // times it checks. A thread that hangs makes this return false rather than block the test.
    static bool Await(const std::function<bool()>& done) {
        for (int i = 0; i < kAwaitSteps; ++i) {
            if (done()) return true;
            SleepOneMillisecond();
        }
        return false;
    }

    std::atomic<int32_t> mode{0};
    std::atomic<bool> startRuns{false};  // a start key makes the queue run
    std::atomic<int32_t> focusY{0};
    std::atomic<bool> focusStop{false};
    // Below 0 there is no answer yet, and the box stays open.
    std::atomic<int> answer{-1};  // the box's answer: 1 the action button, 0 cancel
    std::atomic<bool> boxOpen{false};
    std::atomic<bool> closing{false};
    std::atomic<uint64_t> now{0};
    // The clock stops once a start key was posted or the autofocus watch
    // reads, so that a thread stays in its start check or watch.
    std::atomic<bool> freezeWhenWaiting{false};
    std::atomic<bool> frozen{false};
    std::u16string boxText;

private:
    static constexpr int kAwaitSteps = 10000;  // 10 s of real time at most
    static void RealPause() { YieldBriefly(); }
    void Record(const std::string& what, int value) {
        ScopedLock hold(lock);
        // The clock is read under the same lock as the append, so the recorded times never run
        // backwards along the list.
        events.push_back({what, value, now.load()});
    }
    CriticalSection lock;
    std::vector<Event> events;
};

class AutoPortRunnerTest : public ::testing::Test {
protected:
    void Configure(int n, int32_t action, uint32_t delayMs, int32_t type = 0, std::u16string text = u"") {
        config.SetInput(n, {action, type, delayMs, std::move(text)});
    }
    // Fires the input and waits until its thread has returned.
    void FireAndFinish(int n, bool messageOption = false) {
        // A failed ASSERT leaves only this helper; the calling test goes on and its own checks run
        // too.
        ASSERT_TRUE(runner.OnInput(n, config, messageOption));
        ASSERT_TRUE(FakeHost::Await([&] { return runner.Running() == 0; }));
    }
    FakeHost host;
    AutoPortConfig config;
    // Declared last and so destroyed first: its destructor joins the threads while the host they
    // use still exists.
    AutoPortRunner runner{host};
};

TEST_F(AutoPortRunnerTest, AnInputWithoutActionOrOutOfRangeStartsNothing) {
    Configure(0, kAutoStartJob, 0);
    EXPECT_FALSE(runner.OnInput(1, config, false));
    EXPECT_FALSE(runner.OnInput(6, config, false));
    EXPECT_FALSE(runner.OnInput(-1, config, false));
    // Not even the reset of the outputs is signalled, because the index and the action are checked
    // before it.
    EXPECT_TRUE(host.Events().empty());
}

TEST_F(AutoPortRunnerTest, ActionsOnTheQueueInEachMode) {
    struct Case {
        int32_t action;
        int32_t mode;
        bool startRuns;
        std::vector<std::pair<std::string, int>> expected;  // after the outputs' reset
    };
    const Case cases[] = {
        {kAutoStartJob, 0, true, {{"post", 24}}},
        {kAutoStartJob, 0, false, {{"post", 24}, {"post", 24}}},  // not running after 500 ms: once more
        {kAutoPauseJob, 1, false, {{"post", 25}}},
        {kAutoPauseJob, 2, false, {}},
        {kAutoResumeJob, 2, false, {{"post", 25}}},
        {kAutoResumeJob, 1, false, {}},
        {kAutoPreviousJob, 0, false, {{"selectNext", 0}, {"send", 31}, {"signal", 30}}},
        {kAutoNextJob, 1, false, {{"selectPrevious", 0}, {"send", 31}, {"signal", 30}}},
        {kAutoMessage, 0, false, {}},
        {kAutoQuit, 1, false, {{"signal", 0}, {"close", 0}}},
    };
    for (const Case& c : cases) {
        // A fresh host for each case starts with an empty event list and its clock at 0. The
        // runner is declared after it, so it is gone before the host is.
        FakeHost local;
        local.mode = c.mode;
        local.startRuns = c.startRuns;
        AutoPortRunner localRunner(local);
        Configure(0, c.action, 0);
        ASSERT_TRUE(localRunner.OnInput(0, config, false));
        ASSERT_TRUE(FakeHost::Await([&] { return localRunner.Running() == 0; }));
        const auto events = local.Events();
        // One more than expected for the reset signal. It is an ASSERT because the lines below
        // index the list by these sizes.
        ASSERT_EQ(events.size(), c.expected.size() + 1) << c.action << " in mode " << c.mode;
        EXPECT_EQ(events[0].what, "signal");
        EXPECT_EQ(events[0].value, kAutoCmdResetOutputs);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(events[i + 1].what, c.expected[i].first) << c.action;
            EXPECT_EQ(events[i + 1].value, c.expected[i].second) << c.action;
        }
        // A delay of 0 still waits 50 ms; a start key is repeated 500 ms later.
        if (events.size() > 1) {
            // The input fired at 0 on the fake clock, so the time of the first action is the delay
            // it waited.
            EXPECT_GE(events[1].at, kAutoZeroDelayMs);
        }
        if (!c.startRuns && c.action == kAutoStartJob) {
            // The third event is the repeated start key. Its distance from the first is the whole
            // start check, because the queue's mode stayed 0.
            EXPECT_GE(events[2].at - events[1].at, uint64_t{kAutoStartCheckMs});
        }
    }
}

TEST_F(AutoPortRunnerTest, TheActionWaitsItsDelay) {
    Configure(4, kAutoPauseJob, 2000);
    host.mode = kAutoQueueRunning;
    FireAndFinish(4);
    ASSERT_EQ(host.Count("post", kAutoKeyPause), 1);
    // The pause key is the last event, so its time must include the full 2000 ms.
    EXPECT_GE(host.Events().back().at, 2000u);
}

TEST_F(AutoPortRunnerTest, AutofocusSignalsOnceTheHeadIsDownAfterASecond) {
    Configure(0, kAutoAutofocus, 0);
    host.focusY = 120;
    host.focusStop = true;  // true from the start: still not before a second of watching
    FireAndFinish(0);
    ASSERT_EQ(host.Count("prepare", 0), 1);
    ASSERT_EQ(host.Count("signal", kAutoCmdAutofocus), 1);
    const auto events = host.Events();
    // The watch begins at 50 + 1500 = 1550 ms and needs more than 1000 ms of its own, so the
    // signal must come after 2550.
    EXPECT_GT(events.back().at, kAutoZeroDelayMs + kAutoFocusSettleMs + kAutoFocusMinMs);
}

TEST_F(AutoPortRunnerTest, AutofocusGivesUpAfterTwentySeconds) {
    Configure(0, kAutoAutofocus, 0);
    // A Y of 0 fails the test for a lowered head, so the stop bit alone must not signal.
    host.focusY = 0;
    host.focusStop = true;
    FireAndFinish(0);
    EXPECT_EQ(host.Count("signal", kAutoCmdAutofocus), 0);
    // With the 50 ms that replace a zero delay the watch ends at about 50 + 1500 + 20000 = 21550
    // ms, between the bounds of 21500 and 21700.
    EXPECT_GE(host.now.load(), uint64_t{kAutoFocusSettleMs + kAutoFocusWatchMs});
    // The watch sleeps between readings rather than spinning.
    EXPECT_LT(host.now.load(), uint64_t{kAutoFocusSettleMs + kAutoFocusWatchMs + 200});
}

TEST_F(AutoPortRunnerTest, TheMessageBoxDecidesTheAction) {
    struct Case {
        int32_t action;
        bool option;
        int32_t type;
        const char16_t* text;
        int answer;
        uint32_t caption;  // 0: no box
        int postedKey;     // -1: none
    };
    // Where no box is expected the answer stays -1, so a box shown by mistake would hold the
    // thread and fail the wait below.
    const Case cases[] = {
        {kAutoPauseJob, true, kAutoMessageAlarm, u"Stop the line", 1, kAutoButtonPause, kAutoKeyPause},
        {kAutoPauseJob, true, kAutoMessageAlarm, u"Stop the line", 0, kAutoButtonPause, -1},  // Cancel
        {kAutoMessage, true, kAutoMessageInformation, u"Next plate", 1, kAutoButtonStart, kAutoKeyStart},
        {kAutoResumeJob, true, kAutoMessageAlarm, u"Go on", 1, kAutoButtonResume, kAutoKeyPause},
        {kAutoPauseJob, false, kAutoMessageAlarm, u"Stop the line", -1, 0, kAutoKeyPause},  // option off
        {kAutoPauseJob, true, kAutoMessageNone, u"Stop the line", -1, 0, kAutoKeyPause},    // no type
        {kAutoPauseJob, true, kAutoMessageAlarm, u"", -1, 0, kAutoKeyPause},                // no text
    };
    for (const Case& c : cases) {
        FakeHost local;
        // Puts the queue in the mode in which the action would post its key, so a missing key can
        // only be the work of the box.
        local.mode = c.action == kAutoResumeJob ? kAutoQueuePaused : kAutoQueueRunning;
        local.answer = c.answer;
        AutoPortRunner localRunner(local);
        Configure(1, c.action, 0, c.type, c.text);
        ASSERT_TRUE(localRunner.OnInput(1, config, c.option));
        ASSERT_TRUE(FakeHost::Await([&] { return localRunner.Running() == 0; }));
        EXPECT_EQ(local.Count("box", static_cast<int>(c.caption)), c.caption != 0 ? 1 : 0) << c.action;
        if (c.caption != 0) {
            EXPECT_TRUE(local.boxText == c.text);
        }
        // Counts both keys together, so a second, unwanted key fails here even when the right one
        // was posted too.
        EXPECT_EQ(local.Count("post", kAutoKeyStart) + local.Count("post", kAutoKeyPause),
                  c.postedKey >= 0 ? 1 : 0);
        if (c.postedKey >= 0) {
            EXPECT_EQ(local.Count("post", c.postedKey), 1) << c.action;
        }
    }
}

TEST_F(AutoPortRunnerTest, ASelectionMovesBeforeTheBoxIsShown) {
    Configure(2, kAutoNextJob, 0, kAutoMessageAlarm, u"Which job?");
    ASSERT_TRUE(runner.OnInput(2, config, true));
    ASSERT_TRUE(FakeHost::Await([&] { return host.boxOpen.load(); }));
    // The next job is the previous record, because the list has the newest first. The box is open
    // and unanswered at this point, so the move came before it.
    EXPECT_EQ(host.Count("selectPrevious", 0), 1);
    host.answer = 0;
    ASSERT_TRUE(FakeHost::Await([&] { return runner.Running() == 0; }));
    // Cancelling neither repeats the move nor starts anything; a move back would be recorded as
    // "selectNext".
    EXPECT_EQ(host.Count("selectPrevious", 0), 1);
}

TEST_F(AutoPortRunnerTest, TwoInputsFiringTogetherEachRunTheirOwnAction) {
    host.mode = kAutoQueueRunning;
    Configure(0, kAutoStartJob, 300);
    Configure(3, kAutoPauseJob, 100);
    ASSERT_TRUE(runner.OnInput(0, config, false));
    // Moves the shared clock by 10 ms from the test's own thread, so the second input fires a
    // little after the first.
    host.SleepMs(10);
    ASSERT_TRUE(runner.OnInput(3, config, false));
    // Only counts are compared below, since the order in which the two threads act is not what is
    // tested.
    ASSERT_TRUE(FakeHost::Await([&] { return runner.Running() == 0; }));
    EXPECT_EQ(host.Count("post", kAutoKeyStart), 1);
    EXPECT_EQ(host.Count("post", kAutoKeyPause), 1);
    EXPECT_EQ(host.Count("signal", kAutoCmdResetOutputs), 2);
}

TEST_F(AutoPortRunnerTest, EditingAnInputAfterItFiredDoesNotChangeWhatItsThreadDoes) {
    host.mode = kAutoQueueRunning;
    Configure(5, kAutoPauseJob, 200);
    ASSERT_TRUE(runner.OnInput(5, config, false));
    // Whether the thread is still waiting or already done, it works on the copy OnInput() made;
    // reading the entry again would record "close" instead of the pause key.
    Configure(5, kAutoQuit, 0);
    ASSERT_TRUE(FakeHost::Await([&] { return runner.Running() == 0; }));
    EXPECT_EQ(host.Count("post", kAutoKeyPause), 1);
    EXPECT_EQ(host.Count("close", 0), 0);
}

// Destroying the runner in each place a thread can be: every thread has
// returned (the sanitizers see any use of what was freed) and no action ran.
TEST(AutoPortRunnerStopTest, DestroyingTheRunnerEndsEveryThreadFirst) {
    enum class Where { kDelay, kBox, kAutofocusWatch, kStartCheck };
    for (Where where : {Where::kDelay, Where::kBox, Where::kAutofocusWatch, Where::kStartCheck}) {
        auto host = std::make_unique<FakeHost>();
        AutoPortConfig config;
        switch (where) {
        // 4000000 ms is over an hour on the fake clock, so the delay is still running when the
        // runner is destroyed.
        case Where::kDelay: config.SetInput(0, {kAutoQuit, 0, 4000000, u""}); break;
        case Where::kBox: config.SetInput(0, {kAutoPauseJob, kAutoMessageAlarm, 0, u"Stop?"}); break;
        case Where::kAutofocusWatch: config.SetInput(0, {kAutoAutofocus, 0, 0, u""}); break;
        case Where::kStartCheck: config.SetInput(0, {kAutoStartJob, 0, 0, u""}); break;
        }
        // Set before the input fires, so the thread cannot get through its start check or watch
        // before the test reaches it.
        host->freezeWhenWaiting = true;
        auto runner = std::make_unique<AutoPortRunner>(*host);
        // The message option is on for every case, but only the box case has a type and a text, so
        // only it asks.
        ASSERT_TRUE(runner->OnInput(0, config, true));
        switch (where) {
        // Nothing but the input's thread moves this clock, so a time above 100 shows that it is
        // inside its delay.
        case Where::kDelay: ASSERT_TRUE(FakeHost::Await([&] { return host->now.load() > 100; })); break;
        case Where::kBox: ASSERT_TRUE(FakeHost::Await([&] { return host->boxOpen.load(); })); break;
        case Where::kAutofocusWatch:
        case Where::kStartCheck:
            // The first event is the reset of the outputs; the second is the start key or the
            // autofocus preparation, which shows that the action has begun.
            ASSERT_TRUE(FakeHost::Await([&] { return host->Events().size() >= 2; }));
            break;
        }
        // The destructor runs Stop(), which returns only after the thread has been joined. The
        // host is still alive, so the checks below see the final state.
        runner.reset();
        EXPECT_TRUE(host->closing.load());
        EXPECT_FALSE(host->boxOpen.load());
        EXPECT_EQ(host->Count("close", 0), 0);
        EXPECT_EQ(host->Count("post", kAutoKeyPause), 0);
        EXPECT_EQ(host->Count("signal", kAutoCmdAutofocus), 0);
        // The one start key allowed is the first, posted before the stop; the repeat must not
        // follow.
        EXPECT_LE(host->Count("post", kAutoKeyStart), where == Where::kStartCheck ? 1 : 0);
    }
}

TEST(AutoPortRunnerStopTest, AfterStopNoInputStarts) {
    FakeHost host;
    AutoPortConfig config;
    config.SetInput(0, {kAutoStartJob, 0, 0, u""});
    AutoPortRunner runner(host);
    // Nothing is running, so Stop() returns early, but the flag is already set by then. The
    // destructor calls it a second time, which does nothing more.
    runner.Stop();
    EXPECT_FALSE(runner.OnInput(0, config, false));
}

}  // namespace
}  // namespace klv
