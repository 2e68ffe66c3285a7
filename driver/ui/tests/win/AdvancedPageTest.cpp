// The Advanced page and the service dialogs in a document sheet opened as an
// application opens printing preferences: through the spooler stand-in and
// the property sheet host, under Xvfb. Leaves a picture of the page.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "common/base/Thread.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/win/AdvancedPageIds.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/PrinterInfo.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/engine/PageReplay.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/SpoolerStandIn.h"

namespace klv {
namespace {

wchar_t kPrinter[] = L"Engraver";
constexpr DWORD kWaitMs = 15000;
constexpr DWORD kPollMs = 20;
constexpr int kAdvancedTab = 2;                // after the laser settings and Engraving Field tabs
constexpr int kAdvancedTabAfterFieldView = 1;  // class 8: after its field view page

struct Found {
    int item = 0;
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

BOOL CALLBACK KeepPageWithItem(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<Found*>(context);
    if (GetDlgItem(window, found->item) == nullptr) return TRUE;
    found->window = window;
    return FALSE;
}

// The page of the sheet that holds this control; null until it exists.
HWND PageWith(HWND sheet, int item) {
    Found found;
    found.item = item;
    EnumChildWindows(sheet, KeepPageWithItem, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

HWND WaitForPageWith(HWND sheet, int item) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitMs) {
        if (HWND page = PageWith(sheet, item)) return page;
        Sleep(kPollMs);
    }
    return nullptr;
}

// Shows the Advanced tab and returns its page: the third tab after the laser
// settings and Engraving Field pages, the second after the field view page.
HWND ShowAdvancedPage(HWND sheet) {
    constexpr int kAdvancedTabs[] = {kAdvancedTab, kAdvancedTabAfterFieldView};
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitMs) {
        for (int tab : kAdvancedTabs) {
            SendMessageW(sheet, PSM_SETCURSEL, tab, 0);
            HWND page = PageWith(sheet, IDC_ADV_CALCULATE);
            if (page != nullptr && IsWindowVisible(page)) return page;
        }
        Sleep(kPollMs);
    }
    return nullptr;
}

void Command(HWND window, int item, int code) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(item, code),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, item)));
}

// A radio or check box clicked as a user clicks it.
void Click(HWND window, int item) { SendDlgItemMessageW(window, item, BM_CLICK, 0, 0); }

// Text typed into an edit, then the edit left.
void Type(HWND window, int item, const wchar_t* text) {
    SetDlgItemTextW(window, item, text);
    Command(window, item, EN_KILLFOCUS);
}

std::wstring TextOf(HWND window, int item) {
    wchar_t text[128] = {};
    GetDlgItemTextW(window, item, text, 128);
    return text;
}

bool Shown(HWND window, int item) {
    HWND control = GetDlgItem(window, item);
    return control != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool Enabled(HWND window, int item) { return IsWindowEnabled(GetDlgItem(window, item)) != FALSE; }

void Scroll(HWND page, UINT message, int bar, int code) {
    SendMessageW(page, message, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(page, bar)));
}

PrinterInfo* SheetStateOf(HWND page) {
    using GetUserData = ULONG_PTR(WINAPI*)(HWND);
    const auto get = reinterpret_cast<GetUserData>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"compstui.dll"), "GetCPSUIUserData")));
    return get ? reinterpret_cast<PrinterInfo*>(get(page)) : nullptr;
}

HWND WaitForDialog(const wchar_t* title) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitMs) {
        HWND box = FindWindowW(L"#32770", title);
        if (box != nullptr && IsWindowVisible(box)) return box;
        Sleep(kPollMs);
    }
    return nullptr;
}

void WaitUntilClosed(HWND window) {
    const DWORD start = GetTickCount();
    while (IsWindow(window) && GetTickCount() - start < kWaitMs) Sleep(kPollMs);
}

// The page's accelerator pressed: Alt and the key, as the sheet's dialog
// manager receives it from the focused control.
void PressAccelerator(HWND page, wchar_t key) {
    HWND target = GetWindow(page, GW_CHILD);
    PostMessageW(target, WM_SYSCHAR, key, static_cast<LPARAM>(1u << 29));  // bit 29: Alt held
}

