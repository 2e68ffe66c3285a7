/*
 * Composes a button off screen from a row of bitmaps and copies the finished picture to the target
 * in one step. The setters go through SetParts, which stores a state's bitmap ids and caches one
 * set of cap and extra widths shared by the four states. DrawItem picks the ids for the current
 * look, lays them out with those widths and records the hover flag that HoverChanged compares
 * against. The setters therefore have to run before the first draw.
 */
#include "common/framework/win/StretchButton.h"

#include "common/base/win/UniqueHandle.h"
#include "common/framework/ButtonState.h"
#include "common/framework/win/MemoryCanvas.h"

namespace klv {

void StretchButton::SetParts(StretchParts& state, int leftCap, int rightCap, int middle, int extra) {
    state = StretchParts{leftCap, rightCap, middle, extra};
    // A width is read only while it is still 0, so the first state with a measurable bitmap fixes
    // it for the others: after a 5 pixel normal cap, a 7 pixel pressed cap still gets a 5 pixel
    // rectangle.
    if (leftWidth_ == 0) leftWidth_ = BitmapWidth(leftCap);
    if (rightWidth_ == 0) rightWidth_ = BitmapWidth(rightCap);
    if (extraWidth_ == 0) extraWidth_ = BitmapWidth(extra);
}

void StretchButton::SetNormalParts(int l, int r, int m, int e) { SetParts(normal_, l, r, m, e); }
void StretchButton::SetPressedParts(int l, int r, int m, int e) { SetParts(pressed_, l, r, m, e); }
void StretchButton::SetHoverParts(int l, int r, int m, int e) { SetParts(hover_, l, r, m, e); }
void StretchButton::SetDisabledParts(int l, int r, int m, int e) { SetParts(disabled_, l, r, m, e); }

void StretchButton::SizeToBitmap() {
    const int height = BitmapHeight(normal_.leftCap);
    // With no measurable left cap the window keeps its size instead of collapsing to height 0.
    if (height == 0) return;
    RECT rect;
    GetWindowRect(&rect);
    ::SetWindowPos(GetHandle(), HWND_TOP, 0, 0, rect.right - rect.left, height, SWP_NOMOVE);
}

void StretchButton::FillMiddle(HDC dc, const RECT& rect, int id) const {
    if (rect.right <= rect.left || id == 0) return;
    // A tiled pattern brush made from the bitmap resource's own DIB.
    const HRSRC resource =
        ::FindResourceW(Module(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    if (resource == nullptr) return;
    const HGLOBAL data = ::LoadResource(Module(), resource);
    const void* dib = data != nullptr ? ::LockResource(data) : nullptr;
    if (dib == nullptr) return;
    // The brush takes the packed DIB exactly as the resource holds it. Resource memory needs no
    // release; the brush does, and its owner deletes it on return.
    UniqueGdiObject brush(::CreateDIBPatternBrushPt(dib, DIB_RGB_COLORS));
    if (!brush) return;
    ::FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
}

void StretchButton::DrawItem(const DRAWITEMSTRUCT* item, bool forcePressed) {
    if (item == nullptr) return;
    const ButtonLook look =
        ChooseStretchButtonLook({item->itemState, item->itemAction, forcePressed, Hover()});
    const StretchParts* parts = &normal_;
    POINT offset = NormalOffset();
    switch (look) {
    case ButtonLook::None: return;
    case ButtonLook::Pressed:
        parts = &pressed_;
        offset = PressedOffset();
        break;
    case ButtonLook::Hover: parts = &hover_; break;
    case ButtonLook::Disabled: parts = &disabled_; break;
    case ButtonLook::Normal: break;
    }
    // A look of None has returned by now, so HoverChanged goes on comparing with the earlier draw.
    drawnHover_ = Hover();

    const int width = item->rcItem.right - item->rcItem.left;
    const int height = item->rcItem.bottom - item->rcItem.top;
    MemoryCanvas canvas(item->hDC, width, height);
    if (!canvas.Ready()) return;
    // What the target shows stays where the parts are transparent.
    canvas.CopyFrom(item->hDC, item->rcItem.left, item->rcItem.top);
    const int l = leftWidth_, r = rightWidth_, e = extraWidth_;
    DrawBitmap(canvas.Dc(), RECT{0, 0, l, height}, parts->leftCap);
    DrawBitmap(canvas.Dc(), RECT{l, 0, l + e, height}, parts->extra);
    // With width 100, l 5, e 10 and r 6 the middle runs from 15 to 94. When the caps leave no
    // room, FillMiddle paints nothing.
    const RECT middle = {l + e, 0, width - r, height};
    FillMiddle(canvas.Dc(), middle, parts->middle);
    DrawBitmap(canvas.Dc(), RECT{width - r, 0, width, height}, parts->rightCap);
    DrawCaption(canvas.Dc(), middle, offset);
    canvas.CopyTo(item->hDC, item->rcItem.left, item->rcItem.top);
}

}  // namespace klv
