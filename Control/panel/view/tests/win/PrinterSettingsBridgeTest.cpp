// The main view's Settings button with the tests' own printer settings
// library (ZRVGUI.DLL, harness/settingslib) found through HKLM
// "Software\KLVDb": the block it receives, where its commits land, and the
// page's buttons on every way out.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/sheet/win/ViewPageSlot.h"
#include "Control/panel/view/win/PrinterSettingsLibrary.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "Control/queue/tests/win/OpenTestQueue.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/Registry.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/settingslib/StandInSettingsLibrary.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

// The upper limit for each wait, in milliseconds; a wait ends as soon as its condition holds, so
// only a failing test takes this long.
constexpr DWORD kWaitMs = 10000;

// The machine behind the page. A test sets its facts beforehand and afterwards reads from the
// recorded messages whether a commit reached the panel; an empty list stands for no commit.
class StandInMachine final : public ViewMachine {
public:
    ViewMachineFacts facts;
    std::vector<UINT> sent;
    ViewMachineFacts Facts() const override { return facts; }
    bool SignalCommand(int) override { return true; }
    LRESULT SendToPanel(UINT message, WPARAM, LPARAM) override {
        sent.push_back(message);
        return 1;
    }
};

// Outputs for the JogControl that the page needs before it can be made. Each request succeeds and
// nothing moves, as these tests do not jog.
class NoJogOutputs final : public JogOutputs {
public:
    bool Signal(int) override { return true; }
    bool StartTimer(int) override { return true; }
    void StopTimer(int) override {}
    void PollStatusFast() override {}
};

// A top-level window of any thread with this title.
HWND FindTitled(const wchar_t* title) { return ::FindWindowW(nullptr, title); }

class PrinterSettingsBridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitLanguages(::GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
    }

    void SetUp() override {
        const std::wstring folder = test::ProgramFolder();
        // The folder goes into the key's default value (no value name), and the size counts bytes
        // with the closing zero. It is written again for every test, so a test may delete the key
        // without harming the next one.
        ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, kPrinterSettingsLibraryKey, nullptr,
                                       folder.c_str(),
                                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)), REG_SZ));
        // Loaded from the folder just registered, so that the test steers the same library the
        // page will find.
        ASSERT_TRUE(library_.Load((folder + kPrinterSettingsLibraryFile).c_str()));
        // The tests compare the number of blocks received with 0 or 1, so nothing may be left over
        // from the test before.
        library_.Reset();
        queue_ =
            test::OpenTestQueue(queueHost_, host_, queueFolder_, L"Software\\KLV\\PrinterSettingsBridgeTest");
        machine_.facts.connected = true;
        machine_.facts.machineThreadRunning = true;
    }

    // This also runs when SetUp stopped at a failed assertion, hence the checks for a library,
    // page or sheet that never came to be.
    void TearDown() override {
        // Nothing may outlive the test while the library is still open.
        if (library_.Sheet != nullptr && library_.Sheet() != nullptr) library_.Close();
        // The Settings button coming back is the sign that the library's run has ended. The page
        // must not be destroyed before that.
        if (page_ != nullptr) test::PumpUntil([&] { return Enabled(IDC_VIEW_SETTINGS); }, kWaitMs);
        if (sheet_ != nullptr) ::DestroyWindow(sheet_);
        // The page holds a bare pointer to the queue, so it goes first.
        page_.reset();
        queue_.reset();
    }

    // Jobs "Job A" (queue index count-1) .. ; index 0 the last added.
    void AddJobs(int count) {
        // Each added job takes index 0 and pushes the others up: of three jobs, "Job A" ends at 2,
        // "Job B" at 1 and "Job C" at 0.
        for (int i = 0; i < count; ++i) {
            std::vector<test::SamplePage> list{test::MakeSamplePage(0)};
            list.back().jobName = u"Job " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            const std::wstring spool = spoolFolder_ + L"\\job" + std::to_wstring(i) + L".tmp";
            ASSERT_TRUE(test::WriteFileBytes(spool, test::WriteSampleJob(list)));
            // Copying the path unit by unit is enough, as wchar_t is 16 bits wide on Windows.
            ASSERT_TRUE(queue_->AddJob(std::u16string(spool.begin(), spool.end()), 0, true));
        }
        queue_->Select(0);
    }

    // Needs SetUp's queue, and AddJobs before it where the page should start with jobs. The page
    // keeps bare pointers to the fixture's jog, machine and queue, which therefore have to outlive
    // it.
    void Open() {
        ViewPageRefs refs;
        refs.jog = &jog_;
        refs.machine = &machine_;
        refs.queue = queue_.get();
        page_ = MakeViewPage(0, refs);
        ASSERT_NE(page_, nullptr);
        sheet_ = test::CreateOnePageSheet(page_.get(), IDD_VIEW_PAGE);
        ASSERT_NE(sheet_, nullptr);
        ::ShowWindow(sheet_, SW_SHOW);
        page_->UpdateControls();
    }

    bool Enabled(int id) const { return ::IsWindowEnabled(page_->Control(id)) != FALSE; }
    // The click is sent, so the page's handler has finished on return, but the library is started
    // on another thread. Callers have to wait for the sheet or for the buttons.
    void PressSettings() {
        ::SendMessageW(page_->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_VIEW_SETTINGS, BN_CLICKED),
                       reinterpret_cast<LPARAM>(page_->Control(IDC_VIEW_SETTINGS)));
    }
    // Settings pressed; the library's sheet is open.
    PrinterSettings OpenLibrary() {
        PressSettings();
        // EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(test::PumpUntil([&] { return library_.Sheet() != nullptr; }, kWaitMs));
        EXPECT_FALSE(Enabled(IDC_VIEW_SETTINGS));
        EXPECT_FALSE(Enabled(IDC_VIEW_CLOSE));
        PrinterSettings received;
        // Copies the block the library was given; with a null pointer the same call is used just
        // for the count.
        library_.Received(&received);
        return received;
    }
    void CloseLibrary() {
        ASSERT_TRUE(library_.Close());
        // The sheet's closing reaches the page through messages, so the two buttons come back only
        // while this thread pumps.
        EXPECT_TRUE(
            test::PumpUntil([&] { return Enabled(IDC_VIEW_SETTINGS) && Enabled(IDC_VIEW_CLOSE); }, kWaitMs));
    }
    uint32_t PenPower(PrintJob* job, uint32_t pen) {
        // Zeroed first, so a pen that is not filled in reads as power 0 and not as leftover
        // memory.
        PenParam p{};
        job->GetPenParamRaw(pen, p);
        return p.power;
    }
    // The pen as the job's info file at that position holds it.
    uint32_t SavedPenPower(uint32_t position, uint32_t pen) {
        // A fresh job with a lock of its own reads the file, so the answer comes from the disk and
        // not from the queue's job in memory.
        CriticalSection lock;
        PrintJob job(&lock, &host_);
        job.ReadInfoFile(queue_->GetInfoFileName(position));
        return PenPower(&job, pen);
    }

    // Members are destroyed in reverse order: the folders are declared before the queue and so
    // outlive it. They are also built in this order, which lets the paths come from their holders,
    // host_ from queueHost_ and jog_ from outputs_.
    test::StandInSettingsLibrary library_;
    test::TestFolder spoolFolderHolder_{L"bridge-spool"};
    test::TestFolder queueFolderHolder_{L"bridge-queue"};
    const std::wstring spoolFolder_ = spoolFolderHolder_.Path();
    const std::wstring queueFolder_ = queueFolderHolder_.Path();
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    SharedBrushes brushes_;
    StandInMachine machine_;
    NoJogOutputs outputs_;
    JogControl jog_{outputs_};
    std::unique_ptr<ViewPage> page_;
    HWND sheet_ = nullptr;
};

