// The Manual Control page of the settings library under Wine, through the
// library's export as the driver and the control panel call it: the pen
// table, Set and Apply reaching the caller's block, the mode rules of the
// control panel's job, the mini sheet's tabs and the hidden parameters
// dialog. Leaves the page's picture in the test's folder.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/win/SystemProfileHost.h"
#include "common/base/Thread.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/tests/win/LibraryLaunch.h"
#include "harness/pictures/WindowPicture.h"
#include "settingsui/win/AdvancedPageIds.h"
#include "settingsui/win/MiniPageIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv {
namespace manual_control_test {

using namespace klv::test;

using test::LaunchCall;

// Loads the settings library, opens its sheet on a second thread and works the Manual Control page
// with window messages, as a user's clicks and typing would. A test fills a settings block,
// launches the export with it, finds the sheet and its page, and sends commands to the controls.
// What the page took over is then read back from the same block, after Result() has seen the
// export end or after an Apply that was sent and so has been handled. The library and the block
// are declared before the launch, because locals are destroyed in reverse: the export's thread is
// joined while both still exist.
constexpr wchar_t kSheetTitle[] = L"KLVGUI PROPSHEET";
constexpr DWORD kWaitMs = 10000;
// The export's result after Apply or OK. A cancel that follows an Apply does not take it back.
constexpr int kCommitted = 1;
constexpr int32_t kModel = 38;  // family 3: the Laser column
constexpr uint32_t kMaxZ = 12000;
constexpr WPARAM kPageDown = 3;  // slider scroll codes
constexpr WPARAM kPageUp = 2;

// Holds the library in memory for as long as a test runs. It has to outlive the Launch, whose
// thread runs the library's code until it is joined.
class Library {
public:
    Library() {
        module_ = ::LoadLibraryW((ProgramFolder() + L"\\ZRVGUI.DLL").c_str());
        // The name is the decorated form of a 32-bit __stdcall function: @8 stands for the 8 bytes
        // of its two pointer arguments. An undecorated export would not be found under it.
        if (module_ != nullptr)
            launch = reinterpret_cast<LaunchCall>(
                reinterpret_cast<void*>(::GetProcAddress(module_, "_LaunchPrinterUI@8")));
    }
    ~Library() {
        if (module_ != nullptr) ::FreeLibrary(module_);
    }
    // Stays null when the library did not load or lacks the export, so a test can check this one
    // pointer for both.
    LaunchCall launch = nullptr;

private:
    HMODULE module_ = nullptr;
};

// The starting block of the tests. Its values are chosen to differ from what the tests expect
// afterwards, so that an unchanged field shows.
PrinterSettings Block(uint32_t driverMode) {
    PrinterSettings b;
    // Clears the fields not set below. The tests count on it: a pen that was not set is expected
    // to keep AirAssist 0, and FromMaterial 0 gives the ordinary pen table.
    std::memset(&b, 0, sizeof b);
    b.Size = kPrinterSettingsSize;
    b.MachineID = kModel;
    b.DriverMode = driverMode;
    // Opens the sheet on the Manual Control page, so that CurrentPage returns that page without a
    // tab being pressed first.
    b.CurrentPage = kSettingsPageAdvanced;
    b.MaxSpeed = 10000;
    b.MaxZMils = kMaxZ;
    b.ImageDensity = '5';
    b.RasterDir = 'B';
    b.PrintDir = 'D';
    // Not zero, so that the driver's test can see the code cleared by its changes.
    b.MaterialCode = 1001;
    b.SendZPos = 1;
    for (PrinterSettingsPen& pen : b.Pens) {
        // Speed and power are in tenths of a percent: 500 shows as 50.0%. ZDisp is in thousandths
        // of an inch: 1000 shows as 1.000".
        pen.Speed = 500;
        pen.Power = 500;
        pen.Rate = 500;
        pen.ZDisp = 1000;
        pen.Mode = 0;
        pen.Mode2 = 0;
        pen.Mode3 = 1;
    }
    return b;
}

// The export on a thread of its own.
class Launch : public test::LibraryLaunch {
public:
    using test::LibraryLaunch::LibraryLaunch;
    // For the tests that need no owner window: the export gets a null parent.
    Launch(LaunchCall call, PrinterSettings* block) : test::LibraryLaunch(call, nullptr, block) {}
};

// Works for any property sheet, but here it is asked of the outer one. The handle belongs to the
// export's thread, so whatever is sent to it runs there.
HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Plays the notification a control sends to its parent. SendMessage returns only after the page's
// thread has handled it, so the next line can check the outcome. A command that opens a modal
// dialog would hold the caller here until that dialog closes.
void Command(HWND page, int id, int code) {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

// Replaces the selection: everything is deselected first, then the given rows are selected.
void SelectRows(HWND page, std::initializer_list<int> rows) {
    const HWND list = ::GetDlgItem(page, IDC_AP_PENS);
    ::SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (const int row : rows) ::SendMessageW(list, LB_SETSEL, TRUE, row);
    // LB_SETSEL does not notify the parent, so without this the page would not load the rows'
    // values into its controls, nor drop a selection it does not allow.
    Command(page, IDC_AP_PENS, LBN_SELCHANGE);
}

// Sends the page only the notification; the slider control itself gets no input. The step of 100
// positions that the tests see is therefore the page's own doing.
void Scroll(HWND page, int slider, WPARAM code) {
    ::SendMessageW(page, WM_VSCROLL, code, reinterpret_cast<LPARAM>(::GetDlgItem(page, slider)));
}

void Type(HWND page, int edit, const wchar_t* text) {
    ::SetDlgItemTextW(page, edit, text);
    // Setting the text moves no focus, so the loss of focus is reported by hand. The page reads,
    // limits and reformats the input on it.
    Command(page, edit, EN_KILLFOCUS);
}

std::wstring Text(HWND page, int id) {
    // Holds 63 characters and the terminator; longer text is cut. It starts empty, which is also
    // what a missing control gives.
    wchar_t text[64] = L"";
    ::GetDlgItemTextW(page, id, text, 64);
    return text;
}

std::vector<std::wstring> ComboEntries(HWND page, int id) {
    std::vector<std::wstring> entries;
    const HWND combo = ::GetDlgItem(page, id);
    // A missing combo answers 0 here, so the result is an empty list and a comparison with the
    // expected entries fails.
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[64] = L"";
        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

// Selects the entry whose whole text matches, ignoring case. Blanks count, so the flow entries
// need their leading space, as in " 75%".
bool ChooseEntry(HWND page, int id, const wchar_t* text) {
    const HWND combo = ::GetDlgItem(page, id);
    const LRESULT at =
        ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    // Nothing is selected or reported when the entry is not offered; callers assert on the result
    // so that a test does not go on with the old choice.
    if (at == CB_ERR) return false;
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // CB_SETCURSEL is silent towards the parent, so the page learns of the choice only from this.
    Command(page, id, CBN_SELENDOK);
    return true;
}

void SavePicture(HWND sheet, const wchar_t* name) {
    ::RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Gives both threads time to finish drawing before the picture is taken. A picture that cannot
    // be taken is left out without failing the test.
    PumpFor(300);
    WindowPicture shot;
    if (TakeWindowPicture(sheet, shot)) SavePng(shot, (ProgramFolder() + L"\\" + name).c_str());
}

class ManualControl : public ::testing::Test {
protected:
    // Puts the settings file into a known state before the library starts, so that neither the
    // machine's settings nor an earlier run decide which controls and units the page shows.
    void SetUp() override {
        InitSettingsFile(L"ZRV");
        const std::u16string& path = GetSettingsFilePath();
        // Copies unit by unit from char16_t to wchar_t, which are both 16 bits wide on Windows.
        const std::wstring file(path.begin(), path.end());
        ::CreateDirectoryW(file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
        for (const char16_t* key : {kPowerTopKey, kPowerBottomKey, kDualHeadKey, kTwinbeamKey, kRetailModeKey,
                                    kLangKey, kMetricKey, kWizardOnlyKey})
            WriteSetting(key, 0);
        // The one option switched on: the tests choose gas and flow in the air controls.
        WriteSetting(kAirAssistKey, 1);
    }
};

// The driver's user: rows 2 and 3, power one page down, speed typed, Set and
// Apply: the caller's block holds those two pens and no material code.
TEST_F(ManualControl, SetAndApplyReachTheCallersPensFromTheDriver) {
    Library library;
    // A null pointer must stop the test here, since the launch thread would call it.
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(::GetDlgItem(sheet, IDC_ZG_TAB_ADVANCED), nullptr);
    const HWND page = CurrentPage(sheet);
    ASSERT_NE(::GetDlgItem(page, IDC_AP_PENS), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_ZG_APPLY)));  // every activation enables Apply

    SelectRows(page, {2, 3});
    EXPECT_EQ(Text(page, IDC_AP_POWER_EDIT), L"50.0%");
    Scroll(page, IDC_AP_POWER_SLIDER, kPageDown);  // position 500 -> 600: power 40 %
    EXPECT_EQ(Text(page, IDC_AP_POWER_EDIT), L"40.0%");
    // The field shows whole percents but the value keeps its tenth: 62.5 is shown as 62% and
    // stored as 625, as the check of the block below proves.
    Type(page, IDC_AP_SPEED_EDIT, L"62.5");
    EXPECT_EQ(Text(page, IDC_AP_SPEED_EDIT), L"62%");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_ZG_APPLY)));
    // The stored modes follow this order: 0 for Rast/Vect, 1 for Rast, 2 for Vect and 3 for Skip.
    EXPECT_EQ(ComboEntries(page, IDC_AP_MODE),
              (std::vector<std::wstring>{L"Rast/Vect", L"Rast", L"Vect", L"Skip"}));
    ASSERT_TRUE(ChooseEntry(page, IDC_AP_MODE, L"Vect"));
    ASSERT_TRUE(ChooseEntry(page, IDC_AP_AIR, L"Gas"));
    ASSERT_TRUE(ChooseEntry(page, IDC_AP_FLOW, L" 75%"));
    SavePicture(sheet, L"settings-library-manual-control.png");
    Command(page, IDC_AP_SET, BN_CLICKED);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_AP_SET)));  // nothing selected after Set
    Command(page, IDC_ZG_APPLY, BN_CLICKED);
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    // Waits for the thread to finish, so the block can be read below without the export still
    // writing to it.
    EXPECT_EQ(launch.Result(), kCommitted);

    EXPECT_EQ(block.MaterialCode, 0u);
    for (int p = 0; p < kPrinterSettingsPens; ++p) {
        SCOPED_TRACE(p);
        // The loop visits every pen, so a change that spilled into a row that was not selected
        // fails too.
        const bool set = p == 2 || p == 3;
        EXPECT_EQ(block.Pens[p].Power, set ? 400u : 500u);
        EXPECT_EQ(block.Pens[p].Speed, set ? 625u : 500u);
        EXPECT_EQ(block.Pens[p].Rate, 500u);
        EXPECT_EQ(block.Pens[p].ZDisp, 1000u);
        EXPECT_EQ(block.Pens[p].Mode, set ? 2u : 0u);
        EXPECT_EQ(block.Pens[p].Mode2, set ? 2u : 0u);
        // The high half is the kind of air, 2 for Gas, and the low half the flow in tenths of a
        // percent: 0x02EE is 750, that is 75%.
        EXPECT_EQ(block.Pens[p].AirAssist, set ? 0x000202EE : 0);
    }
}