class AdvancedPage : public ::testing::Test {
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
    void Store(const EngraverDevMode& record) { KlvSpoolSetStored(kPrinter, 2, &record, sizeof record); }
    // Opens the document sheet on this thread; `user` acts on it from another
    // thread and must close it.
    LONG Open(const std::function<void(HWND sheet)>& user) {
        std::atomic<bool> returned{false};
        const DWORD uiThread = GetCurrentThreadId();
        sheetSeen = false;
        Thread acting([&] {
            HWND sheet = nullptr;
            const DWORD start = GetTickCount();
            while (!returned && !sheet && GetTickCount() - start < kWaitMs) {
                sheet = FindSheetOf(uiThread);
                if (!sheet) Sleep(kPollMs);
            }
            if (sheet == nullptr) return;
            sheetSeen = true;
            user(sheet);
            if (IsWindow(sheet)) PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        });
        EngraverDevMode out{};
        const LONG result = DocumentPropertiesW(nullptr, printer, kPrinter, reinterpret_cast<DEVMODEW*>(&out),
                                                nullptr, DM_PROMPT | DM_COPY);
        returned = true;
        acting.Join();
        return result;
    }
    EngraverDevMode Stored() {
        EngraverDevMode stored{};
        EXPECT_EQ(KlvSpoolGetStored(kPrinter, 2, &stored, sizeof stored), sizeof stored);
        return stored;
    }

    HMODULE host = nullptr;
    HANDLE printer = nullptr;
    EngraverDevMode defaults;
    std::atomic<bool> sheetSeen{false};
};

// A class-5 printer: the page shows the record, reads what is typed, and
// the sheet's OK stores it.
TEST_F(AdvancedPage, ShowsAndStoresItsValues) {
    Install(L"Model 12");
    EngraverDevMode start = defaults;
    start.DitherType = DitherErrorDiffusion;
    start.Enhanced = 1;
    start.Contrast = 352;
    start.MechTweak = 5;
    start.VectorXScale = 10123;
    Store(start);
    std::wstring contrast, tuning, xScale, rotary, contrast100, contrastWord, tuningAfter;
    bool calculateEnabled = false, halftoneBefore = true;
    int32_t contrastTyped = -1, contrastRounded = -1, scaleStored = -1, factor = -1, overlap = -1;
    const LONG result = Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        PrinterInfo* info = SheetStateOf(page);
        ASSERT_NE(info, nullptr);
        contrast = TextOf(page, IDC_ADV_CONTRAST_EDIT);
        tuning = TextOf(page, IDC_ADV_TUNING_TEXT);
        xScale = TextOf(page, IDC_ADV_X_SCALE_EDIT);
        rotary = TextOf(page, IDC_ADV_ROTARY_EDIT);
        calculateEnabled = Enabled(page, IDC_ADV_CALCULATE);
        halftoneBefore = IsDlgButtonChecked(page, IDC_ADV_HALFTONE) == BST_CHECKED;

        Type(page, IDC_ADV_CONTRAST_EDIT, L"100");
        contrastTyped = info->record.Contrast;
        contrast100 = TextOf(page, IDC_ADV_CONTRAST_EDIT);
        Type(page, IDC_ADV_CONTRAST_EDIT, L"99.95");
        contrastRounded = info->record.Contrast;
        Type(page, IDC_ADV_DEFINITION_EDIT, L"word");
        contrastWord = TextOf(page, IDC_ADV_DEFINITION_EDIT);
        Type(page, IDC_ADV_X_SCALE_EDIT, L"1.5");
        scaleStored = info->record.VectorXScale;
        Type(page, IDC_ADV_ROTARY_EDIT, L"1.0");
        factor = info->record.RotaryFactor;
        overlap = info->record.RotaryOverlap;
        Scroll(page, WM_HSCROLL, IDC_ADV_TUNING_BAR, SB_PAGELEFT);
        Scroll(page, WM_HSCROLL, IDC_ADV_TUNING_BAR, SB_PAGELEFT);
        tuningAfter = TextOf(page, IDC_ADV_TUNING_TEXT);
        Click(page, IDC_ADV_HALFTONE);
        Click(page, IDC_ADV_PRINT_UP);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(contrast, L"35.2");
    EXPECT_EQ(tuning, L"+5");
    EXPECT_EQ(xScale, L"1.0123");
    EXPECT_EQ(rotary, L"1.0000");
    EXPECT_TRUE(calculateEnabled) << "normal print mode with enhancement on";
    EXPECT_FALSE(halftoneBefore);
    EXPECT_EQ(contrastTyped, 1000);
    EXPECT_EQ(contrast100, L"100");
    EXPECT_EQ(contrastRounded, 1000);
    EXPECT_EQ(contrastWord, L" 0.0");
    EXPECT_EQ(scaleStored, 11000);
    EXPECT_EQ(factor, 10000);
    EXPECT_EQ(overlap, 9750);
    EXPECT_EQ(tuningAfter, L"-5");
    const EngraverDevMode stored = Stored();
    EXPECT_EQ(stored.DitherType, DitherHalftone);
    EXPECT_EQ(stored.PrintDir, 'U');
    EXPECT_EQ(stored.Contrast, 1000);
    EXPECT_EQ(stored.Definition, 0);
    EXPECT_EQ(stored.VectorXScale, 11000);
    EXPECT_EQ(stored.MechTweak, -5);
    EXPECT_EQ(stored.SettingsDirty, 0);
}

