#pragma once
// The ZRV family's system page: the base page, the manual focus position,
// the traveling exhaust, exhaust airflow and computer performance options,
// and the automation port section. Its lens radios show the lens the
// control panel knows; a click does not change it.
#include "Control/panel/system/win/AutomationRows.h"
#include "Control/panel/system/win/MachineOptionBoxes.h"
#include "Control/panel/system/win/ManualFocusRows.h"
#include "Control/panel/system/win/SystemPage.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

class ZrvSystemPage : public SystemPage {
public:
    using SystemPage::SystemPage;

    void UpdateUnits() override;
    void Apply() override;
    void ApplyLens() override {}
    void UpdateControls() override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorEdit(HDC dc, HWND window) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorListBox(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;

private:
    void CheckPanelLens();

    ManualFocusRows focus_;
    MachineOptionBoxes options_;
    AutomationRows automation_;
    OwnerDrawButton calibrate_;  // the two-point autofocus calibration
    bool zrvInitialised_ = false;
};

}  // namespace klv
