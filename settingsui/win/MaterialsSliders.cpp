/*
 * Skins the page's six sliders and two spinners and routes owner-draw requests to them. Two tables
 * of control ids drive both jobs: entry i describes sliders_[i] or spinners_[i]. Attach must run
 * once the dialog's controls exist and before DrawItem has anything to paint.
 */
#include "settingsui/win/MaterialsSliders.h"

#include "settingsui/core/PageRules.h"
#include "settingsui/win/MiniPageControls.h"
#include "settingsui/win/MiniPageIds.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace {

// Track 282, arrows 248/251/249 and 244/245/246 with the disabled arrow 286,
// thumb 290/292/293: the library's horizontal slider.
const HorizontalSliderSkin kSliderSkin = {
    IDB_MINI_DENSITY_TRACK,
    {IDB_MINI_ENHANCE_LEFT, IDB_MINI_ENHANCE_LEFT_PRESSED, IDB_MINI_ENHANCE_LEFT_HOVER, 0,
     IDB_MINI_ARROW_DISABLED},
    {IDB_MINI_ENHANCE_RIGHT, IDB_MINI_ENHANCE_RIGHT_PRESSED, IDB_MINI_ENHANCE_RIGHT_HOVER, 0,
     IDB_MINI_ARROW_DISABLED},
    {IDB_MINI_THUMB, IDB_MINI_THUMB, IDB_MINI_THUMB_HOVER, 0, IDB_MINI_THUMB_DISABLED},
};

// Row order is the index into sliders_. The limits are inclusive, so the air rows' 0 to 4 gives
// five positions.
constexpr struct {
    int id;
    int low, high;
} kSliderRanges[] = {
    {IDC_MP_RASTER_SLIDER, kIntensityMin, kIntensityMax}, {IDC_MP_MARK_SLIDER, kIntensityMin, kIntensityMax},
    {IDC_MP_CUT_SLIDER, kIntensityMin, kIntensityMax},    {IDC_MP_AIR_RASTER_SLIDER, 0, kAirPositions},
    {IDC_MP_AIR_MARK_SLIDER, 0, kAirPositions},           {IDC_MP_AIR_CUT_SLIDER, 0, kAirPositions},
};
constexpr int kSpinnerIds[] = {IDC_MP_THICKNESS_SPIN, IDC_MP_FIXTURE_SPIN};

}  // namespace

// The asserts tie each table's length to its member array, so adding a row without raising
// kSliders, or the reverse, stops the build instead of letting the loops run out of step.
void MaterialsSliders::Attach(HWND page) {
    static_assert(sizeof kSliderRanges / sizeof kSliderRanges[0] == kSliders);
    static_assert(sizeof kSpinnerIds / sizeof kSpinnerIds[0] == kSpinners);
    for (int i = 0; i < kSliders; ++i) {
        SkinHorizontalSlider(sliders_[i], page, kSliderRanges[i].id, kSliderSkin);
        // The range goes to the slider's window, which is known only after the skin call has bound
        // it.
        SliderSetRange(sliders_[i].Window(), kSliderRanges[i].low, kSliderRanges[i].high);
    }
    for (int i = 0; i < kSpinners; ++i) SkinMiniSpinner(spinners_[i], page, kSpinnerIds[i]);
}

// The id picks the slider, whose own DrawItem then finds the part to paint. False lets the caller
// try its other owner-drawn controls.
bool MaterialsSliders::DrawItem(UINT controlId, const DRAWITEMSTRUCT* item) {
    for (int i = 0; i < kSliders; ++i) {
        if (controlId != static_cast<UINT>(kSliderRanges[i].id)) continue;
        sliders_[i].DrawItem(item);
        return true;
    }
    for (int i = 0; i < kSpinners; ++i) {
        if (controlId != static_cast<UINT>(kSpinnerIds[i])) continue;
        spinners_[i].DrawItem(item);
        return true;
    }
    return false;
}

}  // namespace klv::zrvgui
