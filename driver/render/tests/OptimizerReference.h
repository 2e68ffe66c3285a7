#pragma once
// The vector optimiser's ordering rules written the plain way: every
// candidate compared with every other, as the rules read. The driver answers
// the same questions with a point index; the tests and the benchmark hold its
// results against these.
#include <cstdint>

#include "driver/render/SegmentOptimizer.h"

namespace klv::test {

void ReferenceChainSegments(Segment* segments, int32_t count, const OptimizerParameters& parameters);
void ReferenceOrderOpenRuns(Segment* segments, SegmentRun* runs, int32_t count,
                            OptimizerParameters& parameters);
void ReferenceOrderClosedRuns(Segment* segments, SegmentRun* runs, int32_t count,
                              OptimizerParameters& parameters);
// Chaining and merging of one pen, with the plain searches.
int32_t ReferenceOptimizePen(Segment* segments, int32_t count, OptimizerParameters& parameters,
                             SegmentRun* runs, int32_t limit);

}  // namespace klv::test
