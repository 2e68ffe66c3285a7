#pragma once
// Limits and conversions the raster and vector execution share: the pen
// speed range a plan takes, pulses that fit their field, and the pen-up delay
// added to a dwell. Internal to the job processor.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace klv::execution {

// The pen's speed (percent of the maximum velocity) is clamped into this range
// before a plan: a speed of 0 would make every dwell and pulse infinite.
constexpr double kSlowestSpeedPercent = 0.1;
constexpr double kFastestSpeedPercent = 100.0;
constexpr int32_t kRotaryFixture = 1;  // FIXTURETYPE of the rotary fixture
constexpr double kNanosecondsPerMicrosecond = 1000.0;

inline double ClampSpeedPercent(double percent) {
    return std::clamp(percent, kSlowestSpeedPercent, kFastestSpeedPercent);
}

// A pulse value (ns) as its i32 field holds it: nothing below 0, saturated above.
inline int32_t PulseField(double value) {
    if (!(value > 0)) return 0;
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// A dwell lengthened by a pen-up delay in microseconds (a negative delay from
// a damaged setting adds nothing), saturated at the dwell's 32 bits.
inline uint32_t AddPenUpDelay(uint32_t dwell, int32_t delayMicroseconds) {
    const double sum = double(dwell) + std::max(0, delayMicroseconds) * kNanosecondsPerMicrosecond;
    return sum >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(sum);
}

}  // namespace klv::execution
