#pragma once
// StretchButton: a button of any width drawn from parts per state: a left
// cap, an optional extra part after it, a middle pattern tiled across the
// rest and a right cap. Used for header bars and the property sheet's tabs.
// Precedence: pressed (selected, or forced "current" look) > hover >
// disabled > normal. Its natural size: the parts' widths plus its caption,
// the left cap's height.
//
// Drawn horizontally only: the vertical member is kept and cleared, and no
// control of the system turns it on.
#include "common/framework/win/BitmapControl.h"

namespace klv {

struct StretchParts {
    int leftCap = 0;
    int rightCap = 0;
    int middle = 0;
    int extra = 0;  // 0 = none
};

class StretchButton : public BitmapControl {
public:
    void SetNormalParts(int leftCap, int rightCap, int middle, int extra);
    void SetPressedParts(int leftCap, int rightCap, int middle, int extra);
    void SetHoverParts(int leftCap, int rightCap, int middle, int extra);
    void SetDisabledParts(int leftCap, int rightCap, int middle, int extra);

    // Sets the window's height to the normal left cap's (width and position
    // kept, brought to the top of the z-order).
    void SizeToBitmap();
    void DrawItem(const DRAWITEMSTRUCT* item, bool forcePressed);

    // Whether the hover flag differs from the one the button was last drawn
    // with: the property sheet asks before drawing a tab, and redraws the
    // other tabs when it did.
    bool HoverChanged() const { return Hover() != drawnHover_; }
    // Left cap + extra part + right cap of the normal state.
    int PartsWidth() const { return leftWidth_ + extraWidth_ + rightWidth_; }

private:
    void SetParts(StretchParts& state, int leftCap, int rightCap, int middle, int extra);
    void FillMiddle(HDC dc, const RECT& rect, int id) const;

    StretchParts normal_, pressed_, hover_, disabled_;
    int leftWidth_ = 0;  // cached part widths, 0 = not yet known
    int rightWidth_ = 0;
    int extraWidth_ = 0;
    int vertical_ = 0;
    bool drawnHover_ = false;
};

}  // namespace klv
