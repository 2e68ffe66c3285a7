// The control panel's job run control against the engraver simulator: a
// job from the queue to its completion, the refused starts, pause and
// resume, the estimate and the power button's question. The panel's side
// (timers, JOBCOMPLETE) is pumped here as the event loop would.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/link/tests/win/SimulatedDeviceControl.h"
#include "Control/link/win/EventSets.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/tests/win/LinkTestEngraver.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/tests/win/PanelTestParts.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/sheet/win/EventSounds.h"
#include "Control/panel/win/EngraverLink.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "Control/session/tests/win/SessionProbe.h"
#include "Control/session/win/MachineSession.h"
#include "common/base/win/UniqueHandle.h"
#include "harness/spooler/TestFolder.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

using test::RecordingMessages;

constexpr int32_t kModel = test::kLinkTestModel;
// The early pause is pressed at least this long before the debounce ends,
// so that it still counts as early when it is handled, ms.
constexpr DWORD kSchedulingSlackMs = 500;
// The engraver reports itself too hot with bit 0 of status byte A.
constexpr uint8_t kStatusAOverTemperature = 0x01;

std::wstring Text(uint32_t id) {
    const std::u16string text = LoadLocalizedWString(id);
    return std::wstring(text.begin(), text.end());
}

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// A page the connected engraver takes as it is: its model, flat bed, one head
// (at a resolution of its `stepDpi` motor steps a pixel).
std::vector<uint8_t> PlainJob(uint32_t stepDpi = 2) {
    test::SamplePage page = test::MakeSamplePage(0);
    page.stepDpi = stepDpi;
    page.machineId = kModel;
    page.fixtureType = 0;
    page.dualHead = false;
    page.twinbeam = false;
    page.useZPos = false;
    page.rasterEnhanced = false;
    return test::WriteSampleJob({page});
}

