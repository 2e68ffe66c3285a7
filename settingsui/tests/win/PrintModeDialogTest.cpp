// The settings library's 3D power-curve and raster-reduction dialogs over the
// library's resources in this program, run modally as the raster page runs
// them and driven from inside their modal loop by a thread timer that sends
// what the controls would send. Leaves their pictures beside the test
// program (library-3d-dialog.png, library-reduction-dialog.png).
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/settings/PowerCurve3D.h"
#include "common/settings/PrinterSettings.h"
#include "common/settings/ReductionWidth.h"
#include "harness/pictures/WindowPicture.h"
#include "settingsui/win/PrintModeDialogIds.h"
#include "settingsui/win/ReductionDialog.h"
#include "settingsui/win/ThreeDDialog.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace {

// Two modal dialogs are driven here from inside their own message loops. RunScripted arms a thread
// timer and calls the function that shows the dialog; the modal loop dispatches the timer to
// RunScript, which looks for the dialog and runs the test's steps on it. A timer procedure gets no
// context of its own, so the steps and the flag that they ran are globals. The steps send what the
// controls would send and have to end by closing the dialog, because the show call returns only
// then. Values are read while the dialog lives; the block, the width and the result are checked
// afterwards.
constexpr UINT kScriptPollMs = 20;
// In tenths of a percent, so point 4 is 26.0%. The last point must not be 0, since that makes the
// dialog show the default curve instead.
constexpr std::array<uint32_t, kCurvePoints> kStoredCurve = {0,   50,  120, 190, 260, 330, 400, 470,
                                                             540, 610, 680, 750, 820, 890, 950, 995};

// The library's English table, from this program's resources.
class ModuleStrings : public StringSource {
public:
    // The cast holds because wchar_t has 16 bits on Windows. An id without a string gives 0.
    int Load(uint32_t id, char16_t* buffer, int capacity) const override {
        return ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(buffer), capacity);
    }
};

class LibraryDialogs : public ::testing::Test {
protected:
    // The build is handed the address of strings_, a fixture member, so the table lives as long as
    // the test body that runs the dialogs.
    void SetUp() override {
        SetFrameworkBuild(
            SettingsLibraryBuild(::GetModuleHandleW(nullptr), &strings_, IDS_ZG_YES, IDS_ZG_NO));
    }
    ModuleStrings strings_;
    SharedBrushes brushes_;
};

// The script to run once the library's dialog (the thread's first popup
// built from the library's dialog class) shows.
std::function<void(HWND)> gSteps;
// Tells a dialog that never showed from a script whose checks all passed.
bool gRan = false;

// The class #32770 is shared by all standard dialogs, message boxes included, so the header
// control has to be there as well. Returning FALSE ends the enumeration at the first match;
// without one the caller's handle stays null.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || ::GetDlgItem(window, IDC_ZG_HEADER) == nullptr) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Runs on the test's own thread, called by the modal loop. While no dialog is found the timer
// stays alive and the next tick, 20 ms later, looks again.
void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    ::KillTimer(nullptr, timer);
    // The timer is stopped by now, so a message loop entered by the steps cannot start the script
    // a second time.
    gRan = true;
    gSteps(dialog);
}

// The steps must be in place before the timer starts, and the timer before the dialog shows,
// because nothing else on this thread runs until the dialog closes. With no window given, SetTimer
// picks the id itself, and that id is needed to stop it.
INT_PTR RunScripted(const std::function<INT_PTR()>& show, std::function<void(HWND)> steps) {
    gSteps = std::move(steps);
    gRan = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, kScriptPollMs, RunScript);
    // Blocks until the steps close the dialog. Stopping the timer afterwards matters when the
    // dialog never showed: left running, it would fire into the dialog of a later test.
    const INT_PTR result = show();
    ::KillTimer(nullptr, timer);
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(gRan) << "the dialog never showed";
    return result;
}

