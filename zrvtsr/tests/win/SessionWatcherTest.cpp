#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>

#include <atomic>
#include <string>

#include "common/base/Thread.h"
#include "zrvtsr/win/SessionWatcher.h"

namespace klv::watcher {
namespace {

// The watcher's period in the in-process cases: short, yet long against the
// tests' polling.
constexpr UINT kTestPeriodMs = 800;
// Timers may fire a little early on a loaded host; starts are allowed this
// much before their period ends.
constexpr DWORD kEarlyMs = 40;
// How late a start may come on a busy machine.
constexpr DWORD kLateMs = 4000;
constexpr DWORD kPollMs = 20;
constexpr DWORD kPathChars = 1024;

std::atomic<bool> gOwnSessionIsConsole{true};

// The system's "ProgramFiles", read before the fixtures replace it: Wine sets
// the value afresh in every process it starts, so the program itself looks
// there whatever the test's environment says.
const std::wstring& SystemProgramFiles() {
    static const std::wstring folder = [] {
        wchar_t value[kPathChars] = {};
        GetEnvironmentVariableW(L"ProgramFiles", value, kPathChars);
        return std::wstring(value);
    }();
    return folder;
}
bool OwnSessionIsConsole() { return gOwnSessionIsConsole.load(); }

std::wstring ProgramFolder() {
    wchar_t path[kPathChars] = {};
    GetModuleFileNameW(nullptr, path, kPathChars);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A "ProgramFiles" of the test's own, whose KLV folder holds the stand-in
// control panel (or not yet).
class Watcher : public ::testing::Test {
protected:
    void SetUp() override {
        SystemProgramFiles();
        static int made = 0;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"klvwatch-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++made);
        folder_ = root_ + L"\\KLV";
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        ASSERT_TRUE(SetEnvironmentVariableW(L"ProgramFiles", root_.c_str()));
        gOwnSessionIsConsole = true;
    }
    void TearDown() override {
        if (thread_.Started()) {
            if (HWND w = WatcherWindow()) PostMessageW(w, WM_ENDSESSION, TRUE, 0);
            thread_.Join();
        }
        DeleteFileW((folder_ + L"\\started.log").c_str());
        DeleteFileW((folder_ + L"\\ZRVCONTROL.EXE").c_str());
        RemoveDirectoryW(folder_.c_str());
        RemoveDirectoryW(root_.c_str());
    }

    bool PlacePanel() {
        return CopyFileW((ProgramFolder() + L"\\watcher_panel_standin.exe").c_str(),
                         (folder_ + L"\\ZRVCONTROL.EXE").c_str(), FALSE) != FALSE;
    }
    bool Started() const { return Exists(folder_ + L"\\started.log"); }

    static HWND WatcherWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, kWatcherClass, nullptr); }

    // Runs the watcher on a thread of its own and waits for its window.
    void Run(const wchar_t* commandLine) {
        line_ = commandLine;
        ASSERT_TRUE(thread_.Start([this] {
            WatcherSeams seams;
            seams.periodMs = kTestPeriodMs;
            seams.ownSessionIsConsole = OwnSessionIsConsole;
            result_ = RunSessionWatcher(GetModuleHandleW(nullptr), line_.c_str(), seams);
            ended_ = true;
        }));
        for (int i = 0; i < 250 && (window_ = WatcherWindow()) == nullptr; ++i) Sleep(kPollMs);
        ASSERT_NE(window_, nullptr);
    }
    void Post(WPARAM event) { ASSERT_TRUE(PostMessageW(window_, WM_WTSSESSION_CHANGE, event, 0)); }

    // Milliseconds from `since` until the stand-in started, or ~0 when it did
    // not within `limitMs`.
    DWORD WaitForStart(DWORD since, DWORD limitMs, const std::wstring& record = {}) {
        while (GetTickCount() - since < limitMs) {
            if (record.empty() ? Started() : Exists(record)) return GetTickCount() - since;
            Sleep(kPollMs);
        }
        return ~0u;
    }
    // The watcher ends on its own after a start (or a session end).
    bool Ends() {
        for (int i = 0; i < 250 && !ended_; ++i) Sleep(kPollMs);
        if (!ended_) return false;
        thread_.Join();
        return true;
    }
    void ExpectStartAfterPeriod(DWORD since) {
        const DWORD took = WaitForStart(since, kTestPeriodMs + kLateMs);
        EXPECT_GE(took, kTestPeriodMs - kEarlyMs);
        EXPECT_LE(took, kTestPeriodMs + kLateMs);
    }

