// The materials program run for real, with the stand-in klvdb installed under
// the program files folder the run looks in, and the spooler stand-in's
// queue telling whether the job was cancelled.
#include "driver/render/win/MaterialProgram.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <atomic>
#include <ostream>
#include <vector>

#include "common/base/Thread.h"
#include "driver/render/DeviceRecord.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "common/settings/tests/FakeDevModeHost.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"

namespace klv {

// Outcomes by name in the tests' failure reports.
void PrintTo(MaterialProgramRun run, std::ostream* out) {
    constexpr const char* kNames[] = {"Missing", "NotStarted", "Cancelled", "Answered", "Busy", "Refused"};
    *out << kNames[static_cast<int>(run)];
}

namespace {

constexpr wchar_t kPrinter[] = L"Engraver";
constexpr DWORD kPrintingJob = 7;

// A platform that records the messages the run shows.
class QuietHost : public DriverHost {
public:
    mutable std::vector<std::u16string> messages;
    bool WritePrinter(void*, const void*, uint32_t, uint32_t*) const override { return false; }
    void ShowMessageInUserSession(const char16_t* text, const char16_t* caption, uint32_t) const override {
        messages.push_back(std::u16string(caption) + u"|" + text);
    }
    bool LoadDriverString(uint32_t, char16_t*, int) const override { return false; }
    bool CheckAbort(PDEV&) const override { return false; }
    int GetPrinterDevMode(void*, EngraverDevMode*, bool) const override { return 0; }
    void DeleteBandDumps() const override {}
    const DevModeHost& Settings() const override { return settings; }
    test::FakeDevModeHost settings;
};

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::string ReadText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(file);
    text.resize(got);
    return text;
}

void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// The host's path of a file under Wine; empty elsewhere.
std::string HostPath(const std::wstring& path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto name = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!name) return {};
    char* unix = name(path.c_str());
    if (!unix) return {};
    std::string text(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
}

// Runs a host program under Wine (Wine makes no links itself) until `done`
// holds; Wine does not see such a program end, so the outcome is waited for.
// False elsewhere, or when it does not come about within a bound.
template <typename Done>
bool RunHostProgram(const wchar_t* program, const std::string& arguments, Done done) {
    constexpr DWORD kLongestMs = 10000, kPollMs = 20;
    std::wstring line = std::wstring(L"x ") + std::wstring(arguments.begin(), arguments.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    for (DWORD waited = 0; waited < kLongestMs; waited += kPollMs) {
        if (done()) return true;
        Sleep(kPollMs);
    }
    return done();
}

// The owner of a file or folder as SID text; empty when it cannot be read.
std::wstring OwnerOf(const std::wstring& path) {
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> descriptor(needed);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    wchar_t* text = nullptr;
    if (!GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), needed, &needed) ||
        !GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || !owner ||
        !ConvertSidToStringSidW(owner, &text))
        return {};
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

class MaterialProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"PROGRAMFILES", work.Path().c_str());
        CreateDirectoryW(Installed().c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\klvdb.exe").c_str(),
                              (Installed() + L"\\klvdb.exe").c_str(), FALSE));
        ASSERT_TRUE(GetDatabaseIniPath(resultPath, MAX_PATH));
        CreateDirectoryW(FolderOf(resultPath).c_str(), nullptr);
        DeleteFileW(resultPath);
        WriteText(resultPath, "[KLVDB]\r\nExitCode=0\r\nMaterialName=Pine\r\n");  // an earlier job's answer
        KlvSpoolReset();
        KlvSpoolAddPrinter(kPrinter, L"Model 57", L"ZRV-1");
        ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(kPrinter), &printer, nullptr));
        KlvSpoolSetJobState(kPrinter, kPrintingJob, JOB_STATUS_PRINTING);
        GetDesktopWindow();  // the desktop shell whose user runs the program
    }
    void TearDown() override {
        SetConsoleShellFinder(nullptr);
        SetRunLockWait(0);
        if (printer) ClosePrinter(printer);
    }
    std::wstring Installed() const { return work.Path() + L"\\KLVDb"; }
    void Script(const std::string& text) { WriteText(Installed() + L"\\klvdb-script.txt", text); }
    std::string Log() const { return ReadText(Installed() + L"\\klvdb.log"); }
    PDEV* Device() {
        PDEV* p = AllocatePdev(host, printer);
        devices.push_back(p);
        return p;
    }
    ~MaterialProgramTest() override {
        for (PDEV* p : devices) ReleasePdev(p);
    }

    test::TestFolder work{L"klvdb-run"};
    wchar_t resultPath[MAX_PATH] = {};
    HANDLE printer = nullptr;
    QuietHost host;
    std::vector<PDEV*> devices;
};

