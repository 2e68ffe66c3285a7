#pragma once
// Turns a segment list into one dwell per step along the ramps of one slot,
// after repairing the list and lowering velocities until every segment's
// ramps fit into its steps.
#include <cstdint>

#include "Control/motion/PlanTypes.h"

namespace klv {

struct RampTable;
class RampMemo;

// Segment i (i = 0 .. S-2) starts at entry i's PreviousVelocity, cruises at
// its TargetVelocity and ends at entry i+1's PreviousVelocity over its
// NumofMoves steps. Writes into [first, last); summary, when given, holds S-1
// records. False when the arguments are bad or a segment's dwells could not
// all be written. Ramps walked before are taken from `memo` when given (a
// plan's own otherwise), and those walked now are kept in it.
bool VelocityProfiler(const RampTable& ramps, int32_t slot, int32_t S, RampSegment* list, uint32_t* first,
                      uint32_t* last, RampSummary* summary, bool csv = false, RampMemo* memo = nullptr);

bool check_ramp_segments(int32_t S, RampSegment* list);
bool limit_ramp_velocities(const RampTable& ramps, int32_t slot, int32_t S, RampSegment* list);
double ramp_velocity_factor(int64_t shortfall);
bool dump_ramp_segments_csv(const char* fileName, int32_t S, const RampSegment* list);

}  // namespace klv
