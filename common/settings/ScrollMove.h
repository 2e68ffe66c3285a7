#pragma once
// The scroll codes a scroll bar or slider reports in the low word of its
// WM_HSCROLL / WM_VSCROLL, by the system's values, so that portable code can
// decide what a scroll does. The Windows side checks them against SB_*.
namespace klv {

enum class ScrollMove : int {
    LineUp = 0,    // also line left
    LineDown = 1,  // also line right
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};

}  // namespace klv
