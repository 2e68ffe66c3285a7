// The control panel's object and window under Wine: every application
// message and its effect with a stand-in machine, the refusals, the power,
// device and session notifications injected through the window procedure,
// the event dispatch, the job arrival through the real job queue, the
// shutdown, the single instance and the version text of program files.
#include <windows.h>
#include <dbt.h>
#include <wtsapi32.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/tests/win/PanelTestParts.h"
#include "Control/panel/sheet/win/ControlPanelSheet.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "common/framework/win/PropPage.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/win/PanelMessageVouchers.h"
#include "Control/panel/win/PanelStartup.h"
#include "Control/panel/win/PanelViewMachine.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "Control/session/SessionState.h"
#include "common/base/Thread.h"
#include "common/base/win/UniqueHandle.h"
#include "common/protocol/JobArrivalProtocol.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

using test::RecordingAcknowledger;
using test::RecordingMessages;
using test::StubMachine;
using test::StubServices;

const LPARAM kTag = protocol::JobSignalTag;

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::vector<uint8_t> SampleJob() { return test::WriteSampleJob({test::MakeSamplePage(0)}); }

// Runs a program to its end, handling the messages it sends meanwhile. The
// program's path is the command line's first word.
DWORD RunPumping(const std::wstring& program, std::wstring arguments) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0xDEAD;
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle thread(process.hThread);
    const DWORD start = GetTickCount();
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (GetTickCount() - start > 30000) {
            TerminateProcess(process.hProcess, 0xDEAD);
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
}

class Panel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitLanguages(GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
    }

    void SetUp() override {
        services_.folder = std::u16string(spoolFolder_.begin(), spoolFolder_.end());
        services_.settings[L"ExhaustAirflow"] = 1;
        services_.settings[L"TravelExhaust"] = 1;
        queueHost_.UseFolder(queueFolder_);
        queueHost_.UseRegistryKey(L"Software\\KLV\\PanelTest");
        queueHost_.CountFailuresQuietly();
        queue_ = std::make_unique<JobQueue>(host_);
        for (int i = 0; i < 200 && !queue_->IsLoaded(); ++i) Sleep(10);
        machine_.snapshot.machineThreadRunning = true;
        machine_.snapshot.limits = {24000, 12000, 2000};
        panel_ = std::make_unique<ControlPanel>(
            PanelParts{queue_.get(), &machine_, &services_, &acknowledger_, &messages_});
        ASSERT_TRUE(panel_->Init(GetModuleHandleW(nullptr), kPanelName));
        machine_.log.clear();
    }

    void TearDown() override {
        panel_.reset();
        queue_.reset();
    }

    std::wstring SpoolFile(unsigned port) const {
        return spoolFolder_ + L"\\KLVPRINTFILE-" + std::to_wstring(port) + L".TMP";
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        return SendMessageW(panel_->Window(), message, wParam, lParam);
    }

    test::TestFolder spoolFolderHolder_{L"panel-spool"};
    test::TestFolder queueFolderHolder_{L"panel-queue"};
    const std::wstring spoolFolder_ = spoolFolderHolder_.Path();
    const std::wstring queueFolder_ = queueFolderHolder_.Path();
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    StubMachine machine_;
    StubServices services_;
    RecordingAcknowledger acknowledger_;
    RecordingMessages messages_;
    std::unique_ptr<ControlPanel> panel_;
};

uint64_t FireW(uint32_t power, uint32_t kHz) { return (static_cast<uint64_t>(kHz) << 16) | power; }
uint64_t FireL(uint32_t ms, uint32_t laser) { return (static_cast<uint64_t>(laser) << 16) | ms; }

// The property sheet from the tray: a click opens it (with the panel's
// status in its strip), its own Close button closes it and the next pass of
// the pump deletes it, and the next click makes a new one. While it is open
// the receive notification lights its light and home Z asks first.
TEST_F(Panel, ATrayClickOpensTheSheetItsCloseButtonEndsItAndTheNextClickMakesANewOne) {
    SharedBrushes brushes;
    EXPECT_EQ(Send(kMsgTrayNotify, 0, WM_LBUTTONDOWN), 1);
    ControlPanelSheet* sheet = panel_->Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->IsOpen());
    EXPECT_TRUE(IsWindowVisible(sheet->Window()));
    const std::u16string status = LoadLocalizedWString(panel_->StatusId());
    EXPECT_EQ(sheet->Strip().Text(), std::wstring(status.begin(), status.end()));

    // The strip's light, once 501 ms have passed since it was made.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 600;) {
        panel_->PumpMessages();
        Sleep(10);
    }
    panel_->Run(kNoteRx);
    EXPECT_TRUE(sheet->Strip().ReceiveLit());

    machine_.log.clear();
    messages_.answerYes = true;
    EXPECT_EQ(SendPanelMessage(panel_->Window(), kMsgHomeZ, 0, 0), 1);
    EXPECT_EQ(machine_.log, "signal:5");

    const HWND close = GetDlgItem(sheet->Page(SheetPage::kView)->GetHandle(), IDCANCEL);
    ASSERT_NE(close, nullptr);
    SendMessageW(close, BM_CLICK, 0, 0);
    // The close is posted to the sheet: the pump's next passes take it and delete the sheet.
    for (int pass = 0; pass < 20 && panel_->Sheet() != nullptr; ++pass) {
        panel_->PumpMessages();
        Sleep(10);
    }
    EXPECT_EQ(panel_->Sheet(), nullptr);

    Send(kMsgTrayNotify, 0, WM_LBUTTONDOWN);
    ASSERT_NE(panel_->Sheet(), nullptr);
    EXPECT_TRUE(panel_->Sheet()->IsOpen());
}

