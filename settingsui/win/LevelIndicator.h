#pragma once
// LevelIndicator: the bar beside each of the Manual Control page's vertical
// sliders. Its bitmap's white pixels turn cyan from the bottom up to the
// slider's value, so the level reads at a glance; disabled, it shows the
// plain bitmap.
#include <windows.h>

#include "common/framework/win/OwnerDrawButton.h"
#include "settingsui/win/SliderCalls.h"

namespace klv::zrvgui {

class LevelIndicator {
public:
    OwnerDrawButton& Button() { return button_; }
    void SetSlider(HWND slider, const SliderCalls* calls) {
        slider_ = slider;
        calls_ = calls;
    }
    void Invalidate() { ::InvalidateRect(button_.GetHandle(), nullptr, FALSE); }
    // Paints a whole-item draw; nothing for other actions.
    void Draw(const DRAWITEMSTRUCT* item, int bitmapId) const;

private:
    OwnerDrawButton button_;
    HWND slider_ = nullptr;
    const SliderCalls* calls_ = nullptr;
};

}  // namespace klv::zrvgui
