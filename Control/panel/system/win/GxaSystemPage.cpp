/*
 * Offers the dialog's messages to the automation rows and the option boxes first and hands
 * whatever they do not claim to SystemPage. Apply and UpdateControls differ: they serve the added
 * parts and then run the base version as well. Both leave the added parts alone until OnInitDialog
 * has finished.
 */
#include "Control/panel/system/win/GxaSystemPage.h"

#include <commctrl.h>

#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

constexpr UINT kGxaAutomationMessage = WM_APP + 17;

}  // namespace

INT_PTR GxaSystemPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    options_.Init(GetHandle(), Context());
    automation_.Init(GetHandle(), Context());
    const INT_PTR result = SystemPage::OnInitDialog(wParam, lParam);
    // Set only after the base initialisation, so an Apply or UpdateControls running during it
    // skips the rows and boxes.
    gxaInitialised_ = true;
    return result;
}

INT_PTR GxaSystemPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The rows see every notification code and are told whether the page is busy; the option boxes
    // are asked about clicks only.
    if (automation_.OnCommand(id, code, Busy())) return 1;
    if (code == BN_CLICKED && options_.OnClicked(id)) return 1;
    return SystemPage::OnCommand(wParam, lParam);
}

INT_PTR GxaSystemPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == UDN_DELTAPOS) {
        const int id = static_cast<int>(header->idFrom);
        // A step of 1 counts as up and a step of -1 as down.
        const bool up = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta > 0;
        if (automation_.OnSpin(id, up)) {
            ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 1);  // the control keeps its position
            return 1;
        }
    }
    return SystemPage::OnNotify(wParam, lParam);
}

INT_PTR GxaSystemPage::OnTimer(WPARAM wParam, LPARAM lParam) {
    if (wParam != kAutomationPushTimer) return SystemPage::OnTimer(wParam, lParam);
    SendPanel(kGxaAutomationMessage, 0);
    return 1;
}

void GxaSystemPage::Apply() {
    // When the page is not ready the rows are not saved, yet the base Apply still runs.
    if (gxaInitialised_ && Ready()) automation_.Save();
    SystemPage::Apply();
}

void GxaSystemPage::UpdateControls() {
    if (gxaInitialised_ && Context().state != nullptr) {
        // Read once, so that the boxes and the rows work from the same flags in one pass.
        const uint16_t presence = Context().state->status.presenceFlags;
        options_.Update(kFamilyGxa, presence);
        automation_.Update(presence);
    }
    SystemPage::UpdateControls();
}

INT_PTR GxaSystemPage::OnCtlColorEdit(HDC dc, HWND window) {
    // A zero result means the rows have no colour for this window, and the base page then chooses
    // it.
    if (const INT_PTR brush = automation_.Colour(dc, window)) return brush;
    return SystemPage::OnCtlColorEdit(dc, window);
}

INT_PTR GxaSystemPage::OnCtlColorListBox(HDC dc, HWND window) {
    if (const INT_PTR brush = automation_.Colour(dc, window)) return brush;
    return SystemPage::OnCtlColorListBox(dc, window);
}

INT_PTR GxaSystemPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (automation_.DrawItem(controlId, item)) return 1;
    return SystemPage::OnDrawItem(controlId, item);
}

}  // namespace klv
