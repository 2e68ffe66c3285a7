// The sheet's view page operations, each carried out by the main view page
// (ViewPage) that CreateViewPage made.
#include "Control/panel/sheet/win/ViewPageSlot.h"

#include <windows.h>

#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"

namespace klv {
namespace {

// The sheet is found by this window title, so it must match the caption the sheet is opened with.
constexpr wchar_t kPrinterSettingsSheetTitle[] = L"KLVGUI PROPSHEET";
// The model families the view page classes stand for (a family's engraver
// gets its class's extra controls).
constexpr int32_t kBaseFamily = 0, kBrxFamily = 1, kTbrFamily = 2, kGxaFamily = 5;

int32_t FamilyOf(ViewPageClass pageClass) {
    switch (pageClass) {
    case ViewPageClass::kBrx: return kBrxFamily;
    case ViewPageClass::kTbr: return kTbrFamily;
    case ViewPageClass::kGxa: return kGxaFamily;
    case ViewPageClass::kBase: break;
    }
    // The base class, and a value outside the enum, end up here.
    return kBaseFamily;
}

// Every page CreateViewPage makes is a ViewPage.
ViewPage& View(KlvPropPage& page) { return static_cast<ViewPage&>(page); }

}  // namespace

// Checks just the jog control and the machine view; the other references are passed on as they
// are, null or not. release() gives up ownership, so the caller has to delete the page.
KlvPropPage* CreateViewPage(const SheetContext& context, ViewPageClass pageClass) {
    if (context.jog == nullptr || context.viewMachine == nullptr) return nullptr;
    const ViewPageRefs refs{context.jog, context.viewMachine, context.queue, context.sheetFont,
                            context.displayProcessor};
    return MakeViewPage(FamilyOf(pageClass), refs).release();
}

// The gate is the page object itself, so the pointer dies with the page and must be withdrawn
// before the page is deleted.
const JogGate* ViewJogGate(KlvPropPage& page) { return &View(page); }

void SetupViewTabButton(KlvPropPage& page) { View(page).SetupTabButton(); }

void RefreshViewMachineStatus(KlvPropPage& page) {
    // The page object exists before its window does; until then there are no controls to update,
    // so the call is dropped. The other operations that test GetHandle follow the same rule.
    if (page.GetHandle() != nullptr) View(page).RefreshMachineStatus();
}

void UpdateViewControls(KlvPropPage& page) {
    if (page.GetHandle() != nullptr) View(page).UpdateControls();
}

bool ViewStartOrPauseEnabled(KlvPropPage& page, bool start) {
    if (page.GetHandle() == nullptr) return true;
    // The answer is read from the button's window, so the enabling has to be recalculated first or
    // a stale state would be returned.
    View(page).UpdateControls();
    return IsWindowEnabled(View(page).Control(start ? IDC_VIEW_START : IDC_VIEW_PAUSE)) != FALSE;
}

void UpdateViewPauseButton(KlvPropPage& page) {
    if (page.GetHandle() != nullptr) View(page).UpdatePauseButton();
}

void UpdateViewRunTime(KlvPropPage& page) {
    if (page.GetHandle() != nullptr) View(page).UpdateRunTime();
}

void FillViewJobList(KlvPropPage& page) {
    if (page.GetHandle() != nullptr) View(page).FillJobList();
}

void RefreshViewJob(KlvPropPage& page) {
    if (page.GetHandle() != nullptr) View(page).RefreshJob();
}

bool ViewInFocusMode(KlvPropPage& page) {
    ViewPage& view = View(page);
    ViewMode* focus = view.Mode(kViewFocus);
    // Without the null test, a page lacking a focus mode and with no current mode would count as
    // being in focus mode.
    return focus != nullptr && view.CurrentMode() == focus;
}

void LeaveViewFocusMode(KlvPropPage& page) {
    ViewPage& view = View(page);
    // Switches to the basic mode from whatever mode is current; a caller that means to leave just
    // the focus mode asks ViewInFocusMode first.
    if (page.GetHandle() != nullptr) view.SetViewMode(view.Mode(kViewBasic));
}

int DrawViewProgress(KlvPropPage& page, int64_t position, const uint32_t* powerTable) {
    if (page.GetHandle() == nullptr || powerTable == nullptr) return 0;
    // The cast turns the bare pointer into a reference to a whole table, so powerTable must point
    // to kRasterLevels values; a shorter table would be read past its end.
    View(page).Preview().DrawProgress(position,
                                      *reinterpret_cast<const uint32_t(*)[kRasterLevels]>(powerTable));
    return 1;
}

void RedrawViewPreview(KlvPropPage& page, bool running, const uint32_t* powerTable) {
    if (page.GetHandle() == nullptr) return;
    if (running) {
        // The next paint draws the running job from its page start, and the
        // page's thumbnail (of the whole page) is not shown for it.
        PreviewControl& preview = View(page).Preview();
        // Rewinding comes before the draw to position 0, so that the reader starts at the page's
        // beginning. With no power table the draw is skipped, but the thumbnail is still discarded
        // and the preview invalidated.
        preview.RewindTokens();
        DrawViewProgress(page, 0, powerTable);
        preview.DiscardThumbnail();
    }
    InvalidateViewPreview(page);
}

void SetViewEstimate(KlvPropPage& page, int32_t perMille) {
    if (page.GetHandle() != nullptr) View(page).EstimateView().SetEstimate(perMille);
}

void InvalidateViewPreview(KlvPropPage& page) {
    const HWND preview = View(page).Control(IDC_VIEW_PREVIEW);
    // FALSE keeps the old picture until the paint covers it, which avoids a flash of background.
    if (preview != nullptr) InvalidateRect(preview, nullptr, FALSE);
}

// Searches the top-level windows by title, so the page passed in plays no part in the answer.
bool ViewPrinterSettingsOpen(KlvPropPage&) {
    return FindWindowW(nullptr, kPrinterSettingsSheetTitle) != nullptr;
}

void ClosePrinterSettingsSheet() {
    const HWND sheet = FindWindowW(nullptr, kPrinterSettingsSheetTitle);
    if (sheet == nullptr) return;
    // Imitates a click on the Cancel button: the id with a zero notification code, and the
    // button's handle as the parameter. SendMessageW returns after the sheet has handled it.
    SendMessageW(sheet, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(sheet, IDCANCEL)));
    SendMessageW(sheet, WM_MOUSEMOVE, 0, 0);
}

}  // namespace klv
