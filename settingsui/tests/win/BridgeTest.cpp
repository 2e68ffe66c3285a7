// The control panel's Settings button with the real printer settings library
// (its test build over the seeded materials), found through HKLM
// "Software\KLVDb" as the panel finds it: a material picked in the library's
// sheet and committed with OK reaches the job the block was built from.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/win/SystemProfileHost.h"
#include "Control/panel/sheet/win/ViewPageSlot.h"
#include "Control/panel/view/win/PrinterSettingsLibrary.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/tests/win/OpenTestQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/Registry.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/spooler/TestFolder.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv {
namespace {

// Upper limit for each wait on the library's sheet, so a sheet that fails to appear ends in a
// failed check and not in a hang.
constexpr DWORD kWaitMs = 10000;

// Answers the view page in place of a machine. Facts() returns the public member as it is at the
// time of the call, so a test changes the machine by assigning to facts; commands report success
// and do nothing.
class StandInMachine final : public ViewMachine {
public:
    ViewMachineFacts facts;
    ViewMachineFacts Facts() const override { return facts; }
    bool SignalCommand(int) override { return true; }
    LRESULT SendToPanel(UINT, WPARAM, LPARAM) override { return 1; }
};

// Lets JogControl be built without hardware: signals and timers report success, but no timer ever
// runs.
class NoJogOutputs final : public JogOutputs {
public:
    bool Signal(int) override { return true; }
    bool StartTimer(int) override { return true; }
    void StopTimer(int) override {}
    void PollStatusFast() override {}
};

// Selects a list item by its whole text and returns false, with the selection untouched, if there
// is none. LB_SETCURSEL sends no LBN_SELCHANGE of its own, so the page is told by hand; without
// that it would not react to the choice.
bool ChooseItem(HWND page, int listId, const wchar_t* text) {
    const HWND list = ::GetDlgItem(page, listId);
    // An index of -1 makes the search cover the list from its first item.
    const LRESULT item =
        ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (item == LB_ERR) return false;
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return true;
}

class SettingsLibraryBridge : public ::testing::Test {
protected:
    // The language state belongs to the process, so it is set up once for the suite and before any
    // page is created.
    static void SetUpTestSuite() {
        InitLanguages(::GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
    }

    void SetUp() override {
        const std::wstring folder = test::ProgramFolder();
        // The library is looked up through this key, so it must name the program's folder before
        // the Settings button is pressed. The size is in bytes and counts the terminating null, as
        // REG_SZ data requires.
        ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, kPrinterSettingsLibraryKey, nullptr,
                                       folder.c_str(),
                                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)), REG_SZ));
        InitSettingsFile(L"ZRV");
        // Set to 0 so that the result does not depend on what the settings file held before.
        for (const char16_t* key : {kPowerTopKey, kPowerBottomKey, kAirAssistKey, kRetailModeKey})
            WriteSetting(key, 0);
        queue_ =
            test::OpenTestQueue(queueHost_, host_, queueFolder_, L"Software\\KLV\\SettingsLibraryBridgeTest");
        // Set before Open, so the page never sees the machine as disconnected.
        machine_.facts.connected = true;
        machine_.facts.machineThreadRunning = true;
    }

    // Also runs after a failed test, when the library's sheet may still be open or the page was
    // never made, hence the null checks. The sheet is cancelled and the Settings button awaited
    // first, so the library has finished before the page goes. The window is destroyed before its
    // page object, and the page before the queue it points to.
    void TearDown() override {
        const HWND sheet = ::FindWindowW(nullptr, L"KLVGUI PROPSHEET");
        if (sheet != nullptr) ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
        if (page_ != nullptr) test::PumpUntil([&] { return Enabled(IDC_VIEW_SETTINGS); }, kWaitMs);
        if (sheet_ != nullptr) ::DestroyWindow(sheet_);
        page_.reset();
        queue_.reset();
    }

    // Writes a one-page spool file, queues it as job 0 and selects it. The file has to exist
    // before the queue is given its path.
    void AddJob() {
        std::vector<test::SamplePage> list{test::MakeSamplePage(0)};
        list.back().jobName = u"Job A";
        const std::wstring spool = spoolFolder_ + L"\\job0.tmp";
        ASSERT_TRUE(test::WriteFileBytes(spool, test::WriteSampleJob(list)));
        // wchar_t and char16_t are both 16 bits wide on Windows, so copying the path unit by unit
        // loses nothing.
        ASSERT_TRUE(queue_->AddJob(std::u16string(spool.begin(), spool.end()), 0, true));
        queue_->Select(0);
    }

    // Builds the view page on a sheet of its own. The refs are plain pointers to the fixture's
    // members, which must outlive page_. The test calls AddJob first, so a job is already selected
    // when the controls are updated.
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

    // Reads a pen from job 0 itself, so it shows what reached the job and not what the page
    // displays.
    PenParam Pen(uint32_t pen) {
        PenParam p{};
        queue_->GetJobAt(0)->GetPenParamRaw(pen, p);
        return p;
    }

    // Members are built in the order declared and destroyed in reverse: the folders come before
    // their paths and before the queue that uses them, queueHost_ before host_, and outputs_
    // before jog_. Reordering them would hand out references to members not yet built.
    test::TestFolder spoolFolderHolder_{L"library-bridge-spool"};
    test::TestFolder queueFolderHolder_{L"library-bridge-queue"};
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

TEST_F(SettingsLibraryBridge, AMaterialCommittedInTheLibraryReachesTheJob) {
    AddJob();
    Open();
    ::SendMessageW(page_->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_VIEW_SETTINGS, BN_CLICKED),
                   reinterpret_cast<LPARAM>(page_->Control(IDC_VIEW_SETTINGS)));
    HWND library = nullptr;
    // The click returns before the library's sheet is up, so the test keeps pumping messages until
    // a window with that title exists.
    ASSERT_TRUE(test::PumpUntil(
        [&] { return (library = ::FindWindowW(nullptr, L"KLVGUI PROPSHEET")) != nullptr; }, kWaitMs));
    // The lists, the thickness box and the OK button are children of the current page, not of the
    // sheet, so they are addressed through the page's handle.
    const auto page = reinterpret_cast<HWND>(::SendMessageW(library, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"Acrylic"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Cast Acrylic"));
    ::SetDlgItemTextW(page, IDC_MP_THICKNESS, L"0.125");
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, IDOK)));
    // Both buttons being enabled again marks the end of the library's call; reading the job
    // earlier could show its old values.
    EXPECT_TRUE(
        test::PumpUntil([&] { return Enabled(IDC_VIEW_SETTINGS) && Enabled(IDC_VIEW_CLOSE); }, kWaitMs));

    PrintJob* job = queue_->GetJobAt(0);
    EXPECT_EQ(job->GetMaterialCode(), 1001);
    // The thickness typed as 0.125 inch arrives in thousandths of an inch, as 125.
    EXPECT_EQ(job->GetMaterialThickness(), 125);
    EXPECT_EQ(Pen(0).power, 800u);  // the seeded raster power of the first power class
    EXPECT_EQ(Pen(4).power, 400u);
    EXPECT_EQ(Pen(1).power, 600u);  // halfway between the cut depths
}

}  // namespace
}  // namespace klv
