// The settings library under Wine, called as the driver calls it (on the
// calling thread, DriverMode 1) and as the control panel calls it (from a
// worker thread, DriverMode 0, with a parent window that counts the
// commits), loaded under both of its file names and driven by control ids.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/win/SystemProfileHost.h"
#include "common/base/Thread.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/tests/win/LibraryLaunch.h"
#include "harness/pictures/WindowPicture.h"
#include "settingsui/win/LibraryMessageBoxIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv {
namespace {

using namespace klv::test;

using test::LaunchCall;
using FailCall = void(__stdcall*)(int);
using SavedCall = int(__stdcall*)(int);

constexpr wchar_t kSheetTitle[] = L"KLVGUI PROPSHEET";
constexpr DWORD kWaitMs = 10000;
constexpr int kCommitted = 1;
constexpr int kNotCommitted = 2;
constexpr int32_t kModel = 38;  // a generation-8 model of the ZRV line
constexpr uint32_t kMaxZ = 12000;

class Library {
public:
    explicit Library(const wchar_t* name) {
        module_ = ::LoadLibraryW((ProgramFolder() + L"\\" + name).c_str());
        if (module_ == nullptr) return;
        launch = reinterpret_cast<LaunchCall>(
            reinterpret_cast<void*>(::GetProcAddress(module_, "_LaunchPrinterUI@8")));
        fail = reinterpret_cast<FailCall>(
            reinterpret_cast<void*>(::GetProcAddress(module_, "StandInMaterialsFail")));
        savedThickness = reinterpret_cast<SavedCall>(
            reinterpret_cast<void*>(::GetProcAddress(module_, "StandInSavedThickness")));
    }
    ~Library() {
        if (module_ != nullptr) ::FreeLibrary(module_);
    }
    LaunchCall launch = nullptr;
    FailCall fail = nullptr;
    SavedCall savedThickness = nullptr;

private:
    HMODULE module_ = nullptr;
};

PrinterSettings Block(uint32_t driverMode) {
    PrinterSettings b;
    std::memset(&b, 0, sizeof b);
    b.Size = kPrinterSettingsSize;
    b.MachineID = kModel;
    b.DriverMode = driverMode;
    b.MaxSpeed = 10000;
    b.MaxZMils = kMaxZ;
    b.ImageDensity = 49;
    b.RasterDir = 'B';
    b.PrintDir = 'D';
    b.FieldHeightMils = 24000;
    b.FieldWidthMils = 36000;
    for (PrinterSettingsPen& pen : b.Pens) {
        pen.Speed = 500;
        pen.Power = 500;
        pen.Rate = 500;
        pen.Laser = 1;
    }
    return b;
}

// The export on a thread of its own.
class Launch : public test::LibraryLaunch {
public:
    using test::LibraryLaunch::LibraryLaunch;
};

// The control panel's parent: counts the commits' IDOK.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        ::SetWindowLongPtrW(window, GWLP_USERDATA, ::GetWindowLongPtrW(window, GWLP_USERDATA) + 1);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class ParentWindow {
public:
    ParentWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = ParentProcedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KlvSettingsLibraryParent";
        ::RegisterClassW(&windowClass);
        window = ::CreateWindowW(L"KlvSettingsLibraryParent", L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~ParentWindow() { ::DestroyWindow(window); }
    LONG_PTR Commits() const { return ::GetWindowLongPtrW(window, GWLP_USERDATA); }
    HWND window;
};

HWND Page(HWND sheet) { return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// Selects the list item whose text is given, as a click would.
bool ChooseItem(HWND page, int listId, const wchar_t* text) {
    const HWND list = ::GetDlgItem(page, listId);
    const LRESULT item =
        ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (item == LB_ERR) return false;
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return true;
}

void Press(HWND page, int id) {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

class SettingsLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        InitSettingsFile(L"ZRV");
        // The control panel's folder of the common application data, as its installation leaves it.
        const std::u16string& path = GetSettingsFilePath();
        const std::wstring file(path.begin(), path.end());
        ::CreateDirectoryW(file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
        for (const char16_t* key : {kPowerTopKey, kPowerBottomKey, kDualHeadKey, kTwinbeamKey, kAirAssistKey,
                                    kRetailModeKey, kLangKey, kMetricKey})
            WriteSetting(key, 0);
        WriteSetting(kWizardOnlyKey, 1);
    }
};

TEST_F(SettingsLibrary, TheExportRefusesABlockOfAnotherSize) {
    Library library(L"ZRVGUI.DLL");
    ASSERT_NE(library.launch, nullptr);
    EXPECT_EQ(library.launch(nullptr, nullptr), kNotCommitted);

    PrinterSettings block = Block(kSettingsCallerDriver);
    block.Size = 1775;
    const PrinterSettings before = block;
    std::wstring shown;
    std::unique_ptr<Launch> launch;
    launch = std::make_unique<Launch>(library.launch, nullptr, &block);
    WhenShown box(
        launch->ThreadId(), [](HWND w) { return WindowText(w) == L"Library Error"; },
        [&](HWND w) {
            const HWND text = ::FindWindowExW(w, nullptr, L"Static", nullptr);
            wchar_t buffer[256] = L"";
            for (HWND child = text; child != nullptr; child = ::FindWindowExW(w, child, L"Static", nullptr)) {
                ::GetWindowTextW(child, buffer, 256);
                if (buffer[0] != L'\0') shown = buffer;
            }
            ::PostMessageW(w, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(launch->Result(), kNotCommitted);
    EXPECT_TRUE(box.Found());
    EXPECT_NE(shown.find(L"Bytes expected:  1776, Bytes received:  1775"), std::wstring::npos)
        << std::string(shown.begin(), shown.end());
    EXPECT_EQ(0, std::memcmp(&block, &before, sizeof block));
}

// The model table loads the library as "KLVGUI.DLL" for some models: the
// export finds its own module under either name.
TEST_F(SettingsLibrary, TheSheetOpensUnderEitherFileName) {
    for (const wchar_t* name : {L"ZRVGUI.DLL", L"KLVGUI.DLL"}) {
        Library library(name);
        ASSERT_NE(library.launch, nullptr);
        PrinterSettings block = Block(kSettingsCallerDriver);
        Launch launch(library.launch, nullptr, &block);
        const HWND sheet = launch.WaitForSheet();
        ASSERT_NE(sheet, nullptr) << std::string(name, name + 10);
        EXPECT_NE(::GetDlgItem(sheet, IDC_ZG_TAB_MATERIALS), nullptr);
        ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(launch.Result(), kNotCommitted);
    }
}

HBRUSH ClassBackground(const wchar_t* className) {
    WNDCLASSEXW info = {};
    info.cbSize = sizeof info;
    if (!::GetClassInfoExW(nullptr, className, &info)) return reinterpret_cast<HBRUSH>(-1);
    return info.hbrBackground;
}

// The system classes the sheet darkens are the caller's too: after the sheet
// they are as they were, not left on the brush the library deletes.
TEST_F(SettingsLibrary, TheCallersWindowClassesKeepTheirBackgrounds) {
    const HBRUSH dialog = ClassBackground(L"#32770");
    const HBRUSH button = ClassBackground(L"Button");
    const HBRUSH tabs = ClassBackground(WC_TABCONTROLW);
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(ClassBackground(L"#32770"), dialog);  // dark while the sheet is open
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(launch.Result(), kNotCommitted);
    EXPECT_EQ(ClassBackground(L"#32770"), dialog);
    EXPECT_EQ(ClassBackground(L"Button"), button);
    EXPECT_EQ(ClassBackground(WC_TABCONTROLW), tabs);
}

// The last mouse-button message a window of the caller got.
LRESULT CALLBACK ClickProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        ::SetWindowLongPtrW(window, GWLP_USERDATA, message);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The driver calls on its own thread; the library's loop then pumps the
// caller's windows too, and a double click reaches them as one press.
TEST_F(SettingsLibrary, OnTheCallersThreadADoubleClickArrivesAsAPress) {
    WNDCLASSW windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = ClickProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KlvSettingsLibraryClicks";
    ::RegisterClassW(&windowClass);
    const HWND caller = ::CreateWindowW(L"KlvSettingsLibraryClicks", L"caller", WS_OVERLAPPEDWINDOW, 0, 0,
                                        200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(caller, nullptr);
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    WhenShown drive(
        ::GetCurrentThreadId(), [](HWND w) { return WindowText(w) == kSheetTitle; },
        [caller](HWND sheet) {
            ::PostMessageW(caller, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
            ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_EQ(library.launch(caller, &block), kNotCommitted);
    EXPECT_TRUE(drive.Found());
    EXPECT_EQ(::GetWindowLongPtrW(caller, GWLP_USERDATA), WM_LBUTTONDOWN);
    ::DestroyWindow(caller);
}

TEST_F(SettingsLibrary, ApplyThenCancelKeepsTheStateAtApplyAndTellsTheControlPanelEachTime) {
    Library library(L"ZRVGUI.DLL");
    ParentWindow parent;
    PrinterSettings block = Block(kSettingsCallerControlPanel);
    Launch launch(library.launch, parent.window, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet's Apply, as the advanced page forwards it.
    ::SendMessageW(sheet, WM_COMMAND, IDC_ZG_APPLY, 0);
    block.MaterialCode = 4711;  // the caller's own change after the commit
    ::SendMessageW(sheet, WM_COMMAND, IDC_ZG_APPLY, 0);
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.MaterialCode, 0u);
    EXPECT_EQ(parent.Commits(), 2);
}

// The language goes back as the driver's own list's index of its name: the
// seeded database lists ENGLISH, GERMAN, so the library's 1 is the driver's
// Deutsch (4), never its Espanol (1).
TEST_F(SettingsLibrary, TheDriversBlockTakesUnitsAndLanguageFromTheSettingsFileEvenOnCancel) {
    WriteSetting(kMetricKey, 1);
    WriteSetting(kLangKey, 1);
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(launch.Result(), kNotCommitted);
    EXPECT_EQ(block.MetricPage, 1u);
    EXPECT_EQ(block.Language, 4u);
}

// The driver picks a seeded material, sets the thickness and presses OK:
// the material's recipe reaches the caller's block.
TEST_F(SettingsLibrary, OkCommitsTheChosenMaterialsRecipe) {
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"Acrylic"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Cast Acrylic"));
    ::SetDlgItemTextW(page, IDC_MP_THICKNESS, L"0.125");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDOK)));
    const std::wstring picture = ProgramFolder() + L"\\settings-library-materials.png";
    // Every control of the sheet's thread painted before the picture.
    ::RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(300);
    WindowPicture shot;
    if (TakeWindowPicture(sheet, shot)) SavePng(shot, picture.c_str());
    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), kCommitted);

    EXPECT_EQ(block.MaterialCode, 1001u);
    EXPECT_EQ(block.PrintMode, 4u);
    EXPECT_EQ(block.ImageDensity, 52u);
    EXPECT_EQ(block.MaterialThickness, 125u);
    EXPECT_EQ(block.Shoulder.ShoulderMils > 0, true);
    const struct {
        int pen;
        uint32_t power, speed, mode;
    } pens[] = {{0, 800, 300, 1}, {4, 400, 500, 2}, {1, 600, 125, 2}};
    for (const auto& p : pens) {
        SCOPED_TRACE(p.pen);
        EXPECT_EQ(block.Pens[p.pen].Power, p.power);
        EXPECT_EQ(block.Pens[p.pen].Speed, p.speed);
        EXPECT_EQ(block.Pens[p.pen].Mode, p.mode);
        EXPECT_EQ(block.Pens[p.pen].ZDisp, 125u);
    }
}

std::wstring Selected(HWND page, int listId) {
    const HWND list = ::GetDlgItem(page, listId);
    const LRESULT item = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (item == LB_ERR) return L"";
    wchar_t text[128] = L"";
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(SettingsLibrary, TypingACustomerCodeSelectsThatMaterialInItsCategory) {
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ::SetDlgItemTextW(page, IDC_MP_CODE, L"9001");
    EXPECT_EQ(Selected(page, IDC_MP_CATEGORIES), L"My Materials");
    EXPECT_EQ(Selected(page, IDC_MP_MATERIALS), L"Custom Oak");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDOK)));
}

// The control panel passes a job: its thickness and intensities show, not
// the database's user settings of the material.
TEST_F(SettingsLibrary, TheControlPanelsJobValuesShowOverTheUserSettings) {
    Library library(L"ZRVGUI.DLL");
    ParentWindow parent;
    PrinterSettings block = Block(kSettingsCallerControlPanel);
    block.MaterialCode = 1001;  // user settings: 0.125 inch, +10 %, -5 %
    block.MaterialThickness = 200;
    block.RastMarkingAdj = 200;
    block.VectMarkingAdj = -50;
    block.VectCuttingAdj = 0;
    Launch launch(library.launch, parent.window, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    EXPECT_EQ(Selected(page, IDC_MP_MATERIALS), L"Cast Acrylic");
    EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_THICKNESS)), L"0.200 \"");
    EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_RASTER_VALUE)), L"+20%");
    EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_MARK_VALUE)), L"-5%");
}

