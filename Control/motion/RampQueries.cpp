#include <algorithm>
#include <cmath>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/RampTable.h"

namespace klv {
namespace {

const RampProfile* ready_slot(const RampTable& table, int32_t slot) {
    if (slot < 0 || slot > 9 || !table.slots[slot].ready) return nullptr;
    return &table.slots[slot];
}

uint32_t dwell_for(double v, uint32_t base) { return static_cast<uint32_t>(1e9 / (v * base)); }

// Walks samples 0..999 of an acceleration from low to high; calls emit(k, v)
// whenever k whole steps have accumulated at velocity v.
template <typename Emit>
void walk_ramp(const RampProfile& p, double low, double high, uint32_t duration, Emit emit) {
    const uint32_t dt = duration / kRampSamples;
    const double scale = double(dt) * p.sampleBase / 1e9;
    double acc = 1.0;
    for (int i = 0; i < kRampSamples - 1; ++i) {
        const double v = low + (high - low) * p.samples[i];
        acc += v * scale;
        if (acc > 1) {
            const double k = std::trunc(acc);
            emit(static_cast<uint32_t>(k), v);
            acc -= k;
        }
    }
}

}  // namespace

uint32_t ramp_duration(const RampTable& table, int32_t slot, double vs, double ve) {
    if (slot < 0 || slot > 9 || vs == ve) return 0;
    const RampProfile& p = table.slots[slot];
    const double range = std::fabs(p.maxVelocity - p.minVelocity);
    if (range == 0) return p.longestTime;
    double d = std::trunc(double(p.longestTime) * p.factor * std::fabs(ve - vs) / range);
    d = std::max(d, double(p.shortestTime));
    d = std::min(d, double(p.longestTime));
    return static_cast<uint32_t>(d);
}

uint32_t numsteps_for_ramp(const RampTable& table, int32_t slot, double vs, double ve) {
    const RampProfile* p = ready_slot(table, slot);
    if (!p) {
        motion_debug_message("numsteps_for_ramp: uninitialized ramp, abort\n");
        return 0;
    }
    if (vs < 0 || ve < 0) {
        motion_debug_message("numsteps_for_ramp:  velocity<0, abort\n");
        return 0;
    }
    if (vs == ve || vs < p->minVelocity || ve < p->minVelocity) return 0;
    double low = std::min(vs, ve), high = std::max(vs, ve);
    const uint32_t duration = ramp_duration(table, slot, low, high);
    low = std::clamp(low, p->minVelocity, p->maxVelocity);
    high = std::clamp(high, p->minVelocity, p->maxVelocity);
    if (low == high) return 0;
    // The walk of apply_ramp starts with 1.0 and takes whole steps whenever the
    // sum exceeds 1, so it takes every whole step of 1 + the sum of its
    // increments except a final exact 1.0: counted here without walking.
    const uint32_t dt = duration / kRampSamples;
    const double scale = double(dt) * p->sampleBase / 1e9;
    const double total = 1.0 + scale * ((kRampSamples - 1) * low + (high - low) * p->sampleSum);
    return total > 1 ? static_cast<uint32_t>(std::ceil(total) - 1) : 0;
}

uint32_t apply_ramp(const RampTable& table, int32_t slot, double vs, double ve, uint32_t* first,
                    uint32_t* last) {
    const uint32_t duration = ramp_duration(table, slot, vs, ve);
    const uint32_t n = numsteps_for_ramp(table, slot, vs, ve);
    // The destination must run from `first` to a later `last`: one whose last
    // entry is its first is refused, like a missing one.
    if (!first || !last || last <= first) {
        motion_debug_message("apply_ramp: ABORT: null or bad pDwell args\r\n");
        return 0;
    }
    const size_t room = size_t(last - first) + 1;
    if (n > room) {
        motion_debug_message("apply_ramp: Destination too small, abort\r\n");
        return 0;
    }
    if (vs == ve) {
        motion_debug_message("apply_ramp: FATAL, CONST VELOCITY, NO RAMP\r\n");
        return 0;
    }
    const RampProfile* p = ready_slot(table, slot);
    if (!p || vs < p->minVelocity || vs > p->maxVelocity || ve < p->minVelocity || ve > p->maxVelocity) {
        motion_debug_message("apply_ramp: ABORT: null or bad pDwell args\r\n");
        return 0;
    }
    const double low = std::min(vs, ve), high = std::max(vs, ve);
    size_t written = 0;
    walk_ramp(*p, low, high, duration, [&](uint32_t k, double v) {
        const uint32_t dwell = dwell_for(v, p->sampleBase);
        for (uint32_t j = 0; j < k && written < n; ++j) first[written++] = dwell;
    });
    if (written == 0 || n == 0) return 0;
    // Rounding in the counted sum can leave the walk one step short.
    for (; written < n; ++written) first[written] = first[written - 1];
    first[written - 1] = dwell_for(high, p->sampleBase);
    if (vs > ve) std::reverse(first, first + written);
    return static_cast<uint32_t>(written);
}

uint32_t apply_const_vel(const RampTable& table, int32_t slot, double v, uint32_t count, uint32_t* first,
                         uint32_t* last) {
    if (count == 0) return 0;
    if (!first || !last || last < first || size_t(count) > size_t(last - first) + 1) {
        motion_debug_message("apply_const_vel: Destination too small, abort\r\n");
        return 0;
    }
    const uint32_t base = (slot >= 0 && slot <= 9) ? table.slots[slot].sampleBase : 0;
    // Without a sample base or a positive velocity there is no finite dwell.
    if (base == 0 || !(v > 0)) {
        motion_debug_message("apply_const_vel: bad velocity, abort\r\n");
        return 0;
    }
    std::fill(first, first + count, dwell_for(v, base));
    return count;
}

uint32_t approx_numsteps_for_ramp(const RampTable& table, int32_t slot, double vs, double ve) {
    const RampProfile* p = ready_slot(table, slot);
    if (!p) {
        motion_debug_message("approx_numsteps_for_ramp: uninitialized ramp, abort\n");
        return 0;
    }
    if (vs < p->minVelocity || ve < p->minVelocity) return 0;
    vs = std::min(vs, p->maxVelocity);
    ve = std::clamp(ve, vs, p->maxVelocity);
    const double range = std::fabs(p->maxVelocity - p->minVelocity);
    if (range == 0) return 0;
    // The index stays inside the 100 counts even when the minimum is a large
    // part of the range.
    const auto index = [&](double v) { return std::clamp(static_cast<int>(99 * v / range), 0, 99); };
    const int32_t steps = p->stepCounts[index(ve)] - p->stepCounts[index(vs)];
    return steps > 0 ? static_cast<uint32_t>(steps) : 0;
}

double ramp_max_velocity(const RampTable& table, int32_t slot) {
    return slot >= 0 && slot < kRampSlots ? table.slots[slot].maxVelocity : 0;
}

double ramp_min_velocity(const RampTable& table, int32_t slot) {
    return slot >= 0 && slot < kRampSlots ? table.slots[slot].minVelocity : 0;
}

bool clamp_velocity(double low, double high, double& value) {
    const double clamped = std::min(std::max(value, low), high);
    const bool changed = clamped != value;
    value = clamped;
    return changed;
}

}  // namespace klv
