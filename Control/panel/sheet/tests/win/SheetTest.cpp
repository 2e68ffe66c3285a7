// The control panel's property sheet on the display: the pages and tab
// buttons of each model family and RetailMode, a failing PropertySheetW, the
// status strip's lights and text, the Close button, teardown while the
// progress refresh and a page thread run, and a picture of the sheet.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include "common/framework/CriticalSection.h"
#include <set>
#include <string>
#include <typeinfo>

#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/sheet/tests/win/SheetTestSupport.h"
#include "Control/panel/sheet/win/ControlPanelSheet.h"
#include "Control/panel/sheet/win/FamilyPage.h"
#include "Control/panel/sheet/win/SheetIds.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "harness/pictures/WindowPicture.h"

namespace klv {
namespace {

// The room the preview leaves below itself for its zoom text, pixels.
constexpr int kZoomTextRoom = 16;

DWORD fakeNow = 0;
DWORD FakeClock() { return fakeNow; }

std::string traced;
void Trace(const char* text) { traced += text; }

// The machine as the view page sees it: not connected, nothing listens. It
// notes the threads that read it.
class IdleMachine final : public ViewMachine {
public:
    ViewMachineFacts Facts() const override {
        ScopedLock hold(lock);
        readers.insert(GetCurrentThreadId());
        ++reads;
        return {};
    }
    mutable CriticalSection lock;
    mutable std::set<DWORD> readers;
    mutable int reads = 0;
    bool SignalCommand(int) override { return false; }
    LRESULT SendToPanel(UINT, WPARAM, LPARAM) override { return 0; }
};

class NoJogOutputs final : public JogOutputs {
public:
    bool Signal(int) override { return false; }
    bool StartTimer(int) override { return false; }
    void StopTimer(int) override {}
    void PollStatusFast() override {}
};

class Sheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::InitSheetTestLanguages(); }

    void SetUp() override {
        context_.state = &state_;
        context_.panelWindow = owner_.Get();
        context_.jog = &jog_;
        context_.viewMachine = &machine_;
    }

    std::unique_ptr<ControlPanelSheet> Launch(int32_t modelCode, int32_t retailMode,
                                              StripClock clock = nullptr) {
        state_.modelCode = modelCode;
        context_.retailMode = retailMode;
        auto sheet = std::make_unique<ControlPanelSheet>(context_, clock);
        EXPECT_TRUE(sheet->Launch(owner_.Get()));
        test::PumpFor(50);
        return sheet;
    }

    static RECT TabRect(HWND sheet, int id) {
        RECT r = {};
        GetWindowRect(GetDlgItem(sheet, id), &r);
        return r;
    }

    SharedBrushes brushes_;
    test::OwnerWindow owner_;
    PanelState state_;
    IdleMachine machine_;
    NoJogOutputs jogOutputs_;
    JogControl jog_{jogOutputs_};
    SheetContext context_;
};

struct FamilyRow {
    int32_t modelCode;
    int viewClass, systemClass, diagsClass;
    int systemTemplate, diagsTemplate;
};

