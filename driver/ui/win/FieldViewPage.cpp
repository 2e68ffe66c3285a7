// The field view page and its Focus mode.
#include "driver/ui/win/FieldViewPage.h"
#include "driver/ui/win/AboutBox.h"
#include "driver/ui/win/PrintModeDialogs.h"

#include <windows.h>
#include <prsht.h>
#include <windowsx.h>

#include <cstdio>

#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "driver/ui/FieldView.h"
#include "driver/ui/ImageDensity.h"
#include "driver/ui/LanguageBlocks.h"
#include "driver/ui/PenTable.h"
#include "driver/ui/ValueText.h"
#include "driver/ui/win/FieldViewIds.h"
#include "driver/ui/win/FocusPrint.h"
#include "driver/ui/win/LaserSettingsPage.h"
#include "driver/ui/win/PageServices.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PageUserData.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv::field_view_page {
namespace {

// Runs a printer property page that shows and edits the engraving field's size and origin, the
// pens, the print mode, dither and image density, all held in the sheet's PrinterInfo record. The
// page procedure passes commands, scrolls, draw requests and mouse messages to handlers that
// change the record and refresh the controls from it. Focus mode swaps the normal controls for a
// white view with rulers, where a mouse press picks a point and sends it to the printer at once.
// Rulers, view and density scale are drawn straight onto the page rather than in answer to
// WM_PAINT, so a one-shot timer draws them again once the page has painted.
constexpr UINT_PTR kRedrawTimer = 9;
constexpr UINT kActivationDelayMs = 5;  // after activation, once the page is painted
constexpr UINT kReloadDelayMs = 10;     // after Load and Quit
constexpr int kPens = 8;
constexpr int kTextChars = 256;
constexpr int kPendingMessageLimit = 64;  // messages dispatched after a pen row changes
constexpr int32_t kPrinterNameChars = 128;
constexpr int kBandWidth = 20;  // the rulers' white bands, pixels
constexpr int kLongTick = 20;
constexpr int kShortTick = 10;
constexpr int kTopLabelRise = 17;
constexpr int kLeftLabelRise = 6;
constexpr int kCrossReach = 4;       // the chosen point's mark, pixels from its centre
constexpr int kCrosshairInset = 2;   // the pointer's crosshair stops this far inside the view
constexpr int kReadoutOffsetX = 10;  // the readout drawn beside the pointer
constexpr int kReadoutOffsetY = -20;
constexpr int kNameTextInset = 3;
constexpr COLORREF kViewBorder = RGB(0, 0, 255);
constexpr int kEscapePassThrough = PASSTHROUGH;

// This table and the ones after it are indexed by pen, 0 to 7, so a pen's controls stand at the
// same place in each. PenOfItem searches them the other way, from control id to pen.
const int kModeButtons[kPens] = {IDC_FV_MODE_0, IDC_FV_MODE_1, IDC_FV_MODE_2, IDC_FV_MODE_3,
                                 IDC_FV_MODE_4, IDC_FV_MODE_5, IDC_FV_MODE_6, IDC_FV_MODE_7};
const int kNameButtons[kPens] = {IDC_FV_NAME_0, IDC_FV_NAME_1, IDC_FV_NAME_2, IDC_FV_NAME_3,
                                 IDC_FV_NAME_4, IDC_FV_NAME_5, IDC_FV_NAME_6, IDC_FV_NAME_7};
const int kPowerEdits[kPens] = {IDC_FV_POWER_0, IDC_FV_POWER_1, IDC_FV_POWER_2, IDC_FV_POWER_3,
                                IDC_FV_POWER_4, IDC_FV_POWER_5, IDC_FV_POWER_6, IDC_FV_POWER_7};
const int kSpeedEdits[kPens] = {IDC_FV_SPEED_0, IDC_FV_SPEED_1, IDC_FV_SPEED_2, IDC_FV_SPEED_3,
                                IDC_FV_SPEED_4, IDC_FV_SPEED_5, IDC_FV_SPEED_6, IDC_FV_SPEED_7};
const int kPpiEdits[kPens] = {IDC_FV_PPI_0, IDC_FV_PPI_1, IDC_FV_PPI_2, IDC_FV_PPI_3,
                              IDC_FV_PPI_4, IDC_FV_PPI_5, IDC_FV_PPI_6, IDC_FV_PPI_7};
const int kFrames[kPens] = {IDC_FV_FRAME_0, IDC_FV_FRAME_1, IDC_FV_FRAME_2, IDC_FV_FRAME_3,
                            IDC_FV_FRAME_4, IDC_FV_FRAME_5, IDC_FV_FRAME_6, IDC_FV_FRAME_7};

// The pictures by pen mode (0 RAST/VECT, 1 RAST, 2 VECT, 3 SKIP), then pressed.
constexpr int kPressedPicture = 4;
// A pen's Mode value picks the row directly, so the rows must stay in the order of the mode
// values. Pen 2 in mode 3 gets kModePictures[3][2], which is 1760.
const uint16_t kModePictures[5][kPens] = {
    {1732, 1743, 1754, 1764, 1775, 1787, 1798, 1804}, {1734, 1746, 1758, 1767, 1780, 1791, 1800, 1806},
    {1738, 1749, 1761, 1771, 1783, 1795, 1802, 1808}, {1735, 1748, 1760, 1769, 1781, 1793, 1801, 1807},
    {1733, 1744, 1756, 1765, 1777, 1789, 1799, 1805},
};
const COLORREF kNameColours[kPens] = {RGB(255, 255, 255), RGB(255, 0, 0),     RGB(0, 255, 0),
                                      RGB(255, 255, 0),   RGB(127, 127, 255), RGB(255, 0, 255),
                                      RGB(0, 255, 255),   RGB(255, 102, 0)};
// The pen names have consecutive text ids: pen 0 uses 20051 and pen 7 uses 20058.
constexpr uint16_t kPenNameFirstId = 20051;

// What Focus mode hides, apart from the pen rows, which ShowNormalSet adds from the per-pen
// tables. A new control for the normal page has to be listed here or it stays visible over the
// focus view.
const int kNormalControls[] = {
    IDC_FV_VERSION,
    IDC_FV_FIELD_GROUP,
    IDC_FV_METRIC,
    IDC_FV_INCHES,
    IDC_FV_DEFAULTS,
    IDC_FV_WIDTH_LABEL,
    IDC_FV_HEIGHT_LABEL,
    IDC_FV_PEN_GROUP,
    IDC_FV_COLOR_HEADER,
    IDC_FV_POWER_HEADER,
    IDC_FV_SPEED_HEADER,
    IDC_FV_PPI_HEADER,
    IDC_FV_PRINT_MODE_LABEL,
    IDC_FV_PRINT_MODE,
    IDC_FV_CONFIGURE,
    IDC_FV_SETTINGS_GROUP,
    IDC_FV_DENSITY_BAR,
    IDC_FV_THROUGHPUT_ICON,
    IDC_FV_QUALITY_ICON,
    IDC_FV_DITHER_GROUP,
    IDC_FV_LOAD,
    IDC_FV_SAVE,
    IDC_FV_WIDTH_UNIT,
    IDC_FV_HEIGHT_UNIT,
    IDC_FV_WIDTH,
    IDC_FV_HEIGHT,
    IDC_FV_LANGUAGE_LABEL,
    IDC_FV_LANGUAGE,
    IDC_FV_DITHER,
    IDC_FV_ORIGIN_X_LABEL,
    IDC_FV_ORIGIN_Y_LABEL,
    IDC_FV_FOCUS,
    IDC_FV_ORIGIN_GROUP,
    IDC_FV_ORIGIN_X_UNIT,
    IDC_FV_ORIGIN_Y_UNIT,
    IDC_FV_ORIGIN_X,
    IDC_FV_ORIGIN_Y,
    IDC_FV_HELP,
    IDC_FV_THROUGHPUT,
    IDC_FV_QUALITY,
};
// IDC_FV_QUIT must stay in this list, because its visibility is what InFocusMode tests.
const int kFocusControls[] = {IDC_FV_FOCUS_HELP, IDC_FV_XY_LABEL, IDC_FV_READOUT,
                              IDC_FV_X_LABEL,    IDC_FV_FOCUS_X,  IDC_FV_Y_LABEL,
                              IDC_FV_FOCUS_Y,    IDC_FV_SEND,     IDC_FV_QUIT};

struct ItemText {
    int item;
    uint16_t englishId;
};
const ItemText kPageTexts[] = {
    {IDC_FV_VERSION, 20068},
    {IDC_FV_LANGUAGE_LABEL, 20174},
    {IDC_FV_PRINT_MODE_LABEL, 20163},
    {IDC_FV_CONFIGURE, 20175},
    {IDC_FV_FIELD_GROUP, 20101},
    {IDC_FV_METRIC, 20014},
    {IDC_FV_INCHES, 20015},
    {IDC_FV_DEFAULTS, 20067},
    {IDC_FV_WIDTH_LABEL, 20004},
    {IDC_FV_HEIGHT_LABEL, 20005},
    {IDC_FV_PEN_GROUP, 20034},
    {IDC_FV_COLOR_HEADER, 20148},
    {IDC_FV_POWER_HEADER, 20145},
    {IDC_FV_SPEED_HEADER, 20146},
    {IDC_FV_PPI_HEADER, 20031},
    {IDC_FV_QUALITY, 20172},
    {IDC_FV_THROUGHPUT, 20176},
    {IDC_FV_ORIGIN_GROUP, 20147},
    {IDC_FV_SETTINGS_GROUP, 20028},
    {IDC_FV_LOAD, 20026},
    {IDC_FV_SAVE, 20027},
    {IDC_FV_FOCUS, 20133},
    {IDC_FV_SEND, 20137},
    {IDC_FV_QUIT, 20134},
    {IDC_FV_FOCUS_HELP, IDS_FV_FOCUS_HELP},
};
// In the order of the combo's entries, which DitherEntryOfType and DitherTypeOfEntry convert to
// and from the stored dither type. Moving an id here without changing those two would label the
// wrong type.
const uint16_t kDitherTextIds[kDitherEntries] = {20036, 20037, 20123};
constexpr uint16_t kInchesUnitText = 20012;
constexpr uint16_t kMillimetresUnitText = 20013;

// Focus mode's view and chosen point: one for the process, as every
// field-view sheet of it shows the same engraving field.
struct FocusState {
    ViewBox view{};
    // The chosen point is in client pixels of the page, like the view. Both coordinates at 0 mean
    // that no point has been chosen yet; EnterFocusMode then starts at the view's top left corner.
    int32_t x = 0;
    int32_t y = 0;
};
FocusState gFocus;

PrinterInfo* FieldViewInfo(HWND page) { return reinterpret_cast<PrinterInfo*>(GetPageUserData(page)); }
int32_t LanguageOf(const PrinterInfo& info) { return info.record.LanguageOffset; }
bool Metric(const PrinterInfo& info) { return info.record.MetricPage != 0; }
int32_t FieldWidthOf(const PrinterInfo& info) { return info.record.Model.FieldWidth; }
int32_t FieldHeightOf(const PrinterInfo& info) { return info.record.Model.FieldHeight; }

// No separate flag records the mode. IsWindowVisible also looks at the parent windows, so the
// answer is false while the page itself is hidden, and the focus drawing functions then do
// nothing.
bool InFocusMode(HWND page) { return IsWindowVisible(GetDlgItem(page, IDC_FV_QUIT)) != FALSE; }

// The cast works because wchar_t has 16 bits on Windows. No length is passed, so the text must be
// zero-terminated.
void SetShort(HWND page, int item, const ShortText& text) {
    SetItemTextIfChanged(page, item, reinterpret_cast<const wchar_t*>(text.chars));
}

// Taking the array by reference lets the compiler supply N, so the size given to Windows always
// matches the buffer. Longer text is cut to N - 1 characters.
template <size_t N>
bool ReadItem(HWND page, int item, wchar_t (&text)[N]) {
    return GetDlgItemTextW(page, item, text, static_cast<int>(N)) >= 0;
}

std::u16string_view View(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

// Returns the pen whose control has this id, or -1 when the id is not in the table, so callers use
// it both as a test and as a lookup.
int PenOfItem(const int (&items)[kPens], int id) {
    for (int n = 0; n < kPens; ++n) {
        if (items[n] == id) return n;
    }
    return -1;
}

// Hiding also disables, since a hidden control that is still enabled can answer its keyboard
// mnemonic.
void ShowControl(HWND page, int item, bool shown) {
    ShowItem(page, item, shown);
    EnableItem(page, item, shown);
}

// Showing the set enables the edits and name buttons of skipped pens as well. LeaveFocusMode
// therefore calls ShowFieldViewValues afterwards, which disables those rows again.
void ShowNormalSet(HWND page, bool shown) {
    for (int item : kNormalControls) ShowControl(page, item, shown);
    for (int n = 0; n < kPens; ++n) {
        for (int item :
             {kModeButtons[n], kNameButtons[n], kFrames[n], kPowerEdits[n], kSpeedEdits[n], kPpiEdits[n]})
            ShowControl(page, item, shown);
    }
}

void ShowFocusSet(HWND page, bool shown) {
    for (int item : kFocusControls) ShowControl(page, item, shown);
}

// Every window message waiting for this thread, up to a bound: a row's
// change is drawn before the next press.
void DispatchPending() {
    MSG message;
    // Dispatching can run this page's own handlers before the caller gets control back, so callers
    // must not rely on the record staying unchanged across the call. The limit ends the loop even
    // if handlers keep posting new messages.
    for (int i = 0; i < kPendingMessageLimit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        // PeekMessageW has already removed the quit message, so it is posted again for the outer
        // message loop to find; otherwise the thread would not end.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The mode button is left out on purpose of the disabled controls: it is the way to cycle a
// skipped pen back to a working mode.
void EnablePenRow(HWND page, const PrinterInfo& info, int n) {
    const bool enabled = info.record.Pens[n].Mode != PenSkip;
    for (int item : {kNameButtons[n], kPowerEdits[n], kSpeedEdits[n], kPpiEdits[n]})
        EnableItem(page, item, enabled);
    DispatchPending();
}

// Entries are added in the order of the language index, and the combo position is used as that
// index in both directions: here to select the current language, and in OnCommand for
// SetDriverLanguage.
void FillLanguageCombo(HWND page, const PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_FV_LANGUAGE);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kDriverLanguageCount; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DriverLanguageName(i)));
    SendMessageW(combo, CB_SETCURSEL, DriverLanguageIndex(info.record.LanguageOffset), 0);
    ShowWindow(combo, SW_SHOW);
}

// Leaves the combo without a selection; ShowFieldViewValues sets it from the record's dither type.
void FillDitherCombo(HWND page, const PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_FV_DITHER);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (uint16_t id : kDitherTextIds) {
        wchar_t text[kTextChars];
        LoadDriverText(id, LanguageOf(info), text, kTextChars);
        // Ampersands mark mnemonics in control texts but would show up as characters in a list, so
        // they are dropped: "&Abc" is added as "Abc". The copy can only be shorter than the
        // source, so the same buffer size also holds the terminator.
        wchar_t plain[kTextChars];
        int at = 0;
        for (const wchar_t* c = text; *c != L'\0'; ++c) {
            if (*c != L'&') plain[at++] = *c;
        }
        plain[at] = L'\0';
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(plain));
    }
}

