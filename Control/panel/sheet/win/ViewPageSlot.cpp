// The view page as the page base on the view template, until the main view
// page joins the build: then CreateViewPage builds the family's view page
// class and each operation below calls the view page's own.
#include "Control/panel/sheet/win/ViewPageSlot.h"

#include <windows.h>

#include <new>

#include "Control/panel/sheet/win/FamilyPage.h"

namespace klv {
namespace {

constexpr int kViewDarkBandHeight = 83;     // the view page's dark top band, pixels
constexpr uint32_t kViewTitleId = 2005;     // "Control Panel"
constexpr uint32_t kViewTabCaption = 2002;  // "Viewer"
constexpr wchar_t kPrinterSettingsSheetTitle[] = L"KLVGUI PROPSHEET";

}  // namespace

KlvPropPage* CreateViewPage(const SheetContext&, ViewPageClass pageClass) {
    return new (std::nothrow) FamilyPage({SheetPage::kView, static_cast<int>(pageClass)}, kViewPageTemplate,
                                         kViewDarkBandHeight, kViewTitleId, kViewTabCaption, nullptr);
}

void SetupViewTabButton(KlvPropPage& page) { static_cast<FamilyPage&>(page).SetupTabButton(); }

void RefreshViewMachineStatus(KlvPropPage&) {}
void UpdateViewControls(KlvPropPage&) {}
void UpdateViewPauseButton(KlvPropPage&) {}
void UpdateViewRunTime(KlvPropPage&) {}
void FillViewJobList(KlvPropPage&) {}
void RefreshViewJob(KlvPropPage&) {}
bool ViewInFocusMode(KlvPropPage&) { return false; }
void LeaveViewFocusMode(KlvPropPage&) {}
int DrawViewProgress(KlvPropPage&, int64_t, const void*) { return 0; }
void RedrawViewPreview(KlvPropPage&, bool) {}
void InvalidateViewPreview(KlvPropPage&) {}
bool ViewPrinterSettingsOpen(KlvPropPage&) {
    return FindWindowW(nullptr, kPrinterSettingsSheetTitle) != nullptr;
}

void ClosePrinterSettingsSheet() {
    const HWND sheet = FindWindowW(nullptr, kPrinterSettingsSheetTitle);
    if (sheet == nullptr) return;
    SendMessageW(sheet, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(sheet, IDCANCEL)));
    SendMessageW(sheet, WM_MOUSEMOVE, 0, 0);
}

}  // namespace klv