TEST_F(SettingsLibrary, ATopLaserWithoutPowerCannotBeChosen) {
    WriteSetting(kPowerTopKey, 0);
    WriteSetting(kPowerBottomKey, 45);
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    block.MaterialCode = 1001;
    for (PrinterSettingsPen& pen : block.Pens) pen.Laser = 0;  // both heads
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    const HWND top = ::GetDlgItem(page, IDC_MP_LASER_TOP);
    const HWND bottom = ::GetDlgItem(page, IDC_MP_LASER_BOTTOM);
    EXPECT_FALSE(::IsWindowEnabled(top));
    EXPECT_EQ(::SendMessageW(top, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(::IsWindowEnabled(bottom));
    EXPECT_EQ(WindowText(bottom), L"Bottom - 45W");
    // Unchecking the one head left still selects it.
    ::SendMessageW(bottom, BM_SETCHECK, BST_UNCHECKED, 0);
    Press(page, IDC_MP_LASER_BOTTOM);
    EXPECT_EQ(::SendMessageW(bottom, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_NE(WindowText(::GetDlgItem(page, IDC_ZG_HEADER)).find(L"45W Laser Settings for Model 38"),
              std::wstring::npos);
    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), kCommitted);
    for (const PrinterSettingsPen& pen : block.Pens) EXPECT_EQ(pen.Laser, 2);
}

// The air boxes cycle off, Air, Gas; the flow is a quarter per slider step.
TEST_F(SettingsLibrary, GasAtTheThirdStepReachesTheRasterPen) {
    WriteSetting(kAirAssistKey, 1);
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    block.MaterialCode = 1001;
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    const HWND check = ::GetDlgItem(page, IDC_MP_AIR_RASTER_CHECK);
    ASSERT_TRUE(::IsWindowVisible(check));
    const wchar_t* const texts[] = {L"Air", L"Gas", L"off", L"Air", L"Gas"};
    for (const wchar_t* text : texts) {
        ::SendMessageW(check, BM_CLICK, 0, 0);
        EXPECT_EQ(WindowText(check), text);
    }
    const HWND slider = ::GetDlgItem(page, IDC_MP_AIR_RASTER_SLIDER);
    EXPECT_TRUE(::IsWindowEnabled(slider));
    for (int step = 0; step < 3; ++step)
        ::SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_LINEDOWN, 0), reinterpret_cast<LPARAM>(slider));
    EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_AIR_RASTER_VALUE)), L"75%");
    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.Pens[0].AirAssist, (2 << 16) + 750);
}

