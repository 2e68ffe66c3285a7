/*
 * Builds the control panel's tabbed window on the Windows property sheet and keeps it until
 * teardown. Launch chooses the pages by machine model and creates a modeless sheet; OnCreated then
 * subclasses it, hides its own tabs and buttons, and adds drawn tab buttons and a status strip.
 * From there SubclassProc turns paint, timer and posted refresh messages into calls on the strip
 * and the pages. Background work runs on threads held in threads_, which ask for page updates by
 * posting to the sheet. The destructor ends those threads while still pumping messages, and only
 * then removes the window and the pages.
 */
#include "Control/panel/sheet/win/ControlPanelSheet.h"

#include <commctrl.h>

#include <memory>
#include <new>

#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/sheet/win/FamilyPage.h"
#include "Control/panel/sheet/win/SheetIds.h"
#include "Control/panel/sheet/win/ViewPageSlot.h"
#include "Control/panel/system/win/SystemPageSlot.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr int kTabFontHeight = 15;
constexpr WORD kSheetIcon = 2;
constexpr DWORD kPageFlags = PSP_USEICONID | PSP_USETITLE | PSP_HIDEHEADER;
constexpr DWORD kSheetFlags =
    PSH_USEICONID | PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | PSH_MODELESS | PSH_NOCONTEXTHELP;
// The sheet's template becomes a frameless popup.
constexpr DWORD kSheetStyle = WS_POPUP | DS_SETFONT;
constexpr DWORD kTabButtonStyle = BS_PUSHLIKE | BS_OWNERDRAW;
constexpr int kTabRowLeft = 12;  // the first tab button's distance right of the pages' left edge
// The status strip under the view page: light area, text area, height.
constexpr int kLightsLeft = 10, kLightsRight = 60, kTextLeft = 65, kTextRightPastMiddle = 15,
              kStripHeight = 40;
// Machine states during which the progress refresh runs: homing and engraving.
constexpr int32_t kStateHoming = 3, kStateEngraving = 5;
// The progress refresh's request to the sheet's own thread: the view page's
// enabling (wParam 0), and its run time too (wParam 1, the last request).
// The page's buttons and texts belong to that thread; the refresh thread
// itself never touches the page.
constexpr UINT kMsgRefreshViewControls = WM_APP + 1;
constexpr WPARAM kRefreshWithRunTime = 1;

// The debugger's output (OutputDebugStringA is stdcall at 32 bits, the trace hook is not).
void DebuggerTrace(const char* text) { OutputDebugStringA(text); }

// One pointer for the whole process: UseTrace replaces it for every sheet, and a null argument
// there brings the debugger output back.
void (*trace)(const char*) = DebuggerTrace;

// The enum value is the index into pages_ and into the page set's indices and templates. It is not
// the tab position, which is what pageSet_.indices holds.
int KindIndex(SheetPage page) { return static_cast<int>(page); }

// The template's style, for both template layouts.
void SetTemplateStyle(void* dialogTemplate, DWORD style) {
    auto* words = static_cast<WORD*>(dialogTemplate);
    constexpr WORD kExtendedSignature = 0xFFFF;
    // In a plain DLGTEMPLATE this word is the upper half of the style, so 0xFFFF there marks the
    // extended layout.
    if (words[1] == kExtendedSignature) {
        // DLGTEMPLATEEX: version, signature, help id, extended style, style.
        auto* ex = reinterpret_cast<DWORD*>(words + 2);
        // The pointer starts at byte 4, after the two signature words: ex[0] is the help id at
        // byte 4, ex[1] the extended style at byte 8, and ex[2] the style at byte 12.
        ex[2] = style;
    } else {
        static_cast<DLGTEMPLATE*>(dialogTemplate)->style = style;
    }
}

}  // namespace

void ControlPanelSheet::UseTrace(void (*t)(const char*)) { trace = t != nullptr ? t : DebuggerTrace; }