TEST_F(Sheet, EachFamilyAndRetailModeBuildsItsPagesTemplatesIndicesAndTabButtons) {
    const FamilyRow rows[] = {
        {13, 0, 0, 0, 907, 909},  // family 0
        {12, 1, 1, 1, 908, 919},  // family 1
        {50, 2, 2, 2, 917, 918},  // family 2
        {38, 1, 3, 3, 935, 934},  // family 3
        {60, 3, 4, 4, 940, 918},  // family 5
        {65, 0, 0, 0, 907, 909},  // family 6
    };
    for (const FamilyRow& row : rows) {
        for (int32_t retail : {0, 1, 2}) {
            SCOPED_TRACE("model " + std::to_string(row.modelCode) + " RetailMode " + std::to_string(retail));
            auto sheet = Launch(row.modelCode, retail);
            ASSERT_TRUE(sheet->IsOpen());
            const HWND window = sheet->Window();
            const int kinds[] = {row.viewClass, row.systemClass, row.diagsClass};
            const int templates[] = {916, row.systemTemplate, row.diagsTemplate};
            // The view page is the main view of the family's class on its
            // template (916, with the preview 1011).
            KlvPropPage* viewPage = sheet->Page(SheetPage::kView);
            ASSERT_NE(viewPage, nullptr);
            const std::type_info* viewClasses[] = {&typeid(ViewPage), &typeid(BrxViewPage),
                                                   &typeid(TbrViewPage), &typeid(GxaViewPage)};
            EXPECT_TRUE(typeid(*viewPage) == *viewClasses[row.viewClass]) << typeid(*viewPage).name();
            EXPECT_NE(GetDlgItem(viewPage->GetHandle(), 1011), nullptr);
            // Only the family 2 and 5 pages show the engraver's power button.
            const bool powerShown =
                IsWindowVisible(GetDlgItem(viewPage->GetHandle(), IDC_VIEW_POWER)) != FALSE;
            EXPECT_EQ(powerShown, row.viewClass == 2 || row.viewClass == 3);
            for (int k = 1; k < 3; ++k) {
                auto* page = static_cast<FamilyPage*>(sheet->Page(static_cast<SheetPage>(k)));
                ASSERT_NE(page, nullptr);  // the system page is built also when left out
                EXPECT_EQ(page->Kind().pageClass, kinds[k]) << k;
                EXPECT_EQ(page->TemplateId(), templates[k]) << k;
            }
            const bool noSystem = (retail & 1) != 0;
            // The sheet's pages in order, and its tab buttons.
            const auto pageAt = [&](int index) {
                return reinterpret_cast<HWND>(SendMessageW(window, PSM_INDEXTOHWND, index, 0));
            };
            SendMessageW(window, PSM_SETCURSEL, noSystem ? 1 : 2, 0);  // creates the last page's window
            test::PumpFor(20);
            EXPECT_EQ(pageAt(noSystem ? 1 : 2), sheet->Page(SheetPage::kDiagnostics)->GetHandle());
            EXPECT_EQ(pageAt(2) == nullptr, noSystem);
            EXPECT_NE(GetDlgItem(window, 1000), nullptr);
            EXPECT_EQ(GetDlgItem(window, 1001) == nullptr, noSystem);
            EXPECT_NE(GetDlgItem(window, 1002), nullptr);
            const RECT view = TabRect(window, 1000);
            const RECT diags = TabRect(window, 1002);
            EXPECT_EQ(view.top, diags.top);
            EXPECT_GT(view.right - view.left, 1);
            if (noSystem) {
                EXPECT_EQ(diags.left, view.right);  // side by side
            } else {
                const RECT system = TabRect(window, 1001);
                EXPECT_EQ(system.left, view.right);
                EXPECT_EQ(diags.left, system.right);
            }
        }
    }
}

// A window's rectangle in another window's client coordinates.
RECT RectIn(HWND parent, HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A control's own text's width in its own font, pixels.
int OwnTextWidth(HWND control) {
    wchar_t text[256] = {};
    const int length = GetWindowTextW(control, text, 256);
    const HDC dc = GetDC(control);
    const HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, length, &size);
    SelectObject(dc, font);
    ReleaseDC(control, dc);
    return size.cx;
}

// Dialog units of the view page's template in its pixels.
int DialogX(HWND page, int units) {
    RECT r = {units, 0, units, 0};
    MapDialogRect(page, &r);
    return r.left;
}
int DialogY(HWND page, int units) {
    RECT r = {0, units, 0, units};
    MapDialogRect(page, &r);
    return r.top;
}