// The choices depend on the record, so positions in the list have no fixed meaning. Each entry
// carries its mode value as item data, and ApplyPrintModeChoice reads that value back. If no
// choice equals the record's mode, nothing is selected.
void FillPrintModeCombo(HWND page, const PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_FV_PRINT_MODE);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const PrintModeChoices choices = PrintModeChoicesFor(info.record);
    for (int i = 0; i < choices.count; ++i) {
        wchar_t text[kTextChars];
        LoadDriverText(choices.choices[i].textId, LanguageOf(info), text, kTextChars);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(combo, CB_SETITEMDATA, at, choices.choices[i].value);
        if (choices.choices[i].value == info.record.PrintMode) SendMessageW(combo, CB_SETCURSEL, at, 0);
    }
    EnableItem(page, IDC_FV_CONFIGURE, IsConfigurablePrintMode(info.record.PrintMode));
}

// Builds what depends on the language and the available choices. Callers follow it with
// ShowFieldViewValues, in that order, because refilling the dither combo loses its selection.
void InitFieldViewPage(HWND page, const PrinterInfo& info) {
    FillLanguageCombo(page, info);
    FillDitherCombo(page, info);
    for (const ItemText& t : kPageTexts) SetItemLanguageText(page, t.item, t.englishId, LanguageOf(info));
    FillPrintModeCombo(page, info);
    HWND bar = GetDlgItem(page, IDC_FV_DENSITY_BAR);
    // The range is set without a redraw because the SetScrollPos call that follows redraws the bar
    // once with both values in place.
    SetScrollRange(bar, SB_CTL, 0, MaxImageDensityIndex(info.record), FALSE);
    SetScrollPos(bar, SB_CTL, GetImageDensityIndex(info.record), TRUE);
    // The name buttons draw their own text in the current language, so setting control texts does
    // not reach them; they have to be repainted.
    for (int n = 0; n < kPens; ++n) InvalidateRect(GetDlgItem(page, kNameButtons[n]), nullptr, TRUE);
}

