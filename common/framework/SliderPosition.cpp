/*
 * Scales a pixel offset linearly into the slider's range, working in 64 bits so that the span and
 * the final sum cannot overflow before the clamp.
 */
#include "common/framework/SliderPosition.h"

#include "common/framework/Numeric.h"

namespace klv {

int32_t SliderPositionAt(const SliderTrack& track) {
    const int64_t span = int64_t{track.high} - track.low;
    if (track.length == 0 || span == 0) return track.position;
    const double fraction = static_cast<double>(span) * track.offset / track.length;
    const int64_t value = int64_t{track.low} + RoundToInt(fraction);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace klv
