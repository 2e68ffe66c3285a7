/*
 * Dresses slider windows in the library's bitmaps. Each of the two skinning functions passes its
 * own four bitmap tables, for body, low end, high end and thumb, to Skin, which asks the slider
 * for its part windows, binds them and gives them their pictures. MarkPartDrawn serves the
 * painting that follows in the dialog.
 */
#include "settingsui/win/SliderSkins.h"

#include "settingsui/win/PrintModeDialogIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace {

// Slot order: normal, pressed, hover, spare, disabled.
constexpr ButtonBitmaps kVerticalBody = {IDB_SL_BODY_V, IDB_SL_BODY_V, IDB_SL_BODY_V, IDB_SL_BODY_V,
                                         IDB_SL_BODY_V};
// The top of a vertical slider is its low end: more (plus), the bottom less.
constexpr ButtonBitmaps kVerticalLow = {IDB_SL_PLUS_NORMAL, IDB_SL_PLUS_PRESSED, IDB_SL_PLUS_HOVER,
                                        IDB_SL_PLUS_NORMAL, IDB_SL_PLUS_DISABLED};
constexpr ButtonBitmaps kVerticalHigh = {IDB_SL_MINUS_NORMAL, IDB_SL_MINUS_PRESSED, IDB_SL_MINUS_HOVER,
                                         IDB_SL_MINUS_NORMAL, IDB_SL_MINUS_DISABLED};
// The thumb has no pressed picture of its own, so that slot repeats the normal one.
constexpr ButtonBitmaps kVerticalThumb = {IDB_SL_THUMB_V_NORMAL, IDB_SL_THUMB_V_NORMAL, IDB_SL_THUMB_V_HOVER,
                                          IDB_SL_THUMB_V_NORMAL, IDB_SL_THUMB_V_DISABLED};
constexpr ButtonBitmaps kHorizontalBody = {IDB_SL_BODY_H, IDB_SL_BODY_H, IDB_SL_BODY_H, IDB_SL_BODY_H,
                                           IDB_SL_BODY_H};
// Left is less, right more.
constexpr ButtonBitmaps kHorizontalLow = {IDB_SL_MINUS_NORMAL, IDB_SL_MINUS_PRESSED, IDB_SL_MINUS_HOVER,
                                          IDB_SL_MINUS_NORMAL, IDB_SL_ARROW_DISABLED};
// Both horizontal ends share one disabled picture, unlike the vertical ends.
constexpr ButtonBitmaps kHorizontalHigh = {IDB_SL_PLUS_NORMAL, IDB_SL_PLUS_PRESSED, IDB_SL_PLUS_HOVER,
                                           IDB_SL_PLUS_NORMAL, IDB_SL_ARROW_DISABLED};
constexpr ButtonBitmaps kHorizontalThumb = {IDB_SL_THUMB_H_NORMAL, IDB_SL_THUMB_H_NORMAL,
                                            IDB_SL_THUMB_H_HOVER, IDB_SL_THUMB_H_NORMAL,
                                            IDB_SL_THUMB_H_DISABLED};

// Does nothing when the slider has no window. Otherwise it leaves the window enabled, so a caller
// that wants the slider disabled has to disable it after this call.
void Skin(SkinnedSlider& slider, const ButtonBitmaps& body, const ButtonBitmaps& low,
          const ButtonBitmaps& high, const ButtonBitmaps& thumb) {
    const HWND window = slider.Window();
    if (window == nullptr) return;
    slider.Body().SetBitmaps(body);
    slider.LowButton().Bind(SliderGetLoButton(window));
    slider.LowButton().SetBitmaps(low);
    slider.HighButton().Bind(SliderGetHiButton(window));
    slider.HighButton().SetBitmaps(high);
    slider.ThumbPart().Bind(SliderGetThumbButton(window));
    slider.ThumbPart().SetBitmaps(thumb);
    // The parts are sized to their bitmaps, so all four need theirs first.
    slider.SizeAllParts();
    ::EnableWindow(window, TRUE);
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, ::GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

void SkinVerticalSlider(SkinnedSlider& slider) {
    Skin(slider, kVerticalBody, kVerticalLow, kVerticalHigh, kVerticalThumb);
}

void SkinHorizontalSlider(SkinnedSlider& slider) {
    Skin(slider, kHorizontalBody, kHorizontalLow, kHorizontalHigh, kHorizontalThumb);
}

// The message result is one value per dialog and another message handled in between can overwrite
// it, so call this after the painting, just before the handler returns.
void MarkPartDrawn(HWND dialog) { ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE); }

}  // namespace klv::zrvgui
