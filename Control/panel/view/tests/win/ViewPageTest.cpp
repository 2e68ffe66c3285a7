// The main view page in a property sheet of the test's own, over a real job
// queue in a folder of the test's, with a stand-in for the control panel
// (its machine facts, command events and window messages) and the real jog
// control. Buttons are pressed with real mouse and keyboard input
// (SendInput), so a held jog button is really held.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/view/LengthFormat.h"
#include "Control/panel/view/ViewRules.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "Control/queue/tests/win/OpenTestQueue.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

// The room the preview leaves below itself for its zoom text, pixels.
constexpr int kZoomTextRoom = 16;

// The control panel as the page sees it.
class StandInMachine final : public ViewMachine {
public:
    // Tests change these between calls. The page gets a copy through Facts(), so a change shows
    // only once UpdateControls or RefreshMachineStatus makes the page ask again.
    ViewMachineFacts facts;
    std::vector<int> commands;
    // Message and wParam in order of sending. The lParam is dropped, so no test can check it.
    std::vector<std::pair<UINT, WPARAM>> sent;
    ViewMachineFacts Facts() const override { return facts; }
    bool SignalCommand(int index) override {
        commands.push_back(index);
        return true;
    }
    LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM) override {
        sent.emplace_back(message, wParam);
        return 1;
    }
};

// The jog control's events, recorded; its timers are a window's of the test.
class WindowJogOutputs final : public JogOutputs {
public:
    std::vector<int> signalled;
    // Set by the fixture's SetUp, because the control is built from this object and so cannot
    // exist before it. While it is null, Procedure passes timer messages on to DefWindowProcW.
    JogControl* jog = nullptr;