// The signals of the stand-in machine's log, in order.
std::string Signals(const std::string& log) {
    std::string signals;
    for (size_t at = log.find("signal:"); at != std::string::npos; at = log.find("signal:", at + 1)) {
        const size_t end = log.find(' ', at);
        signals += (signals.empty() ? "" : " ") + log.substr(at, end - at);
    }
    return signals;
}

// The sheet a tray click opens shows the main view page with the queue's job
// and gates the arrow keys: a left arrow held through the control panel's
// pump steps, then moves, and its release halts. Closing the sheet takes the
// gate back before the page is deleted, so a key after it reaches no page.
TEST_F(Panel, TheSheetsMainViewShowsTheJobAndItsArrowKeysJogThroughThePump) {
    SharedBrushes brushes;
    ASSERT_TRUE(WriteBytes(SpoolFile(3), SampleJob()));
    ASSERT_EQ(Send(kMsgJobArrived, 3, kTag), 1);
    ASSERT_EQ(queue_->GetCount(), 1u);
    machine_.snapshot.machineReady = true;
    machine_.snapshot.statusValid = true;
    EXPECT_EQ(Send(kMsgTrayNotify, 0, WM_LBUTTONDOWN), 1);
    ControlPanelSheet* sheet = panel_->Sheet();
    ASSERT_NE(sheet, nullptr);
    auto* view = dynamic_cast<ViewPage*>(sheet->Page(SheetPage::kView));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(panel_->CurrentJogGate(), static_cast<const JogGate*>(view));
    const HWND list = view->Control(IDC_VIEW_JOB_LIST);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
    wchar_t item[256] = {};
    SendMessageW(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    const std::u16string& name = queue_->GetJobAt(0)->GetJobName();
    EXPECT_EQ(std::wstring(item), L"1. " + std::wstring(name.begin(), name.end()));
    ASSERT_TRUE(IsWindowEnabled(view->Control(IDC_VIEW_LEFT)));

    const auto pumpFor = [&](DWORD ms) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
            panel_->PumpMessages();
            Sleep(5);
        }
    };
    pumpFor(50);
    machine_.log.clear();
    // The key goes where the keyboard is, as the system's input would.
    const HWND target = GetFocus() != nullptr ? GetFocus() : view->GetHandle();
    PostMessageW(target, WM_KEYDOWN, VK_LEFT, 1);
    pumpFor(600);  // past the jog control's 333 ms repeat: the step became a move
    EXPECT_EQ(Signals(machine_.log), "signal:8 signal:14");
    PostMessageW(target, WM_KEYUP, VK_LEFT, 0xC0000001);
    pumpFor(50);
    EXPECT_EQ(Signals(machine_.log), "signal:8 signal:14 signal:24");

    // A jogging arrow key goes nowhere else: the focus stays on the button
    // that has it (the dialog manager would move it along the page's
    // controls, into the job number field, which ends the keys' jogging).
    const HWND button = view->Control(IDC_VIEW_HOME_Z);
    SetFocus(button);
    ASSERT_EQ(GetFocus(), button);
    machine_.log.clear();
    for (const WPARAM key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
        PostMessageW(button, WM_KEYDOWN, key, 1);
        PostMessageW(button, WM_KEYUP, key, 0xC0000001);
        pumpFor(20);
        EXPECT_EQ(GetFocus(), button) << key;
    }
    EXPECT_TRUE(view->KeyJogAllowed());

    const JogGate* gateAtDeletion = view;
    bool viewDeleted = false;
    sheet->OnPageDeleted([&](KlvPropPage* page) {
        if (page != static_cast<KlvPropPage*>(view)) return;
        viewDeleted = true;
        gateAtDeletion = panel_->CurrentJogGate();
    });
    SendMessageW(view->Control(IDC_VIEW_CLOSE), BM_CLICK, 0, 0);
    for (int pass = 0; pass < 50 && panel_->Sheet() != nullptr; ++pass) pumpFor(10);
    ASSERT_EQ(panel_->Sheet(), nullptr);
    EXPECT_TRUE(viewDeleted);
    EXPECT_EQ(gateAtDeletion, nullptr);
    // Without the page the arrow keys do not jog; the front panel's keys still do.
    machine_.log.clear();
    EXPECT_FALSE(panel_->OnArrowKeyDown(VK_LEFT));
    panel_->Run(5);  // KEYSTEPLEFT
    EXPECT_EQ(Signals(machine_.log), "signal:8 signal:24");
}