ControlPanelSheet::ControlPanelSheet(const SheetContext& context, StripClock clock)
    : context_(context)
    , strip_(clock)
    , propertySheet_(PropertySheetW) {
    // The sheet's own copy of the context carries the thread list and the font to the pages, so
    // both have to be set before CreatePages hands the copy on.
    context_.pageThreads = &threads_;
    tabFont_ =
        CreateFontW(kTabFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
    context_.sheetFont = tabFont_;
}

bool ControlPanelSheet::CreatePages(KlvPropPage*& view, KlvPropPage*& system, KlvPropPage*& diagnostics) {
    // Without a panel state the model code is 0, and the pages are those that ModelFamily and
    // PagesForFamily give for it.
    const int32_t model = context_.state != nullptr ? context_.state->modelCode.load() : 0;
    pageSet_ = PagesForFamily(ModelFamily(model), context_.retailMode);
    view = CreateViewPage(context_, pageSet_.viewClass);
    system = CreateSystemPage(context_, pageSet_);
    diagnostics = CreateDiagsPage(context_, pageSet_);
    // One missing page fails the launch. The pages that were made are already in pages_, because
    // the parameters refer to its slots, and the destructor deletes them.
    return view != nullptr && system != nullptr && diagnostics != nullptr;
}

bool ControlPanelSheet::Launch(HWND owner) {
    owner_ = owner;
    module_ = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    // These are references to the slots, so CreatePages stores the new pages directly in pages_,
    // where the loop below and later calls to Page find them.
    KlvPropPage*& view = pages_[KindIndex(SheetPage::kView)];
    KlvPropPage*& system = pages_[KindIndex(SheetPage::kSystem)];
    KlvPropPage*& diagnostics = pages_[KindIndex(SheetPage::kDiagnostics)];
    if (!CreatePages(view, system, diagnostics)) {
        trace("Couldn't launch property sheet.\n");
        return false;
    }
    // From now on the control panel's arrow and front-panel keys ask the view page.
    if (context_.setJogGate) context_.setJogGate(ViewJogGate(*view));
    for (int kind = 0; kind < kSheetPageKinds; ++kind) {
        const int index = pageSet_.indices[kind];
        // A negative index means that this model shows no tab for the kind. The page object exists
        // all the same, but it gets no record and later no tab button.
        if (index < 0) continue;
        // Records are placed by tab position and not by kind, because the property sheet shows
        // them in array order. With indices 0, -1 and 1, the third kind goes into records_[1] and
        // the array has no gap.
        PROPSHEETPAGEW_V3& record = records_[index];
        record = {};
        record.dwSize = sizeof record;
        record.dwFlags = kPageFlags;
        record.hInstance = module_;
        record.pszTemplate = MAKEINTRESOURCEW(pageSet_.templates[kind]);
        record.pfnDlgProc = PageDialogProcedure;
        record.lParam = reinterpret_cast<LPARAM>(pages_[kind]);
    }
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof header;  // the version-2 header (52 bytes at 32 bits)
    header.dwFlags = kSheetFlags;
    header.hwndParent = owner;
    header.hInstance = module_;
    header.pszIcon = MAKEINTRESOURCEW(kSheetIcon);
    header.nPages = static_cast<UINT>(pageSet_.pageCount);
    header.nStartPage = 0;
    // The property sheet reads the size of a record from its dwSize, so the cast from the
    // version-3 record type holds only while dwSize is set to that type's size.
    header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEW>(records_);
    header.pfnCallback = SheetCallback;
    const INT_PTR result = propertySheet_(&header);
    // For a modeless sheet a positive result is the window handle. Failure gives 0 or -1, and both
    // end up as a null window_.
    window_ = result > 0 ? reinterpret_cast<HWND>(result) : nullptr;
    open_ = window_ != nullptr && IsWindow(window_);
    if (!open_) {
        window_ = nullptr;
        trace("Couldn't launch property sheet.\n");
        return false;
    }
    OnCreated();
    return true;
}

int CALLBACK ControlPanelSheet::SheetCallback(HWND, UINT message, LPARAM lParam) {
    // The precreate call comes before the window exists and passes the dialog template in memory,
    // so a style written here takes effect at creation without any later change to the window.
    if (message == PSCB_PRECREATE && lParam != 0)
        SetTemplateStyle(reinterpret_cast<void*>(lParam), kSheetStyle);
    return 0;
}

void ControlPanelSheet::OnCreated() {
    SetWindowLongPtrW(window_, GWLP_HINSTANCE, reinterpret_cast<LONG_PTR>(module_));
    const HWND ok = GetDlgItem(window_, IDOK);
    // Hiding the button does not keep the Enter key from reaching it as the default button, so it
    // is disabled as well. Cancel is only hidden, and its command, which Escape also sends, is
    // handled in SubclassProc.
    EnableWindow(ok, FALSE);
    ShowWindow(ok, SW_HIDE);
    ShowWindow(GetDlgItem(window_, IDCANCEL), SW_HIDE);
    // The subclass has to be in place before the tab buttons are made: they are owner-drawn, and
    // their WM_DRAWITEM messages come to this window.
    SetWindowSubclass(window_, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    const HWND tabs = reinterpret_cast<HWND>(SendMessageW(window_, PSM_GETTABCONTROL, 0, 0));
    SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetDarkBrush()));
    if (tabs != nullptr) {
        SetClassLongPtrW(tabs, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetDarkBrush()));
        ShowWindow(tabs, SW_HIDE);
    }
    CreateTabButtons();
    LayoutTabButtons();
    ShowWindow(window_, SW_SHOW);
    strip_.SetWindow(window_, module_);
    LayoutStatusStrip();
    // Page is not checked for null here because Launch gets this far only after CreatePages has
    // delivered all three pages.
    KlvPropPage* view = Page(SheetPage::kView);
    RefreshViewMachineStatus(*view);
    UpdateViewControls(*view);
}