// The control panel's job: a pen kept for vectors offers Vect and Skip, and
// Set takes no other mode; what the sliders give is taken.
TEST_F(ManualControl, TheControlPanelsJobChangesOnlyWhatItsModeRulesAllow) {
    Library library;
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block(kSettingsCallerControlPanel);
    // Makes every pen a vector pen of the job, which is what narrows the mode choice to two
    // entries below.
    for (PrinterSettingsPen& pen : block.Pens) pen.Mode = pen.Mode2 = 2;
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    SelectRows(page, {2, 3});
    EXPECT_EQ(ComboEntries(page, IDC_AP_MODE), (std::vector<std::wstring>{L"Vect", L"Skip"}));
    Scroll(page, IDC_AP_SPEED_SLIDER, kPageUp);  // position 500 -> 400: speed 60 %
    ASSERT_TRUE(ChooseEntry(page, IDC_AP_MODE, L"Skip"));
    Command(page, IDC_AP_SET, BN_CLICKED);
    // Moves on to a pen that was not changed yet, so that the refusal below can be told from the
    // earlier Set.
    SelectRows(page, {4});
    // A mode the list does not offer is refused by Set as well.
    ::SendDlgItemMessageW(page, IDC_AP_MODE, CB_RESETCONTENT, 0, 0);
    ::SendDlgItemMessageW(page, IDC_AP_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Rast"));
    ::SendDlgItemMessageW(page, IDC_AP_MODE, CB_SETITEMDATA, 0, 1);
    ::SendDlgItemMessageW(page, IDC_AP_MODE, CB_SETCURSEL, 0, 0);
    Command(page, IDC_AP_SET, BN_CLICKED);
    // OK commits and closes the sheet in one step, so no cancel has to follow.
    Command(page, IDOK, BN_CLICKED);
    EXPECT_EQ(launch.Result(), kCommitted);
    for (const int p : {2, 3}) {
        EXPECT_EQ(block.Pens[p].Mode, 3u) << p;
        // Skip changes Mode alone in a control panel job; Mode2 keeps the 2 it came with. From the
        // driver, Set writes both.
        EXPECT_EQ(block.Pens[p].Mode2, 2u) << p;
        EXPECT_EQ(block.Pens[p].Speed, 600u) << p;
    }
    EXPECT_EQ(block.Pens[4].Mode, 2u);
    EXPECT_EQ(block.Pens[0].Speed, 500u);
}

// Turning the Z axis off and pressing Set shows every row's Z as "off" and
// stores it; the Defaults of the control panel keep the job's page.
TEST_F(ManualControl, ZOffAndSetReachEveryRowDefaultsKeepTheJobsPage) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerControlPanel);
    // A value no default is likely to produce, so that its survival shows the Defaults left it
    // alone.
    block.PageHeight = 1234;
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    SelectRows(page, {1});
    EXPECT_EQ(Text(page, IDC_AP_Z_EDIT), L"1.000\"");
    ASSERT_TRUE(ChooseEntry(page, IDC_AP_Z, L"off"));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_AP_Z_SLIDER)));
    Command(page, IDC_AP_SET, BN_CLICKED);
    // Pressed after Set on purpose: the Z axis must still be off in the block afterwards.
    Command(page, IDC_AP_DEFAULTS, BN_CLICKED);
    Command(page, IDOK, BN_CLICKED);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.SendZPos, 0u);
    EXPECT_EQ(block.PageHeight, 1234u);
    // Row 5 was never selected and began at 1000, so the change is not confined to the selected
    // row.
    EXPECT_EQ(block.Pens[5].ZDisp, 4000u);
    EXPECT_EQ(block.Density, 1000);
}