TEST_F(MaterialProgramTest, AnswerIsReadFromTheResultFile) {
    Script("write\n[KLVDB]\r\nExitCode=0\r\nRasterPower=5000\r\nMaterialName=Oak\r\nPwrCal3=x\r\n");
    MaterialResult result;
    ASSERT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Answered);
    EXPECT_EQ(result.values["ExitCode"], u"0");
    EXPECT_EQ(result.values["RasterPower"], u"5000");
    EXPECT_EQ(result.values["MaterialName"], u"Oak");
    EXPECT_EQ(result.values["PwrCal3"], u"x");
    EXPECT_EQ(result.values.count("RasterSpeed"), 0u);  // absent, not empty
    // The stand-in accepted how it was started: no command line, its own folder.
    EXPECT_EQ(Log(), "start 1\r\nend 1\r\n");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(MaterialProgramTest, ProgramThatEndsWithoutAnsweringLeavesNoResult) {
    Script("none\n");
    MaterialResult result;
    ASSERT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Answered);
    EXPECT_EQ(result.values["ExitCode"], u"-1");  // not the earlier job's 0
    // The rest of the earlier answer stays for the program to show.
    EXPECT_EQ(result.values["MaterialName"], u"Pine");
}

TEST_F(MaterialProgramTest, MissingProgramOrUser) {
    Script("write\n[KLVDB]\r\nExitCode=0\r\n");
    MaterialResult result;
    // No console session's shell to run it for: it is never started.
    SetConsoleShellFinder([]() -> HANDLE { return nullptr; });
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::NotStarted);
    EXPECT_EQ(Log(), "");
    SetConsoleShellFinder(nullptr);

    DeleteFileW((Installed() + L"\\klvdb.exe").c_str());
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Missing);
    SetEnvironmentVariableW(L"PROGRAMFILES", nullptr);
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Missing);
}

TEST_F(MaterialProgramTest, CancellingTheJobEndsTheWaitAndTheProgram) {
    Script("wait\nwrite\n[KLVDB]\r\nExitCode=0\r\n");
    // The job is cancelled once the program runs: on a busy machine starting
    // it can take longer than any fixed pause.
    Thread cancel([this] {
        for (int waited = 0; Log().empty() && waited < 20000; waited += 50) Sleep(50);
        KlvSpoolSetJobState(kPrinter, kPrintingJob, JOB_STATUS_PRINTING | JOB_STATUS_DELETING);
    });
    MaterialResult result;
    const DWORD started = GetTickCount();
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Cancelled);
    cancel.Join();
    EXPECT_LT(GetTickCount() - started, 30000u);
    // The program was ended before it answered, and cannot answer later.
    WriteText(Installed() + L"\\klvdb-go", "");
    Sleep(500);
    EXPECT_EQ(Log(), "start 1\r\n");
    EXPECT_NE(ReadText(resultPath).find("ExitCode=-1"), std::string::npos);
}

TEST_F(MaterialProgramTest, TwoJobsAtOnceTakeTurns) {
    Script("delay 600\nwrite\n[KLVDB]\r\nExitCode=0\r\nRasterPower=%RUN%000\r\n");
    MaterialResult first, second;
    std::atomic<int> answered{0};
    PDEV* a = Device();
    PDEV* b = Device();
    Thread one([&] { answered += RunMaterialProgram(*a, first) == MaterialProgramRun::Answered; });
    Thread two([&] { answered += RunMaterialProgram(*b, second) == MaterialProgramRun::Answered; });
    one.Join();
    two.Join();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(Log(), "start 1\r\nend 1\r\nstart 2\r\nend 2\r\n");  // one run after the other
    // Each job read the answer of its own run.
    EXPECT_NE(first.values["RasterPower"], second.values["RasterPower"]);
}

// A user who made a second name for the result file (a hard link to a file of
// someone else) would have the driver write into that file, and could change
// the answer through it.
TEST_F(MaterialProgramTest, ResultFileWithASecondNameIsRefused) {
    Script("write\n[KLVDB]\r\nExitCode=0\r\n");
    const std::wstring other = FolderOf(FolderOf(resultPath)) + L"\\klvdb-other-file.txt";
    WriteText(other, "another's file\r\n");
    DeleteFileW(resultPath);
    ASSERT_TRUE(CreateHardLinkW(resultPath, other.c_str(), nullptr));
    MaterialResult result;
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Refused);
    EXPECT_EQ(ReadText(other), "another's file\r\n");
    EXPECT_EQ(Log(), "");  // never started
    DeleteFileW(resultPath);
    DeleteFileW(other.c_str());
}

