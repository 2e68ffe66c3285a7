#pragma once
// Limits and codes the pages' values share.
#include <cstdint>

namespace klv {

constexpr int32_t kPenPowerMax = 1000;  // tenths of a percent
constexpr int32_t kPenPpiMin = 10;      // pulses per inch
constexpr int32_t kPenPpiMax = 1000;
constexpr int16_t kOrientationPortrait = 1;  // dmOrientation

// Scroll bar codes (the low word of a scroll message's wParam).
enum ScrollCode : int {
    kScrollLineUp = 0,  // line left on a horizontal bar
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,  // leftmost
    kScrollBottom = 7,
    kScrollEnd = 8,
};

}  // namespace klv