// The sheet fills the desktop's work area and its view page grows with it;
// the tab row starts at the sheet's top edge 12 pixels right of the view
// page's left edge; the status strip lies under the view page; the view
// page's own parts stand where its layout rules put them.
TEST_F(Sheet, ItFillsTheWorkAreaAndItsPartsStandWhereTheLayoutRulesPutThem) {
    auto sheet = Launch(13, 0);
    const HWND window = sheet->Window();
    RECT work = {}, s = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    GetWindowRect(window, &s);
    EXPECT_EQ(s.left, work.left);
    EXPECT_EQ(s.top, work.top);
    EXPECT_EQ(s.right, work.right);
    EXPECT_EQ(s.bottom, work.bottom);

    KlvPropPage* view = sheet->Page(SheetPage::kView);
    const HWND page = view->GetHandle();
    const RECT v = RectIn(window, page);
    RECT client = {};
    GetClientRect(page, &client);
    const int grown = client.right - DialogX(page, 470);  // the template's width
    EXPECT_GT(grown, 0);
    EXPECT_GT(client.bottom, DialogY(page, 280));

    // The tab buttons: from 12 pixels right of the view page, at the top edge.
    const RECT tab = RectIn(window, GetDlgItem(window, 1000));
    EXPECT_EQ(tab.left, v.left + 12);
    EXPECT_EQ(tab.top, 0);
    EXPECT_EQ(tab.bottom - tab.top, view->TabButton().BitmapHeight(IDB_TAB_LEFT));
    // The tab buttons stay over the pages made later, which lie over the
    // row: a click on the view's tab reaches its button, not the page.
    sheet->SelectPage(2);
    test::PumpFor(20);
    for (int id : {1000, 1001, 1002}) {
        const RECT r = RectIn(window, GetDlgItem(window, id));
        const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        EXPECT_EQ(ChildWindowFromPointEx(window, centre, CWP_SKIPINVISIBLE), GetDlgItem(window, id)) << id;
    }
    sheet->SelectPage(0);
    test::PumpFor(20);

    // The status strip: text from L + 65 to the middle + 15, lights between
    // L + 10 and L + 60, both from the view page's foot 40 pixels down; the
    // lights centred there, a pixel apart, transmit on the left.
    const StatusStrip& strip = sheet->Strip();
    const RECT text = strip.TextArea();
    EXPECT_EQ(text.left, v.left + 65);
    EXPECT_EQ(text.right, v.left + (v.right - v.left) / 2 + 15);
    EXPECT_EQ(text.top, v.bottom);
    EXPECT_EQ(text.bottom, v.bottom + 40);
    const RECT tx = strip.TransmitRect(), rx = strip.ReceiveRect();
    EXPECT_EQ(rx.left, tx.right + 1);
    EXPECT_EQ(tx.right - tx.left, rx.right - rx.left);
    EXPECT_LE(std::abs((tx.left - (v.left + 10)) - ((v.left + 60) - rx.right)), 1);
    EXPECT_LE(std::abs((tx.top - v.bottom) - (v.bottom + 40 - tx.bottom)), 1);

    // The view page: the machine column kept its distance to the right edge,
    // its buttons nudged by a pixel as the rules say.
    const auto at = [&](int id) { return RectIn(page, GetDlgItem(page, id)); };
    EXPECT_EQ(at(IDC_VIEW_MACHINE_FRAME).left, DialogX(page, 306) + grown);
    EXPECT_EQ(at(IDC_VIEW_MACHINE_FRAME).top, DialogY(page, 56));
    EXPECT_EQ(at(IDC_VIEW_START).left, DialogX(page, 310) + grown);
    EXPECT_EQ(at(IDC_VIEW_UP).left, at(IDC_VIEW_PAUSE).left + 1);
    EXPECT_EQ(at(IDC_VIEW_DOWN).left, at(IDC_VIEW_PAUSE).left + 1);
    EXPECT_EQ(at(IDC_VIEW_HOME_XY).left, at(IDC_VIEW_LEFT).left);
    EXPECT_EQ(at(IDC_VIEW_HOME_XY).top, DialogY(page, 128) + 1);
    EXPECT_EQ(at(IDC_VIEW_HOME_Z).left, at(IDC_VIEW_PAUSE).left + 1);
    EXPECT_EQ(at(IDC_VIEW_HOME_Z).top, DialogY(page, 128) + 1);
    EXPECT_EQ(at(IDC_VIEW_MODE_LIST).top, DialogY(page, 180) + 1);
    EXPECT_EQ(at(IDC_VIEW_CLOSE).left, DialogX(page, 362) + grown);
    EXPECT_EQ(client.bottom - at(IDC_VIEW_CLOSE).top, DialogY(page, 280) - DialogY(page, 250));
    // The job row: "File:" its text's width and 10, and the row after it by
    // its growth; "Created on:" 10 pixels right of "Open", its date 5 after
    // it; "Runtime:" ending 5 pixels before its field.
    const HWND fileLabel = GetDlgItem(page, IDC_VIEW_FILE_LABEL);
    const RECT file = at(IDC_VIEW_FILE_LABEL);
    EXPECT_EQ(file.right - file.left, OwnTextWidth(fileLabel) + 10);
    const int fileGrowth = (file.right - file.left) - DialogX(page, 30);
    EXPECT_EQ(at(IDC_VIEW_JOB_LIST).left, DialogX(page, 36) + fileGrowth);
    EXPECT_EQ(at(IDC_VIEW_OPEN).left, DialogX(page, 230) + fileGrowth);
    const RECT created = at(IDC_VIEW_CREATED_LABEL);
    EXPECT_EQ(created.left, at(IDC_VIEW_OPEN).right + 10);
    EXPECT_EQ(created.right - created.left, OwnTextWidth(GetDlgItem(page, IDC_VIEW_CREATED_LABEL)) + 10);
    EXPECT_EQ(at(IDC_VIEW_CREATED).left, created.right + 5);
    const RECT runtime = at(IDC_VIEW_RUNTIME_LABEL);
    EXPECT_EQ(runtime.right, at(IDC_VIEW_RUNTIME).left - 5);
    EXPECT_EQ(runtime.right - runtime.left, OwnTextWidth(GetDlgItem(page, IDC_VIEW_RUNTIME_LABEL)) + 10);
    // An anchor keeps the child's client width from the edge: a bordered
    // field stands its border's width further out.
    RECT fieldClient = {};
    GetClientRect(GetDlgItem(page, IDC_VIEW_RUNTIME), &fieldClient);
    const RECT field = at(IDC_VIEW_RUNTIME);
    EXPECT_EQ(field.left, DialogX(page, 416) + grown + (field.right - field.left) - fieldClient.right);
    EXPECT_LT(at(IDC_VIEW_CREATED).right, runtime.left);  // one row, nothing over another
    // The preview: from its corner to the machine frame and the page's foot,
    // less its distance from the left edge (no job: no page strip).
    const RECT preview = at(IDC_VIEW_PREVIEW);
    const int margin = preview.left;
    EXPECT_EQ(margin, DialogX(page, 4));
    EXPECT_EQ(preview.right, at(IDC_VIEW_MACHINE_FRAME).left - margin);
    EXPECT_EQ(preview.bottom, client.bottom - margin - kZoomTextRoom);  // its zoom text below it
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_VIEW_GROUP_PAGES)));
}