// The task-bar window's part: timers 2, 5 and 13 go to the link.
EngraverLink* timerTarget = nullptr;
LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && timerTarget != nullptr &&
        (wParam == kTimerJobProgress || wParam == kTimerEstimate || wParam == kTimerProcessorDrop)) {
        timerTarget->OnJobTimer(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class JobRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitLanguages(GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TimerWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KlvJobRunTest";
        RegisterClassW(&windowClass);
    }

    void SetUp() override {
        ASSERT_TRUE(test::StartLinkTestEngraver(simulator, L"klvrun"));

        queueHost.UseFolder(queueFolder.Path());
        queueHost.UseRegistryKey(L"Software\\KLV\\JobRunTest");
        queueHost.CountFailuresQuietly();
        queue = std::make_unique<JobQueue>(host);
        for (int i = 0; i < 200 && !queue->IsLoaded(); ++i) Sleep(10);

        // The notifications the panel's loop would wait on.
        jobComplete.Reset(CreateEventW(nullptr, TRUE, FALSE, L"ZRV.JOBCOMPLETE"));
        keyPower.Reset(CreateEventW(nullptr, TRUE, FALSE, L"ZRV.KEYPOWER"));
        ResetEvent(jobComplete.Get());
        ResetEvent(keyPower.Get());

        window = CreateWindowW(L"KlvJobRunTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        link = std::make_unique<EngraverLink>(*queue, messages);
        timerTarget = link.get();
        EngraverLinkHost linkHost;
        linkHost.window = window;
        linkHost.pumpMessages = [] { PumpOnce(); };
        linkHost.readSetting = [](const wchar_t*) { return 0; };
        linkHost.showRefusal = [this](uint32_t id, int32_t state) { refusals.push_back({id, state}); };
        // The sounds are recorded (CI has no sound device); their paths are the defaults.
        linkHost.playSound = [this](int index) { sounds.Play(index); };
        linkHost.viewButtonEnabled = [this](ViewButton b) { return !viewButtons || viewButtons(b); };
        link->Attach(linkHost);
    }

    void TearDown() override {
        link->DisconnectEngraver();
        timerTarget = nullptr;
        link.reset();
        DestroyWindow(window);
        queue.reset();
        // The engraver took every command and move the link sent, its farewell included.
        for (const SimRefusal& r : simulator.Refusals())
            ADD_FAILURE() << "refused " << int(r.command.opcode) << " (length " << int(r.command.length)
                          << "): " << r.reason;
        simulator.Stop();
    }

    static void PumpOnce() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

    // Runs the panel's side (window messages, JOBCOMPLETE) until `done` or `ms` passed.
    bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start > ms) return false;
            const HANDLE complete = jobComplete.Get();
            if (MsgWaitForMultipleObjects(1, &complete, FALSE, 20, QS_ALLINPUT) == WAIT_OBJECT_0) {
                ResetEvent(complete);
                ++completions;
                link->OnJobComplete();
            }
            PumpOnce();
        }
        return true;
    }

    // Connected, the machine thread in its main loop, the doors reported closed.
    void Connect() {
        link->ConnectEngraver();
        ASSERT_NE(link->Session(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return test::LinkReady(*link); }, 60000));
    }

    // A stand-in for the machine thread's job run.
    void FitRunner(std::function<int32_t(SessionProbe&, bool resume)> runner) {
        probe.reset(new SessionProbe(*link->Session()));
        ASSERT_TRUE(link->SyncMachine());
        probe->FitJobRunner([this, runner](bool resume) {
            ++runs;
            return runner(*probe, resume);
        });
        link->ReleaseMachine();
    }

    PrintJob* QueueJob(uint32_t stepDpi = 2) {
        const std::wstring file = spoolFolder.File(L"job.TMP");
        EXPECT_TRUE(WriteBytes(file, PlainJob(stepDpi)));
        EXPECT_TRUE(queue->AddJob(std::u16string(file.begin(), file.end()), 0, false));
        queue->Select(0);
        return queue->GetSelectedJob();
    }

    int32_t InfoFileValue(const wchar_t* key) {
        const std::u16string info = queue->GetInfoFileName(0);
        return static_cast<int32_t>(
            GetPrivateProfileIntW(L"PRINTJOB", key, -1, reinterpret_cast<const wchar_t*>(info.c_str())));
    }

    size_t CountOf(uint8_t opcode) {
        size_t n = 0;
        for (const SimCommand& c : simulator.Commands()) n += c.opcode == opcode;
        return n;
    }

    bool Signalled(const UniqueHandle& event) { return WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0; }

    EngraverSimulator simulator;
    SimulatedDeviceControl device{simulator};
    test::TestFolder spoolFolder{L"jobrun-spool"};
    test::TestFolder queueFolder{L"jobrun-queue"};
    Win32QueueHost queueHost;
    QueueHost host = queueHost.Host();
    std::unique_ptr<JobQueue> queue;
    RecordingMessages messages;
    UniqueHandle jobComplete, keyPower;
    HWND window = nullptr;
    std::unique_ptr<EngraverLink> link;
    std::unique_ptr<SessionProbe> probe;
    std::atomic<int> runs{0};
    int completions = 0;
    std::vector<ShownRefusal> refusals;  // the status texts of refused presses
    // The main view's start and pause buttons, as the sheet would say (none: no sheet).
    std::function<bool(ViewButton)> viewButtons;
    RecordingSoundPlayer soundPlayer;
    // No values under this key: the Windows folder's default sounds, all on.
    EventSounds sounds{soundPlayer, HKEY_CURRENT_USER, L"Software\\KLV\\JobRunTestNoSounds"};

    // The indices of the sounds played so far.
    std::vector<int> SoundsPlayed() const {
        std::vector<int> indices;
        for (const auto& play : soundPlayer.Plays()) indices.push_back(play.index);
        return indices;
    }
};