void ControlPanelSheet::CreateTabButtons() {
    for (int kind = 0; kind < kSheetPageKinds; ++kind) {
        if (pageSet_.indices[kind] < 0 || pages_[kind] == nullptr) continue;
        // The 1 by 1 size is a placeholder. LayoutTabButtons sets the real size once the buttons
        // have their bitmaps and captions.
        pages_[kind]->TabButton().Create(kTabButtonStyle, 0, 0, 1, 1, window_,
                                         TabIdOf(static_cast<SheetPage>(kind)), module_);
        pages_[kind]->TabButton().SetFont(tabFont_);
    }
}

// Places the tab buttons side by side along the top edge of the sheet, each as wide as its bitmaps
// and caption need. The three setup calls come first because the widths are measured from the
// result. System and diagnostics pages must really be FamilyPage objects, since the casts are
// unchecked.
void ControlPanelSheet::LayoutTabButtons() {
    KlvPropPage* view = Page(SheetPage::kView);
    KlvPropPage* system = Page(SheetPage::kSystem);
    KlvPropPage* diagnostics = Page(SheetPage::kDiagnostics);
    if (view == nullptr || system == nullptr || diagnostics == nullptr) return;
    SetupViewTabButton(*view);
    static_cast<FamilyPage*>(system)->SetupTabButton();
    static_cast<FamilyPage*>(diagnostics)->SetupTabButton();
    RECT viewRect = {};
    if (view->GetHandle() != nullptr) {
        view->GetWindowRect(&viewRect);
        // Turns the two corners from screen into sheet coordinates. If the view page has no window
        // yet, the rectangle stays zero and the row starts at 12.
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&viewRect), 2);
    }
    // With the view page's left edge at 4 the first button starts at 16. If it is 80 wide and the
    // second 90, the second starts at 96 and the third at 186.
    int x = viewRect.left + kTabRowLeft;
    RECT row = {};
    bool first = true;
    for (int kind = 0; kind < kSheetPageKinds; ++kind) {
        if (pageSet_.indices[kind] < 0) continue;
        StretchButton& tab = pages_[kind]->TabButton();
        if (tab.GetHandle() == nullptr) continue;
        SetClassLongPtrW(tab.GetHandle(), GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetDarkBrush()));
        const int width = tab.PartsWidth() + tab.CaptionWidth();
        const int height = tab.BitmapHeight(IDB_TAB_LEFT);
        MoveWindow(tab.GetHandle(), x, 0, width, height, TRUE);
        RECT r = {};
        tab.GetWindowRect(&r);
        // The row begins as the first button's rectangle and is stretched to the right edge of
        // each following one. Every page is then told the whole row, including a page that has no
        // tab itself.
        if (first) row = r;
        row.right = r.right;
        first = false;
        x += width;
    }
    for (KlvPropPage* page : pages_)
        if (page != nullptr) page->SetTabRect(row);
}

void ControlPanelSheet::LayoutStatusStrip() {
    KlvPropPage* view = Page(SheetPage::kView);
    if (view == nullptr || view->GetHandle() == nullptr) return;
    RECT r = {};
    view->GetWindowRect(&r);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    // For a view page from 0 to 400 with its bottom at 300, the middle is 200 and the text ends at
    // 215. The lights then take 10 to 60 and the text 65 to 215, both from 300 down to 340.
    const int mid = r.left + (r.right - r.left) / 2 + kTextRightPastMiddle;
    const RECT lights = {r.left + kLightsLeft, r.bottom, r.left + kLightsRight, r.bottom + kStripHeight};
    const RECT text = {r.left + kTextLeft, r.bottom, mid, r.bottom + kStripHeight};
    strip_.Layout(lights, text);
}

