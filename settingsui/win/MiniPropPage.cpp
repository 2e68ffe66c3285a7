/*
 * Gives the mini pages their shared look and tracks when a page becomes usable. OnInitDialog marks
 * the page as initialised, and from then on PageIndex can ask the parent sheet for the page's
 * position. Painting and colour handlers return the light brush, while the tab button, a window
 * outside the page, is redrawn on deactivation and destroyed with the page object.
 */
#include "settingsui/win/MiniPropPage.h"

#include <commctrl.h>
#include <prsht.h>

#include "settingsui/win/LibraryText.h"

namespace klv::zrvgui {

MiniPropPage::MiniPropPage(int templateId, OwnerDrawButton* apply) : templateId_(templateId), apply_(apply) {}

MiniPropPage::~MiniPropPage() {
    // The tab button is a child of the mini sheet, which may outlive nothing
    // here: the button goes before the page's own clean-up.
    if (tabButton_.GetHandle() != nullptr && ::IsWindow(tabButton_.GetHandle()))
        ::DestroyWindow(tabButton_.GetHandle());
    // Unbinding drops the handle of the destroyed window before the member's own destructor runs.
    tabButton_.Bind(nullptr);
}

// The hover state is cleared even when the button has no window yet; only the enabling needs one.
void MiniPropPage::EnableApply() {
    if (apply_ == nullptr) return;
    apply_->ClearHover();
    if (apply_->GetHandle() != nullptr) ::EnableWindow(apply_->GetHandle(), TRUE);
}

void MiniPropPage::DrawSliderPart(SkinnedSlider& slider, const DRAWITEMSTRUCT* item) const {
    slider.DrawItem(item);
    ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, TRUE);
}

// Covers both a missing pointer and a font not yet created. The fallback is a stock object, which
// needs no deletion.
HFONT MiniPropPage::SharedFont(const HFONT* sheetFont) {
    if (sheetFont != nullptr && *sheetFont != nullptr) return *sheetFont;
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// A textId of 0 leaves the label's text as it was, for labels whose text is set elsewhere.
void MiniPropPage::SetUpLabel(TextLabel& label, HWND window, uint32_t textId, const HFONT* sheetFont,
                              UINT format) {
    label.SetWindow(window);
    label.SetStockFont(SharedFont(sheetFont));
    label.SetColours(0x000000, kMiniPageBackground);
    label.SetFormat(format);
    if (textId != 0) label.SetText(LibraryText(textId).c_str());
    if (window != nullptr) ::InvalidateRect(window, nullptr, TRUE);
}

INT_PTR MiniPropPage::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

INT_PTR MiniPropPage::OnCtlColorStatic(HDC dc, HWND) {
    ::SetBkColor(dc, kMiniPageBackground);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

// The answer is cached once it is 0 or more. While the sheet does not know the page it replies -1,
// which leaves the cache negative, so the next call asks again.
int MiniPropPage::PageIndex() const {
    const HWND sheet = initialised_ != 0 ? MiniSheet() : nullptr;
    if (pageIndex_ < 0 && sheet != nullptr)
        pageIndex_ = static_cast<int>(
            ::SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(GetHandle()), 0));
    return pageIndex_;
}

INT_PTR MiniPropPage::OnInitDialog(WPARAM, LPARAM) {
    // Must come before the PageIndex call, which does not ask the sheet while this is 0.
    initialised_ = 1;
    // The sheet learns the page's window only once its dialog is made, so
    // the index may still be unknown here.
    PageIndex();
    return 1;
}

INT_PTR MiniPropPage::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == static_cast<UINT>(PSN_KILLACTIVE) &&
        tabButton_.GetHandle() != nullptr)
        ::InvalidateRect(tabButton_.GetHandle(), nullptr, TRUE);
    return 1;
}

INT_PTR MiniPropPage::OnPaint() {
    RECT strip = {};
    ::GetClientRect(GetHandle(), &strip);
    // Client coordinates start at 0, so a margin of 1 gives a strip from 0 to 1. Validating it
    // takes that row out of the update region, and later painting skips it.
    strip.bottom = strip.top + paintMargin_;
    ::ValidateRect(GetHandle(), &strip);
    return 0;
}

}  // namespace klv::zrvgui
