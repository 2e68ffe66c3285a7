// The control panel end to end on the engraver simulator: the control panel
// object, its engraver link, its sheet and its event loop on a thread of
// their own, wired as zrvcontrol.exe wires them, connected to the simulator
// as a model 12 on a clock of real time. The test presses the real controls
// with real mouse and keyboard input through the system (a held jog button
// is really held) and reads what the engraver did from the simulator:
// the tray click opens the sheet; Start runs the sample job, Pause stops the
// head and shows Resume, Resume goes on, the completion plays sound 0 and the
// read-outs follow the head; each jog button and arrow key held for a second
// steps, moves and halts on release; Home X/Y homes; pulling the engraver
// shows the please-wait screen and leaves the sheet usable. On the System
// page the lens focus's held Z button raises the table and Save stores the
// focus point; the model change behind the service access code tells the
// engraver its new model.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/link/ByteOrder.h"
#include "Control/link/CommandSet.h"
#include "Control/link/DeviceDiscovery.h"
#include "Control/link/tests/win/SimulatedDeviceControl.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/tests/win/LinkTestEngraver.h"
#include "Control/panel/tests/win/PanelTestParts.h"
#include "Control/panel/view/LengthFormat.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/win/EngraverLink.h"
#include "Control/panel/win/PanelStartup.h"
#include "Control/panel/sheet/PageFamilies.h"
#include "Control/panel/system/win/ServiceCodeStore.h"
#include "Control/panel/system/win/SystemIds.h"
#include "common/framework/win/PropPage.h"
#include "Control/queue/JobQueue.h"
#include "Control/session/DisplayStatus.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/base/win/UniqueHandle.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/TestFolder.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

using test::RecordingAcknowledger;
using test::RecordingMessages;
using test::StubServices;

constexpr int32_t kModel = test::kLinkTestModel;  // model 12: a 24 x 12 inch field
// Position counts a mil, and where the head and the home switches stand.
constexpr int32_t kCountsPerMil = 8;
constexpr int32_t kFieldWidthMils = 24000, kFieldHeightMils = 12000;
constexpr int32_t kHomeX = kFieldWidthMils * kCountsPerMil;  // the right end, where the head parks
constexpr int32_t kMiddleX = 12000 * kCountsPerMil, kMiddleY = 6000 * kCountsPerMil;
// The sample page's run is short: the engraver runs it in real time, so
// that a pause has a moving head to stop.
constexpr uint32_t kSampleStepDpi = 2;

// Time limits, ms.
constexpr DWORD kConnectMs = 60000;
constexpr DWORD kStepMs = 15000;            // a press shows on the engraver or the page
constexpr DWORD kCompleteMs = 120000;       // the job runs to its end
constexpr DWORD kPauseDebounceMs = 2000;    // the panel drops a pause this soon after a start
constexpr DWORD kPreviewProgressMs = 5000;  // the preview draws the sent part further (a busy machine's time)
constexpr DWORD kHoldMs = 1000;             // a jog button or an arrow key held
constexpr DWORD kSettleMs = 400;            // the head stands this long after a release
constexpr DWORD kHaltMs = 1500;             // a release's halt reaches the engraver (a busy machine's time)
constexpr DWORD kPollMs = 20;
// A step's packets: its own, filler packets up to ten and the closing one.
constexpr size_t kStepPackets = 11;
constexpr UINT kRunOnPanelThread = WM_APP + 100;

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring Length(int32_t counts) {
    char16_t text[40] = {};
    FormatLength(counts / kCountsPerMil, text, 40);
    return std::wstring(text, text + std::char_traits<char16_t>::length(text));
}

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(kPollMs);
    }
    return true;
}

