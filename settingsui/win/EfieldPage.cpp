#include "settingsui/win/EfieldPage.h"

namespace klv::zrvgui {

EfieldPage::EfieldPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply)
    : MiniPropPage(kTemplateId, apply)
    , block_(block)
    , sheetFont_(sheetFont) {}
void EfieldPage::StoreValues() {}
void EfieldPage::Refresh() {}
int EfieldPage::SelectedLanguage() const { return static_cast<int>(block_->Language); }
bool EfieldPage::MetricChecked() const { return block_->MetricPage != 0; }
uint32_t EfieldPage::WidthLimit() const { return 0; }
INT_PTR EfieldPage::OnCommand(WPARAM, LPARAM) { return 0; }
INT_PTR EfieldPage::OnCtlColorBtn(HDC dc, HWND window) { return OnCtlColorStatic(dc, window); }
INT_PTR EfieldPage::OnCtlColorStatic(HDC dc, HWND window) {
    return MiniPropPage::OnCtlColorStatic(dc, window);
}
INT_PTR EfieldPage::OnDrawItem(UINT, DRAWITEMSTRUCT*) { return 0; }
INT_PTR EfieldPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    return MiniPropPage::OnInitDialog(wParam, lParam);
}
INT_PTR EfieldPage::OnVScroll(WPARAM, LPARAM) { return 0; }

}  // namespace klv::zrvgui
