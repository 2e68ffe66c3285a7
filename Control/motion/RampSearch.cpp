// How fast a ramp can get within a number of steps: a narrowing search over
// the step count of candidate velocities.
#include <algorithm>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/RampTable.h"

namespace klv {
namespace {

using StepCount = uint32_t (*)(const RampTable&, int32_t, double, double);

// Each public search passes its own texts, so a refusal logged from the shared code names the
// function that was called.
struct SearchMessages {
    const char* uninitialised;
    const char* negative;
};

// Big steps shrink fast and small ones slowly: 6 becomes 3, then 2; below 1 the divisor is only
// 1.01, then 1.001. Going from 0.01 to the 0.001 cut-off alone takes about 2,300 rounds, each with
// one count call.
double shrink(double step) {
    if (step >= 2) step /= 2;
    if (step >= 1) return step / 1.5;
    if (step > 0.01) return step / 1.01;
    return step / 1.001;
}

bool search_allowed(const RampTable& table, int32_t slot, double v, const SearchMessages& messages) {
    if (slot < 0 || slot > 9 || !table.slots[slot].ready) {
        motion_debug_message(messages.uninitialised);
        return false;
    }
    if (v < 0) {
        motion_debug_message(messages.negative);
        return false;
    }
    return true;
}

double search_max(const RampTable& table, int32_t slot, double vs, uint32_t n, StepCount count,
                  const SearchMessages& messages) {
    if (!search_allowed(table, slot, vs, messages)) return 0;
    const RampProfile& p = table.slots[slot];
    if (n == 0) return p.minVelocity;
    double step = p.maxVelocity - vs;
    double best = vs;
    // Both counters return 0 for a start below the minimum, which would pass as fitting, so the
    // start is raised first.
    vs = std::clamp(vs, p.minVelocity, p.maxVelocity);
    double candidate = p.maxVelocity;
    for (;;) {
        const uint32_t s = count(table, slot, vs, candidate);
        if (s > n) {
            // Too many steps: go back to the last velocity that fitted plus the current step. From
            // 2 towards a maximum of 10, the tries are 10, 10 again (2 + 8), then 4.67 once the
            // step has shrunk to 2.67.
            candidate = std::clamp(best + step, vs, p.maxVelocity);
        } else {
            best = candidate;
            if (s == n || candidate >= p.maxVelocity) break;
            candidate = std::clamp(candidate + step, vs, p.maxVelocity);
        }
        step = shrink(step);
        if (step <= 0.001) break;
    }
    // The candidate chosen just before the step ran out was never counted, so the last fitting one
    // is returned.
    return std::clamp(best, vs, p.maxVelocity);
}

double search_min(const RampTable& table, int32_t slot, double ve, uint32_t n, StepCount count,
                  const SearchMessages& messages) {
    if (!search_allowed(table, slot, ve, messages)) return 0;
    const RampProfile& p = table.slots[slot];
    if (n == 0) return p.minVelocity;
    double best = ve;
    // With the whole of ve as step, the first retreat is clamped to ve itself, which needs 0 steps
    // and so fits.
    double step = ve;
    ve = std::clamp(ve, p.minVelocity, p.maxVelocity);
    double candidate = p.minVelocity;
    for (;;) {
        // The slower velocity goes first: the approximate counter raises its end to its start, so
        // swapped arguments would count 0.
        const uint32_t s = count(table, slot, candidate, ve);
        if (s > n) {
            candidate = std::clamp(best + step, p.minVelocity, ve);
        } else {
            best = candidate;
            if (s == n || candidate <= p.minVelocity) break;
            candidate = std::clamp(candidate - step, p.minVelocity, ve);
        }
        step = shrink(step);
        if (step <= 0.001) break;
    }
    return std::clamp(best, p.minVelocity, ve);
}

}  // namespace

// For a symmetric move pass half its steps, as the raster planner does. A refusal returns 0, but n
// = 0 returns the slot's minimum.
double maxvel_based_on_numsteps(const RampTable& table, int32_t slot, double vs, uint32_t n) {
    return search_max(table, slot, vs, n, numsteps_for_ramp,
                      {"maxvel_based_on_numsteps: uninitialized ramp, abort\n",
                       "maxvel_based_on_numsteps:  velocity<0, abort\n"});
}

double minvel_based_on_numsteps(const RampTable& table, int32_t slot, double ve, uint32_t n) {
    return search_min(table, slot, ve, n, numsteps_for_ramp,
                      {"minvel_based_on_numsteps: uninitialized ramp, abort\n",
                       "minvel_based_on_numsteps:  velocity<0, abort\n"});
}

double maxvel_based_on_approxnumsteps(const RampTable& table, int32_t slot, double vs, uint32_t n) {
    // Counts come from a 100-entry table and move in jumps, so an exact match with n may never
    // occur.
    return search_max(table, slot, vs, n, approx_numsteps_for_ramp,
                      {"maxvel_based_on_approxnumsteps: uninitialized ramp, abort\n",
                       "maxvel_based_on_approxnumsteps:  velocity<0, abort\n"});
}

double minvel_based_on_approxnumsteps(const RampTable& table, int32_t slot, double ve, uint32_t n) {
    return search_min(table, slot, ve, n, approx_numsteps_for_ramp,
                      {"minvel_based_on_approxnumsteps: uninitialized ramp, abort\n",
                       "minvel_based_on_approxnumsteps:  velocity<0, abort\n"});
}

}  // namespace klv
