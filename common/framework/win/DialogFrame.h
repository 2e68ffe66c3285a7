#pragma once
// The frame of a free-standing skinned dialog: three thin owner-drawn lines
// (left, right and bottom) under its header bar, each two 2-pixel lines, dark
// grey outside and red inside, and a window region with rounded top corners.
// The lines' control ids are the program's (see FrameworkBuild).
#include <windows.h>

namespace klv {

inline constexpr COLORREF kFrameGrey = 0x404040;
inline constexpr COLORREF kFrameRed = 0x0000CF;

class DialogFrame {
public:
    // Binds the three lines of the dialog, lays them out along its edges
    // below the header and rounds the dialog's top corners. Call once the
    // dialog has its final size.
    void Attach(HWND dialog, HWND header);
    // Paints a line of this frame (result 1); 0 for any other control.
    int DrawItem(UINT controlId, const DRAWITEMSTRUCT* item) const;

private:
    HWND left_ = nullptr;
    HWND right_ = nullptr;
    HWND bottom_ = nullptr;
};

// The frame line painters (only when the item is drawn entire), 2-pixel pens.
void DrawFrameEdgeV(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second);
void DrawFrameEdgeH(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second);

// One-pixel lines along a rectangle's left edge (vertical) or top edge
// (horizontal), the second colour one pixel in (property page frames).
void DrawEdgeV(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second);
void DrawEdgeH(const DRAWITEMSTRUCT* item, COLORREF first, COLORREF second);

}  // namespace klv
