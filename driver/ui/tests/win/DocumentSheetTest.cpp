// The document sheets opened as an application opens printing preferences:
// through the spooler stand-in, which loads klv2kui and hands its sheet to
// compstui. Under Xvfb; leaves pictures of the sheets.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/base/Thread.h"
#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/MessageCommandLine.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/DriverUiInterface.h"
#include "common/jobstream/JobStreamReader.h"
#include "driver/render/BandLoop.h"
#include "driver/render/Pdev.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/pictures/WindowPicture.h"
#include "driver/ui/win/PrinterInfo.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

wchar_t kPrinter[] = L"Engraver";
constexpr DWORD kSheetWaitMs = 15000;
constexpr DWORD kPollMs = 20;

struct Found {
    HWND window = nullptr;
};

BOOL CALLBACK KeepVisibleSheet(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    reinterpret_cast<Found*>(context)->window = window;
    return FALSE;
}

HWND FindSheetOf(DWORD thread) {
    Found found;
    EnumThreadWindows(thread, KeepVisibleSheet, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// The page showing the pen list.
BOOL CALLBACK KeepPage(HWND window, LPARAM context) {
    if (GetDlgItem(window, IDC_PEN_LIST) == nullptr) return TRUE;
    reinterpret_cast<Found*>(context)->window = window;
    return FALSE;
}

HWND FindPage(HWND sheet) {
    Found found;
    EnumChildWindows(sheet, KeepPage, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

void Command(HWND page, int item, int code) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(item, code), reinterpret_cast<LPARAM>(GetDlgItem(page, item)));
}

// What the property sheet host logged since it was last asked.
std::wstring SheetLog() {
    using LogFunction = DWORD(WINAPI*)(wchar_t*, DWORD);
    HMODULE host = GetModuleHandleW(L"compstui.dll");
    const auto log =
        host ? reinterpret_cast<LogFunction>(reinterpret_cast<void*>(GetProcAddress(host, "KlvSheetLog")))
             : nullptr;
    if (log == nullptr) return L"(no sheet host)";
    wchar_t text[4096];
    log(text, 4096);
    return text;
}

// What the recording HTML Help was asked since it was last asked.
std::wstring HelpCalls() {
    using CallsFunction = DWORD(WINAPI*)(wchar_t*, DWORD);
    HMODULE help = GetModuleHandleW(L"hhctrl.ocx");
    const auto calls =
        help ? reinterpret_cast<CallsFunction>(reinterpret_cast<void*>(GetProcAddress(help, "KlvHelpCalls")))
             : nullptr;
    if (calls == nullptr) return L"(no help)";
    wchar_t text[4096];
    calls(text, 4096);
    return text;
}

// The sheet state of a page, as its host keeps it.
PrinterInfo* SheetStateOf(HWND page) {
    using GetUserData = ULONG_PTR(WINAPI*)(HWND);
    const auto get = reinterpret_cast<GetUserData>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"compstui.dll"), "GetCPSUIUserData")));
    return get ? reinterpret_cast<PrinterInfo*>(get(page)) : nullptr;
}

// Waits for a top-level dialog with this title; null after the time limit.
HWND WaitForDialog(const wchar_t* title) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kSheetWaitMs) {
        HWND box = FindWindowW(L"#32770", title);
        if (box != nullptr && IsWindowVisible(box)) return box;
        Sleep(kPollMs);
    }
    return nullptr;
}

// Presses a button of a message box or dialog as a user would.
void Press(HWND box, int button) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

