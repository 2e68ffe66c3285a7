#pragma once
// The end of the page's vector band: the open path is closed, and the cached
// paths are optimised, linearised, laid on the rotary object and spooled in
// the form the engraver's generation takes. A page whose paths did not all
// fit the cache is failed instead, with a message to the user.
#include <cstdint>

#include "driver/render/WorkMemory.h"

namespace klv {

struct PDEV;

// 1 when the vectors were spooled; 0 when the page failed or a write failed.
int SpoolVectorBand(PDEV& pdev, WorkMemory& memory = HeapWorkMemory());

// VectorOptimizer bits.
constexpr int32_t kEnhancedVectors = 0x1;
constexpr int32_t kOptimizeVectors = 0x2;

}  // namespace klv