TEST_F(JobRunTest, AJobRunsFromAnIdleQueueToItsCompletion) {
    Connect();
    QueueJob();
    const size_t movesBefore = simulator.Moves().size();
    link->OnStartKey();
    EXPECT_EQ(queue->GetMode(), kQueueProcessing);
    EXPECT_NE(link->JobRun().Running(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 120000));
    EXPECT_GT(simulator.Moves().size(), movesBefore);  // the engraver ran it
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    EXPECT_EQ(link->JobRun().Running(), nullptr);
    EXPECT_EQ(link->JobRun().Preview(), nullptr);
    EXPECT_GT(InfoFileValue(L"Timer"), 0);
    // The start's sound, then the completion's: tada from the Windows media folder.
    EXPECT_EQ(SoundsPlayed(), (std::vector<int>{2, 0}));
    const auto plays = soundPlayer.Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[1].path.find(L"\\Media\\tada.wav"), std::wstring::npos);
}

// The engraver burns raster lines of one or two motor steps a pixel only. A
// job printed at 200 DPI (five steps a pixel) would complete with its raster
// artwork never burnt: it is refused with a message that names both
// resolutions, and the engraver is sent nothing.
// With a sheet open, the running job's progress reaches it: each drawing
// up to where the machine thread has read its page, further each time, while
// the preview's own reader (the view's display reader) stands at its page
// start with a table that shades the raster levels.
TEST_F(JobRunTest, TheRunningJobsProgressIsDrawnUpToWhereTheMachineHasRead) {
    std::vector<int64_t> drawn;
    std::vector<SheetStep> steps;
    EngraverLinkHost sheetHost = link->Host();
    sheetHost.sheetOpen = [] { return true; };
    sheetHost.sheetStep = [&](SheetStep step) { steps.push_back(step); };
    sheetHost.drawProgress = [&](int64_t position) {
        const PJP* display = *link->DisplayReaderSlot();
        ASSERT_NE(display, nullptr);
        drawn.push_back(position);
        EXPECT_LE(position, static_cast<int64_t>(display->MappedLength()));
    };
    link->Attach(sheetHost);
    Connect();
    QueueJob();
    link->OnStartKey();
    ASSERT_EQ(queue->GetMode(), kQueueProcessing);
    EXPECT_NE(std::find(steps.begin(), steps.end(), SheetStep::kRedrawPreview), steps.end());
    ASSERT_NE(*link->DisplayReaderSlot(), nullptr);
    EXPECT_EQ((*link->DisplayReaderSlot())->CursorOffset(), 0);
    const uint32_t* table = link->DisplayPowerTable();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(std::any_of(table + 1, table + kRasterLevels, [](uint32_t v) { return v != 0; }));
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 120000));
    ASSERT_FALSE(drawn.empty());
    EXPECT_GT(drawn.front(), 0);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    EXPECT_EQ(*link->DisplayReaderSlot(), nullptr);  // gone with the job
}

// An estimate's bar follows how far the machine thread has read the job,
// and shows it whole once the estimate has ended and its time is stored.
TEST_F(JobRunTest, AnEstimatesBarFollowsItsReadingAndEndsWhole) {
    std::vector<int32_t> bar;
    int32_t storedAtEnd = -1;
    PrintJob* job = nullptr;
    EngraverLinkHost sheetHost = link->Host();
    sheetHost.sheetOpen = [] { return true; };
    sheetHost.sheetStep = [](SheetStep) {};
    sheetHost.setEstimate = [&](int32_t perMille) {
        bar.push_back(perMille);
        if (perMille == 1000 && queue->GetMode() == kQueueIdle) storedAtEnd = job->GetEstimatedTime();
    };
    link->Attach(sheetHost);
    Connect();
    job = QueueJob();
    link->StartEstimate();
    ASSERT_TRUE(PumpUntil([&] { return queue->GetMode() == kQueueIdle; }, 60000));
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back(), 1000);
    EXPECT_GT(storedAtEnd, 0);  // the time is there when the bar ends
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    for (int32_t perMille : bar) EXPECT_TRUE(perMille >= 0 && perMille <= 1000) << perMille;
}

