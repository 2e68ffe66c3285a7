/*
 * Pure slider arithmetic in which small helpers pick x or y by orientation, so horizontal and
 * vertical sliders share the same formulas. The part sizes must be filled in first; the layout
 * then writes positions and leaves sizes alone. Track length and offset depend on sizes only, so
 * they can be asked before or after a layout.
 */
#include "slider/SliderLayout.h"

#include <initializer_list>

namespace klv {

namespace {

// Along the long side: start and length; across it: start and length.
int32_t& Along(PartBox& box, bool horizontal) { return horizontal ? box.x : box.y; }
int32_t& Across(PartBox& box, bool horizontal) { return horizontal ? box.y : box.x; }
int32_t LengthAlong(const PartBox& box, bool horizontal) { return horizontal ? box.width : box.height; }
int32_t LengthAcross(const PartBox& box, bool horizontal) { return horizontal ? box.height : box.width; }

}  // namespace

int32_t ClampPosition(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

int32_t SliderTrackLength(const SliderGeometry& g) {
    const int32_t length = g.horizontal ? g.width : g.height;
    return length - LengthAlong(g.low, g.horizontal) - LengthAlong(g.high, g.horizontal);
}

int32_t SliderTrackOffset(const SliderGeometry& g, int32_t x, int32_t y) {
    return (g.horizontal ? x : y) - LengthAlong(g.low, g.horizontal);
}

void LayOutSlider(SliderGeometry& g, int32_t low, int32_t high, int32_t position) {
    const bool h = g.horizontal;
    const int32_t length = h ? g.width : g.height;
    const int32_t cross = h ? g.height : g.width;
    for (PartBox* part : {&g.low, &g.high, &g.thumb}) Across(*part, h) = (cross - LengthAcross(*part, h)) / 2;
    Along(g.low, h) = 0;
    Along(g.high, h) = length - LengthAlong(g.high, h);

    const int32_t trackStart = LengthAlong(g.low, h);
    const int32_t track = SliderTrackLength(g);
    const int32_t thumb = LengthAlong(g.thumb, h);
    const int64_t span = int64_t{high} - low;
    // 64 bits hold the product of a wide range and the track; an empty range gives 0 instead of a
    // division by zero. Position 50 of 0 to 100 on a 160-pixel track gives 80, so a 10-pixel thumb
    // behind a 20-pixel button starts at 95.
    const int64_t along = span > 0 ? (int64_t{position} - low) * track / span : 0;
    int64_t start = trackStart + along - thumb / 2;
    if (start > trackStart + track - thumb) start = trackStart + track - thumb;
    // Tested last so that it wins when the thumb is longer than the track.
    if (start < trackStart) start = trackStart;
    Along(g.thumb, h) = static_cast<int32_t>(start);
}

}  // namespace klv
