/*
 * Ties three check boxes to three named settings. Init fills captions and check marks from the
 * settings, OnClicked writes a box's state back and notifies the panel window, and Update shows or
 * hides the airflow controls. Init has to run before the others, as it stores the window in which
 * they look up their controls.
 */
#include "Control/panel/system/win/MachineOptionBoxes.h"

#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/system/FamilySystemRules.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

constexpr UINT kMsgExhaustAirflowChanged = WM_APP + 16, kMsgTravelExhaustChanged = WM_APP + 18,
               kMsgReducedPerformanceChanged = WM_APP + 23;

}  // namespace

MachineOptionBoxes::MachineOptionBoxes()
    : travelExhaust_(kTravelExhaustKey, 0)
    , exhaustAirflow_(kExhaustAirflowKey, 0)
    , reducedPerformance_(kReducedPerformanceKey, 0) {}

void MachineOptionBoxes::Init(HWND page, const SheetContext& context) {
    page_ = page;
    panel_ = context.panelWindow;
    const HFONT system = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    const struct {
        int id;
        uint32_t text;
        bool group;
    } captions[] = {{IDC_FS_TRAVEL_GROUP, 2388, true},   {IDC_FS_TRAVEL_EXHAUST, 2148, false},
                    {IDC_FS_OPTION_GROUP, 2354, true},   {IDC_FS_EXHAUST_AIRFLOW, 2355, false},
                    {IDC_FS_COMPUTER_GROUP, 2420, true}, {IDC_FS_REDUCED_PERFORMANCE, 2421, false}};
    // A control that the page's template does not contain is skipped, which lets pages with
    // different sets of boxes share this table.
    for (const auto& c : captions)
        if (const HWND control = Item(c.id)) {
            ::SetWindowTextW(control, PanelText(c.text).c_str());
            const HFONT font = c.group ? system : context.sheetFont;
            // With no sheet font given, the control keeps the font it already has.
            if (font != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    const struct {
        int id;
        const NamedSetting& setting;
    } boxes[] = {{IDC_FS_TRAVEL_EXHAUST, travelExhaust_},
                 {IDC_FS_EXHAUST_AIRFLOW, exhaustAirflow_},
                 {IDC_FS_REDUCED_PERFORMANCE, reducedPerformance_}};
    // Any value other than 0 shows as checked: a stored 5 looks the same as 1, although a click
    // stores only 1 or 0.
    for (const auto& box : boxes)
        ::SendMessageW(Item(box.id), BM_SETCHECK, box.setting.value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool MachineOptionBoxes::OnClicked(int id) {
    NamedSetting* setting = nullptr;
    UINT message = 0;
    switch (id) {
    case IDC_FS_TRAVEL_EXHAUST:
        setting = &travelExhaust_;
        message = kMsgTravelExhaustChanged;
        break;
    case IDC_FS_EXHAUST_AIRFLOW:
        setting = &exhaustAirflow_;
        message = kMsgExhaustAirflowChanged;
        break;
    case IDC_FS_REDUCED_PERFORMANCE:
        setting = &reducedPerformance_;
        message = kMsgReducedPerformanceChanged;
        break;
    // False tells the caller that the click belongs to another control, so it can pass the command
    // on.
    default: return false;
    }
    // The setting is stored before the message goes out, because the message carries no value and
    // the new one must already be in place when the panel handles it. SendMessage returns only
    // after that handling.
    setting->Set(::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    if (panel_ != nullptr) ::SendMessageW(panel_, message, 0, 0);
    return true;
}

void MachineOptionBoxes::Update(int32_t family, uint16_t presence) const {
    const bool airflow = ShowsExhaustAirflow(family, presence);
    // The group box and its check box change together, and SW_SHOWNA shows them without activating
    // them. Hiding them leaves the stored setting as it is.
    for (int id : {IDC_FS_OPTION_GROUP, IDC_FS_EXHAUST_AIRFLOW})
        ::ShowWindow(Item(id), airflow ? SW_SHOWNA : SW_HIDE);
}

}  // namespace klv