// Zeroes the whole block first, so every field the tests leave alone has a known value. The driver
// mode decides whether the dialog lets the user edit.
PrinterSettings Block(uint32_t driverMode) {
    PrinterSettings block;
    std::memset(&block, 0, sizeof block);
    block.Size = kPrinterSettingsSize;
    block.DriverMode = driverMode;
    for (int i = 0; i < kCurvePoints; ++i) block.ThreeDPwrCalib[i] = kStoredCurve[i];
    return block;
}

// Copied into a std::array so that one comparison covers all points.
std::array<uint32_t, kCurvePoints> Curve(const PrinterSettings& block) {
    std::array<uint32_t, kCurvePoints> curve;
    for (int i = 0; i < kCurvePoints; ++i) curve[i] = block.ThreeDPwrCalib[i];
    return curve;
}

// Packed as a control's notification: id in the low word, code in the high word, the control's
// handle beside them. It is sent, not posted, so the dialog has handled it on return, and a
// disabled control does not hold it back.
void Command(HWND dialog, int id, int code) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}
void Click(HWND dialog, int id) { Command(dialog, id, BN_CLICKED); }
// Setting the text alone does not make the dialog take the value; leaving the edit does. The
// notification stands in for the loss of focus, which never really moves.
void Type(HWND dialog, int id, const wchar_t* text) {
    ::SetDlgItemTextW(dialog, id, text);
    Command(dialog, id, EN_KILLFOCUS);
}
std::wstring Text(HWND dialog, int id) {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(dialog, id, text, 64);
    return text;
}
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
// A slider moved to the position, then its scroll message with the code.
void Slide(HWND dialog, UINT message, int id, int position, int code) {
    // The slider is moved first so that line and page codes count from the given position: for
    // point 2 at 500, SB_LINEUP gives 501, not one more than the stored 120.
    const HWND slider = ::GetDlgItem(dialog, id);
    SliderSetPos(slider, position);
    ::SendMessageW(dialog, message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(slider));
}
// The edits have consecutive ids in point order, as the sliders below do, so point 4 is the first
// id plus 4.
int Edit(int point) { return IDC_3D_EDIT_FIRST + point; }
int Slider(int point) { return IDC_3D_SLIDER_FIRST + point; }

// Put on top of other windows and repainted at once with its children, so the picture is not taken
// of a covered or half-drawn dialog.
void SavePicture(HWND window, const wchar_t* file) {
    ::ShowWindow(window, SW_SHOW);
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::WindowPicture picture;
    // A failed ASSERT leaves only this helper; the script that called it goes on and still closes
    // the dialog.
    ASSERT_TRUE(test::TakeWindowPicture(window, picture));
    EXPECT_TRUE(test::SavePng(picture, file));
}

TEST_F(LibraryDialogs, TypedPercentagesAreStoredInTenthsAndANegativeOneIsZero) {
    const struct {
        int point;
        const wchar_t* typed;
        const wchar_t* shown;
        uint32_t stored;
    } cases[] = {
        {4, L"53.26", L"53.3%", 533}, {5, L"-5", L"0.0%", 0},     {6, L"150", L"100%", 1000},
        {1, L"0.06", L"0.1%", 1},     {7, L"abc", L"47.0%", 470},
    };
    for (const auto& c : cases) {
        // A fresh block for each case, so an earlier case's change cannot count as this one's.
        PrinterSettings block = Block(kSettingsCallerDriver);
        std::wstring shown;
        const INT_PTR result = RunScripted([&] { return RunThreeDDialog(nullptr, block); },
                                           [&](HWND dialog) {
                                               Type(dialog, Edit(c.point), c.typed);
                                               // Read after the edit was left, so this is the
                                               // dialog's own rewriting of the typed text.
                                               shown = Text(dialog, Edit(c.point));
                                               EXPECT_EQ(block.ThreeDPwrCalib[c.point],
                                                         kStoredCurve[c.point]);  // not before Apply
                                               Click(dialog, IDC_ZG_APPLY);
                                               Click(dialog, IDCANCEL);
                                           });
        EXPECT_EQ(shown, c.shown) << c.typed;
        EXPECT_EQ(block.ThreeDPwrCalib[c.point], c.stored) << c.typed;
        // A word changes nothing, so Close alone ends it.
        const bool changed = c.stored != kStoredCurve[c.point];
        // Closing after an Apply still reports the Apply. Only the word "abc" leaves its point at
        // the stored 470, and there the click on Apply must not count.
        EXPECT_EQ(result, changed ? kDialogApplied : kDialogUnchanged) << c.typed;
    }
}

