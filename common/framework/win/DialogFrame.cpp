/*
 * Lays out and paints the border lines of a dialog and gives its window a shape with rounded top
 * corners. Attach finds the line controls through the current build's ids and places them once;
 * DrawItem later matches the same ids and picks the colours for each side. The painters share one
 * pen helper and skip requests that are not for a full redraw.
 */
#include "common/framework/win/DialogFrame.h"

#include "common/base/win/UniqueHandle.h"
#include "common/framework/win/FrameworkBuild.h"

namespace klv {

namespace {

// Line thickness of the frame controls and the size of the rounded corners.
constexpr int kFrameWidth = 4;
constexpr int kCornerEllipse = 30;

// The old pen goes back before the function ends, so that the new one is no longer selected when
// it is deleted.
void Line(HDC dc, int width, COLORREF colour, int x0, int y0, int x1, int y1) {
    UniqueGdiObject pen(::CreatePen(PS_SOLID, width, colour));
    if (!pen) return;
    const HGDIOBJ old = ::SelectObject(dc, pen.Get());
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
    ::SelectObject(dc, old);
}

// Changes of focus or selection alone give false, so the painters do nothing for them.
bool DrawsEntire(const DRAWITEMSTRUCT* item) {
    return item != nullptr && (item->itemAction & ODA_DRAWENTIRE) != 0;
}

POINT ClientPoint(HWND window, int x, int y) {
    POINT p = {x, y};
    ::ScreenToClient(window, &p);
    return p;
}

}  // namespace

void DialogFrame::Attach(HWND dialog, HWND header) {
    const FrameLineIds& ids = CurrentFrameworkBuild().frameLines;
    left_ = ::GetDlgItem(dialog, ids.left);
    bottom_ = ::GetDlgItem(dialog, ids.bottom);
    right_ = ::GetDlgItem(dialog, ids.right);

    RECT r, t;
    ::GetWindowRect(dialog, &r);
    ::GetWindowRect(header, &t);
    const POINT top = ClientPoint(dialog, t.right, t.bottom);
    // The sides stop where the bottom line begins: with the header ending at 130 and the dialog at
    // 500, they are 500 - 130 - 4 = 366 high.
    const int sideHeight = r.bottom - t.bottom - kFrameWidth;
    if (left_ != nullptr) ::MoveWindow(left_, 0, top.y, kFrameWidth, sideHeight, FALSE);
    if (right_ != nullptr) ::MoveWindow(right_, top.x - kFrameWidth, top.y, kFrameWidth, sideHeight, FALSE);
    const POINT foot = ClientPoint(dialog, r.left, r.bottom - kFrameWidth);
    if (bottom_ != nullptr) ::MoveWindow(bottom_, foot.x, foot.y, r.right - r.left, kFrameWidth, FALSE);

    // Rounded top corners: two ellipses joined by a strip, over the body.
    RECT client;
    ::GetClientRect(dialog, &client);
    const int w = client.right, h = client.bottom;
    UniqueGdiObject shape(::CreateEllipticRgn(0, 0, kCornerEllipse, kCornerEllipse));
    // For a dialog 400 wide the left ellipse spans 0 to 30, this one 371 to 401, and the strip
    // between their centres 15 to 385.
    UniqueGdiObject rightCorner(::CreateEllipticRgn(w - kCornerEllipse + 1, 0, w + 1, kCornerEllipse));
    UniqueGdiObject strip(::CreateRectRgn(kCornerEllipse / 2, 0, w - kCornerEllipse / 2, kCornerEllipse));
    // The full-width body starts at row 13, so only the rows above it are rounded.
    UniqueGdiObject body(::CreateRectRgn(0, 13, w, h));
    // If a region could not be made the window keeps its present shape; the lines are already in
    // place.
    if (!shape || !rightCorner || !strip || !body) return;
    const HRGN s = static_cast<HRGN>(shape.Get());
    ::CombineRgn(s, s, static_cast<HRGN>(rightCorner.Get()), RGN_OR);
    ::CombineRgn(s, s, static_cast<HRGN>(strip.Get()), RGN_OR);
    ::CombineRgn(s, s, static_cast<HRGN>(body.Get()), RGN_OR);
    // The window owns the region once it is set.
    if (::SetWindowRgn(dialog, s, TRUE)) shape.Release();
}

int DialogFrame::DrawItem(UINT controlId, const DRAWITEMSTRUCT* item) const {
    const FrameLineIds& ids = CurrentFrameworkBuild().frameLines;
    const int id = static_cast<int>(controlId);
    // The first colour is the left one of the pair, so the sides swap their colours to keep grey
    // on the outside and red on the inside.
    if (id == ids.left) {
        DrawFrameEdgeV(item, kFrameGrey, kFrameRed);
    } else if (id == ids.right) {
        DrawFrameEdgeV(item, kFrameRed, kFrameGrey);
    } else if (id == ids.bottom) {
        DrawFrameEdgeH(item, kFrameRed, kFrameGrey);
    } else {
        return 0;
    }
    return 1;
}

// Lines two pixels wide at offsets 1 and 3 lie side by side and fill the four-pixel frame width.
void DrawFrameEdgeV(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second) {
    if (!DrawsEntire(item)) return;
    const RECT& r = item->rcItem;
    const int height = r.bottom - r.top;
    Line(item->hDC, 2, first, r.left + 1, 0, r.left + 1, height);
    Line(item->hDC, 2, second, r.left + 3, 0, r.left + 3, height);
}

void DrawFrameEdgeH(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second) {
    if (!DrawsEntire(item)) return;
    const RECT& r = item->rcItem;
    Line(item->hDC, 2, first, r.left + 1, 1, r.right - 3, 1);
    // The grey strokes follow the red one and cover its ends, so the outer grey of the sides runs
    // on round the bottom corners.
    Line(item->hDC, 2, second, r.left + 1, 0, r.left + 1, r.bottom);
    Line(item->hDC, 2, second, r.left, 3, r.right, 3);
    Line(item->hDC, 2, second, r.right - 1, 0, r.right - 1, r.bottom);
}

// Both pens are one pixel wide, so the second line sits directly beside the first.
void DrawEdgeV(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second) {
    if (!DrawsEntire(item)) return;
    const RECT& r = item->rcItem;
    Line(item->hDC, 1, first, r.left, r.top, r.left, r.bottom);
    Line(item->hDC, 1, second, r.left + 1, r.top, r.left + 1, r.bottom);
}

void DrawEdgeH(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second) {
    if (!DrawsEntire(item)) return;
    const RECT& r = item->rcItem;
    Line(item->hDC, 1, first, r.left, r.top, r.right, r.top);
    Line(item->hDC, 1, second, r.left, r.top + 1, r.right, r.top + 1);
}

}  // namespace klv
