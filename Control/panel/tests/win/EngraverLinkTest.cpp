// The control panel's engraver connection against the engraver simulator:
// the hand-shake and what it takes of the machine, the pushes, the options
// stored in the settings file, a go-to Z, and what a disconnect does to a
// running job and to a machine thread that does not end.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <atomic>
#include <cwchar>
#include <map>
#include <memory>
#include <string>

#include "Control/link/ByteOrder.h"
#include "Control/link/CommandSet.h"
#include "Control/link/DeviceDiscovery.h"
#include "Control/link/tests/win/SimulatedDeviceControl.h"
#include "Control/link/win/EventSets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/align/AlignmentModel.h"
#include "Control/panel/win/PanelMessageVouchers.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/Units.h"
#include "Control/jobs/pages/tests/FakeProfile.h"
#include "Control/panel/settings/tests/FakeProfileHost.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/tests/win/LinkTestEngraver.h"
#include "Control/panel/tests/win/PanelTestParts.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"
#include "common/framework/win/PropPage.h"
#include "common/framework/win/SharedBrushes.h"
#include "Control/panel/win/EngraverLink.h"
#include "Control/queue/JobQueue.h"
#include "Control/session/DisplayStatus.h"
#include "Control/session/tests/win/SessionProbe.h"
#include "Control/session/win/MachineSession.h"
#include "common/base/win/UniqueHandle.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "common/framework/win/FrameworkBuild.h"
#include "harness/pictures/WindowPicture.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

class RecordingMessages final : public UserMessages {
public:
    void ShowError(const std::wstring&, const std::wstring&) override { ++errors; }
    void ShowInformation(const std::wstring&, const std::wstring&) override {}
    void ShowErrorNow(const std::wstring&, const std::wstring&) override {}
    void ShowWarning(const std::wstring&, const std::wstring&) override { ++warnings; }
    void AskYesNo(const std::wstring&, const std::wstring&, std::function<void()>) override {}
    bool ErrorBoxShown() const override { return false; }
    int errors = 0;
    int warnings = 0;
};

// The system's word that the engraver went: a device-interface broadcast of
// the USB device class for a path with the engraver's vendor id.
struct EngraverRemoval {
    DEV_BROADCAST_DEVICEINTERFACE_W head{};
    wchar_t room[96] = {};  // the rest of the device path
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
    const DEV_BROADCAST_HDR* Header() const { return reinterpret_cast<const DEV_BROADCAST_HDR*>(&head); }
};

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(10);
    }
    return true;
}

// The settings file "NRQINFO.INI", in memory.
FakeProfileHost& SettingsHost() {
    static FakeProfileHost host;
    return host;
}

class EngraverLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitSettingsFile(SettingsHost(), kControlPanelProductLine); }

    void SetUp() override {
        ASSERT_TRUE(test::StartLinkTestEngraver(simulator, L"klvlink"));
        queue.SetMode(kQueueIdle);
    }
    void TearDown() override {
        link->DisconnectEngraver();
        link.reset();
        queue.SetMode(kQueueIdle);
        // The engraver took every command and move the link sent, its farewell included.
        for (const SimRefusal& r : simulator.Refusals())
            ADD_FAILURE() << "refused " << int(r.command.opcode) << " (length " << int(r.command.length)
                          << "): " << r.reason;
        simulator.Stop();
    }
    // Connected, the machine thread in its main loop, the doors reported closed.
    void Connect() {
        link->ConnectEngraver();
        ASSERT_NE(link->Session(), nullptr);
        ASSERT_TRUE(link->MachineThreadRunning());
        ASSERT_TRUE(WaitFor([&] { return test::LinkReady(*link); }, 60000));
    }
    size_t CountOf(uint8_t opcode) {
        size_t n = 0;
        for (const SimCommand& c : simulator.Commands()) n += c.opcode == opcode;
        return n;
    }
    // Fits a job run that takes `run` on the machine thread and presses START once.
    void StartJob(std::function<int32_t(SessionProbe&)> run) {
        probe.reset(new SessionProbe(*link->Session()));
        ASSERT_TRUE(link->SyncMachine());
        probe->FitJobRunner([this, run](bool) {
            runs++;
            return run(*probe);
        });
        link->ReleaseMachine();
        SignalCommandEvent(kCmdEvStart);
        WaitFor([&] { return runs > 0; }, 25000);
        ASSERT_GT(runs.load(), 0);
    }

    std::u16string StoredSetting(const char16_t* key) {
        return SettingsHost().Text(GetSettingsFilePath(), kSettingsSection, key);
    }
    // The report's status word in both the connect report and the status reports.
    void ReportStatusWord(uint16_t word) {
        simulator.EditConnectReport([&](ConnectReport& r) { PutLe16(r.statusWord, word); });
        simulator.EditStatus([&](StatusPacket& p) { PutLe16(p.statusWord, word); });
    }
    // The window's go-to Z (WM_APP+11): within the machine's Z travel it
    // stores the target and signals GOTOZ; else it moves nothing.
    bool GoToZ(int32_t zMils) {
        if (!link->SyncMachine()) return false;
        const bool inRange =
            GotoZInRange(static_cast<uint64_t>(static_cast<int64_t>(zMils)), link->Snapshot().limits);
        if (inRange) {
            link->SetGotoZ(zMils);
            link->SignalCommand(kCmdEvGotoZ);
        }
        link->ReleaseMachine();
        return inRange;
    }

    // The control panel's automation port quits on input 0 (defined below).
    void RunQuitInput(bool pageApplies);

    EngraverSimulator simulator;
    SimulatedDeviceControl device{simulator};
    JobQueue& queue = JobQueue::Instance();
    RecordingMessages messages;
    std::unique_ptr<EngraverLink> link{new EngraverLink(queue, messages)};
    std::unique_ptr<SessionProbe> probe;
    std::atomic<int> runs{0};
};

