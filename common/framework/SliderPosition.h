#pragma once
// The slider position under a point of the track. The track runs between the
// low-end and the high-end arrow buttons; the low end is left (horizontal)
// or at the top (vertical: positions count from the top).
#include <cstdint>

namespace klv {

struct SliderTrack {
    int32_t low = 0;       // SliderGetLoPos
    int32_t high = 0;      // SliderGetHiPos
    int32_t position = 0;  // SliderGetPos: the answer when nothing can be measured
    int32_t length = 0;    // slider length - both arrow buttons' lengths, in pixels
    int32_t offset = 0;    // pixels from the low button's inner edge to the point
};

// low + RoundToInt(span x offset / length); the current position when the
// track has no length or the range is empty. Points before the low button
// give values below the low end (the caller clamps or ignores them).
int32_t SliderPositionAt(const SliderTrack& track);

}  // namespace klv