TEST_F(JobRunTest, AJobAtAResolutionTheEngraverCannotRasterIsRefused) {
    Connect();
    constexpr uint32_t kStepsFor200Dpi = 5;  // the sample's 1000 steps an inch
    QueueJob(kStepsFor200Dpi);
    const size_t commands = simulator.Commands().size();
    const size_t moves = simulator.Moves().size();
    link->OnStartKey();
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    EXPECT_EQ(link->JobRun().Running(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    std::wstring text = Text(2490);
    for (const wchar_t* dpi : {L"200 DPI", L"1000 DPI", L"500 DPI"}) text.replace(text.find(L"%s"), 2, dpi);
    EXPECT_EQ(messages.shown[0], Text(2491) + L": " + text);
    PumpUntil([] { return false; }, 1000);  // what a start would have sent by now
    // The link's own traffic (status, pushes) goes on; nothing of a job's start does.
    const std::vector<SimCommand> sent = simulator.Commands();
    for (size_t i = commands; i < sent.size(); ++i) {
        const uint8_t op = sent[i].opcode;
        EXPECT_TRUE(op != kCmdStartMoves && op != kCmdStreamMode && op != kCmdStreamModeOne &&
                    op != kCmdBeforePositioning && op != kCmdStopMoveStream && op != kCmdEndMoveStream)
            << "a job's command " << int(op) << " was sent";
    }
    EXPECT_EQ(simulator.Moves().size(), moves);
    EXPECT_EQ(completions, 0);
}

TEST_F(JobRunTest, TheRunTimeCountsUpToTheCompletion) {
    Connect();
    QueueJob();
    // Shorter than a progress period: only the completion can count most of it.
    constexpr DWORD kRunMs = 300;
    FitRunner([](SessionProbe&, bool) {
        Sleep(kRunMs);
        return int32_t(kStateIdle);
    });
    link->OnStartKey();
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 20000));
    EXPECT_GE(InfoFileValue(L"Timer"), static_cast<int32_t>(kRunMs) - 20);
}

TEST_F(JobRunTest, NoStartWhileTheHeadMovesByHand) {
    Connect();
    QueueJob();
    FitRunner([](SessionProbe&, bool) { return int32_t(kStateIdle); });
    probe->SetState(kStateZMove);
    link->OnStartKey();
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    EXPECT_EQ(link->JobRun().Running(), nullptr);
}

// The start and pause keys (front panel, automation, the view's own buttons)
// do only what the main view's start and pause buttons may do: with the error
// box open both are disabled, and neither key reaches the engraver.
TEST_F(JobRunTest, TheStartAndPauseKeysDoOnlyWhatTheMainViewsButtonsMayDo) {
    Connect();
    QueueJob();
    FitRunner([&](SessionProbe& s, bool) {
        s.SetState(kStateJobRunning);
        UniqueHandle stop(OpenEventW(SYNCHRONIZE, FALSE, L"ZRV.STOP"));
        WaitForSingleObject(stop.Get(), 30000);
        s.CommandAndWait(kCmdHalt);
        return int32_t(kStateStopped);
    });
    bool startEnabled = false, pauseEnabled = false;
    viewButtons = [&](ViewButton b) { return b == ViewButton::kStart ? startEnabled : pauseEnabled; };
    link->OnStartKey();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    EXPECT_TRUE(SoundsPlayed().empty());

    startEnabled = true;
    const DWORD started = GetTickCount();
    link->OnStartKey();
    ASSERT_TRUE(PumpUntil([&] { return runs == 1; }, 10000));
    PumpUntil([&] { return GetTickCount() - started > kPauseDebounceMs + 100; }, 5000);
    link->PauseOrResume(0);
    EXPECT_EQ(queue->GetMode(), kQueueProcessing);
    pauseEnabled = true;
    link->PauseOrResume(0);
    EXPECT_EQ(queue->GetMode(), kQueueStopped);
    ASSERT_TRUE(PumpUntil([&] { return probe->State() == kStateStopped; }, 20000));
    queue->SetMode(kQueueIdle);
}

