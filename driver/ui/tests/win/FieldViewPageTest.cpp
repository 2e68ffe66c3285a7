// The class-8 field view page opened as an application opens printing
// preferences (through the spooler stand-in and the property sheet host),
// under Xvfb: its editors, pen-mode buttons and Focus mode. The focus-file
// print goes through the program's own print calls (exported below), which
// play the page through the real graphics driver on the engine harness, as
// Wine cannot give a printer device context of our driver.
#include <gtest/gtest.h>

#include <windows.h>
#include <prsht.h>
#include <winspool.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/Thread.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/FieldView.h"
#include "driver/ui/win/FieldViewIds.h"
#include "driver/ui/win/FocusPrint.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/engine/PageReplay.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/SpoolerStandIn.h"

namespace klv {
namespace {

wchar_t kPrinter[] = L"Engraver";
constexpr wchar_t kFieldViewModel[] = L"Model 47";  // the class-8 model, 4064 x 3048
constexpr DWORD kWaitMs = 15000;
constexpr DWORD kPollMs = 20;

// --- the program's print calls: what the page asked, and the job played ---

struct FocusPrintRecord {
    std::wstring device;
    std::wstring documentName;
    std::wstring dataType;
    DWORD documentFlags = 0;
    std::vector<uint8_t> escape;
    int escapeCode = 0;
    int pages = 0;
    int ended = 0;
    bool failCreate = false;
};
FocusPrintRecord gPrint;
HDC const kFakeDc = reinterpret_cast<HDC>(0x4B4C56);

HDC WINAPI FakeCreateDC(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW*) {
    gPrint.device = device ? device : L"";
    return gPrint.failCreate ? nullptr : kFakeDc;
}
int WINAPI FakeStartDoc(HDC, const DOCINFOW* document) {
    gPrint.documentName = document->lpszDocName ? document->lpszDocName : L"";
    gPrint.dataType = document->lpszDatatype ? document->lpszDatatype : L"";
    gPrint.documentFlags = document->fwType;
    return 1;
}
int WINAPI FakeExtEscape(HDC, int code, int size, LPCSTR input, int, LPSTR) {
    gPrint.escapeCode = code;
    gPrint.escape.assign(reinterpret_cast<const uint8_t*>(input),
                         reinterpret_cast<const uint8_t*>(input) + size);
    return 1;
}
int WINAPI FakeStartPage(HDC) { return 1; }
int WINAPI FakeEndPage(HDC) {
    ++gPrint.pages;
    return 1;
}
int WINAPI FakeEndDoc(HDC) {
    ++gPrint.ended;
    return 1;
}

// The recorded document printed as the engine prints it: through the
// graphics driver with the printer's stored settings, its one page carrying
// the escape. Played once the sheet has closed, as the spooler plays a job
// after the application has ended its document.
bool PlayFocusFile(HANDLE printer, int& bands, int& escapesTaken, std::vector<uint8_t>& job) {
    EngraverDevMode settings{};
    if (KlvSpoolGetStored(gPrint.device.c_str(), 2, &settings, sizeof settings) != sizeof settings)
        return false;
    bool played = false;
    engine::LoadedDriver driver;
    if (driver.Load(L"KLV2000.dll")) {
        KlvEngineReset();
        {
            engine::EngineJob print(driver);
            if (print.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer) &&
                print.StartDoc(gPrint.documentName.c_str(), 1)) {
                // The escape's bytes are its 16-bit count and what follows.
                std::vector<uint8_t> data(gPrint.escape.begin() + 2, gPrint.escape.end());
                auto counts = std::make_shared<engine::ReplayCounts>();
                bands = print.PlayPage(engine::ReplayPage({engine::PassedThrough(data)},
                                                          engine::DriverDrawingHooks(driver), counts));
                escapesTaken = counts->escapesTaken;
                played = print.EndDoc();
            }
        }
        // The job is whole once the device is disabled; taken while the driver
        // is still loaded.
        job.assign(KlvEngineSpooledBytes(), KlvEngineSpooledBytes() + KlvEngineSpooledSize());
    }
    return played;
}

BOOL WINAPI FakeDeleteDC(HDC) { return TRUE; }

const FocusPrintCalls kTestBedPrint = {FakeCreateDC, FakeStartDoc, FakeExtEscape, FakeStartPage,
                                       FakeEndPage,  FakeEndDoc,   FakeDeleteDC};

}  // namespace
}  // namespace klv