TEST_F(EngraverLinkTest, TheHandShakeParksTheMachineThreadUntilItIsHandedBack) {
    Connect();
    ASSERT_TRUE(link->SyncMachine());
    EXPECT_EQ(link->Snapshot().modelCode, 12);
    EXPECT_EQ(link->Snapshot().limits.fieldXMils, 384000 / 16);
    // Held: the machine thread stays parked however long the handler takes.
    Sleep(1500);
    EXPECT_EQ(SessionProbe(*link->Session()).ExchangeFlag(), 2);
    EXPECT_FALSE(link->SyncMachine());  // no nested hand-shake
    link->ReleaseMachine();
    EXPECT_EQ(SessionProbe(*link->Session()).ExchangeFlag(), 0);
}

TEST_F(EngraverLinkTest, AHandShakeTheMachineThreadDoesNotAnswerTouchesNothing) {
    Connect();
    // The machine thread is busy in a job run that answers no exchange.
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    StartJob([&](SessionProbe&) {
        WaitForSingleObject(release.Get(), 30000);
        return int32_t(kStateStopped);
    });
    const DWORD start = GetTickCount();
    EXPECT_FALSE(link->SyncMachine());
    EXPECT_GE(GetTickCount() - start, 1000u);
    EXPECT_EQ(SessionProbe(*link->Session()).ExchangeFlag(), 0);  // nothing held
    SetEvent(release.Get());
    // The late offer is withdrawn by the machine thread itself.
    EXPECT_TRUE(WaitFor([&] { return SessionProbe(*link->Session()).State() == kStateStopped; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return SessionProbe(*link->Session()).ExchangeFlag() == 0; }, 5000));
}

// A request that stopped waiting leaves its signal, and the machine thread
// offers for it later. The next hand-shake must not leave a signal of its own
// behind: the machine thread would offer again for nobody, and with the job
// clock's hand-shakes every 500 ms it would do little else.
TEST_F(EngraverLinkTest, ALeftOverHandShakeRequestDoesNotKeepTheMachineThreadOffering) {
    Connect();
    ASSERT_TRUE(SignalCommandEvent(kCmdEvDataExchange));
    ASSERT_TRUE(WaitFor([&] { return SessionProbe(*link->Session()).ExchangeFlag() == 1; }, 5000));
    ASSERT_TRUE(link->SyncMachine());
    link->ReleaseMachine();
    Sleep(300);  // a new offer would stand for 1000 ms
    EXPECT_EQ(SessionProbe(*link->Session()).ExchangeFlag(), 0);
}

TEST_F(EngraverLinkTest, APushedModelCodeReachesTheEngraver) {
    Connect();
    const size_t before = CountOf(kCmdSetModelCode);
    link->RequestPush(0);        // no window: the push timer is driven by hand
    link->OnConnectionTimer(3);  // the push tick
    EXPECT_TRUE(WaitFor([&] { return CountOf(kCmdSetModelCode) > before; }, 5000));
    const std::vector<SimCommand> sent = simulator.Commands();
    for (size_t i = sent.size(); i-- > 0;) {
        if (sent[i].opcode != kCmdSetModelCode) continue;
        EXPECT_EQ(sent[i].data.empty() ? sent[i].param1 : sent[i].data[0], 12u);
        break;
    }
}

// What the system page sets goes with its push: the model change's new
// code, the tuning and the lens type reach the engraver, and the snapshot
// shows them while they wait.
TEST_F(EngraverLinkTest, TheSystemPagesValuesReachTheEngraverWithTheirPushes) {
    Connect();
    const size_t models = CountOf(kCmdSetModelCode), lenses = CountOf(kCmdSetLensType);
    link->SetPushValue(0, 21);
    link->SetPushValue(1, 5);
    link->SetPushValue(3, 2);
    link->SetManualFocusPushValue(1234, 567);
    EXPECT_EQ(link->Snapshot().modelCode, 21);
    EXPECT_EQ(link->Snapshot().machineTweak, 5);
    EXPECT_EQ(link->Snapshot().lensType, 2);
    for (const uint32_t code : {0u, 1u, 2u, 3u}) link->RequestPush(code);
    for (int tick = 0; tick < 4; ++tick) link->OnConnectionTimer(3);  // the push ticks, by hand
    EXPECT_TRUE(WaitFor(
        [&] { return CountOf(kCmdSetModelCode) > models && CountOf(kCmdSetLensType) > lenses; }, 5000));
    const std::vector<SimCommand> sent = simulator.Commands();
    for (size_t i = sent.size(); i-- > 0;) {
        if (sent[i].opcode != kCmdSetModelCode) continue;
        EXPECT_EQ(sent[i].data.empty() ? sent[i].param1 : sent[i].data[0], 21u);
        break;
    }
    ASSERT_TRUE(link->SyncMachine());
    EXPECT_EQ(link->Session()->Settings().machineTweak, 5);
    EXPECT_EQ(link->Session()->Settings().lensType, 2);
    EXPECT_EQ(link->Session()->Settings().manualFocusX, 1234);
    EXPECT_EQ(link->Session()->Settings().manualFocusY, 567);
    EXPECT_EQ(link->Snapshot().usbSpeed, 1);  // the simulator's descriptor is high speed
    link->ReleaseMachine();
}

// The two-beam deflection the deflection dialog applies: the value handed
// over with push code 9 is the one pushed (before, code 9 pushed the
// engraver's own value again).
TEST_F(EngraverLinkTest, APushedDeflectionReachesTheEngraver) {
    Connect();
    link->SetPushValue(9, -96);
    EXPECT_EQ(link->Snapshot().focusOffset, -96);
    link->RequestPush(9);
    const auto written = [&] {
        for (const SimCommand& c : simulator.Commands())
            if (c.opcode == kCmdWriteParameter && c.param2 == kParamFocusOffset &&
                c.param1 == static_cast<uint32_t>(-96))
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            link->OnConnectionTimer(3);  // the push ticks, by hand, until it is made
            return written();
        },
        5000));
}

