/*
 * Adds the ZRV sections to the base system page: manual focus, machine options, automation port
 * and the two-point autofocus calibration button. Each section is a helper object that is given
 * the dialog window and the context once, and is then offered commands, spins, colours and
 * drawing. A helper's true or non-null answer ends the handling, and what none of them claims goes
 * on to the base page. Apply and UpdateControls touch the sections only after initialisation has
 * finished, then run the base page's version.
 */
#include "Control/panel/system/win/ZrvSystemPage.h"

#include <commctrl.h>

#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/system/SystemRules.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

constexpr UINT kZrvPushMessage = WM_APP + 9, kZrvAutomationMessage = WM_APP + 17;
// The wParam of the push message tells the control panel which value to push.
constexpr WPARAM kZrvPushManualFocus = 2;
constexpr uint32_t kZrvCalibrateCaption = 2259, kZrvAutofocusGroupText = 2314;

}  // namespace

INT_PTR ZrvSystemPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    focus_.Init(GetHandle(), Context());
    options_.Init(GetHandle(), Context());
    automation_.Init(GetHandle(), Context());
    // A template without the button leaves calibrate_ without a window, which OnDrawItem checks
    // for.
    if (Item(IDC_FS_AUTOFOCUS_CALIBRATE) != nullptr) {
        SetupPushButton(calibrate_, GetHandle(), IDC_FS_AUTOFOCUS_CALIBRATE, kZrvCalibrateCaption);
        ::SetWindowTextW(Item(IDC_FS_AUTOFOCUS_GROUP), PanelText(kZrvAutofocusGroupText).c_str());
        ::SendMessageW(Item(IDC_FS_AUTOFOCUS_GROUP), WM_SETFONT,
                       reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)), FALSE);
    }
    const INT_PTR result = SystemPage::OnInitDialog(wParam, lParam);
    // Set only once the base page has finished, so that an Apply or UpdateControls reached during
    // its initialisation leaves the ZRV sections alone.
    zrvInitialised_ = true;
    return result;
}

void ZrvSystemPage::CheckPanelLens() {
    const int32_t type = Context().state != nullptr ? Context().state->lensType.load() : 0;
    // Lens types count from 1 and the radios from 0: type 3 checks kLensRadios[2] and clears the
    // other five. Type 0, also used when there is no state, clears them all.
    for (int i = 0; i < 6; ++i) Check(kLensRadios[i], type == i + 1);
}

INT_PTR ZrvSystemPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Leaving an edit is offered to the focus rows first; the automation section sees every
    // remaining command along with the busy flag, before any button is looked at.
    if (code == EN_KILLFOCUS && focus_.OnEditLeft(id)) return 1;
    if (automation_.OnCommand(id, code, Busy())) return 1;
    if (code == BN_CLICKED && options_.OnClicked(id)) return 1;
    if (id == IDC_FS_AUTOFOCUS_CALIBRATE && code == BN_CLICKED) {
        // The click counts as handled even when the panel is not ready or the calibration does not
        // start.
        if (Ready()) StartTwoPointCalibration();
        return 1;
    }
    if (code == BN_CLICKED && LensTypeOfRadio(id) != 0) {
        // The page shows the lens; the engraver's lens is not changed here.
        CheckPanelLens();
        return 1;
    }
    return SystemPage::OnCommand(wParam, lParam);
}

INT_PTR ZrvSystemPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == UDN_DELTAPOS) {
        const int id = static_cast<int>(header->idFrom);
        const bool up = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta > 0;
        // The automation section is asked only when the focus rows do not know the spinner. A
        // dialog procedure's return value merely says that the message was handled, so the nonzero
        // result that stops the spinner's own change has to go through DWLP_MSGRESULT.
        if (focus_.OnSpin(id, up) || automation_.OnSpin(id, up)) {
            ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 1);  // the control keeps its position
            return 1;
        }
    }
    return SystemPage::OnNotify(wParam, lParam);
}

INT_PTR ZrvSystemPage::OnTimer(WPARAM wParam, LPARAM lParam) {
    if (wParam != kAutomationPushTimer) return SystemPage::OnTimer(wParam, lParam);
    SendPanel(kZrvAutomationMessage, 0);
    return 1;
}

void ZrvSystemPage::Apply() {
    if (zrvInitialised_ && Ready()) {
        // The engraver is told only when the focus rows report that there is something to push.
        if (focus_.Apply()) SendPanel(kZrvPushMessage, kZrvPushManualFocus);
        automation_.Save();
    }
    SystemPage::Apply();
}

void ZrvSystemPage::UpdateUnits() {
    int32_t x = 0, y = 0;
    // The positions are taken before the base page's update and written back after it, so they
    // pass through as numbers. Show overwrites the text that ReadBoth reads, so the order cannot
    // be swapped.
    focus_.ReadBoth(x, y);
    SystemPage::UpdateUnits();
    focus_.Show(x, y);
}

void ZrvSystemPage::UpdateControls() {
    if (zrvInitialised_ && Context().state != nullptr) {
        const uint16_t presence = Context().state->status.presenceFlags;
        options_.Update(kFamilyZrv, presence);
        automation_.Update(presence);
        focus_.Enable(Ready());
        EnableControl(Item(IDC_FS_AUTOFOCUS_GROUP), Ready());
        EnableControl(Item(IDC_FS_AUTOFOCUS_CALIBRATE), Ready());
        // Checked again at each update, since the control panel may have learned of another lens
        // in the meantime.
        CheckPanelLens();
    }
    SystemPage::UpdateControls();
}

INT_PTR ZrvSystemPage::OnCtlColorEdit(HDC dc, HWND window) {
    // A null brush means that the control is not one of the automation section's, and the base
    // page decides.
    if (const INT_PTR brush = automation_.Colour(dc, window)) return brush;
    return SystemPage::OnCtlColorEdit(dc, window);
}

INT_PTR ZrvSystemPage::OnCtlColorListBox(HDC dc, HWND window) {
    if (const INT_PTR brush = automation_.Colour(dc, window)) return brush;
    return SystemPage::OnCtlColorListBox(dc, window);
}

INT_PTR ZrvSystemPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (automation_.DrawItem(controlId, item)) return 1;
    if (controlId == IDC_FS_AUTOFOCUS_CALIBRATE && calibrate_.GetHandle() != nullptr) {
        calibrate_.DrawItem(item, false);
        return 1;
    }
    return SystemPage::OnDrawItem(controlId, item);
}

}  // namespace klv