INT_PTR WINAPI FailingPropertySheet(LPCPROPSHEETHEADERW) { return -1; }

TEST_F(Sheet, AFailingPropertySheetLeavesAClosedSheetAndTheDebuggerLine) {
    traced.clear();
    ControlPanelSheet::UseTrace(Trace);
    {
        ControlPanelSheet sheet(context_);
        sheet.UsePropertySheetCall(FailingPropertySheet);
        EXPECT_FALSE(sheet.Launch(owner_.Get()));
        EXPECT_FALSE(sheet.IsOpen());
        EXPECT_EQ(sheet.Window(), nullptr);
        EXPECT_FALSE(sheet.HasCurrentPage());
        MSG msg = {};
        EXPECT_FALSE(sheet.IsDialogMessage(&msg));
    }
    ControlPanelSheet::UseTrace(nullptr);
    EXPECT_EQ(traced, "Couldn't launch property sheet.\n");
}

TEST_F(Sheet, ReceiveNotificationsAt0And300And600MsLightTwiceEachFor250Ms) {
    fakeNow = 1000000;
    auto sheet = Launch(13, 0, FakeClock);
    StatusStrip& strip = sheet->Strip();
    fakeNow += 10000;
    const DWORD start = GetTickCount();
    strip.FlashReceive(true);
    EXPECT_TRUE(strip.ReceiveLit());
    EXPECT_FALSE(strip.TransmitLit());
    // Timer 9 puts it out after 250 ms.
    ASSERT_TRUE(test::PumpUntil([&] { return !strip.ReceiveLit(); }, 2000));
    EXPECT_GE(GetTickCount() - start, 200u);
    fakeNow += 300;
    strip.FlashReceive(true);
    EXPECT_FALSE(strip.ReceiveLit());
    fakeNow += 300;
    strip.FlashReceive(true);
    EXPECT_TRUE(strip.ReceiveLit());
    // The transmit light keeps its own time.
    strip.FlashTransmit(true);
    EXPECT_TRUE(strip.TransmitLit());
    SendMessageW(sheet->Window(), WM_TIMER, kTransmitLightTimer, 0);
    EXPECT_FALSE(strip.TransmitLit());
    EXPECT_TRUE(strip.ReceiveLit());
    strip.FlashReceive(false);
    EXPECT_FALSE(strip.ReceiveLit());
}

