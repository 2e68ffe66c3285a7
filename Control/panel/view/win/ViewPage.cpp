/*
 * Runs the operator's main page: it shows the queue's selected job, turns the machine buttons into
 * messages to the control panel and leaves the rest to the current view mode. Commands, static
 * colours and drawing are offered to current_ first, and the page acts only when the mode
 * declines. Refreshes read the queue and the machine facts again instead of keeping copies in
 * step. OnInitDialog has to attach the controls and anchor the modes before the first Activate.
 * Later mode changes go through SetViewMode, which deactivates the old mode before it activates
 * the new one.
 */
#include "Control/panel/view/win/ViewPage.h"

#include <commctrl.h>
#include <prsht.h>

#include <new>
#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/motion/win/MotionParametersDialog.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/ViewRules.h"
#include "Control/panel/view/win/SettingsLaunch.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

// Texts of the control panel's string table.
constexpr uint32_t kStrViewer = 2002;
constexpr uint32_t kStrControlPanel = 2005;
constexpr uint32_t kStrSettings = 2006;
constexpr uint32_t kStrClose = 2007;
constexpr uint32_t kStrOf = 2010;
constexpr uint32_t kStrFileLabel = 2036;
constexpr uint32_t kStrHome = 2129;
constexpr uint32_t kStrSettingsTip = 2204;
constexpr uint32_t kStrCloseTip = 2205;
constexpr uint32_t kStrLeftTip = 2206;
constexpr uint32_t kStrRightTip = 2207;
constexpr uint32_t kStrUpTip = 2208;
constexpr uint32_t kStrDownTip = 2209;
constexpr uint32_t kStrZUpTip = 2210;
constexpr uint32_t kStrZDownTip = 2211;
constexpr uint32_t kStrStartTip = 2212;
constexpr uint32_t kStrHomeXYTip = 2214;
constexpr uint32_t kStrHomeZTip = 2215;
constexpr uint32_t kStrPowerOnTip = 2217;
constexpr uint32_t kStrPowerOffTip = 2218;
constexpr uint32_t kStrPause = 2220;
constexpr uint32_t kStrResume = 2221;
constexpr uint32_t kStrCreatedLabel = 2260;
constexpr uint32_t kStrRuntimeLabel = 2261;
constexpr uint32_t kStrModeTip = 2334;
constexpr uint32_t kStrFirstMode = 2337;  // "Basic View" .. "Relocate View"
constexpr uint32_t kStrManualMotion = 2080;
constexpr uint32_t kStrStart = 2230;

constexpr int kDarkBandHeight = 83;  // pixels
// The preview writes its zoom text just below itself (13-pixel Arial, a
// pixel down): the preview leaves that much of the page free, pixels.
constexpr int kZoomTextRoom = 16;
constexpr int kTextChars = 260;
constexpr int kModeTextChars = 32;
constexpr int kTipChars = 256;

// Command events and keys the page uses.
constexpr int kCommandUpdateLcdMenu = 30;
constexpr WPARAM kStartKey = 24;
constexpr WPARAM kPauseKey = 25;

// Timers of the page window.
constexpr UINT_PTR kTimerQueueLoad = 98;
constexpr UINT kQueueLoadMs = 100;
constexpr UINT_PTR kTimerNextControl = 99;
constexpr UINT kNextControlMs = 20;

// Colours (COLORREF byte order: 0x00BBGGRR).
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xFF);
constexpr COLORREF kGreen = RGB(0, 0xFF, 0);
constexpr COLORREF kDarkGrey = RGB(0x72, 0x70, 0x70);  // 0x707072
constexpr COLORREF kLightGrey = RGB(0xE2, 0xE2, 0xE2);
constexpr COLORREF kSelectedFill = RGB(0, 0, 0x90);  // 0x900000
constexpr COLORREF kSelectedText = RGB(0, 0, 0x80);  // 0x800000

constexpr int kUnderlinedHeight = 18;
constexpr int kJobItemHeight = 16;

// The four page buttons: first, previous, next, last (PrintJob::StepPage's codes).
constexpr int kPageButtonIds[] = {IDC_VIEW_PAGE_FIRST, IDC_VIEW_PAGE_PREVIOUS, IDC_VIEW_PAGE_NEXT,
                                  IDC_VIEW_PAGE_LAST};
// In the order of kPageButtonIds. LayoutPreviewArea counts on that order too when it places two
// buttons on each side of the page text.
constexpr const wchar_t* kPageCaptions[] = {L"|<", L"<", L">", L">|"};

// Jog buttons by direction (JogAxis order: north, south, left, right, Z up, Z down).
struct JogButtonFacts {
    int id;
    const wchar_t* caption;
    uint32_t tooltip;
};
// Indexed by JogAxis: OnDrawItem turns a row number straight into a direction, so a row out of
// order would make a button drive the wrong axis.
constexpr JogButtonFacts kJogButtons[kJogAxes] = {
    {IDC_VIEW_UP, L"Y+", kStrUpTip},     {IDC_VIEW_DOWN, L"Y-", kStrDownTip},
    {IDC_VIEW_LEFT, L"X-", kStrLeftTip}, {IDC_VIEW_RIGHT, L"X+", kStrRightTip},
    {IDC_VIEW_Z_UP, L"Z+", kStrZUpTip},  {IDC_VIEW_Z_DOWN, L"Z-", kStrZDownTip},
};

// The edits and the job list answer WM_GETDLGCODE so that the dialog manager
// leaves the arrow keys to the control panel's pump.
LRESULT CALLBACK ArrowsToPanel(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Replaces the control's own answer instead of adding to it, so its other dialog codes are
    // dropped.
    if (message == WM_GETDLGCODE) return DLGC_STATIC | DLGC_WANTARROWS;
    return ::DefSubclassProc(window, message, wParam, lParam);
}
constexpr UINT_PTR kArrowSubclassId = 0x7601;

std::wstring Text(uint32_t id) {
    wchar_t text[kTextChars] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, kTextChars);
    return text;
}

// Shows or hides a child by its own visibility style, which holds also while
// the page itself is still hidden (IsWindowVisible would say hidden then).
void ShowChild(HWND window, bool show) {
    if (window == nullptr) return;
    const bool visible = (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible != show) ::ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
}

// Copies unit by unit. Both types have 16 bits on Windows, so surrogate pairs pass through
// unchanged.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string WindowText16(HWND window) {
    wchar_t text[kTextChars] = {};
    ::GetWindowTextW(window, text, kTextChars);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Spares the repaint when nothing changed, which matters for fields rewritten at every refresh.
// Only the first 259 characters are read back, so a longer text looks different each time and is
// written again.
void SetTextIfChanged(HWND window, const std::wstring& text) {
    wchar_t shown[kTextChars] = {};
    ::GetWindowTextW(window, shown, kTextChars);
    if (text != shown) ::SetWindowTextW(window, text.c_str());
}

