#pragma once
// The vector optimiser's work on the segments of one pen: chaining them end
// to end, merging straight and very short stretches, closing runs that come
// back to their start, and putting the runs in the order the head visits
// them (open runs nearest first, closed runs inside-out, each entered on a
// steep segment). Coordinates are path cache units (1/16 mil).
#include <cstdint>

#include "driver/render/WorkMemory.h"
#include "common/base/StorageLayout.h"

namespace klv {

// A straight piece of a path; start = end marks a deleted segment.
struct Segment {
    int32_t x0, y0, x1, y1;
};
KLV_ASSERT_SIZE(Segment, 16);

constexpr int32_t kNoRun = -1;
constexpr int32_t kNoSegment = -1;
constexpr int kEntryCandidates = 4;

// The run's place in the order.
enum RunState : int32_t { kOpenRun = 0, kClosedRun = 1, kFirstOrderNumber = 2 };

// One run of connected segments.
struct SegmentRun {
    int32_t first, last;              // its first and last segment (indices into the pen's segments)
    int32_t entry[kEntryCandidates];  // a closed run's candidate entry segments, steepest first
    double steepness[kEntryCandidates];
    int32_t minX, minY, maxX, maxY;  // a closed run's bounds
    int32_t size;                    // (maxX - minX) + (maxY - minY)
    int32_t state;                   // RunState, or the order number (2 and up)
    int32_t parent;                  // the smallest later closed run whose bounds hold this one's
    int32_t child;                   // first run this one holds
    int32_t sibling;                 // next run with the same parent
};

struct OptimizerParameters {
    double straightTolerance = 8.0;  // half a mil: how far a merged point may lie off its line
    int64_t snapDistance2 = 256;     // one mil, squared: ends this close are joined
    double detourTolerance = 16.0;   // one mil: how much longer a merged stretch may have been
    double joinTolerance = 32.0;     // neighbours this short together become one segment
    int32_t x = 0;                   // where the head is: the field's top right corner at the start
    int32_t y = 0;
    int32_t order = kFirstOrderNumber;  // the next order number
};

// Closed runs are entered on a steep side: further candidates count from this steepness.
constexpr double kSteepEntry = 4.0;
constexpr double kVerticalSteepness = 1.7e308;

double Steepness(const Segment& s);
int64_t SquaredDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by);
bool IsDeleted(const Segment& s);
void ReverseSegment(Segment& s);

// Greedy chaining: after each segment comes the later segment whose start
// or end lies nearest to its end, when within the snap distance, snapped
// onto that end (reversed when its end was nearer). 0 when the memory is not
// there (the segments are then as they were).
int ChainSegments(Segment* segments, int32_t count, const OptimizerParameters& parameters,
                  WorkMemory& memory);

// The inner points of first..last lie on the chord from first's start to
// last's end, within the straight-line and detour tolerances.
bool IsStraightRun(const Segment* first, const Segment* last, const OptimizerParameters& parameters);

// Open runs before closed ones, smaller before larger.
bool CompareRuns(const SegmentRun& a, const SegmentRun& b);
void SwapSegments(Segment& a, Segment& b);

// The steps of MergeSegments, in their order (the plain rules in the tests
// share all but the searches). First the runs split, merged, closed and
// sorted: their number, or -1 when more than `limit` would be needed.
int32_t FormRuns(Segment* segments, int32_t count, const OptimizerParameters& parameters, SegmentRun* runs,
                 int32_t limit);
int OrderOpenRuns(Segment* segments, SegmentRun* runs, int32_t count, OptimizerParameters& parameters,
                  WorkMemory& memory);
void LinkContainedRuns(SegmentRun* runs, int32_t count);
int OrderClosedRuns(Segment* segments, SegmentRun* runs, int32_t count, OptimizerParameters& parameters,
                    WorkMemory& memory);
// Open runs in their order, then closed runs in theirs.
void SortRunsByOrder(SegmentRun* runs, int32_t count);
// Reverses a run: segment order and each segment's direction.
void ReverseRun(Segment* segments, const SegmentRun& run);
// Makes a closed run begin with `segment`, from its end when `fromEnd`.
void EnterClosedRun(Segment* segments, const SegmentRun& run, int32_t segment, bool fromEnd);

// All of it over one pen's chained segments: the number of runs written to
// `runs` in their final order, or -1 when the runs or the memory ran out.
int32_t MergeSegments(Segment* segments, int32_t count, OptimizerParameters& parameters, SegmentRun* runs,
                      int32_t limit, WorkMemory& memory);

}  // namespace klv
