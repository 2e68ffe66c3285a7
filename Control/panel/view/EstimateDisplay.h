#pragma once
// Estimate View apart from its windows: the time text and the bar's fill.
#include <cstdint>
#include <string>

namespace klv {

constexpr int32_t kEstimatePerMille = 1000;

// "1:02:03" of milliseconds; "-" when no estimate is known (0).
std::u16string EstimateTimeText(uint32_t milliseconds);

// The right edge of the bar's blue fill inside a bar of the width (pixels):
// from 1 pixel inside the left edge to width x progress / 1000; the progress
// is held to 0..1000.
int32_t EstimateFillRight(int32_t width, int32_t perMille);

}  // namespace klv