// The hidden dialog behind "&*": a refused deflection keeps the old value,
// an accepted one reaches the caller with the next Apply; Close after a
// change enables Apply.
TEST_F(ManualControl, TheHiddenDialogWritesIntoTheBlockAndEnablesApply) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerDriver);
    // Two different start values: the refused input must bring back 17, the accepted one must
    // replace 26.
    block.Deflections[0] = 17;
    block.Deflections[1] = 26;
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    Command(page, IDC_AP_DEFAULTS, BN_CLICKED);  // leaves Apply as it was
    ::EnableWindow(::GetDlgItem(page, IDC_ZG_APPLY), FALSE);
    std::wstring shownAfterRefusal;
    bool inputsVisible = false;
    // Set up before the command that opens the dialog. The dialog is modal, so its inputs have to
    // be worked from this callback while it is open.
    WhenShown dialog(
        launch.ThreadId(), [](HWND w) { return WindowText(w) == L"KLV Params"; },
        [&](HWND w) {
            inputsVisible = ::IsWindowVisible(::GetDlgItem(w, IDC_HP_DEFLECTION_FIRST)) != 0;
            // Out of range, so the field goes back to 17 once it loses the focus; -200 in the next
            // field is taken.
            Type(w, IDC_HP_DEFLECTION_FIRST, L"250");
            shownAfterRefusal = Text(w, IDC_HP_DEFLECTION_FIRST);
            Type(w, IDC_HP_DEFLECTION_FIRST + 1, L"-200");
            Type(w, IDC_HP_RATIO_TOP, L"75");
            ::PostMessageW(w, WM_COMMAND, IDOK, 0);
        });
    ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_AP_HIDDEN, BN_CLICKED), 0);
    // Apply was disabled by hand, so its return is the sign that the dialog has closed and its
    // callback has run. Only then are the plain variables it filled read.
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(page, IDC_ZG_APPLY)) != 0; }, kWaitMs));
    EXPECT_TRUE(dialog.Found());
    EXPECT_TRUE(inputsVisible);
    EXPECT_EQ(shownAfterRefusal, L"17");
    Command(page, IDC_ZG_APPLY, BN_CLICKED);
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.Deflections[0], 17);
    EXPECT_EQ(block.Deflections[1], -200);
    // Stored as typed, without the tenths that the pens' power uses.
    EXPECT_EQ(block.LaserPowerRatioTop, 75u);
}

