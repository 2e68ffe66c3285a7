#include "common/materials/PowerClasses.h"

namespace klv {
namespace {

// Lasers up to this many watts share the smallest class.
constexpr int32_t kSmallestClassLimit = 17;
constexpr int32_t kSmallestClassWatts = 10;
// The set that a laser above the table is given.
constexpr int32_t kBeyondTableSet = 10;

}  // namespace

int32_t powerClassOfSet(uint32_t set) {
    return set < uint32_t(kPowerSetCount) ? kPowerClassWatts[set] : kSmallestClassWatts;
}

int32_t powerSetOfPower(int32_t watts) {
    const int32_t wanted = watts > kSmallestClassLimit ? watts : kSmallestClassWatts;
    for (int32_t set = 0; set < kPowerSetCount; ++set) {
        if (kPowerClassWatts[set] >= wanted) return set;
    }
    return kBeyondTableSet;
}

}  // namespace klv
