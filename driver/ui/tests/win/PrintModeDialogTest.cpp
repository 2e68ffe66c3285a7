// The driver's 3D power calibration and raster reduction dialogs, run
// modally as Configure runs them, driven from inside their modal loop by a
// thread timer that sends what the controls would send. Leaves their
// pictures beside the test program (driver-3d-dialog.png,
// driver-reduction-dialog.png).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/settings/PowerCurve3D.h"
#include "driver/ui/win/PrintModeDialogIds.h"
#include "driver/ui/win/PrintModeDialogs.h"
#include "harness/pictures/WindowPicture.h"

namespace klv {
namespace {

// Checks the two dialogs by what their controls show and by what they write to a PrinterInfo
// record. A test builds the record with SheetState and hands it to RunDialog, which starts a timer
// and then blocks in the dialog's modal loop. On that same thread RunScript finds the dialog and
// runs the test's steps, so they may use the test's locals without locking. The steps must end by
// closing the dialog, because RunDialog returns only then. The script travels through the one
// global gScript, so dialogs run one at a time.
constexpr UINT kScriptPollMs = 20;
constexpr wchar_t k3DCaption[] = L"KLV 3D Power Calibration";
constexpr wchar_t kReductionCaption[] = L"KLV Raster Reduction";
constexpr int kPointEdit7 = IDC_3D_EDIT_7;
// Differs from the default curve, for example 470 against 467 at point 7, so a test can tell which
// of the two is shown.
constexpr std::array<int32_t, kCurvePoints> kStoredCurve = {0,   50,  120, 190, 260, 330, 400, 470,
                                                            540, 610, 680, 750, 820, 890, 950, 1000};

// The script to run once the dialog with the caption shows.
struct Script {
    const wchar_t* caption = nullptr;
    std::function<void(HWND)> steps;
    // Set before the steps start: it tells that the dialog was found, not that the steps finished.
    bool ran = false;
};
Script gScript;

void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = FindWindowW(L"#32770", gScript.caption);
    // FindWindowW looks through the top-level windows of other processes too, so a dialog of
    // another thread is passed over. The timer is left running and the next tick looks again.
    if (dialog == nullptr || GetWindowThreadProcessId(dialog, nullptr) != GetCurrentThreadId()) return;
    // Stopped before the steps run: a tick dispatched during or after them would start the script
    // a second time.
    KillTimer(nullptr, timer);
    gScript.ran = true;
    gScript.steps(dialog);
}

// Runs the dialog modally with the script; its result.
INT_PTR RunDialog(const wchar_t* caption, INT_PTR (*show)(HWND, PrinterInfo*), PrinterInfo* info,
                  std::function<void(HWND)> steps) {
    // Filled before the timer starts, as RunScript reads the caption on its first tick.
    gScript = {caption, std::move(steps), false};
    // Without a window the system picks the timer's id, so the returned one is needed to stop it.
    const UINT_PTR timer = SetTimer(nullptr, 0, kScriptPollMs, RunScript);
    const INT_PTR result = show(nullptr, info);
    // Needed when the dialog never opened: a timer left over would fire in the next dialog's loop
    // and run that test's script. After RunScript has stopped it, this call does nothing.
    KillTimer(nullptr, timer);
    EXPECT_TRUE(gScript.ran) << "the dialog never showed";
    return result;
}

std::unique_ptr<PrinterInfo> SheetState() {
    // A null name gives the handle of the running program, so the test executable itself serves as
    // the driver UI's module.
    SetDriverUiModule(GetModuleHandleW(nullptr));
    auto info = std::make_unique<PrinterInfo>();
    for (int i = 0; i < kCurvePoints; ++i) info->record.ThreeDPwrCalib[i] = kStoredCurve[i];
    return info;
}

void Command(HWND dialog, int id, int code) {
    // Sent, not posted: the dialog has handled the notification when this returns, so a script can
    // read the result on its next line.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
void Click(HWND dialog, int id) { Command(dialog, id, BN_CLICKED); }
// Typed text, then the focus leaves the edit.
void Type(HWND dialog, int id, const wchar_t* text) {
    SetDlgItemTextW(dialog, id, text);
    Command(dialog, id, EN_KILLFOCUS);
}
// The text comes back with its padding, which the expected values must carry: 470 reads " 470".
std::wstring Text(HWND dialog, int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
void Scroll(HWND dialog, UINT message, int bar, int code, int thumb) {
    // The code goes in the low word and the thumb position in the high word, as a scroll bar packs
    // them. The thumb matters only to the thumb codes; the other cases pass 0.
    SendMessageW(dialog, message, MAKEWPARAM(code, thumb), reinterpret_cast<LPARAM>(GetDlgItem(dialog, bar)));
}
// A copy, so it can still be compared after a dialog has changed the record.
std::array<int32_t, kCurvePoints> RecordCurve(const PrinterInfo& info) {
    std::array<int32_t, kCurvePoints> curve;
    for (int i = 0; i < kCurvePoints; ++i) curve[i] = info.record.ThreeDPwrCalib[i];
    return curve;
}

// Paints what is due in the window and its controls before it is looked at.
void PaintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

void SavePicture(HWND window, const wchar_t* file) {
    ShowWindow(window, SW_SHOW);
    // Topmost, so that no ordinary window covers the dialog when its picture is taken.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
    PaintNow(window);
    test::WindowPicture picture;
    // A failed assertion leaves only this helper; the calling script goes on and still closes the
    // dialog.
    ASSERT_TRUE(test::TakeWindowPicture(window, picture));
    EXPECT_TRUE(test::SavePng(picture, file));
}

TEST(PowerCalibrationDialog, ACurveBelowFullPowerIsShownAsTheDefaultAndTheRecordKeptOnClose) {
    auto info = SheetState();
    info->record.ThreeDPwrCalib[kLastCurvePoint] = 995;
    // Copied after the last point was lowered, so the final comparison expects 995 to survive the
    // closing.
    const auto stored = RecordCurve(*info);
    std::wstring point7;
    bool applyOffered = false;
    const INT_PTR result = RunDialog(k3DCaption, Show3DDialog, info.get(), [&](HWND dialog) {
        point7 = Text(dialog, kPointEdit7);
        applyOffered = Enabled(dialog, IDC_PM_APPLY);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kPrintModeDialogClosed);
    EXPECT_EQ(point7, L" 467");  // the default curve
    EXPECT_TRUE(applyOffered);   // what is shown differs from the record
    EXPECT_EQ(RecordCurve(*info), stored);
}

TEST(PowerCalibrationDialog, ApplyWritesExactlyTheEditedCurve) {
    auto info = SheetState();
    std::wstring refused, negative;
    bool applyAfter = true;
    RunDialog(k3DCaption, Show3DDialog, info.get(), [&](HWND dialog) {
        EXPECT_FALSE(Enabled(dialog, IDC_PM_APPLY));  // nothing differs yet
        // 1200 lies above full power and -5 below zero; after either one the edit must go back to
        // the 470 it held.
        Type(dialog, kPointEdit7, L"1200");
        refused = Text(dialog, kPointEdit7);
        Type(dialog, kPointEdit7, L"-5");
        negative = Text(dialog, kPointEdit7);
        Type(dialog, IDC_3D_EDIT_3, L"250");
        // One line up adds 10, which takes point 5 from 330 to 340.
        Scroll(dialog, WM_VSCROLL, IDC_3D_BAR_FIRST + 5, SB_LINEUP, 0);
        Click(dialog, IDC_PM_APPLY);
        applyAfter = Enabled(dialog, IDC_PM_APPLY);
        Type(dialog, IDC_3D_EDIT_4, L"300");  // after Apply: not written
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(refused, L" 470");
    EXPECT_EQ(negative, L" 470");
    EXPECT_FALSE(applyAfter);
    // Point 4 keeps its stored 260 here, since the 300 was typed after Apply.
    auto expected = kStoredCurve;
    expected[3] = 250;
    expected[5] = 340;
    EXPECT_EQ(RecordCurve(*info), expected);
}

TEST(PowerCalibrationDialog, ScrollCodesMoveTheMiddlePointsOnly) {
    // The bars run upside down, with 1000 at the top: thumb 300 gives 1000 - 300 = 700, and 950
    // gives 50. A line moves the value by 10 and a page by 100, so page up takes 120 to 220.
    const struct {
        int code;
        int thumb;
        int32_t value;  // point 2 from 120
    } cases[] = {
        {SB_LINEUP, 0, 130},       {SB_LINEDOWN, 0, 110},       {SB_PAGEUP, 0, 220},
        {SB_PAGEDOWN, 0, 20},      {SB_TOP, 0, 1000},           {SB_BOTTOM, 0, 0},
        {SB_THUMBTRACK, 300, 700}, {SB_THUMBPOSITION, 950, 50}, {SB_ENDSCROLL, 0, 120},
    };
    for (const auto& c : cases) {
        auto info = SheetState();
        std::wstring first, last;
        RunDialog(k3DCaption, Show3DDialog, info.get(), [&](HWND dialog) {
            Scroll(dialog, WM_VSCROLL, IDC_3D_BAR_FIRST + 2, c.code, c.thumb);
            // The end points get the same codes and must stay at 0 and 1000; SB_TOP would
            // otherwise lift the first and SB_BOTTOM drop the last.
            Scroll(dialog, WM_VSCROLL, IDC_3D_BAR_FIRST + 0, c.code, c.thumb);
            Scroll(dialog, WM_VSCROLL, IDC_3D_BAR_FIRST + kLastCurvePoint, c.code, c.thumb);
            first = Text(dialog, IDC_3D_EDIT_0);
            last = Text(dialog, IDC_3D_EDIT_15);
            Click(dialog, IDC_PM_APPLY);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(info->record.ThreeDPwrCalib[2], c.value) << c.code;
        EXPECT_EQ(first, L"   0") << c.code;
        EXPECT_EQ(last, L"1000") << c.code;
    }
}

TEST(PowerCalibrationDialog, DefaultsThenApplyWritesTheDefaultCurve) {
    auto info = SheetState();
    const INT_PTR result = RunDialog(k3DCaption, Show3DDialog, info.get(), [&](HWND dialog) {
        // Only fills the controls. Apply becomes available because the default curve differs from
        // the stored one.
        Click(dialog, IDC_3D_DEFAULTS);
        EXPECT_TRUE(Enabled(dialog, IDC_PM_APPLY));
        EXPECT_FALSE(Enabled(dialog, IDC_3D_EDIT_0));  // the fixed ends
        EXPECT_FALSE(Enabled(dialog, IDC_3D_EDIT_15));
        SavePicture(dialog, L"driver-3d-dialog.png");
        Click(dialog, IDC_PM_APPLY);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kPrintModeDialogClosed);
    EXPECT_EQ(RecordCurve(*info), kDefault3DCurve);
}

TEST(RasterReductionDialog, TypedInchesAreTakenOnLeavingTheEditAndOnEnter) {
    // Widths are stored in thousandths of an inch and cut, not rounded: 0.0106 gives 10. A
    // negative entry ends at 25, and text that is no number at 0.
    const struct {
        const wchar_t* typed;
        bool enter;
        const wchar_t* shown;
        uint32_t stored;
    } cases[] = {
        {L"0.0106", false, L"0.010\"", 10},
        {L"-0.005", false, L"0.025\"", 25},
        {L"0.007", true, L"0.007\"", 7},
        {L"x", false, L"0.000\"", 0},
    };
    for (const auto& c : cases) {
        auto info = SheetState();
        // Differs from the result of each case, so Apply must be offered and a write to the record
        // can be seen.
        info->record.ReductionWidth = 3;
        std::wstring opened, shown;
        uint32_t beforeApply = 0;
        int position = -1;
        RunDialog(kReductionCaption, ShowRasterReductionDialog, info.get(), [&](HWND dialog) {
            opened = Text(dialog, IDC_RR_WIDTH);
            SetDlgItemTextW(dialog, IDC_RR_WIDTH, c.typed);
            if (c.enter) {
                // Enter reaches a dialog as the IDOK command. It must take the text and leave the
                // dialog open, as the steps below still use it.
                Command(dialog, IDOK, BN_CLICKED);
            } else {
                Command(dialog, IDC_RR_WIDTH, EN_KILLFOCUS);
            }
            shown = Text(dialog, IDC_RR_WIDTH);
            // Here the bar's position is the width itself, not turned round as in the power
            // dialog.
            position = GetScrollPos(GetDlgItem(dialog, IDC_RR_BAR), SB_CTL);
            EXPECT_TRUE(Enabled(dialog, IDC_PM_APPLY));
            beforeApply = info->record.ReductionWidth;
            Click(dialog, IDC_PM_APPLY);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(opened, L"0.003\"");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(position, static_cast<int>(c.stored));
        EXPECT_EQ(beforeApply, 3u);  // only Apply writes the record
        EXPECT_EQ(info->record.ReductionWidth, c.stored);
    }
}

TEST(RasterReductionDialog, ScrollMovesTheWidthFromTheEdit) {
    // A line moves the width by 1 and a page by 5, while a tracked thumb gives the width directly:
    // 22 stays 22.
    const struct {
        int code;
        int thumb;
        uint32_t width;  // from 10
    } cases[] = {
        {SB_LINELEFT, 0, 9},   {SB_LINERIGHT, 0, 11},   {SB_PAGELEFT, 0, 5},
        {SB_PAGERIGHT, 0, 15}, {SB_THUMBTRACK, 22, 22}, {SB_ENDSCROLL, 0, 10},
    };
    for (const auto& c : cases) {
        auto info = SheetState();
        info->record.ReductionWidth = 10;
        RunDialog(kReductionCaption, ShowRasterReductionDialog, info.get(), [&](HWND dialog) {
            Scroll(dialog, WM_HSCROLL, IDC_RR_BAR, c.code, c.thumb);
            Click(dialog, IDC_PM_APPLY);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(info->record.ReductionWidth, c.width) << c.code;
    }
}

// The black runs along the middle row of the preview, drawn by the dialog
// into a bitmap of the test's own (the screen may lag behind the drawing).
std::vector<std::pair<int, int>> BlackRuns(HWND dialog) {
    // Each run is its first x and its length in pixels.
    std::vector<std::pair<int, int>> runs;
    const HWND preview = GetDlgItem(dialog, IDC_RR_PREVIEW);
    RECT rect;
    GetClientRect(preview, &rect);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = rect.right;
    // A negative height puts the top row first in memory, so the row index below counts from the
    // top.
    format.bmiHeader.biHeight = -rect.bottom;
    format.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel the rows need no padding, so one row is exactly rect.right values long.
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (bitmap == nullptr || dc == nullptr) return runs;
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // The request an owner-drawn button would send its parent, but with the test's bitmap as the
    // drawing target.
    DRAWITEMSTRUCT item{ODT_BUTTON, IDC_RR_PREVIEW, 0, ODA_DRAWENTIRE, 0, preview, dc, rect, 0};
    SendMessageW(dialog, WM_DRAWITEM, IDC_RR_PREVIEW, reinterpret_cast<LPARAM>(&item));
    // GDI may hold back drawing calls; they must be carried out before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* row = static_cast<const uint32_t*>(bits) + static_cast<size_t>(rect.bottom / 2) * rect.right;
    for (int x = 0; x < rect.right; ++x) {
        // The top byte of a pixel holds no colour and is masked off.
        if ((row[x] & 0xFFFFFF) != 0) continue;
        const int start = x;
        while (x < rect.right && (row[x] & 0xFFFFFF) == 0) ++x;
        runs.emplace_back(start, x - start);
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one is put
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return runs;
}

TEST(RasterReductionDialog, PreviewBarsFollowTheWidth) {
    // The bars stand 60 pixels apart and lose one pixel per thousandth: at 25 a bar of 30 shrinks
    // to 5, giving up 12 on the left (20 to 32) and 13 on the right.
    const std::vector<std::pair<int, int>> widest = {{32, 5}, {92, 5}, {152, 5}, {212, 5}};
    const std::vector<std::pair<int, int>> none = {{20, 30}, {80, 30}, {140, 30}, {200, 30}};
    auto info = SheetState();
    info->record.ReductionWidth = 25;
    std::vector<std::pair<int, int>> at25, at0;
    RunDialog(kReductionCaption, ShowRasterReductionDialog, info.get(), [&](HWND dialog) {
        SavePicture(dialog, L"driver-reduction-dialog.png");
        at25 = BlackRuns(dialog);
        // Leaving the edit is enough to change the preview; Apply is not pressed.
        Type(dialog, IDC_RR_WIDTH, L"0");
        at0 = BlackRuns(dialog);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(at25, widest);
    EXPECT_EQ(at0, none);
}

TEST(PrintModeDialog, OpensTheDialogOfThePrintModeOnly) {
    auto info = SheetState();
    // These two calls have no script behind them: a dialog opened here would wait with nothing to
    // close it. They must return 0 at once, for a missing record and for the normal mode.
    EXPECT_EQ(ShowPrintModeDialog(nullptr, nullptr), 0);
    info->record.PrintMode = PrintModeNormal;
    EXPECT_EQ(ShowPrintModeDialog(nullptr, info.get()), 0);
    info->record.PrintMode = PrintModeReduction;
    const INT_PTR result = RunDialog(kReductionCaption, ShowPrintModeDialog, info.get(),
                                     [](HWND dialog) { Click(dialog, IDCANCEL); });
    EXPECT_EQ(result, kPrintModeDialogClosed);
}

}  // namespace
}  // namespace klv
