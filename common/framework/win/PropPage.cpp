/*
 * Gives property pages their common frame and paints it. AttachControls binds the template's
 * controls, Layout then places them from the page's current rectangle, and OnDrawItem passes each
 * draw request to the bound control or an edge routine. Painting and colour messages use the
 * shared brushes, so a SharedBrushes object has to exist while pages are shown.
 */
#include "common/framework/win/PropPage.h"

#include <prsht.h>

#include <initializer_list>

#include "common/framework/AnchorLayout.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {

namespace {

// Control ids of the page template.
constexpr int kPageHeaderId = 1022;
constexpr int kLeftLineId = 1042;
constexpr int kRightLineId = 1043;
constexpr int kLeftButtonId = 1044;
constexpr int kBottomLineId = 1045;
constexpr int kRightButtonId = 1046;

// Bitmaps: header parts and the two corner buttons.
constexpr int kPageHeaderLeft = 163, kPageHeaderRight = 165, kPageHeaderMiddle = 166;
constexpr int kLeftCorner = 201, kRightCorner = 202;

// Frame lines: 2 pixels wide, dark outside, lighter inside.
constexpr int kLineWidth = 2;
constexpr COLORREF kLineDark = 0x404040;
constexpr COLORREF kLineMid = 0x606060;
constexpr COLORREF kPageText = 0x000000;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

POINT ToClient(HWND window, int x, int y) {
    POINT p = {x, y};
    ::ScreenToClient(window, &p);
    return p;
}

}  // namespace

PropPage::PropPage(int templateId) : templateId_(templateId) {
    tabButton_.SetCaptionOffsets(POINT{0, 0}, POINT{0, -2});
}

void PropPage::SaveWindowRect() { GetWindowRect(&savedRect_); }

// Compares screen rectangles, so moving the sheet counts as a change just as resizing does. Until
// SaveWindowRect is called the saved rectangle is all zeros.
bool PropPage::WindowRectChanged() const {
    RECT now = {};
    GetWindowRect(&now);
    return !SameRect(now, savedRect_);
}

bool PropPage::IsCurrentPage(HWND sheet) const {
    return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) == GetHandle();
}

INT_PTR PropPage::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

// The tab rectangle is kept in screen coordinates and is mapped to the page before use. Validating
// it takes it out of the update region, so a BeginPaint that follows clips it away. The result 0
// leaves the message to the dialog manager.
INT_PTR PropPage::OnPaint() {
    RECT tab = tabRect_;
    MapRectFrom(nullptr, &tab);
    ::ValidateRect(GetHandle(), &tab);
    return 0;
}

KlvPropPage::KlvPropPage(int templateId, int darkBandHeight, void* pageData)
    : PropPage(templateId)
    , darkBandHeight_(darkBandHeight)
    , pageData_(pageData) {}

void KlvPropPage::AttachControls(uint32_t headerCaptionId) {
    const HWND page = GetHandle();
    header_.Attach(page, kPageHeaderId);
    // All four states share the same three parts, so the header's bitmaps do not change with hover
    // or press.
    for (auto set : {&StretchButton::SetNormalParts, &StretchButton::SetPressedParts,
                     &StretchButton::SetHoverParts, &StretchButton::SetDisabledParts})
        (header_.*set)(kPageHeaderLeft, kPageHeaderRight, kPageHeaderMiddle, 0);
    header_.SetCaption(headerCaptionId, nullptr);

    leftAnchor_.SetWindow(::GetDlgItem(page, kLeftButtonId));
    leftButton_.Attach(page, kLeftButtonId);
    // The same bitmap serves every drawn state. It must be set before SizeToBitmap, which measures
    // the normal one.
    leftButton_.SetBitmaps({kLeftCorner, kLeftCorner, kLeftCorner, 0, kLeftCorner});
    leftButton_.SizeToBitmap();

    rightAnchor_.SetWindow(::GetDlgItem(page, kRightButtonId));
    rightButton_.Attach(page, kRightButtonId);
    rightButton_.SetBitmaps({kRightCorner, kRightCorner, kRightCorner, 0, kRightCorner});
    rightButton_.SizeToBitmap();

    // A template without one of these lines gives null here, which Layout checks before moving it.
    leftLine_ = ::GetDlgItem(page, kLeftLineId);
    bottomLine_ = ::GetDlgItem(page, kBottomLineId);
    rightLine_ = ::GetDlgItem(page, kRightLineId);
}

// The windows behind both anchors are set in AttachControls, so that has to run first.
void KlvPropPage::AnchorButtons(const RECT& reference) {
    leftAnchor_.Set(reference, kAnchorLeft, kAnchorBottom);
    rightAnchor_.Set(reference, kAnchorRight, kAnchorBottom);
}

