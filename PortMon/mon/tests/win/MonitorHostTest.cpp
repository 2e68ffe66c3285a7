#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "PortMon/mon/PortConfig.h"
#include "PortMon/mon/tests/win/MonitorFixture.h"
#include "common/base/Thread.h"
#include "common/base/win/UniqueHandle.h"
#include "common/protocol/JobArrivalProtocol.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

using namespace std::chrono;
using test::kPrinter;

const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The path is narrowed character by character, which suits plain ASCII paths. An absent file
// yields an empty string, so PanelLog returns "" when the panel has logged nothing.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using test::Exists;
using test::JobResult;
using test::SpoolFile;
using test::SpoolFolder;

class JobHandOver : public test::MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        work = folder.Path();
        CreateDirectoryW((work + L"\\KLV").c_str(), nullptr);
        CreateDirectoryW((work + L"\\taken").c_str(), nullptr);
        // The previous test's signal program may still be running from this
        // folder on a loaded machine, which keeps its file; wait for it.
        bool copied = false;
        // Up to 600 tries 50 ms apart, about 30 seconds.
        for (int i = 0; i < 600 && !copied; ++i) {
            copied = CopyFileW((test::ProgramFolder() + L"\\zrvsignal.exe").c_str(),
                               (work + L"\\KLV\\zrvsignal.exe").c_str(), FALSE) != FALSE;
            if (!copied) Sleep(50);
        }
        ASSERT_TRUE(copied);
        // The work folder now holds KLV\zrvsignal.exe, so a lookup under %PROGRAMFILES%\KLV finds
        // this copy. The variable is set before Load, so the monitor does not start with the old
        // value.
        SetEnvironmentVariableW(L"PROGRAMFILES", work.c_str());
        CreateDirectoryW(SpoolFolder().c_str(), nullptr);  // the control panel's part
        // Ports 1 to 3 have type 0, the USB type, the third with an empty id; port 4 has type 3,
        // which counts as not configured.
        Load({{L"ZRV-1", L"0,4294967295,ZRV"},
              {L"ZRV-2", L"0,4294967295,ZRV"},
              {L"ZRV-3", L"0,4294967295,"},
              {L"ZRV-4", L"3,0,ZRV"}});
    }
    void TearDown() override {
        StopPanel();
        MonitorTest::TearDown();
    }

    void StartPanel(const wchar_t* mode) {
        // Built in a string of its own because CreateProcessW may write to the command line it is
        // given.
        std::wstring line = L"zrvcontrol_standin.exe " + std::wstring(mode) + L" " + work + L"\\taken";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW((test::ProgramFolder() + L"\\zrvcontrol_standin.exe").c_str(), line.data(),
                                   nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &panel));
        CloseHandle(panel.hThread);
        // A job signalled before the panel's window exists would find no panel, so this waits for
        // the window, up to about 30 seconds.
        for (int i = 0; i < 600 && !FindWindowW(W(protocol::kPanelWindowClass), nullptr); ++i) Sleep(50);
        ASSERT_NE(FindWindowW(W(protocol::kPanelWindowClass), nullptr), nullptr);
    }
    void StopPanel() {
        if (panel.hProcess == nullptr) return;
        // WM_CLOSE is posted, not sent, so a panel that no longer handles messages cannot block
        // the test; after 5 seconds it is terminated.
        if (HWND window = FindWindowW(W(protocol::kPanelWindowClass), nullptr))
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(panel.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(panel.hProcess, 1);
        CloseHandle(panel.hProcess);
        panel = {};
    }

    std::string PanelLog() { return ReadAll(work + L"\\taken\\panel.log"); }

    test::TestFolder folder{L"handover"};
    std::wstring work;
    PROCESS_INFORMATION panel{};
};

// Compared with the whole command list, so a job marked sent twice or given another command as
// well fails the test.
const std::vector<DWORD> kSent{JOB_CONTROL_SENT_TO_PRINTER};

TEST_F(JobHandOver, JobTravelsToThePanelAndIsMarkedSent) {
    StartPanel(L"take");
    // The length is given because the data contains NUL bytes: 12 for the token, 1 NUL, 10 of text
    // and 3 more bytes make 26.
    const std::string data("TOKEN_HEADER\0job bytes \xff\x00\x01", 26);
    const JobResult r = RunJob(3, 41, data);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(PanelLog(), "3 " + std::to_string(protocol::JobSignalTag) + "\r\n");
    EXPECT_EQ(ReadAll(work + L"\\taken\\job-3-1.bin"), data);
    EXPECT_FALSE(Exists(SpoolFile(3)));
    EXPECT_EQ(Commands(41), kSent);
}

