#pragma once
// The settings library's looks for its sliders (window class "KLV_SLIDER"):
// the vertical sliders of the power columns and the horizontal slider of the
// reduction width. Binds the four parts, sizes them to their bitmaps, enables
// the slider and lets the dialog show through around the parts.
#include "common/framework/win/SkinnedSlider.h"

namespace klv::zrvgui {

// The slider's body must already be attached to its window.
void SkinVerticalSlider(SkinnedSlider& slider);
void SkinHorizontalSlider(SkinnedSlider& slider);

// Tells the slider that the dialog painted the part of its WM_DRAWITEM: the
// dialog manager answers the sender with the dialog's message result, and a
// slider answered 0 paints its own plain look over the skin.
void MarkPartDrawn(HWND dialog);

}  // namespace klv::zrvgui