void ShowPenValues(HWND page, const PrinterInfo& info, int n) {
    const PenSettings& pen = info.record.Pens[n];
    const MachineModel& model = info.record.Model;
    ShortText speed;
    // When FormatSpeed returns false, the edit keeps the text it had.
    if (FormatSpeed(pen.Speed, model.MinSpeed, model.MaxSpeed, speed)) {
        speed.Append(u" %");
        SetShort(page, kSpeedEdits[n], speed);
    }
    SetShort(page, kPowerEdits[n], FieldViewPowerText(pen.Power, model.PowerTenths != 0));
    wchar_t ppi[16];
    std::swprintf(ppi, 16, L"%d", pen.Rate);
    SetItemTextIfChanged(page, kPpiEdits[n], ppi);
}

void ShowFieldViewValues(HWND page, const PrinterInfo& info) {
    const EngraverDevMode& r = info.record;
    const bool metric = Metric(info);
    CheckRadioButton(page, IDC_FV_METRIC, IDC_FV_INCHES, metric ? IDC_FV_METRIC : IDC_FV_INCHES);
    // The page's width is the DEVMODE's paper length and its height is the paper width. OnEditDone
    // writes the same crossed pairs, so both places must change together.
    SetShort(page, IDC_FV_WIDTH, FormatLength(r.dm.dmPaperLength, metric));
    SetShort(page, IDC_FV_HEIGHT, FormatLength(r.dm.dmPaperWidth, metric));
    const uint16_t unit = metric ? kMillimetresUnitText : kInchesUnitText;
    for (int item : {IDC_FV_WIDTH_UNIT, IDC_FV_HEIGHT_UNIT, IDC_FV_ORIGIN_X_UNIT, IDC_FV_ORIGIN_Y_UNIT})
        SetItemLanguageText(page, item, unit, LanguageOf(info));
    SendDlgItemMessageW(page, IDC_FV_DITHER, CB_SETCURSEL, DitherEntryOfType(r.DitherType), 0);
    SetShort(page, IDC_FV_ORIGIN_X, FormatOrigin(r.OriginX, metric));
    SetShort(page, IDC_FV_ORIGIN_Y, FormatOrigin(r.OriginY, metric));
    for (int n = 0; n < kPens; ++n) {
        ShowPenValues(page, info, n);
        // Runs after the row's values are set. It also handles waiting messages, so other handlers
        // can run between two pens.
        EnablePenRow(page, info, n);
    }
}