TEST_F(JobHandOver, PanelDeletingTheFileEndsTheWaitAtOnce) {
    StartPanel(L"delete");
    const JobResult r = RunJob(1, 7, "abc");
    EXPECT_TRUE(r.ok);
    EXPECT_GE(r.endTook.count(), 90) << "the file went after the signal";
    EXPECT_LT(r.endTook.count(), 3000) << "the wait ends at the next round, not at the time limit";
    EXPECT_EQ(Commands(7), kSent);
}

// Jobs that reach nobody stay in the spooler's queue with the reason beside them.
TEST_F(JobHandOver, UndeliveredJobsAreNeverMarkedSent) {
    struct Case {
        const char* what;
        unsigned port;
        const char* storedValue;
        DWORD error;
        const wchar_t* reason;
    };
    // No panel is started in this test, which is what the first case needs. A null storedValue
    // keeps the port as SetUp loaded it, so port 4 still has type 3; the last case turns port 2
    // into a network port with an empty id.
    const Case cases[] = {
        {"no control panel", 1, nullptr, ERROR_SERVICE_NOT_ACTIVE, L"control panel is not running"},
        {"unknown port type", 4, nullptr, ERROR_INVALID_PARAMETER, L"not configured"},
        {"network port without a network id", 2, "1,0,", ERROR_INVALID_PARAMETER, L"no network id"},
    };
    DWORD jobId = 100;
    for (const Case& c : cases) {
        if (c.storedValue) {
            PortConfig config{};
            ASSERT_TRUE(ParsePortProfileValue(
                std::u16string(c.storedValue, c.storedValue + strlen(c.storedValue)), config));
            // The stored text carries only type, address and id, so the record size and the slot,
            // one less than the port number, are filled in for SetPort.
            config.cbSize = kPortConfigSize;
            config.index = static_cast<uint8_t>(c.port - 1);
            HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
            ASSERT_EQ(Xcv(admin, L"SetPort", &config, sizeof config, nullptr, 0), 0u);
            ClosePrinter(admin);
        }
        const JobResult r = RunJob(c.port, ++jobId, "data");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_TRUE(Commands(jobId).empty()) << c.what;
        EXPECT_NE(Status(jobId).find(c.reason), std::wstring::npos) << c.what;
        EXPECT_FALSE(Exists(SpoolFile(c.port))) << c.what;
    }
}