// A compact model in wizard-only mode has the Materials page alone and opens
// on it, whatever page the caller last had.
TEST_F(SettingsLibrary, AWizardOnlyModelOpensOnTheMaterialsPageAlone) {
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    block.MachineID = 50;
    block.CurrentPage = kSettingsPageAdvanced;
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(::GetDlgItem(sheet, IDC_ZG_TAB_MATERIALS), nullptr);
    EXPECT_EQ(::GetDlgItem(sheet, IDC_ZG_TAB_ADVANCED), nullptr);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, IDC_MP_CATEGORIES)));
    EXPECT_FALSE(
        ::IsWindowVisible(::GetDlgItem(page, IDC_MP_CODE)));  // the wizard's template has no code box
    ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(launch.Result(), kNotCommitted);
}

// The control panel's program under its name, running on the test's desktop.
class PanelProcess {
public:
    PanelProcess() {
        quit_ = ::CreateEventW(nullptr, TRUE, FALSE, L"KlvZrvguiPanelStandInQuit");
        ready_ = ::CreateEventW(nullptr, TRUE, FALSE, L"KlvZrvguiPanelStandInReady");
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        std::wstring path = ProgramFolder() + L"\\zrvcontrol.exe";
        if (::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process_)) {
            ::WaitForSingleObject(ready_, kWaitMs);
        }
    }
    ~PanelProcess() {
        if (quit_ != nullptr) ::SetEvent(quit_);
        if (process_.hProcess != nullptr) {
            ::WaitForSingleObject(process_.hProcess, kWaitMs);
            ::CloseHandle(process_.hProcess);
            ::CloseHandle(process_.hThread);
        }
        if (quit_ != nullptr) ::CloseHandle(quit_);
        if (ready_ != nullptr) ::CloseHandle(ready_);
    }
    bool Running() const { return process_.hProcess != nullptr; }

