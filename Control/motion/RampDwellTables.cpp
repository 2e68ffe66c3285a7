/*
 * Checks, builds and writes out arrays of step dwells, where a larger dwell means a slower step.
 * The three functions share no state; speeds turn into dwells as 1e6 divided by steps per second.
 */
#include <algorithm>
#include <cstdio>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"

namespace klv {

bool check_dwell_array(const MotionParameters& params, uint32_t n, uint32_t* dwells) {
    if (n == 0 || !dwells || params.StepsPerMil <= 0 || !(params.MaxVelVect > 0)) return false;
    // Fastest and slowest dwell allowed: with 8 steps per mil and a maximum of 50, they are 2500
    // and 12500000.
    const uint32_t lo = static_cast<uint32_t>(1e6 / (params.StepsPerMil * params.MaxVelVect));
    const uint32_t hi = static_cast<uint32_t>(1e6 / (params.StepsPerMil * 0.01));
    bool clean = true;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t clamped = std::clamp(dwells[i], lo, hi);
        // Dwells out of range are corrected in place, but still make the result false.
        clean &= clamped == dwells[i];
        dwells[i] = clamped;
    }
    // The array holds n dwells: its last one is entry n - 1.
    return clean && dwells[0] >= hi && dwells[n - 1] >= hi;
}

std::vector<uint32_t> build_step_dwell_table(const MotionParameters& params, double a, double speed,
                                             uint32_t& count) {
    std::vector<uint32_t> table;
    if (!(a > 0) || !(speed > 0) || params.StepsPerMil <= 0) return table;
    if (count == 0) count = 1;
    const double fastest = 1e6 / speed;
    std::vector<double> coarse = {20000000.0, 10000000.0};
    while (coarse.size() < 10) coarse.push_back(7500000.0);
    for (;;) {
        // Each dwell per mil is KSH times the one before, until the fastest is passed. With KSH
        // 0.5 and speed 1 the tail is 7500000, 3750000, 1875000, then 1000000.
        const double next = coarse.back() * params.KSH;
        // A factor of 1 or more never gets faster: stop at the fastest dwell.
        if (next < fastest || !(params.KSH < 1)) {
            coarse.push_back(fastest);
            break;
        }
        coarse.push_back(next);
    }
    // Counts the coarse entries; the table returned holds StepsPerMil dwells for each.
    count = static_cast<uint32_t>(coarse.size());
    const int32_t spm = params.StepsPerMil;
    table.reserve(coarse.size() * size_t(spm));
    for (size_t k = 0; k < coarse.size(); ++k) {
        const double d = coarse[k];
        const double e = k + 1 < coarse.size() ? coarse[k + 1] : 0;
        // Spreads a mil's dwell over its steps while sliding towards the next: 20000000 then
        // 10000000 at 2 steps per mil gives 10000000 and 7500000.
        for (int32_t l = 0; l < spm; ++l)
            table.push_back(static_cast<uint32_t>((d - l * (d - e) / spm) / spm));
    }
    return table;
}

bool dump_ramp_csv(const uint32_t* dwells, uint32_t count, const char* fileName) {
    std::FILE* file = std::fopen((program_folder() + fileName).c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (uint32_t i = 1; i < count; ++i)
        ok &= std::fprintf(file, "%d,%d\r\n", int(i), int(dwells[i - 1])) > 0;
    // Buffered output may fail only when flushed here, so closing counts towards the result.
    ok &= std::fclose(file) == 0;
    return ok;
}

}  // namespace klv