// Real input through the system's input queue.
void MoveMouseTo(HWND control) {
    RECT r = {};
    GetWindowRect(control, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Sleep(50);
}

void MouseButton(bool down) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

void Click(HWND control) {
    MoveMouseTo(control);
    MouseButton(true);
    Sleep(80);
    MouseButton(false);
    Sleep(80);
}

void Key(WORD key, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | KEYEVENTF_EXTENDEDKEY;
    SendInput(1, &input, sizeof input);
}

// The system's word that the engraver went (see the link's test).
struct EngraverRemoval {
    DEV_BROADCAST_DEVICEINTERFACE_W head{};
    wchar_t room[96] = {};
    EngraverRemoval() {
        static const GUID kUsbDeviceInterface = {
            0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
        head.dbcc_size = sizeof *this;
        head.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        head.dbcc_classguid = kUsbDeviceInterface;
        const std::wstring vendor(reinterpret_cast<const wchar_t*>(UsbVendorId()));
        const std::wstring path = L"\\\\?\\USB#Vid_" + vendor + L"&Pid_00a5#1#{a5dcbf10}";
        wcsncpy(head.dbcc_name, path.c_str(), path.size() + 1);
    }
};

// A page of the model the simulator plays, its flat bed, one head.
std::vector<uint8_t> SampleJob() {
    test::SamplePage page = test::MakeSamplePage(0);
    page.stepDpi = kSampleStepDpi;
    page.machineId = kModel;
    page.fixtureType = 0;
    page.dualHead = false;
    page.twinbeam = false;
    page.useZPos = false;
    page.rasterEnhanced = false;
    return test::WriteSampleJob({page});
}

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The control panel as zrvcontrol.exe runs it, on a thread of its own: the
// test's thread gives the input and reads the windows and the engraver.
class PanelThread {
public:
    PanelThread(JobQueue& queue, RecordingSoundPlayer& sounds) : queue_(queue), sounds_(sounds) {}
    ~PanelThread() { Stop(); }

    bool Start() {
        desktop_ = GetThreadDesktop(GetCurrentThreadId());
        ready_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        thread_.Reset(CreateThread(nullptr, 0, &PanelThread::Main, this, 0, &threadId_));
        if (!thread_ || WaitForSingleObject(ready_.Get(), kStepMs) != WAIT_OBJECT_0) return false;
        return started_;
    }

    // Runs `work` on the panel's thread (between its messages) and waits for it.
    bool OnPanel(const std::function<void()>& work) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(helper_, kRunOnPanelThread, 0, reinterpret_cast<LPARAM>(&work),
                                   SMTO_NORMAL, kStepMs, &result) != 0;
    }

    void Stop() {
        if (!thread_) return;
        OnPanel([this] { panel_->OnExitCommand(); });
        if (WaitForSingleObject(thread_.Get(), kStepMs) != WAIT_OBJECT_0)
            ADD_FAILURE() << "the panel did not end";
        thread_.Reset();
    }

    ControlPanel& Panel() { return *panel_; }
    EngraverLink& Link() { return *link_; }
    StubServices& Services() { return services_; }  // set up before Start
    DWORD ThreadId() const { return threadId_; }
    // What the please-wait screen of a disconnect counted (read on the panel's thread).
    std::vector<std::wstring> Countdowns() {
        std::vector<std::wstring> copy;
        OnPanel([&] { copy = countdowns_; });
        return copy;
    }
    bool ScreenOwnedBySheet() const { return screenOwnedBySheet_; }

private:
    static DWORD WINAPI Main(void* self) {
        static_cast<PanelThread*>(self)->Run();
        return 0;
    }

    static LRESULT CALLBACK HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kRunOnPanelThread) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Every number the please-wait screen shows (its countdown field 1194
    // is written on this thread), and whether the sheet owns the screen.
    static LRESULT CALLBACK CountdownHook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        constexpr int kCountdownId = 1194;
        if (code == HC_ACTION && call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == kCountdownId &&
            hooked_ != nullptr) {
            PanelThread& me = *hooked_;
            me.countdowns_.push_back(reinterpret_cast<const wchar_t*>(call->lParam));
            const HWND screen = GetParent(call->hwnd);
            me.screenOwnedBySheet_ =
                me.panel_->SheetOpen() && GetWindow(screen, GW_OWNER) == me.panel_->Sheet()->Window();
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    void Run() {
        SetThreadDesktop(desktop_);  // Wine starts a thread on the default desktop
        SharedBrushes brushes;
        WNDCLASSW helperClass = {};
        helperClass.lpfnWndProc = HelperProc;
        helperClass.hInstance = GetModuleHandleW(nullptr);
        helperClass.lpszClassName = L"KlvPanelEndToEnd";
        RegisterClassW(&helperClass);
        helper_ = CreateWindowW(L"KlvPanelEndToEnd", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        link_ = std::make_unique<EngraverLink>(queue_, messages_);
        PanelParts parts{&queue_, link_.get(), &services_, &acknowledger_, &messages_};
        parts.sounds = &sounds_;
        panel_ = std::make_unique<ControlPanel>(parts);
        started_ = helper_ != nullptr && panel_->Init(GetModuleHandleW(nullptr), kPanelName);
        if (started_) {
            // The link's host as the program fills it.
            EngraverLinkHost host;
            host.window = panel_->Window();
            host.pumpMessages = [this] { panel_->PumpMessages(); };
            host.showStatus = [this](uint32_t id) { panel_->SetStatusText(id); };
            host.readSetting = [this](const wchar_t* key) { return services_.ReadSetting(key, 0); };
            host.updateStatusText = [this] { panel_->UpdateStatusText(); };
            host.showRefusal = [this](uint32_t id, int32_t state) { panel_->ShowRefusal(id, state); };
            panel_->FillLinkHost(host);
            link_->Attach(host);
            link_->ConnectEngraver();
        }
        hooked_ = this;
        const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountdownHook, nullptr, GetCurrentThreadId());
        SetEvent(ready_.Get());
        if (started_) panel_->EventLoop();
        if (hook != nullptr) UnhookWindowsHookEx(hook);
        hooked_ = nullptr;
        link_->DisconnectEngraver();
        panel_.reset();
        link_.reset();
        DestroyWindow(helper_);
    }

    JobQueue& queue_;
    RecordingSoundPlayer& sounds_;
    StubServices services_;
    RecordingAcknowledger acknowledger_;
    RecordingMessages messages_;
    std::unique_ptr<EngraverLink> link_;
    std::unique_ptr<ControlPanel> panel_;
    HWND helper_ = nullptr;
    HDESK desktop_ = nullptr;
    UniqueHandle ready_, thread_;
    DWORD threadId_ = 0;
    bool started_ = false;
    std::vector<std::wstring> countdowns_;
    bool screenOwnedBySheet_ = false;
    static inline PanelThread* hooked_ = nullptr;
};

class PanelEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitLanguages(GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
        SetFrameworkBuild(ControlPanelBuild(GetModuleHandleW(nullptr), &CurrentLanguageStrings()));
    }

    void SetUp() override {
        ASSERT_TRUE(test::StartLinkTestEngraver(simulator_, L"klvpanel"));
        simulator_.SetHomePosition(kHomeX, 0);
        simulator_.SetHeadPosition(kMiddleX, kMiddleY, 0, 0);
        simulator_.SetMoveTiming(MoveTiming::kRealTime);
        queueHost_.UseFolder(queueFolder_.Path());
        queueHost_.UseRegistryKey(L"Software\\KLV\\PanelEndToEnd");
        queueHost_.CountFailuresQuietly();
        queue_ = std::make_unique<JobQueue>(host_);
        for (int i = 0; i < 200 && !queue_->IsLoaded(); ++i) Sleep(10);
        const std::wstring file = spoolFolder_.File(L"sample.TMP");
        ASSERT_TRUE(WriteBytes(file, SampleJob()));
        ASSERT_TRUE(queue_->AddJob(std::u16string(file.begin(), file.end()), 0, false));
        queue_->Select(0);
        panel_ = std::make_unique<PanelThread>(*queue_, sounds_);
        BeforeThePanelStarts();
        ASSERT_TRUE(panel_->Start());
    }
    virtual void BeforeThePanelStarts() {}

    void TearDown() override {
        panel_.reset();
        queue_.reset();
        for (const SimRefusal& r : simulator_.Refusals())
            ADD_FAILURE() << "refused " << int(r.command.opcode) << " (length " << int(r.command.length)
                          << "): " << r.reason;
        simulator_.Stop();
    }

    void Head(int32_t (&counts)[4]) { simulator_.HeadPosition(counts); }
    size_t CountOf(uint8_t opcode) {
        size_t n = 0;
        for (const SimCommand& c : simulator_.Commands()) n += c.opcode == opcode;
        return n;
    }
    HWND Control(int id) const { return GetDlgItem(viewPage_, id); }
    bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
    int32_t QueueMode() {
        int32_t mode = -1;
        panel_->OnPanel([&] { mode = queue_->GetMode(); });
        return mode;
    }
    ViewPage& View() { return *static_cast<ViewPage*>(panel_->Panel().Sheet()->Page(SheetPage::kView)); }
    // A view mode chosen in the view-mode list, as a pick with the mouse does.
    void ChooseViewMode(int item) {
        const HWND list = Control(IDC_VIEW_MODE_LIST);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        SendMessageW(viewPage_, WM_COMMAND, MAKEWPARAM(IDC_VIEW_MODE_LIST, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    // Where the preview's reader of the running job stands in its page
    // (bytes): only the preview's progress drawing moves it. -1 without one.
    int64_t PreviewReaderAt() {
        int64_t at = -1;
        panel_->OnPanel([&] {
            PJP* const* slot = panel_->Link().DisplayReaderSlot();
            if (slot != nullptr && *slot != nullptr) at = (*slot)->CursorOffset();
        });
        return at;
    }
    // The read-outs show where the engraver's head stands.
    bool ReadoutsFollowTheHead() {
        return WaitFor(
            [&] {
                int32_t at[4] = {};
                Head(at);
                return Text(Control(IDC_VIEW_VALUE_X)) == Length(at[0]) &&
                       Text(Control(IDC_VIEW_VALUE_Y)) == Length(at[1]);
            },
            kStepMs);
    }

    // A jog (a held button or key) for a second: the head steps at once, the
    // continuous move follows (its packets reach the engraver, which runs
    // them once enough are queued), and the release halts it: the engraver
    // gets the halt and the head comes to stand.
    // `buttonReady` says when the held button may be pressed (the view's
    // buttons enabled, without one).
    void ExpectJog(const char* what, int axis, int sign, const std::function<void(bool)>& hold,
                   const std::function<bool()>& buttonReady = {}) {
        SCOPED_TRACE(what);
        int32_t before[4] = {}, stepped[4] = {}, still[4] = {};
        // The machine idle: the engraver drops a step that comes while the
        // last jog still winds down (the machine state is 4 until it has).
        ASSERT_TRUE(WaitFor(
            [&] {
                int32_t state = -1;
                panel_->OnPanel([&] { state = panel_->Link().Snapshot().machineState; });
                return state == kStateIdle && (buttonReady ? buttonReady() : Enabled(IDC_VIEW_UP));
            },
            kStepMs));
        Head(before);
        const size_t commandsBefore = simulator_.Commands().size();
        const int failuresBefore = FailureCount();
        const size_t halts = CountOf(kCmdHalt);
        const size_t run = simulator_.Moves().size();
        const auto stepSeen = [&] {
            Head(stepped);
            return stepped[axis] != before[axis];
        };
        const auto movesSince = [&] { return simulator_.QueuedMoves() + simulator_.Moves().size() - run; };
        hold(true);
        const DWORD pressed = GetTickCount();
        bool steps = false;
        // Held a second, and on a busy machine until the continuous move has
        // begun: the jog starts only once the step is done.
        while (GetTickCount() - pressed < kHoldMs ||
               (movesSince() <= kStepPackets && GetTickCount() - pressed < kStepMs)) {
            steps = steps || stepSeen();
            Sleep(kPollMs);
        }
        const size_t moved = movesSince();
        hold(false);
        const DWORD released = GetTickCount();
        EXPECT_TRUE(WaitFor([&] { return CountOf(kCmdHalt) > halts; }, kStepMs)) << "no halt";
        EXPECT_LT(GetTickCount() - released, kHaltMs) << "the halt came late";
        // A busy machine's engraver may take the step only after the release.
        steps = steps || WaitFor(stepSeen, kStepMs);
        int32_t last[4] = {};
        Head(last);
        EXPECT_TRUE(WaitFor(
            [&] {
                Sleep(kSettleMs / 2);
                Head(still);
                const bool stands = still[axis] == last[axis];
                last[axis] = still[axis];
                return stands && simulator_.QueuedMoves() == 0;
            },
            kStepMs))
            << "it did not come to stand: at " << still[axis] << " from " << before[axis] << ", "
            << simulator_.QueuedMoves() << " moves queued";
        EXPECT_TRUE(steps) << "no step";
        EXPECT_GT(sign * (stepped[axis] - before[axis]), 0) << "a step the wrong way";
        EXPECT_GE(sign * (still[axis] - before[axis]), 1);
        EXPECT_GT(moved, kStepPackets) << "no continuous move followed the step";
        for (int other = 0; other < 4; ++other) {
            if (other == axis) continue;
            EXPECT_EQ(still[other], before[other]) << "axis " << other;
        }
        if (FailureCount() > failuresBefore) {
            std::string refusals;
            for (const SimRefusal& r : simulator_.Refusals()) refusals += r.reason + "; ";
            ADD_FAILURE() << "the engraver got, from the press on: " << OpcodesSince(commandsBefore)
                          << "; ran " << simulator_.Moves().size() - run << " moves, "
                          << simulator_.QueuedMoves() << " queued; refused: " << refusals;
        }
    }
    // What the panel shows and knows, for a failure's message.
    std::string PanelState() {
        int32_t state = -1;
        bool disabled = false;
        panel_->OnPanel([&] {
            state = panel_->Link().Snapshot().machineState;
            disabled = panel_->Link().SheetDisabled();
        });
        const HWND box = FindWindowW(L"#32770", nullptr);
        wchar_t boxText[128] = {};
        if (box != nullptr) GetWindowTextW(box, boxText, 128);
        std::string out = "machine state " + std::to_string(state) + ", queue mode " +
                          std::to_string(QueueMode()) + ", pause button " +
                          (Enabled(IDC_VIEW_PAUSE) ? "enabled" : "disabled") +
                          (disabled ? ", sheet disabled" : "") + ", top dialog ";
        for (const wchar_t* c = boxText; *c != 0; ++c) out += static_cast<char>(*c < 128 ? *c : '?');
        return out;
    }
    std::string HeadText() {
        int32_t at[4] = {};
        Head(at);
        return "head at " + std::to_string(at[0] / kCountsPerMil) + ", " +
               std::to_string(at[1] / kCountsPerMil) + " mils";
    }
    static int FailureCount() {
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed();
        return failed;
    }
    // The commands the engraver took from `first` on, for a failure's message.
    std::string OpcodesSince(size_t first) {
        const std::vector<SimCommand> commands = simulator_.Commands();
        std::string list;
        for (size_t i = first; i < commands.size(); ++i) {
            if (commands[i].opcode == kCmdFrontPanelRecord) continue;
            list += std::to_string(commands[i].opcode) + " ";
        }
        return list;
    }

    EngraverSimulator simulator_;
    SimulatedDeviceControl device_{simulator_};
    test::TestFolder spoolFolder_{L"panel-e2e-spool"};
    test::TestFolder queueFolder_{L"panel-e2e-queue"};
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    RecordingSoundPlayer sounds_;
    std::unique_ptr<PanelThread> panel_;
    HWND sheet_ = nullptr;
    HWND viewPage_ = nullptr;
};

TEST_F(PanelEndToEnd, TheSheetDrivesTheEngraverFromTheTrayClickToThePulledDevice) {
    // The tray click, as the shell sends it.
    PostMessageW(panel_->Panel().Window(), kMsgTrayNotify, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitFor(
        [&] {
            panel_->OnPanel([&] {
                if (!panel_->Panel().SheetOpen()) return;
                sheet_ = panel_->Panel().Sheet()->Window();
                viewPage_ = panel_->Panel().Sheet()->Page(SheetPage::kView)->GetHandle();
                SetForegroundWindow(sheet_);
            });
            return sheet_ != nullptr && IsWindowVisible(sheet_);
        },
        kStepMs));
    // Connected and idle: the view enables its start button.
    ASSERT_TRUE(WaitFor([&] { return Enabled(IDC_VIEW_START); }, kConnectMs));
    ASSERT_TRUE(ReadoutsFollowTheHead());

    // Start: the engraver runs the sample job.
    const size_t movesAtStart = simulator_.Moves().size();
    Click(Control(IDC_VIEW_START));
    ASSERT_TRUE(WaitFor([&] { return simulator_.Moves().size() > movesAtStart; }, kStepMs))
        << "the job did not start: " << PanelState() << "; the engraver got " << OpcodesSince(0);
    const DWORD started = GetTickCount();
    EXPECT_EQ(QueueMode(), kQueueProcessing);
    EXPECT_FALSE(Enabled(IDC_VIEW_START));
    EXPECT_FALSE(Enabled(IDC_VIEW_LEFT));
    // The preview draws the part of the job already sent, further as it runs
    // (the sample's raster lines are of a pen of no power: only its outline
    // shows, once it is sent).
    int64_t drawnEarly = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            drawnEarly = PreviewReaderAt();
            return drawnEarly > 0;
        },
        kPreviewProgressMs))
        << "the running job's preview draws nothing";

    // Pause, once the panel takes it: the head stops, the button says Resume.
    WaitFor([&] { return GetTickCount() - started > kPauseDebounceMs + 200; }, kStepMs);
    ASSERT_TRUE(Enabled(IDC_VIEW_PAUSE));
    const size_t halts = CountOf(kCmdHalt);
    Click(Control(IDC_VIEW_PAUSE));
    ASSERT_TRUE(WaitFor([&] { return CountOf(kCmdHalt) > halts; }, kStepMs)) << "the head was not halted";
    EXPECT_EQ(QueueMode(), kQueueStopped);
    EXPECT_TRUE(WaitFor([&] { return Text(Control(IDC_VIEW_PAUSE)) == L"Resume"; }, kStepMs));
    // Resume, once the head is home and the machine stopped: the job goes on.
    ASSERT_TRUE(WaitFor(
        [&] {
            int32_t state = -1;
            panel_->OnPanel([&] { state = panel_->Link().Snapshot().machineState; });
            return state == kStateStopped && simulator_.QueuedMoves() == 0 && Enabled(IDC_VIEW_PAUSE);
        },
        kCompleteMs));
    const size_t movesPaused = simulator_.Moves().size();
    Sleep(300);
    EXPECT_EQ(simulator_.Moves().size(), movesPaused) << "the paused head moved";
    Click(Control(IDC_VIEW_PAUSE));
    ASSERT_TRUE(WaitFor([&] { return QueueMode() == kQueueProcessing; }, kStepMs))
        << "no resume: " << PanelState();
    EXPECT_TRUE(WaitFor([&] { return simulator_.Moves().size() > movesPaused; }, kStepMs));
    EXPECT_TRUE(WaitFor([&] { return Text(Control(IDC_VIEW_PAUSE)) == L"Pause"; }, kStepMs));

    // The completion: its sound, an idle queue, the read-outs where the head
    // stands. On its way the preview has drawn further than before the pause
    // (a busy machine may take long over one of the job's records).
    int64_t drawnFurthest = drawnEarly;
    ASSERT_TRUE(WaitFor(
        [&] {
            drawnFurthest = std::max(drawnFurthest, PreviewReaderAt());
            return QueueMode() == kQueueIdle && Enabled(IDC_VIEW_START);
        },
        kCompleteMs));
    EXPECT_GT(drawnFurthest, drawnEarly) << "the running job's preview does not go further";
    std::vector<int> played;
    for (const auto& play : sounds_.Plays()) played.push_back(play.index);
    EXPECT_EQ(played, (std::vector<int>{2, 1, 2, 0}));  // start, pause, resume, completion
    EXPECT_TRUE(ReadoutsFollowTheHead());

    // The jog buttons, each held for a second; then the arrow keys.
    simulator_.SetHeadPosition(kMiddleX, kMiddleY, 0, 0);
    const struct {
        const char* what;
        int id;
        int axis, sign;
    } buttons[] = {
        {"X left", IDC_VIEW_LEFT, 0, -1}, {"X right", IDC_VIEW_RIGHT, 0, 1},
        {"Y up", IDC_VIEW_UP, 1, -1},     {"Y down", IDC_VIEW_DOWN, 1, 1},
        {"Z up", IDC_VIEW_Z_UP, 2, 1},    {"Z down", IDC_VIEW_Z_DOWN, 2, -1},
    };
    for (const auto& b : buttons) {
        MoveMouseTo(Control(b.id));
        ExpectJog(b.what, b.axis, b.sign, [](bool down) { MouseButton(down); });
    }
    EXPECT_TRUE(ReadoutsFollowTheHead());
    MoveMouseTo(Control(IDC_VIEW_PREVIEW));  // away from the buttons
    panel_->OnPanel([&] { SetForegroundWindow(sheet_); });
    const struct {
        const char* what;
        WORD key;
        int axis, sign;
    } keys[] = {{"left arrow", VK_LEFT, 0, -1},
                {"right arrow", VK_RIGHT, 0, 1},
                {"up arrow", VK_UP, 1, -1},
                {"down arrow", VK_DOWN, 1, 1}};
    for (const auto& k : keys) ExpectJog(k.what, k.axis, k.sign, [&](bool down) { Key(k.key, down); });
    EXPECT_TRUE(ReadoutsFollowTheHead());

    // Home X/Y: the head goes to its home switches.
    Click(Control(IDC_VIEW_HOME_XY));
    EXPECT_TRUE(WaitFor(
        [&] {
            int32_t at[4] = {};
            Head(at);
            return at[0] == kHomeX && at[1] == 0;
        },
        kStepMs));
    EXPECT_TRUE(ReadoutsFollowTheHead());

    // Focus View: a click in the preview sends the head to the clicked point,
    // once the move home has ended (a go-to while it runs is refused).
    ASSERT_TRUE(WaitFor(
        [&] {
            int32_t state = -1;
            panel_->OnPanel([&] { state = panel_->Link().Snapshot().machineState; });
            return state == kStateIdle;
        },
        kStepMs))
        << PanelState();
    ChooseViewMode(kViewFocus);
    POINT click = {};
    panel_->OnPanel([&] {
        const JobRect plot = View().Preview().PlotRect();
        click = {plot.left + (plot.right - plot.left) / 3, plot.top + (plot.bottom - plot.top) / 2};
    });
    ClientToScreen(Control(IDC_VIEW_PREVIEW), &click);
    SetCursorPos(click.x, click.y);
    Sleep(50);
    MouseButton(true);
    Sleep(80);
    MouseButton(false);
    ViewPoint target = {};
    panel_->OnPanel([&] { target = static_cast<ViewModeFocus*>(View().Mode(kViewFocus))->Target(); });
    // The point clicked, a third across the field and half down it.
    EXPECT_NEAR(target.x, kFieldWidthMils / 3, kFieldWidthMils / 100);
    EXPECT_NEAR(target.y, kFieldHeightMils / 2, kFieldHeightMils / 100);
    EXPECT_TRUE(WaitFor(
        [&] {
            int32_t at[4] = {};
            Head(at);
            return at[0] == target.x * kCountsPerMil && at[1] == target.y * kCountsPerMil;
        },
        kStepMs))
        << "the head did not go to the clicked point: " << HeadText() << ", " << PanelState()
        << "; the engraver got " << OpcodesSince(0);
    ChooseViewMode(kViewBasic);

    // The engraver pulled out: the please-wait screen counts over the sheet,
    // and the sheet stays open and usable.
    static EngraverRemoval removal;
    // Sent, as the system sends it (a notice with its record cannot be posted).
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(panel_->Panel().Window(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                        reinterpret_cast<LPARAM>(&removal.head), SMTO_NORMAL, kStepMs, &answer);
    bool connected = true;
    ASSERT_TRUE(WaitFor(
        [&] {
            panel_->OnPanel([&] { connected = panel_->Link().Session() != nullptr; });
            return !connected;
        },
        kStepMs));
    const std::vector<std::wstring> countdowns = panel_->Countdowns();
    ASSERT_FALSE(countdowns.empty()) << "no please-wait screen";
    EXPECT_EQ(countdowns.front(), L"3");
    EXPECT_TRUE(panel_->ScreenOwnedBySheet());
    EXPECT_TRUE(IsWindow(sheet_));
    EXPECT_TRUE(IsWindowEnabled(sheet_));
    EXPECT_TRUE(WaitFor([&] { return !Enabled(IDC_VIEW_START) && !Enabled(IDC_VIEW_LEFT); }, kStepMs));
    // Usable: its tab buttons switch pages.
    const HWND diagnosticsTab = GetDlgItem(sheet_, 1002);
    Click(diagnosticsTab);
    EXPECT_TRUE(WaitFor(
        [&] {
            return reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0)) != viewPage_;
        },
        kStepMs));
    Click(GetDlgItem(sheet_, 1000));
    EXPECT_TRUE(WaitFor(
        [&] {
            return reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0)) == viewPage_;
        },
        kStepMs));
}

