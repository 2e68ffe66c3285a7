// The Engraving Field page and the material database page on the document
// sheet, opened through the spooler stand-in as an application opens
// printing preferences. Under Xvfb; leaves a picture of the field page.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/base/Thread.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/FieldPageIds.h"
#include "driver/ui/win/PrinterInfo.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

wchar_t kFieldPrinter[] = L"Engraver";
constexpr DWORD kFieldWaitMs = 15000;
constexpr DWORD kFieldPollMs = 20;
// No box is expected: it would have shown within this time.
constexpr DWORD kNoBoxWaitMs = 600;
// The materials program stand-in runs this long before it ends.
constexpr DWORD kToolRunMs = 1500;
constexpr DWORD kTimerSlackMs = 100;

struct FoundWindow {
    HWND window = nullptr;
    int item = 0;
};

BOOL CALLBACK KeepShownSheet(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    reinterpret_cast<FoundWindow*>(context)->window = window;
    return FALSE;
}

BOOL CALLBACK KeepPageWithItem(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<FoundWindow*>(context);
    if (GetDlgItem(window, found->item) == nullptr) return TRUE;
    found->window = window;
    return FALSE;
}

HWND SheetOfThread(DWORD thread) {
    FoundWindow found;
    EnumThreadWindows(thread, KeepShownSheet, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

HWND PageWithItem(HWND sheet, int item) {
    FoundWindow found;
    found.item = item;
    EnumChildWindows(sheet, KeepPageWithItem, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// A top-level dialog with this title; null when none came in `ms`.
HWND WaitForBox(const wchar_t* title, DWORD ms = kFieldWaitMs) {
    const DWORD start = GetTickCount();
    do {
        HWND box = FindWindowW(L"#32770", title);
        if (box != nullptr && IsWindowVisible(box)) return box;
        Sleep(kFieldPollMs);
    } while (GetTickCount() - start < ms);
    return nullptr;
}

void PressAndWait(HWND box, int button) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    for (DWORD waited = 0; waited < kFieldWaitMs && IsWindow(box); waited += kFieldPollMs)
        Sleep(kFieldPollMs);
}

void Notify(HWND page, int item, int code) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(item, code), reinterpret_cast<LPARAM>(GetDlgItem(page, item)));
}
// For a command that raises a modal box: the test goes on while it shows.
void PostNotify(HWND page, int item, int code) {
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(item, code), reinterpret_cast<LPARAM>(GetDlgItem(page, item)));
}

std::wstring ItemText(HWND page, int item) {
    wchar_t text[128] = {};
    GetDlgItemTextW(page, item, text, 128);
    return text;
}

bool Shown(HWND page, int item) {
    return (GetWindowLongW(GetDlgItem(page, item), GWL_STYLE) & WS_VISIBLE) != 0;
}
bool Enabled(HWND page, int item) { return IsWindowEnabled(GetDlgItem(page, item)) != FALSE; }

// The sheet state a page works on, as its host keeps it.
PrinterInfo* StateOf(HWND page) {
    using GetUserData = ULONG_PTR(WINAPI*)(HWND);
    const auto get = reinterpret_cast<GetUserData>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"compstui.dll"), "GetCPSUIUserData")));
    return get ? reinterpret_cast<PrinterInfo*>(get(page)) : nullptr;
}

