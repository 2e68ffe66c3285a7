#pragma once
// A spinner of the slider library (window class "KLV_SLIDER") in the house
// look, for the go-to dialog and Relocate View. The library is loaded when
// the first spinner is made and stays loaded with the process (its window
// classes must outlive every spinner): a control panel whose SLIDER.dll is
// missing still starts, and shows its lengths without the spinners.
#include <windows.h>

#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

class Spinner {
public:
    // Makes the spinner a child of the parent with the id, at the place
    // (client pixels); false (and no window) without the slider library.
    bool Create(HWND parent, int id, const RECT& place);
    // Paints the part the item names (the spinner's WM_DRAWITEM).
    void DrawItem(const DRAWITEMSTRUCT* item);
    HWND Window() const { return body_.GetHandle(); }

private:
    OwnerDrawButton body_, low_, high_;
};

}  // namespace klv