// The alignment dialog's burst on the engraver: 1.5 s at 3.0 % and 10 kHz,
// as the dialog packs it and the real control panel takes it, reaches the
// engraver as 15,000 pulses of 100 us (4,800 clock counts) with 3.0 % of
// each on (144 counts).
TEST_F(EngraverLinkTest, TheAlignmentBurstReachesTheEngraverAsItsPulses) {
    SharedBrushes brushes;
    test::StubServices services;
    test::RecordingAcknowledger acknowledger;
    ControlPanel panel({&queue, link.get(), &services, &acknowledger, &messages});
    ASSERT_TRUE(panel.Init(GetModuleHandleW(nullptr), L"LinkTestAlignment"));
    EngraverLinkHost host;
    host.window = panel.Window();
    host.pumpMessages = [&panel] { panel.PumpMessages(); };
    host.showStatus = [&panel](uint32_t id) { panel.SetStatusText(id); };
    host.updateStatusText = [&panel] { panel.UpdateStatusText(); };
    panel.FillLinkHost(host);
    link->Attach(host);
    Connect();
    const size_t before = simulator.Moves().size();
    const align::FiringSettings firing;  // the dialog's defaults: 3.0 %, 1.5 s, 10 kHz, both lasers
    const align::FireRequest request = align::PackFire(firing, align::kLaserBoth);
    SendPanelMessage(panel.Window(), kMsgFireLaser, request.wParam, static_cast<LPARAM>(request.lParam));
    constexpr size_t kPulses = 15000;
    const auto burnt = [&] {
        const std::vector<SimMove> moves = simulator.Moves();
        return moves.size() >= before + kPulses + 1 && moves.back().closing;
    };
    const DWORD start = GetTickCount();
    while (!burnt() && GetTickCount() - start < 20000) {
        panel.PumpMessages();
        Sleep(10);
    }
    ASSERT_TRUE(burnt());
    const std::vector<SimMove> moves = simulator.Moves();
    size_t on = 0;
    for (size_t i = before; i + 1 < moves.size(); ++i) {
        if (!moves[i].laserOn) continue;
        ++on;
        EXPECT_EQ(GetBe16(moves[i].packet.dwell), 4800) << i;
        EXPECT_EQ(GetBe32(moves[i].packet.pulse1), 144u) << i;
    }
    EXPECT_EQ(on, kPulses);
    link->DisconnectEngraver();
    link->Attach(EngraverLinkHost{});
}

// The real control panel on the link: its sheet's Diagnostics page follows
// the engraver's over-temperature bit within one status poll.
TEST_F(EngraverLinkTest, TheDiagnosticsPageFollowsTheEngraversAlarmWithinOneStatusPoll) {
    SharedBrushes brushes;
    test::StubServices services;
    test::RecordingAcknowledger acknowledger;
    ControlPanel panel({&queue, link.get(), &services, &acknowledger, &messages});
    ASSERT_TRUE(panel.Init(GetModuleHandleW(nullptr), L"LinkTestDiagnostics"));
    EngraverLinkHost host;
    host.window = panel.Window();
    host.pumpMessages = [&panel] { panel.PumpMessages(); };
    host.showStatus = [&panel](uint32_t id) { panel.SetStatusText(id); };
    host.updateStatusText = [&panel] { panel.UpdateStatusText(); };
    panel.FillLinkHost(host);
    link->Attach(host);
    // A model of the base family: its sheet has the base Diagnostics page (909).
    simulator.EditConnectReport([](ConnectReport& r) { r.modelCode = 65; });
    Connect();
    panel.LaunchSheet();
    ASSERT_TRUE(panel.SheetOpen());
    panel.Sheet()->SelectPage(2);
    const HWND page = panel.Sheet()->Page(SheetPage::kDiagnostics)->GetHandle();
    const HWND mark = GetDlgItem(page, IDC_DG_TEMP_MARK);
    const auto shown = [&] { return (GetWindowLongPtrW(mark, GWL_STYLE) & WS_VISIBLE) != 0; };
    const auto pumpUntil = [&](const std::function<bool()>& done, DWORD ms) {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < ms) {
            panel.PumpMessages();
            Sleep(10);
        }
        return done();
    };
    // Connected: the firmware row stands; no alarm.
    EXPECT_TRUE(
        pumpUntil([&] { return IsWindowEnabled(GetDlgItem(page, IDC_DG_FIRMWARE_LABEL)) != FALSE; }, 3000))
        << panel.State().connected.load() << " page " << panel.Sheet()->CurrentPageIndex() << " valid "
        << link->Snapshot().statusValid << " running " << link->Snapshot().machineThreadRunning;
    EXPECT_FALSE(shown());
    constexpr uint8_t kOverTemperatureBit = 0x01;  // status byte A, bit 0
    simulator.EditStatus([](StatusPacket& p) { p.statusA |= kOverTemperatureBit; });
    // The poll runs every 200..1332 ms while the sheet is open.
    EXPECT_TRUE(pumpUntil(shown, 1332 + 1000));
    simulator.EditStatus([](StatusPacket& p) { p.statusA &= static_cast<uint8_t>(~kOverTemperatureBit); });
    EXPECT_TRUE(pumpUntil([&] { return !shown(); }, 1332 + 1000));
    panel.DeleteSheet();
    link->DisconnectEngraver();
    link->Attach(EngraverLinkHost{});
}

