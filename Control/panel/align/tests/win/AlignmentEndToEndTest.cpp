// The alignment dialog end to end: the real control panel connected to the
// engraver simulator, its System page's "Launch" pressed, and one run
// through a Move, an Activate and Exit, read back from the engraver.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control/link/ByteOrder.h"
#include "Control/link/CommandSet.h"
#include "Control/link/tests/win/SimulatedDeviceControl.h"
#include "Control/panel/align/AlignmentModel.h"
#include "Control/panel/align/win/AlignmentIds.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/tests/FakeProfileHost.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/tests/win/LinkTestEngraver.h"
#include "Control/panel/tests/win/PanelTestParts.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/win/EngraverLink.h"
#include "Control/queue/JobQueue.h"
#include "Control/session/SessionState.h"
#include "common/framework/win/PropPage.h"
#include "common/framework/win/SharedBrushes.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

constexpr wchar_t kAlignKey[] = L"Software\\KLV\\NRQ";
constexpr int kSystemPageIndex = 1;
constexpr int32_t kCountsPerMil = 8;  // the engraver's position counts
// The middle target of the default grid.
constexpr size_t kMiddleTarget = 4;
// The dialog's default burst: 1.5 s at 10 kHz is 15,000 pulses of 100 us
// (4,800 clock counts), 3.0 % of each on (144 counts).
constexpr size_t kBurstPulses = 15000;
constexpr uint16_t kPulseDwellCounts = 4800;
constexpr uint32_t kPulseOnCounts = 144;
// Bounds of the waits: the dialog's own move wait is 5 s, a burst 1.5 s and
// a busy machine under Wine may be slow to report.
constexpr DWORD kOpenMs = 10000;
constexpr DWORD kMoveMs = 15000;
constexpr DWORD kBurstMs = 20000;
constexpr DWORD kExitMs = 20000;
// A dialog's thread ends within this after its dialog.
constexpr DWORD kThreadEndMs = 1000;
constexpr int kMovePipe = 1;  // the simulator's move data pipe