extern "C" __declspec(dllexport) const klv::FocusPrintCalls* KlvFocusPrintCalls() {
    return &klv::kTestBedPrint;
}

namespace klv {
namespace {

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

BOOL CALLBACK KeepFieldViewPage(HWND window, LPARAM context) {
    if (GetDlgItem(window, IDC_FV_FOCUS) == nullptr) return TRUE;
    reinterpret_cast<Found*>(context)->window = window;
    return FALSE;
}

void Command(HWND page, int item, int code) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(item, code), reinterpret_cast<LPARAM>(GetDlgItem(page, item)));
}

// Types into an editor and leaves it, as the user does.
void Type(HWND page, int item, const wchar_t* text) {
    SetDlgItemTextW(page, item, text);
    Command(page, item, EN_KILLFOCUS);
}

std::wstring ItemText(HWND page, int item) {
    wchar_t text[256] = {};
    GetDlgItemTextW(page, item, text, 256);
    return text;
}

BOOL CALLBACK AppendStaticText(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpiW(name, L"Static") != 0) return TRUE;
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    *reinterpret_cast<std::wstring*>(context) += text;
    return TRUE;
}

// The view as the page places it, from the same controls.
ViewBox ViewOf(HWND page) {
    RECT help{}, xy{}, readout{}, button{}, pageBox{}, client{};
    GetWindowRect(GetDlgItem(page, IDC_FV_FOCUS_HELP), &help);
    GetWindowRect(GetDlgItem(page, IDC_FV_XY_LABEL), &xy);
    GetWindowRect(GetDlgItem(page, IDC_FV_READOUT), &readout);
    GetWindowRect(GetDlgItem(page, IDC_FV_HELP), &button);
    GetWindowRect(page, &pageBox);
    GetClientRect(page, &client);
    return FieldViewBox({help.bottom, xy.top, readout.left, button.left, pageBox.top, client.right}, 4064,
                        3048);
}