// From the control panel the dialog shows no input; leaving it unchanged
// leaves Apply disabled.
TEST_F(ManualControl, FromTheControlPanelTheHiddenDialogShowsNoInput) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerControlPanel);
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    ::EnableWindow(::GetDlgItem(page, IDC_ZG_APPLY), FALSE);
    // Starts at -1, so a callback that never ran cannot pass for a dialog with no visible input.
    std::atomic<int> visible{-1};
    WhenShown dialog(
        launch.ThreadId(), [](HWND w) { return WindowText(w) == L"KLV Params"; },
        [&](HWND w) {
            int shown = 0;
            // Walks the range of the dialog's control ids. Group frames and labels are left out
            // because they take no input, and ids without a control are passed over.
            for (int id = IDC_HP_COMPRESS; id <= IDC_HP_DEVIATION; ++id)
                if (id != IDC_HP_DIR_GROUP && id != IDC_HP_DEBUG_GROUP && id != IDC_HP_MORE_GROUP &&
                    id != IDC_HP_DEVIATION_GROUP && id != IDC_HP_OPTIMIZER_LABEL &&
                    id != IDC_HP_DEVIATION_LABEL && ::GetDlgItem(w, id) != nullptr &&
                    ::IsWindowVisible(::GetDlgItem(w, id)))
                    ++shown;
            visible = shown;
            ::PostMessageW(w, WM_COMMAND, IDOK, 0);
        });
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_AP_HIDDEN, BN_CLICKED), 0);
    EXPECT_TRUE(dialog.Found());
    EXPECT_EQ(visible.load(), 0);
    // The command was sent, not posted, so the dialog has already closed when this is checked.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_ZG_APPLY)));
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
}

