/*
 * Skins a slider with button bitmaps and reads its values back through the slider API. ApplySkin
 * binds the two end buttons and assigns bitmaps before sizing, because the sizes come from the
 * bitmaps. DrawItem then routes draw requests to the parts by control id.
 */
#include "common/framework/win/SkinnedSlider.h"

#include "common/framework/SliderPosition.h"
#include "slider/win/SliderApi.h"

#include <initializer_list>

namespace klv {

namespace {

// The house spinner: a 13 x 23 body and 13 x 11 arrows.
constexpr ButtonBitmaps kBodyBitmaps = {283, 283, 283, 283, 283};
// In field order: normal 286, pressed 284, hover 285, spare 286, disabled 287.
constexpr ButtonBitmaps kLowBitmaps = {286, 284, 285, 286, 287};
constexpr ButtonBitmaps kHighBitmaps = {281, 279, 280, 281, 282};

RECT ScreenRect(HWND window) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

void SkinnedSlider::ApplySkin() {
    const HWND slider = Window();
    SliderSpinner(slider);
    Body().SetBitmaps(kBodyBitmaps);
    LowButton().Bind(SliderGetLoButton(slider));
    LowButton().SetBitmaps(kLowBitmaps);
    HighButton().Bind(SliderGetHiButton(slider));
    HighButton().SetBitmaps(kHighBitmaps);
    SizeToBitmaps();
    ::InvalidateRect(slider, nullptr, TRUE);
}

// Leaves out the thumb, which ApplySkin gives no bitmaps; SizeAllParts includes it.
void SkinnedSlider::SizeToBitmaps() {
    HighButton().SizeToBitmap();
    LowButton().SizeToBitmap();
    Body().SizeToBitmap();
}

void SkinnedSlider::SizeAllParts() {
    HighButton().SizeToBitmap();
    LowButton().SizeToBitmap();
    ThumbPart().SizeToBitmap();
    Body().SizeToBitmap();
}

void SkinnedSlider::DrawItem(const DRAWITEMSTRUCT* item) {
    // CtlID is unsigned, so this one test keeps the index between 0 and 3.
    if (item == nullptr || item->CtlID > 3) return;
    parts_[item->CtlID].DrawItem(item, false);
}

HWND SkinnedSlider::LowButtonWindow() const { return SliderGetLoButton(Window()); }
HWND SkinnedSlider::HighButtonWindow() const { return SliderGetHiButton(Window()); }
BOOL SkinnedSlider::MakeSpinner() const { return SliderSpinner(Window()); }
BOOL SkinnedSlider::IsHorizontal() const { return SliderIsHorizontal(Window()); }
int SkinnedSlider::LowPos() const { return SliderGetLoPos(Window()); }
int SkinnedSlider::HighPos() const { return SliderGetHiPos(Window()); }
int SkinnedSlider::Position() const { return SliderGetPos(Window()); }

// Window rectangles and cursor are all in screen coordinates, so they can be subtracted without
// conversion.
int SkinnedSlider::ValueAtCursor() const {
    const HWND slider = Window();
    const RECT s = ScreenRect(slider);
    const RECT high = ScreenRect(SliderGetHiButton(slider));
    const RECT low = ScreenRect(SliderGetLoButton(slider));
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    SliderTrack track;
    track.low = SliderGetLoPos(slider);
    track.high = SliderGetHiPos(slider);
    track.position = SliderGetPos(slider);
    if (SliderIsHorizontal(slider)) {
        // The track is what the end buttons leave free: a slider 200 wide with two buttons of 13
        // has 174. The offset counts from the low button's inner edge and is negative when the
        // cursor lies before it.
        track.length = (s.right - s.left) - (high.right - high.left) - (low.right - low.left);
        track.offset = cursor.x - low.right;
    } else {
        track.length = (s.bottom - s.top) - (high.bottom - high.top) - (low.bottom - low.top);
        track.offset = cursor.y - low.bottom;
    }
    return SliderPositionAt(track);
}

// Detaches the four parts from their windows; the SkinnedSlider object itself is not deleted here.
void DestroySkinnedSlider(SkinnedSlider* slider) {
    if (slider == nullptr) return;
    for (OwnerDrawButton* part :
         {&slider->Body(), &slider->LowButton(), &slider->HighButton(), &slider->ThumbPart()})
        part->Bind(nullptr);
}

}  // namespace klv
