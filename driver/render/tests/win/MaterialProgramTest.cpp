// The materials program run for real, with the stand-in klvdb installed under
// the program files folder the run looks in, and the spooler stand-in's
// queue telling whether the job was cancelled.
#include "driver/render/win/MaterialProgram.h"

#include <gtest/gtest.h>

#include <atomic>

#include "common/base/Thread.h"
#include "driver/render/DeviceRecord.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/settings/tests/FakeDevModeHost.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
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

class MaterialProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"PROGRAMFILES", work.Path().c_str());
        CreateDirectoryW(Installed().c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\klvdb.exe").c_str(),
                              (Installed() + L"\\klvdb.exe").c_str(), FALSE));
        ASSERT_TRUE(GetDatabaseIniPath(resultPath, MAX_PATH));
        WriteText(resultPath, "[KLVDB]\r\nExitCode=0\r\n");  // an earlier job's answer
        KlvSpoolReset();
        KlvSpoolAddPrinter(kPrinter, L"Model 57", L"ZRV-1");
        ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(kPrinter), &printer, nullptr));
        KlvSpoolSetJobState(kPrinter, kPrintingJob, JOB_STATUS_PRINTING);
        GetDesktopWindow();  // the desktop shell whose user runs the program
    }
    void TearDown() override {
        SetConsoleShellFinder(nullptr);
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
    Thread cancel([] {
        Sleep(800);
        KlvSpoolSetJobState(kPrinter, kPrintingJob, JOB_STATUS_PRINTING | JOB_STATUS_DELETING);
    });
    MaterialResult result;
    const DWORD started = GetTickCount();
    EXPECT_EQ(RunMaterialProgram(*Device(), result), MaterialProgramRun::Cancelled);
    cancel.Join();
    EXPECT_LT(GetTickCount() - started, 10000u);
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

}  // namespace
}  // namespace klv
