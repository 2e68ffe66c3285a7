#pragma once
// The 16 raster power levels of the enhanced raster, as the power levels
// table and the line shaping both name them, and the print modes whose lines
// carry their own power. Internal to the job processor.
#include <cstdint>

namespace klv::raster {

constexpr int kOffLevel = 0;
constexpr int kPreFireLevel = 1;       // full power just before a burnt run
constexpr int kCutLevel = 2;           // laser off at the end of a burnt run
constexpr int kFirstPartialLevel = 3;  // 3..9: the pen's power in eighths
constexpr int kPartialLevels = 7;
constexpr int kPlainBurnLevel = 10;     // the pen's power
constexpr int kTexturedBurnLevel = 11;  // 11..15 climb from the pen's power to the pre-fire's
constexpr int kClimbLevels = 5;
constexpr int kFullPowerLevel = 15;
constexpr int kLevelCount = 16;
constexpr int32_t kFullPowerPerMille = 1000;

// Print modes whose lines carry their own power (3D and rubber stamp): their
// levels are left as they are and their pulses scaled by the pen's power.
constexpr int32_t kPrintMode3D = 2;
constexpr int32_t kPrintModeStamp = 3;
constexpr bool CarriesOwnPower(int32_t printMode) {
    return printMode == kPrintMode3D || printMode == kPrintModeStamp;
}

}  // namespace klv::raster
