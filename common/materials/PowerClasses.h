#pragma once
// The 27 laser power classes: power set i holds the settings for a laser of
// kPowerClassWatts[i] watts.
#include <cstdint>

namespace klv {

inline constexpr int32_t kPowerSetCount = 27;
inline constexpr int32_t kPowerClassWatts[kPowerSetCount] = {
    10, 25, 30,  35,  40,  45,  50,  55,  60,  65,  70,  75,  80,  85,
    90, 95, 100, 105, 110, 115, 120, 125, 130, 135, 140, 145, 150,
};

// Watts of a power set; an index outside the table (taken unsigned) gives 10.
int32_t powerClassOfSet(uint32_t set);
// Index of the first class of at least the given watts; 17 W and below count
// as 10 W. A power above the largest class gives set 10 (the 60 W class), as
// the stored materials expect.
int32_t powerSetOfPower(int32_t watts);
inline int32_t powerSetCount() { return kPowerSetCount; }
inline int32_t firstPowerSet() { return 0; }

}  // namespace klv
