/*
 * Builds the velocity ramp profiles, one per slot, from the motion parameters. build_all_ramps
 * picks times, sample base and velocities for each slot; a builder checks them, stores them and
 * writes raw samples of the curve. normalise_ramp then scales the samples to 0..1, sums them and
 * tabulates step counts. The ready flag ties these steps together: storing new fields clears it,
 * and only a completed scaling sets it.
 */
#include <cmath>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "common/base/StableMath.h"

namespace klv {

RampTable& ramp_table() {
    static RampTable table;
    return table;
}

namespace {

// Below this the sample step T / 1001 would be zero.
constexpr uint32_t kShortestRampTime = kRampSamples;

bool arguments_valid(int32_t slot, uint32_t T, uint32_t Tmin, uint32_t B, double vmin, double vmax,
                     double limit) {
    // Comparisons with NaN are false, so a NaN velocity is refused too.
    return slot >= 0 && slot <= 9 && B >= 1000 && vmin >= 0 && vmax <= limit && T >= Tmin &&
           T >= kShortestRampTime;
}

void store_fields(RampProfile& p, uint32_t T, uint32_t Tmin, double factor, uint32_t B, double vmin,
                  double vmax) {
    p.shortestTime = Tmin;
    p.factor = factor;
    p.minVelocity = vmin;
    p.maxVelocity = vmax;
    p.sampleBase = B;
    p.longestTime = T;
    // Without this, normalise_ramp would return early and leave the new samples unscaled.
    p.ready = false;
}

// 4294 ms is the most that fits 32 bits in nanoseconds. Anything outside 1..4294 becomes 0, which
// as a ramp time T is below kShortestRampTime, so the builder refuses it.
uint32_t ms_to_ns(int32_t ms) { return ms > 0 && ms <= 4294 ? static_cast<uint32_t>(ms) * 1000000u : 0; }

// A dwell limit of 0 gives no usable velocity; -1 makes the builder refuse it.
double velocity_for_dwell_limit(int32_t dwell) { return dwell > 0 ? 1e6 / dwell : -1.0; }

}  // namespace

bool build_sramp_parabolic(RampTable& table, int32_t slot, uint32_t T, uint32_t Tmin, double factor,
                           uint32_t B, double vmin, double vmax, double exponent, double limit) {
    // With an exponent of 0 every power is 1 and the curve is flat, leaving no range to scale.
    // Refusing here, before store_fields, leaves the slot's earlier profile as it was.
    if (!arguments_valid(slot, T, Tmin, B, vmin, vmax, limit) || exponent == 0) {
        motion_debug_message("build_sramp_parabolic:  bad arg, abort\n");
        return false;
    }
    RampProfile& p = table.slots[slot];
    store_fields(p, T, Tmin, factor, B, vmin, vmax);
    // Whole-number division: with 1001 samples and T = 300000000, dt is 299700, P is 500 and Q is
    // 1001.
    const uint32_t dt = T / kRampSamples;
    const uint32_t half = T / 2;
    const uint32_t P = half / dt;
    const uint32_t Q = T / dt;
    // Truncating dt can push Q past the array: T = 2001 gives dt = 1 and Q = 2001, hence the cap.
    const uint32_t end = Q < kRampSamples ? Q : kRampSamples;
    for (uint32_t i = 0; i < P && i < kRampSamples; ++i)
        p.samples[i] = StablePow(double(i) * dt, exponent) / (2.0 * half);
    // The second part is the first one turned about its end: the same power curve, measured back
    // from T and subtracted from M, so the samples approach M as the time left runs out.
    const double M = 2.0 * p.samples[P - 1];
    for (uint32_t i = P; i < end; ++i)
        p.samples[i] = M - StablePow(double(T) - double(i + 1) * dt, exponent) / (2.0 * half);
    return normalise_ramp(table, slot);
}

bool build_ramp_linear(RampTable& table, int32_t slot, uint32_t T, uint32_t Tmin, double factor, uint32_t B,
                       double vmin, double vmax, double limit) {
    if (!arguments_valid(slot, T, Tmin, B, vmin, vmax, limit)) {
        motion_debug_message("build_ramp_linear:  bad arg, abort\n");
        return false;
    }
    RampProfile& p = table.slots[slot];
    store_fields(p, T, Tmin, factor, B, vmin, vmax);
    const uint32_t dt = T / kRampSamples;
    // The plain sample times will do, since normalise_ramp removes offset and scale.
    for (uint32_t i = 0; i < kRampSamples; ++i) p.samples[i] = double(i) * dt;
    return normalise_ramp(table, slot);
}

bool normalise_ramp(RampTable& table, int32_t slot) {
    if (slot < 0 || slot >= 9) return false;
    RampProfile& p = table.slots[slot];
    // Scaling happens once per build; a repeated call changes nothing.
    if (p.ready) return true;
    const double first = p.samples[0];
    const double range = p.samples[kRampSamples - 1] - first;
    // Refuses flat, falling and NaN samples, which would give a zero or meaningless divisor; the
    // profile then stays not ready.
    if (!(range > 0)) return false;
    // Samples 2, 4, 6 become 0, 0.5, 1: each is now the share of the velocity change reached.
    for (double& s : p.samples) s = (s - first) / range;
    p.sampleSum = 0;
    // The last sample is left out of the sum.
    for (int i = 0; i < kRampSamples - 1; ++i) p.sampleSum += p.samples[i];
    p.ready = true;
    // Entry k - 1 is the step count from the minimum velocity to k percent of the maximum: with a
    // maximum of 20, entry 24 is for velocity 5.
    for (int k = 1; k <= 100; ++k)
        p.stepCounts[k - 1] =
            static_cast<int32_t>(numsteps_for_ramp(table, slot, p.minVelocity, k * p.maxVelocity / 100));
    return true;
}

bool build_all_ramps(RampTable& table, const MotionParameters& m) {
    // One ceiling for all slots: a vector maximum above the raster maximum makes the slots that
    // use it fail.
    const double limit = m.MaxVelRast;
    const uint32_t motorBase = static_cast<uint32_t>(m.StepsPerMil) * 1000u;
    const double vectorMin = velocity_for_dwell_limit(m.DmaxVX);
    bool ok = true;
    // &= does not short-circuit, so a refused slot does not keep the later ones from being built,
    // though the result is false.
    ok &= build_sramp_parabolic(table, 0, ms_to_ns(m.MaxTimeToRampVect), ms_to_ns(m.MinTimeToRampVect),
                                m.RampFactorVect, motorBase, vectorMin, m.MaxVelVect, m.ExponentVect, limit);
    ok &= build_sramp_parabolic(table, 1, ms_to_ns(m.MaxTimeToRampRast), ms_to_ns(m.MinTimeToRampRast),
                                m.RampFactorRast, 1000, velocity_for_dwell_limit(m.DmaxRX), m.MaxVelRast,
                                m.ExponentRast, limit);
    // Equal longest and shortest times with a factor of 1 give this slot a single fixed ramp time.
    ok &= build_sramp_parabolic(table, 3, ms_to_ns(m.TimeToRampZ), ms_to_ns(m.TimeToRampZ), 1.0, 8000,
                                velocity_for_dwell_limit(m.DmaxZ), m.MaxVelVect, m.ExponentZ, limit);
    ok &= build_sramp_parabolic(table, 2, ms_to_ns(m.MaxTimeToRampVect), ms_to_ns(m.MinTimeToRampVect),
                                m.RampFactorVect, 1000, velocity_for_dwell_limit(m.DmaxR), m.MaxVelVect,
                                m.ExponentVect, limit);
    ok &= build_ramp_linear(table, 4, ms_to_ns(m.ManualXYRamp), ms_to_ns(m.ManualXYRamp), 1.0, 1000,
                            vectorMin, 20.0, limit);
    ok &= build_sramp_parabolic(table, 5, ms_to_ns(m.MaxTimeToRampVect), ms_to_ns(m.MinTimeToRampVect),
                                m.RampFactorVect, 1000, vectorMin, m.MaxVelVect, m.ExponentVect, limit);
    ok &= build_ramp_linear(table, 6, ms_to_ns(300), ms_to_ns(300), 1.0, 1000, 0.05, 20.0, limit);
    ok &= build_ramp_linear(table, 7, ms_to_ns(50), ms_to_ns(50), 1.0, motorBase, 0.05, 20.0, limit);
    ok &= build_sramp_parabolic(table, 8, ms_to_ns(m.MaxTimeToRampVectTE), ms_to_ns(m.MinTimeToRampVectTE),
                                m.RampFactorVectTE, motorBase, vectorMin, m.MaxVelVect, m.ExponentVectTE,
                                limit);
    return ok;
}

}  // namespace klv
