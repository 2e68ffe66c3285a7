#pragma once
// The profile of a one-axis move outside jobs: every step in one direction,
// one velocity segment that climbs from a crawl to the requested share of
// MaxVelVect and comes down to a stop.
#include <cstdint>
#include <vector>

namespace klv {

struct MotionParameters;
struct RampTable;

// Ramp slot of one-axis moves.
constexpr int32_t kOneSegmentRampSlot = 0;
// The segment starts and ends at this velocity, in/s.
constexpr double kOneSegmentCrawl = 0.05;

// n = |target - current| steps: `directions` gets n step codes (2 toward a
// smaller count, else 1) and `dwells` n dwells (ns) for `speed` per mille of
// MaxVelVect (0.1 % when not above 0). Returns n, or 0 when nothing moves or
// the arrays could not be had (no move is made then).
uint32_t BuildOneSegmentProfile(const RampTable& table, const MotionParameters& params, int32_t target,
                                int32_t current, std::vector<uint8_t>& directions,
                                std::vector<uint32_t>& dwells, int32_t speed);

}  // namespace klv