// The real control panel on the link: a lens radio clicked on its System
// page reaches the engraver through WM_APP+9 and the push.
TEST_F(EngraverLinkTest, TheLensSetOnTheSystemPageReachesTheEngraver) {
    SharedBrushes brushes;
    test::StubServices services;
    test::RecordingAcknowledger acknowledger;
    ControlPanel panel({&queue, link.get(), &services, &acknowledger, &messages});
    ASSERT_TRUE(panel.Init(GetModuleHandleW(nullptr), L"LinkTestSystemPage"));
    EngraverLinkHost host;
    host.window = panel.Window();
    host.pumpMessages = [&panel] { panel.PumpMessages(); };
    host.showStatus = [&panel](uint32_t id) { panel.SetStatusText(id); };
    host.updateStatusText = [&panel] { panel.UpdateStatusText(); };
    panel.FillLinkHost(host);
    link->Attach(host);
    simulator.EditConnectReport([](ConnectReport& r) { r.modelCode = 65; });  // the base System page (907)
    Connect();
    panel.LaunchSheet();
    ASSERT_TRUE(panel.SheetOpen());
    const auto pumpUntil = [&](const std::function<bool()>& done, DWORD ms) {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < ms) {
            panel.PumpMessages();
            Sleep(10);
        }
        return done();
    };
    ASSERT_TRUE(pumpUntil([&] { return panel.State().ready.load(); }, 5000));
    panel.Sheet()->SelectPage(1);
    const HWND page = panel.Sheet()->Page(SheetPage::kSystem)->GetHandle();
    const size_t lenses = CountOf(kCmdSetLensType);
    const int32_t other = panel.State().lensType.load() == 3 ? 2 : 3;
    SendMessageW(GetDlgItem(page, other == 3 ? IDC_LENS_3 : IDC_LENS_2), BM_CLICK, 0, 0);
    EXPECT_EQ(panel.State().lensType.load(), other);
    EXPECT_TRUE(pumpUntil([&] { return CountOf(kCmdSetLensType) > lenses; }, 5000));
    bool held = false;
    ASSERT_TRUE(pumpUntil([&] { return held || (held = link->SyncMachine()); }, 3000));
    EXPECT_EQ(link->Session()->Settings().lensType, other);
    link->ReleaseMachine();
    panel.DeleteSheet();
    link->DisconnectEngraver();
    link->Attach(EngraverLinkHost{});
}

// A position-teach dialog of a page thread (one with a Save button): the
// window search's callback, which keeps the first it finds in `context`.
BOOL CALLBACK FindTeachDialog(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && thread != GetCurrentThreadId() &&
        std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, IDC_PF_SAVE) != nullptr) {
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }
    return TRUE;
}

// The position-teach dialog of a page thread (one with a Save button), if one shows.
HWND TeachDialog() {
    HWND found = nullptr;
    EnumWindows(FindTeachDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A product-line engraver that pauses a job asking for its autofocus height
// (request code 2 in its request byte) gets the System page's teach instead
// of the fault's box; the job stays resumable. Any other code is the fault.
TEST_F(EngraverLinkTest, AnAutofocusTeachRequestRunsTheSystemPagesTeachInsteadOfTheFault) {
    SharedBrushes brushes;
    test::StubServices services;
    test::RecordingAcknowledger acknowledger;
    ControlPanel panel({&queue, link.get(), &services, &acknowledger, &messages});
    ASSERT_TRUE(panel.Init(GetModuleHandleW(nullptr), L"LinkTestTeachRequest"));
    EngraverLinkHost host;
    host.window = panel.Window();
    host.pumpMessages = [&panel] { panel.PumpMessages(); };
    host.showStatus = [&panel](uint32_t id) { panel.SetStatusText(id); };
    host.updateStatusText = [&panel] { panel.UpdateStatusText(); };
    panel.FillLinkHost(host);
    link->Attach(host);
    simulator.EditConnectReport([](ConnectReport& r) { r.modelCode = 65; });  // of the product line
    Connect();
    panel.LaunchSheet();
    ASSERT_TRUE(panel.SheetOpen());
    const auto pumpUntil = [&](const std::function<bool()>& done, DWORD ms) {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < ms) {
            panel.PumpMessages();
            Sleep(10);
        }
        return done();
    };
    ASSERT_TRUE(pumpUntil([&] { return panel.State().ready.load(); }, 5000));
    constexpr int kRequestShift = 3;  // the request byte's code sits in its bits 3 to 7
    const auto request = [&](uint8_t code) {
        simulator.EditStatus(
            [code](StatusPacket& p) { p.requestByte = static_cast<uint8_t>(code << kRequestShift); });
        // The poll runs every 200..1332 ms while the sheet is open.
        return pumpUntil([&] { return DisplayRequestCode(link->Snapshot().status) == code; }, 1332 + 1000);
    };
    constexpr int32_t kNoResponseFault = 17;  // a fault whose box ends the job

    // Another code: the fault as ever.
    ASSERT_TRUE(request(1));
    queue.SetMode(kQueueProcessing);
    link->PauseOrResume(kNoResponseFault);
    EXPECT_EQ(messages.errors, 1);
    EXPECT_EQ(queue.GetMode(), kQueueIdle);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(TeachDialog(), nullptr);

    // Code 2: the teach on the System page, no box, the job paused.
    ASSERT_TRUE(request(kRequestTeachAutofocusHeight));
    queue.SetMode(kQueueProcessing);
    link->PauseOrResume(kNoResponseFault);
    EXPECT_EQ(messages.errors, 1);
    EXPECT_EQ(queue.GetMode(), kQueueStopped);
    HWND teach = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (teach = TeachDialog()) != nullptr; }, 5000));
    EXPECT_EQ(panel.Sheet()->CurrentPageIndex(), static_cast<int>(SheetPage::kSystem));
    // The autofocus height's title (as this program's strings give it).
    wchar_t title[64] = {};
    GetDlgItemTextW(teach, IDC_SYS_HEADER, title, 64);
    EXPECT_EQ(title, PanelText(kAfHeightTitle));
    PostMessageW(teach, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(pumpUntil([&] { return TeachDialog() == nullptr; }, 5000));
    const HWND page = panel.Sheet()->Page(SheetPage::kSystem)->GetHandle();
    EXPECT_TRUE(pumpUntil([&] { return IsWindowEnabled(page) != FALSE; }, 5000));
    request(0);
    queue.SetMode(kQueueIdle);
    panel.DeleteSheet();
    link->DisconnectEngraver();
    link->Attach(EngraverLinkHost{});
}