class DocumentSheet : public ::testing::Test {
protected:
    void SetUp() override {
        // The host is the one beside this program, loaded as the spooler loads it.
        host = LoadLibraryW(L"compstui.dll");
        ASSERT_NE(host, nullptr);
        ASSERT_NE(GetProcAddress(host, "KlvSheetLog"), nullptr) << "Wine's compstui was loaded";
        SheetLog();
    }
    void Install(const wchar_t* model) {
        if (printer) ClosePrinter(printer);
        printer = nullptr;
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, model, L"USB001"));
        ASSERT_TRUE(KlvSpoolSetDriverUi(kPrinter, L"klv2kui.dll"));
        ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
        SetDefaultDevMode(printer, &defaults);
        KlvSpoolSetStored(kPrinter, 2, &defaults, sizeof defaults);
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
        if (host) FreeLibrary(host);
    }
    // Opens the document sheet on this thread; `user` acts on it from
    // another thread and must close it. The properties' answer.
    LONG Open(EngraverDevMode& out, const std::function<void(HWND sheet, HWND page)>& user) {
        std::atomic<bool> returned{false};
        const DWORD uiThread = GetCurrentThreadId();
        sheetSeen = false;
        Thread acting([&] {
            HWND sheet = nullptr;
            HWND page = nullptr;
            const DWORD start = GetTickCount();
            while (!returned && GetTickCount() - start < kSheetWaitMs) {
                sheet = FindSheetOf(uiThread);
                page = sheet ? FindPage(sheet) : nullptr;
                if (page) break;
                Sleep(kPollMs);
            }
            if (page == nullptr) {
                if (sheet) PostMessageW(sheet, WM_CLOSE, 0, 0);
                return;
            }
            sheetSeen = true;
            user(sheet, page);
        });
        const LONG result = DocumentPropertiesW(nullptr, printer, kPrinter, reinterpret_cast<DEVMODEW*>(&out),
                                                nullptr, DM_PROMPT | DM_COPY);
        returned = true;
        acting.Join();
        return result;
    }
    void Picture(HWND sheet, const wchar_t* file) {
        RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(400);  // the density scale is drawn from its timer after the page is painted
        test::WindowPicture picture;
        ASSERT_TRUE(test::TakeWindowPicture(sheet, picture));
        EXPECT_TRUE(test::SavePng(picture, file));
    }

    HMODULE host = nullptr;
    HANDLE printer = nullptr;
    EngraverDevMode defaults;
    std::atomic<bool> sheetSeen{false};
};