// --- Focus mode ---

RECT ScreenRect(HWND page, int item) {
    RECT box{};
    GetWindowRect(GetDlgItem(page, item), &box);
    return box;
}

// Draws a white band above and to the left of the view, then ticks and labels on it. The view must
// have been computed first. Any repaint of the page wipes the result, which is why OnTimer calls
// this again.
void DrawFieldRulers(HWND page, const PrinterInfo& info) {
    const ViewBox& v = gFocus.view;
    HDC dc = GetDC(page);
    if (dc == nullptr) return;
    // FillRect leaves out the right and bottom edges, so the + 1 brings the band up to the view's
    // last column. This band also covers the corner where the two rulers meet.
    RECT top{v.left - kBandWidth, v.top - kBandWidth, v.right + 1, v.top};
    RECT left{v.left - kBandWidth, v.top, v.left, v.bottom + 1};
    FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const bool metric = Metric(info);
    const int topTicks = metric ? kMetricTopTicks : kInchTopTicks;
    const int leftTicks = metric ? kMetricLeftTicks : kInchLeftTicks;
    for (int i = 0; i <= topTicks; ++i) {
        // Metric ticks are placed from the real field size, whereas inch ticks are placed from the
        // tick count and the view's width alone.
        const int32_t at = metric ? MetricTickOffset(i, v.Width(), FieldWidthOf(info))
                                  : InchTickOffset(i, topTicks, v.Width());
        // Even ticks cross the whole band and odd ones half of it. LineTo does not draw its end
        // point, so a long tick starting at v.top - 20 ends at v.top - 1 and does not touch the
        // view.
        const int length = i % 2 == 0 ? kLongTick : kShortTick;
        MoveToEx(dc, v.left + at, v.top - kBandWidth, nullptr);
        LineTo(dc, v.left + at, v.top - kBandWidth + length);
    }
    for (int i = 0; i <= leftTicks; ++i) {
        const int32_t at = metric ? MetricTickOffset(i, v.Height(), FieldHeightOf(info))
                                  : InchTickOffset(i, leftTicks, v.Height());
        const int length = i % 2 == 0 ? kLongTick : kShortTick;
        MoveToEx(dc, v.left - kBandWidth, v.top + at, nullptr);
        LineTo(dc, v.left - kBandWidth + length, v.top + at);
    }
    SelectObject(dc, oldPen);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const RulerLabels topLabels = TopRulerLabels(metric, v.Width());
    for (int i = 0; i < topLabels.count; ++i) {
        const RulerLabel& l = topLabels.labels[i];
        // Here along is the position on the ruler and shift moves the text back to the left of it.
        // On the left ruler, below, shift is instead the distance from the view's edge, and along
        // runs downwards.
        TextOutA(dc, v.left + l.along - l.shift, v.top - kTopLabelRise, l.text, lstrlenA(l.text));
    }
    const RulerLabels leftLabels = LeftRulerLabels(metric, v.Height(), FieldHeightOf(info));
    for (int i = 0; i < leftLabels.count; ++i) {
        const RulerLabel& l = leftLabels.labels[i];
        TextOutA(dc, v.left - l.shift, v.top + l.along - kLeftLabelRise, l.text, lstrlenA(l.text));
    }
    SelectObject(dc, oldFont);
    ReleaseDC(page, dc);
}

// Clips drawing to one pixel inside the view.
void ClipInsideView(HDC dc) {
    // A region leaves out its right and bottom edges: with left 50 and right 250, columns 51 to
    // 249 can be drawn and the border stays untouched.
    const ViewBox& v = gFocus.view;
    HRGN clip = CreateRectRgn(v.left + 1, v.top + 1, v.right, v.bottom);
    if (clip == nullptr) return;
    // SelectClipRgn works on a copy, so the region can be deleted straight away. Callers remove
    // the clip with a null region when they are done.
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
}

// Repaints the view for a pointer at x, y and tells whether that point lies inside. It whitens the
// interior, which also wipes the chosen point's mark, so callers follow it with DrawFocusMark.
// Passing -1, -1 and code 0 serves to repaint the empty view without a crosshair.
bool TrackFocusPoint(HWND page, const PrinterInfo& info, WPARAM code, int32_t x, int32_t y) {
    if (!InFocusMode(page)) return false;
    const ViewBox& v = gFocus.view;
    const bool inside = v.Contains(x, y);
    HDC dc = GetDC(page);
    if (dc == nullptr) return inside;
    RECT interior{v.left + 1, v.top + 1, v.right, v.bottom};
    FillRect(dc, &interior, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The border is drawn only when the corner pixel is not already blue, that is, after something
    // has painted over it. Ordinary pointer moves skip this step.
    if (GetPixel(dc, v.left, v.top) != kViewBorder) {
        HPEN border = CreatePen(PS_SOLID, 2, kViewBorder);
        HGDIOBJ oldPen = border ? SelectObject(dc, border) : nullptr;
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        // Rectangle leaves out its right and bottom edges, so the + 1 puts the border on the
        // view's own last column and row.
        Rectangle(dc, v.left, v.top, v.right + 1, v.bottom + 1);
        SelectObject(dc, oldBrush);
        if (oldPen) SelectObject(dc, oldPen);
        if (border) DeleteObject(border);
    }
    if (inside) {
        // Without the clip, the readout beside a pointer near the edge would spill onto the rulers
        // and the page.
        ClipInsideView(dc);
        HPEN dashed = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = dashed ? SelectObject(dc, dashed) : nullptr;
        MoveToEx(dc, v.left + kCrosshairInset, y, nullptr);
        LineTo(dc, v.right - kCrosshairInset, y);
        MoveToEx(dc, x, v.top + kCrosshairInset, nullptr);
        LineTo(dc, x, v.bottom - kCrosshairInset);
        if (oldPen) SelectObject(dc, oldPen);
        if (dashed) DeleteObject(dashed);
        // This compares the whole key state, so it stores the point only for one button without
        // Shift or Ctrl. OnMouse stores presses itself and does not depend on this.
        if (code == MK_LBUTTON || code == MK_RBUTTON) {
            gFocus.x = x;
            gFocus.y = y;
        }
        const ShortText readout =
            FocusReadout(PlaceInField(v, x, y, FieldWidthOf(info), FieldHeightOf(info)), Metric(info));
        SetShort(page, IDC_FV_READOUT, readout);
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, x + kReadoutOffsetX, y + kReadoutOffsetY,
                 reinterpret_cast<const wchar_t*>(readout.chars), static_cast<int>(readout.length));
        SelectClipRgn(dc, nullptr);
    } else {
        SetDlgItemTextW(page, IDC_FV_READOUT, L"");
    }
    ReleaseDC(page, dc);
    return inside;
}