std::string FileText(const std::wstring& path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Puts the materials program stand-in into `folder`, to run `ms` and end.
void PlaceTool(const std::wstring& folder, DWORD ms) {
    ASSERT_TRUE(CopyFileW(L"klvdb.exe", (folder + L"\\klvdb.exe").c_str(), FALSE));
    std::ofstream script(std::string(folder.begin(), folder.end()) + "\\klvdb-script.txt", std::ios::binary);
    script << "delay " << ms << "\nnone\n";
}

class FieldPages : public ::testing::Test {
protected:
    void SetUp() override {
        host = LoadLibraryW(L"compstui.dll");
        ASSERT_NE(host, nullptr);
        ASSERT_NE(GetProcAddress(host, "KlvSheetLog"), nullptr) << "Wine's compstui was loaded";
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
        if (host) FreeLibrary(host);
    }
    // The printer of `model` with its default settings, changed by `edit`.
    void Install(const wchar_t* model, const std::function<void(EngraverDevMode&)>& edit = {}) {
        if (printer) ClosePrinter(printer);
        printer = nullptr;
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kFieldPrinter, model, L"USB001"));
        ASSERT_TRUE(KlvSpoolSetDriverUi(kFieldPrinter, L"klv2kui.dll"));
        ASSERT_TRUE(OpenPrinterW(kFieldPrinter, &printer, nullptr));
        SetDefaultDevMode(printer, &defaults);
        if (edit) edit(defaults);
        KlvSpoolSetStored(kFieldPrinter, 2, &defaults, sizeof defaults);
    }
    // Opens the document sheet on this thread, shows tab `tab` and hands
    // `user` (on another thread) the page holding `item`; `user` closes the
    // sheet.
    LONG Open(int tab, int item, const std::function<void(HWND sheet, HWND page)>& user) {
        std::atomic<bool> returned{false};
        const DWORD uiThread = GetCurrentThreadId();
        seen = false;
        Thread acting([&] {
            HWND sheet = nullptr, page = nullptr;
            const DWORD start = GetTickCount();
            while (!returned && GetTickCount() - start < kFieldWaitMs) {
                sheet = SheetOfThread(uiThread);
                if (sheet) {
                    SendMessageW(sheet, PSM_SETCURSEL, tab, 0);
                    page = PageWithItem(sheet, item);
                }
                if (page) break;
                Sleep(kFieldPollMs);
            }
            if (page == nullptr) {
                if (sheet) PostMessageW(sheet, WM_CLOSE, 0, 0);
                return;
            }
            seen = true;
            user(sheet, page);
        });
        EngraverDevMode out{};
        const LONG result = DocumentPropertiesW(
            nullptr, printer, kFieldPrinter, reinterpret_cast<DEVMODEW*>(&out), nullptr, DM_PROMPT | DM_COPY);
        returned = true;
        acting.Join();
        return result;
    }
    EngraverDevMode Stored() {
        EngraverDevMode stored{};
        EXPECT_EQ(KlvSpoolGetStored(kFieldPrinter, 2, &stored, sizeof stored), sizeof stored);
        return stored;
    }

    HMODULE host = nullptr;
    HANDLE printer = nullptr;
    EngraverDevMode defaults{};
    std::atomic<bool> seen{false};
};