    // Each test builds a new fixture, so from the second test in a process the registration fails
    // because the class already exists. The result is ignored on purpose of that case: the class
    // registered first has the same procedure and serves every later window.
    WindowJogOutputs() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &WindowJogOutputs::Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ViewTestJogTimers";
        ::RegisterClassW(&windowClass);
        // A message-only window is never shown but still receives WM_TIMER. Its user data is set
        // only after creation, so messages sent while it is being created find a null self in
        // Procedure and get the default handling.
        window_ = ::CreateWindowW(L"ViewTestJogTimers", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~WindowJogOutputs() { ::DestroyWindow(window_); }
    bool Signal(int command) override {
        signalled.push_back(command);
        return true;
    }
    // Starting an id that is already running replaces that timer and restarts its interval. Ticks
    // arrive only while the test pumps messages, so a test that merely sleeps would see no repeat.
    bool StartTimer(int id) override { return ::SetTimer(window_, id, kJogRepeatMs, nullptr) != 0; }
    void StopTimer(int id) override { ::KillTimer(window_, id); }
    void PollStatusFast() override {}

private:
    // The wParam of WM_TIMER is the id given to SetTimer, so the control gets back the same id it
    // passed to StartTimer.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<WindowJogOutputs*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_TIMER && self != nullptr && self->jog != nullptr) {
            self->jog->OnTimer(static_cast<int>(wParam));
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

class ViewPageTest : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture, since the language setup belongs to the
    // process. The tests compare English texts such as "Resume" and "1 of 3".
    static void SetUpTestSuite() {
        InitLanguages(::GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
    }

    // Starts each test with a connected machine, the state in which the idle row of the enable
    // test expects Start and the jog buttons to be usable. It also closes the loop between the jog
    // control and its timers.
    void SetUp() override {
        queue_ = test::OpenTestQueue(queueHost_, host_, queueFolder_, L"Software\\KLV\\ViewPageTest");
        machine_.facts.connected = true;
        machine_.facts.machineThreadRunning = true;
        machine_.facts.modelCode = 0;
        outputs_.jog = &jog_;
    }

    // The order matters: the sheet's window goes before the page object it shows, and the page
    // before the queue it was given a pointer to. The sheet is null when a test never got as far
    // as creating it.
    void TearDown() override {
        if (sheet_ != nullptr) ::DestroyWindow(sheet_);
        page_.reset();
        queue_.reset();
    }

    // Each new job goes in at queue index 0 and pushes the earlier ones up: after AddJobs(3), "Job
    // C" is at 0 and "Job A" at 2. Names and spool paths start again at A and job0 with each call.
    // A failed ASSERT here ends only this helper, not the test that called it.
    void AddJobs(int count, int pages = 1) {
        for (int i = 0; i < count; ++i) {
            std::vector<test::SamplePage> list;
            for (int p = 0; p < pages; ++p) {
                list.push_back(test::MakeSamplePage(p));
                list.back().jobName = u"Job " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            }
            const std::wstring spool = spoolFolder_ + L"\\job" + std::to_wstring(i) + L".tmp";
            ASSERT_TRUE(test::WriteFileBytes(spool, test::WriteSampleJob(list)));
            ASSERT_TRUE(queue_->AddJob(std::u16string(spool.begin(), spool.end()), 0, true));
            SYSTEMTIME now = {};
            ::GetLocalTime(&now);
            // The values follow the field order of SYSTEMTIME, where the day of the week stands
            // before the day of the month.
            queue_->GetJobAt(0)->SetSpoolFileTime({now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour,
                                                   now.wMinute, now.wSecond, now.wMilliseconds});
        }
        queue_->Select(0);  // the newest, as the job arrival selects it
    }

    // Shows the page in a sheet and brings it to the front, which the tests using SendInput need
    // because keyboard input goes to the foreground window. Jobs added after this call need
    // FillJobList before the list shows them.
    void Open(int32_t family = 0) {
        ViewPageRefs refs;
        refs.jog = &jog_;
        refs.machine = &machine_;
        refs.queue = queue_.get();
        page_ = MakeViewPage(family, refs);
        ASSERT_NE(page_, nullptr);
        sheet_ = test::CreateOnePageSheet(page_.get(), IDD_VIEW_PAGE);
        ASSERT_NE(sheet_, nullptr);
        ::ShowWindow(sheet_, SW_SHOW);
        ::SetForegroundWindow(sheet_);
        page_->UpdateControls();
        test::PumpFor(100);
    }

    HWND Item(int id) const { return page_->Control(id); }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    // Sends the notification a control would send its parent: id in the low word, code in the high
    // word, the control's handle in lParam. It is sent rather than posted, so the page has handled
    // it on return.
    void Command(int id, int code) {
        ::SendMessageW(page_->GetHandle(), WM_COMMAND, MAKEWPARAM(id, code),
                       reinterpret_cast<LPARAM>(Item(id)));
    }
    // Also synchronous: the page's handler has finished when this returns, so results can be
    // checked without pumping. For a button that opens a modal dialog, it returns only after the
    // dialog has closed.
    void Click(int id) { ::SendMessageW(Item(id), BM_CLICK, 0, 0); }

    // Members are built in the order they stand here and destroyed in reverse. The folder holders
    // must precede the paths read from them, the queue host must precede host_, and the folders
    // outlast everything that uses them.
    test::TestFolder spoolFolderHolder_{L"view-spool"};
    test::TestFolder queueFolderHolder_{L"view-queue"};
    const std::wstring spoolFolder_ = spoolFolderHolder_.Path();
    const std::wstring queueFolder_ = queueFolderHolder_.Path();
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    SharedBrushes brushes_;
    StandInMachine machine_;
    WindowJogOutputs outputs_;
    // Must stay after outputs_, which it is constructed with.
    JogControl jog_{outputs_};
    std::unique_ptr<ViewPage> page_;
    HWND sheet_ = nullptr;
};

TEST_F(ViewPageTest, EnableRulesReachTheButtons) {
    AddJobs(1);
    Open();
    // What to set, then what to expect. The jog column covers seven buttons: the four directions,
    // Z up and both homing buttons. Z down has its own column because the error box treats it
    // differently.
    struct Row {
        const char* what;
        bool connected;
        int32_t state;
        int32_t queueMode;
        bool errorBox;
        bool start, pause, jog, zDown;
    };
    // The last row differs from the first only in errorBox, so that flag alone accounts for Start
    // and the jog buttons going off while Z down stays on.
    const Row rows[] = {
        {"idle", true, 0, kViewQueueIdle, false, true, false, true, true},
        {"not connected", false, 0, kViewQueueIdle, false, false, false, false, false},
        {"homing", true, 3, kViewQueueIdle, false, false, false, false, false},
        {"engraving", true, 5, kViewQueueRunning, false, false, true, false, false},
        {"error box: Z down stays", true, 0, kViewQueueIdle, true, false, false, false, true},
    };
    // The only job is now both selected and active, which the engraving row relies on when it
    // expects Pause to be enabled.
    queue_->SetActiveJob(0);
    for (const Row& r : rows) {
        machine_.facts.connected = r.connected;
        machine_.facts.machineState = r.state;
        machine_.facts.errorBox = r.errorBox;
        queue_->SetMode(r.queueMode);
        page_->UpdateControls();
        EXPECT_EQ(Enabled(IDC_VIEW_START), r.start) << r.what;
        EXPECT_EQ(Enabled(IDC_VIEW_PAUSE), r.pause) << r.what;
        for (int id : {IDC_VIEW_LEFT, IDC_VIEW_RIGHT, IDC_VIEW_UP, IDC_VIEW_DOWN, IDC_VIEW_Z_UP,
                       IDC_VIEW_HOME_XY, IDC_VIEW_HOME_Z})
            EXPECT_EQ(Enabled(id), r.jog) << r.what << " " << id;
        EXPECT_EQ(Enabled(IDC_VIEW_Z_DOWN), r.zDown) << r.what;
        // The page's own answer for a jog direction has to agree with the state of the button on
        // screen.
        EXPECT_EQ(page_->JogButtonEnabled(kJogLeft), r.jog) << r.what;
    }
    // A disconnect seen by the status refresh disables the machine buttons at once.
    machine_.facts = {};
    machine_.facts.machineThreadRunning = true;
    machine_.facts.connected = true;
    queue_->SetMode(kViewQueueIdle);
    // Brings the page back to the connected, idle state first, so the disabled buttons below
    // result from RefreshMachineStatus and not from the last row's error box.
    page_->UpdateControls();
    machine_.facts.connected = false;
    page_->RefreshMachineStatus();
    EXPECT_FALSE(Enabled(IDC_VIEW_UP));
    EXPECT_FALSE(Enabled(IDC_VIEW_START));
}

TEST_F(ViewPageTest, PauseShowsResumeOnlyForThePausedActiveJob) {
    AddJobs(2);
    Open();
    // Index 1 is the older of the two jobs. It is made active and selected, so that moving the
    // selection to index 0 below separates the two.
    queue_->SetActiveJob(1);
    queue_->Select(1);
    queue_->SetMode(kViewQueuePaused);
    page_->UpdateControls();
    EXPECT_TRUE(Enabled(IDC_VIEW_PAUSE));
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_PAUSE)), L"Resume");
    // The queue stays paused and job 1 stays active; only the selection changes. RefreshJob alone
    // must therefore update both the text and the state of the button.
    queue_->Select(0);
    page_->RefreshJob();
    EXPECT_FALSE(Enabled(IDC_VIEW_PAUSE));
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_PAUSE)), L"Pause");
    queue_->SetMode(kViewQueueIdle);
}