// Draws a diagonal cross reaching 4 pixels each way from the chosen point: at 100, 100 it runs
// from 96 to 104. It has to come after TrackFocusPoint, which would erase it. Nothing is drawn if
// the point lies outside the current view, as can happen when the view has been computed anew.
void DrawFocusMark(HWND page) {
    if (!InFocusMode(page) || !gFocus.view.Contains(gFocus.x, gFocus.y)) return;
    HDC dc = GetDC(page);
    if (dc == nullptr) return;
    ClipInsideView(dc);
    HPEN pen = CreatePen(PS_SOLID, 2, kViewBorder);
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    MoveToEx(dc, gFocus.x - kCrossReach, gFocus.y - kCrossReach, nullptr);
    LineTo(dc, gFocus.x + kCrossReach, gFocus.y + kCrossReach);
    MoveToEx(dc, gFocus.x + kCrossReach, gFocus.y - kCrossReach, nullptr);
    LineTo(dc, gFocus.x - kCrossReach, gFocus.y + kCrossReach);
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
    SelectClipRgn(dc, nullptr);
    ReleaseDC(page, dc);
}

// Used after a mouse press, to bring the edits into line with the chosen pixel. Typed coordinates
// go the other way, through ParseFocusEdit.
void ShowFocusCoordinates(HWND page, const PrinterInfo& info) {
    const FieldPlace place =
        RoundedPlaceInField(gFocus.view, gFocus.x, gFocus.y, FieldWidthOf(info), FieldHeightOf(info));
    SetShort(page, IDC_FV_FOCUS_X, FocusCoordinate(place.x, Metric(info)));
    SetShort(page, IDC_FV_FOCUS_Y, FocusCoordinate(place.y, Metric(info)));
}

// The control sets are switched first, because TrackFocusPoint and DrawFocusMark do nothing until
// the Quit button is visible.
void EnterFocusMode(HWND page, const PrinterInfo& info) {
    ShowNormalSet(page, false);
    ShowFocusSet(page, true);
    RECT pageBox{};
    GetWindowRect(page, &pageBox);
    RECT client{};
    GetClientRect(page, &client);
    // The first five values are screen coordinates, while client.right is a client coordinate. The
    // resulting view is used as client pixels by both the drawing and the mouse code.
    const ViewFrame frame{ScreenRect(page, IDC_FV_FOCUS_HELP).bottom,
                          ScreenRect(page, IDC_FV_XY_LABEL).top,
                          ScreenRect(page, IDC_FV_READOUT).left,
                          ScreenRect(page, IDC_FV_HELP).left,
                          pageBox.top,
                          client.right};
    gFocus.view = FieldViewBox(frame, FieldWidthOf(info), FieldHeightOf(info));
    // Only the first entry starts at the corner. Later entries keep the point chosen before, since
    // gFocus outlives the mode and the sheet.
    if (gFocus.x == 0 && gFocus.y == 0) {
        gFocus.x = gFocus.view.left;
        gFocus.y = gFocus.view.top;
    }
    // Makes the pending repaint happen now; otherwise it would come later and erase the rulers and
    // the view drawn below.
    UpdateWindow(page);
    DrawFieldRulers(page, info);
    TrackFocusPoint(page, info, 0, -1, -1);
    DrawFocusMark(page);
}

// Undoes EnterFocusMode: hides the focus controls, wipes the drawing, then brings back the normal
// page. The timer at the end redraws the density scale once the invalidated page has been painted.
void LeaveFocusMode(HWND page, const PrinterInfo& info) {
    ShowFocusSet(page, false);
    HDC dc = GetDC(page);
    if (dc != nullptr) {
        // The page's own corner pixel supplies the background colour, so the fill matches what is
        // on screen. GetPixel gives CLR_INVALID when that pixel is clipped, and the system's
        // dialog colour is used then.
        const COLORREF colour = GetPixel(dc, 0, 0);
        HBRUSH brush = CreateSolidBrush(colour == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : colour);
        RECT client{};
        GetClientRect(page, &client);
        if (brush) {
            FillRect(dc, &client, brush);
            DeleteObject(brush);
        }
        ReleaseDC(page, dc);
    }
    ShowNormalSet(page, true);
    ShowFieldViewValues(page, info);
    InvalidateRect(page, nullptr, TRUE);
    SetTimer(page, kRedrawTimer, kReloadDelayMs, nullptr);
}