// The automation port end to end: an engraver with the port, its inputs 0,
// 1 and 2 configured to start (after a second), pause and resume the job.
// The engraver lowers each input (active low) as a machine on the line
// would; the queued sample job starts a second later, pauses and resumes,
// and each end of the run drives the outputs: the pause ends the run as
// aborted (output 2 active, output 1 inactive), the completion as completed
// (output 1 active, output 2 inactive).
class AutomationEndToEnd : public PanelEndToEnd {
protected:
    static constexpr uint16_t kAutomationPortBit = 1u << 9;
    static constexpr DWORD kStartDelayMs = 1000;  // the start input's delay
    // Time a busy machine may add to the delay before the first move, ms.
    static constexpr DWORD kStartLateMs = 10000;

    void BeforeThePanelStarts() override {
        uint8_t word[2] = {};
        PutLe16(word, kPresenceLaser1 | kAutomationPortBit);
        simulator_.EditConnectReport([&](ConnectReport& r) { memcpy(r.statusWord, word, 2); });
        simulator_.EditStatus([&](StatusPacket& p) {
            memcpy(p.statusWord, word, 2);
            p.autoInputs = kInputsIdle;
        });
        // "action type delay-ms [text]": start after a second, pause, resume.
        panel_->Services().automation = {
            {u"Input0", u"1 0 1000 []"}, {u"Input1", u"2 0 0 []"}, {u"Input2", u"3 0 0 []"}};
    }