// Esc after a change keeps the change in the block but leaves Apply as it
// was; Linearize Polylines switches the deviation group at once.
TEST_F(ManualControl, EscFromTheHiddenDialogKeepsTheChangeWithoutEnablingApply) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerDriver);
    block.LLTweak = 0;
    block.LinearizePolylines = 0;
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    ::EnableWindow(::GetDlgItem(page, IDC_ZG_APPLY), FALSE);
    // Both flags start as the opposite of what is expected, so the test fails if the callback does
    // not set them.
    std::atomic<bool> groupBefore{true};
    std::atomic<bool> groupAfter{false};
    std::wstring tweak;
    std::wstring deviation;
    WhenShown dialog(
        launch.ThreadId(), [](HWND w) { return WindowText(w) == L"KLV Params"; },
        [&](HWND w) {
            groupBefore = ::IsWindowEnabled(::GetDlgItem(w, IDC_HP_DEVIATION)) != 0;
            ::CheckDlgButton(w, IDC_HP_LINEARIZE, BST_CHECKED);
            // CheckDlgButton changes the mark without a click notification, so the click is sent
            // for the dialog to react to.
            Command(w, IDC_HP_LINEARIZE, BN_CLICKED);
            groupAfter = ::IsWindowEnabled(::GetDlgItem(w, IDC_HP_DEVIATION)) != 0;
            // Above the limit: 15 is brought down to 10, in the field and later in the block.
            Type(w, IDC_HP_TWEAK, L"15");
            tweak = Text(w, IDC_HP_TWEAK);
            Type(w, IDC_HP_DEVIATION, L"0");
            // Follows a 0 typed into the same field, to show that a valid value is still taken
            // after it.
            Type(w, IDC_HP_DEVIATION, L"0.25");
            deviation = Text(w, IDC_HP_DEVIATION);
            ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        });
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_AP_HIDDEN, BN_CLICKED), 0);
    EXPECT_TRUE(dialog.Found());
    EXPECT_FALSE(groupBefore.load());
    EXPECT_TRUE(groupAfter.load());
    EXPECT_EQ(tweak, L"10");
    EXPECT_EQ(deviation, L"0.250000");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_ZG_APPLY)));
    Command(page, IDOK, BN_CLICKED);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.LLTweak, 10);
    EXPECT_EQ(block.LinearizePolylines, 1u);
    // An exact comparison is fine here, since 0.25 has an exact binary form.
    EXPECT_EQ(block.LinearDeviationSteps, 0.25);
}