TEST_F(LibraryDialogs, ACurveEndingAtZeroShowsTheDefaultCurveAndApplyWritesIt) {
    PrinterSettings block = Block(kSettingsCallerDriver);
    // The other points keep their stored values; the zero in the last one is enough to bring up
    // the default curve.
    block.ThreeDPwrCalib[kLastCurvePoint] = 0;
    std::wstring point7;
    const INT_PTR result =
        RunScripted([&] { return RunThreeDDialog(nullptr, block); },
                    [&](HWND dialog) {
                        point7 = Text(dialog, Edit(7));
                        // Showing the default in place of the block's curve does not count as a
                        // change by itself.
                        EXPECT_FALSE(Enabled(dialog, IDC_ZG_APPLY));
                        Type(dialog, Edit(8), L"53.3");  // the default's own value: a change all the same
                        SavePicture(dialog, L"library-3d-dialog.png");
                        Click(dialog, IDC_ZG_APPLY);
                        Click(dialog, IDCANCEL);
                    });
    // Tells the two curves apart: the default has 46.7% at this point, the stored curve 47.0%.
    EXPECT_EQ(point7, L"46.7%");
    EXPECT_EQ(result, kDialogApplied);
    // Apply writes the whole default curve, including the points nobody typed into.
    for (int i = 0; i < kCurvePoints; ++i)
        EXPECT_EQ(block.ThreeDPwrCalib[i], static_cast<uint32_t>(kDefault3DCurve[i])) << i;
}

// For this caller the controls are disabled, but the steps send their messages all the same. That
// tests the dialog's own refusal, not just the greyed controls.
TEST_F(LibraryDialogs, OpenedFromTheControlPanelTheCurveChangesNothingAndTheResultIs2) {
    PrinterSettings block = Block(kSettingsCallerControlPanel);
    const INT_PTR result = RunScripted([&] { return RunThreeDDialog(nullptr, block); },
                                       [&](HWND dialog) {
                                           EXPECT_FALSE(Enabled(dialog, Edit(4)));
                                           EXPECT_FALSE(Enabled(dialog, Slider(4)));
                                           EXPECT_EQ(Text(dialog, Edit(4)), L"26.0%");  // shown all the same
                                           Type(dialog, Edit(4), L"10");
                                           Slide(dialog, WM_VSCROLL, Slider(3), 100, SB_THUMBPOSITION);
                                           // The position runs from the top, so it is 1000 minus
                                           // the value: the stored 190 sits at 810, and the move
                                           // to 100 is undone.
                                           EXPECT_EQ(SliderGetPos(::GetDlgItem(dialog, Slider(3))),
                                                     1000 - 190);  // back where it was
                                           EXPECT_FALSE(Enabled(dialog, IDC_ZG_APPLY));
                                           Click(dialog, IDC_ZG_APPLY);
                                           Click(dialog, IDCANCEL);
                                       });
    EXPECT_EQ(result, kDialogUnchanged);
    // Nothing typed, dragged or applied reached the caller's block.
    EXPECT_EQ(Curve(block), kStoredCurve);
}