TEST_F(JobRunTest, AnEarlyPauseIsDroppedALaterOnePausesAndTheNextPressResumes) {
    Connect();
    QueueJob();
    std::atomic<bool> halted{false};
    FitRunner([&](SessionProbe& s, bool resume) {
        if (resume) return int32_t(kStateIdle);  // the rest of the job
        s.SetState(kStateJobRunning);
        UniqueHandle stop(OpenEventW(SYNCHRONIZE, FALSE, L"ZRV.STOP"));
        WaitForSingleObject(stop.Get(), 30000);
        halted = s.CommandAndWait(kCmdHalt);
        return int32_t(kStateStopped);
    });
    const DWORD started = GetTickCount();
    link->OnStartKey();
    ASSERT_TRUE(PumpUntil([&] { return runs == 1; }, 10000));
    // Within 2000 ms of the start: dropped. A machine too busy to get here
    // in time cannot tell a dropped pause from a taken one; it skips the check.
    if (GetTickCount() - started < kPauseDebounceMs - kSchedulingSlackMs) {
        link->PauseOrResume(0);
        EXPECT_EQ(queue->GetMode(), kQueueProcessing);
        EXPECT_FALSE(halted.load());
    }
    PumpUntil([&] { return GetTickCount() - started > kPauseDebounceMs + 100; }, 5000);
    const size_t halts = CountOf(kCmdHalt);
    const size_t ends = CountOf(kCmdEndMoveStream);
    link->PauseOrResume(0);
    EXPECT_EQ(queue->GetMode(), kQueueStopped);
    ASSERT_TRUE(PumpUntil([&] { return halted.load() && probe->State() == kStateStopped; }, 20000));
    // STOP reached the engraver (the run's halt need not wait for its reply
    // while STOP is still raised, so the engraver may read it a little later).
    EXPECT_TRUE(simulator.WaitUntil([&](EngraverSimulator&) { return CountOf(kCmdHalt) > halts; }, 5000));
    // A resume is taken once the machine is stopped (state 1) after its move
    // home: pressed once then.
    ASSERT_TRUE(PumpUntil(
        [&] { return CountOf(kCmdEndMoveStream) > ends && probe->State() == kStateStopped; }, 20000));
    PumpUntil([] { return false; }, 800);  // past the paused state's hold
    link->PauseOrResume(0);
    EXPECT_EQ(queue->GetMode(), kQueueProcessing);
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 20000));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    // Start, pause, resume, completion; the dropped pause played nothing.
    EXPECT_EQ(SoundsPlayed(), (std::vector<int>{2, 1, 2, 0}));
}

// A run that answers the panel's hand-shakes until STOP, then keeps the
// head going home (state 3) until the test lets it arrive; it ends stopped.
int32_t RunUntilStoppedAndHome(SessionProbe& s, const std::atomic<bool>& home) {
    s.SetState(kStateJobRunning);
    UniqueHandle stop(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"ZRV.STOP"));
    UniqueHandle exchange(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"ZRV.DATAEXCHANGE"));
    const HANDLE events[] = {stop.Get(), exchange.Get()};
    // The run answers the panel's hand-shakes; after STOP the head goes
    // home (state 3) until the test lets it arrive.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000 && !home;) {
        const DWORD r = WaitForMultipleObjects(2, events, FALSE, 20);
        if (r == WAIT_OBJECT_0) {
            ResetEvent(stop.Get());
            s.SetState(kStateHoming);
        } else if (r == WAIT_OBJECT_0 + 1) {
            ResetEvent(exchange.Get());
            s.OnDataExchange();
        }
    }
    return int32_t(kStateStopped);
}