// The page's layout rules, pixels.
constexpr int kLabelPadding = 10;      // a label is its text's width and this much
constexpr int kCreatedAfterOpen = 10;  // "Created on:" stands this far right of "Open"
constexpr int kFieldGap = 5;           // between a label and its field
constexpr int kNudge = 1;              // the machine buttons' and the mode list's own offsets

// A child's rectangle in the page's client coordinates; empty without it.
RECT ChildRect(HWND page, HWND child) {
    RECT r = {};
    if (child == nullptr) return r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void PlaceChild(HWND child, int x, int y, int width, int height) {
    if (child != nullptr) ::SetWindowPos(child, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The width of a control's own text in its own font, pixels.
int TextWidth(HWND control) {
    wchar_t text[kTextChars] = {};
    const int length = ::GetWindowTextW(control, text, kTextChars);
    const HDC dc = ::GetDC(control);
    if (dc == nullptr) return 0;
    const HGDIOBJ font =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text, length, &size);
    ::SelectObject(dc, font);
    ::ReleaseDC(control, dc);
    return size.cx;
}

}  // namespace

// The Basic and Focus modes receive a pointer into facts_, so assigning facts_ in a refresh is
// enough to show them a new machine state. The page must therefore stay at one address for as long
// as its modes live.
ViewPage::ViewPage(const ViewPageRefs& refs)
    : KlvPropPage(IDD_VIEW_PAGE, kDarkBandHeight, refs.sheetFont)
    , refs_(refs)
    , preview_({refs.queue, refs.machine, refs.displayProcessor})
    , modePreview_(preview_, refs.queue)
    , basic_(&facts_.machineState, kViewBasic)
    , focus_(modeHost_, &facts_.machineState)
    , estimate_(modeHost_)
    , relocate_(modeHost_)
    , settingsLaunch_(new (std::nothrow) SettingsLaunch) {
    // Chosen but not activated: the mode's controls exist only once the dialog does, and
    // OnInitDialog activates it there.
    current_ = &basic_;
}

ViewPage::~ViewPage() {
    if (underlinedFont_ != nullptr) ::DeleteObject(underlinedFont_);
}

// Null for an unknown index, such as the -1 of a list without a selection. OnInitDialog and Layout
// use the result unchecked for each index below kViewModes, so a new mode needs its case here.
ViewMode* ViewPage::Mode(int index) {
    switch (index) {
    case kViewBasic: return &basic_;
    case kViewFocus: return &focus_;
    case kViewEstimate: return &estimate_;
    case kViewRelocate: return &relocate_;
    default: return nullptr;
    }
}

// No queue counts as an idle one, which lets the button rules run without a special case.
int32_t ViewPage::QueueMode() const {
    return refs_.queue != nullptr ? refs_.queue->GetMode() : kViewQueueIdle;
}

void ViewPage::SignalLcdMenu() { Machine().SignalCommand(kCommandUpdateLcdMenu); }

// One flag and not a counter: the last call wins, however many controls asked before. Each place
// that switches jogging off therefore needs its own way of switching it on again.
void ViewPage::SetKeyJogAllowed(bool allowed) {
    // The keyboard goes to a field, a list or a dialog of the page: its
    // key-ups will not reach the control panel, so the keys' jogs end now.
    if (!allowed && refs_.jog != nullptr) refs_.jog->ReleaseKeys();
    ::InterlockedExchange(&keyJogAllowed_, allowed ? 1 : 0);
}

// Answers no before OnInitDialog has set sheet_, while another page is current, and while a field,
// a list or a dialog has the keyboard.
bool ViewPage::ArrowKeysJog() const {
    return keyJogAllowed_ != 0 && sheet_ != nullptr && IsCurrentPage(sheet_);
}

// Asks the window itself, so the answer is what the operator sees. RefreshMachineStatus uses the
// north button this way, as a record of what was last shown.
bool ViewPage::JogButtonEnabled(JogAxis axis) const {
    const HWND button = jogButtons_[axis].GetHandle();
    return button != nullptr && ::IsWindowEnabled(button) != FALSE;
}

void ViewPage::AttachButton(OwnerDrawButton& button, int id, const wchar_t* caption, uint32_t tooltip) {
    button.Attach(GetHandle(), id);
    button.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    if (caption != nullptr) {
        button.SetCaptionText(caption);
        ::SetWindowTextW(button.GetHandle(), caption);  // what accessibility tools read
    }
    if (tooltip != 0) button.SetToolTip(Text(tooltip).c_str());
}

// Does nothing for a button that is not attached, so early refreshes may pass through.
void ViewPage::EnableButton(OwnerDrawButton& button, bool enable) {
    if (button.GetHandle() == nullptr) return;
    if (!enable) button.ClearHover();
    EnableControl(button.GetHandle(), enable);
}

// The order matters. Controls are attached before anything writes to them, and the anchors are
// taken while the page still has its first size. Only then does FillWorkArea enlarge the sheet,
// and RefreshAll lets Layout move the controls by the recorded distances.
INT_PTR ViewPage::OnInitDialog(WPARAM, LPARAM) {
    const HWND page = GetHandle();
    sheet_ = ::GetParent(page);
    AttachControls(kStrControlPanel);
    preview_.Attach(Control(IDC_VIEW_PREVIEW));

    AttachButton(start_, IDC_VIEW_START, Text(kStrStart).c_str(), kStrStartTip);
    AttachButton(pause_, IDC_VIEW_PAUSE, Text(kStrPause).c_str(), kStrPause);
    AttachButton(homeXY_, IDC_VIEW_HOME_XY, (Text(kStrHome) + L" xy").c_str(), kStrHomeXYTip);
    AttachButton(homeZ_, IDC_VIEW_HOME_Z, (Text(kStrHome) + L" z").c_str(), kStrHomeZTip);
    for (int axis = 0; axis < kJogAxes; ++axis)
        AttachButton(jogButtons_[axis], kJogButtons[axis].id, kJogButtons[axis].caption,
                     kJogButtons[axis].tooltip);
    AttachButton(jobFirst_, IDC_VIEW_JOB_FIRST, L"<", 0);
    AttachButton(jobLast_, IDC_VIEW_JOB_LAST, L">", 0);
    AttachButton(open_, IDC_VIEW_OPEN, L"Open", 0);
    AttachButton(settings_, IDC_VIEW_SETTINGS, Text(kStrSettings).c_str(), kStrSettingsTip);
    AttachButton(close_, IDC_VIEW_CLOSE, Text(kStrClose).c_str(), kStrCloseTip);
    for (int i = 0; i < 4; ++i) AttachButton(pageButtons_[i], kPageButtonIds[i], kPageCaptions[i], 0);
    // The machine buttons, Open, Settings and Close take the skin's button
    // size; the small job and page buttons show the bitmap's left part.
    for (OwnerDrawButton* button : {&start_, &pause_, &homeXY_, &homeZ_, &open_, &settings_, &close_})
        button->SizeToBitmap();
    for (OwnerDrawButton& button : jogButtons_) button.SizeToBitmap();

    const HWND modes = Control(IDC_VIEW_MODE_LIST);
    // Items are added in mode order because the item number is later used as the mode's index, and
    // Index() as the item to select. The names have consecutive ids: index 3 takes 2337 + 3 =
    // 2340.
    for (int i = 0; i < kViewModes; ++i) {
        std::wstring name = Text(kStrFirstMode + static_cast<uint32_t>(i));
        if (name.size() > kModeTextChars) name.resize(kModeTextChars);
        ::SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    Wnd(modes).SetToolTip(Text(kStrModeTip).c_str());
    for (int id : {IDC_VIEW_CREATED, IDC_VIEW_RUNTIME, IDC_VIEW_JOB_NUMBER})
        ::SetWindowTextW(Control(id), L"");
    ::SetWindowTextW(Control(IDC_VIEW_FILE_LABEL), Text(kStrFileLabel).c_str());
    ::SetWindowTextW(Control(IDC_VIEW_CREATED_LABEL), Text(kStrCreatedLabel).c_str());
    ::SetWindowTextW(Control(IDC_VIEW_RUNTIME_LABEL), Text(kStrRuntimeLabel).c_str());
    const HFONT systemFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    for (int id : {IDC_VIEW_CREATED, IDC_VIEW_RUNTIME, IDC_VIEW_JOB_NUMBER})
        ::SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(systemFont), FALSE);
    for (int id : {IDC_VIEW_CREATED, IDC_VIEW_RUNTIME, IDC_VIEW_JOB_NUMBER, IDC_VIEW_JOB_LIST})
        ::SetWindowSubclass(Control(id), ArrowsToPanel, kArrowSubclassId, 0);
    // The seventh argument after the height, TRUE, asks for underlining. DrawJobItem uses this
    // font for permanent jobs and falls back to the system font if it could not be made.
    underlinedFont_ =
        ::CreateFontW(kUnderlinedHeight, 0, 0, 0, FW_DONTCARE, FALSE, TRUE, FALSE, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"System");

    // The queue may still be loading. What it holds by now is listed below, and the timer looks
    // again until IsLoaded answers yes.
    if (refs_.queue != nullptr && !refs_.queue->IsLoaded())
        ::SetTimer(page, kTimerQueueLoad, kQueueLoadMs, nullptr);
    FillJobList();
    // Read before the title, which takes the model's name from facts_.
    facts_ = Machine().Facts();
    UpdateTitle();

    // The machine column, the mode list and the run time keep their
    // distance to the sheet's right and top edges; settings and close to the
    // right and bottom.
    // Anchored to the page's own rectangle: the page fills the sheet, and
    // the sheet may still change its size after its pages are made.
    RECT sheetRect = {};
    GetWindowRect(&sheetRect);
    constexpr int kRight = 3, kTop = 0, kBottom = 1;
    const struct {
        int id;
        int vertical;
    } anchored[] = {{IDC_VIEW_MACHINE_FRAME, kTop}, {IDC_VIEW_START, kTop},
                    {IDC_VIEW_PAUSE, kTop},         {IDC_VIEW_UP, kTop},
                    {IDC_VIEW_DOWN, kTop},          {IDC_VIEW_LEFT, kTop},
                    {IDC_VIEW_RIGHT, kTop},         {IDC_VIEW_Z_UP, kTop},
                    {IDC_VIEW_Z_DOWN, kTop},        {IDC_VIEW_HOME_XY, kTop},
                    {IDC_VIEW_HOME_Z, kTop},        {IDC_VIEW_MODE_LIST, kTop},
                    {IDC_VIEW_SETTINGS, kBottom},   {IDC_VIEW_CLOSE, kBottom},
                    {IDC_VIEW_RUNTIME, kTop}};
    anchorCount_ = 0;
    for (const auto& a : anchored) {
        // A table longer than anchors_ is cut short here instead of writing past the array.
        if (anchorCount_ >= kAnchors) break;
        anchors_[anchorCount_].SetWindow(Control(a.id));
        anchors_[anchorCount_].Set(sheetRect, kRight, a.vertical);
        ++anchorCount_;
    }
    // Every mode is anchored, not just the current one, since Layout moves them all and any of
    // them may be activated next.
    for (int i = 0; i < kViewModes; ++i) Mode(i)->Anchor(page, sheetRect);
    AnchorButtons(sheetRect);
    FillWorkArea();
    current_->Activate();
    RefreshAll();
    return 1;
}

// Does nothing without a sheet or a known work area. The old size has to be read before the sheet
// is resized, as the tab control grows by the difference: a sheet going from 800 to 1920 wide
// takes a 780 wide tab control to 1900.
void ViewPage::FillWorkArea() {
    // The sheet fills the desktop's work area; its (hidden) tab control, which
    // gives the pages their size, grows by as much.
    RECT work = {}, before = {};
    if (sheet_ == nullptr || !::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
    ::GetWindowRect(sheet_, &before);
    const int width = work.right - work.left, height = work.bottom - work.top;
    ::SetWindowPos(sheet_, nullptr, work.left, work.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND tabs = reinterpret_cast<HWND>(::SendMessageW(sheet_, PSM_GETTABCONTROL, 0, 0));
    if (tabs == nullptr) return;
    RECT t = {};
    ::GetWindowRect(tabs, &t);
    ::SetWindowPos(tabs, nullptr, 0, 0, t.right - t.left + width - (before.right - before.left),
                   t.bottom - t.top + height - (before.bottom - before.top),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ViewPage::UpdateTitle() {
    std::wstring title;
    // The model's name is shown only while the machine thread runs and has reported a model;
    // otherwise the title is the control panel's name alone.
    if (facts_.machineThreadRunning && facts_.modelCode != 0) {
        const std::u16string_view name = ModelName(facts_.modelCode);
        title.assign(name.begin(), name.end());
        title += L"  ";
    }
    title += Text(kStrControlPanel);
    Header().SetCaptionText(title.c_str());
    ::InvalidateRect(Header().GetHandle(), nullptr, FALSE);
}

void ViewPage::SetupTabButton() {
    StretchButton& tab = TabButton();
    // All four states get the same pictures, so the tab looks the same pressed, hovered or
    // disabled.
    for (auto set : {&StretchButton::SetNormalParts, &StretchButton::SetPressedParts,
                     &StretchButton::SetHoverParts, &StretchButton::SetDisabledParts})
        (tab.*set)(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    tab.SetCaptionText(Text(kStrViewer).c_str());
}

// Does its work only after the window rectangle has changed, and saves the new one at once so that
// the next call returns early. Anchored controls move first, because the later steps measure from
// them: the run time label from its field, the preview from the machine frame.
void ViewPage::Layout() {
    if (!WindowRectChanged()) return;
    SaveWindowRect();
    RECT sheetRect = {};
    KlvPropPage::Layout(sheet_, nullptr);
    GetWindowRect(&sheetRect);
    for (int i = 0; i < anchorCount_; ++i) anchors_[i].Reposition(GetHandle(), sheetRect);
    for (int i = 0; i < kViewModes; ++i) Mode(i)->Layout(GetHandle(), sheetRect);
    NudgeMachineButtons();
    LayoutJobRow();
    UpdatePageStrip();
}

void ViewPage::NudgeMachineButtons() {
    // After the anchors have put them back: one pixel right, down, or both.
    const struct {
        int id, right, down;
    } nudged[] = {{IDC_VIEW_UP, kNudge, 0},
                  {IDC_VIEW_DOWN, kNudge, 0},
                  {IDC_VIEW_HOME_XY, 0, kNudge},
                  {IDC_VIEW_HOME_Z, kNudge, kNudge},
                  {IDC_VIEW_MODE_LIST, 0, kNudge}};
    const HWND page = GetHandle();
    for (const auto& n : nudged) {
        // Adds to the present position, so it has to follow a Reposition each time. Run twice in a
        // row, it would move the buttons two pixels.
        const RECT r = ChildRect(page, Control(n.id));
        ::SetWindowPos(Control(n.id), nullptr, r.left + n.right, r.top + n.down, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ViewPage::LayoutJobRow() {
    const HWND page = GetHandle();
    // "File:" takes its text's width; what follows it on the row moves by its growth.
    const HWND file = Control(IDC_VIEW_FILE_LABEL);
    const RECT f = ChildRect(page, file);
    const int fileWidth = TextWidth(file) + kLabelPadding;
    // A label 30 wide whose text needs 35 + 10 = 45 moves the rest of the row by 15. On the next
    // pass the label already measures 45, the growth is 0 and nothing drifts.
    const int growth = fileWidth - (f.right - f.left);
    PlaceChild(file, f.left, f.top, fileWidth, f.bottom - f.top);
    for (int id :
         {IDC_VIEW_JOB_LIST, IDC_VIEW_JOB_FIRST, IDC_VIEW_JOB_NUMBER, IDC_VIEW_JOB_LAST, IDC_VIEW_OPEN}) {
        const RECT r = ChildRect(page, Control(id));
        ::SetWindowPos(Control(id), nullptr, r.left + growth, r.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // "Created on:" 10 pixels right of "Open", its field 5 pixels after it.
    const HWND created = Control(IDC_VIEW_CREATED_LABEL);
    // Read after the loop above, which has just moved the button.
    const RECT open = ChildRect(page, Control(IDC_VIEW_OPEN));
    const RECT c = ChildRect(page, created);
    const int createdWidth = TextWidth(created) + kLabelPadding;
    PlaceChild(created, open.right + kCreatedAfterOpen, c.top, createdWidth, c.bottom - c.top);
    const RECT date = ChildRect(page, Control(IDC_VIEW_CREATED));
    // With "Open" ending at 500 and a text 80 wide, the label runs from 510 to 600 and its field
    // starts at 605.
    PlaceChild(Control(IDC_VIEW_CREATED), open.right + kCreatedAfterOpen + createdWidth + kFieldGap, date.top,
               date.right - date.left, date.bottom - date.top);
    // "Runtime:" ends 5 pixels before its field (anchored to the right).
    const HWND runtime = Control(IDC_VIEW_RUNTIME_LABEL);
    const RECT field = ChildRect(page, Control(IDC_VIEW_RUNTIME));
    const RECT l = ChildRect(page, runtime);
    const int runtimeWidth = TextWidth(runtime) + kLabelPadding;
    // Worked out from the right: with the field at 900 and a text 60 wide, the label is 70 wide
    // and runs from 825 to 895.
    PlaceChild(runtime, field.left - kFieldGap - runtimeWidth, l.top, runtimeWidth, l.bottom - l.top);
}

// Fits the preview and the page strip into the space left of the machine frame. The preview's top
// left corner is the fixed point and is kept, so repeated calls give the same result. The strip is
// placed even while hidden, ready for a job that needs it.
void ViewPage::LayoutPreviewArea(bool stripShown) {
    const HWND page = GetHandle();
    const HWND preview = Control(IDC_VIEW_PREVIEW);
    RECT client = {};
    ::GetClientRect(page, &client);
    const RECT p = ChildRect(page, preview);
    const RECT frame = ChildRect(page, Control(IDC_VIEW_MACHINE_FRAME));
    // From the preview's corner to the machine buttons' frame and the page's
    // foot, each less the preview's distance from the page's left edge.
    const int margin = p.left - client.left;
    const RECT area = {p.left, p.top, frame.left - margin, client.bottom - margin};
    const int width = area.right - area.left;
    const HWND group = Control(IDC_VIEW_GROUP_PAGES);
    const RECT g = ChildRect(page, group);
    const int groupHeight = g.bottom - g.top;
    const int groupTop = area.bottom - groupHeight;
    PlaceChild(group, area.left, groupTop, width, groupHeight);
    // The page text centred in the strip, previous and first left of it, next and last right.
    const HWND text = Control(IDC_VIEW_PAGE_TEXT);
    const RECT t = ChildRect(page, text);
    const int textWidth = t.right - t.left, textHeight = t.bottom - t.top;
    const int middle = groupTop + groupHeight / 2;
    const int textLeft = area.left + (width - textWidth) / 2;
    PlaceChild(text, textLeft, middle - textHeight / 2, textWidth, textHeight);
    int left = textLeft, right = textLeft + textWidth;
    // Works outwards from the text: the first turn puts previous and next against it, the second
    // puts first and last outside those. On the left the edge moves before placing, on the right
    // after it, as positions name a button's left side.
    for (int i = 0; i < 2; ++i) {
        const HWND before = pageButtons_[1 - i].GetHandle();  // previous, then first
        const HWND after = pageButtons_[2 + i].GetHandle();   // next, then last
        const RECT b = ChildRect(page, before), a = ChildRect(page, after);
        left -= b.right - b.left;
        PlaceChild(before, left, middle - (b.bottom - b.top) / 2, b.right - b.left, b.bottom - b.top);
        PlaceChild(after, right, middle - (a.bottom - a.top) / 2, a.right - a.left, a.bottom - a.top);
        right += a.right - a.left;
    }
    // With the area ending at 990 and a strip 40 high, the preview ends at 950 - 16 = 934 when the
    // strip is shown and at 974 when it is not.
    const int bottom = (stripShown ? groupTop : area.bottom) - kZoomTextRoom;
    PlaceChild(preview, area.left, area.top, width, bottom - area.top);
}

// Brings the whole page up to date, positions before contents. UpdateControls comes last so that
// the buttons are judged by the mode and the job the steps before have shown.
void ViewPage::RefreshAll() {
    Layout();
    UpdateTitle();
    UpdateJobNumber();
    UpdateCreationDate();
    ReselectMode();
    if (current_ != nullptr) current_->Refresh();
    RefreshMachineStatus();
    UpdateRunTime();
    UpdateControls();
}

// The old mode lets go before the new one starts, because modes share controls: the other way
// round, the old one would hide the button the new one had just shown. Null or the mode already
// current only refreshes the page.
void ViewPage::SetViewMode(ViewMode* mode) {
    if (current_ != nullptr && mode != nullptr && mode != current_) {
        current_->Deactivate();
        current_ = mode;
        current_->Activate();
    }
    RefreshAll();
}

// Sets the list back to the mode in force. CB_SETCURSEL sends no CBN_SELCHANGE, so this does not
// switch modes by itself.
void ViewPage::ReselectMode() {
    if (current_ != nullptr) ::SendMessageW(Control(IDC_VIEW_MODE_LIST), CB_SETCURSEL, current_->Index(), 0);
}

// Compares the connection with what the north button shows, so going offline disables the machine
// buttons only once and coming online applies the full rules. While the rules themselves forbid
// jogging on a connected machine, that button stays disabled and UpdateControls runs at each call.
void ViewPage::RefreshMachineStatus() {
    facts_ = Machine().Facts();
    const bool yUpEnabled = JogButtonEnabled(kJogNorth);
    if (facts_.connected && !yUpEnabled) UpdateControls();
    if (!facts_.connected && yUpEnabled) {
        for (OwnerDrawButton* button : {&start_, &pause_, &homeXY_, &homeZ_}) EnableButton(*button, false);
        for (OwnerDrawButton& button : jogButtons_) EnableButton(button, false);
    }
    if (current_ != nullptr) current_->Update(facts_.head, facts_.connected);
}

// Collects the facts in one place and lets ViewButtonRules decide, so no button has a rule of its
// own here. It also refreshes the current mode, whose controls depend on the same facts. Derived
// pages extend it for buttons they add.
void ViewPage::UpdateControls() {
    if (GetHandle() == nullptr) return;
    facts_ = Machine().Facts();
    ViewMachineInputs in;
    in.connected = facts_.connected;
    in.machineState = facts_.machineState;
    in.queueMode = QueueMode();
    // The queue is asked about its selection only when it has jobs.
    in.selectionIsActive =
        refs_.queue != nullptr && !refs_.queue->IsEmpty() && refs_.queue->SelectionIsActive();
    in.estimateView = current_ != nullptr && current_->Index() == kViewEstimate;
    in.errorBox = facts_.errorBox;
    const ViewButtonStates states = ViewButtonRules(in);
    EnableButton(start_, states.start);
    EnableButton(pause_, states.pause);
    // Z down has its own permission; the five other directions and both home buttons share one.
    for (int axis = 0; axis < kJogAxes; ++axis)
        EnableButton(jogButtons_[axis], axis == kJogZDown ? states.zDown : states.jog);
    EnableButton(homeXY_, states.jog);
    EnableButton(homeZ_, states.jog);
    UpdatePauseButton();
    if (current_ != nullptr) current_->Refresh();
}

// The button has two texts but one command: OnCommand sends the same key whichever is shown, and
// the panel decides what it means. The tooltip is replaced only when the text changes over.
void ViewPage::UpdatePauseButton() {
    if (pause_.GetHandle() == nullptr) return;
    const bool active = refs_.queue != nullptr && !refs_.queue->IsEmpty() && refs_.queue->SelectionIsActive();
    const bool resume = PauseShowsResume(QueueMode(), active);
    const uint32_t id = resume ? kStrResume : kStrPause;
    pause_.SetCaptionText(Text(id).c_str());
    ::SetWindowTextW(pause_.GetHandle(), Text(id).c_str());
    if (resume != shownResume_) pause_.SetToolTip(Text(id).c_str());
    shownResume_ = resume;
    ::InvalidateRect(pause_.GetHandle(), nullptr, FALSE);
}

// Rebuilds the list from the queue. Item numbers are not queue positions: QueueIndexForItem and
// JobListItemForIndex convert between them, and any code that touches the list has to go through
// them. A missing job still takes its numbered line, which keeps that conversion right. An empty
// queue selects -1, which is no item.
void ViewPage::FillJobList() {
    const HWND list = Control(IDC_VIEW_JOB_LIST);
    if (list == nullptr || refs_.queue == nullptr) return;
    JobQueue& queue = *refs_.queue;
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const int32_t count = static_cast<int32_t>(queue.GetCount());
    for (int32_t item = 0; item < count; ++item) {
        const PrintJob* job = queue.GetJobAt(static_cast<uint32_t>(QueueIndexForItem(count, item)));
        const std::wstring text =
            std::to_wstring(item + 1) + L". " + (job != nullptr ? Wide(job->GetJobName()) : std::wstring());
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const int32_t selected =
        count > 0 ? JobListItemForIndex(count, static_cast<int32_t>(queue.GetSelectedIndex())) : -1;
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void ViewPage::UpdateJobNumber() {
    if (refs_.queue == nullptr) return;
    const int32_t count = static_cast<int32_t>(refs_.queue->GetCount());
    const std::wstring ofText = Text(kStrOf);
    const std::u16string text = JobNumberText(count, static_cast<int32_t>(refs_.queue->GetSelectedIndex()),
                                              std::u16string(ofText.begin(), ofText.end()));
    SetTextIfChanged(Control(IDC_VIEW_JOB_NUMBER), Wide(text));
}

void ViewPage::UpdateCreationDate() {
    if (refs_.queue == nullptr) return;
    std::u16string text;
    // With an empty queue the text stays empty, which clears the date of a job that has gone.
    if (!refs_.queue->IsEmpty()) FormatDateTime(refs_.queue->GetSelectedJob()->GetSpoolFileTime(), text);
    SetTextIfChanged(Control(IDC_VIEW_CREATED), Wide(text));
}

void ViewPage::UpdateRunTime() {
    if (refs_.queue == nullptr || GetHandle() == nullptr) return;
    JobQueue& queue = *refs_.queue;
    const HWND field = Control(IDC_VIEW_RUNTIME);
    if (queue.IsEmpty()) {
        SetTextIfChanged(field, L"");
        return;
    }
    const bool active = queue.SelectionIsActive();
    // The run control keeps the running job's timer current (each progress
    // tick), so the active job's own timer is its live time.
    const uint32_t stored = static_cast<uint32_t>(queue.GetSelectedJob()->GetTimer());
    // The active job is asked for only when the selection is that job; otherwise the stored time
    // stands in for the live one.
    const uint32_t live = active ? static_cast<uint32_t>(queue.GetActiveJob()->GetTimer()) : stored;
    SetTextIfChanged(field, Wide(RunTimeText(ShownRunTime(queue.GetMode(), active, live, stored))));
}

void ViewPage::UpdatePageStrip() {
    const bool noJob = refs_.queue == nullptr || refs_.queue->IsEmpty();
    // No job counts as 0 pages. The lines after the early return use the queue without a test, so
    // PageStripShown has to answer no for 0.
    const int32_t pages = noJob ? 0 : refs_.queue->GetSelectedJob()->GetPageCount();
    const bool shown = PageStripShown(pages);
    ShowChild(Control(IDC_VIEW_GROUP_PAGES), shown);
    ShowChild(Control(IDC_VIEW_PAGE_TEXT), shown);
    for (OwnerDrawButton& button : pageButtons_) ShowChild(button.GetHandle(), shown);
    // The preview reaches down to the strip, or to the page's foot without it.
    LayoutPreviewArea(shown);
    if (!shown) return;
    const int current = refs_.queue->GetSelectedJob()->GetCurrentPage();
    const std::wstring of = Text(kStrOf);
    SetTextIfChanged(Control(IDC_VIEW_PAGE_TEXT),
                     Wide(PageText(current, pages, std::u16string(of.begin(), of.end()))));
    shownPage_ = current;
}

// Shows another selected job or page. It moves the list's selection but does not rebuild its
// items; that is left to FillJobList when the number of jobs has changed.
void ViewPage::RefreshJob() {
    const HWND list = Control(IDC_VIEW_JOB_LIST);
    if (refs_.queue != nullptr && list != nullptr) {
        const int32_t count = static_cast<int32_t>(refs_.queue->GetCount());
        ::SendMessageW(list, CB_SETCURSEL,
                       static_cast<WPARAM>(
                           JobListItemForIndex(count, static_cast<int32_t>(refs_.queue->GetSelectedIndex()))),
                       0);
    }
    UpdatePageStrip();
    UpdateJobNumber();
    UpdateCreationDate();
    ReselectMode();
    if (current_ != nullptr) current_->Refresh();
    UpdateRunTime();
    UpdateControls();
    ::InvalidateRect(Control(IDC_VIEW_PREVIEW), nullptr, FALSE);
}

// The caller has checked that there is a queue. An item that maps to no job gives a negative index
// and leaves the selection alone.
void ViewPage::SelectJobFromList() {
    const int32_t count = static_cast<int32_t>(refs_.queue->GetCount());
    const int item = static_cast<int>(::SendMessageW(Control(IDC_VIEW_JOB_LIST), CB_GETCURSEL, 0, 0));
    const int32_t index = QueueIndexForItem(count, item);
    if (index < 0) return;
    refs_.queue->Select(static_cast<uint32_t>(index));
    SignalLcdMenu();
    RefreshJob();
}

// Accepts only a number that IndexForTypedNumber can match to a job, and says nothing about any
// other. The field is emptied first so that UpdateJobNumber finds a difference and writes the full
// text again.
void ViewPage::ReadTypedJobNumber() {
    const int32_t count = static_cast<int32_t>(refs_.queue->GetCount());
    const int32_t index = IndexForTypedNumber(WindowText16(Control(IDC_VIEW_JOB_NUMBER)), count);
    if (index >= 0) {
        refs_.queue->Select(static_cast<uint32_t>(index));
        RefreshJob();
        SignalLcdMenu();
    }
    // Any other text only restores the field.
    ::SetWindowTextW(Control(IDC_VIEW_JOB_NUMBER), L"");
    UpdateJobNumber();
}

// how is the button's position in kPageButtonIds, from 0 for first to 3 for last. If the job does
// not step, nothing is redrawn. The new page is not taken from the local variable: UpdatePageStrip
// asks the job for it.
void ViewPage::StepPage(int how) {
    if (refs_.queue == nullptr || refs_.queue->IsEmpty()) return;
    int32_t page = 0;
    if (!refs_.queue->GetSelectedJob()->StepPage(how, page)) return;
    UpdatePageStrip();
    UpdateControls();
    RefreshJob();
    SignalLcdMenu();
}

void ViewPage::OpenMotionParameters() {
    // Only with Shift and Alt held: the button's mnemonic is Alt+Shift+8.
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
    if (!shift || !alt) return;
    // The keys belong to the dialog while it is open, and the arrows get their jogging back after
    // it. The model code is read again just before, so the dialog starts from the machine as it is
    // now.
    SetKeyJogAllowed(false);
    modelCodeForDialog_ = Machine().Facts().modelCode;
    ShowMotionParametersDialog(GetHandle(), &modelCodeForDialog_);
    SetKeyJogAllowed(true);
}

// A command the mode has answered stops here. Returning 0 at the end leaves unknown commands to
// the default handling.
INT_PTR ViewPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (current_ != nullptr && current_->OnCommand(wParam, control) != 0) return 1;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    // The machine buttons only send a message to the panel. Their own state changes later, when a
    // refresh sees the new facts.
    case IDC_VIEW_START: Machine().SendToPanel(kMsgRunEvent, kStartKey, 0); return 1;
    case IDC_VIEW_PAUSE: Machine().SendToPanel(kMsgRunEvent, kPauseKey, 0); return 1;
    case IDC_VIEW_HOME_XY: Machine().SendToPanel(kMsgHomeXY, 0, 0); return 1;
    case IDC_VIEW_HOME_Z: Machine().SendToPanel(kMsgHomeZ, 0, 0); return 1;
    // Each press moves by one job. The queue settles which, and RefreshJob reads the choice back.
    case IDC_VIEW_JOB_FIRST:
    case IDC_VIEW_JOB_LAST:
        if (refs_.queue == nullptr) return 1;
        if (id == IDC_VIEW_JOB_FIRST)
            refs_.queue->SelectNext();
        else
            refs_.queue->SelectPrevious();
        RefreshJob();
        SignalLcdMenu();
        return 1;
    case IDC_VIEW_JOB_LIST:
        if (code == CBN_DROPDOWN) SetKeyJogAllowed(false);
        // Moves the focus off the list, so the arrow keys jog again instead of changing the job.
        // The message is posted, not sent, so the list can finish closing first.
        if (code == CBN_CLOSEUP) {
            ::PostMessageW(GetHandle(), WM_NEXTDLGCTL, 0, FALSE);
            SetKeyJogAllowed(true);
        }
        if (code == CBN_SELCHANGE && refs_.queue != nullptr) SelectJobFromList();
        return 1;
    case IDC_VIEW_JOB_NUMBER:
        if (code == EN_SETFOCUS) {
            SetKeyJogAllowed(false);
            ::PostMessageW(GetHandle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        }
        // The number is read whenever the field loses the focus, by whatever means, so it needs no
        // confirming key.
        if (code == EN_KILLFOCUS && refs_.queue != nullptr) {
            SetKeyJogAllowed(true);
            ReadTypedJobNumber();
        }
        return 1;
    case IDC_VIEW_MODE_LIST:
        if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
            SetKeyJogAllowed(code == CBN_CLOSEUP);
            ReselectMode();
            if (current_ != nullptr) current_->Refresh();
            if (code == CBN_CLOSEUP) ::SetTimer(GetHandle(), kTimerNextControl, kNextControlMs, nullptr);
        }
        if (code == CBN_SELCHANGE) {
            const int item = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
            ViewMode* mode = Mode(item);
            // An item without a mode keeps the current one, and SetViewMode then only refreshes.
            SetViewMode(mode != nullptr ? mode : current_);
        }
        return 1;
    case IDC_VIEW_PAGE_FIRST: StepPage(0); return 1;
    case IDC_VIEW_PAGE_PREVIOUS: StepPage(1); return 1;
    case IDC_VIEW_PAGE_NEXT: StepPage(2); return 1;
    case IDC_VIEW_PAGE_LAST: StepPage(3); return 1;
    case IDC_VIEW_MOTION: OpenMotionParameters(); return 1;
    case IDC_VIEW_SETTINGS: OnSettingsButton(); return 1;
    case IDC_VIEW_OPEN: OnOpenButton(); return 1;
    case IDOK: ApplyCommittedSettings(); return 1;  // the printer settings library's commit
    case IDC_VIEW_CLOSE:
        // The mode ends its work before the page goes. The press on Cancel is posted, so this
        // handler returns before the sheet acts on it.
        if (current_ != nullptr) current_->Deactivate();
        ::PostMessageW(sheet_, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return 1;
    default: return 0;
    }
}

INT_PTR ViewPage::OnCtlColorEdit(HDC dc, HWND) {
    ::SetTextColor(dc, kBlue);
    ::SetBkColor(dc, kWhite);
    return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
}

INT_PTR ViewPage::OnCtlColorListBox(HDC dc, HWND) {
    ::SetBkColor(dc, kLightGrey);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR ViewPage::OnCtlColorStatic(HDC dc, HWND window) {
    if (current_ != nullptr) {
        // The mode colours its own controls and answers null for the rest.
        if (const HBRUSH brush = current_->OnCtlColorStatic(dc, window))
            return reinterpret_cast<INT_PTR>(brush);
    }
    const int id = ::GetDlgCtrlID(window);
    if (id == IDC_VIEW_FILE_LABEL || id == IDC_VIEW_CREATED_LABEL || id == IDC_VIEW_RUNTIME_LABEL) {
        ::SetTextColor(dc, kWhite);
        ::SetBkColor(dc, kDarkGrey);
        return reinterpret_cast<INT_PTR>(GetDarkBrush());
    }
    // Green on black marks a run time that is counting. The colours are picked at each paint, so
    // they follow the queue the next time the field is drawn.
    if (id == IDC_VIEW_RUNTIME && refs_.queue != nullptr && !refs_.queue->IsEmpty() &&
        RunTimeCounts(refs_.queue->GetMode(), refs_.queue->SelectionIsActive())) {
        ::SetTextColor(dc, kGreen);
        ::SetBkColor(dc, kBlack);
        return reinterpret_cast<INT_PTR>(::GetStockObject(BLACK_BRUSH));
    }
    if (id == IDC_VIEW_MACHINE_FRAME || id == IDC_VIEW_GROUP_PAGES)
        return KlvPropPage::OnCtlColorStatic(dc, window);
    ::SetTextColor(dc, kBlue);
    ::SetBkColor(dc, kWhite);
    return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
}

void ViewPage::DrawJobItem(const DRAWITEMSTRUCT* item) {
    // An item number of -1 means the list has nothing to draw, as when it is empty.
    if (item->itemID == static_cast<UINT>(-1) || refs_.queue == nullptr) return;
    const int32_t count = static_cast<int32_t>(refs_.queue->GetCount());
    const int32_t index = QueueIndexForItem(count, static_cast<int32_t>(item->itemID));
    const PrintJob* job = index >= 0 ? refs_.queue->GetJobAt(static_cast<uint32_t>(index)) : nullptr;
    const bool permanent = job != nullptr && job->GetPermanent() != 0;
    wchar_t text[kTextChars] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is asked first. A text of 260 characters or
    // more is left out, not cut.
    if (::SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0) < kTextChars)
        ::SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const HBRUSH fill = ::CreateSolidBrush(selected ? kSelectedFill : kWhite);
    ::FillRect(item->hDC, &item->rcItem,
               fill != nullptr ? fill : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (fill != nullptr) ::DeleteObject(fill);
    // Permanent jobs are underlined and black, others plain and blue; a selected one is white
    // either way. The DC's former font is put back at the end, since the DC belongs to the system.
    const HGDIOBJ font = ::SelectObject(
        item->hDC, permanent && underlinedFont_ != nullptr ? underlinedFont_ : ::GetStockObject(SYSTEM_FONT));
    ::SetTextColor(item->hDC, selected ? kWhite : (permanent ? kBlack : kBlue));
    ::SetBkColor(item->hDC, selected ? kSelectedText : kWhite);
    RECT r = item->rcItem;
    ::DrawTextW(item->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(item->hDC, font);
}

void ViewPage::DrawPreview(const DRAWITEMSTRUCT* item) {
    // The cursor stays off the control while it is drawn.
    ::ShowCursor(FALSE);
    // ShowCursor keeps a count, so hiding and showing must stay paired; a return between the two
    // calls would leave the cursor hidden.
    if (refs_.queue != nullptr) preview_.Paint(item, IsMetric());
    ::ShowCursor(TRUE);
}

// The mode comes first, so one that wants to draw over the preview can take the whole job. What
// nobody here knows goes to the base page.
INT_PTR ViewPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (current_ != nullptr && current_->OnDrawItem(controlId, item) != 0) return 1;
    if (controlId == IDC_VIEW_PREVIEW) {
        DrawPreview(item);
        return 1;
    }
    if (controlId == IDC_VIEW_JOB_LIST) {
        DrawJobItem(item);
        return 1;
    }
    for (int axis = 0; axis < kJogAxes; ++axis) {
        if (static_cast<int>(controlId) != kJogButtons[axis].id) continue;
        jogButtons_[axis].DrawItem(item, false);
        // The button's own drawing says whether the mouse holds it.
        const bool pressed = (item->itemState & ODS_SELECTED) != 0;
        // Jogging starts and stops from the drawing: a button is redrawn when it goes down and
        // again when it comes up, and TrackButton is told both. A true answer from it puts the
        // manual motion text in the panel's status.
        if (refs_.jog != nullptr && refs_.jog->TrackButton(static_cast<JogAxis>(axis), pressed))
            Machine().SendToPanel(kMsgStatusText, kStrManualMotion, 0);
        return 1;
    }
    // Found by window and not by id, so a new button only has to be added to this list.
    for (OwnerDrawButton* button :
         {&start_, &pause_, &homeXY_, &homeZ_, &jobFirst_, &jobLast_, &open_, &settings_, &close_,
          &pageButtons_[0], &pageButtons_[1], &pageButtons_[2], &pageButtons_[3]}) {
        if (button->GetHandle() == item->hwndItem) {
            button->DrawItem(item, false);
            return 1;
        }
    }
    return KlvPropPage::OnDrawItem(controlId, item);
}

INT_PTR ViewPage::OnMeasureItem(WPARAM wParam, LPARAM lParam) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // The system may ask for the height of an owner-drawn list before WM_INITDIALOG, so this must
    // not rely on attached controls.
    if (wParam != IDC_VIEW_JOB_LIST || measure == nullptr) return 0;
    measure->itemHeight = kJobItemHeight;
    return 1;
}

INT_PTR ViewPage::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return 0;
    // The page was not kept current while another one was shown, so everything is read again. The
    // list is rebuilt only when its number of items differs from the queue's. The message result 0
    // accepts the activation.
    if (header->code == static_cast<UINT>(PSN_SETACTIVE)) {
        RefreshAll();
        if (refs_.queue != nullptr && ::SendMessageW(Control(IDC_VIEW_JOB_LIST), CB_GETCOUNT, 0, 0) !=
                                          static_cast<LRESULT>(refs_.queue->GetCount()))
            FillJobList();
        ::InvalidateRect(Control(IDC_VIEW_PREVIEW), nullptr, FALSE);
        ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 0);
        return 1;
    }
    // The FALSE stored as the message result lets the sheet leave this page; returning 1 tells the
    // dialog to use that result.
    if (header->code == static_cast<UINT>(PSN_KILLACTIVE)) {
        // Another page takes the keyboard: the keys' jogs end with it, and
        // so does a relocation drag.
        if (refs_.jog != nullptr) refs_.jog->ReleaseKeys();
        relocate_.CancelDrag();
        if (TabButton().GetHandle() != nullptr) ::InvalidateRect(TabButton().GetHandle(), nullptr, FALSE);
        ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, FALSE);
        return 1;
    }
    return 0;
}

INT_PTR ViewPage::OnActivate(WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) != WA_INACTIVE) ::InvalidateRect(Control(IDC_VIEW_PREVIEW), nullptr, FALSE);
    return 0;
}

INT_PTR ViewPage::OnTimer(WPARAM wParam, LPARAM) {
    const UINT_PTR id = wParam;
    // Runs once for each setting: it is stopped first and set again only while the queue is still
    // loading, so a slow fill cannot pile up ticks. The list is rebuilt only when jobs have been
    // added or removed since.
    if (id == kTimerQueueLoad) {
        ::KillTimer(GetHandle(), kTimerQueueLoad);
        if (refs_.queue == nullptr) return 1;
        if (::SendMessageW(Control(IDC_VIEW_JOB_LIST), CB_GETCOUNT, 0, 0) !=
            static_cast<LRESULT>(refs_.queue->GetCount()))
            FillJobList();
        UpdateJobNumber();
        SignalLcdMenu();
        if (!refs_.queue->IsLoaded()) ::SetTimer(GetHandle(), kTimerQueueLoad, kQueueLoadMs, nullptr);
        return 1;
    }
    // The delayed half of closing the mode list: the focus moves on to the next control.
    if (id == kTimerNextControl) {
        ::KillTimer(GetHandle(), kTimerNextControl);
        ::PostMessageW(GetHandle(), WM_NEXTDLGCTL, 0, FALSE);
        return 1;
    }
    // Other timers belong to the mode; without one nobody would stop them, so they are stopped
    // here.
    if (current_ == nullptr) {
        ::KillTimer(GetHandle(), id);
        return 1;
    }
    return current_->OnTimer(id);
}

INT_PTR ViewPage::OnVScroll(WPARAM wParam, LPARAM lParam) {
    if (current_ != nullptr) current_->OnVScroll(wParam, reinterpret_cast<HWND>(lParam));
    return 0;
}

INT_PTR ViewPage::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == kMsgSettingsLaunchEnded) {
        OnSettingsLaunchEnded();
        return 1;
    }
    if (message == kMsgStoredJobsEnded) {
        OnStoredJobsEnded(static_cast<INT_PTR>(wParam));
        return 1;
    }
    // Child windows still exist while their parent handles WM_DESTROY, so the mode can still free
    // the preview's mouse and the cursor. Returning 0 lets the normal destruction go on.
    if (message == WM_DESTROY && current_ != nullptr) current_->Deactivate();
    return 0;
}

// Family 2 and 5: the engraver's power button.

INT_PTR TbrViewPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    power_.Attach(GetHandle(), IDC_VIEW_POWER);
    power_.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    power_.SetCaptionText(L"Power");
    power_.SizeToBitmap();
    RECT sheetRect = {};
    GetWindowRect(&sheetRect);
    powerAnchor_.SetWindow(power_.GetHandle());
    powerAnchor_.Set(sheetRect, 3, 0);
    ::ShowWindow(power_.GetHandle(), SW_SHOW);
    return ViewPage::OnInitDialog(wParam, lParam);
}

// The tooltip names what a press would do, off while connected and on otherwise. It is replaced
// only when the connection changes; powerShown_ forces the first one, when there is no earlier
// state to compare with.
void TbrViewPage::UpdatePowerButton() {
    if (power_.GetHandle() == nullptr) return;
    const ViewMachineFacts facts = Machine().Facts();
    EnableButton(power_, PowerButtonEnabled(facts.machineThreadRunning, facts.machineState));
    if (!powerShown_ || facts.connected != shownConnected_) {
        power_.SetToolTip(Text(facts.connected ? kStrPowerOffTip : kStrPowerOnTip).c_str());
        shownConnected_ = facts.connected;
        powerShown_ = true;
    }
}

INT_PTR TbrViewPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_VIEW_POWER) {
        Machine().SendToPanel(kMsgPowerButton, 0, 0);
        // Disabled at once, so a second press cannot follow before the machine has reacted.
        // UpdatePowerButton enables it again when its rule allows.
        EnableButton(power_, false);
        return 1;
    }
    return ViewPage::OnCommand(wParam, lParam);
}

INT_PTR TbrViewPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId == IDC_VIEW_POWER) {
        power_.DrawItem(item, false);
        return 1;
    }
    return ViewPage::OnDrawItem(controlId, item);
}

