/*
 * Dresses slider-library controls in bitmaps and wraps the common window calls so that callers may
 * pass a control that a template lacks. The skin functions find the control by id, bind its parts,
 * hand over the bitmaps and only then size and repaint it. The remaining helpers take a window
 * handle and do nothing, or give an empty or false answer, when it is null.
 */
#include "settingsui/win/MiniPageControls.h"

#include "settingsui/win/MiniPageIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace {

// The count includes the terminating null, so at most 63 characters are read.
constexpr int kTextChars = 64;  // longer than any value the pages' edits take

}  // namespace

void SkinHorizontalSlider(SkinnedSlider& slider, HWND dialog, int controlId,
                          const HorizontalSliderSkin& skin) {
    const HWND window = ::GetDlgItem(dialog, controlId);
    slider.Body().Bind(window);
    // Without the control there are no arrow or thumb windows to ask for, so the slider stays
    // bound to null.
    if (window == nullptr) return;
    slider.Body().SetBitmaps({skin.body, skin.body, skin.body, 0, skin.body});
    slider.LowButton().Bind(SliderGetLoButton(window));
    slider.LowButton().SetBitmaps(skin.low);
    slider.HighButton().Bind(SliderGetHiButton(window));
    slider.HighButton().SetBitmaps(skin.high);
    slider.ThumbPart().Bind(SliderGetThumbButton(window));
    slider.ThumbPart().SetBitmaps(skin.thumb);
    // The page's background shows around the slider's parts.
    ::SetWindowLongW(window, GWL_EXSTYLE, ::GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    // Sizing waits until the body, both arrows and the thumb have their bitmaps.
    slider.SizeAllParts();
    ::InvalidateRect(window, nullptr, TRUE);
}

void SkinMiniSpinner(SkinnedSlider& spinner, HWND dialog, int controlId) {
    spinner.Body().Bind(::GetDlgItem(dialog, controlId));
    if (spinner.Window() == nullptr) return;
    // The general skin goes on first, so the mini pages' bitmaps set below are the ones that stay.
    spinner.ApplySkin();
    spinner.Body().SetBitmaps(
        {IDB_MINI_SPIN_BODY, IDB_MINI_SPIN_BODY, IDB_MINI_SPIN_BODY, 0, IDB_MINI_SPIN_BODY});
    spinner.LowButton().SetBitmaps({IDB_MINI_SPIN_LOW, IDB_MINI_SPIN_LOW_PRESSED, IDB_MINI_SPIN_LOW_HOVER, 0,
                                    IDB_MINI_SPIN_LOW_DISABLED});
    spinner.HighButton().SetBitmaps({IDB_MINI_SPIN_HIGH, IDB_MINI_SPIN_HIGH_PRESSED, IDB_MINI_SPIN_HIGH_HOVER,
                                     0, IDB_MINI_SPIN_HIGH_DISABLED});
    spinner.SizeToBitmaps();
    ::InvalidateRect(spinner.Window(), nullptr, TRUE);
}

// Longer text is cut to the buffer, and a null window gives an empty string. The casts rely on
// wchar_t being 16 bits wide on Windows.
std::u16string ControlText(HWND window) {
    wchar_t text[kTextChars] = {};
    const int length = window != nullptr ? ::GetWindowTextW(window, text, kTextChars) : 0;
    return std::u16string(reinterpret_cast<const char16_t*>(text),
                          length > 0 ? static_cast<size_t>(length) : 0);
}

// Setting a single-line edit's text sends EN_CHANGE to its parent before this returns, so a page's
// change handler runs inside the call.
void SetControlText(HWND window, const std::u16string& text) {
    if (window != nullptr) ::SetWindowTextW(window, reinterpret_cast<const wchar_t*>(text.c_str()));
}

// A three-state box in its indeterminate state counts as unchecked.
bool IsChecked(HWND window) {
    return window != nullptr && ::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// BM_SETCHECK sends no click notification, so the page's command handler does not run.
void SetChecked(HWND window, bool checked) {
    if (window != nullptr) ::SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void ShowControl(HWND window, bool show) {
    if (window != nullptr) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

void EnableControl(HWND window, bool enable) {
    if (window != nullptr) ::EnableWindow(window, enable ? TRUE : FALSE);
}

}  // namespace klv::zrvgui