// Draws one tab and also switches pages, since the pressed state in a draw request is what selects
// a tab. Returns true only when the button's hover state has changed, which tells SubclassProc to
// repaint the other tabs.
bool ControlPanelSheet::DrawTab(int kind, const DRAWITEMSTRUCT* item) {
    KlvPropPage* page = pages_[kind];
    const int index = pageSet_.indices[kind];
    if (page == nullptr || index < 0) return false;
    const bool current = page->GetHandle() != nullptr && page->IsCurrentPage(window_);
    bool changed = false;
    if ((item->itemState & ODS_SELECTED) != 0 && !current) {
        SelectPage(index);
    } else {
        changed = page->TabButton().HoverChanged();
    }
    // Whether the page is current is asked again, because SelectPage may just have changed it. The
    // earlier answer would draw the newly chosen tab as unselected.
    page->TabButton().DrawItem(item, page->GetHandle() != nullptr && page->IsCurrentPage(window_));
    return changed;
}

LRESULT CALLBACK ControlPanelSheet::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                 UINT_PTR, DWORD_PTR referenceData) {
    auto* sheet = reinterpret_cast<ControlPanelSheet*>(referenceData);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        const RECT update = paint.rcPaint;
        // EndPaint marks the area as valid before the strip draws, so the strip gets only the
        // saved rectangle and not this paint's device context. The message stops here, and the
        // sheet's own painting does not run.
        EndPaint(window, &paint);
        sheet->strip_.Paint(update);
        return 0;
    }
    case WM_DRAWITEM: {
        const int id = static_cast<int>(wParam);
        // The tab ids have to be consecutive and in the order of the page kinds, because
        // subtracting the first id gives the index into pages_.
        if (id >= kViewTabId && id <= kDiagsTabId) {
            const int kind = id - kViewTabId;
            if (sheet->DrawTab(kind, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
                for (int other = 0; other < kSheetPageKinds; ++other) {
                    KlvPropPage* page = sheet->pages_[other];
                    if (other != kind && page != nullptr && page->TabButton().GetHandle() != nullptr)
                        page->TabButton().Invalidate(nullptr, FALSE);
                }
            }
        }
        break;
    }
    case WM_COMMAND:
        // While the printer settings are open, a cancel closes them and is swallowed, so the sheet
        // itself stays. Otherwise the command goes on to the property sheet.
        if (LOWORD(wParam) == IDCANCEL) {
            KlvPropPage* view = sheet->Page(SheetPage::kView);
            if (view != nullptr && ViewPrinterSettingsOpen(*view)) {
                // Only the printer settings library's sheet closes.
                ClosePrinterSettingsSheet();
                return 0;
            }
        }
        break;
    case WM_TIMER:
        if (wParam == kTransmitLightTimer || wParam == kReceiveLightTimer) {
            sheet->strip_.OnLightTimer(wParam);
            return 0;
        }
        break;
    case kMsgRefreshViewControls: {
        KlvPropPage* view = sheet->Page(SheetPage::kView);
        if (view != nullptr) {
            UpdateViewControls(*view);
            // The run time is updated only for the last request of a refresh run; the periodic
            // ones update just the enabling.
            if (wParam == kRefreshWithRunTime) UpdateViewRunTime(*view);
        }
        return 0;
    }
    case WM_CTLCOLORDLG: return reinterpret_cast<LRESULT>(GetDarkBrush());
    // This arrives however the window came to its end, also when its owner was destroyed, so open_
    // is cleared here and not only in Close. window_ keeps the old handle, which is why later code
    // tests it with IsWindow.
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, SubclassProc, kSubclassId);
        sheet->open_ = false;
        return DefSubclassProc(window, message, wParam, lParam);
    default: break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// True means that the property sheet has handled the message, and the caller must then neither
// translate nor dispatch it.
bool ControlPanelSheet::IsDialogMessage(MSG* message) const {
    if (!open_) return false;
    return SendMessageW(window_, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(message)) != 0;
}

