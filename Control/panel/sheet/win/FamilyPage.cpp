/*
 * Adds tab button bitmaps and a Close button to what KlvPropPage provides. OnInitDialog prepares
 * the button, but it is placed only when the page becomes active with a changed window rectangle,
 * because Layout runs from OnNotify. A click on it becomes a press of the sheet's own Cancel.
 */
#include "Control/panel/sheet/win/FamilyPage.h"

#include <prsht.h>

#include "Control/panel/sheet/win/SheetIds.h"
#include "common/framework/skin/SkinIds.h"

namespace klv {
namespace {

constexpr int kCloseButtonId = IDCANCEL;     // 2, the pages' Close button
constexpr uint32_t kCloseCaptionId = 2007;   // "Close"
constexpr int kCloseButtonsAboveBottom = 2;  // its top stands two button heights above the page's bottom

}  // namespace

FamilyPage::FamilyPage(FamilyPageKind kind, int templateId, int darkBandHeight, uint32_t titleId,
                       uint32_t tabCaptionId, void* pageData)
    : KlvPropPage(templateId, darkBandHeight, pageData)
    , kind_(kind)
    , titleId_(titleId)
    , tabCaptionId_(tabCaptionId) {}

void FamilyPage::SetupTabButton() {
    StretchButton& tab = TabButton();
    tab.SetNormalParts(IDB_TAB_LEFT, IDB_TAB_RIGHT, IDB_TAB_MIDDLE, 0);
    tab.SetDisabledParts(IDB_TAB_LEFT, IDB_TAB_RIGHT, IDB_TAB_MIDDLE, 0);
    tab.SetPressedParts(IDB_TAB_PRESSED_LEFT, IDB_TAB_PRESSED_RIGHT, IDB_TAB_PRESSED_MIDDLE, 0);
    tab.SetHoverParts(IDB_TAB_HOVER_LEFT, IDB_TAB_HOVER_RIGHT, IDB_TAB_HOVER_MIDDLE, 0);
    tab.SetCaption(tabCaptionId_, nullptr);
}

INT_PTR FamilyPage::OnInitDialog(WPARAM, LPARAM) {
    AttachControls(titleId_);
    closeButton_.Attach(GetHandle(), kCloseButtonId);
    closeButton_.SetBitmaps(
        {IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    closeButton_.SetCaption(kCloseCaptionId, nullptr);
    // Comes after the bitmaps are set, as the size is taken from them; Layout later reads the
    // cached width and height.
    closeButton_.SizeToBitmap();
    return 1;
}

INT_PTR FamilyPage::OnCommand(WPARAM wParam, LPARAM) {
    // The press is posted, so this handler returns before the sheet acts on it.
    if (LOWORD(wParam) != kCloseButtonId || HIWORD(wParam) != BN_CLICKED) return 0;
    // The sheet closes as if its own Cancel was pressed.
    ::PostMessageW(::GetParent(GetHandle()), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return 1;
}

INT_PTR FamilyPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId == kCloseButtonId) {
        closeButton_.DrawItem(item, false);
        return 1;
    }
    return KlvPropPage::OnDrawItem(controlId, item);
}

INT_PTR FamilyPage::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == PSN_SETACTIVE && WindowRectChanged()) Layout();
    if (header != nullptr && header->code == PSN_KILLACTIVE) TabButton().Invalidate(nullptr, FALSE);
    ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 0);
    // Nonzero marks the notification as handled, so the sheet reads DWLP_MSGRESULT; the 0 there
    // accepts activation and lets the page be left.
    return 1;
}

void FamilyPage::Layout() {
    KlvPropPage::Layout(GetHandle(), nullptr);
    RECT client = {};
    GetClientRect(&client);
    const int width = closeButton_.CachedWidth();
    const int height = closeButton_.CachedHeight();
    // With a client area of 300 by 400 and a button of 80 by 24, x is (300 - 80) / 2 = 110 and y
    // is 400 - 2 * 24 = 352, leaving one button height free below.
    closeButton_.MoveTo((client.right - width) / 2, client.bottom - kCloseButtonsAboveBottom * height);
    SaveWindowRect();
}

}  // namespace klv