TEST_F(PrinterSettingsBridge, TheLibraryGetsTheSelectedJobsBlock) {
    AddJobs(2);
    Open();
    // Selected after the page was opened with index 0, so the block has to follow the queue's
    // selection at the time of the press.
    queue_->Select(1);
    PrintJob* job = queue_->GetJobAt(1);
    const PrinterSettings block = OpenLibrary();
    EXPECT_EQ(library_.Received(nullptr), 1);
    EXPECT_EQ(block.Size, kPrinterSettingsSize);
    EXPECT_EQ(block.DriverMode, kSettingsCallerControlPanel);
    // The starting page depends on the job: one without a material (code 0) opens on the advanced
    // page, any other on the materials page.
    EXPECT_EQ(block.CurrentPage,
              job->GetMaterialCode() == 0 ? kSettingsPageAdvanced : kSettingsPageMaterials);
    // The block's page height is the job's field width; the two names do not match, but the
    // pairing is intended here.
    EXPECT_EQ(block.PageHeight, static_cast<uint32_t>(job->GetFieldWidth()));
    EXPECT_EQ(block.Pens[0].Power, PenPower(job, 0));
    EXPECT_EQ(block.JobName, 0u) << "no 32-bit address for the job's name in a 64-bit build";
    EXPECT_EQ(block.Version, 0u);
    CloseLibrary();
    EXPECT_TRUE(machine_.sent.empty()) << "nothing was committed";
}

// The operator selects another job while the library is open: the commit
// still lands on the job the block was made from; two commits apply twice.
TEST_F(PrinterSettingsBridge, CommitsLandOnTheJobTheBlockWasBuiltFrom) {
    // Three jobs keep the roles apart: index 1 is the one edited, index 2 is selected later, and
    // index 0 was selected when the page opened.
    AddJobs(3);
    Open();
    queue_->Select(1);
    PrintJob* built = queue_->GetJobAt(1);
    PrintJob* other = queue_->GetJobAt(2);
    // Noted before the commit, so that the check below can tell an untouched job from one that was
    // written to.
    const uint32_t otherPower = PenPower(other, 0);
    PrinterSettings edited = OpenLibrary();
    queue_->Select(2);

    edited.Pens[0].Power = 777;
    edited.CurrentPage = kSettingsPageMaterials;
    // PlanCommit sets the block that the next Commit hands over. The pen is checked straight after
    // Commit, so the job has to be changed by the time it returns.
    library_.PlanCommit(&edited);
    ASSERT_TRUE(library_.Commit());
    EXPECT_EQ(PenPower(built, 0), 777u);
    EXPECT_EQ(PenPower(other, 0), otherPower);

    edited.Pens[0].Power = 650;
    library_.PlanCommit(&edited);
    ASSERT_TRUE(library_.Commit());
    EXPECT_EQ(PenPower(built, 0), 650u);
    // One message to the panel for each commit; the second is not merged with the first.
    EXPECT_EQ(std::count(machine_.sent.begin(), machine_.sent.end(), kMsgRunningPens), 2);
    CloseLibrary();

    // The job's info file holds the commit once its background saves are
    // done (read only then: a reader holding the file would fail the save's
    // replace).
    EXPECT_TRUE(test::PumpUntil(
        [&] {
            // The saves run in the background, so their state is read under the queue's lock. It
            // is released again at each pass, which lets the saves go on.
            ScopedLock hold(queue_->Lock());
            return !built->SavesRunning();
        },
        kWaitMs));
    EXPECT_EQ(SavedPenPower(1, 0), 650u);
    // The job selected in the meantime must not have the value in its file either; the check in
    // memory alone would miss a save to the wrong position.
    EXPECT_NE(SavedPenPower(2, 0), 650u);
    DWORD page = 99;
    ASSERT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, L"Software\\KLV\\NRQ", L"PrinterPage", &page,
                                  sizeof page, nullptr));
    // The page left open in the library is remembered in the registry: it is the CurrentPage that
    // the commits carried.
    EXPECT_EQ(page, kSettingsPageMaterials);
}

