// The console lock and unlock run with the real programs: the control panel
// (zrvcontrol.exe) and the session watcher (zrvtsr.exe) installed as
// "%ProgramFiles%\KLV\ZRVCONTROL.EXE" and "ZRVTSR.EXE". The running control
// panel is told the console was locked, starts the watcher and ends; seven
// seconds after the unlock the watcher starts a new control panel and ends,
// and the new panel connects to the engraver again: the stand-in engraver
// klvsim.exe stays plugged in all along and sees both panels' commands.
//
// Wine delivers no session notifications (its WTSRegisterSessionNotification
// accepts and never calls back), so the test delivers them as the system
// does: WM_WTSSESSION_CHANGE posted to the window that registered, with the
// event in wParam and the session's id in lParam.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>

#include <cstdlib>
#include <string>

#include "common/base/win/UniqueHandle.h"
#include "harness/e2e/EngraverProcess.h"
#include "harness/e2e/EngraverReport.h"
#include "harness/usbstack/LoadIntoProcess.h"
#include "zrvtsr/win/SessionWatcher.h"

namespace klv::watcher {
namespace {

constexpr wchar_t kPanelClass[] = L"ZRVPANEL";
constexpr DWORD kPathChars = 1024;
constexpr DWORD kPollMs = 20;
constexpr DWORD kStartMs = 20000;  // a program shows its window within this
constexpr DWORD kEndMs = 15000;    // a program asked to end has ended within this
// Nothing may start this long after the lock, before the unlock.
constexpr DWORD kQuietMs = 1500;
// The watcher's start may come this much before its period ends (a timer on
// a loaded host) and this much after it (the new panel's window shows).
constexpr DWORD kEarlyMs = 40;
constexpr DWORD kLateMs = 6000;
// The engraver as the main job plugs it in: a USB device with the product
// id of a known engraver (a model 38), homed already at the right end of
// its X travel, announced to the control panel's windows.
constexpr wchar_t kProductId[] = L"00c5";
constexpr int kModelCode = 38;
constexpr int kFieldWidthMils = 36000;
constexpr DWORD kUsbStackLoadMs = 10000;
// A panel connects within this after it was told of the engraver or after
// its start (its first connect comes 2 s after the start), ms.
constexpr DWORD kConnectMs = 20000;

std::wstring ProgramFolder() {
    wchar_t path[kPathChars] = {};
    GetModuleFileNameW(nullptr, path, kPathChars);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

HWND PanelWindow() { return FindWindowW(kPanelClass, nullptr); }
HWND WatcherWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, kWatcherClass, nullptr); }

HWND WaitForWindow(HWND (*find)(), DWORD ms) {
    const DWORD start = GetTickCount();
    HWND found = nullptr;
    while ((found = find()) == nullptr && GetTickCount() - start < ms) Sleep(kPollMs);
    return found;
}

// The process that owns `window`, opened to wait for it, read its exit code
// and load the USB stack's part into it.
UniqueHandle ProcessOf(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    constexpr DWORD kAccess = SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE |
                              PROCESS_CREATE_THREAD | PROCESS_VM_OPERATION | PROCESS_VM_READ |
                              PROCESS_VM_WRITE;
    return UniqueHandle(OpenProcess(kAccess, FALSE, id));
}

// The session event as the system delivers it to a registered window.
bool DeliverSessionEvent(HWND window, WPARAM event) {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return PostMessageW(window, WM_WTSSESSION_CHANGE, event, session) != FALSE;
}

// The two programs installed where the control panel and the watcher look
// for each other: the system's Program Files (Wine sets "ProgramFiles"
// afresh in every process it starts), removed again afterwards.
class ConsoleLockRun : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t programFiles[kPathChars] = {};
        ASSERT_NE(GetEnvironmentVariableW(L"ProgramFiles", programFiles, kPathChars), 0u);
        folder_ = std::wstring(programFiles) + L"\\KLV";
        madeFolder_ = CreateDirectoryW(folder_.c_str(), nullptr) != FALSE;
        panel_ = folder_ + L"\\ZRVCONTROL.EXE";
        watcher_ = folder_ + L"\\ZRVTSR.EXE";
        ASSERT_EQ(PanelWindow(), nullptr) << "a control panel runs already";
        // The test prefix's own copies: a run stopped half way leaves them
        // behind, and this run puts its own over them.
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\zrvcontrol.exe").c_str(), panel_.c_str(), FALSE));
        copied_ = true;
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\zrvtsr.exe").c_str(), watcher_.c_str(), FALSE));
    }
    void TearDown() override {
        // Whatever still runs is ended: the next test finds the prefix as it was.
        for (HWND (*find)() : {&PanelWindow, &WatcherWindow}) {
            while (const HWND window = find()) {
                const UniqueHandle process = ProcessOf(window);
                PostMessageW(window, find == &PanelWindow ? WM_CLOSE : WM_ENDSESSION, TRUE, 0);
                if (!process || WaitForSingleObject(process.Get(), kEndMs) != WAIT_OBJECT_0) {
                    ADD_FAILURE() << "a program did not end";
                    if (process) TerminateProcess(process.Get(), 1);
                    break;
                }
            }
        }
        if (copied_) DeleteFileW(panel_.c_str());
        DeleteFileW(watcher_.c_str());
        if (madeFolder_) RemoveDirectoryW(folder_.c_str());
    }

    std::wstring folder_, panel_, watcher_;
    bool madeFolder_ = false, copied_ = false;
    e2e::EngraverProcess engraver_;
};