TEST_F(EngraverLinkTest, FaultTwentyEightKeepsTheJobResumableSeventeenEndsIt) {
    Connect();
    queue.SetMode(kQueueProcessing);
    link->PauseOrResume(28);
    EXPECT_EQ(messages.errors, 1);
    EXPECT_EQ(queue.GetMode(), kQueueStopped);  // paused, resumable
    queue.SetMode(kQueueProcessing);
    link->PauseOrResume(17);
    EXPECT_EQ(messages.errors, 2);
    EXPECT_EQ(queue.GetMode(), kQueueIdle);
    queue.SetMode(kQueueProcessing);
    link->PauseOrResume(0);  // a plain pause: no box
    EXPECT_EQ(messages.errors, 2);
    EXPECT_EQ(queue.GetMode(), kQueueStopped);
}

TEST_F(EngraverLinkTest, StopReachesTheEngraverBeforeTheSessionGoes) {
    Connect();
    std::atomic<bool> haltSent{false};
    StartJob([&](SessionProbe& s) {
        s.SetState(kStateJobRunning);
        UniqueHandle stop(OpenEventW(SYNCHRONIZE, FALSE, L"ZRV.STOP"));
        WaitForSingleObject(stop.Get(), 30000);
        // The job run's answer to STOP: the halt, through the open pipes.
        haltSent = s.CommandAndWait(kCmdHalt);
        return int32_t(kStateStopped);
    });
    queue.SetMode(kQueueProcessing);
    const size_t halts = CountOf(kCmdHalt);
    link->DisconnectEngraver();
    EXPECT_TRUE(haltSent.load());
    EXPECT_TRUE(WaitFor([&] { return CountOf(kCmdHalt) > halts; }, 5000));  // the engraver got it
    EXPECT_EQ(link->Session(), nullptr);
    EXPECT_FALSE(link->HoldsEndingSession());
    EXPECT_EQ(queue.GetMode(), kQueueIdle);
}

// A disconnect shows the please-wait screen, counting the wait down, over
// the window the host names while the machine thread ends; it is gone once
// the disconnect returns.
TEST_F(EngraverLinkTest, ADisconnectShowsThePleaseWaitCountdownWhileTheMachineThreadEnds) {
    Connect();
    StartJob([&](SessionProbe& s) {
        s.SetState(kStateJobRunning);
        Sleep(1500);  // the run ends a while after QUIT
        return int32_t(kStateIdle);
    });
    const HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    std::wstring countdown;
    HWND screen = nullptr;
    EngraverLinkHost host;
    host.screenOwner = [&] { return owner; };
    host.pumpMessages = [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        const HWND shown = GetWindow(owner, GW_ENABLEDPOPUP);
        const HWND found = shown != nullptr ? shown : FindWindowExW(nullptr, nullptr, L"#32770", nullptr);
        wchar_t text[16] = {};
        if (found != nullptr && GetDlgItemTextW(found, 1194, text, 16) > 0 && countdown.empty()) {
            countdown = text;
            screen = found;
        }
    };
    link->Attach(host);
    link->DisconnectEngraver();
    EXPECT_EQ(countdown, L"3");  // no job of the queue ran: three seconds
    EXPECT_NE(screen, nullptr);
    EXPECT_FALSE(IsWindow(screen));
    DestroyWindow(owner);
}

// The hand-shake pumps the control panel's messages while it waits; the
// engraver's removal arrives among them and disconnects there and then,
// deleting the session. The hand-shake must not touch it afterwards (the
// test's heap makes a deleted session unreadable), and the removal is
// carried out, not lost.
TEST_F(EngraverLinkTest, ADeviceRemovalInsideTheHandShakesPumpIsCarriedOutAndEndsTheHandShake) {
    Connect();
    const EngraverRemoval removal;
    int removals = 0;
    EngraverLinkHost host;
    host.pumpMessages = [&] {
        if (removals++ == 0) link->OnDeviceRemoval(removal.Header());
    };
    link->Attach(host);
    // The machine thread may answer before the first pump: hand-shakes are
    // tried until one waits.
    constexpr int kAttempts = 100;
    bool synced = true;
    for (int i = 0; i < kAttempts && removals == 0; ++i) {
        synced = link->SyncMachine();
        if (synced) link->ReleaseMachine();
    }
    EXPECT_FALSE(synced);
    EXPECT_GT(removals, 0);
    EXPECT_EQ(link->Session(), nullptr);
    EXPECT_FALSE(link->MachineThreadRunning());
    EXPECT_FALSE(link->Parked());
    EXPECT_FALSE(link->HoldsEndingSession());
}

