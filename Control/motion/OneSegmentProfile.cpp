/*
 * Turns a one-axis move into one direction code and one dwell per step. The distance is checked
 * and the arrays are sized first, then VelocityProfiler fills the dwells from a two-entry segment
 * list under the planner lock. A failure on the way empties both arrays and returns 0, so the
 * caller is not left with a half-made move.
 */
#include "Control/motion/OneSegmentProfile.h"

#include <cstdlib>
#include <new>

#include "Control/motion/MotionParameters.h"
#include "Control/motion/PlanTypes.h"
#include "Control/motion/VelocityProfiler.h"

namespace klv {

namespace {

constexpr double kPercentPerPerMille = 10.0;
constexpr double kSlowestPercent = 0.1;
// Steps beyond this are no move of one axis: no engraver travels that far.
constexpr int64_t kMostSteps = 100000000;
// Direction codes of the move packets.
constexpr uint8_t kTowardLarger = 1;
constexpr uint8_t kTowardSmaller = 2;

}  // namespace

uint32_t BuildOneSegmentProfile(const RampTable& table, const MotionParameters& params, int32_t target,
                                int32_t current, std::vector<uint8_t>& directions,
                                std::vector<uint32_t>& dwells, int32_t speed) {
    directions.clear();
    dwells.clear();
    // Widened before the subtraction, so positions at opposite ends of the int32_t range do not
    // overflow.
    const int64_t n = std::llabs(int64_t(target) - current);
    if (n == 0 || n > kMostSteps) return 0;
    // A speed of 250 per mille gives 25 %.
    const double percent = speed > 0 ? speed / kPercentPerPerMille : kSlowestPercent;
    RampSegment list[2];
    list[0].PreviousVelocity = kOneSegmentCrawl;
    list[0].TargetVelocity = params.MaxVelVect * percent / 100;
    list[0].NumofMoves = static_cast<int32_t>(n);
    list[0].LastIndex = 1;
    // The closing entry has no moves of its own; it gives the crawl at which the first segment
    // ends.
    list[1].PreviousVelocity = kOneSegmentCrawl;
    list[1].TargetVelocity = 0;
    list[1].NumofMoves = 0;
    try {
        directions.assign(size_t(n), target < current ? kTowardSmaller : kTowardLarger);
        dwells.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        directions.clear();
        dwells.clear();
        return 0;
    }
    ScopedLock hold(planner_lock());
    if (!VelocityProfiler(table, kOneSegmentRampSlot, 2, list, dwells.data(), dwells.data() + dwells.size(),
                          nullptr)) {
        directions.clear();
        dwells.clear();
        return 0;
    }
    return static_cast<uint32_t>(n);
}

}  // namespace klv