// A resume pressed while the head still goes home after the stop is refused
// aloud (the status text says why) and the job stays paused; pressed once the
// machine has stopped, it resumes the job.
TEST_F(JobRunTest, AResumeWhileTheHeadGoesHomeIsRefusedAloudAndTheNextOneResumes) {
    Connect();
    QueueJob();
    std::atomic<bool> home{false};
    FitRunner([&](SessionProbe& s, bool resume) {
        if (resume) return int32_t(kStateIdle);  // the rest of the job
        return RunUntilStoppedAndHome(s, home);
    });
    const DWORD started = GetTickCount();
    link->OnStartKey();
    ASSERT_TRUE(PumpUntil([&] { return runs == 1; }, 10000));
    PumpUntil([&] { return GetTickCount() - started > kPauseDebounceMs + 100; }, 5000);
    link->PauseOrResume(0);
    ASSERT_EQ(queue->GetMode(), kQueueStopped);
    ASSERT_TRUE(PumpUntil([&] { return probe->State() == kStateHoming; }, 10000));
    PumpUntil([] { return false; }, 800);  // past the paused state's hold

    link->PauseOrResume(0);
    EXPECT_EQ(queue->GetMode(), kQueueStopped);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].textId, static_cast<uint32_t>(kStrResumeWhileGoingHome));
    EXPECT_EQ(refusals[0].machineState, kStateHoming);

    // Home: the run ends stopped, and the main loop's own move home closes
    // with its second positioning command, after which the machine is stopped.
    const size_t positionings = CountOf(kCmdBeforePositioning);
    home = true;
    ASSERT_TRUE(PumpUntil(
        [&] { return CountOf(kCmdBeforePositioning) >= positionings + 2 && probe->State() == kStateStopped; },
        20000));
    link->PauseOrResume(0);
    EXPECT_EQ(queue->GetMode(), kQueueProcessing);
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 20000));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(refusals.size(), 1u);
}

// A start pressed while the head still goes home after a stop is refused
// aloud (the status text says why), and the queue does not claim a job
// running. Pressed once the machine has stopped, it starts
// the job afresh.
TEST_F(JobRunTest, AStartWhileTheHeadGoesHomeAfterAStopIsRefusedAloudAndTheNextOneStarts) {
    Connect();
    QueueJob();
    std::atomic<bool> home{false};
    FitRunner([&](SessionProbe& s, bool) {
        if (runs > 1) return int32_t(kStateIdle);  // the job started afresh
        return RunUntilStoppedAndHome(s, home);
    });
    const DWORD started = GetTickCount();
    link->OnStartKey();
    ASSERT_TRUE(PumpUntil([&] { return runs == 1; }, 10000));
    PumpUntil([&] { return GetTickCount() - started > kPauseDebounceMs + 100; }, 5000);
    link->PauseOrResume(0);
    ASSERT_EQ(queue->GetMode(), kQueueStopped);
    ASSERT_TRUE(PumpUntil([&] { return probe->State() == kStateHoming; }, 10000));
    PumpUntil([] { return false; }, 800);  // past the paused state's hold

    link->OnStartKey();
    EXPECT_EQ(queue->GetMode(), kQueueStopped);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].textId, static_cast<uint32_t>(kStrStartWhileGoingHome));
    EXPECT_EQ(refusals[0].machineState, kStateHoming);

    // Home: the run ends stopped and the main loop's own move home closes
    // with its second positioning command, after which the machine is stopped.
    const size_t positionings = CountOf(kCmdBeforePositioning);
    home = true;
    ASSERT_TRUE(PumpUntil(
        [&] { return CountOf(kCmdBeforePositioning) >= positionings + 2 && probe->State() == kStateStopped; },
        20000));
    EXPECT_EQ(runs.load(), 1);
    link->OnStartKey();
    EXPECT_EQ(queue->GetMode(), kQueueProcessing);
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 20000));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
}