private:
    HANDLE quit_ = nullptr;
    HANDLE ready_ = nullptr;
    PROCESS_INFORMATION process_ = {};
};

// "Metric" is written as the control panel's user: with the control panel
// running the choice of units is stored and committed; without it neither.
TEST_F(SettingsLibrary, TheUnitsAreStoredOnlyAsTheRunningControlPanelsUser) {
    for (const bool panel : {true, false}) {
        SCOPED_TRACE(panel);
        WriteSetting(kMetricKey, 0);
        std::unique_ptr<PanelProcess> process;
        if (panel) {
            process = std::make_unique<PanelProcess>();
            ASSERT_TRUE(process->Running());
        }
        Library library(L"ZRVGUI.DLL");
        PrinterSettings block = Block(kSettingsCallerDriver);
        block.MaterialCode = 1001;
        Launch launch(library.launch, nullptr, &block);
        const HWND sheet = launch.WaitForSheet();
        ASSERT_NE(sheet, nullptr);
        const HWND page = Page(sheet);
        ::SendMessageW(::GetDlgItem(page, IDC_MP_METRIC), BM_CLICK, 0, 0);
        EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_THICKNESS)), L"3.2 mm");
        Press(page, IDOK);
        EXPECT_EQ(launch.Result(), kCommitted);
        int32_t stored = -1;
        ReadSetting(kMetricKey, stored);
        EXPECT_EQ(stored, panel ? 1 : 0);
        EXPECT_EQ(block.MetricPage, panel ? 1u : 0u);
    }
}

