#pragma once
// OwnerDrawButton: a push button drawn from one bitmap per state. Precedence:
// pressed (selected, or forced by the caller) > disabled > hover > normal.
// Composed in a memory bitmap and copied to the screen in one step.
#include "common/framework/win/BitmapControl.h"

namespace klv {

struct ButtonBitmaps {
    int normal = 0;
    int pressed = 0;
    int hover = 0;
    int spare = 0;  // stored, never drawn
    int disabled = 0;
};

class OwnerDrawButton : public BitmapControl {
public:
    void SetNormalBitmap(int id) { bitmaps_.normal = id; }
    void SetPressedBitmap(int id) { bitmaps_.pressed = id; }
    void SetHoverBitmap(int id) { bitmaps_.hover = id; }
    void SetSpareBitmap(int id) { bitmaps_.spare = id; }
    void SetDisabledBitmap(int id) { bitmaps_.disabled = id; }
    void SetBitmaps(const ButtonBitmaps& bitmaps) { bitmaps_ = bitmaps; }
    const ButtonBitmaps& Bitmaps() const { return bitmaps_; }

    // Resizes the window to the normal bitmap (position kept, brought to the
    // top of the z-order) and caches its size where still unknown.
    void SizeToBitmap();
    // Draws the state the item asks for; nothing when it asks for none.
    void DrawItem(const DRAWITEMSTRUCT* item, bool forcePressed);

    int CachedWidth() const { return width_; }
    int CachedHeight() const { return height_; }

private:
    ButtonBitmaps bitmaps_;
    int height_ = 0;  // 0 until known
    int width_ = 0;
};

}  // namespace klv
