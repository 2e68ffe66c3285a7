#pragma once
// The BRX family's system page: the base page (without "Home XY Before
// Engraving"), the manual focus position and "Dual Head".
#include "Control/panel/settings/NamedSetting.h"
#include "Control/panel/system/win/ManualFocusRows.h"
#include "Control/panel/system/win/SystemPage.h"

namespace klv {

class BrxSystemPage : public SystemPage {
public:
    BrxSystemPage(FamilyPageKind kind, int templateId, const SheetContext& context);

    void UpdateUnits() override;
    void Apply() override;
    void UpdateControls() override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;

private:
    ManualFocusRows focus_;
    NamedSetting dualHead_;
    bool brxInitialised_ = false;
};

}  // namespace klv