// Starts each run from the default targets and firing values.
void DeleteStoredAlignment() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAlignKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    for (const wchar_t* name :
         {L"Align24x12", L"Align32x18", L"AlignPower", L"AlignTenthSecs", L"AlignFreq", L"AlignLaser"})
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// The alignment dialog: a top-level window of another thread (the page's)
// with the dialog's field and its Move buttons.
struct FoundDialog {
    HWND window = nullptr;
};
BOOL CALLBACK FindAlignmentDialog(HWND window, LPARAM found) {
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    if (GetDlgItem(window, IDC_ALIGN_FIELD) == nullptr || GetDlgItem(window, IDC_ALIGN_MOVE0) == nullptr)
        return TRUE;
    reinterpret_cast<FoundDialog*>(found)->window = window;
    return FALSE;
}
HWND AlignmentDialogWindow() {
    FoundDialog found;
    EnumWindows(&FindAlignmentDialog, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// The dialog runs on its own thread: a press is posted, as a click would be.
void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

FakeProfileHost& SettingsHost() {
    static FakeProfileHost host;
    return host;
}

class AlignmentEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitSettingsFile(SettingsHost(), kControlPanelProductLine); }

    void SetUp() override {
        DeleteStoredAlignment();
        ASSERT_TRUE(test::StartLinkTestEngraver(simulator_, L"klvalign"));
        queue_.SetMode(kQueueIdle);
    }
    void TearDown() override {
        if (panel_ != nullptr) panel_->DeleteSheet();
        link_->DisconnectEngraver();
        link_->Attach(EngraverLinkHost{});
        panel_.reset();
        link_.reset();
        queue_.SetMode(kQueueIdle);
        // The engraver took every command and move: the pointer, the moves
        // and the burst.
        for (const SimRefusal& r : simulator_.Refusals())
            ADD_FAILURE() << "refused " << int(r.command.opcode) << " (length " << int(r.command.length)
                          << "): " << r.reason;
        simulator_.Stop();
        DeleteStoredAlignment();
    }

    // Pumps the control panel's (and its sheet's) messages until `done`.
    bool PumpUntil(ControlPanel& panel, const std::function<bool()>& done, DWORD ms) {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < ms) {
            panel.PumpMessages();
            Sleep(10);
        }
        return done();
    }
    size_t CountOf(uint8_t opcode) {
        size_t n = 0;
        for (const SimCommand& c : simulator_.Commands()) n += c.opcode == opcode;
        return n;
    }
    // The last index of a command with the opcode, or -1.
    int LastIndexOf(uint8_t opcode) {
        const std::vector<SimCommand> commands = simulator_.Commands();
        for (size_t i = commands.size(); i-- > 0;)
            if (commands[i].opcode == opcode) return static_cast<int>(i);
        return -1;
    }
    bool HeadAt(int32_t xMils, int32_t yMils) {
        int32_t at[4] = {};
        simulator_.HeadPosition(at);
        return at[0] == xMils * kCountsPerMil && at[1] == yMils * kCountsPerMil;
    }
    std::string CommandsText() {
        std::string text = "commands";
        for (const SimCommand& c : simulator_.Commands()) text += " " + std::to_string(c.opcode);
        return text;
    }
    std::string HeadText() {
        int32_t at[4] = {};
        simulator_.HeadPosition(at);
        return "head at " + std::to_string(at[0] / kCountsPerMil) + ", " +
               std::to_string(at[1] / kCountsPerMil) + " mils";
    }

    // The real control panel connected, its sheet open on the System page
    // with "Launch" enabled; the field's size.
    void OpenSystemPage() {
        panel_.reset(new ControlPanel({&queue_, link_.get(), &services_, &acknowledger_, &messages_}));
        ControlPanel& panel = *panel_;
        ASSERT_TRUE(panel.Init(GetModuleHandleW(nullptr), L"AlignmentEndToEnd"));
        EngraverLinkHost host;
        host.window = panel.Window();
        host.pumpMessages = [&panel] { panel.PumpMessages(); };
        host.showStatus = [&panel](uint32_t id) { panel.SetStatusText(id); };
        host.updateStatusText = [&panel] { panel.UpdateStatusText(); };
        panel.FillLinkHost(host);
        link_->Attach(host);
        link_->ConnectEngraver();
        ASSERT_TRUE(link_->MachineThreadRunning());
        ASSERT_TRUE(PumpUntil(
            panel, [&] { return test::LinkReady(*link_); }, 60000));
        ASSERT_TRUE(link_->SyncMachine());
        width_ = link_->Snapshot().limits.fieldXMils;
        height_ = link_->Snapshot().limits.fieldYMils;
        link_->ReleaseMachine();
        ASSERT_GT(width_, 0);
        ASSERT_GT(height_, 0);
        panel.LaunchSheet();
        ASSERT_TRUE(panel.SheetOpen());
        ASSERT_TRUE(PumpUntil(
            panel, [&] { return panel.State().ready.load(); }, 5000));
        panel.Sheet()->SelectPage(kSystemPageIndex);
        page_ = panel.Sheet()->Page(SheetPage::kSystem)->GetHandle();
        launch_ = GetDlgItem(page_, IDC_ALIGN_LAUNCH);
        ASSERT_NE(launch_, nullptr);
        ASSERT_TRUE(PumpUntil(
            panel, [&] { return IsWindowEnabled(launch_) != FALSE; }, 5000));
    }

    EngraverSimulator simulator_;
    SimulatedDeviceControl device_{simulator_};
    JobQueue& queue_ = JobQueue::Instance();
    test::RecordingMessages messages_;
    std::unique_ptr<EngraverLink> link_{new EngraverLink(queue_, messages_)};
    SharedBrushes brushes_;
    test::StubServices services_;
    test::RecordingAcknowledger acknowledger_;
    std::unique_ptr<ControlPanel> panel_;
    int32_t width_ = 0, height_ = 0;
    HWND page_ = nullptr, launch_ = nullptr;
};