// Job numbers run against the queue index: number = count - index. With three jobs, index 2 is "1
// of 3" and index 0 is "3 of 3". The list follows the numbers, with item 0 for number 1.
TEST_F(ViewPageTest, JobListAndJobNumber) {
    AddJobs(3);
    Open();
    const HWND list = Item(IDC_VIEW_JOB_LIST);
    ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL does not notify the parent, so the selection change has to be sent by hand.
    Command(IDC_VIEW_JOB_LIST, CBN_SELCHANGE);
    EXPECT_EQ(queue_->GetSelectedIndex(), 2u);  // item 0 is the highest queue index
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_JOB_NUMBER)), L"1 of 3");
    EXPECT_FALSE(machine_.commands.empty());  // UPDATELCDMENU for the front panel
    EXPECT_EQ(machine_.commands.back(), 30);

    AddJobs(2);
    page_->FillJobList();
    queue_->Select(0);
    page_->RefreshJob();
    const HWND number = Item(IDC_VIEW_JOB_NUMBER);
    EXPECT_EQ(test::WindowText(number), L"5 of 5");
    const struct {
        const wchar_t* typed;
        // The order of the cases matters. "3" selects 5 - 3 = index 2; "0", "6" and "abc" are
        // refused and must leave that 2 in place; "5" then selects index 0.
        uint32_t index;
    } typed[] = {{L"3", 2}, {L"0", 2}, {L"6", 2}, {L"abc", 2}, {L"5", 0}};
    for (const auto& t : typed) {
        // Only the notifications are sent; the keyboard focus is not moved. Key jogging is off
        // from EN_SETFOCUS until EN_KILLFOCUS, which is also when the typed number takes effect.
        Command(IDC_VIEW_JOB_NUMBER, EN_SETFOCUS);
        EXPECT_FALSE(page_->KeyJogAllowed());
        ::SetWindowTextW(number, t.typed);
        Command(IDC_VIEW_JOB_NUMBER, EN_KILLFOCUS);
        EXPECT_TRUE(page_->KeyJogAllowed());
        EXPECT_EQ(queue_->GetSelectedIndex(), t.index) << t.typed;
        // A refused entry is replaced by the number of the job still selected: after "abc" the
        // field reads "3 of 5" again.
        EXPECT_EQ(test::WindowText(number), std::to_wstring(5 - t.index) + L" of 5") << t.typed;
    }
    // The button moves one job and does not jump to the end: from number 5 to 4, that is from
    // index 0 to 1.
    Click(IDC_VIEW_JOB_FIRST);  // toward job number 1
    EXPECT_EQ(queue_->GetSelectedIndex(), 1u);
    EXPECT_EQ(test::WindowText(number), L"4 of 5");
    Click(IDC_VIEW_JOB_LAST);
    // The second click finds the selection already at index 0 and must leave it there.
    Click(IDC_VIEW_JOB_LAST);
    EXPECT_EQ(queue_->GetSelectedIndex(), 0u);
    EXPECT_EQ(test::WindowText(number), L"5 of 5");
    EXPECT_NE(test::WindowText(Item(IDC_VIEW_CREATED)), L"");

    // With an empty queue the number and creation time become empty texts, not "0 of 0".
    queue_->ClearAll();
    page_->FillJobList();
    page_->RefreshJob();
    EXPECT_EQ(test::WindowText(number), L"");
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_CREATED)), L"");
    EXPECT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ViewPageTest, RunTimeAndPageStrip) {
    // The three-page job is added first and so ends at index 1, with the one-page job at index 0.
    AddJobs(1, 3);
    AddJobs(1, 1);
    // In milliseconds: 3723004 is 3600000 + 2 * 60000 + 3 * 1000 + 4, shown as 1:02:03 with the
    // last 4 ms dropped.
    queue_->GetJobAt(0)->SetTimer(3723004);
    queue_->Select(0);
    Open();
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_RUNTIME)), L"1:02:03");
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_VIEW_GROUP_PAGES)));  // one page

    queue_->Select(1);
    page_->RefreshJob();
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_VIEW_GROUP_PAGES)));
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_PAGE_TEXT)), L"1 of 3");
    // The strip spans the preview area's foot; the text in its middle, the
    // previous and first buttons left of it, next and last right of it; the
    // preview ends where the strip begins, less the room of its zoom text.
    const auto at = [&](int id) {
        // Gives a control's rectangle in the page's client coordinates, so that positions can be
        // compared with each other and with the client area. MapWindowPoints takes the RECT as two
        // points.
        RECT r = {};
        ::GetWindowRect(Item(id), &r);
        ::MapWindowPoints(nullptr, page_->GetHandle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT client = {};
    ::GetClientRect(page_->GetHandle(), &client);
    const RECT preview = at(IDC_VIEW_PREVIEW), group = at(IDC_VIEW_GROUP_PAGES),
               text = at(IDC_VIEW_PAGE_TEXT);
    EXPECT_EQ(group.left, preview.left);
    EXPECT_EQ(group.right, preview.right);
    // The margin under the strip equals the margin left of the preview.
    EXPECT_EQ(group.bottom, client.bottom - preview.left);
    EXPECT_EQ(preview.bottom, group.top - kZoomTextRoom);  // its zoom text below it
    // One pixel of difference is allowed, since an odd remaining width cannot be split evenly.
    EXPECT_LE(std::abs((text.left - group.left) - (group.right - text.right)), 1);
    EXPECT_EQ(at(IDC_VIEW_PAGE_PREVIOUS).right, text.left);
    EXPECT_EQ(at(IDC_VIEW_PAGE_FIRST).right, at(IDC_VIEW_PAGE_PREVIOUS).left);
    EXPECT_EQ(at(IDC_VIEW_PAGE_NEXT).left, text.right);
    EXPECT_EQ(at(IDC_VIEW_PAGE_LAST).left, at(IDC_VIEW_PAGE_NEXT).right);
    Click(IDC_VIEW_PAGE_NEXT);
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_PAGE_TEXT)), L"2 of 3");
    Click(IDC_VIEW_PAGE_LAST);
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_PAGE_TEXT)), L"3 of 3");
    // From page 3 straight to page 1, unlike the job buttons, which move one job at a time.
    Click(IDC_VIEW_PAGE_FIRST);
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_PAGE_TEXT)), L"1 of 3");

    // The running job's time goes on as the run control counts it.
    queue_->SetActiveJob(1);
    // The active job is also the one selected. 61000 ms reads 0:01:01, and the second value shows
    // that UpdateRunTime reads the timer afresh at each call.
    queue_->GetActiveJob()->SetTimer(61000);
    page_->UpdateRunTime();
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_RUNTIME)), L"0:01:01");
    queue_->GetActiveJob()->SetTimer(62000);
    page_->UpdateRunTime();
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_RUNTIME)), L"0:01:02");
    queue_->SetMode(kViewQueueIdle);
}