    // Input n pulled low for a moment, then let go.
    void PulseInput(int n) {
        simulator_.EditStatus(
            [&](StatusPacket& p) { p.autoInputs = static_cast<uint8_t>(kInputsIdle & ~(1u << n)); });
        Sleep(kInputHeldMs);
        simulator_.EditStatus([](StatusPacket& p) { p.autoInputs = kInputsIdle; });
    }
    // The output commands (156..159) the engraver took from `first` on.
    std::vector<uint8_t> OutputsSince(size_t first) {
        const std::vector<SimCommand> commands = simulator_.Commands();
        std::vector<uint8_t> outputs;
        for (size_t i = first; i < commands.size(); ++i)
            if (commands[i].opcode >= kOutput1Active && commands[i].opcode <= kOutput2Inactive)
                outputs.push_back(commands[i].opcode);
        return outputs;
    }
    // The System page of the connected engraver, its status strip live
    // (system-page-connected.png beside the test program); then the view again.
    void SaveSystemPagePicture() {
        constexpr DWORD kRefreshMs = 1500;  // the sheet's status refresh has run
        panel_->OnPanel([&] { panel_->Panel().Sheet()->SelectPage(static_cast<int>(SheetPage::kSystem)); });
        WaitFor([] { return false; }, kRefreshMs);
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring picture = program;
        picture = picture.substr(0, picture.find_last_of(L'\\') + 1) + L"system-page-connected.png";
        test::WindowPicture shot;
        EXPECT_TRUE(test::TakeWindowPicture(sheet_, shot) && test::SavePng(shot, picture.c_str()));
        panel_->OnPanel([&] { panel_->Panel().Sheet()->SelectPage(static_cast<int>(SheetPage::kView)); });
    }
    static constexpr uint8_t kInputsIdle = 0xFF;  // active low: nothing pressed
    static constexpr DWORD kInputHeldMs = 600;    // longer than two status polls
    static constexpr uint8_t kOutput1Active = 156, kOutput1Inactive = 157, kOutput2Active = 158,
                             kOutput2Inactive = 159;
};