TEST_F(AlignmentEndToEnd, LaunchMoveActivateAndExitOnTheEngraver) {
    ASSERT_NO_FATAL_FAILURE(OpenSystemPage());
    ControlPanel& panel = *panel_;
    const int32_t width = width_, height = height_;
    const HWND page = page_, launch = launch_;

    // Launch: the dialog opens on the page's thread with the pointer on and
    // the machine in alignment mode; the page waits for it.
    const size_t pointersOn = CountOf(kCmdRedDotOn);
    SendMessageW(launch, BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return (dialog = AlignmentDialogWindow()) != nullptr; }, kOpenMs));
    EXPECT_FALSE(IsWindowEnabled(page));
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return Enabled(dialog, IDC_ALIGN_ACTIVATE); }, kOpenMs));
    EXPECT_TRUE(PumpUntil(
        panel, [&] { return CountOf(kCmdRedDotOn) > pointersOn; }, kOpenMs));
    EXPECT_TRUE(PumpUntil(
        panel, [&] { return panel.State().machineState.load() == kStateAlignment; }, kOpenMs))
        << panel.State().machineState.load();

    // Move: the head goes to the middle target and the buttons come back.
    align::Targets targets;
    align::DefaultsTargets(static_cast<uint32_t>(width), static_cast<uint32_t>(height), targets);
    const align::TargetPoint target = targets[kMiddleTarget];
    const int move = IDC_ALIGN_MOVE0 + static_cast<int>(kMiddleTarget);
    // The buttons come back a while after the pointer went on.
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return Enabled(dialog, move); }, kOpenMs));
    Press(dialog, move);
    EXPECT_TRUE(PumpUntil(
        panel, [&] { return HeadAt(static_cast<int32_t>(target.x), static_cast<int32_t>(target.y)); },
        kMoveMs))
        << HeadText() << ", the target " << target.x << ", " << target.y << "; " << CommandsText()
        << "; state " << panel.State().machineState.load();
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return Enabled(dialog, move) && Enabled(dialog, IDC_ALIGN_ACTIVATE); }, kMoveMs));

    // Activate: the default burst reaches the engraver as its pulses, where
    // the head stands; the buttons come back after it.
    const size_t before = simulator_.Moves().size();
    Press(dialog, IDC_ALIGN_ACTIVATE);
    const auto burnt = [&] {
        const std::vector<SimMove> moves = simulator_.Moves();
        return moves.size() >= before + kBurstPulses + 1 && moves.back().closing;
    };
    ASSERT_TRUE(PumpUntil(panel, burnt, kBurstMs)) << simulator_.Moves().size() - before << " moves";
    const std::vector<SimMove> moves = simulator_.Moves();
    size_t on = 0, elsewhere = 0;
    for (size_t i = before; i + 1 < moves.size(); ++i) {
        if (!moves[i].laserOn) continue;
        ++on;
        EXPECT_EQ(GetBe16(moves[i].packet.dwell), kPulseDwellCounts) << i;
        EXPECT_EQ(GetBe32(moves[i].packet.pulse1), kPulseOnCounts) << i;
        // Each pulse steps right and back: the head stays within a mil.
        elsewhere += std::abs(moves[i].x - static_cast<int32_t>(target.x) * kCountsPerMil) > kCountsPerMil ||
                     moves[i].y != static_cast<int32_t>(target.y) * kCountsPerMil;
    }
    EXPECT_EQ(on, kBurstPulses);
    EXPECT_EQ(elsewhere, 0u);
    // The countdown is over (Exit reads Exit again) once the Move buttons are back.
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return Enabled(dialog, move) && Enabled(dialog, IDC_ALIGN_EXIT); }, kBurstMs));

    // Exit: the head parks at the field's right end, the pointer goes off
    // after it, the dialog closes, the page ends the alignment mode and the
    // machine is idle again.
    const size_t pointersOff = CountOf(kCmdRedDotOff);
    Press(dialog, IDC_ALIGN_EXIT);
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return !IsWindow(dialog) && IsWindowEnabled(page) != FALSE; }, kExitMs));
    EXPECT_TRUE(HeadAt(width, 0)) << HeadText();
    EXPECT_EQ(CountOf(kCmdRedDotOff), pointersOff + 1);
    EXPECT_GT(LastIndexOf(kCmdRedDotOff), LastIndexOf(kCmdRedDotOn));
    EXPECT_TRUE(PumpUntil(
        panel, [&] { return panel.State().machineState.load() == kStateIdle; }, kExitMs))
        << panel.State().machineState.load();
    EXPECT_TRUE(PumpUntil(
        panel, [&] { return test::LinkReady(*link_); }, kExitMs));
    // Nothing fired after the burst.
    const std::vector<SimMove> after = simulator_.Moves();
    for (size_t i = moves.size(); i < after.size(); ++i) EXPECT_FALSE(after[i].laserOn) << i;
}

// Exit's park waits up to 5 s for a head that does not arrive, longer than
// the sheet's teardown waits for its page threads. Closing the sheet then
// leaves the dialog's thread running: it must not reach the deleted sheet
// when it goes on to switch the pointer off and end.
TEST_F(AlignmentEndToEnd, ClosingTheSheetWhileExitParksTheHeadLeavesTheDialogsThreadSafe) {
    ASSERT_NO_FATAL_FAILURE(OpenSystemPage());
    ControlPanel& panel = *panel_;
    SendMessageW(launch_, BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return (dialog = AlignmentDialogWindow()) != nullptr; }, kOpenMs));
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return Enabled(dialog, IDC_ALIGN_MOVE0) && Enabled(dialog, IDC_ALIGN_EXIT); }, kOpenMs));
    simulator_.StallWrites(kMovePipe, true);  // the park's moves go nowhere
    Press(dialog, IDC_ALIGN_EXIT);
    ASSERT_TRUE(PumpUntil(
        panel, [&] { return !Enabled(dialog, IDC_ALIGN_ACTIVATE); }, kOpenMs));
    panel.DeleteSheet();
    EXPECT_FALSE(panel.SheetOpen());
    // The thread goes on by itself and its dialog ends.
    EXPECT_TRUE(PumpUntil(
        panel, [&] { return !IsWindow(dialog); }, kExitMs));
    PumpUntil(
        panel, [] { return false; }, kThreadEndMs);
    simulator_.StallWrites(kMovePipe, false);
    // The alignment mode ended with it: the machine is idle again.
    EXPECT_TRUE(PumpUntil(
        panel, [&] { return test::LinkReady(*link_); }, kExitMs))
        << link_->Snapshot().machineState;
}

}  // namespace
}  // namespace klv