// A class-5 printer: the field page is the second tab. The fixture is
// installed, a diameter of 100 mm typed (a diameter out of range is ignored
// and the stored one shown again), the page turned to portrait (a pen of
// 40 ips slowed to 25), the fixture removed again (landscape, circumference
// back to the field height); OK stores what the page set.
TEST_F(FieldPages, RotaryDiameterAndOrientationAreStoredOnOk) {
    Install(L"Model 12", [](EngraverDevMode& r) {
        r.MetricPage = 1;
        r.Rotary = 0;
        r.dm.dmOrientation = DMORIENT_LANDSCAPE;
        r.Pens[3].Speed = 4000;
    });
    std::wstring diameter, typedOutOfRange, restored, widthUnit;
    bool diameterEnabledBefore = true, diameterEnabled = false, portraitEnabled = false;
    int32_t circumference = 0, orientation = 0, speed = 0;
    const LONG result = Open(1, IDC_MAXIMUM_PAGE, [&](HWND sheet, HWND page) {
        PrinterInfo* info = StateOf(page);
        ASSERT_NE(info, nullptr);
        widthUnit = ItemText(page, IDC_WIDTH_UNIT);
        diameterEnabledBefore = Enabled(page, IDC_DIAMETER);
        Notify(page, IDC_ROTARY, BN_CLICKED);
        diameterEnabled = Enabled(page, IDC_DIAMETER);
        portraitEnabled = Enabled(page, IDC_PORTRAIT);
        SetDlgItemTextW(page, IDC_DIAMETER, L"100");  // typed: the edit reports the update
        Notify(page, IDC_DIAMETER, EN_KILLFOCUS);
        diameter = ItemText(page, IDC_DIAMETER);
        circumference = info->record.RotorCircumference;
        SetDlgItemTextW(page, IDC_DIAMETER, L"300");
        typedOutOfRange = ItemText(page, IDC_DIAMETER);
        Notify(page, IDC_DIAMETER, EN_KILLFOCUS);
        restored = ItemText(page, IDC_DIAMETER);

        Notify(page, IDC_PORTRAIT, BN_CLICKED);
        orientation = info->record.dm.dmOrientation;
        speed = static_cast<int32_t>(info->record.Pens[3].Speed);
        Notify(page, IDC_ROTARY, BN_CLICKED);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(seen) << "no Engraving Field page";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(widthUnit, L"(mm)");
    EXPECT_FALSE(diameterEnabledBefore);
    EXPECT_TRUE(diameterEnabled);
    EXPECT_TRUE(portraitEnabled) << "portrait is offered with the fixture";
    EXPECT_EQ(diameter, L"100.0");
    EXPECT_EQ(circumference, 3142);
    EXPECT_EQ(typedOutOfRange, L"300");
    EXPECT_EQ(restored, L"100.0") << "the stored diameter is shown again on leaving";
    EXPECT_EQ(orientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(speed, 2500);

    const EngraverDevMode stored = Stored();
    EXPECT_EQ(stored.Rotary, 0);
    EXPECT_EQ(stored.dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(stored.RotorCircumference, defaults.Model.FieldHeight);
    EXPECT_EQ(stored.Pens[3].Speed, 2500u);
    EXPECT_EQ(stored.SettingsDirty, 0);
}

// The dual-head check: the model's dual-head row gives the field, the page
// takes its maximum and the notice is shown. The language notice shows only
// when the language changed. Leaves the page's picture.
TEST_F(FieldPages, DualHeadAndLanguageNotices) {
    Install(L"Model 12", [](EngraverDevMode& r) {
        r.MetricPage = 0;
        r.DualHeadInstalled = 0;
        r.dm.dmOrientation = DMORIENT_LANDSCAPE;
        r.LanguageOffset = 0;
    });
    HWND dualHeadBox = nullptr, languageBox = nullptr, againBox = nullptr;
    int32_t fieldWidth = 0, paperLength = 0, language = -1;
    std::wstring width;
    bool dualShown = false, startShown = false;
    Open(1, IDC_MAXIMUM_PAGE, [&](HWND sheet, HWND page) {
        PrinterInfo* info = StateOf(page);
        ASSERT_NE(info, nullptr);
        dualShown = Shown(page, IDC_DUAL_HEAD);
        startShown = Shown(page, IDC_AUTO_START);
        RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(300);
        test::WindowPicture picture;
        if (test::TakeWindowPicture(sheet, picture)) test::SavePng(picture, L"driver-engraving-field.png");

        PostNotify(page, IDC_DUAL_HEAD, BN_CLICKED);
        dualHeadBox = WaitForBox(L"DUAL HEAD FIELD-SIZE CHANGE");
        if (dualHeadBox) PressAndWait(dualHeadBox, IDOK);
        fieldWidth = info->record.Model.FieldWidth;
        paperLength = info->record.dm.dmPaperLength;
        width = ItemText(page, IDC_PAPER_WIDTH);

        SendDlgItemMessageW(page, IDC_LANGUAGE, CB_SETCURSEL, 4, 0);  // DEUTSCH
        PostNotify(page, IDC_LANGUAGE, CBN_SELENDOK);
        languageBox = WaitForBox(L"Model 12");
        if (languageBox) PressAndWait(languageBox, IDOK);
        language = info->record.LanguageOffset;
        PostNotify(page, IDC_LANGUAGE, CBN_SELENDOK);
        againBox = WaitForBox(L"Model 12", kNoBoxWaitMs);
        if (againBox) PressAndWait(againBox, IDOK);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(dualShown);
    EXPECT_TRUE(startShown);
    EXPECT_NE(dualHeadBox, nullptr);
    EXPECT_EQ(fieldWidth, 4064) << "the dual-head row's field";
    EXPECT_EQ(paperLength, 4064);
    EXPECT_EQ(width, L"16.000");
    EXPECT_NE(languageBox, nullptr);
    EXPECT_EQ(language, 4000);
    EXPECT_EQ(againBox, nullptr) << "the same language again shows nothing";
}

// A typed width is read when the edit is left (clamped to the field);
// Maximum Page Size takes the whole field; units change the texts; a reload
// asked for by another page (a settings file loaded) is done when the page
// is shown again.
TEST_F(FieldPages, PaperEditsMaximumAndReload) {
    Install(L"Model 12", [](EngraverDevMode& r) {
        r.MetricPage = 0;
        r.Rotary = 0;
        r.DualHeadInstalled = 0;
        r.dm.dmOrientation = DMORIENT_LANDSCAPE;
        r.dm.dmPaperLength = 2540;
        r.dm.dmPaperWidth = 2540;
    });
    std::wstring typed, tooWide, maximum, metricWidth, metricUnit, reloadedUnit;
    int32_t length = 0;
    Open(1, IDC_MAXIMUM_PAGE, [&](HWND sheet, HWND page) {
        PrinterInfo* info = StateOf(page);
        ASSERT_NE(info, nullptr);
        SetDlgItemTextW(page, IDC_PAPER_WIDTH, L"10.5");
        Notify(page, IDC_PAPER_WIDTH, EN_KILLFOCUS);
        typed = ItemText(page, IDC_PAPER_WIDTH);
        length = info->record.dm.dmPaperLength;
        SetDlgItemTextW(page, IDC_PAPER_WIDTH, L"99");
        Notify(page, IDC_PAPER_WIDTH, EN_KILLFOCUS);
        tooWide = ItemText(page, IDC_PAPER_WIDTH);
        SetDlgItemTextW(page, IDC_PAPER_HEIGHT, L"1");
        Notify(page, IDC_PAPER_HEIGHT, EN_KILLFOCUS);
        Notify(page, IDC_MAXIMUM_PAGE, BN_CLICKED);
        maximum = ItemText(page, IDC_PAPER_HEIGHT);
        Notify(page, IDC_METRIC, BN_CLICKED);
        metricWidth = ItemText(page, IDC_PAPER_WIDTH);
        metricUnit = ItemText(page, IDC_DIAMETER_UNIT);

        // Another page loaded inch settings: shown when the page comes back.
        SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
        info->record.MetricPage = 0;
        info->fieldPageRefresh = 1;
        SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
        reloadedUnit = ItemText(page, IDC_WIDTH_UNIT);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(typed, L"10.500");
    EXPECT_EQ(length, 2667);
    EXPECT_EQ(tooWide, L"32.000") << "the field's width";
    EXPECT_EQ(maximum, L"18.000") << "the field's height";
    EXPECT_EQ(metricWidth, L"812.8");
    EXPECT_EQ(metricUnit, L"(mm)");
    EXPECT_EQ(reloadedUnit, L"(Inches)");
}

// A model reporting MachineID 255 has no start options; "&Version" shows the
// About box with the version stamp.
TEST_F(FieldPages, OldModelsHaveNoStartOptionsAndVersionShowsTheStamp) {
    Install(L"Model 03", [](EngraverDevMode& r) { r.AutoStart = 1; });
    ASSERT_EQ(defaults.Model.MachineID, 255);
    bool startShown = true, noteShown = true;
    HWND about = nullptr;
    std::wstring stamp, pageStamp;
    Open(1, IDC_MAXIMUM_PAGE, [&](HWND sheet, HWND page) {
        startShown = Shown(page, IDC_AUTO_START) || Shown(page, IDC_START_GROUP);
        noteShown = Shown(page, IDC_ONE_FILE_NOTE);
        pageStamp = ItemText(page, IDC_VERSION_STAMP);
        PostNotify(page, IDC_VERSION, BN_CLICKED);
        about = WaitForBox(L"About the KLV Printer Driver");
        if (about) {
            stamp = ItemText(about, IDC_VERSION_STAMP);
            PressAndWait(about, IDOK);
        }
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(seen);
    EXPECT_FALSE(startShown);
    EXPECT_FALSE(noteShown);
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(stamp.empty());
    EXPECT_EQ(stamp, pageStamp);
}

// A class-11 printer: the one page shows the field in the chosen units and
// cannot edit it.
TEST_F(FieldPages, MaterialPageShowsTheFieldDisabled) {
    for (int32_t metric : {0, 1}) {
        Install(L"Model 57", [metric](EngraverDevMode& r) { r.MetricPage = metric; });
        std::wstring width, height, unit;
        bool widthEnabled = true, heightEnabled = true, toolShown = true;
        Open(0, IDC_MATERIAL_SELECTION, [&](HWND sheet, HWND page) {
            width = ItemText(page, IDC_PAPER_WIDTH);
            height = ItemText(page, IDC_PAPER_HEIGHT);
            unit = ItemText(page, IDC_WIDTH_UNIT);
            widthEnabled = Enabled(page, IDC_PAPER_WIDTH);
            heightEnabled = Enabled(page, IDC_PAPER_HEIGHT);
            toolShown = Shown(page, IDC_MATERIAL_SELECTION);
            PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        });
        ASSERT_TRUE(seen) << "no material database page";
        EXPECT_FALSE(widthEnabled);
        EXPECT_FALSE(heightEnabled);
        EXPECT_FALSE(toolShown);
        if (metric) {
            EXPECT_EQ(unit, L"(mm)");
            EXPECT_EQ(width, L"406.4");
            EXPECT_EQ(height, L"304.8");
        } else {
            EXPECT_EQ(unit, L"(Inches)");
            EXPECT_EQ(width, L"16.000");
            EXPECT_EQ(height, L"12.000");
        }
    }
}

// The materials program runs from the printer driver directory, never from
// a folder the WINDIR variable names (there a decoy waits), also when
// WINDIR is longer than any path; the sheet waits until it ends.
TEST_F(FieldPages, MaterialProgramRunsFromTheDriverDirectoryAndTheSheetWaits) {
    Install(L"Model 57");
    test::TestFolder driver{L"driverdir"};
    const std::wstring version = driver.File(L"3");
    ASSERT_TRUE(CreateDirectoryW(version.c_str(), nullptr));
    PlaceTool(version, kToolRunMs);
    KlvSpoolSetDriverDirectory(driver.Path().c_str());

    test::TestFolder decoy{L"decoywindows"};
    std::wstring decoyTool = decoy.Path();
    for (const wchar_t* part : {L"\\system32", L"\\spool", L"\\drivers", L"\\w32x86", L"\\3"}) {
        decoyTool += part;
        CreateDirectoryW(decoyTool.c_str(), nullptr);
    }
    PlaceTool(decoyTool, 0);

    wchar_t savedWindir[MAX_PATH] = {};
    const DWORD hadWindir = GetEnvironmentVariableW(L"WINDIR", savedWindir, MAX_PATH);
    DWORD firstRunMs = 0;
    std::string afterFirst;
    Open(0, IDC_MATERIAL_SELECTION, [&](HWND sheet, HWND page) {
        SetEnvironmentVariableW(L"WINDIR", decoy.Path().c_str());
        const DWORD start = GetTickCount();
        Notify(page, IDC_MATERIAL_SELECTION, BN_CLICKED);  // returns when the page goes on
        firstRunMs = GetTickCount() - start;
        afterFirst = FileText(version + L"\\klvdb.log");
        SetEnvironmentVariableW(L"WINDIR", (L"C:\\" + std::wstring(300, L'w')).c_str());
        Notify(page, IDC_MATERIAL_SELECTION, BN_CLICKED);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    SetEnvironmentVariableW(L"WINDIR", hadWindir && hadWindir < MAX_PATH ? savedWindir : nullptr);
    ASSERT_TRUE(seen);
    EXPECT_EQ(afterFirst, "start 1\r\nend 1\r\n") << "the sheet waited for the program to end";
    EXPECT_GE(firstRunMs + kTimerSlackMs, kToolRunMs);
    EXPECT_EQ(FileText(version + L"\\klvdb.log"), "start 1\r\nend 1\r\nstart 2\r\nend 2\r\n");
    EXPECT_EQ(FileText(decoyTool + L"\\klvdb.log"), "") << "the environment chose the program";
}

}  // namespace
}  // namespace klv