    std::wstring root_;
    std::wstring folder_;
    std::wstring line_;
    HWND window_ = nullptr;
    std::atomic<bool> ended_{false};
    int result_ = 99;
    Thread thread_;
};

TEST_F(Watcher, UnlockStartsThePanelOnePeriodLaterInItsFolderAndEnds) {
    ASSERT_TRUE(PlacePanel());
    Run(L"x");
    Post(7);  // lock: the watcher only waits
    Sleep(kTestPeriodMs * 3 / 2);
    EXPECT_FALSE(Started());
    const DWORD unlocked = GetTickCount();
    Post(kSessionUnlock);
    ExpectStartAfterPeriod(unlocked);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(WatcherWindow(), nullptr);

    // Started without arguments, in its own folder.
    HANDLE file = CreateFileW((folder_ + L"\\started.log").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    wchar_t text[kPathChars] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - sizeof(wchar_t), &read, nullptr);
    CloseHandle(file);
    const std::wstring record(text);
    EXPECT_EQ(record.substr(0, record.find(L'\n')), folder_);
    EXPECT_EQ(record.substr(record.find(L'\n') + 1), L"");
}

TEST_F(Watcher, ASecondUnlockRestartsThePeriod) {
    ASSERT_TRUE(PlacePanel());
    Run(L"x");
    Post(kSessionUnlock);
    Sleep(kTestPeriodMs * 5 / 7);
    const DWORD second = GetTickCount();
    Post(kConsoleConnect);
    ExpectStartAfterPeriod(second);
    EXPECT_TRUE(Ends());
}

TEST_F(Watcher, EventsWhileAnotherSessionHasTheConsoleDoNothing) {
    ASSERT_TRUE(PlacePanel());
    gOwnSessionIsConsole = false;
    Run(L"x");
    Post(kConsoleConnect);
    Post(kSessionUnlock);
    Sleep(kTestPeriodMs * 5 / 2);
    EXPECT_FALSE(Started());
    EXPECT_FALSE(ended_);
    // The end of the user's session ends the watcher without a start.
    ASSERT_TRUE(PostMessageW(window_, WM_ENDSESSION, TRUE, 0));
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result_, 0);
    EXPECT_FALSE(Started());
}

TEST_F(Watcher, AnEmptyCommandLineStartsWithoutAnEvent) {
    ASSERT_TRUE(PlacePanel());
    const DWORD begun = GetTickCount();
    Run(L"");
    ExpectStartAfterPeriod(begun);
    EXPECT_TRUE(Ends());
}

TEST_F(Watcher, AMissingProgramIsTriedAgainEveryPeriod) {
    Run(L"");
    Sleep(kTestPeriodMs * 5 / 2);  // two tries failed
    EXPECT_FALSE(ended_);
    ASSERT_TRUE(PlacePanel());
    const DWORD placed = GetTickCount();
    const DWORD took = WaitForStart(placed, kTestPeriodMs + kLateMs);
    EXPECT_LE(took, kTestPeriodMs + kLateMs);
    EXPECT_TRUE(Ends());
}

TEST_F(Watcher, AMissingProgramFilesValueCountsAsAFailedStart) {
    ASSERT_TRUE(PlacePanel());
    ASSERT_TRUE(SetEnvironmentVariableW(L"ProgramFiles", nullptr));
    Run(L"");
    Sleep(kTestPeriodMs * 3 / 2);
    EXPECT_FALSE(ended_);
    ASSERT_TRUE(SetEnvironmentVariableW(L"ProgramFiles", root_.c_str()));
    EXPECT_LE(WaitForStart(GetTickCount(), kTestPeriodMs + kLateMs), kTestPeriodMs + kLateMs);
    EXPECT_TRUE(Ends());
}

TEST_F(Watcher, AClassThatCannotBeRegisteredEndsWithMinusOne) {
    WNDCLASSEXW taken{};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcW;
    taken.hInstance = GetModuleHandleW(nullptr);
    taken.lpszClassName = kWatcherClass;
    ASSERT_NE(RegisterClassExW(&taken), 0);
    EXPECT_EQ(RunSessionWatcher(GetModuleHandleW(nullptr), L"", WatcherSeams{}), kExitNoClass);
    EXPECT_TRUE(UnregisterClassW(kWatcherClass, GetModuleHandleW(nullptr)));
}

// The program itself, with its real period and the system's session check:
// started as the control panel starts it, it starts the panel seven seconds
// after the unlock.
TEST_F(Watcher, TheProgramStartsThePanelSevenSecondsAfterAnUnlock) {
    const std::wstring folder = SystemProgramFiles() + L"\\KLV";
    const bool madeFolder = CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
    const std::wstring panel = folder + L"\\ZRVCONTROL.EXE";
    const std::wstring record = folder + L"\\started.log";
    ASSERT_FALSE(Exists(panel)) << "the prefix holds a control panel of its own";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\watcher_panel_standin.exe").c_str(), panel.c_str(), TRUE));
    DeleteFileW(record.c_str());
    const std::wstring program = ProgramFolder() + L"\\zrvtsr.exe";
    wchar_t line[] = L"zrvtsr.exe x";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    CloseHandle(process.hThread);
    HWND window = nullptr;
    for (int i = 0; i < 500 && (window = WatcherWindow()) == nullptr; ++i) Sleep(kPollMs);
    ASSERT_NE(window, nullptr);
    Sleep(kTestPeriodMs);  // nothing happens without an event
    EXPECT_FALSE(Exists(record));
    const DWORD unlocked = GetTickCount();
    ASSERT_TRUE(PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0));
    const DWORD took = WaitForStart(unlocked, kPeriodMs + kLateMs, record);
    EXPECT_GE(took, kPeriodMs - kEarlyMs);
    EXPECT_LE(took, kPeriodMs + kLateMs);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    DeleteFileW(record.c_str());
    DeleteFileW(panel.c_str());
    if (madeFolder) RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace klv::watcher