INT_PTR TbrViewPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Reaches the override below, so the power button is brought up to date as well when the page
    // is shown.
    if (header != nullptr && header->code == static_cast<UINT>(PSN_SETACTIVE)) UpdatePauseButton();
    return ViewPage::OnNotify(wParam, lParam);
}

void TbrViewPage::Layout() {
    RECT sheetRect = {};
    // Asked before the base class lays out, because that saves the new rectangle and the answer
    // would then be no.
    const bool changed = WindowRectChanged();
    ViewPage::Layout();
    if (!changed) return;
    GetWindowRect(&sheetRect);
    powerAnchor_.Reposition(GetHandle(), sheetRect);
}

// The base UpdateControls calls this one too, so the power button follows each refresh of the
// machine buttons.
void TbrViewPage::UpdatePauseButton() {
    ViewPage::UpdatePauseButton();
    UpdatePowerButton();
}

void TbrViewPage::UpdateControls() {
    ViewPage::UpdateControls();
    UpdatePowerButton();
}

// Families 1 and 3 share one page, 2 and 5 have their own, and any other number, 4 included, gets
// the plain page. The result is null when memory runs out, so the caller has to test it.
std::unique_ptr<ViewPage> MakeViewPage(int32_t family, const ViewPageRefs& refs) {
    constexpr int32_t kFamilyBrx = 1, kFamilyTbr = 2, kFamilyZrv = 3, kFamilyGxa = 5;
    ViewPage* page = nullptr;
    switch (family) {
    case kFamilyBrx:
    case kFamilyZrv: page = new (std::nothrow) BrxViewPage(refs); break;
    case kFamilyTbr: page = new (std::nothrow) TbrViewPage(refs); break;
    case kFamilyGxa: page = new (std::nothrow) GxaViewPage(refs); break;
    default: page = new (std::nothrow) ViewPage(refs); break;
    }
    return std::unique_ptr<ViewPage>(page);
}

}  // namespace klv
