#pragma once
// The Materials page's controls of the slider library in the library's skin:
// the three intensity sliders (-50 to 50 percent), the three air-flow sliders
// (0 to 4 steps) and the spinners of the thickness and the fixture value.
#include <windows.h>

#include "common/framework/win/SkinnedSlider.h"

namespace klv::zrvgui {

class MaterialsSliders {
public:
    // Skins the page's sliders and spinners and sets the sliders' ranges.
    void Attach(HWND page);
    // Paints a part of one of them; false for any other control.
    bool DrawItem(UINT controlId, const DRAWITEMSTRUCT* item);

private:
    static constexpr int kSliders = 6;
    static constexpr int kSpinners = 2;
    SkinnedSlider sliders_[kSliders];
    SkinnedSlider spinners_[kSpinners];
};

}  // namespace klv::zrvgui
