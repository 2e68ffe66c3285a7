#pragma once
// MiniPropPage: the common base of the pages of the Manual Control page's
// mini sheet (Raster, Vector, Engraving Field). The light background, the
// tab button the Manual Control page draws in place of the sheet's hidden
// tab control, and the rule every mini page keeps: its store and refresh do
// nothing until the page's dialog exists (a property sheet creates a page's
// dialog only when the page is first shown), so a page never shown passes
// the block's fields through Apply unchanged.
#include <windows.h>

#include <cstdint>

#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/framework/win/SkinnedSlider.h"
#include "common/framework/win/TextLabel.h"

namespace klv::zrvgui {

// The mini pages' background: light grey behind every static and button.
inline constexpr COLORREF kMiniPageBackground = klv::kLightDialogColour;
// Sent to the mini sheet after a print mode selection (Raster page) and a
// change of units (Engraving Field page); the Manual Control page re-applies
// the print mode to its pens and redraws its pen table.
inline constexpr UINT kMiniSheetChanged = WM_APP + 6;

class MiniPropPage : public klv::Dlg {
public:
    // templateId: the page's dialog template; apply: the Manual Control
    // page's Apply button, which every change enables (not owned; may be
    // null in a host without one).
    MiniPropPage(int templateId, OwnerDrawButton* apply);
    ~MiniPropPage() override;  // destroys the tab button first

    int TemplateId() const { return templateId_; }
    // The page's index in the mini sheet once initialised, -1 before.
    int PageIndex() const;
    // Whether the page's dialog has been created (never cleared).
    bool Initialised() const { return initialised_ != 0; }
    // Created by the Manual Control page as a child of the mini sheet.
    OwnerDrawButton& TabButton() { return tabButton_; }
    // Clears the Apply button's hover state and enables it.
    void EnableApply();

    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    // PSN_KILLACTIVE redraws the tab button unpressed.
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    // Keeps the one-pixel strip under the tab buttons unpainted.
    INT_PTR OnPaint() override;

protected:
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    // The page's parent: the mini sheet.
    HWND MiniSheet() const { return ::GetParent(GetHandle()); }
    // Draws a part of a slider of the slider library. The slider sends its
    // WM_DRAWITEM itself and reads the answer, which a dialog gives through
    // its message result: without it the slider paints its own plain look
    // over the skin.
    void DrawSliderPart(SkinnedSlider& slider, const DRAWITEMSTRUCT* item) const;
    // The sheet's shared font, or the stock one where the sheet has none.
    static HFONT SharedFont(const HFONT* sheetFont);
    // A label in the shared font, black on the page's background.
    static void SetUpLabel(TextLabel& label, HWND window, uint32_t textId, const HFONT* sheetFont,
                           UINT format);

private:
    int templateId_;
    mutable int pageIndex_ = -1;  // asked again while the sheet does not know the page yet
    OwnerDrawButton tabButton_;
    RECT unused_ = {0, 0, 0, 0};
    int initialised_ = 0;
    int paintMargin_ = 1;  // pixels left unpainted at the top
    OwnerDrawButton* apply_;
};

}  // namespace klv::zrvgui
