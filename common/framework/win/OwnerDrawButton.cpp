/*
 * Paints a button from bitmaps through an off-screen canvas and can fit its window to the normal
 * bitmap. A draw request is first turned into a look, which selects the bitmap and the caption
 * offset. The cached width and height are shared by both methods: whichever learns a size first
 * fixes it.
 */
#include "common/framework/win/OwnerDrawButton.h"

#include "common/base/win/UniqueHandle.h"
#include "common/framework/ButtonState.h"
#include "common/framework/win/MemoryCanvas.h"

namespace klv {

void OwnerDrawButton::SizeToBitmap() {
    const int width = BitmapWidth(bitmaps_.normal);
    const int height = BitmapHeight(bitmaps_.normal);
    // A bitmap without a width or height leaves the window and the cached size untouched.
    if (width == 0 || height == 0) return;
    ::SetWindowPos(GetHandle(), HWND_TOP, 0, 0, width, height, SWP_NOMOVE);
    if (width_ == 0) width_ = width;
    if (height_ == 0) height_ = height;
}

void OwnerDrawButton::DrawItem(const DRAWITEMSTRUCT* item, bool forcePressed) {
    if (item == nullptr) return;
    const ButtonLook look =
        ChooseOwnerDrawButtonLook({item->itemState, item->itemAction, forcePressed, Hover()});
    int bitmap = 0;
    POINT offset = NormalOffset();
    switch (look) {
    case ButtonLook::None: return;
    case ButtonLook::Pressed:
        bitmap = bitmaps_.pressed;
        offset = PressedOffset();
        break;
    case ButtonLook::Disabled: bitmap = bitmaps_.disabled; break;
    case ButtonLook::Hover: bitmap = bitmaps_.hover; break;
    case ButtonLook::Normal: bitmap = bitmaps_.normal; break;
    }
    // Without an earlier SizeToBitmap the item's rectangle gives the size: left 10 and right 85
    // make 75. Later calls keep that value.
    if (width_ == 0) width_ = item->rcItem.right - item->rcItem.left;
    if (height_ == 0) height_ = item->rcItem.bottom - item->rcItem.top;

    MemoryCanvas canvas(item->hDC, width_, height_);
    if (!canvas.Ready()) return;
    const RECT whole = {0, 0, width_, height_};
    if (HasMask())
        DrawMasked(canvas.Dc(), whole, bitmap);
    else
        DrawBitmap(canvas.Dc(), whole, bitmap);
    DrawCaption(canvas.Dc(), whole, offset);
    canvas.CopyTo(item->hDC, item->rcItem.left, item->rcItem.top);
}

}  // namespace klv
