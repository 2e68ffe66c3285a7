#pragma once
// The ten ramp slots: normalised velocity-over-time curves from which step
// counts and per-step dwells of accelerations and decelerations are taken.
// Velocities in inches per second, times and dwells in nanoseconds; a dwell for
// velocity v is trunc(10^9 / (v x sample base)).
#include <cstdint>
#include <vector>

namespace klv {

struct MotionParameters;

constexpr int32_t kRampSlots = 10;
constexpr int32_t kRampSamples = 1001;

struct RampProfile {
    bool ready = false;
    double minVelocity = 0;
    double maxVelocity = 0;
    uint32_t longestTime = 0;   // T, ns
    uint32_t shortestTime = 0;  // Tmin, ns
    double factor = 0;
    uint32_t sampleBase = 0;  // steps per inch the dwells are computed for
    double samples[kRampSamples] = {};
    double sampleSum = 0;          // sum of samples 0..999, the ones a ramp walks
    int32_t stepCounts[100] = {};  // entry k-1: steps from the minimum to k % of the maximum
};

struct RampTable {
    RampProfile slots[kRampSlots];
};

// The process-wide table; not ready until the first build_all_ramps.
RampTable& ramp_table();

// Rebuilds slots 0..8 from the parameters; false when any builder refused.
bool build_all_ramps(RampTable& table, const MotionParameters& params);

// maxVelocityLimit is MaxVelRast: no ramp may go faster.
bool build_sramp_parabolic(RampTable& table, int32_t slot, uint32_t longestTime, uint32_t shortestTime,
                           double factor, uint32_t sampleBase, double minVelocity, double maxVelocity,
                           double exponent, double maxVelocityLimit);
bool build_ramp_linear(RampTable& table, int32_t slot, uint32_t longestTime, uint32_t shortestTime,
                       double factor, uint32_t sampleBase, double minVelocity, double maxVelocity,
                       double maxVelocityLimit);
bool normalise_ramp(RampTable& table, int32_t slot);

uint32_t ramp_duration(const RampTable& table, int32_t slot, double vs, double ve);
uint32_t numsteps_for_ramp(const RampTable& table, int32_t slot, double vs, double ve);

// Writes the ramp's dwells into first..last (both included); returns the
// number written, which equals numsteps_for_ramp, or 0 on refusal.
uint32_t apply_ramp(const RampTable& table, int32_t slot, double vs, double ve, uint32_t* first,
                    uint32_t* last);
uint32_t apply_const_vel(const RampTable& table, int32_t slot, double v, uint32_t count, uint32_t* first,
                         uint32_t* last);

double maxvel_based_on_numsteps(const RampTable& table, int32_t slot, double vs, uint32_t n);
double minvel_based_on_numsteps(const RampTable& table, int32_t slot, double ve, uint32_t n);
uint32_t approx_numsteps_for_ramp(const RampTable& table, int32_t slot, double vs, double ve);
double maxvel_based_on_approxnumsteps(const RampTable& table, int32_t slot, double vs, uint32_t n);
double minvel_based_on_approxnumsteps(const RampTable& table, int32_t slot, double ve, uint32_t n);

double ramp_max_velocity(const RampTable& table, int32_t slot);
double ramp_min_velocity(const RampTable& table, int32_t slot);
// Clamps value into [low, high]; true when it changed.
bool clamp_velocity(double low, double high, double& value);

}  // namespace klv

namespace klv {

struct MotionParameters;

// Clamps the first n-1 dwells into the vector dwell range; false when any was
// clamped or when the first or the last dwell is faster than the slowest.
bool check_dwell_array(const MotionParameters& params, uint32_t n, uint32_t* dwells);

// A table of dwells (ns) that slows down step by step: coarse entries
// subdivided into StepsPerMil entries each. Empty when the arguments are bad.
std::vector<uint32_t> build_step_dwell_table(const MotionParameters& params, double a, double speed,
                                             uint32_t& count);

// Rows "i,dwell" for i = 1..count-1 into the named file in the program's
// folder, replacing it; false when any write failed.
bool dump_ramp_csv(const uint32_t* dwells, uint32_t count, const char* fileName);

}  // namespace klv
