#pragma once
// The bases of the control panel's property pages.
//
// PropPage: what the sheet needs of any page: the template id, the tab
// button the sheet shows in place of the system's tab control, a saved window
// rectangle to notice size changes, and the tab-strip rectangle the page must
// not paint over. Pages are added with PageDialogProcedure and the page
// object in the PROPSHEETPAGEW's lParam.
//
// KlvPropPage: the house look of every page: a dark band at the top with the
// header bar (1022), two bitmap buttons at the bottom corners (1044, 1046),
// thin frame lines along the left (1042), right (1043) and bottom (1045), and
// the shared light and dark brushes. All of these are owner-drawn buttons of
// the page's template.
#include <windows.h>

#include "common/framework/win/ControlAnchor.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class PropPage : public Dlg {
public:
    explicit PropPage(int templateId);

    int TemplateId() const { return templateId_; }
    StretchButton& TabButton() { return tabButton_; }
    // The area of all tab buttons, in screen coordinates.
    void SetTabRect(const RECT& rect) { tabRect_ = rect; }
    void SaveWindowRect();
    // Whether the page's screen rectangle differs from the saved one.
    bool WindowRectChanged() const;
    // Whether the sheet's current page (PSM_GETCURRENTPAGEHWND) is this page.
    bool IsCurrentPage(HWND sheet) const;

    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    // Leaves the tab strip unpainted; the dialog manager paints the rest.
    INT_PTR OnPaint() override;

private:
    int templateId_;
    StretchButton tabButton_;
    RECT savedRect_ = {0, 0, 0, 0};
    RECT tabRect_ = {0, 0, 0, 0};
};

class KlvPropPage : public PropPage {
public:
    KlvPropPage(int templateId, int darkBandHeight, void* pageData);

    // Binds the header, corner buttons and frame lines; call from the page's
    // OnInitDialog.
    void AttachControls(uint32_t headerCaptionId);
    // Anchors the corner buttons to the reference rectangle's bottom corners.
    void AnchorButtons(const RECT& reference);
    // Fits the header to the page width and places the corner buttons and
    // frame lines; the rectangle receives the reference window's screen
    // rectangle.
    void Layout(HWND reference, RECT* rect);
    // Show or hide a child only when its visibility differs (no flicker).
    int ShowControl(HWND window, bool show) const;
    void EnableControl(HWND window, bool enable) const;

    void* PageData() const { return pageData_; }
    int DarkBandHeight() const { return darkBandHeight_; }
    StretchButton& Header() { return header_; }
    OwnerDrawButton& LeftButton() { return leftButton_; }
    OwnerDrawButton& RightButton() { return rightButton_; }

    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnPaint() override;

private:
    StretchButton header_;
    HWND leftLine_ = nullptr;
    HWND rightLine_ = nullptr;
    HWND bottomLine_ = nullptr;
    OwnerDrawButton leftButton_;
    OwnerDrawButton rightButton_;
    ControlAnchor leftAnchor_;
    ControlAnchor rightAnchor_;
    int darkBandHeight_;
    void* pageData_;
};

}  // namespace klv