TEST_F(ViewPageTest, MachineButtonsSendTheirMessages) {
    AddJobs(1);
    Open();
    Click(IDC_VIEW_START);
    Click(IDC_VIEW_HOME_XY);
    Click(IDC_VIEW_HOME_Z);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {kMsgRunEvent, 24}, {kMsgHomeXY, 0}, {kMsgHomeZ, 0}};
    // Comparing the whole list checks the order too, and that neither Open nor the clicks sent the
    // panel anything else.
    EXPECT_EQ(machine_.sent, expected);
}

TEST_F(ViewPageTest, AHeldJogButtonStepsThenMovesThenHalts) {
    AddJobs(1);
    Open();
    const HWND left = Item(IDC_VIEW_LEFT);
    test::MouseAt(left);
    test::PumpFor(100);
    test::MouseButton(true);
    // Pumping is what lets the jog timer tick during the hold. The press gives the step, a later
    // tick the move, and the release the halt.
    test::PumpFor(1000);  // held for one second
    EXPECT_TRUE(jog_.ButtonHeld(kJogLeft));
    test::MouseButton(false);
    test::PumpFor(200);
    EXPECT_FALSE(jog_.ButtonHeld(kJogLeft));
    // An exact match: however many ticks fall within the second, the move is signalled once.
    EXPECT_EQ(outputs_.signalled, (std::vector<int>{kJogStepLeft, kJogMoveLeft, kJogHalt}));
    ASSERT_FALSE(machine_.sent.empty());
    EXPECT_EQ(machine_.sent.front(), (std::pair<UINT, WPARAM>{kMsgStatusText, 2080}));

    // A disabled jog button does not jog.
    outputs_.signalled.clear();
    // The error box disables the Right button, as the enable test shows. The mouse is then held
    // long enough for a step and its repeat to have appeared.
    machine_.facts.errorBox = true;
    page_->UpdateControls();
    test::MouseAt(Item(IDC_VIEW_RIGHT));
    test::MouseButton(true);
    test::PumpFor(500);
    test::MouseButton(false);
    test::PumpFor(100);
    EXPECT_TRUE(outputs_.signalled.empty());
}