// The USB stack's part for an engraver that lives in another program: the
// panel's configuration query is answered by the engraver itself.
bool LoadUsbStack(HANDLE panel) {
    return usb::LoadIntoProcess(panel, ProgramFolder() + L"\\klvusbstack.dll", kUsbStackLoadMs);
}

unsigned long CommandsTaken(e2e::EngraverProcess& engraver) {
    const std::string line = e2e::LastReport(engraver);
    const size_t at = line.find(" commands=");
    return at == std::string::npos ? 0 : std::strtoul(line.c_str() + at + 10, nullptr, 10);
}

TEST_F(ConsoleLockRun, TheLockedPanelEndsAndSevenSecondsAfterTheUnlockANewPanelRunsAndConnectsAgain) {
    // The control panel as the user starts it, and the engraver plugged in.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    wchar_t line[] = L"ZRVCONTROL.EXE";
    ASSERT_TRUE(CreateProcessW(panel_.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(),
                               &startup, &started));
    const UniqueHandle firstPanel(started.hProcess), firstThread(started.hThread);
    const HWND panelWindow = WaitForWindow(&PanelWindow, kStartMs);
    ASSERT_NE(panelWindow, nullptr) << "the control panel showed no window";
    ASSERT_TRUE(LoadUsbStack(firstPanel.Get()));
    std::string error;
    const std::wstring options = L"--prefix klvlock" + std::to_wstring(GetCurrentProcessId()) +
                                 L" --product-id " + kProductId + L" --model " + std::to_wstring(kModelCode) +
                                 L" --homed --field-width " + std::to_wstring(kFieldWidthMils) +
                                 L" --announce " + kPanelClass;
    ASSERT_TRUE(engraver_.Start(ProgramFolder() + L"\\klvsim.exe", options, error)) << error;
    ASSERT_TRUE(
        e2e::WaitForEngraver(engraver_, kConnectMs, [](const e2e::EngraverReport& r) { return r.connected; }))
        << "the first panel did not connect (" << e2e::LastReport(engraver_) << ")";

    // The console is locked: the panel starts the watcher and ends.
    ASSERT_TRUE(DeliverSessionEvent(panelWindow, WTS_SESSION_LOCK));
    ASSERT_EQ(WaitForSingleObject(firstPanel.Get(), kEndMs), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the locked panel did not end";
    const HWND watcherWindow = WaitForWindow(&WatcherWindow, kStartMs);
    ASSERT_NE(watcherWindow, nullptr) << "the lock started no watcher";
    const UniqueHandle watcher = ProcessOf(watcherWindow);
    ASSERT_TRUE(watcher);
    const unsigned long firstPanelsCommands = CommandsTaken(engraver_);
    Sleep(kQuietMs);
    EXPECT_EQ(PanelWindow(), nullptr) << "a panel started while the console was locked";
    EXPECT_EQ(WaitForSingleObject(watcher.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the watcher did not wait";
    EXPECT_EQ(CommandsTaken(engraver_), firstPanelsCommands) << "the engraver was commanded while locked";

    // The console is unlocked: seven seconds later a new panel runs, and the watcher has ended.
    const DWORD unlocked = GetTickCount();
    ASSERT_TRUE(DeliverSessionEvent(watcherWindow, WTS_SESSION_UNLOCK));
    const HWND newPanel = WaitForWindow(&PanelWindow, kPeriodMs + kLateMs);
    const DWORD took = GetTickCount() - unlocked;
    ASSERT_NE(newPanel, nullptr) << "no control panel after the unlock";
    const UniqueHandle newPanelProcess = ProcessOf(newPanel);
    ASSERT_TRUE(newPanelProcess);
    ASSERT_TRUE(LoadUsbStack(newPanelProcess.Get()));
    EXPECT_GE(took, kPeriodMs - kEarlyMs);
    EXPECT_LE(took, kPeriodMs + kLateMs);
    ASSERT_EQ(WaitForSingleObject(watcher.Get(), kEndMs), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the watcher did not end after its start";
    DWORD code = 1;
    GetExitCodeProcess(watcher.Get(), &code);
    EXPECT_EQ(code, 0u);

    // The new panel finds the engraver still plugged in and connects: the
    // engraver takes its commands.
    const DWORD connectStart = GetTickCount();
    while (CommandsTaken(engraver_) <= firstPanelsCommands && GetTickCount() - connectStart < kConnectMs)
        Sleep(e2e::kEngraverPollMs);
    EXPECT_GT(CommandsTaken(engraver_), firstPanelsCommands)
        << "the new panel did not connect (" << e2e::LastReport(engraver_) << ")";
    EXPECT_TRUE(IsWindow(newPanel)) << "the new panel did not stay";
}

}  // namespace
}  // namespace klv::watcher
