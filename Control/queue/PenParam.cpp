/*
 * Checks a pen against the limits for storing it and maps pen numbers to display colours;
 * PrintJob::SetPenParam stores no pen that fails the check.
 */
#include "Control/queue/PenParam.h"

namespace klv {

// Z is compared in 64 bits, so a negative maxZMils refuses every pen.
bool PenParamIsValid(const PenParam& pen, int32_t maxZMils) {
    return pen.speed <= kPenScaleMax && pen.power <= kPenScaleMax && pen.rate <= kPenScaleMax &&
           static_cast<int64_t>(pen.z) <= static_cast<int64_t>(maxZMils) &&
           pen.colorIndex < kPenCountPerJob && pen.mode <= kPenModeMax &&
           (pen.airAssist >> 16) <= kAirAssistWaitMax && pen.commandByte <= kPenCommandByteMax;
}

// COLORREF keeps red in the low byte, so 0x0000FF is red.
uint32_t PenDisplayColor(uint32_t pen) {
    static constexpr uint32_t kColors[kPenCountPerJob] = {
        0x000000,  // black
        0x0000FF,  // red
        0x00FF00,  // green
        0x00FFFF,  // yellow
        0xFF0000,  // blue
        0xFF00FF,  // magenta
        0xFFFF00,  // cyan
        0x0086FF,  // orange
    };
    return pen < kPenCountPerJob ? kColors[pen] : 0;
}

}  // namespace klv