// Prints the chosen point as a small raw job. The point comes from gFocus, not from the text in
// the edits, so they must have been parsed already.
void SendFocusFile(HWND page, PrinterInfo& info) {
    // Keeps a second click from starting another job while this one is being sent. Both ways out
    // of the function must enable the page again.
    EnableWindow(page, FALSE);
    const FocusTarget target =
        FocusTargetOf(gFocus.view, gFocus.x, gFocus.y, FieldWidthOf(info), FieldHeightOf(info));
    uint8_t escape[kFocusEscapeSize];
    BuildFocusEscape(target, escape);
    wchar_t printer[kPrinterNameChars] = {};
    GetPrinterName(info.printer, printer, kPrinterNameChars);
    const FocusPrintCalls& print = CurrentFocusPrintCalls();
    HDC dc = print.createDC(nullptr, printer, nullptr, nullptr);
    if (dc == nullptr) {
        MessageBoxW(GetActiveWindow(), L"Couldn't Create DC", printer, MB_OK | MB_ICONERROR);
        EnableWindow(page, TRUE);
        return;
    }
    wchar_t name[] = L"Focus File";
    wchar_t dataType[] = L"raw";
    // The "raw" data type asks the spooler to pass the job's bytes on as they are, instead of
    // rendering them as drawing commands.
    DOCINFOW document{sizeof(DOCINFOW), name, nullptr, dataType, DI_APPBANDING};
    // A result of zero or less means that no document was started, so the page and document calls
    // are skipped and only the DC is released.
    if (print.startDoc(dc, &document) > 0) {
        // A refused escape leaves an empty page; the user pressed nothing wrong.
        print.extEscape(dc, kEscapePassThrough, kFocusEscapeSize, reinterpret_cast<LPCSTR>(escape), 0,
                        nullptr);
        print.startPage(dc);
        print.endPage(dc);
        print.endDoc(dc);
    }
    print.deleteDC(dc);
    EnableWindow(page, TRUE);
}

// Turns a typed coordinate into a pixel between the view's edges on that axis and moves the chosen
// point there.
void ParseFocusEdit(HWND page, const PrinterInfo& info, bool isX) {
    wchar_t text[kTextChars];
    ReadItem(page, isX ? IDC_FV_FOCUS_X : IDC_FV_FOCUS_Y, text);
    const ViewBox& v = gFocus.view;
    int32_t pixel = 0;
    ShortText shown;
    const bool taken =
        ParseFocusCoordinate(View(text), Metric(info), isX ? FieldWidthOf(info) : FieldHeightOf(info),
                             isX ? v.left : v.top, isX ? v.right : v.bottom, isX, pixel, shown);
    // When the text is refused, the chosen point, the drawing and the edit stay as they are.
    if (!taken) return;
    (isX ? gFocus.x : gFocus.y) = pixel;
    TrackFocusPoint(page, info, 0, gFocus.x, gFocus.y);
    DrawFocusMark(page);
    // Replaces what was typed with the parser's own form of the value.
    SetShort(page, isX ? IDC_FV_FOCUS_X : IDC_FV_FOCUS_Y, shown);
}

// --- pens ---

void DrawPicture(const DRAWITEMSTRUCT& item, uint16_t pictureId) {
    HINSTANCE module = DriverUiModule();
    HBITMAP picture =
        static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(pictureId), IMAGE_BITMAP, 0, 0, 0));
    HBITMAP mask =
        static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(IDB_FV_MODE_MASK), IMAGE_BITMAP, 0, 0, 0));
    const int w = item.rcItem.right - item.rcItem.left;
    const int h = item.rcItem.bottom - item.rcItem.top;
    HDC work = CreateCompatibleDC(item.hDC);
    HDC source = CreateCompatibleDC(item.hDC);
    HBITMAP workBitmap = CreateCompatibleBitmap(item.hDC, w, h);
    // If a bitmap or DC could not be created, nothing is drawn, but whatever was created is still
    // released below.
    if (picture && mask && work && source && workBitmap) {
        BITMAP size{};
        // The picture's size is used for the mask too, so every mode picture must have the mask's
        // dimensions.
        GetObjectW(picture, sizeof size, &size);
        HGDIOBJ oldWork = SelectObject(work, workBitmap);
        // The button's background, the picture XORed in, cut by the mask and
        // XORed out again: the picture where the mask is black, the
        // background elsewhere.
        BitBlt(work, 0, 0, w, h, item.hDC, item.rcItem.left, item.rcItem.top, SRCCOPY);
        HGDIOBJ oldSource = SelectObject(source, picture);
        // For example, background 0xF0 and picture 0x3C combine to 0xCC. Where the mask is black
        // this becomes 0 and the last XOR gives 0x3C, the picture; where it is white, 0xCC stays
        // and the last XOR gives back 0xF0.
        StretchBlt(work, 0, 0, w, h, source, 0, 0, size.bmWidth, size.bmHeight, SRCINVERT);
        SelectObject(source, mask);
        StretchBlt(work, 0, 0, w, h, source, 0, 0, size.bmWidth, size.bmHeight, SRCAND);
        SelectObject(source, picture);
        StretchBlt(work, 0, 0, w, h, source, 0, 0, size.bmWidth, size.bmHeight, SRCINVERT);
        BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, w, h, work, 0, 0, SRCCOPY);
        // The old bitmaps go back first, because GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(source, oldSource);
        SelectObject(work, oldWork);
    }
    if (workBitmap) DeleteObject(workBitmap);
    if (source) DeleteDC(source);
    if (work) DeleteDC(work);
    if (mask) DeleteObject(mask);
    if (picture) DeleteObject(picture);
}

// The pen's mode changes here, while the pressed button is being drawn, and not on the click
// notification; OnCommand then only enables Apply. When the button is released, the next draw
// shows the new mode's picture.
void DrawPenModeButton(HWND page, PrinterInfo& info, const DRAWITEMSTRUCT& item, int n) {
    if ((item.itemState & ODS_SELECTED) && (item.itemState & ODS_FOCUS)) {
        CyclePenMode(info.record, n);
        EnablePenRow(page, info, n);
        DrawPicture(item, kModePictures[kPressedPicture][n]);
        return;
    }
    // A disabled button shows the SKIP picture whatever the pen's mode is.
    if (item.itemState & ODS_DISABLED) {
        DrawPicture(item, kModePictures[PenSkip][n]);
        return;
    }
    // A change of focus alone needs no new picture.
    if (item.itemAction != ODA_DRAWENTIRE && item.itemAction != ODA_SELECT) return;
    const int32_t mode = info.record.Pens[n].Mode;
    // The test keeps the row within 0 to 3; a record with another mode value draws nothing instead
    // of reading outside the table.
    if (mode >= PenRasterVector && mode <= PenSkip) DrawPicture(item, kModePictures[mode][n]);
}