// A fault that aborts a running job (17, no response) pauses it and drops
// its processors; the run, parked meanwhile for the panel's hand-shakes,
// goes on once let go and must still find its job until it has ended.
TEST_F(JobRunTest, AnAbortingFaultLeavesTheRunItsJobUntilTheRunEnds) {
    Connect();
    QueueJob();
    std::atomic<bool> stopSeen{false}, jobAfterStop{false};
    FitRunner([&](SessionProbe& s, bool) {
        s.SetState(kStateJobRunning);
        UniqueHandle stop(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"ZRV.STOP"));
        UniqueHandle exchange(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"ZRV.DATAEXCHANGE"));
        const HANDLE events[] = {stop.Get(), exchange.Get()};
        // The run answers the panel's hand-shakes as a streaming loop does,
        // and reads its job a while after STOP as it winds down.
        DWORD stoppedAt = 0;
        for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
            const DWORD r = WaitForMultipleObjects(2, events, FALSE, 20);
            if (r == WAIT_OBJECT_0 && !stopSeen) {
                ResetEvent(stop.Get());
                stopSeen = true;
                stoppedAt = GetTickCount();
            } else if (r == WAIT_OBJECT_0 + 1) {
                ResetEvent(exchange.Get());
                s.OnDataExchange();
            }
            if (stopSeen && GetTickCount() - stoppedAt > 1500) break;
        }
        jobAfterStop = s.Job() != nullptr;
        return int32_t(kStateStopped);
    });
    const DWORD started = GetTickCount();
    link->OnStartKey();
    ASSERT_TRUE(PumpUntil([&] { return runs == 1; }, 10000));
    PumpUntil([&] { return GetTickCount() - started > kPauseDebounceMs + 100; }, 5000);
    link->PauseOrResume(17);
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    ASSERT_EQ(messages.shown.size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return runs == 1 && probe->State() == kStateStopped; }, 20000));
    EXPECT_TRUE(stopSeen.load());
    EXPECT_TRUE(jobAfterStop.load());  // not dropped under the run
    EXPECT_EQ(completions, 0);         // an aborted job is not complete
    // Dropped once the run (its move home included) has ended.
    EXPECT_TRUE(PumpUntil([&] { return link->JobRun().Running() == nullptr; }, 30000));
}

// A fault that stops a running job reaches the panel while the machine
// thread moves the head home (state 3), reading the job's processor between
// its waits; the fault aborts the job and drops the processors. The one the
// run reads stays until the run has ended, and goes then.
TEST_F(JobRunTest, AnAbortingFaultDuringTheMoveHomeAfterAStopLeavesTheRunItsJob) {
    Connect();
    QueueJob();
    simulator.SetRealTimeMoves(true);
    const size_t movesBefore = simulator.Moves().size();
    link->OnStartKey();
    ASSERT_EQ(queue->GetMode(), kQueueProcessing);
    MachineSession& session = *link->Session();
    const SessionProbe probe(session);
    ASSERT_TRUE(PumpUntil([&] { return simulator.Moves().size() > movesBefore; }, 60000));
    // The engraver overheats: the run stops and the head goes home.
    simulator.EditStatus([](StatusPacket& s) { s.statusA |= kStatusAOverTemperature; });
    ASSERT_TRUE(PumpUntil([&] { return probe.State() == kStateHoming; }, 30000));
    // The panel's wake-up handler: the machine's fault, which ends the job.
    ASSERT_TRUE(link->SyncMachine());
    const int32_t fault = link->TakePendingFault();
    link->ReleaseMachine();
    EXPECT_EQ(fault, kErrOverTemperature);
    link->PauseOrResume(fault);
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(link->JobRun().Running(), nullptr);  // the move home still reads it
    EXPECT_EQ(link->JobRun().Preview(), nullptr);
    // The run ends after its move home; the processor goes after it.
    ASSERT_TRUE(PumpUntil([&] { return !session.RunsJob(); }, 60000));
    EXPECT_TRUE(PumpUntil([&] { return link->JobRun().Running() == nullptr; }, 5000));
    EXPECT_EQ(probe.State(), kStateStopped);
    EXPECT_EQ(completions, 0);
}

TEST_F(JobRunTest, AnUnreadableJobFileIsToldAndNothingStarts) {
    Connect();
    PrintJob* job = QueueJob();
    FitRunner([](SessionProbe&, bool) { return int32_t(kStateIdle); });
    const std::u16string file = job->GetPrintFile();
    ASSERT_TRUE(DeleteFileW(reinterpret_cast<const wchar_t*>(file.c_str())));
    link->OnStartKey();
    PumpUntil([] { return false; }, 500);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], Text(2271) + L": " + Text(2272));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(queue->GetMode(), kQueueIdle);
    EXPECT_EQ(link->JobRun().Running(), nullptr);
}