// A class-5 printer: pen 2 selected, 75.5 % typed, Set and OK. The printer's
// stored settings and the caller's copy hold it.
TEST_F(DocumentSheet, PowerTypedForOnePenIsStoredOnOk) {
    Install(L"Model 12");
    EngraverDevMode out{};
    const LONG result = Open(out, [&](HWND sheet, HWND page) {
        Picture(sheet, L"driver-sheet-class5.png");
        HWND list = GetDlgItem(page, IDC_PEN_LIST);
        SendMessageW(list, LB_SETSEL, TRUE, 1);
        Command(page, IDC_PEN_LIST, LBN_SELCHANGE);
        SetDlgItemTextW(page, IDC_POWER_EDIT, L"75.5");
        Command(page, IDC_SET, BN_CLICKED);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(sheetSeen) << "no sheet with the laser settings page appeared";
    EXPECT_EQ(result, IDOK);
    // The platform's order: the pages are added during INIT (each line is
    // logged when its call returns), the header is asked for, the page's
    // Apply saves through the first page's callback before the sheet
    // closes, then the result and the teardown.
    EXPECT_EQ(SheetLog(),
              L"page 1145 with callback\npage 1144\npage 1147\nreason 0 1\nreason 1 1\ncallback apply 1 1\n"
              L"sheet closed 1\nreason 3 1\nreason 2 1\n");
    EngraverDevMode stored{};
    ASSERT_EQ(KlvSpoolGetStored(kPrinter, 2, &stored, sizeof stored), sizeof stored);
    EXPECT_EQ(stored.Pens[1].Power, 755);
    EXPECT_EQ(stored.Pens[0].Power, defaults.Pens[0].Power);
    EXPECT_EQ(stored.SettingsDirty, 0);
    EXPECT_EQ(out.Pens[1].Power, 755);
    EXPECT_EQ(out.SettingsDirty, 0);
}

TEST_F(DocumentSheet, CancelStoresNothing) {
    Install(L"Model 12");
    EngraverDevMode out{};
    const DWORD writes = KlvSpoolWriteCount(kPrinter, 2);
    const LONG result = Open(out, [&](HWND sheet, HWND page) {
        SendMessageW(GetDlgItem(page, IDC_PEN_LIST), LB_SETSEL, TRUE, 0);
        Command(page, IDC_PEN_LIST, LBN_SELCHANGE);
        SetDlgItemTextW(page, IDC_POWER_EDIT, L"12");
        Command(page, IDC_SET, BN_CLICKED);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 2), writes);
    EXPECT_EQ(
        SheetLog(),
        L"page 1145 with callback\npage 1144\npage 1147\nreason 0 1\nreason 1 1\nsheet closed 0\nreason 3 1\n"
        L"reason 2 1\n");
}

// A model whose class has no driver page: the sheet still initialises and
// ends cleanly, and nothing is stored.
TEST_F(DocumentSheet, AClassWithoutPagesOpensNoPage) {
    Install(L"Model 01");
    EngraverDevMode out{};
    const LONG result = Open(out, [](HWND, HWND) {});
    EXPECT_FALSE(sheetSeen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(SheetLog(), L"reason 0 1\nreason 1 1\nsheet empty\nreason 3 1\nreason 2 1\n");
    EXPECT_EQ(IsValidDevMode(&out), 1) << "the caller still gets the settings";
}

// The printer sheet: compstui's printer page; Apply publishes the printer again.
TEST_F(DocumentSheet, PrinterSheetPublishesOnOk) {
    Install(L"Model 12");
    std::atomic<bool> returned{false};
    const DWORD uiThread = GetCurrentThreadId();
    Thread acting([&] {
        const DWORD start = GetTickCount();
        HWND sheet = nullptr;
        while (!returned && !sheet && GetTickCount() - start < kSheetWaitMs) {
            sheet = FindSheetOf(uiThread);
            if (!sheet) Sleep(kPollMs);
        }
        if (sheet) PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    returned = true;
    acting.Join();
    EXPECT_EQ(KlvSpoolPublishAction(kPrinter), static_cast<DWORD>(DSPRINT_UPDATE));
    EXPECT_EQ(SheetLog(),
              L"page printer\nreason 0 1\nreason 1 1\ncallback apply 4 1\nsheet closed 1\n"
              L"reason 3 1\nreason 2 1\n");
}

// A two-beam class-9 printer in two-beam mode: its eight-step density scale.
TEST_F(DocumentSheet, TwoBeamSheetShowsItsDensityScale) {
    Install(L"Model 48");
    EngraverDevMode twoBeam = defaults;
    twoBeam.SuperMode = 1;
    twoBeam.dm.dmOrientation = 2;
    SetLineResolution(twoBeam, 666);
    KlvSpoolSetStored(kPrinter, 2, &twoBeam, sizeof twoBeam);
    EngraverDevMode out{};
    Open(out, [&](HWND sheet, HWND page) {
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_DUAL_BEAM), static_cast<UINT>(BST_CHECKED));
        HWND bar = GetDlgItem(page, IDC_DENSITY_BAR);
        int lo = 0, hi = 0;
        GetScrollRange(bar, SB_CTL, &lo, &hi);
        EXPECT_EQ(hi, 7);
        Picture(sheet, L"driver-sheet-class9.png");
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
}

// Marks pen `pen` as drawn in every preview band, as the drawing calls do
// when a document draws in the pen's colour.
engine::BandPainter DrawPenEverywhere(int32_t pen) {
    return [pen](SURFOBJ*, DHPDEV dhpdev, POINTL, SIZEL) {
        auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
        if (!pdev->bs.bPreviewPass) return;
        const int32_t k = PhysicalBandIndex(CurrentBandPage(*pdev), pdev->bs.iBandCode);
        *PenUsageSlot(*pdev, k, pen) = 1;
    };
}

// The token records of the spooled job, in order.
std::vector<std::string> SpooledRecords() {
    const uint8_t* bytes = KlvEngineSpooledBytes();
    const size_t size = KlvEngineSpooledSize();
    std::vector<std::string> records;
    size_t offset = 0;
    JobRecordHead head{};
    while (ReadRecordAt(bytes, size, offset, head) == RecordRead::Ok) {
        TokenView token{};
        if (ParseTokenRecord(bytes + offset, head.size, token)) records.emplace_back(token.text);
        offset += head.size;
    }
    return records;
}

// The pulsed-laser page (class 10) offers the pulsing choice and the short
// print mode list; the speed-only page (class 7) has no power editor.
TEST_F(DocumentSheet, PulsedAndSpeedOnlyPagesShowTheirControls) {
    Install(L"Model 46");
    EngraverDevMode pulsed = defaults;
    pulsed.YagPulse = 2;
    KlvSpoolSetStored(kPrinter, 2, &pulsed, sizeof pulsed);
    EngraverDevMode out{};
    LRESULT pulseChoice = -1, modes = -1;
    bool pulsingShown = false;
    Open(out, [&](HWND sheet, HWND page) {
        pulsingShown = (GetWindowLongW(GetDlgItem(page, IDC_PULSING), GWL_STYLE) & WS_VISIBLE) != 0;
        pulseChoice = SendDlgItemMessageW(page, IDC_PULSING, CB_GETCURSEL, 0, 0);
        modes = SendDlgItemMessageW(page, IDC_PRINT_MODE, CB_GETCOUNT, 0, 0);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_TRUE(pulsingShown);
    EXPECT_EQ(pulseChoice, 2);
    EXPECT_EQ(modes, 3) << "normal, clip art, reduction";

    Install(L"Model 42");
    bool powerEditor = true;
    int rows = 0;
    Open(out, [&](HWND sheet, HWND page) {
        powerEditor = GetDlgItem(page, IDC_POWER_EDIT) != nullptr;
        rows = static_cast<int>(SendDlgItemMessageW(page, IDC_PEN_LIST, LB_GETCOUNT, 0, 0));
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_FALSE(powerEditor);
    EXPECT_EQ(rows, 8);
}

// "?" opens the language's help file from the driver directory, or from its
// "3" folder when it is not there; leaving the sheet closes it.
TEST_F(DocumentSheet, HelpOpensTheLanguagesFile) {
    Install(L"Model 12");
    test::TestFolder folder{L"driverhelp"};
    KlvSpoolSetDriverDirectory(folder.Path().c_str());
    LoadLibraryW(L"hhctrl.ocx");
    HelpCalls();
    EngraverDevMode out{};
    std::wstring first, second;
    Open(out, [&](HWND sheet, HWND page) {
        Command(page, IDC_HELP_BUTTON, BN_CLICKED);
        first = HelpCalls();
        HANDLE file = CreateFileW(folder.File(L"KLV_ENG.CHM").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(file);
        Command(page, IDC_HELP_BUTTON, BN_CLICKED);
        second = HelpCalls();
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(first, L"0 " + folder.Path() + L"\\3\\KLV_ENG.CHM\n");
    EXPECT_EQ(second, L"0 " + folder.Path() + L"\\KLV_ENG.CHM\n");
    EXPECT_EQ(HelpCalls(), L"18 KLV_ENG.CHM\n") << "Cancel closes the help it opened";
}

// The fault: the Polish block named "KLV_ENG.HLP", which HTML Help cannot open.
TEST_F(DocumentSheet, PolishHelpOpensAnHtmlHelpFile) {
    Install(L"Model 12");
    test::TestFolder folder{L"driverhelp"};
    KlvSpoolSetDriverDirectory(folder.Path().c_str());
    EngraverDevMode polish = defaults;
    polish.LanguageOffset = 7000;
    KlvSpoolSetStored(kPrinter, 2, &polish, sizeof polish);
    LoadLibraryW(L"hhctrl.ocx");
    HelpCalls();
    EngraverDevMode out{};
    std::wstring calls;
    wchar_t tab[64] = {};
    Open(out, [&](HWND sheet, HWND page) {
        Command(page, IDC_HELP_BUTTON, BN_CLICKED);
        calls = HelpCalls();
        HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = tab;
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(calls, L"0 " + folder.Path() + L"\\3\\KLV_ENG.CHM\n");
    EXPECT_STREQ(tab, L"Laser Settings") << "an untranslated text carries the English one";
}

// Defaults: after the user confirms, every setting but the language is reset
// and the other pages are told to reload.
TEST_F(DocumentSheet, DefaultsKeepTheLanguage) {
    Install(L"Model 12");
    EngraverDevMode edited = defaults;
    edited.LanguageOffset = 3000;
    edited.Pens[4].Power = 111;
    KlvSpoolSetStored(kPrinter, 2, &edited, sizeof edited);
    EngraverDevMode out{};
    int32_t language = -1, power = -1, fieldRefresh = -1, advancedRefresh = -1;
    Open(out, [&](HWND sheet, HWND page) {
        PrinterInfo* info = SheetStateOf(page);
        ASSERT_NE(info, nullptr);
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DEFAULTS, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_DEFAULTS)));
        HWND sure = WaitForDialog(L"ARE YOU SURE?");
        ASSERT_NE(sure, nullptr);
        Press(sure, IDYES);
        HWND notice = WaitForDialog(L"Notice:");
        ASSERT_NE(notice, nullptr);
        Press(notice, IDOK);
        for (int i = 0; i < 100 && IsWindow(notice); ++i) Sleep(kPollMs);
        language = info->record.LanguageOffset;
        power = info->record.Pens[4].Power;
        fieldRefresh = info->fieldPageRefresh;
        advancedRefresh = info->advancedPageRefresh;
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(language, 3000);
    EXPECT_EQ(power, defaults.Pens[4].Power);
    EXPECT_EQ(fieldRefresh, 1);
    EXPECT_EQ(advancedRefresh, 1);
}

// Load marks the other pages for a reload whatever the outcome, also when
// the user cancels the file dialog.
TEST_F(DocumentSheet, LoadMarksThePagesForAReload) {
    Install(L"Model 12");
    EngraverDevMode out{};
    int32_t fieldRefresh = -1, advancedRefresh = -1;
    Open(out, [&](HWND sheet, HWND page) {
        PrinterInfo* info = SheetStateOf(page);
        ASSERT_NE(info, nullptr);
        info->fieldPageRefresh = info->advancedPageRefresh = 0;
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_LOAD, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_LOAD)));
        HWND files = WaitForDialog(L"LOAD ENGRAVING SETUP");
        ASSERT_NE(files, nullptr);
        Press(files, IDCANCEL);
        for (int i = 0; i < 100 && IsWindow(files); ++i) Sleep(kPollMs);
        Sleep(100);
        fieldRefresh = info->fieldPageRefresh;
        advancedRefresh = info->advancedPageRefresh;
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(fieldRefresh, 1);
    EXPECT_EQ(advancedRefresh, 1);
}

// A conversion that cannot open the printer tells the desktop user through
// the message program (a box of the spooler's own would be seen by nobody)
// and fails with ERROR_INVALID_DATA.
TEST_F(DocumentSheet, AFailedConversionIsShownToTheDesktopUser) {
    GetDesktopWindow();  // brings up the desktop shell the messages go through
    Install(L"Model 12");
    test::TestFolder folder{L"driverconvert"};
    KlvSpoolSetDriverDirectory(folder.Path().c_str());
    const std::wstring messages = folder.File(L"3");
    CreateDirectoryW(messages.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(L"KLVMSG.exe", (messages + L"\\KLVMSG.EXE").c_str(), FALSE));
    using Convert = BOOL(WINAPI*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
    HMODULE ui = LoadLibraryW(L"klv2kui.dll");
    ASSERT_NE(ui, nullptr);
    const auto convert =
        reinterpret_cast<Convert>(reinterpret_cast<void*>(GetProcAddress(ui, "DrvConvertDevMode")));
    EngraverDevMode out = defaults;
    LONG size = sizeof out;
    wchar_t unknown[] = L"No such printer";
    EXPECT_FALSE(convert(unknown, reinterpret_cast<DEVMODEW*>(&defaults), reinterpret_cast<DEVMODEW*>(&out),
                         &size, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(size, 3800);
    FreeLibrary(ui);

    std::ifstream in(std::string(folder.Path().begin(), folder.Path().end()) + "\\3\\KLVMSG.log",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string raw = bytes.str();
    std::u16string text(raw.size() / 2, u'\0');
    std::memcpy(text.data(), raw.data(), text.size() * 2);
    const std::u16string line = text.substr(0, text.find(u"\r\n"));
    MessageRequest shown;
    ASSERT_TRUE(ParseMessageCommandLine(line, shown)) << ToUtf8(line);
    EXPECT_EQ(shown.text.substr(0, 57), u"Printer driver could not be updated because it is in use.");
    EXPECT_EQ(shown.caption, u"Printer Wizard Error");
    EXPECT_EQ(shown.flags, static_cast<uint32_t>(MB_OK | MB_ICONERROR | MB_SYSTEMMODAL));
}

// End to end: the document sheet of a class-5 printer, pen 2 given 75.5 %,
// Set and OK; the printer's stored settings hold it, and the next print
// through the graphics driver carries it in the pen's settings records (a
// generation-7 job names the pen, then its speed, power and PPI).
TEST_F(DocumentSheet, PowerSetOnTheSheetIsPrinted) {
    Install(L"Model 56");
    ASSERT_EQ(defaults.Model.UiClass, 5);
    EngraverDevMode out{};
    Open(out, [&](HWND sheet, HWND page) {
        SendMessageW(GetDlgItem(page, IDC_PEN_LIST), LB_SETSEL, TRUE, 1);
        Command(page, IDC_PEN_LIST, LBN_SELCHANGE);
        SetDlgItemTextW(page, IDC_POWER_EDIT, L"75.5");
        Command(page, IDC_SET, BN_CLICKED);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EngraverDevMode stored{};
    ASSERT_EQ(KlvSpoolGetStored(kPrinter, 2, &stored, sizeof stored), sizeof stored);
    ASSERT_EQ(stored.Pens[1].Power, 755);

    // The application prints with the printer's settings, on a small page,
    // drawing in pen 2's colour.
    EngraverDevMode job = stored;
    job.dm.dmPaperLength = 254;
    job.dm.dmPaperWidth = 254;
    engine::LoadedDriver driver;
    ASSERT_TRUE(driver.Load(L"KLV2000.dll"));
    KlvEngineReset();
    {
        engine::EngineJob print(driver);
        ASSERT_TRUE(print.Enable(reinterpret_cast<DEVMODEW*>(&job), printer));
        ASSERT_TRUE(print.StartDoc(L"Sign", 1));
        EXPECT_GT(print.PlayPage(DrawPenEverywhere(2)), 0);
        EXPECT_TRUE(print.EndDoc());
    }
    const std::vector<std::string> records = SpooledRecords();
    const auto pen = std::find(records.begin(), records.end(), "PENCOLOR(Red)");
    ASSERT_NE(pen, records.end());
    ASSERT_GE(records.end() - pen, 3);
    EXPECT_EQ(pen[1].rfind("SPEED(", 0), 0u);
    EXPECT_EQ(pen[2], "POWER(75.50)");
}

// A class-5 printer: Rubber Stamp chosen, Configure, a new profile copied
// from "Wide" and given a shallower first step, Apply, Close and OK. The
// printer's stored settings carry that profile; the driver's taper file in
// the Windows directory holds it.
TEST_F(DocumentSheet, ARubberStampProfileMadeThroughConfigureIsStoredOnOk) {
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring taperFile = std::wstring(windows) + L"\\KLVTAPER.INI";
    DeleteFileW(taperFile.c_str());
    Install(L"Model 56");
    EngraverDevMode out{};
    Open(out, [&](HWND sheet, HWND page) {
        const HWND modes = GetDlgItem(page, IDC_PRINT_MODE);
        const LRESULT count = SendMessageW(modes, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (SendMessageW(modes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == PrintModeRubberStamp)
                SendMessageW(modes, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        Command(page, IDC_PRINT_MODE, CBN_SELENDOK);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_CONFIGURE)));
        // Posted: the dialog runs modally on the sheet's thread.
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_CONFIGURE, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_CONFIGURE)));
        const HWND dialog = WaitForDialog(L"KLV Rubber Stamp");
        ASSERT_NE(dialog, nullptr);
        const HWND list = GetDlgItem(dialog, 1889);
        SendMessageW(list, LB_SETCURSEL, 1, 0);  // "Wide"
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1889, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), 0);  // New
        SetDlgItemTextW(dialog, 1551, L"25");                            // step 1's percent
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1551, EN_KILLFOCUS), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1890, BN_CLICKED), 0);  // Apply
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        for (int i = 0; i < 250 && IsWindow(dialog); ++i) Sleep(kPollMs);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EngraverDevMode stored{};
    ASSERT_EQ(KlvSpoolGetStored(kPrinter, 2, &stored, sizeof stored), sizeof stored);
    EXPECT_EQ(stored.PrintMode, PrintModeRubberStamp);
    EXPECT_EQ(FieldView(stored.Shoulder.ShoulderName), u"Custom Shoulder");
    EXPECT_EQ(stored.Shoulder.ShoulderProfile[1], 250);
    EXPECT_EQ(stored.Shoulder.ShoulderResourceID, 0);
    EXPECT_EQ(std::memcmp(&out.Shoulder, &stored.Shoulder, sizeof stored.Shoulder), 0);
    wchar_t name[64] = {};
    GetPrivateProfileStringW(L"General", L"Name00", L"", name, 64, taperFile.c_str());
    EXPECT_STREQ(name, L"Custom Shoulder");
    DeleteFileW(taperFile.c_str());
}

}  // namespace
}  // namespace klv