// A change of model family makes the sheet again for the new family's pages
// and keeps the page that was shown; a change within the family keeps it.
TEST_F(Panel, AChangeOfModelFamilyMakesTheSheetAgainOnTheSamePage) {
    SharedBrushes brushes;
    machine_.snapshot.modelCode = 12;  // family 1
    Send(kMsgTrayNotify, 0, WM_LBUTTONDOWN);
    ASSERT_NE(panel_->Sheet(), nullptr);
    panel_->Sheet()->SelectPage(2);
    const ControlPanelSheet* first = panel_->Sheet();
    EXPECT_EQ(first->Page(SheetPage::kSystem)->TemplateId(), 908);

    machine_.snapshot.modelCode = 21;  // another code of family 1
    Send(kMsgStatusText, 0, 0);
    EXPECT_EQ(panel_->Sheet(), first);

    machine_.snapshot.modelCode = 50;  // family 2
    Send(kMsgStatusText, 0, 0);
    ControlPanelSheet* again = panel_->Sheet();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsOpen());
    EXPECT_EQ(again->Page(SheetPage::kSystem)->TemplateId(), 917);
    EXPECT_EQ(again->Page(SheetPage::kDiagnostics)->TemplateId(), 918);
    EXPECT_EQ(again->CurrentPageIndex(), 2);

    // The engraver pulled out (no model code): the sheet stays as it is.
    machine_.snapshot.modelCode = 0;
    Send(kMsgStatusText, 0, 0);
    EXPECT_EQ(panel_->Sheet(), again);
    EXPECT_EQ(again->Page(SheetPage::kSystem)->TemplateId(), 917);
}

