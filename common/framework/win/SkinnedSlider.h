#pragma once
// SkinnedSlider: gives a slider control of SLIDER.DLL (window class
// "KLV_SLIDER") the house look. ApplySkin turns it into a spinner and binds
// owner-drawn bitmap parts to the control and its arrow buttons; the owning
// dialog forwards the slider's WM_DRAWITEM (wParam: the slider's control id)
// to DrawItem, which paints the part the item names.
//
// Parts: 0 the slider itself (the dialog binds it, usually with Attach or
// AttachDlgItem on the slider's control id), 1 the low-end arrow, 2 the
// high-end arrow, 3 the thumb (bound only by dialogs that show one).
//
// Contract on the cursor query: the framework names it ValueAtCursor (the
// same operation other descriptions call PositionAtCursor). It answers a
// slider position; a vertical slider counts from the top, so a page shows
// the upper end minus it.
#include <windows.h>

#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

class SkinnedSlider {
public:
    OwnerDrawButton& Body() { return parts_[0]; }
    OwnerDrawButton& LowButton() { return parts_[1]; }
    OwnerDrawButton& HighButton() { return parts_[2]; }
    OwnerDrawButton& ThumbPart() { return parts_[3]; }
    HWND Window() const { return parts_[0].GetHandle(); }

    // Spinner, body and arrow bitmaps, parts sized to them, slider redrawn.
    void ApplySkin();
    void SizeToBitmaps();  // parts 2, 1, 0
    void SizeAllParts();   // parts 2, 1, 3, 0
    // Draws the part the item's id names (0 to 3); nothing for other ids.
    void DrawItem(const DRAWITEMSTRUCT* item);

    HWND LowButtonWindow() const;
    HWND HighButtonWindow() const;
    BOOL MakeSpinner() const;
    BOOL IsHorizontal() const;
    int LowPos() const;
    int HighPos() const;
    int Position() const;

    // The slider position under the mouse cursor: the low end plus the
    // range's share of the cursor's distance along the track between the two
    // arrow buttons; the current position when the track has no length or
    // the range is empty. A cursor before the low button gives a value below
    // the low end: the caller clamps or ignores it.
    int ValueAtCursor() const;

private:
    OwnerDrawButton parts_[4];
};

// Returns the slider to its empty state (every part unbound); the clean-up
// routine of dialogs that embed sliders. The parts own no windows.
void DestroySkinnedSlider(SkinnedSlider* slider);

}  // namespace klv
