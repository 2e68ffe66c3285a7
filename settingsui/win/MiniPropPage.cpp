#include "settingsui/win/MiniPropPage.h"

namespace klv::zrvgui {

MiniPropPage::MiniPropPage(int templateId, OwnerDrawButton* apply) : templateId_(templateId), apply_(apply) {}

MiniPropPage::~MiniPropPage() = default;

void MiniPropPage::EnableApply() {}

INT_PTR MiniPropPage::OnCtlColorDlg(HDC, HWND) { return 0; }
INT_PTR MiniPropPage::OnCtlColorStatic(HDC, HWND) { return 0; }
INT_PTR MiniPropPage::OnInitDialog(WPARAM, LPARAM) {
    initialised_ = 1;
    return 1;
}
INT_PTR MiniPropPage::OnNotify(WPARAM, LPARAM) { return 1; }
INT_PTR MiniPropPage::OnPaint() { return 0; }

}  // namespace klv::zrvgui