// A material's job: three rows on pens 0, 4 and 1; Set on row 1 writes pen
// 4; a fourth item selects nothing.
TEST_F(ManualControl, AMaterialsJobHasThreeRowsOnPensZeroFourAndOne) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerControlPanel);
    // Turns the pen table into the short one of a material, where a row's number is no longer its
    // pen's number.
    block.FromMaterial = 1;
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    SelectRows(page, {3});
    EXPECT_EQ(::SendDlgItemMessageW(page, IDC_AP_PENS, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_AP_SET)));
    SelectRows(page, {0, 3});  // a fourth item added to a row
    // The item without a pen clears the whole selection, row 0 included.
    EXPECT_EQ(::SendDlgItemMessageW(page, IDC_AP_PENS, LB_GETSELCOUNT, 0, 0), 0);
    SelectRows(page, {1});
    Type(page, IDC_AP_POWER_EDIT, L"12.3");
    Command(page, IDC_AP_SET, BN_CLICKED);
    Command(page, IDOK, BN_CLICKED);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.Pens[4].Power, 123u);
    // Pen 1 is among them: a Set that took the row number for the pen number would change it
    // instead of pen 4.
    for (const int p : {0, 1, 2, 3, 5}) EXPECT_EQ(block.Pens[p].Power, 500u) << p;
}

