#pragma once
// The control panel's property sheet: one modeless, frameless sheet with up
// to three pages (main view, system, diagnostics) built for the connected
// engraver's model family, a row of owner-drawn tab buttons along its top
// edge in place of the system's tab control, and the status strip under the
// view page. The control panel owns it, routes dialog messages to it from
// its pump, calls its refresh operations as jobs and the machine change,
// and deletes it once its window has no current page (the operator closed
// it) or the control panel closes.
//
// Teardown keeps every page a thread can reach: it stops the progress
// refresh, closes the pages' threaded dialogs and waits for their threads
// while it keeps pumping messages; a page whose thread has not ended in time
// is left to the process exit rather than deleted under it.
#include <windows.h>
#include <prsht.h>

#include <cstdint>
#include <functional>

#include "Control/panel/sheet/PageFamilies.h"
#include "Control/panel/sheet/win/PageThreads.h"
#include "Control/panel/sheet/win/SheetContext.h"
#include "Control/panel/sheet/win/StatusStrip.h"

namespace klv {

class KlvPropPage;

// How long teardown waits for the page threads to end, ms.
inline constexpr DWORD kPageThreadEndMs = 5000;
// The progress refresh's period while a job runs or the head homes, ms.
inline constexpr DWORD kProgressRefreshMs = 100;

class ControlPanelSheet {
public:
    using PropertySheetCall = INT_PTR(WINAPI*)(LPCPROPSHEETHEADERW);

    explicit ControlPanelSheet(const SheetContext& context, StripClock clock = nullptr);
    ~ControlPanelSheet();
    ControlPanelSheet(const ControlPanelSheet&) = delete;
    ControlPanelSheet& operator=(const ControlPanelSheet&) = delete;

    // Builds the pages and the sheet; false (the sheet stays closed, the
    // debugger is told) when either fails.
    bool Launch(HWND owner);
    // The family's three page objects (the system page also when the sheet
    // leaves it out); false when any could not be allocated.
    bool CreatePages(KlvPropPage*& view, KlvPropPage*& system, KlvPropPage*& diagnostics);

    bool IsOpen() const { return open_; }
    HWND Window() const { return window_; }
    // The sheet's answer to PSM_ISDIALOGMESSAGE; false while closed.
    bool IsDialogMessage(MSG* message) const;
    // False once the operator closed the sheet (no current page any more).
    bool HasCurrentPage() const;
    int CurrentPageIndex() const;
    void SelectPage(int index) const;
    // Destroys the sheet window (the printer settings library's sheet first).
    void Close();

    // The refresh operations the control panel calls.
    // The running job's part read up to `position` drawn into the view
    // page's preview, shaded by the display power table; 1 when drawn.
    int DrawJobProgress(int64_t position);
    // Estimate View's bar and time (per mille of the estimate's data read).
    void SetEstimateProgress(int32_t perMille);
    void RefreshJobList();
    void RefreshViewPage();
    void LeaveFocusView();
    void RedrawPreview();
    void StartProgressRefresh();
    // After a status hand-shake: the view page's machine status and pause
    // button; the system and diagnostics pages refresh themselves when built.
    void RefreshMachineStatus();
    // The system page's autofocus height teach, the page brought up first
    // when its window was not made yet; false when it did not start.
    bool TeachAutofocusHeight();
    void UpdatePauseButton();
    // The view page's start or pause button enabled, its enabling brought up
    // to date first; true while the sheet is closed.
    bool ViewStartEnabled();
    bool ViewPauseEnabled();

    StatusStrip& Strip() { return strip_; }
    const SheetPageSet& PageSet() const { return pageSet_; }
    KlvPropPage* Page(SheetPage page) const { return pages_[static_cast<int>(page)]; }
    PageThreads& Threads() { return threads_; }

    // Test seams: the PropertySheetW call, a note of every page teardown
    // deletes (just before it is deleted) and the debugger output.
    void UsePropertySheetCall(PropertySheetCall call) { propertySheet_ = call; }
    void OnPageDeleted(std::function<void(KlvPropPage*)> note) { pageDeleted_ = std::move(note); }
    static void UseTrace(void (*trace)(const char*));

private:
    static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR referenceData);
    static DWORD WINAPI ProgressRefreshThread(void* run);
    void OnCreated();
    void CreateTabButtons();
    void LayoutTabButtons();
    void LayoutStatusStrip();
    // Draws a tab button; true when the other tabs need redrawing (hover moved).
    bool DrawTab(int pageKind, const DRAWITEMSTRUCT* item);
    bool ViewIsCurrent() const;
    void Pump();
    void DeletePages();

    SheetContext context_;
    HWND owner_ = nullptr;
    HWND window_ = nullptr;
    HINSTANCE module_ = nullptr;
    bool open_ = false;
    HFONT tabFont_ = nullptr;
    StatusStrip strip_;
    SheetPageSet pageSet_;
    KlvPropPage* pages_[kSheetPageKinds] = {};
    PROPSHEETPAGEW_V3 records_[kSheetPageKinds] = {};
    PageThreads threads_;
    PropertySheetCall propertySheet_;
    std::function<void(KlvPropPage*)> pageDeleted_;
};

}  // namespace klv