// Positions count down from full power at the top, so the value is 1000 minus the position:
// dragged to 467 it is 533. A line moves by 1 and a page by 50, from 500 to 501 or 550 going up.
// At the top, line up stays at 1000. Moving point 0 to 300 has no effect.
TEST_F(LibraryDialogs, SlidersStepByOneAndFiftyAndTheFirstPointStaysAtZero) {
    const struct {
        int point;
        int position;
        int code;
        uint32_t stored;
    } cases[] = {
        {2, 500, SB_LINEUP, 501},        {2, 500, SB_LINEDOWN, 499},    {2, 500, SB_PAGEUP, 550},
        {2, 500, SB_PAGEDOWN, 450},      {2, 467, SB_THUMBTRACK, 533},  {15, 0, SB_LINEUP, 1000},
        {15, 10, SB_THUMBPOSITION, 990}, {0, 300, SB_THUMBPOSITION, 0},
    };
    for (const auto& c : cases) {
        PrinterSettings block = Block(kSettingsCallerDriver);
        // No slider stands at -1, so a script that never read the position cannot pass.
        int firstPosition = -1;
        RunScripted([&] { return RunThreeDDialog(nullptr, block); },
                    [&](HWND dialog) {
                        Slide(dialog, WM_VSCROLL, Slider(c.point), c.position, c.code);
                        // Read in every case, so moving another point must not shift the first one
                        // either.
                        firstPosition = SliderGetPos(::GetDlgItem(dialog, Slider(0)));
                        if (c.point == 0) {
                            EXPECT_FALSE(Enabled(dialog, IDC_ZG_APPLY));
                        }
                        Click(dialog, IDC_ZG_APPLY);
                        Click(dialog, IDCANCEL);
                    });
        EXPECT_EQ(block.ThreeDPwrCalib[c.point], c.point == 0 ? 0u : c.stored) << c.point << " " << c.code;
        // Zero power is the bottom of the slider, which is the full-power number as a position.
        EXPECT_EQ(firstPosition, kCurveFullPower);
    }
}

// Widths are whole thousandths of an inch and typed digits beyond that are cut off: 0.0106 becomes
// 10, not 11. Both 0.3 and the negative entry end at 25.
TEST_F(LibraryDialogs, ReductionTypedInchesAreTakenOnLeavingTheEditOnly) {
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
        uint32_t stored;
    } cases[] = {
        {L"0.0106", L"0.010\"", 10},
        {L"-0.005", L"0.025\"", 25},
        {L"0.3", L"0.025\"", 25},
    };
    for (const auto& c : cases) {
        // Differs from every expected result, so a value that was never taken shows up.
        uint32_t width = 3;
        std::wstring opened, shown, afterEnter;
        const INT_PTR result = RunScripted([&] { return RunReductionDialog(nullptr, width); },
                                           [&](HWND dialog) {
                                               opened = Text(dialog, IDC_RD_WIDTH);
                                               ::SetDlgItemTextW(dialog, IDC_RD_WIDTH, c.typed);
                                               Command(dialog, IDOK, BN_CLICKED);  // Enter: not taken here
                                               afterEnter = Text(dialog, IDC_RD_WIDTH);
                                               Command(dialog, IDC_RD_WIDTH, EN_KILLFOCUS);
                                               shown = Text(dialog, IDC_RD_WIDTH);
                                               // The slider follows the edit as soon as the edit is
                                               // left, before Apply.
                                               EXPECT_EQ(SliderGetPos(::GetDlgItem(dialog, IDC_RD_SLIDER)),
                                                         static_cast<int>(c.stored));
                                               EXPECT_EQ(width, 3u);  // not before Apply
                                               Click(dialog, IDC_ZG_APPLY);
                                               Click(dialog, IDCANCEL);
                                           });
        EXPECT_EQ(opened, L"0.003\"");
        // Still the raw text without the inch sign, so Enter neither took the value nor rewrote
        // it.
        EXPECT_EQ(afterEnter, c.typed);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(width, c.stored);
        EXPECT_EQ(result, kDialogApplied);
    }
}