TEST_F(AutomationEndToEnd, TheInputsStartPauseAndResumeTheJobAndItsEndsDriveTheOutputs) {
    // The sheet open (its status poll carries the input bits), connected and idle.
    PostMessageW(panel_->Panel().Window(), kMsgTrayNotify, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitFor(
        [&] {
            panel_->OnPanel([&] {
                if (!panel_->Panel().SheetOpen()) return;
                sheet_ = panel_->Panel().Sheet()->Window();
                viewPage_ = panel_->Panel().Sheet()->Page(SheetPage::kView)->GetHandle();
            });
            return sheet_ != nullptr && IsWindowVisible(sheet_);
        },
        kStepMs));
    ASSERT_TRUE(WaitFor([&] { return Enabled(IDC_VIEW_START); }, kConnectMs));
    SaveSystemPagePicture();

    // Start: the job begins a second after the input fell, not before.
    const size_t commandsAtStart = simulator_.Commands().size();
    const size_t movesAtStart = simulator_.Moves().size();
    const DWORD fell = GetTickCount();
    PulseInput(0);
    ASSERT_TRUE(
        WaitFor([&] { return simulator_.Moves().size() > movesAtStart; }, kStartDelayMs + kStartLateMs))
        << "the start input started nothing: " << PanelState() << "; the engraver got "
        << OpcodesSince(commandsAtStart);
    const DWORD started = GetTickCount();
    EXPECT_GE(started - fell, kStartDelayMs) << "the job began before the input's delay";
    EXPECT_EQ(QueueMode(), kQueueProcessing);

    // Pause (once the panel takes a pause after a start): the run ends as aborted.
    WaitFor([&] { return GetTickCount() - started > kPauseDebounceMs + 200; }, kStepMs);
    const size_t commandsAtPause = simulator_.Commands().size();
    PulseInput(1);
    ASSERT_TRUE(WaitFor([&] { return QueueMode() == kQueueStopped; }, kStepMs))
        << "no pause: " << PanelState();
    // The run ends as aborted: output 1 inactive, output 2 active. (An
    // input's own reset, RESETAUTOOUTPUTS, waits for the machine thread's
    // main loop: a running or paused job does not take it.)
    EXPECT_TRUE(WaitFor([&] { return OutputsSince(commandsAtPause).size() >= 2; }, kStepMs));
    const std::vector<uint8_t> paused = OutputsSince(commandsAtPause);
    EXPECT_EQ(std::vector<uint8_t>(paused.begin(), paused.begin() + std::min<size_t>(2, paused.size())),
              (std::vector<uint8_t>{kOutput1Inactive, kOutput2Active}))
        << "the engraver got, from the pause on: " << OpcodesSince(commandsAtPause);

    // Resume once the head is home and the machine stopped: the job runs to its end.
    ASSERT_TRUE(WaitFor(
        [&] {
            int32_t state = -1;
            panel_->OnPanel([&] { state = panel_->Link().Snapshot().machineState; });
            return state == kStateStopped && simulator_.QueuedMoves() == 0;
        },
        kCompleteMs));
    const size_t commandsAtResume = simulator_.Commands().size();
    PulseInput(2);
    ASSERT_TRUE(WaitFor([&] { return QueueMode() == kQueueProcessing; }, kStepMs))
        << "no resume: " << PanelState();
    ASSERT_TRUE(WaitFor([&] { return QueueMode() == kQueueIdle; }, kCompleteMs)) << PanelState();
    // The resumed run resets the outputs as it begins (after any reset the
    // inputs asked for), then reports the completion.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<uint8_t> o = OutputsSince(commandsAtResume);
            return o.size() >= 4 && o.back() == kOutput2Inactive && o[o.size() - 2] == kOutput1Active;
        },
        kStepMs))
        << "the engraver got, from the resume on: " << OpcodesSince(commandsAtResume);
    const std::vector<uint8_t> resumed = OutputsSince(commandsAtResume);
    for (size_t i = 0; i + 2 < resumed.size(); i += 2)
        EXPECT_TRUE(resumed[i] == kOutput1Inactive && resumed[i + 1] == kOutput2Inactive)
            << "not a reset before the completion: " << OpcodesSince(commandsAtResume);
}