// Load refreshes the page even when the file dialog is cancelled.
TEST_F(ManualControl, LoadRefreshesThePageAfterACancelledFileDialog) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    // Gives the refresh something to clear; the empty selection at the end is the proof that it
    // took place.
    SelectRows(page, {2});
    ::EnableWindow(::GetDlgItem(page, IDC_ZG_APPLY), FALSE);
    WhenShown fileDialog(
        launch.ThreadId(), [](HWND w) { return WindowText(w) == L"Load Engraver Settings"; },
        [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); });
    ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_ZG_LOAD, BN_CLICKED), 0);
    // The command was posted, so the test waits for Apply to be enabled again instead of for the
    // command to return.
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(page, IDC_ZG_APPLY)) != 0; }, kWaitMs));
    EXPECT_TRUE(fileDialog.Found());
    EXPECT_EQ(::SendDlgItemMessageW(page, IDC_AP_PENS, LB_GETSELCOUNT, 0, 0), 0);
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
}

// Apply without Set still stores the sliders into the rows still selected;
// a pen with gas at 50 % shows its kind and flow in the choices.
TEST_F(ManualControl, ApplyWithoutSetStoresTheSlidersIntoTheSelectedRows) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerDriver);
    // Gas in the high half and 0x01F4, that is 500 or 50.0%, in the low half.
    block.Pens[6].AirAssist = 0x000201F4;
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    SelectRows(page, {6});
    EXPECT_EQ(::SendDlgItemMessageW(page, IDC_AP_AIR, CB_GETCURSEL, 0, 0), 2);   // "Gas"
    EXPECT_EQ(::SendDlgItemMessageW(page, IDC_AP_FLOW, CB_GETCURSEL, 0, 0), 1);  // " 50%"
    // Below the lowest rate, so the field goes to 10; the negative Z typed next goes to 0 in the
    // same way.
    Type(page, IDC_AP_RATE_EDIT, L"5");
    EXPECT_EQ(Text(page, IDC_AP_RATE_EDIT), L"10");
    Type(page, IDC_AP_Z_EDIT, L"-5");
    EXPECT_EQ(Text(page, IDC_AP_Z_EDIT), L"0.000\"");
    // Set is left out on purpose: Apply itself has to write the slider values into row 6.
    Command(page, IDC_ZG_APPLY, BN_CLICKED);
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.Pens[6].Rate, 10u);
    EXPECT_EQ(block.Pens[6].ZDisp, 0u);
    EXPECT_EQ(block.Pens[6].AirAssist, 0x000201F4);
    EXPECT_EQ(block.Pens[5].Rate, 500u);
}

// While a choice's list is dropped down, the choice below it is hidden.
TEST_F(ManualControl, ADroppedDownChoiceHidesTheOneBelowIt) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    SelectRows(page, {0});
    // Pairs each choice with the control its opened list would cover; the last one covers the Set
    // button.
    const struct {
        int combo;
        int below;
    } cases[] = {{IDC_AP_MODE, IDC_AP_LASER},
                 {IDC_AP_LASER, IDC_AP_Z},
                 {IDC_AP_Z, IDC_AP_AIR},
                 {IDC_AP_AIR, IDC_AP_FLOW},
                 {IDC_AP_FLOW, IDC_AP_SET}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combo);
        // Only the notification is sent and no list opens, so what is checked is the page's own
        // hiding and showing.
        Command(page, c.combo, CBN_DROPDOWN);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, c.below)));
        Command(page, c.combo, CBN_CLOSEUP);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, c.below)));
    }
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
}

// Walks the page's direct children of the dialog class #32770, which a property sheet has too, and
// takes the one that holds the Raster tab button. Null when there is none.
HWND MiniSheet(HWND page) {
    for (HWND child = ::FindWindowExW(page, nullptr, L"#32770", nullptr); child != nullptr;
         child = ::FindWindowExW(page, child, L"#32770", nullptr))
        if (::GetDlgItem(child, IDC_AP_TAB_RASTER) != nullptr) return child;
    return nullptr;
}

// Turns the current page's window into its position in the mini sheet: 0 is Raster, 1 Vector and 2
// the field page.
LRESULT MiniPageIndex(HWND mini) {
    const auto current = ::SendMessageW(mini, PSM_GETCURRENTPAGEHWND, 0, 0);
    return ::SendMessageW(mini, PSM_HWNDTOINDEX, static_cast<WPARAM>(current), 0);
}