TEST_F(PrinterSettingsBridge, ACommitForADeletedJobWritesNothingAndSaysSo) {
    AddJobs(2);
    Open();
    queue_->Select(1);
    PrinterSettings edited = OpenLibrary();
    // Deleted while the library holds a block made from it. The block cannot be applied any more,
    // and the job left at index 0 must not be taken in its place.
    ASSERT_TRUE(queue_->DeleteJob(1));
    const uint32_t remaining = PenPower(queue_->GetJobAt(0), 0);

    std::wstring told;
    // The watch has to be set up before Commit: the message box opens while Commit is still
    // running, and that call cannot return until someone answers the box.
    test::WhenShown box(
        ::GetCurrentThreadId(), [](HWND w) { return test::WindowText(w) == L"Settings Not Applied"; },
        [&](HWND w) {
            told = test::WindowText(w);
            ::PostMessageW(w, WM_COMMAND, IDOK, 0);
        });
    edited.Pens[0].Power = 777;
    library_.PlanCommit(&edited);
    // Commit itself still succeeds; the refusal shows only in the box, the unchanged pen and the
    // missing message to the panel.
    ASSERT_TRUE(library_.Commit());
    EXPECT_TRUE(box.Found()) << "the operator is told";
    EXPECT_EQ(PenPower(queue_->GetJobAt(0), 0), remaining);
    EXPECT_TRUE(machine_.sent.empty());
    CloseLibrary();
}

TEST_F(PrinterSettingsBridge, AMissingLibraryIsReportedAndTheButtonsComeBack) {
    AddJobs(1);
    Open();
    // SetUp has already loaded the library for the test's own use, so only the page's search
    // through the registry fails.
    ASSERT_EQ(::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPrinterSettingsLibraryKey), ERROR_SUCCESS);
    PressSettings();
    HWND box = nullptr;
    ASSERT_TRUE(test::PumpUntil([&] { return (box = FindTitled(L"Library Error")) != nullptr; }, kWaitMs));
    // The buttons stay off until the error has been answered, so a second press cannot start
    // another launch behind the box.
    EXPECT_FALSE(Enabled(IDC_VIEW_SETTINGS));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(
        test::PumpUntil([&] { return Enabled(IDC_VIEW_SETTINGS) && Enabled(IDC_VIEW_CLOSE); }, kWaitMs));
    EXPECT_EQ(library_.Received(nullptr), 0);
}

// The control panel's sheet, closing or cancelled while the library is open,
// closes only the library's sheet; the page gets its buttons back.
TEST_F(PrinterSettingsBridge, TheSheetsCancelClosesOnlyTheLibrary) {
    AddJobs(1);
    Open();
    OpenLibrary();
    // Called in place of the library's own Close: this is the way the control panel's sheet ends
    // the library's.
    ClosePrinterSettingsSheet();
    EXPECT_TRUE(
        test::PumpUntil([&] { return Enabled(IDC_VIEW_SETTINGS) && Enabled(IDC_VIEW_CLOSE); }, kWaitMs));
    EXPECT_EQ(library_.Sheet(), nullptr);
    // The control panel's sheet has to survive; only the library's sheet is gone.
    EXPECT_TRUE(::IsWindow(sheet_));
    EXPECT_TRUE(machine_.sent.empty());
}

// The queue empties between the press and the launch: the buttons still come back.
TEST_F(PrinterSettingsBridge, AQueueEmptiedBeforeTheLaunchGivesTheButtonsBack) {
    AddJobs(1);
    Open();
    {
        // Holding the lock fixes the order of events: the launch can start but cannot look at the
        // queue until the job is deleted. The hold ends before the wait below; otherwise the
        // launch would never get on and the buttons would stay off.
        ScopedLock hold(queue_->Lock());  // the launch thread waits for it
        PressSettings();
        ::Sleep(200);
        ASSERT_TRUE(queue_->DeleteJob(0));
    }
    EXPECT_TRUE(
        test::PumpUntil([&] { return Enabled(IDC_VIEW_SETTINGS) && Enabled(IDC_VIEW_CLOSE); }, kWaitMs));
    // With no job left there is nothing to build a block from, so the library must not have been
    // given one.
    EXPECT_EQ(library_.Received(nullptr), 0);
}

}  // namespace
}  // namespace klv
