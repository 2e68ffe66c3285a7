#pragma once
// The BRX family's diagnostics page: the base page's rows, and its two
// lasers, the air assist with the compressor or an external air supply, and
// the top, front and rear door interlocks.
#include "Control/panel/system/win/DiagsPage.h"

namespace klv {

class BrxDiagsPage : public DiagsPage {
public:
    BrxDiagsPage(FamilyPageKind kind, int templateId, const SheetContext& context)
        : DiagsPage(kind, templateId, context) {}

    void Refresh() override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void RefreshLasers(bool connected);
    void RefreshAir(bool connected);
    void RefreshDoors(bool connected);
};

}  // namespace klv