// Defaults pressed on the laser settings page: the Advanced page shows the
// reset values when its tab is shown again.
TEST_F(AdvancedPage, ShowsAResetMadeOnAnotherPage) {
    Install(L"Model 12");
    ASSERT_EQ(defaults.Density, 1000);
    EngraverDevMode start = defaults;
    start.Density = 500;
    Store(start);
    std::wstring before, after;
    int32_t refresh = -1;
    Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        before = TextOf(page, IDC_ADV_DENSITY_EDIT);
        SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
        HWND laser = WaitForPageWith(sheet, IDC_PEN_LIST);
        ASSERT_NE(laser, nullptr);
        PostMessageW(laser, WM_COMMAND, MAKEWPARAM(IDC_DEFAULTS, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(laser, IDC_DEFAULTS)));
        HWND sure = WaitForDialog(L"ARE YOU SURE?");
        ASSERT_NE(sure, nullptr);
        PostMessageW(sure, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
        HWND notice = WaitForDialog(L"Notice:");
        ASSERT_NE(notice, nullptr);
        PostMessageW(notice, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        WaitUntilClosed(notice);
        SendMessageW(laser, WM_NULL, 0, 0);  // the reset is done
        page = ShowAdvancedPage(sheet);
        after = TextOf(page, IDC_ADV_DENSITY_EDIT);
        refresh = SheetStateOf(page)->advancedPageRefresh;
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(before, L"50.0");
    EXPECT_EQ(after, L"100");
    EXPECT_EQ(refresh, 0);
}

// A value typed and the sheet's OK pressed with the keyboard: the edit never
// lost the focus before the settings were saved, and the value is kept.
TEST_F(AdvancedPage, AValueStillInItsEditIsSavedOnOk) {
    Install(L"Model 12");
    const LONG result = Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        HWND edit = GetDlgItem(page, IDC_ADV_X_SCALE_EDIT);
        SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
        SetWindowTextW(edit, L"1.05");
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(sheetSeen);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(Stored().VectorXScale, 10500);
}

// Calculate takes the first pen's power.
TEST_F(AdvancedPage, CalculateTakesTheFirstPensPower) {
    Install(L"Model 12");
    EngraverDevMode start = defaults;
    start.Enhanced = 1;
    start.Pens[0].Power = 1000;
    Store(start);
    std::wstring shown[3];
    Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        Command(page, IDC_ADV_CALCULATE, BN_CLICKED);
        shown[0] = TextOf(page, IDC_ADV_DEFINITION_EDIT);
        shown[1] = TextOf(page, IDC_ADV_CONTRAST_EDIT);
        shown[2] = TextOf(page, IDC_ADV_DENSITY_EDIT);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(shown[0], L"92.8");
    EXPECT_EQ(shown[1], L"100");
    EXPECT_EQ(shown[2], L"35.2");
}

// Classes 3 and 4 have the page, and their models no rotary range: the
// factor is shown but cannot be edited, and editing or spinning it anyway
// changes nothing (it divided by zero).
TEST_F(AdvancedPage, AModelWithoutARotaryRangeKeepsItsFactor) {
    Install(L"Model 03");
    ASSERT_EQ(defaults.Model.RotaryNominal, 0);
    bool editEnabled = true, spinEnabled = true;
    int32_t factor = -1, overlap = -1;
    Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        editEnabled = Enabled(page, IDC_ADV_ROTARY_EDIT);
        spinEnabled = Enabled(page, IDC_ADV_ROTARY_SPIN);
        Type(page, IDC_ADV_ROTARY_EDIT, L"1.0100");
        Scroll(page, WM_VSCROLL, IDC_ADV_ROTARY_SPIN, SB_LINEUP);
        factor = SheetStateOf(page)->record.RotaryFactor;
        overlap = SheetStateOf(page)->record.RotaryOverlap;
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_FALSE(editEnabled);
    EXPECT_FALSE(spinEnabled);
    EXPECT_EQ(factor, defaults.RotaryFactor);
    EXPECT_EQ(overlap, defaults.RotaryOverlap);
}

// The groups follow the model: a pulsed laser hides the enhancement, a
// two-beam model offers "Use 1 Laser", the field view model has no dither
// group (and the page is its sheet's only one until the field view page
// comes).
TEST_F(AdvancedPage, GroupsFollowTheModel) {
    const struct {
        const wchar_t* model;
        bool enhancement, enable, oneLaser, dither;
    } cases[] = {
        {L"Model 46", false, false, false, true},
        {L"Model 48", true, true, true, true},
        {L"Model 47", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model, c.model + wcslen(c.model)));
        Install(c.model);
        bool enhancement = !c.enhancement, enable = !c.enable, oneLaser = !c.oneLaser, dither = !c.dither;
        Open([&](HWND sheet) {
            HWND page = PageWith(sheet, IDC_ADV_CALCULATE) ? PageWith(sheet, IDC_ADV_CALCULATE)
                                                           : ShowAdvancedPage(sheet);
            ASSERT_NE(page, nullptr);
            enhancement = Shown(page, IDC_ADV_CONTRAST_EDIT) && Shown(page, IDC_ADV_CALCULATE);
            enable = Shown(page, IDC_ADV_ENABLE) && Enabled(page, IDC_ADV_ENABLE);
            oneLaser = Shown(page, IDC_ADV_ONE_LASER);
            dither = Shown(page, IDC_ADV_HALFTONE) && Shown(page, IDC_ADV_DITHER_GROUP);
        });
        ASSERT_TRUE(sheetSeen);
        EXPECT_EQ(enhancement, c.enhancement);
        EXPECT_EQ(enable, c.enable);
        EXPECT_EQ(oneLaser, c.oneLaser);
        EXPECT_EQ(dither, c.dither);
    }
}

// "&*" opens "KLV Params" over the page. On a two-beam model: a laser tweak
// of -12 is stored as -10, a deflection of 250 and a ratio of 101 are
// refused and the old values shown again; the change is in the record at
// once and the page's tuning follows the mechanical tweak.
TEST_F(AdvancedPage, ServiceParametersFromTheAccelerator) {
    Install(L"Model 48");
    EngraverDevMode start = defaults;
    start.Deflections[0] = 15;
    start.LaserPowerRatioTop = 60;
    Store(start);
    std::wstring tweak, deflection, ratio, pageTuning;
    int32_t laserTweak = 0, mechTweak = 0, storedDeflection = 0, ratioTop = 0, compress = -1;
    bool opened = false, deflectionEnabled = false;
    Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        PrinterInfo* info = SheetStateOf(page);
        const int32_t compressBefore = info->record.Compress;
        PressAccelerator(page, L'*');
        HWND params = WaitForDialog(L"KLV Params");
        opened = params != nullptr;
        ASSERT_NE(params, nullptr);
        deflectionEnabled = Enabled(params, 1568);
        Type(params, IDC_PARAMS_LASER_TWEAK, L"-12");
        tweak = TextOf(params, IDC_PARAMS_LASER_TWEAK);
        Type(params, 1568, L"250");
        deflection = TextOf(params, 1568);
        Type(params, IDC_PARAMS_RATIO_TOP, L"101");
        ratio = TextOf(params, IDC_PARAMS_RATIO_TOP);
        Type(params, IDC_PARAMS_MECH_TWEAK, L"3");
        Click(params, IDC_PARAMS_COMPRESS);
        laserTweak = info->record.LLTweak;
        storedDeflection = info->record.Deflections[0];
        ratioTop = info->record.LaserPowerRatioTop;
        compress = info->record.Compress == compressBefore ? -1 : info->record.Compress;
        PostMessageW(params, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        WaitUntilClosed(params);
        SendMessageW(page, WM_NULL, 0, 0);  // the page has finished with the dialog's outcome
        mechTweak = info->record.MechTweak;
        pageTuning = TextOf(page, IDC_ADV_TUNING_TEXT);
    });
    ASSERT_TRUE(sheetSeen);
    ASSERT_TRUE(opened) << "the accelerator opened no dialog";
    EXPECT_TRUE(deflectionEnabled);
    EXPECT_EQ(tweak, L"-10");
    EXPECT_EQ(laserTweak, -10);
    EXPECT_EQ(deflection, L"15");
    EXPECT_EQ(storedDeflection, 15);
    EXPECT_EQ(ratio, L"60%");
    EXPECT_EQ(ratioTop, 60);
    EXPECT_NE(compress, -1) << "a check is stored at once";
    EXPECT_EQ(mechTweak, 3);
    EXPECT_EQ(pageTuning, L"+3");
}