// The library's own message box (its template 136, never the system's box),
// known by its caption in the header bar.
bool IsLibraryBox(HWND window, const wchar_t* caption) {
    return IsDialogWindow(window) && WindowText(window).empty() &&
           ::GetDlgItem(window, IDC_ZG_BOX_TEXT) != nullptr &&
           ::GetDlgItem(window, IDC_ZG_BOX_FRAME_BOTTOM) != nullptr &&
           WindowText(::GetDlgItem(window, IDC_ZG_BOX_HEADER)) == caption;
}

HWND WarningOf(const Launch& launch) {
    return FindThreadWindow(launch.ThreadId(), [](HWND w) { return IsLibraryBox(w, L"Warning"); });
}

// The box's first button is "Yes" in a question, the second "No".
constexpr int kYesButton = IDOK;
constexpr int kNoButton = IDCANCEL;

// Leaving the thickness box above the maximum cutting depth warns once; after
// "Yes" the same material is not warned of again.
TEST_F(SettingsLibrary, TheThicknessWarningComesOnceForAMaterial) {
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"Acrylic"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Extruded Acrylic"));  // cuts 3175 um at most
    const HWND box = ::GetDlgItem(page, IDC_MP_THICKNESS);
    const auto leave = [&] {
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_MP_THICKNESS, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(box));
    };
    ::SetWindowTextW(box, L"0.126");  // 3200 um: within the tolerance
    leave();
    PumpFor(300);
    EXPECT_EQ(WarningOf(launch), nullptr);
    ::SetWindowTextW(box, L"0.200");
    {
        WhenShown warning(
            launch.ThreadId(), [](HWND w) { return IsLibraryBox(w, L"Warning"); },
            [](HWND w) { ::PostMessageW(w, WM_COMMAND, kYesButton, 0); });
        leave();
        PumpUntil([&] { return warning.Found(); }, kWaitMs);
        EXPECT_TRUE(warning.Found());
    }
    PumpUntil([&] { return WarningOf(launch) == nullptr; }, kWaitMs);
    leave();
    PumpFor(300);
    EXPECT_EQ(WarningOf(launch), nullptr);
    EXPECT_EQ(WindowText(box), L"0.200 \"");
    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.MaterialThickness, 200u);
}

