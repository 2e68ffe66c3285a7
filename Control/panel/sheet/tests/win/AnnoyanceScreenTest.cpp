// The please-wait screen: its countdown in whole seconds (on a clock the
// test moves, and once on the real one), no number without a countdown,
// Close at once, and a picture of it counting down.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/panel/sheet/Countdown.h"
#include "Control/panel/sheet/tests/win/SheetTestSupport.h"
#include "Control/panel/sheet/win/AnnoyanceScreen.h"
#include "Control/panel/sheet/win/SheetIds.h"
#include "harness/pictures/WindowPicture.h"

namespace klv {
namespace {

constexpr uint32_t kDisconnecting = 2074;
// Has to be the id the screen sets its timer under: the tests send ticks with it and TimerRuns
// looks for it.
constexpr UINT_PTR kCountdownTimer = 9;

// A plain function carries no state, so the time it returns sits in a global. It keeps its value
// between tests, so a test that uses the clock sets it before building the screen.
DWORD annoyanceNow = 0;
DWORD AnnoyanceClock() { return annoyanceNow; }

std::wstring CountdownOnScreen(HWND screen) {
    wchar_t text[32] = {};
    GetDlgItemTextW(screen, IDC_WAIT_COUNTDOWN, text, 32);
    return text;
}

// Whether timer 9 still runs (KillTimer answers whether it existed; it is set again).
bool TimerRuns(HWND screen) {
    // The probe disturbs what it measures: a running timer starts a fresh 500 ms period. When it
    // answers false, no timer is left behind.
    if (!KillTimer(screen, kCountdownTimer)) return false;
    SetTimer(screen, kCountdownTimer, 500, nullptr);
    return true;
}

// The languages are set up once for the suite, while each test gets its own brushes and owner
// window. As fixture members these outlive the screen, which is a local of the test body.
class PleaseWait : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::InitSheetTestLanguages(); }
    SharedBrushes brushes_;
    test::OwnerWindow owner_;
};

TEST_F(PleaseWait, ThreeSecondsReadThreeTwoOneZeroAndTheTimerStops) {
    // Not 0, so the texts come out right only if the time is counted from the screen's opening.
    annoyanceNow = 100000;
    AnnoyanceScreen screen(3000, IDD_PLEASE_WAIT, kDisconnecting, AnnoyanceClock);
    screen.Show(owner_.Get());
    const HWND window = screen.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    std::vector<std::wstring> seen = {CountdownOnScreen(window)};
    // The number changes at 500 ms (2500 left, "2"), 1500 ms ("1") and 2500 ms ("0"). At 3000 ms
    // the time is up, and the step to 3500 shows that the last text stays.
    for (DWORD elapsed = 500; elapsed <= 3500; elapsed += 500) {
        annoyanceNow = 100000 + elapsed;
        // Sent, not posted: the window handles the tick before the call returns, so the text can
        // be read on the next line without pumping messages.
        SendMessageW(window, WM_TIMER, kCountdownTimer, 0);
        // A text equal to the last one is skipped, so seen lists the changes and not the ticks.
        if (CountdownOnScreen(window) != seen.back()) seen.push_back(CountdownOnScreen(window));
        if (elapsed < 3000) {
            EXPECT_TRUE(TimerRuns(window)) << elapsed;
        }
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"3", L"2", L"1", L"0"}));
    EXPECT_FALSE(TimerRuns(window));
    screen.Close();
}

TEST_F(PleaseWait, TenSecondsReadTenThenNineAfterHalfASecondOnTheRealClock) {
    AnnoyanceScreen screen(10000, IDD_PLEASE_WAIT, kDisconnecting);
    // Read before Show, so the measured time includes the whole time the screen was up.
    const DWORD start = GetTickCount();
    screen.Show(owner_.Get());
    ASSERT_NE(screen.Window(), nullptr);
    EXPECT_EQ(CountdownOnScreen(screen.Window()), L"10");
    // One tick of 500 ms leaves at most 9500 ms, which truncates to "9"; the 3000 ms limit is
    // slack for a slow machine.
    ASSERT_TRUE(test::PumpUntil([&] { return CountdownOnScreen(screen.Window()) == L"9"; }, 3000));
    EXPECT_GE(GetTickCount() - start, 500u);
    screen.Close();
}

TEST_F(PleaseWait, NoCountdownShowsNoNumberAndItsTimerStopsAtItsFirstTick) {
    annoyanceNow = 5000;
    AnnoyanceScreen screen(kNoCountdown, IDD_PLEASE_WAIT_WIDE, kDisconnecting, AnnoyanceClock);
    screen.Show(owner_.Get());
    const HWND window = screen.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CountdownOnScreen(window), L"");
    annoyanceNow += 500;
    // CountdownRunning answers false for kNoCountdown whatever the elapsed time, so this first
    // tick is enough to stop the timer.
    SendMessageW(window, WM_TIMER, kCountdownTimer, 0);
    EXPECT_EQ(CountdownOnScreen(window), L"");
    EXPECT_FALSE(TimerRuns(window));
    screen.Close();
}

TEST_F(PleaseWait, CloseBeforeTheTimeIsUpRemovesTheScreenAtOnce) {
    AnnoyanceScreen screen(10000, IDD_PLEASE_WAIT, kDisconnecting);
    screen.Show(owner_.Get());
    // Kept in a local because Window() gives null after Close, and the test still has to ask
    // whether the old window exists.
    const HWND window = screen.Window();
    ASSERT_TRUE(IsWindow(window));
    screen.Close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(screen.Window(), nullptr);
    screen.Close();  // twice is harmless
}

TEST_F(PleaseWait, APictureOfTheScreenCountingDown) {
    AnnoyanceScreen screen(10000, IDD_PLEASE_WAIT, kDisconnecting);
    screen.Show(owner_.Get());
    ASSERT_NE(screen.Window(), nullptr);
    // "8" appears once less than 9000 ms are left, so the number has already changed twice when
    // the picture is taken.
    ASSERT_TRUE(test::PumpUntil([&] { return CountdownOnScreen(screen.Window()) == L"8"; }, 5000));
    test::PumpFor(200);
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(screen.Window(), picture));
    EXPECT_TRUE(test::SavePng(picture, (test::ProgramFolder() + L"\\please-wait.png").c_str()));
    screen.Close();
}

}  // namespace
}  // namespace klv