TEST_F(Sheet, TheSameStatusTextTwiceDrawsOnceAndARepaintDrawsItAgain) {
    auto sheet = Launch(13, 0);
    StatusStrip& strip = sheet->Strip();
    test::PumpFor(100);
    const int before = strip.TextDraws();
    strip.SetText(L"Connected.", false);
    strip.SetText(L"Connected.", false);
    EXPECT_EQ(strip.TextDraws(), before + 1);
    EXPECT_EQ(strip.Text(), L"Connected.");
    RECT area = strip.TextArea();
    InvalidateRect(sheet->Window(), &area, TRUE);
    UpdateWindow(sheet->Window());
    EXPECT_EQ(strip.TextDraws(), before + 2);
    // A repaint elsewhere leaves the text alone.
    RECT elsewhere = {area.left, area.top - 30, area.left + 5, area.top - 20};
    InvalidateRect(sheet->Window(), &elsewhere, TRUE);
    UpdateWindow(sheet->Window());
    EXPECT_EQ(strip.TextDraws(), before + 2);
    strip.SetText(L"Connected.", true);
    EXPECT_EQ(strip.TextDraws(), before + 3);
}

TEST_F(Sheet, ItsCloseButtonLeavesTheSheetWithoutACurrentPage) {
    auto sheet = Launch(13, 0);
    ASSERT_TRUE(sheet->HasCurrentPage());
    const HWND close = GetDlgItem(sheet->Page(SheetPage::kView)->GetHandle(), IDCANCEL);
    ASSERT_NE(close, nullptr);
    SendMessageW(close, BM_CLICK, 0, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return !sheet->HasCurrentPage(); }, 2000));
}

// A page's worker thread: it shows a modal box over its page and, once the
// box ends, touches its page as the pages' threads do (enable, show).
struct PageThreadRun {
    KlvPropPage* page = nullptr;
    HWND pageWindow = nullptr;
    HDESK desktop = nullptr;
    CriticalSection* lock = nullptr;
    std::set<KlvPropPage*>* deleted = nullptr;
    volatile LONG boxShown = 0;
    volatile LONG teardownBegan = 0;
    bool boxOutlivedTeardownStart = false;
    bool touchedDeleted = false;
    bool touched = false;
};