bool ControlPanelSheet::HasCurrentPage() const {
    return open_ && SendMessageW(window_, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
}

int ControlPanelSheet::CurrentPageIndex() const {
    if (!open_) return -1;
    const LRESULT page = SendMessageW(window_, PSM_GETCURRENTPAGEHWND, 0, 0);
    return static_cast<int>(SendMessageW(window_, PSM_HWNDTOINDEX, static_cast<WPARAM>(page), 0));
}

void ControlPanelSheet::SelectPage(int index) const {
    if (open_) SendMessageW(window_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void ControlPanelSheet::Close() {
    // A sheet that was never created or is already gone is left alone. The pages outlive Close and
    // are deleted by the destructor.
    if (!open_ && (window_ == nullptr || !IsWindow(window_))) return;
    ClosePrinterSettingsSheet();
    if (IsWindow(window_)) DestroyWindow(window_);
    open_ = false;
}

bool ControlPanelSheet::ViewIsCurrent() const {
    KlvPropPage* view = Page(SheetPage::kView);
    return open_ && view != nullptr && view->GetHandle() != nullptr && view->IsCurrentPage(window_);
}

int ControlPanelSheet::DrawJobProgress(int64_t position) {
    // Progress is drawn only while the view page is the one in front; otherwise the result is 0.
    // SetEstimateProgress differs in that it passes its value on whichever tab is shown.
    if (!ViewIsCurrent()) return 0;
    return DrawViewProgress(*Page(SheetPage::kView), position, context_.displayPowerTable);
}

void ControlPanelSheet::SetEstimateProgress(int32_t perMille) {
    KlvPropPage* view = Page(SheetPage::kView);
    if (open_ && view != nullptr) SetViewEstimate(*view, perMille);
}

void ControlPanelSheet::RefreshJobList() {
    if (ViewIsCurrent()) FillViewJobList(*Page(SheetPage::kView));
}

void ControlPanelSheet::RefreshViewPage() {
    if (ViewIsCurrent()) RefreshViewJob(*Page(SheetPage::kView));
}

void ControlPanelSheet::LeaveFocusView() {
    KlvPropPage* view = Page(SheetPage::kView);
    if (view != nullptr && ViewInFocusMode(*view)) LeaveViewFocusMode(*view);
}

void ControlPanelSheet::RedrawPreview() {
    KlvPropPage* view = Page(SheetPage::kView);
    if (view == nullptr) return;
    // The preview counts as running only with a queue that is processing; without a queue it is
    // drawn as idle.
    const bool running = context_.queue != nullptr && context_.queue->GetMode() == kQueueProcessing;
    RedrawViewPreview(*view, running, context_.displayPowerTable);
    UpdateViewControls(*view);
}

void ControlPanelSheet::RefreshMachineStatus() {
    KlvPropPage* view = Page(SheetPage::kView);
    if (open_ && view != nullptr) RefreshViewMachineStatus(*view);
    if (open_) RefreshDiagsPage(Page(SheetPage::kDiagnostics));
}

bool ControlPanelSheet::TeachAutofocusHeight() {
    KlvPropPage* system = Page(SheetPage::kSystem);
    if (!open_ || system == nullptr) return false;
    // The teach's dialog and its signals go through the page's window.
    if (system->GetHandle() == nullptr) SelectPage(static_cast<int>(SheetPage::kSystem));
    // The qualifier is needed because the member function of the same name hides the free one
    // inside this class.
    return klv::TeachAutofocusHeight(system);
}

void ControlPanelSheet::UpdatePauseButton() {
    KlvPropPage* view = Page(SheetPage::kView);
    if (open_ && view != nullptr) UpdateViewPauseButton(*view);
}

bool ControlPanelSheet::ViewStartEnabled() {
    KlvPropPage* view = Page(SheetPage::kView);
    // With no open sheet or no view page the answer is yes, so a missing page never holds back a
    // start. ViewPauseEnabled follows the same rule.
    return !open_ || view == nullptr || ViewStartOrPauseEnabled(*view, true);
}

bool ControlPanelSheet::ViewPauseEnabled() {
    KlvPropPage* view = Page(SheetPage::kView);
    return !open_ || view == nullptr || ViewStartOrPauseEnabled(*view, false);
}

// What the progress refresh thread reads: its own copies, so that nothing
// of the sheet is reached once teardown has begun (a thread left to the
// process exit keeps its view page and the closing flag).
struct ProgressRefreshRun {
    std::shared_ptr<std::atomic<bool>> closing;
    // Not owned, and read until the thread ends, so the panel state has to outlive the refresh
    // thread.
    const PanelState* state;
    HWND sheet;
};

// Starts the thread that keeps the view page's controls up to date during homing and engraving.
// Nothing happens without a view page or a panel state, and if memory or the thread is lacking,
// the work goes on without the refresh.
void ControlPanelSheet::StartProgressRefresh() {
    KlvPropPage* view = Page(SheetPage::kView);
    if (view == nullptr || context_.state == nullptr) return;
    InvalidateViewPreview(*view);
    auto* run = new (std::nothrow) ProgressRefreshRun{threads_.ClosingFlag(), context_.state, window_};
    if (run == nullptr) return;
    // Teardown waits for the thread as for every page thread.
    if (!threads_.Start(view, ProgressRefreshThread, run)) {
        delete run;
        trace("ControlPanelSheet::StartProgressRefresh:  no refresh thread.\n");
    }
}

DWORD WINAPI ControlPanelSheet::ProgressRefreshThread(void* argument) {
    const std::unique_ptr<ProgressRefreshRun> run(static_cast<ProgressRefreshRun*>(argument));
    const PanelState& state = *run->state;
    const std::atomic<bool>& closing = *run->closing;
    const auto refreshing = [&] {
        const int32_t machine = state.machineState.load();
        return state.machineThreadRunning.load() && (machine == kStateHoming || machine == kStateEngraving) &&
               !closing.load();
    };
    while (refreshing()) {
        // Posting does not wait for the sheet's thread. A sent message could lock both threads,
        // since teardown waits on that thread for this one to end.
        PostMessageW(run->sheet, kMsgRefreshViewControls, 0, 0);
        Sleep(kProgressRefreshMs);
    }
    // The loop also ends when the machine leaves homing and engraving with its thread still
    // running. In that case alone one last request brings the run time up to date; after the
    // machine thread's end or during teardown nothing more is posted.
    if (state.machineThreadRunning.load() && !closing.load())
        PostMessageW(run->sheet, kMsgRefreshViewControls, kRefreshWithRunTime, 0);
    return 0;
}

// Empties the message queue once and returns without waiting for new messages. A pump supplied in
// the context replaces the built-in loop completely.
void ControlPanelSheet::Pump() {
    if (context_.pump) {
        context_.pump();
        return;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that waits for it
            return;
        }
        if (!IsDialogMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

ControlPanelSheet::~ControlPanelSheet() {
    // The control panel forgets the view page before anything of it goes.
    if (context_.setJogGate) context_.setJogGate(nullptr);
    // Closing is announced before the wait in EndAll, so that a thread such as the progress
    // refresh can see the flag and leave its loop.
    threads_.BeginClosing();
    // The threads' dialogs close first, while the pages they enable or show
    // when their dialog ends still have their windows.
    if (Page(SheetPage::kView) != nullptr) ClosePrinterSettingsSheet();
    // Messages go on being handled during the wait, because page threads may depend on windows
    // that belong to this thread. A false result means that a thread did not end within the limit.
    if (!threads_.EndAll(kPageThreadEndMs, [this] { Pump(); }))
        trace("ControlPanelSheet:  a page thread goes on; its page is left to the process exit.\n");
    if (open_ || (window_ != nullptr && IsWindow(window_))) {
        // The window goes before the pages, since its messages still reach them through
        // SubclassProc.
        if (IsWindow(window_)) DestroyWindow(window_);
        open_ = false;
    }
    DeletePages();
    threads_.AbandonLive();
    if (tabFont_ != nullptr) DeleteObject(tabFont_);
}

void ControlPanelSheet::DeletePages() {
    for (SheetPage kind : {SheetPage::kDiagnostics, SheetPage::kSystem, SheetPage::kView}) {
        KlvPropPage*& page = pages_[KindIndex(kind)];
        // A page that a live thread can still reach is neither deleted nor removed from its slot.
        // This check needs the live threads still in threads_, so AbandonLive comes only after
        // DeletePages.
        if (page == nullptr || threads_.Reaches(page)) continue;
        // The hook runs before the delete, so the page it receives is still intact.
        if (pageDeleted_) pageDeleted_(page);
        delete page;
        page = nullptr;
    }
}

}  // namespace klv
