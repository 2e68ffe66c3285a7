#pragma once
// The diagnostics page of the TBR and GXA families: the base page's rows,
// and the one laser, the compressor or an external air supply, the door
// interlock and the automation port (shown only on an engraver that has it).
#include "Control/panel/system/win/DiagsPage.h"

namespace klv {

class TbrDiagsPage : public DiagsPage {
public:
    TbrDiagsPage(FamilyPageKind kind, int templateId, const SheetContext& context)
        : DiagsPage(kind, templateId, context) {}

    void Refresh() override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void RefreshCompressor(bool connected);
    void RefreshAutomationPort();
};

}  // namespace klv
