/*
 * Builds the dwell arrays for jogging. For each array the step count is worked out first, the
 * memory is allocated to fit, and the ramp table then fills it; a fill that returns another count
 * than planned discards the array, so a half-written ramp is never handed out. X/Y gets a crawl
 * followed by an optional ramp, Z a single ramp.
 */
#include "Control/motion/JogRamps.h"

#include <new>

#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"

namespace klv {

namespace {

// Per mille to per cent, and the smallest per cent a Z jog runs at.
constexpr double kPerMilleToPercent = 10.0;
constexpr double kSlowestZPercent = 0.1;
constexpr double kNsPerSecond = 1e9;
constexpr double kUsPerSecond = 1e6;

bool Allocate(DwellArray& array, uint32_t count) {
    // A count of 0 still allocates one element, so that null means only that memory ran out.
    array.dwells.reset(new (std::nothrow) uint32_t[count == 0 ? 1 : count]());
    array.count = array.dwells ? count : 0;
    return array.dwells != nullptr;
}

bool BuildXY(const RampTable& table, const MotionParameters& params, int32_t manualSpeed, DwellArray& xy) {
    // The integer division drops tenths: a speed of 257 runs at 25 per cent.
    const int32_t percent = manualSpeed / 10;  // whole per cents, as the panel's speed steps
    const double target = params.MaxVelVect * percent / 100;
    // The crawl is followed by one of three things: more steps at crawl speed when the target
    // equals it, a ramp when the slot can reach the target, or nothing when the target is below
    // the slot's lowest velocity.
    uint32_t rampSteps = 0;
    if (target == kJogCrawlVelocity)
        rampSteps = kJogCrawlSteps;
    else if (target >= ramp_min_velocity(table, kJogXYRampSlot))
        rampSteps = numsteps_for_ramp(table, kJogXYRampSlot, kJogCrawlVelocity, target);
    if (!Allocate(xy, kJogCrawlSteps + rampSteps)) return false;
    uint32_t* first = xy.dwells.get();
    // The fill calls take the last element itself, not one past it.
    uint32_t* last = first + xy.count - 1;
    if (apply_const_vel(table, kJogXYRampSlot, kJogCrawlVelocity, kJogCrawlSteps, first, last) !=
        kJogCrawlSteps) {
        xy = DwellArray{};
        return false;
    }
    // A crawl without a ramp is a complete result, not a failure.
    if (rampSteps == 0) return true;
    first += kJogCrawlSteps;
    const uint32_t written =
        target == kJogCrawlVelocity
            ? apply_const_vel(table, kJogXYRampSlot, kJogCrawlVelocity, rampSteps, first, last)
            : apply_ramp(table, kJogXYRampSlot, kJogCrawlVelocity, target, first, last);
    if (written != rampSteps) xy = DwellArray{};
    return xy.Present();
}

bool BuildZ(const RampTable& table, const MotionParameters& params, int32_t zSpeed, DwellArray& z) {
    if (params.DmaxZ <= 0) return false;
    const double start = kUsPerSecond / params.DmaxZ;
    const double target = ZJogTargetVelocity(params, zSpeed);
    const uint32_t steps = numsteps_for_ramp(table, kJogZRampSlot, start, target);
    if (steps == 0 || !Allocate(z, steps)) return false;
    if (apply_ramp(table, kJogZRampSlot, start, target, z.dwells.get(), z.dwells.get() + steps - 1) != steps)
        z = DwellArray{};
    return z.Present();
}

}  // namespace

double ZJogTargetVelocity(const MotionParameters& params, int32_t zSpeed) {
    // Dividing by a double keeps the tenths that X/Y drops: 257 gives 25.7 per cent.
    double percent = zSpeed / kPerMilleToPercent;
    if (!(percent > 0)) percent = kSlowestZPercent;
    return percent * params.MaxVelVect / 100;
}

bool BuildJogRamps(const RampTable& table, const MotionParameters& params, int32_t manualSpeed,
                   int32_t zSpeed, int32_t mode, JogRamps& ramps) {
    ramps = JogRamps{};
    bool ok = true;
    if (mode != kJogRampsZ) ok = BuildXY(table, params, manualSpeed, ramps.xy);
    if (mode != kJogRampsZ && mode != kJogRampsBoth) return ok;
    // BuildZ stands first so that Z is still built when X/Y failed; the result is false if either
    // did.
    return BuildZ(table, params, zSpeed, ramps.z) && ok;
}

}  // namespace klv