// A window's class and title as plain text, for a failure's message.
std::string Narrow(HWND window) {
    wchar_t name[64] = {}, title[64] = {};
    GetClassNameW(window, name, 64);
    GetWindowTextW(window, title, 64);
    std::string out;
    for (const wchar_t* c = name; *c != 0; ++c) out += static_cast<char>(*c < 128 ? *c : '?');
    out += ":";
    for (const wchar_t* c = title; *c != 0; ++c) out += static_cast<char>(*c < 128 ? *c : '?');
    return out;
}

// The window search's callback: every visible window of this process
// appended to the std::string in `context`.
BOOL CALLBACK NoteProcessWindow(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window))
        *reinterpret_cast<std::string*>(context) += " [" + Narrow(window) + "]";
    return TRUE;
}

// A visible dialog of this process, not of the calling thread, whose child
// `childId` is visible, other than `except`.
struct DialogSearch {
    int childId;
    HWND except;
    HWND found;
};
BOOL CALLBACK FindDialogWith(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<DialogSearch*>(context);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || thread == GetCurrentThreadId() ||
        std::wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window) || window == search.except ||
        !IsWindowVisible(GetDlgItem(window, search.childId)))
        return TRUE;
    search.found = window;
    return FALSE;
}

// The System page's procedures end to end: the real control panel on an
// engraver with its engraving table, the page's buttons and keys pressed
// with real input.
class SystemProceduresEndToEnd : public PanelEndToEnd {
protected:
    // Status bits of the fitted tables, each clear when its table is fitted.
    static constexpr uint8_t kCuttingTableAbsentA = 0x80, kEngravingTableAbsentC = 0x80,
                             kRotaryAbsentC = 0x08;
    static constexpr uint32_t kCodeIterations = 50;  // the code's cost is not under test here
    // Z up raises the table: its counts grow.
    static constexpr int kZUpSign = 1;
    // The family's model dialog: the radios of model 12 (the engraver's) and
    // of model 21, the one chosen.
    static constexpr int kModel12Radio = 1221, kModel21Radio = 1223;
    static constexpr int32_t kNewModel = 21;
    static constexpr DWORD kDialogSettleMs = 300;  // a dialog just shown has placed and drawn its buttons