// A timer of the test's thread, which runs also inside the modal dialog's
// own message loop: it notes a Motion Parameters dialog and closes it.
struct MotionDialogWatch {
    // The members are static because a timer callback gets no pointer of the caller's.
    static inline bool seen = false;
    // Starts true, so a false value can come only from Tick having asked the page.
    static inline bool jogDuring = true;
    static inline const ViewPage* page = nullptr;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        const HWND dialog = test::FindThreadWindow(::GetCurrentThreadId(), [](HWND window) {
            return test::WindowText(window).find(L"Motion Parameters") != std::wstring::npos;
        });
        // The timer keeps ticking while the dialog closes; after the first sighting later ticks do
        // nothing, so the close is posted once.
        if (dialog == nullptr || seen) return;
        seen = true;
        // Has to be read before the close is posted, while the dialog is still open.
        jogDuring = page->KeyJogAllowed();
        ::PostMessageW(dialog, WM_CLOSE, IDCANCEL, 0);
    }
};

TEST_F(ViewPageTest, TheHiddenButtonOpensMotionParametersOnlyWithShiftAndAlt) {
    machine_.facts.modelCode = 65;  // a known model: the dialog asks nothing first
    Open();
    // Set before the timer starts, because Tick uses the pointer without checking it.
    MotionDialogWatch::page = page_.get();
    // With no window given, the system chooses the id, and the returned value is what KillTimer
    // needs.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &MotionDialogWatch::Tick);
    ASSERT_NE(timer, 0u);
    Click(IDC_VIEW_MOTION);  // neither Shift nor Alt
    // Leaves time for several ticks of the 100 ms timer, so a dialog opened by mistake would be
    // noticed.
    test::PumpFor(500);
    EXPECT_FALSE(MotionDialogWatch::seen);

    // Alt first: a key pressed while Alt is down keeps its release from
    // opening the window menu.
    test::Key(VK_MENU, true);
    test::Key(VK_SHIFT, true);
    test::PumpFor(100);
    Click(IDC_VIEW_MOTION);  // the modal dialog runs until the watch closes it
    // Keys pressed through SendInput stay down for the whole desktop until released, so both are
    // let go before anything is checked.
    test::Key(VK_SHIFT, false);
    test::Key(VK_MENU, false);
    test::PumpFor(100);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(MotionDialogWatch::seen);
    EXPECT_FALSE(MotionDialogWatch::jogDuring);  // arrow jogging is off while the dialog is open
    EXPECT_TRUE(page_->KeyJogAllowed());
}

