#include "settingsui/win/RasterPage.h"

namespace klv::zrvgui {

RasterPage::RasterPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply, int32_t modelCode)
    : MiniPropPage(kTemplateId, apply)
    , block_(block)
    , sheetFont_(sheetFont)
    , modelCode_(modelCode) {}
RasterPage::~RasterPage() = default;
int RasterPage::CurrentPrintMode() const { return static_cast<int>(block_->PrintMode); }
void RasterPage::StoreValues() {}
void RasterPage::Refresh() {}
INT_PTR RasterPage::OnCommand(WPARAM, LPARAM) { return 0; }
INT_PTR RasterPage::OnCtlColorBtn(HDC dc, HWND window) { return OnCtlColorStatic(dc, window); }
INT_PTR RasterPage::OnDrawItem(UINT, DRAWITEMSTRUCT*) { return 0; }
INT_PTR RasterPage::OnHScroll(WPARAM, LPARAM) { return 0; }
INT_PTR RasterPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    return MiniPropPage::OnInitDialog(wParam, lParam);
}

}  // namespace klv::zrvgui
