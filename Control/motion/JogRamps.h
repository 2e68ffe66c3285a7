#pragma once
// The jog ramps: the dwells (ns per step) a continuous jog walks, one array
// for X/Y and one for Z. A jog starts slow, holds there for a while so that a
// short press stays precise, then speeds up to the manual speed.
#include <cstdint>
#include <memory>

namespace klv {

struct MotionParameters;
struct RampTable;

// Ramp slots of the jogs.
constexpr int32_t kJogXYRampSlot = 4;
constexpr int32_t kJogZRampSlot = 3;
// X/Y jogs crawl at this velocity (in/s) for kJogCrawlSteps steps first.
constexpr double kJogCrawlVelocity = 0.4;
constexpr uint32_t kJogCrawlSteps = 1000;

// Which arrays a build makes.
enum JogRampMode : int32_t {
    kJogRampsZ = 0,     // Z only
    kJogRampsXY = 1,    // X/Y only (any mode but 0 and 3)
    kJogRampsBoth = 3,  // X/Y and Z
};

struct DwellArray {
    std::unique_ptr<uint32_t[]> dwells;
    uint32_t count = 0;
    bool Present() const { return dwells != nullptr && count != 0; }
};

struct JogRamps {
    DwellArray xy;
    DwellArray z;
};

// Frees both arrays, then builds those the mode asks for from the manual
// speed and the Z speed (per mille of MaxVelVect). False when an array could
// not be allocated or the ramp table refused (that array stays missing).
bool BuildJogRamps(const RampTable& table, const MotionParameters& params, int32_t manualSpeed,
                   int32_t zSpeed, int32_t mode, JogRamps& ramps);

// Z ramp target velocity (in/s) of a speed per mille; a speed that is not
// positive counts as 0.1 %.
double ZJogTargetVelocity(const MotionParameters& params, int32_t zSpeed);

}  // namespace klv