// Drawn only on a full repaint, so pressing or focusing the button does not change its look.
void DrawPenNameButton(const PrinterInfo& info, const DRAWITEMSTRUCT& item, int n) {
    if (item.itemAction != ODA_DRAWENTIRE) return;
    FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    wchar_t name[kTextChars];
    const int length =
        LoadDriverText(static_cast<uint16_t>(kPenNameFirstId + n), LanguageOf(info), name, kTextChars);
    SetTextColor(item.hDC, kNameColours[n]);
    SetBkMode(item.hDC, TRANSPARENT);
    TextOutW(item.hDC, item.rcItem.left + kNameTextInset, item.rcItem.top, name, length);
}

// --- edits and buttons ---

void OnEditDone(HWND page, PrinterInfo& info, int id) {
    EngraverDevMode& r = info.record;
    wchar_t text[kTextChars];
    ReadItem(page, id, text);
    const bool metric = Metric(info);
    if (id == IDC_FV_WIDTH || id == IDC_FV_HEIGHT) {
        const bool width = id == IDC_FV_WIDTH;
        const int32_t value = ParseLength(View(text), metric, width ? r.dm.dmPaperLength : r.dm.dmPaperWidth);
        // 2 is DMORIENT_LANDSCAPE. It goes with the crossed pairing of width with paper length and
        // height with paper width.
        r.dm.dmOrientation = 2;
        if (width)
            SetPaperLength(r, value);
        else
            SetPaperWidth(r, value);
        SetShort(page, id, FormatLength(width ? r.dm.dmPaperLength : r.dm.dmPaperWidth, metric));
    } else if (id == IDC_FV_ORIGIN_X || id == IDC_FV_ORIGIN_Y) {
        const bool x = id == IDC_FV_ORIGIN_X;
        int32_t& origin = x ? r.OriginX : r.OriginY;
        origin = ParseOrigin(View(text), metric, origin, x ? kOriginLimitXMils : kOriginLimitYMils);
        SetShort(page, id, FormatOrigin(origin, metric));
    } else if (id == IDC_FV_FOCUS_X || id == IDC_FV_FOCUS_Y) {
        ParseFocusEdit(page, info, id == IDC_FV_FOCUS_X);
        // The focus point is not part of the record, so there is nothing to apply.
        return;
    } else if (int n = PenOfItem(kPowerEdits, id); n >= 0) {
        r.Pens[n].Power = ParseWholePercentPower(View(text));
        ShowPenValues(page, info, n);
    } else if (int n = PenOfItem(kSpeedEdits, id); n >= 0) {
        const uint32_t speed = ParseSpeed(View(text), r.Model.MinSpeed, r.Model.MaxSpeed);
        // Zero from the parser means that there is no usable speed: the old one stays and is shown
        // again.
        if (speed != 0) r.Pens[n].Speed = speed;
        ShowPenValues(page, info, n);
    } else if (int n = PenOfItem(kPpiEdits, id); n >= 0) {
        r.Pens[n].Rate = ParseFieldViewPpi(View(text), r.Pens[n].Rate);
        ShowPenValues(page, info, n);
    } else {
        return;
    }
    EnableApply(page);
}

// The About box and the print modes' own dialogs (3D, rubber stamp,
// reduction), shared with the other pages.
bool OpenAboutBox(HWND page, PrinterInfo&) {
    ShowAboutBox(page);
    return true;
}
bool OpenPrintModeDialog(HWND page, PrinterInfo& info) {
    if (ShowPrintModeDialog(page, &info) == 0) return false;
    EnableApply(page);
    return true;
}

// Applying a print mode can affect the pens, so every mode button is repainted and every row
// enabled or disabled anew. The caller enables Apply.
void ApplyPrintModeChoice(HWND page, PrinterInfo& info) {
    HWND combo = GetDlgItem(page, IDC_FV_PRINT_MODE);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Nothing is selected, for instance when the record's mode was not among the choices.
    if (at == CB_ERR) return;
    const auto mode = static_cast<int32_t>(SendMessageW(combo, CB_GETITEMDATA, at, 0));
    ApplyPrintMode(info.record, mode);
    for (int n = 0; n < kPens; ++n) {
        InvalidateRect(GetDlgItem(page, kModeButtons[n]), nullptr, TRUE);
        EnablePenRow(page, info, n);
    }
    EnableItem(page, IDC_FV_CONFIGURE, IsConfigurablePrintMode(info.record.PrintMode));
}

void OnCommand(HWND page, PrinterInfo& info, int id, int code) {
    // Tested before the id, so every edit shares this path; OnEditDone sorts out which one it was.
    if (code == EN_KILLFOCUS) {
        OnEditDone(page, info, id);
        return;
    }
    if (PenOfItem(kModeButtons, id) >= 0) {
        if (code == BN_CLICKED) EnableApply(page);
        return;
    }
    switch (id) {
    case IDC_FV_DEFAULTS:
        SetWholeField(info.record);
        ShowFieldViewValues(page, info);
        EnableApply(page);
        return;
    case IDC_FV_LOAD:
        if (code != BN_CLICKED) return;
        // Texts and lists are rebuilt as well as values, so the whole page reflects the record
        // after the call.
        LoadSetupFile(page, info);
        InitFieldViewPage(page, info);
        ShowFieldViewValues(page, info);
        SetTimer(page, kRedrawTimer, kReloadDelayMs, nullptr);
        return;
    case IDC_FV_SAVE:
        if (code == BN_CLICKED) SaveSetupFile(page, info);
        return;
    case IDC_FV_VERSION:
        if (!OpenAboutBox(page, info)) MessageBeep(MB_ICONWARNING);
        return;
    case IDC_FV_METRIC:
    case IDC_FV_INCHES:
        // Only the display unit changes. The stored lengths stay the same and are formatted again.
        info.record.MetricPage = id == IDC_FV_METRIC ? 1 : 0;
        ShowFieldViewValues(page, info);
        return;
    case IDC_FV_DITHER: {
        const LRESULT entry = SendDlgItemMessageW(page, IDC_FV_DITHER, CB_GETCURSEL, 0, 0);
        if (entry != CB_ERR) info.record.DitherType = DitherTypeOfEntry(static_cast<int>(entry));
        EnableApply(page);
        return;
    }
    case IDC_FV_LANGUAGE: {
        // Sent when the user accepts an entry, not when the list is dismissed.
        if (code != CBN_SELENDOK) return;
        const LRESULT entry = SendDlgItemMessageW(page, IDC_FV_LANGUAGE, CB_GETCURSEL, 0, 0);
        if (entry == CB_ERR) return;
        const int32_t before = info.record.LanguageOffset;
        SetDriverLanguage(info.record, static_cast<int>(entry));
        // Picking the current language again leaves the page alone and does not enable Apply.
        if (info.record.LanguageOffset != before) {
            InitFieldViewPage(page, info);
            ShowFieldViewValues(page, info);
            EnableApply(page);
        }
        return;
    }
    case IDC_FV_PRINT_MODE:
        if (code != CBN_SELENDOK) return;
        ApplyPrintModeChoice(page, info);
        EnableApply(page);
        return;
    case IDC_FV_CONFIGURE:
        if (!OpenPrintModeDialog(page, info)) MessageBeep(MB_ICONWARNING);
        return;
    case IDC_FV_FOCUS: EnterFocusMode(page, info); return;
    case IDC_FV_QUIT: LeaveFocusMode(page, info); return;
    case IDC_FV_SEND:
        // Clicking Send takes the focus from a coordinate edit, whose EN_KILLFOCUS has already
        // moved gFocus to the typed value.
        DrawFocusMark(page);
        SendFocusFile(page, info);
        return;
    case IDC_FV_HELP: ShowHelp(page, info); return;
    case IDOK:
        // OK marks the settings as changed and Cancel clears the mark, as PSN_APPLY also sets it
        // in OnNotify.
        info.record.SettingsDirty = 1;
        CloseHelp(page, info);
        return;
    case IDCANCEL:
        info.record.SettingsDirty = 0;
        CloseHelp(page, info);
        return;
    default: return;
    }
}

