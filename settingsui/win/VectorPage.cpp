#include "settingsui/win/VectorPage.h"

namespace klv::zrvgui {

VectorPage::VectorPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply)
    : MiniPropPage(kTemplateId, apply)
    , block_(block)
    , sheetFont_(sheetFont) {}
void VectorPage::StoreValues() {}
void VectorPage::Refresh() {}
INT_PTR VectorPage::OnCommand(WPARAM, LPARAM) { return 0; }
INT_PTR VectorPage::OnCtlColorBtn(HDC dc, HWND window) { return OnCtlColorStatic(dc, window); }
INT_PTR VectorPage::OnDrawItem(UINT, DRAWITEMSTRUCT*) { return 0; }
INT_PTR VectorPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    return MiniPropPage::OnInitDialog(wParam, lParam);
}
INT_PTR VectorPage::OnVScroll(WPARAM, LPARAM) { return 0; }

}  // namespace klv::zrvgui