class FieldViewPage : public ::testing::Test {
protected:
    void SetUp() override {
        host = LoadLibraryW(L"compstui.dll");
        ASSERT_NE(host, nullptr);
        ASSERT_NE(GetProcAddress(host, "KlvSheetLog"), nullptr) << "Wine's compstui was loaded";
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, kFieldViewModel, L"USB001"));
        ASSERT_TRUE(KlvSpoolSetDriverUi(kPrinter, L"klv2kui.dll"));
        ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
        SetDefaultDevMode(printer, &stored);
        ASSERT_EQ(stored.Model.UiClass, 8);
        KlvSpoolSetStored(kPrinter, 2, &stored, sizeof stored);
        gPrint = FocusPrintRecord{};
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
        if (host) FreeLibrary(host);
    }
    // Opens the document sheet on this thread; `user` acts on the page from
    // another and closes the sheet. The properties' answer.
    LONG Open(EngraverDevMode& out, const std::function<void(HWND sheet, HWND page)>& user) {
        std::atomic<bool> returned{false};
        const DWORD uiThread = GetCurrentThreadId();
        sheetSeen = false;
        Thread acting([&] {
            HWND sheet = nullptr;
            HWND page = nullptr;
            const DWORD start = GetTickCount();
            while (!returned && GetTickCount() - start < kWaitMs) {
                Found found;
                EnumThreadWindows(uiThread, KeepVisibleSheet, reinterpret_cast<LPARAM>(&found));
                sheet = found.window;
                Found pageFound;
                if (sheet) EnumChildWindows(sheet, KeepFieldViewPage, reinterpret_cast<LPARAM>(&pageFound));
                page = pageFound.window;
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
        Sleep(400);  // the density scale and the field are drawn from the page's timer
        test::WindowPicture picture;
        ASSERT_TRUE(test::TakeWindowPicture(sheet, picture));
        EXPECT_TRUE(test::SavePng(picture, file));
    }

    HMODULE host = nullptr;
    HANDLE printer = nullptr;
    EngraverDevMode stored{};
    std::atomic<bool> sheetSeen{false};
};

TEST_F(FieldViewPage, EditedValuesAreStoredOnOk) {
    EngraverDevMode skipping = stored;
    skipping.Pens[5].Mode = PenSkip;
    skipping.Pens[2].Mode = PenRaster;
    skipping.Pens[2].ModeNormal = PenRaster;
    KlvSpoolSetStored(kPrinter, 2, &skipping, sizeof skipping);
    EngraverDevMode out{};
    std::wstring powerShown, ppiShown, originShown;
    bool skipRowEnabled = true, otherRowEnabled = false;
    const LONG result = Open(out, [&](HWND sheet, HWND page) {
        Picture(sheet, L"driver-sheet-class8.png");
        skipRowEnabled = IsWindowEnabled(GetDlgItem(page, IDC_FV_POWER_5)) != FALSE;
        otherRowEnabled = IsWindowEnabled(GetDlgItem(page, IDC_FV_POWER_4)) != FALSE;
        Type(page, IDC_FV_POWER_1, L"55.5");
        powerShown = ItemText(page, IDC_FV_POWER_1);
        Type(page, IDC_FV_PPI_3, L"5");
        ppiShown = ItemText(page, IDC_FV_PPI_3);
        SendDlgItemMessageW(page, IDC_FV_DITHER, CB_SETCURSEL, 2, 0);
        Command(page, IDC_FV_DITHER, CBN_SELCHANGE);
        Command(page, IDC_FV_INCHES, BN_CLICKED);
        EnableWindow(GetDlgItem(page, IDC_FV_ORIGIN_X), TRUE);
        Type(page, IDC_FV_ORIGIN_X, L"16");
        Type(page, IDC_FV_ORIGIN_Y, L"12.5");  // beyond 12000 mils: kept
        originShown = ItemText(page, IDC_FV_ORIGIN_X);
        // One click on pen 3's mode button: RAST becomes VECT.
        SendMessageW(GetDlgItem(page, IDC_FV_MODE_2), BM_CLICK, 0, 0);
        Sleep(100);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(skipRowEnabled) << "a SKIP pen's row";
    EXPECT_TRUE(otherRowEnabled);
    EXPECT_EQ(powerShown, L"56.0 %");
    EXPECT_EQ(ppiShown, L"10");
    EXPECT_EQ(originShown, L"16.000");
    EngraverDevMode now{};
    ASSERT_EQ(KlvSpoolGetStored(kPrinter, 2, &now, sizeof now), sizeof now);
    EXPECT_EQ(now.Pens[1].Power, 560);
    EXPECT_EQ(now.Pens[3].Rate, 10);
    EXPECT_EQ(now.DitherType, 2);
    EXPECT_EQ(now.MetricPage, 0);
    EXPECT_EQ(now.OriginX, 16000);
    EXPECT_EQ(now.OriginY, stored.OriginY);
    EXPECT_EQ(now.Pens[2].Mode, PenVector) << "one click, one step";
}

// Focus mode: a click in the middle of the field prints a "Focus File"
// whose page passes the carriage's target through the graphics driver.
TEST_F(FieldViewPage, AClickInFocusModePrintsTheFocusFile) {
    EngraverDevMode out{};
    std::vector<uint8_t> expected;
    std::wstring readout;
    Open(out, [&](HWND sheet, HWND page) {
        Command(page, IDC_FV_FOCUS, BN_CLICKED);
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_FV_QUIT)));
        ASSERT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_FV_LOAD)));
        const ViewBox view = ViewOf(page);
        ASSERT_GT(view.Width(), 100);
        int32_t x = view.left + view.Width() / 2, y = view.top + view.Height() / 2;
        const FocusTarget target = FocusTargetOf(view, x, y, 4064, 3048);
        uint8_t bytes[kFocusEscapeSize];
        BuildFocusEscape(target, bytes);
        expected.assign(bytes, bytes + kFocusEscapeSize);
        // The display's pointer is put there too: a move of its own in
        // between would track it elsewhere.
        POINT onScreen{x, y};
        ClientToScreen(page, &onScreen);
        SetCursorPos(onScreen.x, onScreen.y);
        Sleep(100);
        SendMessageW(page, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        readout = ItemText(page, IDC_FV_READOUT);
        SendMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Picture(sheet, L"driver-sheet-class8-focus.png");  // the chosen point's mark in the middle
        Command(page, IDC_FV_QUIT, BN_CLICKED);
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(readout.substr(0, 1), L"8") << readout;  // inches from the top-left, near the middle
    EXPECT_EQ(gPrint.device, kPrinter);
    EXPECT_EQ(gPrint.documentName, L"Focus File");
    EXPECT_EQ(gPrint.dataType, L"raw");
    EXPECT_EQ(gPrint.documentFlags, static_cast<DWORD>(DI_APPBANDING));
    EXPECT_EQ(gPrint.escapeCode, PASSTHROUGH);
    EXPECT_EQ(gPrint.escape, expected);
    EXPECT_EQ(gPrint.pages, 1);
    EXPECT_EQ(gPrint.ended, 1);
    int bands = 0, escapesTaken = 0;
    std::vector<uint8_t> job;
    ASSERT_TRUE(PlayFocusFile(printer, bands, escapesTaken, job));
    EXPECT_EQ(escapesTaken, 1);

    // The job (this generation-6 model's stream writes its comments as
    // "<...>" text): PASSTHROUGH START, the escape's bytes behind its count,
    // PASSTHROUGH END.
    const std::string stream(job.begin(), job.end());
    const size_t start = stream.find("<PASSTHROUGH START>");
    ASSERT_NE(start, std::string::npos) << bands << " bands, " << job.size() << " bytes";
    const size_t end = stream.find("<PASSTHROUGH END>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string carried(expected.begin() + 2, expected.end());
    const size_t at = stream.find(carried, start);
    EXPECT_LT(at, end) << "the escape lies between the two comments";
    EXPECT_EQ(carried.substr(0, 2), "\x1bQ");
}

TEST_F(FieldViewPage, AFailedDeviceContextIsShownAndThePageComesBack) {
    gPrint.failCreate = true;
    EngraverDevMode out{};
    std::wstring caption, shown;
    bool enabledAgain = false;
    Open(out, [&](HWND sheet, HWND page) {
        Command(page, IDC_FV_FOCUS, BN_CLICKED);
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_FV_SEND, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_FV_SEND)));
        HWND box = nullptr;
        const DWORD start = GetTickCount();
        while (box == nullptr && GetTickCount() - start < kWaitMs) {
            box = FindWindowW(L"#32770", kPrinter);
            if (box == nullptr) Sleep(kPollMs);
        }
        if (box != nullptr) {
            wchar_t text[64] = {};
            GetWindowTextW(box, text, 64);
            caption = text;
            EnumChildWindows(box, AppendStaticText, reinterpret_cast<LPARAM>(&shown));
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(kPollMs);
        }
        Sleep(100);
        enabledAgain = IsWindowEnabled(page) != FALSE;
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    ASSERT_TRUE(sheetSeen);
    EXPECT_EQ(caption, kPrinter);
    EXPECT_EQ(shown, L"Couldn't Create DC");
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(gPrint.ended, 0) << "nothing printed";
}

}  // namespace
}  // namespace klv