// From 10 a line moves by 1 and a page by 5, while dragging takes the position sent with the
// message. Closing without Apply drops the new width although the edit already shows it.
TEST_F(LibraryDialogs, ReductionSliderMovesFromTheEditAndCloseAloneChangesNothing) {
    const struct {
        int code;
        // Used by the dragging case alone; the line and page cases send 0 and must still count
        // from 10.
        int thumb;
        uint32_t width;  // from 10
    } cases[] = {
        {SB_LINELEFT, 0, 9},   {SB_LINERIGHT, 0, 11},   {SB_PAGELEFT, 0, 5},
        {SB_PAGERIGHT, 0, 15}, {SB_THUMBTRACK, 22, 22},
    };
    for (const auto& c : cases) {
        uint32_t width = 10;
        std::wstring shown;
        const INT_PTR result = RunScripted([&] { return RunReductionDialog(nullptr, width); },
                                           [&](HWND dialog) {
                                               // Unlike in Slide, the slider is not moved
                                               // beforehand, so the steps start from the width the
                                               // dialog opened with.
                                               const HWND slider = ::GetDlgItem(dialog, IDC_RD_SLIDER);
                                               ::SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(c.code, c.thumb),
                                                              reinterpret_cast<LPARAM>(slider));
                                               shown = Text(dialog, IDC_RD_WIDTH);
                                               Click(dialog, IDCANCEL);
                                           });
        EXPECT_EQ(result, kDialogUnchanged);
        EXPECT_EQ(width, 10u);
        // Copied unit by unit into a wide string, which works because both character types have 16
        // bits here.
        const std::u16string expected = ReductionInchText(c.width);
        EXPECT_EQ(shown, std::wstring(expected.begin(), expected.end())) << c.code;
    }
}