TEST_F(EngraverLinkTest, ASessionWhoseThreadDoesNotEndIsNotDeletedUnderIt) {
    Connect();
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> touched{false};
    StartJob([&](SessionProbe& s) {
        // Deaf to STOP and QUIT until released; then it reads its session.
        WaitForSingleObject(release.Get(), 60000);
        touched = s.State() >= 0 && s.Read().identity.modelCode == 12;
        return int32_t(kStateStopped);
    });
    link->DisconnectEngraver();  // 3 s
    EXPECT_EQ(link->Session(), nullptr);
    EXPECT_TRUE(link->HoldsEndingSession());
    link->ConnectEngraver();  // refused while the old thread runs: one session at a time
    EXPECT_EQ(link->Session(), nullptr);
    SetEvent(release.Get());
    EXPECT_TRUE(WaitFor([&] { return touched.load(); }, 10000));
    // The thread quits; the next connect lets its session go and connects anew.
    link->ConnectEngraver();
    EXPECT_FALSE(link->HoldsEndingSession());
    EXPECT_NE(link->Session(), nullptr);
}

TEST_F(EngraverLinkTest, TheOptionsTheEngraverReportsAreStoredForTheSettingsLibrary) {
    for (const char16_t* key : {kPowerTopKey, kPowerBottomKey, kAirAssistKey, kTwinbeamKey})
        SettingsHost().sections[GetSettingsFilePath() + u"|" + kSettingsSection].keys.erase(key);
    link.reset(new EngraverLink(queue, messages));  // reads the settings as they are now
    ReportStatusWord(kPresenceLaser1 | kPresenceLaser2 | kPresenceAirAssist | kPresenceTwinbeam);
    simulator.EditConnectReport([](ConnectReport& r) {
        r.info4 = 60;     // the top laser's power, W
        r.displayO = 40;  // the bottom laser's
    });
    Connect();
    ASSERT_TRUE(link->SyncMachine());
    link->ReleaseMachine();
    EXPECT_EQ(StoredSetting(kPowerTopKey), u"60");
    EXPECT_EQ(StoredSetting(kPowerBottomKey), u"40");
    EXPECT_EQ(StoredSetting(kAirAssistKey), u"1");
    EXPECT_EQ(StoredSetting(kTwinbeamKey), u"1");
    // Written only when they change.
    const int writes = SettingsHost().writes;
    ASSERT_TRUE(link->SyncMachine());
    link->ReleaseMachine();
    EXPECT_EQ(SettingsHost().writes, writes);
    // The bottom laser and the two-beam module taken away.
    ReportStatusWord(kPresenceLaser1 | kPresenceAirAssist);
    ASSERT_TRUE(WaitFor(
        [&] {
            Sleep(200);
            const bool synced = link->SyncMachine();
            if (synced) link->ReleaseMachine();
            return synced && StoredSetting(kTwinbeamKey) == u"0";
        },
        10000));
    EXPECT_EQ(StoredSetting(kPowerTopKey), u"60");
    EXPECT_EQ(StoredSetting(kPowerBottomKey), u"0");
    EXPECT_EQ(StoredSetting(kAirAssistKey), u"1");
}

// The engraver shows millimetres, the control panel inches: the limits'
// refresh asks for the units push, and the push tick sends the panel's.
TEST_F(EngraverLinkTest, AnEngraverInOtherUnitsIsToldThePanelsUnits) {
    ASSERT_EQ(GetUnitsFlag(), kUnitsInches);
    simulator.EditConnectReport([](ConnectReport& r) { r.flags |= 0x10; });  // metric
    Connect();
    const size_t before = CountOf(kCmdMetricUnits);
    link->OnConnectionTimer(kTimerPush);  // no window: the push timer is driven by hand
    ASSERT_TRUE(WaitFor([&] { return CountOf(kCmdMetricUnits) > before; }, 5000));
    const std::vector<SimCommand> sent = simulator.Commands();
    for (size_t i = sent.size(); i-- > 0;) {
        if (sent[i].opcode != kCmdMetricUnits) continue;
        EXPECT_EQ(sent[i].param1, 0u);  // inches
        break;
    }
}

TEST_F(EngraverLinkTest, AGoToZWithinTheTravelReachesTheEngraver) {
    constexpr uint32_t kFocalCount = 96000;
    simulator.EditConnectReport([](ConnectReport& r) { PutLe32(r.focalReference, kFocalCount); });
    simulator.SetHeadPosition(0, 0, kFocalCount, 0);
    Connect();
    ASSERT_TRUE(link->SyncMachine());
    EXPECT_EQ(link->Snapshot().limits.zTravelMils, 12000);
    link->ReleaseMachine();
    EXPECT_FALSE(GoToZ(12001));  // beyond the travel: refused by the window
    const size_t movesBefore = simulator.Moves().size();
    ASSERT_TRUE(GoToZ(250));  // 250 mils below the focal plane
    ASSERT_TRUE(WaitFor(
        [&] { return simulator.Moves().size() > movesBefore && simulator.QueuedMoves() == 0; }, 20000));
    EXPECT_LT(simulator.Moves().back().z, static_cast<int32_t>(kFocalCount));  // the table went down
    // The head's position reaches the control panel's copy.
    EXPECT_TRUE(WaitFor(
        [&] {
            Sleep(200);
            if (!link->SyncMachine()) return false;
            const int32_t z = link->Snapshot().position.z;
            link->ReleaseMachine();
            return z == 250;
        },
        20000));
}