TEST_F(JobHandOver, HeldPreviousFileBlocksOnlyItsOwnPort) {
    StartPanel(L"take");
    // Share mode 0 shuts out other opens of port 2's spool file while this handle lives, so job 20
    // has to wait.
    HANDLE held = CreateFileW(SpoolFile(2).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::atomic<bool> blockedDone{false};
    JobResult blocked{};
    Thread waiter([&] {
        blocked = RunJob(2, 20, "second");
        blockedDone = true;
    });
    Sleep(300);
    // Meanwhile another port and the administration commands still work.
    const JobResult other = RunJob(1, 21, "first");
    EXPECT_TRUE(other.ok);
    EXPECT_FALSE(blockedDone) << "port 2 is still waiting for its file";
    HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
    const BYTE two = 2;
    EXPECT_EQ(Xcv(admin, L"Acknowledge", &two, 1, nullptr, 0), 0u);
    ClosePrinter(admin);
    // held is closed only after the join, so job 20 has to end without getting its file, and
    // blocked is read once its writer has finished.
    waiter.Join();
    CloseHandle(held);
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(blocked.error, static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_TRUE(Commands(20).empty());
    EXPECT_EQ(Commands(21), kSent);
}

TEST_F(JobHandOver, ShutdownReleasesAWaitingEndDocPort) {
    StartPanel(L"keep");  // signalled, but neither takes nor acknowledges
    Thread stopper([&] {
        // The pause lets the job reach pfnEndDocPort, so that the shutdown arrives while that call
        // waits.
        Sleep(500);
        monitor->pfnShutdown(monitorHandle);
    });
    const JobResult r = RunJob(1, 30, "data");
    stopper.Join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_LT(r.endTook.count(), 5000);
    EXPECT_TRUE(Commands(30).empty());
}

TEST_F(JobHandOver, ShutdownReleasesAnEndDocPortBehindAHungPanel) {
    StartPanel(L"hang");  // the signal program's message never returns
    Thread stopper([&] {
        Sleep(1000);
        monitor->pfnShutdown(monitorHandle);
    });
    const JobResult r = RunJob(1, 31, "data");
    stopper.Join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_LT(r.endTook.count(), 6000);
    EXPECT_TRUE(Commands(31).empty());
}

TEST_F(JobHandOver, SpoolFileGoneAtTheEndIsNotSent) {
    StartPanel(L"take");
    // The spool folder moves between the start and the end of the job: at the
    // end no spool file is where the hand-over looks for it.
    HKEY shellFolders = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, &shellFolders),
              ERROR_SUCCESS);
    const UniqueRegistryKey key(shellFolders);
    wchar_t original[MAX_PATH] = {};
    DWORD size = sizeof original - sizeof(wchar_t);
    ASSERT_EQ(RegQueryValueExW(key.Get(), L"Common AppData", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(original), &size),
              ERROR_SUCCESS);
    const std::wstring elsewhere = work + L"\\elsewhere";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    // The folder exists at the new place, so only the file is absent and the expected error is
    // ERROR_FILE_NOT_FOUND.
    CreateDirectoryW((elsewhere + L"\\KLVZRV").c_str(), nullptr);
    const auto setAppData = [&](const std::wstring& folder) {
        // The size of a REG_SZ value includes the terminator, hence the size + 1.
        return RegSetValueExW(key.Get(), L"Common AppData", 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(folder.c_str()),
                              static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    };
    const std::wstring name = reinterpret_cast<const wchar_t*>(protocol::PortName(1).c_str());
    HANDLE handle = Port(name.c_str());
    ASSERT_TRUE(monitor->pfnStartDocPort(handle, const_cast<wchar_t*>(kPrinter), 32, 1, nullptr));
    ASSERT_EQ(setAppData(elsewhere), ERROR_SUCCESS);
    const BOOL ended = monitor->pfnEndDocPort(handle);
    const DWORD error = GetLastError();
    // Put back before the checks on the result, and before SpoolFile(1) is asked for the file that
    // the start made in the original folder.
    ASSERT_EQ(setAppData(original), ERROR_SUCCESS);
    monitor->pfnClosePort(handle);
    DeleteFileW(SpoolFile(1).c_str());
    EXPECT_FALSE(ended);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(Commands(32).empty());
    EXPECT_NE(Status(32).find(L"spool file was gone"), std::wstring::npos);
    EXPECT_EQ(PanelLog(), "") << "the panel is not signalled for a job that is not there";
}

TEST_F(JobHandOver, PortDeletedWhileTheStartWaitsForItsFileGetsNoJob) {
    HANDLE held = CreateFileW(SpoolFile(2).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HANDLE port = Port(L"ZRV-2");
    BOOL started = TRUE;
    DWORD error = 0;
    Thread starter([&] {
        started = monitor->pfnStartDocPort(port, const_cast<wchar_t*>(kPrinter), 40, 1, nullptr);
        // The last error belongs to the thread, so it is fetched in the one that made the call.
        error = GetLastError();
    });
    Sleep(300);  // the start waits for the file outside the lock
    HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
    const wchar_t deleted[] = L"ZRV-2";
    // The port is deleted while held still blocks the start; closing held afterwards lets the
    // start go on and find the port gone.
    EXPECT_EQ(Xcv(admin, L"DeletePort", deleted, sizeof deleted, nullptr, 0), 0u);
    ClosePrinter(admin);
    CloseHandle(held);
    starter.Join();
    EXPECT_FALSE(started);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    // No job holds the file of the deleted port.
    HANDLE again = CreateFileW(SpoolFile(2).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
    DeleteFileW(SpoolFile(2).c_str());
    monitor->pfnClosePort(port);
}

TEST_F(JobHandOver, EveryOperationFromSeveralThreadsAtOnce) {
    StartPanel(L"take");
    std::atomic<bool> done{false};
    std::vector<Thread> threads;
    std::atomic<int> delivered{0};
    for (unsigned port = 1; port <= 3; ++port) {
        // port is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, port] {
            for (DWORD job = 0; job < 3; ++job)
                if (RunJob(port, port * 10 + job, "port " + std::to_string(port)).ok) ++delivered;
        });
    }
    threads.emplace_back([&] {
        while (!done) {
            DWORD needed = 0, count = 0;
            BYTE buffer[512];
            EXPECT_TRUE(
                monitor->pfnEnumPorts(monitorHandle, nullptr, 2, buffer, sizeof buffer, &needed, &count));
            EXPECT_EQ(count, 4u);
            HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
            char config[24];
            EXPECT_EQ(Xcv(admin, L"GetPort", L"ZRV-2\0", 12, config, 24), 0u);
            ClosePrinter(admin);
            DWORD read = 0;
            HANDLE port4 = Port(L"ZRV-4");
            EXPECT_FALSE(monitor->pfnReadPort(port4, buffer, 4, &read));
            EXPECT_FALSE(
                monitor->pfnGetPrinterDataFromPort(port4, 0, nullptr, nullptr, 0, nullptr, 0, &read));
        }
    });
    // The three job threads are joined first; the polling thread, last in the list, ends only once
    // done is set, so joining it earlier would wait forever.
    for (size_t i = 0; i < 3; ++i) threads[i].Join();
    done = true;
    threads.back().Join();
    // Three ports with three jobs each; the job ids are 10 to 12, 20 to 22 and 30 to 32.
    EXPECT_EQ(delivered, 9);
    for (unsigned port = 1; port <= 3; ++port)
        for (DWORD job = 0; job < 3; ++job) EXPECT_EQ(Commands(port * 10 + job), kSent);
}

}  // namespace
}  // namespace klv