TEST_F(ViewPageTest, BasicViewHidesWhenNotConnectedAndRewritesOnlyWhatChanged) {
    // Lengths are in thousandths of an inch: -50 reads -0.050 and 1000 reads 1.000. The quote mark
    // and the trailing spaces belong to the text.
    machine_.facts.head = {1234, -50, 0, 0};
    Open();
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_VIEW_LABEL_X)));
    char16_t inches[32];
    FormatLength(1234, inches, 32);
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_VALUE_X)),
              std::wstring(inches, inches + std::char_traits<char16_t>::length(inches)));
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_VALUE_Y)), L"-0.050\"   ");

    // The cast is unchecked and holds only while the basic mode of this family is a
    // ViewModeNormal.
    auto* basic = static_cast<ViewModeNormal*>(page_->Mode(kViewBasic));
    // Only the growth of this counter is compared, since opening the page has already written
    // values.
    const int before = basic->ValuesWritten();
    machine_.facts.head.y = 1000;
    page_->RefreshMachineStatus();
    EXPECT_EQ(basic->ValuesWritten(), before + 1);  // only Y
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_VALUE_Y)), L"1.000\"   ");
    page_->RefreshMachineStatus();
    EXPECT_EQ(basic->ValuesWritten(), before + 1);

    // On a disconnect the labels are hidden, while the value fields are checked for being emptied.
    machine_.facts.connected = false;
    page_->RefreshMachineStatus();
    for (int id : {IDC_VIEW_LABEL_X, IDC_VIEW_LABEL_Y, IDC_VIEW_LABEL_Z, IDC_VIEW_LABEL_R})
        EXPECT_FALSE(::IsWindowVisible(Item(id)));
    for (int id : {IDC_VIEW_VALUE_X, IDC_VIEW_VALUE_Y, IDC_VIEW_VALUE_Z, IDC_VIEW_VALUE_R})
        EXPECT_EQ(test::WindowText(Item(id)), L"");
}

TEST_F(ViewPageTest, PictureOfAFamily2EngraversMainView) {
    AddJobs(2);
    machine_.facts.head = {4250, 1875, 120, 0};
    machine_.facts.modelCode = 50;  // family 2
    Open(2);
    EXPECT_EQ(::SendMessageW(Item(IDC_VIEW_JOB_LIST), CB_GETCURSEL, 0, 0), 1);  // queue index 0 of two
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_JOB_NUMBER)), L"2 of 2");
    const HWND power = Item(IDC_VIEW_POWER);
    EXPECT_TRUE(::IsWindowVisible(power));
    EXPECT_TRUE(::IsWindowEnabled(power));
    Click(IDC_VIEW_POWER);
    ASSERT_FALSE(machine_.sent.empty());
    EXPECT_EQ(machine_.sent.back().first, static_cast<UINT>(kMsgPowerButton));
    EXPECT_FALSE(::IsWindowEnabled(power));  // until the control panel answers
    page_->UpdateControls();
    // The test's own sheet keeps its standard buttons where they were; the
    // page, which made the sheet fill the work area, lies under them.
    constexpr int kApplyNow = 0x3021;
    for (int id : {IDOK, IDCANCEL, IDHELP, kApplyNow}) ::ShowWindow(::GetDlgItem(sheet_, id), SW_HIDE);
    ::RedrawWindow(sheet_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::PumpFor(300);
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(page_->GetHandle(), picture));
    // The picture is saved for looking at and is not compared with a reference, so a changed
    // appearance does not fail the test.
    EXPECT_TRUE(test::SavePng(picture, L"main-view-family-2.png"));
}

}  // namespace
}  // namespace klv