// The order matters: the header is sized and the corner buttons are moved first, because the frame
// lines are measured from where those end up. The reference window only fills the caller's
// rectangle; the placement depends on the page alone.
void KlvPropPage::Layout(HWND reference, RECT* rect) {
    const HWND page = GetHandle();
    if (rect != nullptr) ::GetWindowRect(reference, rect);
    RECT p = {};
    GetWindowRect(&p);
    const int pageWidth = p.right - p.left;

    header_.SetSize(pageWidth, header_.BitmapHeight(kPageHeaderLeft));
    RECT h = {};
    header_.GetWindowRect(&h);

    const int buttonHeight = rightButton_.BitmapHeight(kRightCorner);
    const int rightWidth = rightButton_.BitmapWidth(kRightCorner);
    // The left button reuses this top edge, so both buttons meet the page's bottom only while the
    // two corner bitmaps are equally high.
    const POINT corner = ToClient(page, p.right - rightWidth, p.bottom - buttonHeight);
    rightButton_.MoveTo(corner.x, corner.y);
    leftButton_.MoveTo(0, corner.y);

    RECT b = {};
    leftButton_.GetWindowRect(&b);
    const POINT headerFoot = ToClient(page, h.left, h.bottom);
    // The side lines fill the gap between header and button: a header ending at 140 and a button
    // starting at 400 give 260 pixels.
    const int lineHeight = b.top - h.bottom;
    if (leftLine_ != nullptr) ::MoveWindow(leftLine_, 0, headerFoot.y, kLineWidth, lineHeight, FALSE);
    if (rightLine_ != nullptr)
        ::MoveWindow(rightLine_, pageWidth - kLineWidth, headerFoot.y, kLineWidth, lineHeight, FALSE);
    RECT client = {};
    GetClientRect(&client);
    const POINT buttonRight = ToClient(page, b.right, b.top);
    // The left button's width stands for both corners: with a page 500 wide and buttons 10 wide,
    // the bottom line starts at 10 and is 480 long.
    const int buttonWidth = b.right - b.left;
    if (bottomLine_ != nullptr)
        ::MoveWindow(bottomLine_, buttonRight.x, client.bottom - kLineWidth, pageWidth - 2 * buttonWidth,
                     kLineWidth, FALSE);
}

// The result follows ShowWindow: nonzero when the window was visible before, 0 when it was hidden
// or null. Where the call is skipped, the same value is returned directly.
int KlvPropPage::ShowControl(HWND window, bool show) const {
    if (window == nullptr) return 0;
    const bool visible = ::IsWindowVisible(window) != FALSE;
    if (show) return visible ? 1 : ::ShowWindow(window, SW_SHOW);
    return visible ? ::ShowWindow(window, SW_HIDE) : 0;
}

void KlvPropPage::EnableControl(HWND window, bool enable) const {
    if (window == nullptr) return;
    // The BOOL is reduced to true or false first, since comparing it with a bool directly would
    // fail for a nonzero value other than 1.
    if ((::IsWindowEnabled(window) != FALSE) != enable) ::EnableWindow(window, enable);
}

INT_PTR KlvPropPage::OnCtlColorBtn(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

// The text background has the same colour as the returned brush, so no box shows around the
// letters.
INT_PTR KlvPropPage::OnCtlColorStatic(HDC dc, HWND) {
    ::SetTextColor(dc, kPageText);
    ::SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR KlvPropPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case kPageHeaderId: header_.DrawItem(item, false); return 1;
    case kLeftLineId: DrawEdgeV(item, kLineDark, kLineMid); return 1;
    // The colours are swapped against the left line, which mirrors the two sides.
    case kRightLineId: DrawEdgeV(item, kLineMid, kLineDark); return 1;
    case kLeftButtonId: leftButton_.DrawItem(item, false); return 1;
    case kBottomLineId: DrawEdgeH(item, kLightDialogColour, kLineMid); return 1;
    case kRightButtonId: rightButton_.DrawItem(item, false); return 1;
    default: return 0;
    }
}

// The base call comes first, because BeginPaint takes its clipping from the update region as it
// stands then. Its 0 is dropped and 1 returned, as the painting is finished here.
INT_PTR KlvPropPage::OnPaint() {
    PropPage::OnPaint();
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(GetHandle(), &paint);
    // Only an update that starts above the band's foot needs the dark fill: with a band of 60, a
    // top of 20 fills 20 to 60 and a top of 80 fills nothing.
    if (dc != nullptr && paint.rcPaint.top < darkBandHeight_) {
        const RECT band = {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, darkBandHeight_};
        ::FillRect(dc, &band, GetDarkBrush());
    }
    ::EndPaint(GetHandle(), &paint);
    return 1;
}

}  // namespace klv
