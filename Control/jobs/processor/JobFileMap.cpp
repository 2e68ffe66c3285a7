/*
 * Works out by arithmetic alone which aligned stretch of a file has to be mapped to reach the
 * requested bytes.
 */
#include "Control/jobs/processor/JobFileMap.h"

namespace klv {

bool PlanJobView(uint64_t fileSize, uint64_t count, uint64_t offset, uint64_t granularity,
                 JobViewPlan& plan) {
    if (offset >= fileSize || granularity == 0) return false;
    const uint64_t remainder = offset % granularity;
    const uint64_t available = fileSize - offset;
    const uint64_t job = (count == 0 || count > available) ? available : count;
    if (job + remainder > kMaxJobViewLength) return false;
    // For size 10000, offset 5000, count 0 and granularity 4096 the plan is {4096, 5904, 904}.
    plan = {offset - remainder, job + remainder, static_cast<uint32_t>(remainder)};
    return true;
}

}  // namespace klv