// The system pages' machine options stored in the settings reach the
// machine session when it connects (dual head on a BRX model), and their changes (WM_APP+16, +18, +23)
// in the hand-shake. A traveling exhaust's vector ramp outlives the connect,
// which reloads the motion parameters.
TEST_F(EngraverLinkTest, TheSystemPagesMachineOptionsReachTheMachineSession) {
    const std::map<std::wstring, int32_t> stored{
        {L"ExhaustAirflow", 1}, {L"ReducedPerformance", 1}, {L"TravelExhaust", 1}, {L"DualHead", 1}};
    EngraverLinkHost host;
    host.readSetting = [&stored](const wchar_t* key) {
        const auto it = stored.find(key);
        return it == stored.end() ? 0 : it->second;
    };
    link->Attach(host);
    Connect();
    constexpr int32_t kTravelExhaustSlot = 8, kPlainVectorSlot = 0;
    ASSERT_TRUE(link->SyncMachine());
    const auto choices = [&] { return SessionProbe(*link->Session()).Read().choices; };
    EXPECT_TRUE(choices().exhaustAirflow);
    EXPECT_TRUE(choices().reducedPerformance);
    EXPECT_TRUE(choices().travelExhaust);
    EXPECT_TRUE(SessionProbe(*link->Session()).Read().settings.dualHead);  // a BRX model
    EXPECT_EQ(motion_parameters().VectorRampSlot, kTravelExhaustSlot);
    link->SetOption(MachineOption::kExhaustAirflow, false);
    link->SetOption(MachineOption::kReducedPerformance, false);
    link->SetTravelExhaust(false);
    EXPECT_FALSE(choices().exhaustAirflow);
    EXPECT_FALSE(choices().reducedPerformance);
    EXPECT_FALSE(choices().travelExhaust);
    EXPECT_EQ(motion_parameters().VectorRampSlot, kPlainVectorSlot);
    link->SetTravelExhaust(true);
    EXPECT_EQ(motion_parameters().VectorRampSlot, kTravelExhaustSlot);
    link->ReleaseMachine();
    // Outside the hand-shake nothing is touched.
    link->SetTravelExhaust(false);
    EXPECT_EQ(motion_parameters().VectorRampSlot, kTravelExhaustSlot);
    ASSERT_TRUE(link->SyncMachine());
    link->SetTravelExhaust(false);
    link->ReleaseMachine();
    link->Attach(EngraverLinkHost{});
}

// The automation port's autofocus action (WM_APP+25) marks the request in
// the hand-shake; the machine thread runs the autofocus at its next status
// report and the table moves.
TEST_F(EngraverLinkTest, TheAutomationPortsAutofocusRequestRunsTheAutofocus) {
    Connect();
    const size_t moves = simulator.Moves().size();
    ASSERT_TRUE(link->SyncMachine());
    link->RequestAutofocus();
    EXPECT_TRUE(SessionProbe(*link->Session()).Read().requests.autoFocusRequest);
    link->ReleaseMachine();
    // The descent over the table's travel takes long on the simulator: its
    // first moves are enough, the disconnect ends it.
    EXPECT_TRUE(WaitFor([&] { return simulator.Moves().size() > moves; }, 20000));
}

TEST_F(EngraverLinkTest, TheTableKindAndTheRotaryValueAreTheEngraversTables) {
    struct Case {
        const char* name;
        uint8_t statusA, statusC;  // bit 7 of A clear: the cutting table; of C: the engraving table;
                                   // bit 3 of C clear: the rotary fixture
        int32_t kind;
    };
    const Case cases[] = {
        {"cutting table", 0x00, 0x08, kTableCutting},  // the autofocus message speaks of it (2357)
        {"rotary fixture", 0x80, 0x80, kTableRotary},
        {"engraving table", 0x80, 0x08, kTableEngraving},
        {"no table", 0x80, 0x88, kTableNone},
    };
    simulator.EditConnectReport([](ConnectReport& r) { PutLe32(r.rotaryYOffset, 8 * 5000); });
    Connect();
    for (const Case& c : cases) {
        simulator.EditStatus([&](StatusPacket& p) {
            p.statusA = c.statusA;
            p.statusC = static_cast<uint8_t>((p.statusC & ~0x88) | c.statusC);
        });
        int32_t kind = -9, value = -9;
        EXPECT_TRUE(WaitFor(
            [&] {
                Sleep(200);
                if (!link->SyncMachine()) return false;
                kind = link->Snapshot().tableKind;
                value = link->Snapshot().tableValue;
                link->ReleaseMachine();
                return kind == c.kind;
            },
            10000))
            << c.name << ": " << kind;
        if (c.kind == kTableRotary) {
            EXPECT_EQ(value, 5000) << c.name;
        }
    }
}

// While the engraver has not named its model the session still connects,
// and its record shows the defaults it starts with (every door open) and the
// connect report's alarms: none of them is the engraver's status yet.
TEST_F(EngraverLinkTest, AStatusNotYetValidShowsNoAlarmAndTheMachineIsNotReady) {
    simulator.EditConnectReport([](ConnectReport& r) {
        r.modelCode = 0;
        r.flags |= 0x03;  // low battery, over-temperature
    });
    link->ConnectEngraver();
    ASSERT_TRUE(link->MachineThreadRunning());
    ASSERT_TRUE(WaitFor(
        [&] {
            Sleep(100);
            const bool synced = link->SyncMachine();
            if (synced) link->ReleaseMachine();
            return synced && link->Snapshot().machineState == kStateConnecting;
        },
        20000));
    const MachineSnapshot now = link->Snapshot();
    EXPECT_FALSE(now.statusValid);
    EXPECT_FALSE(now.machineReady);
    EXPECT_EQ(now.status.alarmFlags & (kAlarmOverTemperature | kAlarmLowBattery | kAlarmTopDoor), 0);
    // Once the engraver names its model the status is its own.
    simulator.EditConnectReport([](ConnectReport& r) { r.modelCode = test::kLinkTestModel; });
    ASSERT_TRUE(WaitFor([&] { return test::LinkReady(*link); }, 60000));
    ASSERT_TRUE(link->SyncMachine());
    EXPECT_TRUE(link->Snapshot().statusValid);
    EXPECT_TRUE(link->Snapshot().machineReady);
    link->ReleaseMachine();
}

}  // namespace
}  // namespace klv