TEST_F(JobRunTest, AnEstimateIsStoredAndOneOfZeroKeepsTheStoredEstimate) {
    Connect();
    PrintJob* job = QueueJob();
    link->StartEstimate();
    EXPECT_EQ(queue->GetMode(), kQueueDisplaying);
    ASSERT_TRUE(PumpUntil([&] { return queue->GetMode() == kQueueIdle; }, 60000));
    const int32_t estimate = job->GetEstimatedTime();
    EXPECT_GT(estimate, 0);
    EXPECT_EQ(InfoFileValue(L"EstimatdTime"), estimate);
    EXPECT_EQ(link->JobRun().Estimate(), nullptr);

    // Stopped while it runs, the estimate comes out as 0: the stored one stays.
    job->SetEstimatedTime(1234);
    job->SaveEstimatedTime(queue->GetInfoFileName(0));
    link->StartEstimate();
    SessionProbe session(*link->Session());
    ASSERT_TRUE(PumpUntil([&] { return session.State() == kStateEstimating; }, 10000));
    link->PauseOrResume(0);
    ASSERT_TRUE(PumpUntil([&] { return queue->GetMode() == kQueueIdle; }, 60000));
    EXPECT_EQ(job->GetEstimatedTime(), 1234);
    EXPECT_EQ(InfoFileValue(L"EstimatdTime"), 1234);
}

// A second estimate asked while the first runs: the machine thread goes on
// with the new job's processor, and the first one, dropped meanwhile, is
// not read again.
TEST_F(JobRunTest, ASecondEstimateWhileOneRunsEstimatesTheNewOne) {
    Connect();
    PrintJob* job = QueueJob();
    link->StartEstimate();
    SessionProbe session(*link->Session());
    ASSERT_TRUE(PumpUntil([&] { return session.State() == kStateEstimating; }, 10000));
    const PJP* first = link->JobRun().Estimate();
    ASSERT_NE(first, nullptr);
    // Asked again until the hand-shake takes it (a machine thread busy
    // planning a long record may not park within the hand-shake's wait).
    for (int ask = 0; ask < 10 && link->JobRun().Estimate() == first; ++ask) {
        ASSERT_EQ(session.State(), kStateEstimating);
        link->StartEstimate();
    }
    ASSERT_NE(link->JobRun().Estimate(), first);  // the first one went, while it was estimated
    EXPECT_EQ(queue->GetMode(), kQueueDisplaying);
    ASSERT_TRUE(PumpUntil([&] { return queue->GetMode() == kQueueIdle; }, 60000));
    EXPECT_GT(job->GetEstimatedTime(), 0);
    EXPECT_EQ(link->JobRun().Estimate(), nullptr);
}

TEST_F(JobRunTest, ThePowerButtonAsksBeforeHaltingARunningJob) {
    Connect();
    ASSERT_TRUE(link->SyncMachine());  // a valid status
    link->ReleaseMachine();
    queue->SetMode(kQueueProcessing);
    const size_t powerCommands = CountOf(kCmdActivate) + CountOf(kCmdDeactivate);
    link->OnPowerButton();  // answered no
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], Text(2191) + L": " + Text(2190));
    EXPECT_FALSE(Signalled(keyPower));
    messages.answerYes = true;
    link->OnPowerButton();  // yes: the power key's event, for the loop to halt and power off
    EXPECT_TRUE(Signalled(keyPower));
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(CountOf(kCmdActivate) + CountOf(kCmdDeactivate), powerCommands);  // nothing yet

    queue->SetMode(kQueueIdle);
    link->OnPowerButton();  // nothing runs: no question, at once
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(
        PumpUntil([&] { return CountOf(kCmdActivate) + CountOf(kCmdDeactivate) > powerCommands; }, 5000));
}

}  // namespace
}  // namespace klv