    void BeforeThePanelStarts() override {
        simulator_.EditStatus([](StatusPacket& p) {
            p.statusA |= kCuttingTableAbsentA;
            p.statusC = static_cast<uint8_t>((p.statusC & ~kEngravingTableAbsentC) | kRotaryAbsentC);
        });
    }

    // The tray click opens the sheet; connected and idle, its System tab is clicked.
    void OpenSystemPage() {
        PostMessageW(panel_->Panel().Window(), kMsgTrayNotify, 0, WM_LBUTTONDOWN);
        ASSERT_TRUE(WaitFor(
            [&] {
                panel_->OnPanel([&] {
                    if (!panel_->Panel().SheetOpen()) return;
                    sheet_ = panel_->Panel().Sheet()->Window();
                    viewPage_ = panel_->Panel().Sheet()->Page(SheetPage::kView)->GetHandle();
                    SetForegroundWindow(sheet_);
                });
                return sheet_ != nullptr && IsWindowVisible(sheet_);
            },
            kStepMs));
        ASSERT_TRUE(WaitFor([&] { return Enabled(IDC_VIEW_START); }, kConnectMs));
        ClickOn(GetDlgItem(sheet_, kSystemTabId));
        // The page is made when it is first shown.
        ASSERT_TRUE(WaitFor(
            [&] {
                panel_->OnPanel(
                    [&] { systemPage_ = panel_->Panel().Sheet()->Page(SheetPage::kSystem)->GetHandle(); });
                return systemPage_ != nullptr && reinterpret_cast<HWND>(SendMessageW(
                                                     sheet_, PSM_GETCURRENTPAGEHWND, 0, 0)) == systemPage_;
            },
            kStepMs));
    }

    // A visible dialog of this process, not of the test's thread, with the
    // child `childId`, other than `except`; null when none shows within `ms`.
    static HWND DialogWith(int childId, HWND except = nullptr, DWORD ms = kStepMs) {
        DialogSearch search{childId, except, nullptr};
        WaitFor(
            [&] {
                EnumWindows(FindDialogWith, reinterpret_cast<LPARAM>(&search));
                return search.found != nullptr;
            },
            ms);
        if (search.found != nullptr) Sleep(kDialogSettleMs);  // it places its buttons as it shows
        return search.found;
    }

    // The last value the engraver took with `opcode`; false when none came.
    bool LastValueOf(uint8_t opcode, uint32_t& value) {
        const std::vector<SimCommand> commands = simulator_.Commands();
        for (size_t i = commands.size(); i-- > 0;) {
            if (commands[i].opcode != opcode) continue;
            value = commands[i].data.size() >= 4 ? GetLe32(commands[i].data.data()) : commands[i].param1;
            return true;
        }
        return false;
    }

