#pragma once
// The line bookkeeping of a raster band: which lines have content and where,
// the margin and rounding of each line's span, the scan direction of each
// line, and the reversal of the lines engraved westward.
#include <cstdint>

#include "driver/render/BandPixels.h"

namespace klv {

struct PDEV;

// Line direction marks besides 'E' and 'W'.
constexpr int32_t kLineUndecided = 0;
constexpr int32_t kLineEmpty = -1;

void FindLineExtents(PDEV& pdev, const BandBuffer& band);
void WidenLineExtents(PDEV& pdev, const BandBuffer& band);
void AssignScanDirections(PDEV& pdev);
void ReverseWestLines(PDEV& pdev, const BandBuffer& band);

// The span length a line is rounded up to: 2 or 8 pixels.
int32_t LineSpanMultiple(const PDEV& pdev);
// Pixels added each side of a line's content.
int32_t LineMargin(const PDEV& pdev);

}  // namespace klv