DWORD WINAPI PageThread(void* argument) {
    auto* run = static_cast<PageThreadRun*>(argument);
    // Wine starts a new thread on the default desktop, not on the test's own
    // desktop that its process runs on, as Windows would.
    SetThreadDesktop(run->desktop);
    // Its own modal window over the page, ended by WM_CLOSE as a dialog is.
    const HWND box =
        CreateWindowExW(0, L"STATIC", L"Page thread", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 200, 80,
                        GetAncestor(run->pageWindow, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr);
    InterlockedExchange(&run->boxShown, box != nullptr ? 1 : 2);
    MSG msg;
    while (IsWindow(box) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    run->boxOutlivedTeardownStart = run->teardownBegan != 0;
    Sleep(50);  // the page is at its most exposed: its dialog has ended
    ScopedLock hold(*run->lock);
    run->touchedDeleted = run->deleted->count(run->page) != 0;
    run->touched = true;
    // A virtual call and a write: a freed page crashes under the heap checking.
    run->page->OnCtlColorDlg(nullptr, nullptr);
    run->page->SaveWindowRect();
    return 0;
}

TEST_F(Sheet, TeardownWhileTheRefreshThreadAndAPageThreadRunTouchesNoDeletedPage) {
    state_.machineThreadRunning = true;
    state_.machineState = 5;  // engraving: the progress refresh goes on
    auto sheet = Launch(13, 0);
    CriticalSection lock;
    std::set<KlvPropPage*> deleted;
    sheet->OnPageDeleted([&](KlvPropPage* page) {
        ScopedLock hold(lock);
        deleted.insert(page);
    });
    sheet->StartProgressRefresh();
    PageThreadRun run;
    run.page = sheet->Page(SheetPage::kView);
    run.pageWindow = run.page->GetHandle();
    run.desktop = GetThreadDesktop(GetCurrentThreadId());
    run.lock = &lock;
    run.deleted = &deleted;
    ASSERT_TRUE(sheet->Threads().Start(run.page, PageThread, &run));
    ASSERT_TRUE(test::PumpUntil([&] { return run.boxShown != 0; }, 2000));
    ASSERT_EQ(run.boxShown, 1);
    test::PumpFor(300);

    const DWORD start = GetTickCount();
    InterlockedExchange(&run.teardownBegan, 1);
    sheet.reset();
    EXPECT_LT(GetTickCount() - start, kPageThreadEndMs);
    EXPECT_TRUE(run.boxOutlivedTeardownStart);  // teardown closed it
    ScopedLock hold(lock);
    EXPECT_TRUE(run.touched);
    EXPECT_FALSE(run.touchedDeleted);
    EXPECT_EQ(deleted.size(), 3u);
}

// The progress refresh asks the sheet's thread to update the view page: the
// page's buttons and texts are never written from two threads at once.
TEST_F(Sheet, TheProgressRefreshUpdatesTheViewPageOnTheSheetsThread) {
    state_.machineThreadRunning = true;
    state_.machineState = 5;  // engraving
    auto sheet = Launch(13, 0);
    {
        ScopedLock hold(machine_.lock);
        machine_.readers.clear();
        machine_.reads = 0;
    }
    sheet->StartProgressRefresh();
    test::PumpFor(500);
    state_.machineState = 0;  // the run ended: the refresh's last request, then it ends
    test::PumpFor(300);
    ScopedLock hold(machine_.lock);
    EXPECT_GE(machine_.reads, 3);  // every 100 ms while the job ran
    EXPECT_EQ(machine_.readers, std::set<DWORD>{GetCurrentThreadId()});
}

DWORD WINAPI EndlessPageThread(void* argument) {
    auto* stop = static_cast<volatile LONG*>(argument);
    while (*stop == 0) Sleep(10);
    return 0;
}

TEST_F(Sheet, APageWhoseThreadDoesNotEndIsLeftToTheProcessExit) {
    auto sheet = Launch(13, 0);
    std::set<KlvPropPage*> deleted;
    sheet->OnPageDeleted([&](KlvPropPage* page) { deleted.insert(page); });
    KlvPropPage* system = sheet->Page(SheetPage::kSystem);
    static volatile LONG stop = 0;
    ASSERT_TRUE(sheet->Threads().Start(system, EndlessPageThread, const_cast<LONG*>(&stop)));
    const DWORD start = GetTickCount();
    sheet.reset();
    const DWORD took = GetTickCount() - start;
    EXPECT_GE(took, kPageThreadEndMs - 100);
    EXPECT_LT(took, kPageThreadEndMs + 3000);
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted.count(system), 0u);
    InterlockedExchange(&stop, 1);  // the thread ends; its page stays with the process
}

TEST_F(Sheet, APictureOfTheSheetWithItsStatusStrip) {
    auto sheet = Launch(13, 0);
    SetWindowPos(sheet->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    test::PumpFor(600);  // a light lights at most once in 501 ms, counted from the sheet's start
    sheet->Strip().SetText(L"Connected.", false);
    sheet->Strip().FlashReceive(true);
    // Drawn outside a paint: on the screen once the window's surface is flushed.
    test::PumpFor(100);
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(sheet->Window(), picture));
    EXPECT_TRUE(test::SavePng(picture, (test::ProgramFolder() + L"\\control-panel-sheet.png").c_str()));
}

}  // namespace
}  // namespace klv
