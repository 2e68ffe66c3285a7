#pragma once
// The vector optimiser over the page's path cache: each pen's paths are
// broken into segments, chained, merged and put in visiting order, and the
// cache is rebuilt from the result (pens 1..8 in turn).
#include <cstdint>

#include "driver/render/WorkMemory.h"

namespace klv {

struct PDEV;

// 1 when done or nothing to do; 0 when the memory ran out, the runs did not
// fit, or the rebuilt paths would not fit the cache: the cache is then as it
// was (whole, in drawing order).
int OptimizeVectors(PDEV& pdev, WorkMemory& memory = HeapWorkMemory());

// Cache units within which neighbouring short segments are joined: fixed for
// generations 7 and 8, from the pen's speed for older engravers.
double GetJoinTolerance(int32_t pen, const PDEV& pdev);

}  // namespace klv