// "No" to the thickness warning reduces the thickness before it is applied:
// the committed block and the saved user settings both hold the reduction.
TEST_F(SettingsLibrary, NoToTheThicknessWarningReachesTheBlockAndTheUserSettings) {
    Library library(L"ZRVGUI.DLL");
    ASSERT_NE(library.savedThickness, nullptr);
    PrinterSettings block = Block(kSettingsCallerDriver);
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"Acrylic"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Extruded Acrylic"));  // cuts 3175 um at most
    ::SetDlgItemTextW(page, IDC_MP_THICKNESS, L"0.200");
    WhenShown warning(
        launch.ThreadId(), [](HWND w) { return IsLibraryBox(w, L"Warning"); },
        [](HWND w) { ::PostMessageW(w, WM_COMMAND, kNoButton, 0); });
    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_TRUE(warning.Found());
    EXPECT_EQ(block.MaterialThickness, 125u);
    EXPECT_EQ(block.Pens[1].ZDisp, 125u);
    EXPECT_EQ(library.savedThickness(1002), 3175);
}

// A click of the system's mouse in the middle of the window.
void Click(HWND window) {
    constexpr DWORD kSettleMs = 100;  // the window placed and painted before the cursor lands on it
    ::Sleep(kSettleMs);
    MouseAt(window);
    MouseButton(true);
    MouseButton(false);
}

// The visible parts of a slider or spinner, from the left or from the top.
std::vector<HWND> ArrowsOf(HWND control, bool horizontal) {
    std::vector<HWND> parts;
    for (HWND part = ::GetWindow(control, GW_CHILD); part != nullptr; part = ::GetWindow(part, GW_HWNDNEXT))
        if (::IsWindowVisible(part)) parts.push_back(part);
    const auto along = [horizontal](HWND w) {
        RECT r = {};
        ::GetWindowRect(w, &r);
        return horizontal ? r.left : r.top;
    };
    std::sort(parts.begin(), parts.end(), [&](HWND a, HWND b) { return along(a) < along(b); });
    return parts;
}

// The page's sliders and spinners are the slider library's: a click on an
// arrow moves the adjustment one step, the spinner's upper arrow the
// thickness one step of 5 mils.
TEST_F(SettingsLibrary, TheSkinnedArrowsStepTheIntensityAndTheThickness) {
    Library library(L"ZRVGUI.DLL");
    PrinterSettings block = Block(kSettingsCallerDriver);
    block.MaterialCode = 1001;  // Cast Acrylic: its user settings say 0.125 inch and +10 %
    Launch launch(library.launch, nullptr, &block);
    const HWND sheet = launch.WaitForSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    const HWND slider = ::GetDlgItem(page, IDC_MP_RASTER_SLIDER);
    const HWND spinner = ::GetDlgItem(page, IDC_MP_THICKNESS_SPIN);
    wchar_t className[32] = L"";
    ::GetClassNameW(slider, className, 32);
    EXPECT_EQ(std::wstring(className), L"KLV_SLIDER");
    const std::vector<HWND> sliderParts = ArrowsOf(slider, true);
    const std::vector<HWND> spinnerParts = ArrowsOf(spinner, false);
    ASSERT_EQ(sliderParts.size(), 3u);  // low arrow, thumb, high arrow
    ASSERT_EQ(spinnerParts.size(), 2u);
    EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_RASTER_VALUE)), L"+10%");
    EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_THICKNESS)), L"0.125 \"");

    Click(sliderParts.back());
    EXPECT_TRUE(PumpUntil([&] { return WindowText(::GetDlgItem(page, IDC_MP_RASTER_VALUE)) == L"+11%"; }));
    Click(sliderParts.front());
    Click(sliderParts.front());
    EXPECT_TRUE(PumpUntil([&] { return WindowText(::GetDlgItem(page, IDC_MP_RASTER_VALUE)) == L"+9%"; }));
    Click(spinnerParts.front());
    EXPECT_TRUE(PumpUntil([&] { return WindowText(::GetDlgItem(page, IDC_MP_THICKNESS)) == L"0.130 \""; }));
    Click(spinnerParts.back());
    Click(spinnerParts.back());
    EXPECT_TRUE(PumpUntil([&] { return WindowText(::GetDlgItem(page, IDC_MP_THICKNESS)) == L"0.120 \""; }));

    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), kCommitted);
    EXPECT_EQ(block.MaterialThickness, 120u);
    EXPECT_EQ(block.RastMarkingAdj, 90);
}

