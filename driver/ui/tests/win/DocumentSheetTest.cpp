// The document sheets opened as an application opens printing preferences:
// through the spooler stand-in, which loads klv2kui and hands its sheet to
// compstui. Under Xvfb; leaves pictures of the sheets.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <atomic>
#include <functional>
#include <string>

#include "common/base/Thread.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/win/DriverUiIds.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/SpoolerStandIn.h"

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

class DocumentSheet : public ::testing::Test {
protected:
    void Install(const wchar_t* model) {
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, model, L"USB001"));
        ASSERT_TRUE(KlvSpoolSetDriverUi(kPrinter, L"klv2kui.dll"));
        ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
        SetDefaultDevMode(printer, &defaults);
        KlvSpoolSetStored(kPrinter, 2, &defaults, sizeof defaults);
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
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

}  // namespace
}  // namespace klv