// Moving the pointer only updates the crosshair and readout. A press inside the view chooses the
// point and prints it immediately, without the Send button.
void OnMouse(HWND page, PrinterInfo& info, UINT message, WPARAM keys, LPARAM position) {
    if (!InFocusMode(page)) return;
    const int32_t x = GET_X_LPARAM(position);
    const int32_t y = GET_Y_LPARAM(position);
    if (message == WM_MOUSEMOVE) {
        // Moves with a button held are ignored, so dragging neither moves the crosshair nor
        // changes the point.
        if ((keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0) return;
        TrackFocusPoint(page, info, keys, x, y);
        DrawFocusMark(page);
        return;
    }
    // A press outside the view stops here, leaving the chosen point as it was and printing
    // nothing.
    if (!TrackFocusPoint(page, info, keys, x, y)) return;
    gFocus.x = x;
    gFocus.y = y;
    ShowFocusCoordinates(page, info);
    DrawFocusMark(page);
    SendFocusFile(page, info);
}

// Killing the timer first makes it fire once per request. Setting it again before it fires
// replaces the pending one, so several activations in a row lead to a single redraw.
void OnTimer(HWND page, PrinterInfo& info) {
    KillTimer(page, kRedrawTimer);
    if (InFocusMode(page)) {
        DrawFieldRulers(page, info);
        TrackFocusPoint(page, info, 0, -1, -1);
        DrawFocusMark(page);
    } else {
        DrawImageDensityScale(page, info);
    }
}

INT_PTR OnNotify(HWND page, PrinterInfo& info, const NMHDR& header) {
    switch (header.code) {
    case PSN_SETACTIVE: SetTimer(page, kRedrawTimer, kActivationDelayMs, nullptr); return FALSE;
    case PSN_APPLY: info.record.SettingsDirty = 1; return FALSE;
    case PSN_KILLACTIVE: CloseHelp(page, info); return FALSE;
    case PSN_HELP: ShowHelp(page, info); return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Serves every message of the page. The record is looked up from the page's user data each time,
// and without it messages after WM_INITDIALOG are left to the default handling.
INT_PTR PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // compstui hands every page the sheet state as its first user data.
        auto* info = FieldViewInfo(page);
        SetPageUserData(page, reinterpret_cast<ULONG_PTR>(info));
        SetDlgItemTextW(page, IDC_FV_VERSION_STAMP, kDriverUiVersionStamp);
        if (info != nullptr) {
            InitFieldViewPage(page, *info);
            ShowFieldViewValues(page, *info);
        }
        return TRUE;
    }
    PrinterInfo* info = FieldViewInfo(page);
    if (info == nullptr) return FALSE;
    switch (message) {
    case WM_ACTIVATE:
    // The delay lets the page's own painting finish first, as it would otherwise cover what
    // OnTimer draws.
    case WM_CHILDACTIVATE: SetTimer(page, kRedrawTimer, kActivationDelayMs, nullptr); return FALSE;
    case WM_TIMER:
        if (wParam != kRedrawTimer) return FALSE;
        OnTimer(page, *info);
        return TRUE;
    case WM_VSCROLL: {
        // Other scroll bars are ignored, and so is SB_ENDSCROLL, which only reports that scrolling
        // has stopped.
        if (reinterpret_cast<HWND>(lParam) != GetDlgItem(page, IDC_FV_DENSITY_BAR) ||
            LOWORD(wParam) == SB_ENDSCROLL)
            return FALSE;
        int index = GetImageDensityIndex(info->record);
        // The index goes in as the current position and comes back as the new one. The record, the
        // scale and Apply are touched only when the function reports a change.
        if (ScrolledDensityIndex(LOWORD(wParam), index, HIWORD(wParam), index)) {
            SetImageDensityIndex(info->record, index);
            DrawImageDensityScale(page, *info);
            EnableApply(page);
        }
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr) return FALSE;
        const int id = static_cast<int>(item->CtlID);
        if (int n = PenOfItem(kModeButtons, id); n >= 0) {
            DrawPenModeButton(page, *info, *item, n);
            return TRUE;
        }
        if (int n = PenOfItem(kNameButtons, id); n >= 0) {
            DrawPenNameButton(*info, *item, n);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: OnMouse(page, *info, message, wParam, lParam); return FALSE;
    case WM_COMMAND: OnCommand(page, *info, LOWORD(wParam), HIWORD(wParam)); return FALSE;
    case WM_NOTIFY: return lParam ? OnNotify(page, *info, *reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    default: return FALSE;
    }
}

}  // namespace klv::field_view_page

namespace klv {

// The procedure in the form Windows calls. What belongs to one sheet is reached through the page
// handle; only the focus view and point are shared between sheets.
INT_PTR CALLBACK LaserSettingsClass8PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return field_view_page::PageProcedure(page, message, wParam, lParam);
}

}  // namespace klv