// A settings file of another model is read only after "Yes" to the question;
// after "No" the page keeps what it showed, the thickness typed included.
// The file is chosen in the open dialog, the question answered with the mouse.
TEST_F(SettingsLibrary, AnotherModelsFileIsReadOnlyAfterYes) {
    const std::wstring file = ProgramFolder() + L"\\another-model.las";
    ::DeleteFileW(file.c_str());
    for (const auto& [key, value] :
         {std::pair{L"MaterialCode", L"1002"}, std::pair{L"MaterialThickness", L"100"},
          std::pair{L"RastMarkingAdj", L"150"}})
        ASSERT_TRUE(::WritePrivateProfileStringW(L"Model 50", key, value, file.c_str()));
    const struct {
        const char* answer;
        int button;
        uint32_t code, thickness;
        const wchar_t* raster;
    } cases[] = {
        {"Yes", kYesButton, 1002, 100, L"+15%"},
        {"No", kNoButton, 1001, 110, L"+10%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Library library(L"ZRVGUI.DLL");
        PrinterSettings block = Block(kSettingsCallerDriver);
        block.MaterialCode = 1001;  // Cast Acrylic: its user settings say 0.125 inch and +10 %
        Launch launch(library.launch, nullptr, &block);
        const HWND sheet = launch.WaitForSheet();
        ASSERT_NE(sheet, nullptr);
        const HWND page = Page(sheet);
        ::SetDlgItemTextW(page, IDC_MP_THICKNESS, L"0.110");
        std::wstring question;
        {
            WhenShown open(
                launch.ThreadId(), [](HWND w) { return WindowText(w) == L"Load Engraver Settings"; },
                [&](HWND dialog) {
                    constexpr int kFileNameBox = 1148;  // the open dialog's file name
                    ::SetDlgItemTextW(dialog, kFileNameBox, file.c_str());
                    Click(::GetDlgItem(dialog, IDOK));
                });
            WhenShown ask(
                launch.ThreadId(), [](HWND w) { return IsLibraryBox(w, L"Mismatched Devices"); },
                [&](HWND box) {
                    question = WindowText(::GetDlgItem(box, IDC_ZG_BOX_TEXT));
                    constexpr DWORD kPaintMs = 300;  // the box painted before its picture
                    ::Sleep(kPaintMs);
                    WindowPicture shot;
                    if (c.button == kYesButton && TakeWindowPicture(box, shot))
                        SavePng(shot, (ProgramFolder() + L"\\settings-library-question.png").c_str());
                    Click(::GetDlgItem(box, c.button));
                });
            Click(::GetDlgItem(page, IDC_ZG_LOAD));
            PumpUntil([&] { return open.Found() && ask.Found(); }, kWaitMs);
            EXPECT_TRUE(open.Found());
            EXPECT_TRUE(ask.Found());
        }
        PumpUntil([&] { return WarningOf(launch) == nullptr && ::IsWindowEnabled(sheet); }, kWaitMs);
        EXPECT_NE(question.find(L"for the Model 50 engraver"), std::wstring::npos)
            << std::string(question.begin(), question.end());
        EXPECT_EQ(WindowText(::GetDlgItem(page, IDC_MP_RASTER_VALUE)), c.raster);
        Press(page, IDOK);
        EXPECT_EQ(launch.Result(), kCommitted);
        EXPECT_EQ(block.MaterialCode, c.code);
        EXPECT_EQ(block.MaterialThickness, c.thickness);
    }
    ::DeleteFileW(file.c_str());
}

}  // namespace
}  // namespace klv