// On a single-beam model the two-beam values are shown but cannot be edited.
TEST_F(AdvancedPage, SingleBeamServiceValuesAreShownDisabled) {
    Install(L"Model 12");
    EngraverDevMode start = defaults;
    start.LLTweak = 4;
    start.Deflections[9] = -7;
    start.LaserPowerRatioBottom = 40;
    start.RasterDir = 'W';
    Store(start);
    bool enabled[4] = {true, true, true, true};
    std::wstring shown[3];
    bool west = false;
    Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_ADV_PARAMS_DIALOG, BN_CLICKED), 0);
        HWND params = WaitForDialog(L"KLV Params");
        ASSERT_NE(params, nullptr);
        enabled[0] = Enabled(params, IDC_PARAMS_LASER_TWEAK);
        enabled[1] = Enabled(params, 1603);
        enabled[2] = Enabled(params, IDC_PARAMS_RATIO_BOTTOM);
        enabled[3] = Enabled(params, IDC_PARAMS_MECH_TWEAK);
        shown[0] = TextOf(params, IDC_PARAMS_LASER_TWEAK);
        shown[1] = TextOf(params, 1603);
        shown[2] = TextOf(params, IDC_PARAMS_RATIO_BOTTOM);
        west = IsDlgButtonChecked(params, IDC_PARAMS_WEST) == BST_CHECKED;
        PostMessageW(params, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        WaitUntilClosed(params);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_FALSE(enabled[0]);
    EXPECT_FALSE(enabled[1]);
    EXPECT_FALSE(enabled[2]);
    EXPECT_TRUE(enabled[3]);
    EXPECT_EQ(shown[0], L"4");
    EXPECT_EQ(shown[1], L"-7");
    EXPECT_EQ(shown[2], L"40%");
    EXPECT_TRUE(west);
}