// A handle to the result file kept from an earlier run (whose user could
// write it) cannot change this run's answer: each run has a new file.
TEST_F(MaterialProgramTest, HandleKeptFromAnEarlierRunDoesNotReachTheAnswer) {
    Script("delay 600\nnone\n");
    HANDLE kept =
        CreateFileW(resultPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(kept, INVALID_HANDLE_VALUE);
    Thread writer([kept] {
        Sleep(300);  // while the program runs
        const std::string forged = "[KLVDB]\r\nExitCode=0\r\nRasterPower=1\r\n";
        DWORD written = 0;
        SetFilePointer(kept, 0, nullptr, FILE_BEGIN);
        WriteFile(kept, forged.data(), static_cast<DWORD>(forged.size()), &written, nullptr);
        SetEndOfFile(kept);
    });
    MaterialResult result;
    const MaterialProgramRun run = RunMaterialProgram(*Device(), result);
    writer.Join();
    CloseHandle(kept);
    // Refusing the file held open is as good as an answer the handle missed.
    if (run == MaterialProgramRun::Answered) {
        EXPECT_EQ(result.values["ExitCode"], u"-1");
        EXPECT_EQ(result.values.count("RasterPower"), 0u);
    } else {
        EXPECT_EQ(run, MaterialProgramRun::Refused);
    }
}

// A result folder that is a link leads the driver's write elsewhere. Wine
// makes no links itself, so the host's ln makes one; skipped where that is
// not possible.
TEST_F(MaterialProgramTest, ResultFolderThatIsALinkIsRefused) {
    Script("write\n[KLVDB]\r\nExitCode=0\r\n");
    const std::wstring folder = FolderOf(resultPath);
    const std::wstring elsewhere = work.Path() + L"\\elsewhere";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    DeleteFileW(resultPath);
    RemoveDirectoryW(folder.c_str());
    const std::string linkHost = HostPath(folder), targetHost = HostPath(elsewhere);
    if (linkHost.empty() || targetHost.empty() ||
        !RunHostProgram(L"Z:\\bin\\ln", "-s " + targetHost + " " + linkHost,
                        [&] { return IsLink(folder); })) {
        CreateDirectoryW(folder.c_str(), nullptr);
        GTEST_SKIP() << "no link can be made here";
    }
    MaterialResult result;
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Refused);
    EXPECT_EQ(GetFileAttributesW((elsewhere + L"\\klvdb.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(RunHostProgram(L"Z:\\bin\\rm", linkHost, [&] { return !IsLink(folder); }));
    CreateDirectoryW(folder.c_str(), nullptr);
}

// A result folder another account made first (and so may change) is not
// used. Wine gives a folder the owner of the host's file, so the host's
// chown hands it to another; skipped where that is not allowed.
TEST_F(MaterialProgramTest, ResultFolderOfAnotherAccountIsRefused) {
    Script("write\n[KLVDB]\r\nExitCode=0\r\n");
    const std::wstring folder = FolderOf(resultPath);
    const std::wstring ours = OwnerOf(folder);
    const std::string folderHost = HostPath(folder);
    constexpr char kAnotherHostUser[] = "12345";
    if (ours.empty() || folderHost.empty() ||
        !RunHostProgram(L"Z:\\bin\\chown", std::string(kAnotherHostUser) + " " + folderHost,
                        [&] { return OwnerOf(folder) != ours; }))
        GTEST_SKIP() << "the folder cannot be given to another account here";
    MaterialResult result;
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Refused);
    EXPECT_EQ(Log(), "");
    // Made again, the folder is the driver's own.
    DeleteFileW(resultPath);
    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Answered);
    EXPECT_EQ(OwnerOf(folder), ours);
}

// Any user may take the run lock and keep it: a job waits for it only so
// long, then fails.
TEST_F(MaterialProgramTest, RunLockKeptByAnotherIsGivenUpAfterTheBound) {
    Script("write\n[KLVDB]\r\nExitCode=0\r\n");
    constexpr DWORD kBoundMs = 700;
    SetRunLockWait(kBoundMs);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Thread keeper([&] {
        HANDLE lock = CreateMutexW(nullptr, TRUE, kMaterialRunMutexName);
        SetEvent(taken);
        WaitForSingleObject(release, 60000);
        ReleaseMutex(lock);
        CloseHandle(lock);
    });
    ASSERT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
    MaterialResult result;
    const DWORD started = GetTickCount();
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Busy);
    const DWORD waited = GetTickCount() - started;
    EXPECT_GE(waited, kBoundMs - kMaterialProgramPollMs);
    EXPECT_LT(waited, 10000u);
    EXPECT_EQ(Log(), "");
    SetEvent(release);
    keeper.Join();
    CloseHandle(taken);
    CloseHandle(release);
    // Once let go, the next job runs.
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Answered) << Log();
}

// The spooler renders a job as the user who printed it; the result file is
// made as the driver's process, and the thread is that user again after.
TEST_F(MaterialProgramTest, ImpersonationIsTakenUpAgainAfterTheRun) {
    Script("write\n[KLVDB]\r\nExitCode=0\r\n");
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    MaterialResult result;
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Answered);
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    if (token) CloseHandle(token);
    RevertToSelf();
}

}  // namespace
}  // namespace klv