    // The control's window brought to the front, the cursor on the control
    // once nothing covers it there; false when something still does.
    static bool PointAt(HWND control) {
        // Under Wine without a window manager a dialog of a page thread may
        // show beneath the sheet that owns it: raised, as a window manager
        // keeps an owned window above its owner.
        const HWND root = GetAncestor(control, GA_ROOT);
        SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(root);
        return WaitFor(
            [&] {
                GlideTo(control);
                RECT r = {};
                GetWindowRect(control, &r);
                return WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}) == control;
            },
            kStepMs);
    }
    // The mouse moved onto the control as a hand moves it: the windows it
    // leaves see it go (a button that holds the mouse since its click lets go).
    static void GlideTo(HWND control) {
        RECT r = {};
        GetWindowRect(control, &r);
        constexpr int kNormalisedScreen = 65535;  // SendInput's absolute coordinates span the screen so
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv((r.left + r.right) / 2, kNormalisedScreen, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv((r.top + r.bottom) / 2, kNormalisedScreen, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof input);
        Sleep(50);
    }
    // A real click on a control nothing covers.
    static void ClickOn(HWND control) {
        EXPECT_TRUE(PointAt(control)) << "covered: " << Under(control);
        MouseButton(true);
        Sleep(80);
        MouseButton(false);
        Sleep(80);
    }
    // For a failure's message: what lies under the control's middle, the
    // foreground window and every visible window of this process.
    static std::string Under(HWND control) {
        RECT r = {};
        GetWindowRect(control, &r);
        const HWND under = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        std::string out = "under it control " + std::to_string(GetDlgCtrlID(under)) + " of " +
                          Narrow(GetAncestor(under, GA_ROOT)) + ", foreground " +
                          Narrow(GetForegroundWindow()) +
                          (IsWindowEnabled(control) ? "" : ", the control disabled") + "; windows:";
        EnumWindows(NoteProcessWindow, reinterpret_cast<LPARAM>(&out));
        return out;
    }
    // A key typed as a person types it (no extended-key flag).
    static void Type(WORD key, bool down) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &input, sizeof input);
        Sleep(30);
    }
    static void TypeText(const char* keys) {
        for (const char* k = keys; *k != 0; ++k) {
            Type(static_cast<WORD>(*k), true);
            Type(static_cast<WORD>(*k), false);
        }
    }

    HWND systemPage_ = nullptr;
};

// The lens focus: the teach dialog's Z up button held with the mouse for a
// second raises the table on the engraver step by step and then on, and the
// release halts it; Save, confirmed with a click, stores the table's Z as
// the lens's focus point on the engraver.
TEST_F(SystemProceduresEndToEnd, TheLensFocusRaisesTheTableWithItsHeldButtonAndSavesTheFocusPoint) {
    OpenSystemPage();
    // The engraver's status has named its table: the button refuses without one.
    ASSERT_TRUE(
        WaitFor([&] { return panel_->Panel().State().tableKind.load() == kTableEngraving; }, kStepMs));
    ClickOn(GetDlgItem(systemPage_, IDC_LENS_FOCUS));
    const HWND teach = DialogWith(IDC_PF_SAVE);
    ASSERT_NE(teach, nullptr) << "no teach dialog: " << PanelState()
                              << Under(GetDlgItem(systemPage_, IDC_LENS_FOCUS));
    const HWND up = GetDlgItem(teach, IDC_PF_Z_UP);
    ExpectJog(
        "Z up held", 2, kZUpSign,
        [&](bool down) {
            if (down) {
                ASSERT_TRUE(PointAt(up)) << Under(up);
            }
            MouseButton(down);
        },
        [&] { return IsWindowEnabled(up) != FALSE; });

    // Save, and Yes in its question: the focus point is the table's Z.
    int32_t at[4] = {};
    Head(at);
    const size_t before = CountOf(kCmdLensFocusValue);
    ClickOn(GetDlgItem(teach, IDC_PF_SAVE));
    const HWND question = DialogWith(IDOK, teach);
    ASSERT_NE(question, nullptr) << "Save asked nothing";
    ClickOn(GetDlgItem(question, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, kStepMs))
        << "the question stayed: " << Under(GetDlgItem(question, IDOK));
    ASSERT_TRUE(WaitFor([&] { return CountOf(kCmdLensFocusValue) > before; }, kStepMs))
        << "no focus point: the engraver got " << OpcodesSince(0);
    uint32_t focus = 0;
    ASSERT_TRUE(LastValueOf(kCmdLensFocusValue, focus));
    EXPECT_EQ(static_cast<int32_t>(focus), at[2]);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(teach) && IsWindowEnabled(systemPage_) != FALSE; }, kStepMs));
}

// The model change behind the service access code: Shift+F7 pressed as
// keys, the code typed into the password dialog, another model clicked in
// the model dialog and confirmed: the engraver is told the new model code.
TEST_F(SystemProceduresEndToEnd, TheModelChangeBehindTheAccessCodeTellsTheEngraverTheNewModel) {
    ServiceCodeStore store;
    ASSERT_FALSE(store.IsSet()) << "the prefix holds a service access code of its own";
    ASSERT_TRUE(store.Set(u"SVC42", kCodeIterations));
    struct ClearCode {
        ServiceCodeStore& store;
        ~ClearCode() { EXPECT_TRUE(store.Clear() && !store.IsSet()) << "the code stayed"; }
    } clear{store};
    OpenSystemPage();
    SetForegroundWindow(sheet_);
    Type(VK_SHIFT, true);
    Type(VK_F7, true);
    Type(VK_F7, false);
    Type(VK_SHIFT, false);
    const HWND password = DialogWith(IDC_PASSWORD_EDIT);
    ASSERT_NE(password, nullptr) << "Shift+F7 asked for no code: " << PanelState();
    ClickOn(GetDlgItem(password, IDC_PASSWORD_EDIT));
    TypeText("SVC42");  // typed without Shift: lower case opens it too
    Type(VK_RETURN, true);
    Type(VK_RETURN, false);
    const HWND model = DialogWith(kModel21Radio, password);
    ASSERT_NE(model, nullptr) << "the code opened no model dialog";
    EXPECT_EQ(SendDlgItemMessageW(model, kModel12Radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickOn(GetDlgItem(model, kModel21Radio));
    EXPECT_EQ(SendDlgItemMessageW(model, kModel21Radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    const size_t before = CountOf(kCmdSetModelCode);
    ClickOn(GetDlgItem(model, IDOK));
    const HWND question = DialogWith(IDOK, model);
    ASSERT_NE(question, nullptr) << "OK asked nothing";
    ClickOn(GetDlgItem(question, IDOK));
    ASSERT_TRUE(WaitFor([&] { return CountOf(kCmdSetModelCode) > before; }, kStepMs))
        << "no model code: the engraver got " << OpcodesSince(0);
    uint32_t code = 0;
    ASSERT_TRUE(LastValueOf(kCmdSetModelCode, code));
    EXPECT_EQ(code, static_cast<uint32_t>(kNewModel));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(model) && IsWindowEnabled(systemPage_) != FALSE; }, kStepMs));
}

}  // namespace
}  // namespace klv