namespace klv {
namespace {

// The real control panel on the simulator: an engraver with an automation
// port lowers input 0, configured "Quit Application"; the machine thread
// reports it and the control panel closes itself cleanly. The configured
// functions reach the machine session at the connect, and again with
// WM_APP+17 when `pageApplies` (the system page's change).
TEST_F(EngraverLinkTest, AQuitInputOfTheAutomationPortClosesTheControlPanel) { RunQuitInput(true); }

TEST_F(EngraverLinkTest, TheAutomationPortActsFromTheConnectWithoutItsPage) { RunQuitInput(false); }

void EngraverLinkTest::RunQuitInput(bool pageApplies) {
    SharedBrushes brushes;
    test::StubServices services;
    services.automation[u"Input0"] = u"8 0 0 []";
    test::RecordingAcknowledger acknowledger;
    ControlPanel panel({&queue, link.get(), &services, &acknowledger, &messages});
    ASSERT_TRUE(panel.Init(GetModuleHandleW(nullptr), L"LinkTestAutomation"));
    EngraverLinkHost host;
    host.window = panel.Window();
    host.pumpMessages = [&panel] { panel.PumpMessages(); };
    host.showStatus = [&panel](uint32_t id) { panel.SetStatusText(id); };
    host.updateStatusText = [&panel] { panel.UpdateStatusText(); };
    panel.FillLinkHost(host);
    link->Attach(host);
    constexpr uint16_t kAutomationPortBit = 1u << 9;
    ReportStatusWord(kPresenceLaser1 | kAutomationPortBit);
    simulator.EditStatus([](StatusPacket& p) { p.autoInputs = 0xFF; });  // idle inputs read high
    Connect();
    ASSERT_NE(panel.AutoPort(), nullptr);
    EXPECT_EQ(panel.AutoPort()->GetInput(0).action, kAutoQuit);
    // The page's choice reaches the machine session with WM_APP+17.
    if (pageApplies) SendMessageW(panel.Window(), kMsgAutomationFunctions, 0, 0);

    panel.LaunchSheet();  // its status poll carries the input bits
    simulator.EditStatus([](StatusPacket& p) { p.autoInputs = 0xFE; });  // input 0 falls (active low)
    int32_t fired = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            panel.PumpMessages();
            if (link->SyncMachine()) {
                fired = link->LastAutomationInput();
                link->ReleaseMachine();
            }
            return fired == 0;
        },
        5000));
    panel.Run(kNoteAutoPortInput);  // what the event loop does when the machine thread signals the input
    ASSERT_TRUE(WaitFor(
        [&] {
            panel.PumpMessages();
            return panel.Window() == nullptr;
        },
        5000));
    EXPECT_EQ(panel.AutoPort(), nullptr);
    link->Attach(EngraverLinkHost{});
}

// The same with "Use Messages" on and an input that pauses the job after a
// warning: its message box opens on the sheet, and the control panel closing
// meanwhile closes the box and ends the input's thread before it goes.
TEST_F(EngraverLinkTest, ClosingTheControlPanelClosesAnOpenAutomationMessage) {
    SharedBrushes brushes;
    // The house message box needs the control panel's framework build and texts.
    InitLanguages(GetModuleHandleW(nullptr), nullptr);
    ProcessLocalisation().SetStandardLanguageBases();
    SetFrameworkBuild(ControlPanelBuild(GetModuleHandleW(nullptr), &CurrentLanguageStrings()));
    test::StubServices services;
    services.automation[u"Input0"] = u"2 48 0 [Stop the line and change the plate?]";
    services.settings[L"AutoMessageOption"] = 1;
    test::RecordingAcknowledger acknowledger;
    ControlPanel panel({&queue, link.get(), &services, &acknowledger, &messages});
    ASSERT_TRUE(panel.Init(GetModuleHandleW(nullptr), L"LinkTestAutomationBox"));
    EngraverLinkHost host;
    host.window = panel.Window();
    host.pumpMessages = [&panel] { panel.PumpMessages(); };
    host.showStatus = [&panel](uint32_t id) { panel.SetStatusText(id); };
    host.updateStatusText = [&panel] { panel.UpdateStatusText(); };
    panel.FillLinkHost(host);
    link->Attach(host);
    constexpr uint16_t kAutomationPortBit = 1u << 9;
    ReportStatusWord(kPresenceLaser1 | kAutomationPortBit);
    simulator.EditStatus([](StatusPacket& p) { p.autoInputs = 0xFF; });
    Connect();
    SendMessageW(panel.Window(), kMsgAutomationFunctions, 0, 0);
    panel.LaunchSheet();
    simulator.EditStatus([](StatusPacket& p) { p.autoInputs = 0xFE; });
    int32_t fired = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            panel.PumpMessages();
            if (link->SyncMachine()) {
                fired = link->LastAutomationInput();
                link->ReleaseMachine();
            }
            return fired == 0;
        },
        5000));
    panel.Run(kNoteAutoPortInput);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            panel.PumpMessages();
            box = FindWindowW(L"#32770", nullptr);
            return box != nullptr && IsWindowVisible(box) &&
                   GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId();
        },
        5000));
    WaitFor(
        [&] {
            panel.PumpMessages();
            return false;
        },
        300);
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring picture = program;
    picture = picture.substr(0, picture.find_last_of(L'\\') + 1) + L"automation-message-box.png";
    test::WindowPicture shot;
    if (test::TakeWindowPicture(box, shot)) test::SavePng(shot, picture.c_str());
    EXPECT_EQ(panel.AutoPort()->Running(), 1);
    panel.Close();
    EXPECT_EQ(panel.AutoPort(), nullptr);
    EXPECT_FALSE(IsWindow(box));
    link->Attach(EngraverLinkHost{});
}

}  // namespace
}  // namespace klv