// "&!" on the laser settings page opens the Z-axis dialog; the check is kept
// even when the dialog is cancelled, the page's Z controls follow it and Z
// positions are no longer sent until asked for again.
TEST_F(AdvancedPage, ZAxisDialogFromTheLaserSettingsPage) {
    Install(L"Model 12");
    EngraverDevMode start = defaults;
    start.ZAxisControl = 0;
    start.SendZPos = 1;
    Store(start);
    bool zBefore = true, zAfter = false, opened = false;
    int32_t zAxis = -1, sendZ = -1;
    Open([&](HWND sheet) {
        HWND page = WaitForPageWith(sheet, IDC_PEN_LIST);
        ASSERT_NE(page, nullptr);
        zBefore = Shown(page, IDC_Z_EDIT);
        PressAccelerator(page, L'!');
        HWND dialog = WaitForDialog(L"Driver Z-axis Control");
        opened = dialog != nullptr;
        ASSERT_NE(dialog, nullptr);
        Click(dialog, IDC_Z_AXIS_ENABLE);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        WaitUntilClosed(dialog);
        SendMessageW(page, WM_NULL, 0, 0);  // the page has finished with the dialog's outcome
        zAfter = Shown(page, IDC_Z_EDIT) && Shown(page, IDC_Z_LIST) && Shown(page, IDC_SEND_Z);
        zAxis = SheetStateOf(page)->record.ZAxisControl;
        sendZ = SheetStateOf(page)->record.SendZPos;
    });
    ASSERT_TRUE(sheetSeen);
    ASSERT_TRUE(opened) << "the accelerator opened no dialog";
    EXPECT_FALSE(zBefore);
    EXPECT_TRUE(zAfter);
    EXPECT_EQ(zAxis, 1);
    EXPECT_EQ(sendZ, 0);
}

