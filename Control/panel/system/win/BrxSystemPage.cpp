/*
 * Extends the shared system page with the manual focus rows and the dual head box. Commands and
 * spinner notifications are offered to these first and otherwise passed to the base page. The
 * focus position is stored on Apply, while the dual head box takes effect on the click; both tell
 * the panel by message.
 */
#include "Control/panel/system/win/BrxSystemPage.h"

#include <commctrl.h>

#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

constexpr UINT kBrxPushMessage = WM_APP + 9;
constexpr WPARAM kBrxPushManualFocus = 2, kBrxPushDualHead = 8;
constexpr uint32_t kDualHeadGroupText = 2147, kDualHeadBoxText = 2268;

}  // namespace

BrxSystemPage::BrxSystemPage(FamilyPageKind kind, int templateId, const SheetContext& context)
    : SystemPage(kind, templateId, context)
    , dualHead_(kDualHeadKey, 0) {}

INT_PTR BrxSystemPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    focus_.Init(GetHandle(), Context());
    const HFONT system = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    ::SetWindowTextW(Item(IDC_FS_OPTION_GROUP), PanelText(kDualHeadGroupText).c_str());
    ::SendMessageW(Item(IDC_FS_OPTION_GROUP), WM_SETFONT, reinterpret_cast<WPARAM>(system), FALSE);
    ::SetWindowTextW(Item(IDC_FS_DUAL_HEAD), PanelText(kDualHeadBoxText).c_str());
    if (Context().sheetFont != nullptr)
        ::SendMessageW(Item(IDC_FS_DUAL_HEAD), WM_SETFONT, reinterpret_cast<WPARAM>(Context().sheetFont),
                       FALSE);
    // The box is set from the setting before the base initialises. Setting a check by message
    // sends no BN_CLICKED, so nothing is stored or pushed.
    Check(IDC_FS_DUAL_HEAD, dualHead_.value != 0);
    const INT_PTR result = SystemPage::OnInitDialog(wParam, lParam);
    // Until this is set, Apply and UpdateControls leave the focus rows alone, even when the base
    // initialisation calls them.
    brxInitialised_ = true;
    return result;
}

INT_PTR BrxSystemPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == EN_KILLFOCUS && focus_.OnEditLeft(id)) return 1;
    if (id == IDC_FS_DUAL_HEAD && code == BN_CLICKED) {
        // The setting is changed before the panel is told, so a receiver that looks it up finds
        // the new value.
        dualHead_.Set(Checked(id) ? 1 : 0);
        SendPanel(kBrxPushMessage, kBrxPushDualHead);
        return 1;
    }
    return SystemPage::OnCommand(wParam, lParam);
}

INT_PTR BrxSystemPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only UDN_DELTAPOS carries an NMUPDOWN, so the code is tested before the cast. A positive
    // delta counts as up.
    if (header != nullptr && header->code == UDN_DELTAPOS &&
        focus_.OnSpin(static_cast<int>(header->idFrom),
                      reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta > 0)) {
        ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 1);  // the control keeps its position
        return 1;
    }
    return SystemPage::OnNotify(wParam, lParam);
}

void BrxSystemPage::Apply() {
    // The tests run left to right: the rows are not applied before initialisation or while the
    // page is not ready, and the panel is told only when focus_.Apply returns true.
    if (brxInitialised_ && Ready() && focus_.Apply()) SendPanel(kBrxPushMessage, kBrxPushManualFocus);
    SystemPage::Apply();
}

void BrxSystemPage::UpdateUnits() {
    int32_t x = 0, y = 0;
    // Both values are read before the base update and shown after it, so x and y carry the
    // position across the change of units.
    focus_.ReadBoth(x, y);
    SystemPage::UpdateUnits();
    focus_.Show(x, y);
}

void BrxSystemPage::UpdateControls() {
    if (brxInitialised_) focus_.Enable(Ready());
    SystemPage::UpdateControls();
}

}  // namespace klv