// The black runs along the middle row of the preview, drawn by the dialog
// into a bitmap of the test's own.
std::vector<std::pair<int, int>> BlackRuns(HWND dialog) {
    // Each pair is a run's first column and its length in pixels.
    std::vector<std::pair<int, int>> runs;
    const HWND preview = ::GetDlgItem(dialog, IDC_RD_PREVIEW);
    RECT rect;
    ::GetClientRect(preview, &rect);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = rect.right;
    // A negative height stores the rows from the top down, so the middle row is found by counting
    // from the start of the bits.
    format.bmiHeader.biHeight = -rect.bottom;
    format.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel the rows have no padding, so a row's offset is simply its number times
    // the width.
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // An empty result matches none of the expected runs, so a failure to draw fails the test.
    if (bitmap == nullptr || dc == nullptr) return runs;
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    // Filled in by hand as Windows would for an owner-drawn button, but with the test's own device
    // context, so the dialog paints into the bitmap.
    DRAWITEMSTRUCT item{ODT_BUTTON, IDC_RD_PREVIEW, 0, ODA_DRAWENTIRE, 0, preview, dc, rect, 0};
    ::SendMessageW(dialog, WM_DRAWITEM, IDC_RD_PREVIEW, reinterpret_cast<LPARAM>(&item));
    ::GdiFlush();
    // GDI may batch its drawing, so it has to be flushed before the bits are read directly.
    const auto* row = static_cast<const uint32_t*>(bits) + static_cast<size_t>(rect.bottom / 2) * rect.right;
    for (int x = 0; x < rect.right; ++x) {
        // The top byte is masked off because it is not part of the colour.
        if ((row[x] & 0xFFFFFF) != 0) continue;
        // The inner loop stops at the first pixel that is not black, or at the edge. With black
        // from 32 to 36 it stops at 37 and gives {32, 5}; the outer loop may step over 37, already
        // known not to be black.
        const int start = x;
        while (x < rect.right && (row[x] & 0xFFFFFF) == 0) ++x;
        runs.emplace_back(start, x - start);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return runs;
}

// A slider part as the slider asks its dialog to draw it, into a bitmap of the
// test's own: whether the dialog answered that it drew it, and the colour of
// the part's first pixel.
struct DrawnPart {
    LRESULT answer = 0;
    uint32_t corner = 0;
};
// If no bitmap can be made, the answer stays 0, which the test treats as not drawn.
DrawnPart DrawSliderPart(HWND dialog, int sliderId, UINT part) {
    DrawnPart drawn;
    const HWND slider = ::GetDlgItem(dialog, sliderId);
    RECT rect;
    ::GetClientRect(slider, &rect);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = rect.right;
    format.bmiHeader.biHeight = -rect.bottom;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (bitmap == nullptr || dc == nullptr) return drawn;
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    // The part's number goes into both the control id and the item id; the slider's own id travels
    // in the message's first parameter.
    DRAWITEMSTRUCT item{0, part, part, ODA_DRAWENTIRE, 0, slider, dc, rect, 0};
    drawn.answer =
        ::SendMessageW(dialog, WM_DRAWITEM, static_cast<WPARAM>(sliderId), reinterpret_cast<LPARAM>(&item));
    ::GdiFlush();
    // With rows stored from the top, the first pixel is the top left corner.
    drawn.corner = *static_cast<const uint32_t*>(bits) & 0xFFFFFF;
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return drawn;
}

// Takes one vertical and one horizontal slider, each from its own dialog. Drawing has to happen
// inside the script, while the dialog exists; the comparisons can wait.
TEST_F(LibraryDialogs, SlidersArePaintedInTheSkin) {
    constexpr uint32_t kLightTrack = 0xE2E2E2;  // the body bitmaps' background
    PrinterSettings block = Block(kSettingsCallerDriver);
    DrawnPart vertical, horizontal;
    RunScripted([&] { return RunThreeDDialog(nullptr, block); },
                [&](HWND dialog) {
                    vertical = DrawSliderPart(dialog, Slider(3), 0);
                    Click(dialog, IDCANCEL);
                });
    uint32_t width = 5;
    RunScripted([&] { return RunReductionDialog(nullptr, width); },
                [&](HWND dialog) {
                    horizontal = DrawSliderPart(dialog, IDC_RD_SLIDER, 0);
                    Click(dialog, IDCANCEL);
                });
    // Answered 0, the slider would paint its plain look over the skin.
    EXPECT_NE(vertical.answer, 0);
    EXPECT_NE(horizontal.answer, 0);
    EXPECT_EQ(vertical.corner, kLightTrack);
    EXPECT_EQ(horizontal.corner, kLightTrack);
}

// Bars lie 60 pixels apart and lose one pixel of width for each thousandth: at 25 a bar of 30
// keeps 5, with 12 taken from its left and 13 from its right, so the one at 20 starts at 32.
TEST_F(LibraryDialogs, ReductionPreviewBarsFollowTheEdit) {
    const std::vector<std::pair<int, int>> widest = {{32, 5}, {92, 5}, {152, 5}, {212, 5}};
    const std::vector<std::pair<int, int>> none = {{20, 30}, {80, 30}, {140, 30}, {200, 30}};
    uint32_t width = 0;
    std::vector<std::pair<int, int>> at0, at25;
    RunScripted([&] { return RunReductionDialog(nullptr, width); },
                [&](HWND dialog) {
                    at0 = BlackRuns(dialog);
                    // The preview follows once the edit is left; no Apply is needed.
                    Type(dialog, IDC_RD_WIDTH, L"0.025");
                    at25 = BlackRuns(dialog);
                    Type(dialog, IDC_RD_WIDTH, L"0.012");
                    SavePicture(dialog, L"library-reduction-dialog.png");
                    Click(dialog, IDCANCEL);
                });
    EXPECT_EQ(at0, none);
    EXPECT_EQ(at25, widest);
}

}  // namespace
}  // namespace klv::zrvgui
