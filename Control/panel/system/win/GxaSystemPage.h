#pragma once
// The GXA family's system page: the base page, the exhaust airflow and
// computer performance options and the automation port section.
#include "Control/panel/system/win/AutomationRows.h"
#include "Control/panel/system/win/MachineOptionBoxes.h"
#include "Control/panel/system/win/SystemPage.h"

namespace klv {

class GxaSystemPage : public SystemPage {
public:
    using SystemPage::SystemPage;

    void Apply() override;
    void UpdateControls() override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorEdit(HDC dc, HWND window) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorListBox(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;

private:
    MachineOptionBoxes options_;
    AutomationRows automation_;
    bool gxaInitialised_ = false;
};

}  // namespace klv
