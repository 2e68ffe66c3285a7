#pragma once
// Small helpers the mini pages share: slider skins, window text, checks and
// visibility of their controls.
#include <windows.h>

#include <string>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SkinnedSlider.h"

namespace klv::zrvgui {

struct HorizontalSliderSkin {
    int body;
    ButtonBitmaps low, high, thumb;
};

// Binds a horizontal slider of the dialog and its arrow and thumb parts to
// the skin's bitmaps (the slider keeps its thumb).
void SkinHorizontalSlider(SkinnedSlider& slider, HWND dialog, int controlId,
                          const HorizontalSliderSkin& skin);
// Makes the dialog's slider a spinner in the mini pages' spinner skin.
void SkinMiniSpinner(SkinnedSlider& spinner, HWND dialog, int controlId);

std::u16string ControlText(HWND window);
void SetControlText(HWND window, const std::u16string& text);
bool IsChecked(HWND window);
void SetChecked(HWND window, bool checked);
void ShowControl(HWND window, bool show);
void EnableControl(HWND window, bool enable);

}  // namespace klv::zrvgui
