/*
 * Plans a run of motion segments in stages that change one list in place: check_ramp_segments
 * repairs contradictory entries, limit_ramp_velocities lowers velocities to what the step counts
 * allow, and VelocityProfiler then writes the dwells through a moving cursor. The order matters,
 * because the writing stage counts the ramps again and relies on them fitting. An entry's
 * PreviousVelocity is both its own start and the end of the segment before it, so changing one
 * touches two segments.
 */
#include "Control/motion/VelocityProfiler.h"

#include <algorithm>
#include <cstdio>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/RampMemo.h"
#include "Control/motion/RampTable.h"

namespace klv {
// The further a ramp is over its step budget, the harder the cut, so a large excess closes in
// fewer rounds: 150 steps too many give 0.98, 300 give 0.93 and 5000 give 0.9.
double ramp_velocity_factor(int64_t shortfall) {
    if (shortfall <= 0) return 1.0;
    if (shortfall <= 200) return 0.98;
    if (shortfall <= 4000) return 0.93;
    return 0.9;
}

bool check_ramp_segments(int32_t S, RampSegment* list) {
    for (int32_t i = 0; i + 2 < S; ++i) {
        double& s = list[i].PreviousVelocity;
        double& t = list[i].TargetVelocity;
        double& e = list[i + 1].PreviousVelocity;
        if (s > t) {
            motion_debug_message("VelocityProfiler: unexpected startvel>targetvel \n");
            s = t;
        }
        if (e > t) {
            motion_debug_message("VelocityProfiler: unexpected endvel>targetvel \n");
            e = t;
        }
        if (list[i].NumofMoves <= 0) {
            motion_debug_message("VelocityProfiler: unexpected NumofMoves<=0 in middle of list \n");
            // Without steps there is no room to change speed, so the segment is entered and left
            // at one velocity: start 5, end 3 and target 6 all become 3.
            const double v = std::min({s, e, t});
            s = e = t = v;
        }
    }
    if (S >= 1 && list[S - 1].NumofMoves != 0) {
        motion_debug_message("VelocityProfiler: Last record nummoves != 0\n");
        list[S - 1].NumofMoves = 0;
    }
    return true;
}

bool limit_ramp_velocities(const RampTable& ramps, int32_t slot, int32_t S, RampSegment* list) {
    const double vmin = ramp_min_velocity(ramps, slot);
    int32_t i = 0;
    // The first pass makes the direct ramp from start to end fit. Braking that takes too long
    // lowers the start, acceleration that takes too long lowers the end. A lowered end needs no
    // step back, as it is the start the next index reads.
    while (i < S - 1) {
        double& s = list[i].PreviousVelocity;
        double& e = list[i + 1].PreviousVelocity;
        const int64_t m = list[i].NumofMoves;
        bool changed = false;
        if (s >= vmin) {
            for (;;) {
                const int64_t steps = numsteps_for_ramp(ramps, slot, s, e);
                if (steps <= m) break;
                double f = ramp_velocity_factor(steps - m);
                if (e < s) {
                    // Keeps the cut from passing the end velocity. With s = 10 and e = 9.5 a
                    // factor of 0.93 would give 9.3, so 0.98 is used and s becomes 9.8. Once 0.98
                    // passes e as well, s is set to e.
                    if (f * s < e) {
                        f = 0.98;
                        if (0.98 * s < e) {
                            s = e;
                            f = 1;
                        }
                    }
                    s = std::max(f * s, vmin);
                    changed = true;
                } else {
                    if (s > f * f * e) {
                        e = s;
                        f = 1;
                    } else {
                        // The factor is applied twice here and once more below, so e = 10 with s =
                        // 1 and 100 steps too many drops to about 9.41 in one round.
                        e = f * f * e;
                    }
                    if (f * e < s) {
                        f = 0.98;
                        if (0.98 * e < s) {
                            e = s;
                            f = 1;
                        }
                    }
                    e = std::max(f * e, vmin);
                }
            }
        }
        // A lowered start is the previous segment's end: look at it again.
        if (changed && i > 0)
            --i;
        else
            ++i;
    }
    // The second pass changes targets only, so no segment affects its neighbours and one forward
    // sweep is enough.
    for (int32_t k = 0; k < S - 1; ++k) {
        double& s = list[k].PreviousVelocity;
        double& t = list[k].TargetVelocity;
        const double e = list[k + 1].PreviousVelocity;
        const int64_t m = list[k].NumofMoves;
        for (;;) {
            if (s < vmin) t = s;
            // A target equal to either end leaves a single ramp from s to e. VelocityProfiler
            // splits its cases the same way, so the two must change together.
            const int64_t needed = (s == t || e == t) ? numsteps_for_ramp(ramps, slot, s, e)
                                                      : int64_t(numsteps_for_ramp(ramps, slot, s, t)) +
                                                            numsteps_for_ramp(ramps, slot, t, e);
            if (needed <= m) break;
            const double f = ramp_velocity_factor(needed - m);
            // The target may not fall below either end. With s = 4, e = 5 and t = 5.05, 0.98 * t
            // is 4.949, so t becomes 5 and a single ramp remains.
            const double h = std::max(s, e);
            if (f * t >= h)
                t = f * t;
            else if (0.98 * t >= h)
                t = 0.98 * t;
            else if (t != h)
                t = h;
            else
                break;  // nothing left to lower; the segment runs at constant velocity
        }
    }
    return true;
}

bool dump_ramp_segments_csv(const char* fileName, int32_t S, const RampSegment* list) {
    // Append mode keeps earlier dumps; each call adds its own header row.
    std::FILE* file = std::fopen((program_folder() + fileName).c_str(), "ab");
    if (!file) return false;
    bool ok =
        std::fprintf(file, "n, PositionX, PositionY, PreviousVelocity, TargetVelocity, NumofMoves\r\n") > 0;
    for (int32_t i = 0; i < S; ++i)
        ok &= std::fprintf(file, "%d,%d,%d,%lf,%lf,%d\r\n", i, list[i].PositionX, list[i].PositionY,
                           list[i].PreviousVelocity, list[i].TargetVelocity, list[i].NumofMoves) > 0;
    ok &= std::fclose(file) == 0;
    return ok;
}

bool VelocityProfiler(const RampTable& ramps, int32_t slot, int32_t S, RampSegment* list, uint32_t* first,
                      uint32_t* last, RampSummary* summary, bool csv, RampMemo* kept) {
    if (!first || first >= last) {
        motion_debug_message("VelocityProfiler: bad pDwell pointer, abort\n");
        return false;
    }
    if (S < 2 || !list) {
        motion_debug_message("VelocityProfiler: RSILength<2, abort\n");
        return false;
    }
    if (csv) dump_ramp_segments_csv("_rampseg_input.csv", S, list);
    check_ramp_segments(S, list);
    limit_ramp_velocities(ramps, slot, S, list);
    if (csv) dump_ramp_segments_csv("_rampseg_output.csv", S, list);

    uint32_t* const end = last - 1;  // last usable entry
    uint32_t* at = first;
    RampMemo own;
    RampMemo& memo = kept != nullptr ? *kept : own;
    memo.Use(ramps, slot);
    bool complete = true;
    for (int32_t i = 0; i + 1 < S; ++i) {
        const double s = list[i].PreviousVelocity;
        const double t = list[i].TargetVelocity;
        const double e = list[i + 1].PreviousVelocity;
        const int64_t m = list[i].NumofMoves;
        int64_t up = 0, constant = 0, down = 0;
        int64_t written = 0;
        const auto ramp = [&](double from, double to) {
            // Once the buffer is full, at has passed end and nothing more is written. The
            // segment's count then falls short of m, which makes the result false.
            const uint32_t n = at <= end ? memo.Apply(from, to, at, end) : 0;
            at += n;
            written += n;
            return int64_t(n);
        };
        const auto cruise = [&](int64_t count) {
            const uint32_t n = at <= end ? apply_const_vel(ramps, slot, t, uint32_t(count), at, end) : 0;
            at += n;
            written += n;
        };
        if (m >= 1) {
            if (s == t || e == t) {
                if (s == e) {
                    constant = m;
                } else if (s < e) {
                    up = numsteps_for_ramp(ramps, slot, s, e);
                    constant = m - up;
                    if (up >= 1) up = ramp(s, e);
                } else {
                    down = numsteps_for_ramp(ramps, slot, s, e);
                    constant = m - down;
                }
                // Dwells go out in travel order: ramp up, cruise, ramp down. The test also keeps a
                // negative count from being cast to a huge unsigned one.
                if (constant > 0) cruise(constant);
                if (down > 0) down = ramp(s, e);
            } else {
                up = s < t ? numsteps_for_ramp(ramps, slot, s, t) : 0;
                down = e < t ? numsteps_for_ramp(ramps, slot, t, e) : 0;
                constant = m - up - down;
                // With up = 30 and down = 20, m = 100 leaves 50 steps to cruise. With m = 40 it
                // leaves -10, and the whole segment cruises at the target instead, asking for all
                // 40 dwells.
                if (constant < 0) {
                    planner_trace("\r\nVelocityProfiler fatal: constvelmoves<0 %ld", long(constant));
                    planner_trace(" ramp up/down %ld %ld\r\n", long(up), long(down));
                    up = down = 0;
                    constant = m;
                } else if (up > 0) {
                    up = ramp(s, t);
                }
                if (constant > 0) cruise(constant);
                if (down > 0) down = ramp(t, e);
            }
            // Every step of the segment must have its dwell.
            if (written != m) complete = false;
        }
        if (summary)
            summary[i] = RampSummary{S - 1, int32_t(up), int32_t(constant > 0 ? constant : 0), int32_t(down)};
    }
    return complete;
}

}  // namespace klv