TEST_F(Panel, EachApplicationMessageHasItsEffect) {
    struct Case {
        const char* name;
        UINT message;
        uint64_t wParam, lParam;
        bool own;  // sent with SendPanelMessage
        bool syncWorks;
        int32_t state;
        bool running;     // queue mode 1
        const char* log;  // what reached the machine
        LRESULT result;
    };
    const Case cases[] = {
        {"home XY", kMsgHomeXY, 0, 0, true, true, 0, false, "signal:4", 1},
        {"home XY without a voucher", kMsgHomeXY, 0, 0, false, true, 0, false, "", 1},
        {"home Z with the sheet closed", kMsgHomeZ, 0, 0, true, true, 0, false, "", 1},
        {"go-to", kMsgGotoXY, 10, 20, true, true, 0, false, "sync goto:10,20 signal:25 release", 1},
        {"go-to, no hand-shake", kMsgGotoXY, 10, 20, true, false, 0, false, "sync", 1},
        {"go-to while a job runs", kMsgGotoXY, 10, 20, true, true, 0, true, "sync release", 1},
        {"go-to while homing", kMsgGotoXY, 10, 20, true, true, 3, false, "sync release", 1},
        {"go-to in alignment", kMsgGotoXY, 10, 20, true, true, 7, false, "sync goto:10,20 signal:25 release",
         1},
        {"go-to beyond the field", kMsgGotoXY, 24001, 20, true, true, 0, false, "sync release", 1},
        {"go-to Z", kMsgGotoZ, 0, static_cast<uint64_t>(-500ll), true, true, 11, false,
         "sync gotoz:-500 signal:26 release", 1},
        {"go-to Z beyond the travel", kMsgGotoZ, 0, 2001, true, true, 0, false, "sync release", 1},
        {"fire", kMsgFireLaser, FireW(30, 10), FireL(1500, 1), true, true, 7, false,
         "sync fire:1500,10,30,1 release signal:34", 1},
        {"fire at frequency 0", kMsgFireLaser, FireW(30, 0), FireL(1500, 1), true, true, 7, false, "", 1},
        {"fire at 200 %", kMsgFireLaser, FireW(2000, 10), FireL(1500, 1), true, true, 7, false, "", 1},
        {"fire without a voucher", kMsgFireLaser, FireW(30, 10), FireL(1500, 1), false, true, 7, false, "",
         1},
        {"pointer on", kMsgPointer, 1, 0, true, true, 7, false, "sync pointer:1 release", 1},
        {"start button", kMsgRunEvent, 24, 0, true, true, 0, false, "start", 1},
        {"start from elsewhere", kMsgRunEvent, 24, 0, false, true, 0, false, "", 1},
        {"estimate", kMsgStartEstimate, 0, 0, true, true, 0, false, "estimate", 1},
        {"power button", kMsgPowerButton, 0, 0, true, true, 0, false, "power-button", 1},
        {"autofocus", kMsgAutofocus, 0, 0, true, true, 0, false, "sync autofocus release", 1},
        {"status redraw", kMsgStatusText, 0, 0, false, true, 0, false, "sync release", 1},
        {"running pens", kMsgRunningPens, 0, 0, false, true, 0, false, "pens", 1},
        // The value the system page set goes with its push.
        {"push lens type", kMsgPush, 3, 0, false, true, 0, false, "value:3,0 push:3", 1},
        {"push units", kMsgPush, 4, 0, false, true, 0, false, "push:4", 1},
        {"push code 7", kMsgPush, 7, 0, false, true, 0, false, "", 1},
        {"exhaust airflow", kMsgExhaustAirflow, 0, 0, false, true, 0, false, "sync option:0,1 release", 1},
        {"automation", kMsgAutomationFunctions, 0, 0, false, true, 0, false, "sync automation release", 1},
        {"travel exhaust", kMsgTravelExhaust, 0, 0, false, true, 0, false, "sync travel:1 release", 1},
        {"go-home off", kMsgDisableGoHome, 0, 0, false, true, 0, false, "sync option:1,0 release", 1},
        {"Z homing off", kMsgDisableZHoming, 0, 0, false, true, 0, false, "sync option:2,0 release", 1},
        {"head position", kMsgReadPosition, 0, 0, false, true, 0, false, "sync position release", 1},
        {"focus", kMsgReadFocus, 0, 0, false, true, 0, false, "sync focus release", 1},
        {"reduced performance", kMsgReducedPerformance, 0, 0, false, true, 0, false,
         "sync option:3,0 release", 1},
        {"always home", kMsgAlwaysHomeXy, 0, 0, false, false, 0, false, "sync", 1},
        {"WM_APP+6 is the default's", kMsgUnused, 0, 0, false, true, 0, false, "", 0},
        {"WM_APP+26 is the default's", kWmApp + 26, 0, 0, false, true, 0, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_.log.clear();
        machine_.syncWorks = c.syncWorks;
        machine_.snapshot.machineState = c.state;
        queue_->SetMode(c.running ? kQueueProcessing : kQueueIdle);
        const WPARAM w = static_cast<WPARAM>(c.wParam);
        const LPARAM l = static_cast<LPARAM>(c.lParam);
        const LRESULT result =
            c.own ? SendPanelMessage(panel_->Window(), c.message, w, l) : Send(c.message, w, l);
        EXPECT_EQ(machine_.log, c.log);
        EXPECT_EQ(result, c.result);
    }
    queue_->SetMode(kQueueIdle);
}

// A go-to the engraver cannot take now (homing, or a job running) is refused
// where the operator reads it, never dropped in silence.
TEST_F(Panel, AGoToTheEngraverCannotTakeIsRefusedInTheStatus) {
    const struct {
        const char* name;
        UINT message;
        int32_t state;
        bool running;
    } cases[] = {
        {"go-to while homing", kMsgGotoXY, kStateHoming, false},
        {"go-to while a job runs", kMsgGotoXY, kStateIdle, true},
        {"go-to Z while homing", kMsgGotoZ, kStateHoming, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine_.syncWorks = true;
        machine_.snapshot.machineState = c.state;
        queue_->SetMode(c.running ? kQueueProcessing : kQueueIdle);
        SendPanelMessage(panel_->Window(), c.message, 10, 20);
        EXPECT_EQ(panel_->StatusId(), static_cast<uint32_t>(kStrMoveWhileBusy));
    }
    queue_->SetMode(kQueueIdle);
}

TEST_F(Panel, AFiringMessageFromAnotherProgramIsRefused) {
    // The signal program sends whatever message it is given; here a valid fire request.
    const std::wstring fire = std::to_wstring(kMsgFireLaser) + L" " + std::to_wstring(FireW(30, 10)) + L" " +
                              std::to_wstring(FireL(1500, 0));
    RunPumping(ProgramFolder() + L"\\zrvsignal.exe", fire);
    const std::wstring start = std::to_wstring(kMsgRunEvent) + L" 24 0";
    RunPumping(ProgramFolder() + L"\\zrvsignal.exe", start);
    EXPECT_EQ(machine_.log, "");
    // A message posted from this very thread carries no voucher either.
    PostMessageW(panel_->Window(), kMsgHomeXY, 0, 0);
    panel_->PumpMessages();
    EXPECT_EQ(machine_.log, "");
}

TEST_F(Panel, PowerDeviceAndSessionNotifications) {
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
    EXPECT_EQ(machine_.log, "disconnect");
    machine_.log.clear();
    Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    Send(WM_POWERBROADCAST, PBT_APMRESUMECRITICAL, 0);
    Send(WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
    EXPECT_EQ(machine_.log, "connect connect");
    machine_.log.clear();
    DEV_BROADCAST_DEVICEINTERFACE_W device{};
    device.dbcc_size = sizeof device;
    device.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    Send(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&device));
    Send(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&device));
    Send(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ(machine_.log, "arrival:5 removal");
    machine_.log.clear();
    Send(WM_TIMER, kTimerConnect, 0);
    Send(WM_TIMER, kTimerJobProgress, 0);
    Send(WM_TIMER, 7, 0);  // the jog control's
    EXPECT_EQ(machine_.log, "timer:12 job-timer:5");
    // A console session that is unlocked changes nothing; one that is locked closes the panel.
    machine_.log.clear();
    Send(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    EXPECT_NE(panel_->Window(), nullptr);
    const HWND window = panel_->Window();
    Send(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    EXPECT_EQ(machine_.log, "disconnect");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(panel_->QuitRequested());
}

// A lock starts the session watcher from "%ProgramFiles%\KLV" with "x"
// (here a stand-in that records how it was started) and closes the panel.
// Before, the watcher's command line was a bare "x", which its start-up took
// for the program's name: the watcher saw an empty line and did not wait.
TEST_F(Panel, ALockStartsTheSessionWatcherWithXAndClosesThePanel) {
    test::TestFolder programFiles(L"panel-watcher-program-files");
    const std::wstring folder = programFiles.File(L"KLV");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\watcher_panel_standin.exe").c_str(),
                          (folder + L"\\ZRVTSR.EXE").c_str(), FALSE));
    wchar_t saved[MAX_PATH] = {};
    GetEnvironmentVariableW(L"ProgramFiles", saved, MAX_PATH);
    SetEnvironmentVariableW(L"ProgramFiles", programFiles.Path().c_str());
    const HWND window = panel_->Window();
    Send(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    SetEnvironmentVariableW(L"ProgramFiles", saved);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(panel_->QuitRequested());
    const std::wstring record = folder + L"\\started.log";
    for (int i = 0; i < 250 && GetFileAttributesW(record.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
    HANDLE file =
        CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    wchar_t text[1024] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - sizeof(wchar_t), &read, nullptr);
    CloseHandle(file);
    const std::wstring started(text);
    EXPECT_EQ(started.substr(0, started.find(L'\n')), folder);
    EXPECT_EQ(started.substr(started.find(L'\n') + 1), L"x");
}

TEST_F(Panel, CloseWhenTheWindowIsGoneOnlyTidiesUp) {
    panel_->Close();
    EXPECT_EQ(machine_.log, "disconnect");
    EXPECT_TRUE(panel_->QuitRequested());
    machine_.log.clear();
    panel_->Close();
    EXPECT_EQ(machine_.log, "");
}

TEST_F(Panel, EventsRunTheirActions) {
    struct Case {
        int32_t index;
        const char* log;
    };
    const Case cases[] = {
        {3, "device-status"},
        {11, "signal:14"},  // move left
        {14, "signal:13"},  // move south
        {15, "signal:20"},  // move Z up
        {23, "signal:24"},  // halt
        {24, "start"},
        {25, "pause:0"},
        {26, ""},
        {27, ""},
        {28, ""},
        {29, "power-key"},
        {30, ""},
        {31, ""},
        {33, "complete"},
        {37, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        machine_.log.clear();
        panel_->Run(c.index);
        EXPECT_EQ(machine_.log, c.log);
    }
    // The start key through WM_APP+14 is the front panel's start key.
    machine_.log.clear();
    SendPanelMessage(panel_->Window(), kMsgRunEvent, 24, 0);
    EXPECT_EQ(machine_.log, "start");
}

TEST_F(Panel, EventsThatShowTexts) {
    panel_->Run(4);
    EXPECT_EQ(panel_->StatusId(), kStrNoResponse);
    machine_.snapshot.tableKind = 2;
    panel_->Run(34);
    machine_.snapshot.tableKind = 1;
    panel_->Run(34);
    panel_->Run(35);
    machine_.log.clear();
    panel_->Run(32);
    EXPECT_EQ(machine_.log, "disconnect");
    ASSERT_EQ(messages_.shown.size(), 4u);
    EXPECT_EQ(messages_.shown[0].find(L"Auto-Focus Error: The material is too tall"), 0u);
    EXPECT_EQ(messages_.shown[1].find(L"Auto-Focus Error: The object is too tall"), 0u);
    EXPECT_EQ(messages_.shown[2].find(L"Auto-Focus Error: Unable to auto-focus"), 0u);
    EXPECT_EQ(messages_.shown[3].find(L"Model Changed: "), 0u);
}

TEST_F(Panel, WakeAfterAnInterruptedRunPausesWithTheFault) {
    machine_.snapshot.machineState = 1;
    machine_.snapshot.statusValid = true;
    queue_->SetMode(kQueueProcessing);
    panel_->Run(0);
    EXPECT_EQ(machine_.log, "sync fault release pause:7");
    queue_->SetMode(kQueueIdle);
    machine_.log.clear();
    machine_.syncWorks = false;
    panel_->Run(0);
    EXPECT_EQ(machine_.log, "sync");
}

TEST_F(Panel, ArrowKeysAreIgnoredWhileAJobRuns) {
    queue_->SetMode(kQueueProcessing);
    EXPECT_FALSE(panel_->OnArrowKeyDown(VK_LEFT));
    queue_->SetMode(kQueueIdle);
}

// The view page as the arrow keys see it.
class OpenView final : public JogGate {
public:
    bool arrowKeys = true;
    bool buttons = true;
    bool ArrowKeysJog() const override { return arrowKeys; }
    bool JogButtonEnabled(JogAxis) const override { return buttons; }
};

TEST_F(Panel, AFrontPanelMoveAfterAKeyboardJogIsHaltedByItsHaltKey) {
    OpenView view;
    panel_->SetJogGate(&view);
    EXPECT_TRUE(panel_->OnArrowKeyDown(VK_LEFT));
    EXPECT_TRUE(panel_->OnArrowKeyUp(VK_LEFT));
    panel_->Run(11);  // KEYMOVELEFT
    panel_->Run(21);  // KEYHALTX
    EXPECT_EQ(machine_.log, "signal:8 signal:24 signal:14 signal:24");
    machine_.log.clear();
    panel_->Run(18);  // KEYMOVENORTHRIGHT
    panel_->Run(22);  // KEYHALTY: X goes on
    panel_->Run(21);  // KEYHALTX
    EXPECT_EQ(machine_.log, "signal:16 signal:23 signal:24");
    // A home move counts as well: the front panel's X halt that follows is sent.
    machine_.log.clear();
    SendPanelMessage(panel_->Window(), kMsgHomeXY, 0, 0);
    panel_->Run(21);  // KEYHALTX
    EXPECT_EQ(machine_.log, "signal:4 signal:24");
    panel_->SetJogGate(nullptr);
}

TEST_F(Panel, FrontPanelKeysOfADisabledJogButtonAreDropped) {
    OpenView view;
    view.buttons = false;
    panel_->SetJogGate(&view);
    panel_->Run(5);   // KEYSTEPLEFT
    panel_->Run(11);  // KEYMOVELEFT
    EXPECT_EQ(machine_.log, "");
    EXPECT_FALSE(panel_->OnArrowKeyDown(VK_LEFT));
    view.buttons = true;
    panel_->Run(5);
    EXPECT_EQ(machine_.log, "signal:8 signal:24");
    panel_->SetJogGate(nullptr);
}

TEST_F(Panel, LosingTheActivationEndsTheArrowKeysJog) {
    OpenView view;
    panel_->SetJogGate(&view);
    EXPECT_TRUE(panel_->OnArrowKeyDown(VK_RIGHT));
    Sleep(500);  // timer 8 turns the step into a move
    MSG msg;
    while (PeekMessageW(&msg, panel_->Window(), WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(machine_.log, "signal:9 signal:15");
    machine_.log.clear();
    Send(WM_ACTIVATEAPP, FALSE, 0);  // another program comes forward: the key-up goes there
    EXPECT_EQ(machine_.log, "signal:24");
    machine_.log.clear();
    EXPECT_FALSE(panel_->OnArrowKeyUp(VK_RIGHT));  // a late key-up signals nothing more
    EXPECT_EQ(machine_.log, "");
    // With the page's text field holding the keyboard the keys do not jog.
    view.arrowKeys = false;
    EXPECT_FALSE(panel_->OnArrowKeyDown(VK_RIGHT));
    panel_->SetJogGate(nullptr);
}

TEST_F(Panel, AnotherProgramsWindowComingForwardEndsTheArrowKeysJog) {
    OpenView view;
    panel_->SetJogGate(&view);
    // A window of this thread holds the keyboard, as the sheet does.
    const HWND own = CreateWindowExW(0, L"STATIC", L"own", WS_POPUP | WS_VISIBLE, 10, 10, 100, 50, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(own, nullptr);
    SetForegroundWindow(own);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(panel_->OnArrowKeyDown(VK_LEFT));
    machine_.log.clear();
    // Another thread's window comes forward while the key is held.
    volatile LONG done = 0;
    Thread other([&done] {
        const HWND window = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 200, 10, 100, 50,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(window);
        MSG m;
        while (InterlockedCompareExchange(&done, 0, 0) == 0) {
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            Sleep(10);
        }
        DestroyWindow(window);
    });
    const DWORD start = GetTickCount();
    while (machine_.log.find("signal:24") == std::string::npos && GetTickCount() - start < 5000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    InterlockedExchange(&done, 1);
    other.Join();
    EXPECT_EQ(machine_.log.substr(0, 9), "signal:24");
    EXPECT_FALSE(panel_->OnArrowKeyUp(VK_LEFT));
    DestroyWindow(own);
    panel_->SetJogGate(nullptr);
}

TEST_F(Panel, TheViewPagesMessagesCarryTheProgramsVoucher) {
    messages_.errorBox = true;
    PanelViewMachine view(machine_, panel_->Window(), &messages_);
    machine_.snapshot.machineReady = true;
    machine_.snapshot.machineState = 3;
    machine_.snapshot.position = {1234, -50, 7, 0};
    const ViewMachineFacts facts = view.Facts();
    EXPECT_TRUE(facts.connected);
    EXPECT_TRUE(facts.errorBox);
    EXPECT_EQ(facts.machineState, 3);
    EXPECT_EQ(facts.head.x, 1234);
    EXPECT_EQ(facts.head.y, -50);
    machine_.log.clear();
    view.SendToPanel(kMsgHomeXY, 0, 0);  // taken: sent by the program's own page
    Send(kMsgHomeXY, 0, 0);              // refused: no voucher
    EXPECT_EQ(machine_.log, "signal:4");
}

TEST_F(Panel, StatusTextFollowsTheMachine) {
    machine_.snapshot.machineState = 0;
    machine_.snapshot.status.alarmFlags = kAlarmFrontDoor;
    Send(kMsgStatusText, 0, 0);
    EXPECT_EQ(panel_->StatusId(), kStrFrontDoor);
    Send(kMsgStatusText, kStrReceiving, 0);
    EXPECT_EQ(panel_->StatusId(), kStrReceiving);
    // An interrupted job counts as paused while the queue holds it stopped.
    machine_.snapshot.status.alarmFlags = 0;
    machine_.snapshot.machineState = 1;
    queue_->SetMode(kQueueStopped);
    panel_->UpdateStatusText();
    EXPECT_EQ(panel_->StatusId(), kStrPaused);
    queue_->SetMode(kQueueIdle);
    panel_->UpdateStatusText();
    EXPECT_EQ(panel_->StatusId(), kStrJobAborted);
    machine_.snapshot.machineThreadRunning = false;
    panel_->UpdateStatusText();
    EXPECT_EQ(panel_->StatusId(), kStrDisconnected);
}

// A start refused while the head goes home after an aborted job (the queue
// idle) keeps its text through the status refreshes until the machine has
// stopped; a refused resume keeps its text only while the job stays paused.
TEST_F(Panel, ARefusedPressStandsWhileTheMachineAndTheQueueStayAsRefused) {
    machine_.snapshot.machineState = kStateHoming;
    queue_->SetMode(kQueueIdle);
    panel_->ShowRefusal(kStrStartWhileGoingHome, kStateHoming);
    panel_->UpdateStatusText();
    EXPECT_EQ(panel_->StatusId(), static_cast<uint32_t>(kStrStartWhileGoingHome));
    machine_.snapshot.machineState = kStateStopped;
    panel_->UpdateStatusText();
    EXPECT_EQ(panel_->StatusId(), kStrJobAborted);

    machine_.snapshot.machineState = kStateHoming;
    queue_->SetMode(kQueueStopped);
    panel_->ShowRefusal(kStrResumeWhileGoingHome, kStateHoming);
    queue_->SetMode(kQueueIdle);  // the job was aborted meanwhile
    panel_->UpdateStatusText();
    EXPECT_EQ(panel_->StatusId(), kStrHoming);
}

TEST_F(Panel, AJobArrivingOnPort3IsQueuedAcknowledgedAndSelected) {
    ASSERT_TRUE(WriteBytes(SpoolFile(3), SampleJob()));
    EXPECT_EQ(Send(kMsgJobArrived, 3, kTag), 1);
    EXPECT_EQ(queue_->GetCount(), 1u);
    EXPECT_FALSE(Exists(SpoolFile(3)));
    EXPECT_EQ(acknowledger_.ports, std::vector<unsigned>{3});
    EXPECT_EQ(queue_->GetSelectedIndex(), 0u);
    EXPECT_EQ(panel_->StatusId(), kStrReceived);
    EXPECT_EQ(machine_.log, "signal:30");  // the front panel's menu is refreshed
    EXPECT_TRUE(messages_.shown.empty());

    // A second message for the same port finds nothing: answered, nothing added.
    Send(kMsgJobArrived, 3, kTag);
    EXPECT_EQ(queue_->GetCount(), 1u);
    EXPECT_EQ(acknowledger_.ports, (std::vector<unsigned>{3, 3}));
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(Panel, AWrongTagOrPortChangesNothing) {
    ASSERT_TRUE(WriteBytes(SpoolFile(3), SampleJob()));
    Send(kMsgJobArrived, 3, kTag + 1);
    Send(kMsgJobArrived, 5, kTag);
    Send(kMsgJobArrived, 0, kTag);
    EXPECT_EQ(queue_->GetCount(), 0u);
    EXPECT_TRUE(Exists(SpoolFile(3)));
    EXPECT_TRUE(acknowledger_.ports.empty());
}

TEST_F(Panel, TheOlderGenerationsTagTakesItsOwnFile) {
    ASSERT_TRUE(WriteBytes(spoolFolder_ + L"\\NRQ.TMP", SampleJob()));
    Send(kMsgJobArrived, 2, protocol::OlderJobSignalTag);
    EXPECT_EQ(queue_->GetCount(), 1u);
    EXPECT_EQ(acknowledger_.ports, std::vector<unsigned>{2});
}

TEST_F(Panel, AJobTheQueueCannotReadIsKeptTheUserToldAndThePortNotAnswered) {
    // An empty job: the job processor finds no page in it.
    ASSERT_TRUE(WriteBytes(SpoolFile(3), {}));
    Send(kMsgJobArrived, 3, kTag);
    EXPECT_EQ(queue_->GetCount(), 0u);
    EXPECT_TRUE(acknowledger_.ports.empty());
    EXPECT_TRUE(Exists(SpoolFile(3)));  // the monitor leaves the job in the printer's queue
    const std::wstring kept = spoolFolder_ + L"\\NOTQUEUED-KLVPRINTFILE-3-1.TMP";
    EXPECT_TRUE(Exists(kept));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].find(L"Print Job Not Received: "), 0u);
    EXPECT_NE(messages_.shown[0].find(kept), std::wstring::npos);
    EXPECT_NE(panel_->StatusId(), kStrReceiving);

    // The next refusal keeps a second copy beside the first.
    Send(kMsgJobArrived, 3, kTag);
    EXPECT_TRUE(Exists(spoolFolder_ + L"\\NOTQUEUED-KLVPRINTFILE-3-2.TMP"));
}

TEST_F(Panel, AnArrivalIsAnsweredWhenTheSharedFolderCannotBeRead) {
    services_.folderReadable = false;
    Send(kMsgJobArrived, 4, kTag);
    EXPECT_EQ(acknowledger_.ports, std::vector<unsigned>{4});
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_NE(messages_.shown[0].find(L"Print the job again"), std::wstring::npos);
}

TEST_F(Panel, TheNextJobWrittenDuringTheAcknowledgementIsLeftForItsOwnArrival) {
    // The monitor starts the port's next job as soon as it is answered.
    acknowledger_.during = [&](unsigned port) { WriteBytes(SpoolFile(port), SampleJob()); };
    ASSERT_TRUE(WriteBytes(SpoolFile(3), SampleJob()));
    Send(kMsgJobArrived, 3, kTag);
    EXPECT_EQ(queue_->GetCount(), 1u);
    EXPECT_EQ(acknowledger_.ports, std::vector<unsigned>{3});
    EXPECT_TRUE(Exists(SpoolFile(3)));
    EXPECT_TRUE(messages_.shown.empty());
    // Its own arrival takes it.
    acknowledger_.during = nullptr;
    Send(kMsgJobArrived, 3, kTag);
    EXPECT_EQ(queue_->GetCount(), 2u);
}

TEST_F(Panel, WhileTheSelectedJobRunsANewArrivalKeepsTheSelection) {
    ASSERT_TRUE(WriteBytes(SpoolFile(1), SampleJob()));
    Send(kMsgJobArrived, 1, kTag);
    ASSERT_EQ(queue_->GetCount(), 1u);
    queue_->SetActiveJob(0);
    ASSERT_TRUE(queue_->IsProcessing());
    ASSERT_TRUE(queue_->SelectionIsActive());
    ASSERT_TRUE(WriteBytes(SpoolFile(2), SampleJob()));
    Send(kMsgJobArrived, 2, kTag);
    EXPECT_EQ(queue_->GetCount(), 2u);
    EXPECT_TRUE(queue_->SelectionIsActive());
    EXPECT_EQ(queue_->GetSelectedIndex(), 1u);
    queue_->SetMode(kQueueIdle);
}

TEST_F(Panel, AnArrivalFromTheSignalProgramIsTaken) {
    ASSERT_TRUE(WriteBytes(SpoolFile(3), SampleJob()));
    const std::wstring line = std::to_wstring(kMsgJobArrived) + L" 3 " + std::to_wstring(kTag);
    RunPumping(ProgramFolder() + L"\\zrvsignal.exe", line);
    EXPECT_EQ(queue_->GetCount(), 1u);
    EXPECT_EQ(acknowledger_.ports, std::vector<unsigned>{3});
}

TEST_F(Panel, ASecondControlPanelHandsItsClickToTheFirstAndEnds) {
    // The panel under test holds the window; the program finds the mutex taken.
    UniqueHandle mutex;
    ASSERT_FALSE(CheckSingleInstance(kPanelName, mutex));
    const DWORD code = RunPumping(ProgramFolder() + L"\\zrvcontrol.exe", L"");
    EXPECT_EQ(code, static_cast<DWORD>(-1));
}

LRESULT CALLBACK RecordClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgTrayNotify) SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(SingleInstance, TheSecondFindsTheFirstAndPostsATrayClick) {
    const std::wstring name = L"KLV-PANEL-TEST-" + std::to_wstring(GetCurrentProcessId());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordClick;
    windowClass.lpszClassName = name.c_str();
    ASSERT_TRUE(RegisterClassW(&windowClass));
    HWND first = CreateWindowW(name.c_str(), L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    UniqueHandle firstMutex, secondMutex;
    EXPECT_FALSE(CheckSingleInstance(name.c_str(), firstMutex));
    EXPECT_TRUE(CheckSingleInstance(name.c_str(), secondMutex));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(GetWindowLongPtrW(first, GWLP_USERDATA), WM_LBUTTONDOWN);
    DestroyWindow(first);
    UnregisterClassW(name.c_str(), nullptr);
}

LRESULT CALLBACK RecordClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 1);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(OlderPanel, IsClosedOnlyWhenItsVersionIsBelow2_16_20) {
    struct Case {
        const wchar_t* fixture;  // its product version read as the control panel reads it
        bool closed;
    };
    const Case cases[] = {
        {L"0_2_16_19", true},   // 2.16.19
        {L"0_2_9_0", true},     // 2.9.0: older, though "2.9.0" sorts after "2.16.20" as text
        {L"0_2_16_20", false},  // 2.16.20
        {L"0_2_17_0", false},   // 2.17.0
        {L"0_3_16_5", false},   // 3.16.5
    };
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordClose;
    windowClass.lpszClassName = kOlderPanelClass;
    ASSERT_TRUE(RegisterClassW(&windowClass));
    test::TestFolder programFiles(L"panel-program-files");
    CreateDirectoryW(programFiles.File(L"KLV").c_str(), nullptr);
    wchar_t saved[MAX_PATH] = {};
    GetEnvironmentVariableW(L"ProgramFiles", saved, MAX_PATH);
    SetEnvironmentVariableW(L"ProgramFiles", programFiles.Path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.fixture)));
        const std::wstring fixture = ProgramFolder() + L"\\panel_version_" + c.fixture + L".exe";
        ASSERT_TRUE(CopyFileW(fixture.c_str(), (programFiles.Path() + kOlderPanelProgram).c_str(), FALSE));
        HWND older = CreateWindowW(kOlderPanelClass, L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        CloseOlderPanel(ProgramPanelServices());
        EXPECT_EQ(GetWindowLongPtrW(older, GWLP_USERDATA) == 1, c.closed);
        DestroyWindow(older);
    }
    // Without the older panel's program file it is left alone.
    DeleteFileW((programFiles.Path() + kOlderPanelProgram).c_str());
    HWND older = CreateWindowW(kOlderPanelClass, L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    CloseOlderPanel(ProgramPanelServices());
    EXPECT_EQ(GetWindowLongPtrW(older, GWLP_USERDATA), 0);
    DestroyWindow(older);
    SetEnvironmentVariableW(L"ProgramFiles", saved);
    UnregisterClassW(kOlderPanelClass, nullptr);
}

TEST(VersionText, OfProgramFiles) {
    const std::wstring folder = ProgramFolder();
    EXPECT_EQ(GetFileVersionText((folder + L"\\panel_version_1_2_3_4.exe").c_str()), L"2.3.4.1");
    EXPECT_EQ(GetFileVersionText((folder + L"\\panel_version_0_2_3_4.exe").c_str()), L"2.3.4");
    EXPECT_EQ(GetFileVersionText((folder + L"\\no-such-program.exe").c_str()), L"");
    EXPECT_EQ(GetFileVersionText(L""), L"");
    // The test program carries the control panel's own version resource.
    EXPECT_EQ(GetFileVersionText(), L"3.0.0");
}

}  // namespace
}  // namespace klv
