/*
 * Holds the one shared parameter set, maps a model code to its registry key and fills a ramp's
 * motor power bytes from a given set. The load and the save both build their key here, so they
 * meet in the same place.
 */
#include "Control/motion/MotionParameters.h"

namespace klv {

MotionParameters& motion_parameters() {
    static MotionParameters params;
    return params;
}

std::u16string motion_parameters_key(int32_t code) {
    const char16_t* name = u"Unknown";
    switch (code) {
    case 12: name = u"Model12"; break;
    case 21: name = u"Model21"; break;
    // Codes 23 and 25 share one key, so values saved for one are loaded for the other.
    case 23:
    case 25: name = u"Model23"; break;
    case 38: name = u"Model38"; break;
    case 40: name = u"Model40"; break;
    case 50: name = u"Model50"; break;
    case 51: name = u"Model51"; break;
    case 60: name = u"Model60"; break;
    case 62: name = u"Model62"; break;
    case 64: name = u"Model64"; break;
    default: break;
    }
    return std::u16string(u"Software\\KLV\\NRQ\\") + name;
}

bool fill_ramp_power_indices(const MotionParameters& p, int32_t slot, uint32_t count, const uint32_t* dwells,
                             uint8_t* xPower, uint8_t* yPower) {
    if (slot < 0 || slot >= 9 || count == 0 || !dwells || !xPower || !yPower) return false;
    uint8_t x = p.RPVX, y = p.RPVY;
    // Only slot 1 takes the raster indices; slots 0 and 2 to 8 use RPVX and RPVY.
    if (slot == 1) {
        const bool variant = p.RasterPowerVariant == 1;
        x = variant ? p.RPRXA : p.RPRX;
        y = variant ? p.RPRYA : p.RPRY;
    }
    for (uint32_t i = 0; i < count; ++i) {
        xPower[i] = x;
        yPower[i] = y;
    }
    return true;
}

}  // namespace klv