// The page's picture for the README: a two-beam class-9 printer, where every
// group of the page shows.
TEST_F(AdvancedPage, Picture) {
    Install(L"Model 48");
    EngraverDevMode start = defaults;
    start.Enhanced = 1;
    start.Contrast = 352;
    start.Definition = 928;
    start.Density = 545;
    start.MechTweak = 2;
    Store(start);
    bool saved = false;
    Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(200);
        test::WindowPicture picture;
        ASSERT_TRUE(test::TakeWindowPicture(sheet, picture));
        saved = test::SavePng(picture, L"driver-advanced-page.png");
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_TRUE(saved);
}

// The spooled job of one page filled with mid grey, which the grey pass
// dithers by the record's dither type.
std::vector<uint8_t> PrintGreyPage(const engine::LoadedDriver& driver, HANDLE printer, EngraverDevMode job) {
    constexpr ULONG kMidGrey = 0x808080;
    constexpr LONG kSquare = 120;  // pixels
    job.dm.dmPaperLength = 254;
    job.dm.dmPaperWidth = 254;
    KlvEngineReset();
    {
        engine::EngineJob print(driver);
        if (!print.Enable(reinterpret_cast<DEVMODEW*>(&job), printer) || !print.StartDoc(L"Photo", 1))
            return {};
        const std::vector<engine::PageItem> page = {engine::FilledRect(kMidGrey, {0, 0}, {kSquare, kSquare})};
        EXPECT_GT(print.PlayPage(engine::ReplayPage(page, engine::DriverDrawingHooks(driver))), 0);
        EXPECT_TRUE(print.EndDoc());
    }
    const uint8_t* bytes = KlvEngineSpooledBytes();
    return std::vector<uint8_t>(bytes, bytes + KlvEngineSpooledSize());
}

// End to end: on a class-5 printer whose settings use error diffusion,
// Halftone is chosen on the Advanced page and OK pressed; the next print
// through the graphics driver dithers its grey with the halftone screen:
// its job is the one a record set to halftone prints, not the error
// diffusion one. (Only generation-8 job headers name the dither type, and
// those models have no Advanced page.)
TEST_F(AdvancedPage, HalftoneChosenOnThePageIsPrinted) {
    Install(L"Model 56");
    ASSERT_EQ(defaults.Model.UiClass, 5);
    EngraverDevMode start = defaults;
    start.DitherType = DitherErrorDiffusion;
    Store(start);
    const LONG result = Open([&](HWND sheet) {
        HWND page = ShowAdvancedPage(sheet);
        ASSERT_NE(page, nullptr);
        Click(page, IDC_ADV_HALFTONE);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(sheetSeen);
    ASSERT_EQ(result, IDOK);
    const EngraverDevMode stored = Stored();
    ASSERT_EQ(stored.DitherType, DitherHalftone);
    engine::LoadedDriver driver;
    ASSERT_TRUE(driver.Load(L"KLV2000.dll"));
    EngraverDevMode halftone = start;
    halftone.DitherType = DitherHalftone;
    const std::vector<uint8_t> printed = PrintGreyPage(driver, printer, stored);
    const std::vector<uint8_t> diffused = PrintGreyPage(driver, printer, start);
    const std::vector<uint8_t> screened = PrintGreyPage(driver, printer, halftone);
    ASSERT_FALSE(printed.empty());
    ASSERT_NE(diffused, screened) << "the grey page shows the dither type";
    EXPECT_EQ(printed, screened);
}

}  // namespace
}  // namespace klv