// The mini sheet lives as a child of the page; its tab buttons select their
// pages, and a page never shown passes the block's fields through Apply.
TEST_F(ManualControl, TheMiniSheetsTabsSelectTheirPagesAndUnshownPagesKeepTheirFields) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerDriver);
    // The two scales differ by one, so that an exchange of X and Y would show.
    block.VectorXScale = 12345;
    block.VectorYScale = 12346;
    block.VectorOptimizer = 1;
    block.FixtureType = 2;  // a custom fixture, set by the materials page
    block.CustomHeightMils = 700;
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    const HWND mini = MiniSheet(page);
    ASSERT_NE(mini, nullptr);
    EXPECT_NE(::GetWindowLongPtrW(mini, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_TRUE(::IsWindowVisible(mini));
    EXPECT_EQ(MiniPageIndex(mini), 0);
    Command(page, IDC_ZG_APPLY, BN_CLICKED);
    // Read while the export still runs. That works because the Apply was sent, and has been
    // handled by the time Command returns.
    EXPECT_EQ(block.VectorXScale, 12345u);  // committed with the Vector page never shown
    EXPECT_EQ(block.VectorYScale, 12346u);
    EXPECT_EQ(block.VectorOptimizer, 1u);
    EXPECT_EQ(block.FixtureType, 2u);

    ::SendMessageW(mini, WM_COMMAND, MAKEWPARAM(IDC_AP_TAB_EFIELD, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(mini, IDC_AP_TAB_EFIELD)));
    // The tab buttons belong to the mini sheet, so their clicks are sent to it and not to the
    // page.
    EXPECT_EQ(MiniPageIndex(mini), 2);
    SavePicture(sheet, L"settings-library-manual-control-field.png");
    ::SendMessageW(mini, WM_COMMAND, MAKEWPARAM(IDC_AP_TAB_VECTOR, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(mini, IDC_AP_TAB_VECTOR)));
    EXPECT_EQ(MiniPageIndex(mini), 1);
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(launch.Result(), kCommitted);
}

// Clip Art chosen on the Raster page reaches the pen table at once: row 0
// offers Rast alone, and the pens are committed as Clip Art has them.
TEST_F(ManualControl, APrintModeChosenOnTheRasterPageReachesThePenTable) {
    Library library;
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = CurrentPage(sheet);
    const HWND mini = MiniSheet(page);
    ASSERT_NE(mini, nullptr);
    // A property sheet creates its pages when they are first shown. Raster is the first one up, so
    // its window already exists.
    const auto raster = reinterpret_cast<HWND>(::SendMessageW(mini, PSM_INDEXTOHWND, 0, 0));
    ASSERT_NE(raster, nullptr);
    const HWND printMode = ::GetDlgItem(raster, IDC_RP_PRINT_MODE);
    ::SendMessageW(printMode, CB_SETCURSEL, 1, 0);  // Clip Art
    ::SendMessageW(raster, WM_COMMAND, MAKEWPARAM(IDC_RP_PRINT_MODE, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(printMode));
    // The row is selected after the print mode changed, so the mode choice is filled under Clip
    // Art's rules.
    SelectRows(page, {0});
    EXPECT_EQ(ComboEntries(page, IDC_AP_MODE), (std::vector<std::wstring>{L"Rast"}));
    Command(page, IDOK, BN_CLICKED);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.PrintMode, 1u);
    EXPECT_EQ(block.Pens[0].Mode, 1u);
    // The other pens began with mode 0 and were never selected; Clip Art alone turned them to
    // Skip.
    for (int p = 1; p < kPrinterSettingsPens; ++p) EXPECT_EQ(block.Pens[p].Mode, 3u) << p;
}

}  // namespace manual_control_test
}  // namespace klv
