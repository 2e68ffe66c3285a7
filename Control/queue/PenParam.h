#pragma once
// One pen of a queued job: ten unsigned 32-bit words, laid out like a pen of
// the printer settings block that the settings library edits.
#include <cstdint>

#include "common/base/StorageLayout.h"

namespace klv {

#pragma pack(push, 4)
struct PenParam {
    uint32_t speed;        // per mille of the model's maximum speed
    uint32_t power;        // tenths of a percent
    uint32_t rate;         // pulses per inch
    uint32_t z;            // Z position in mils
    uint32_t colorIndex;   // the pen's own number 0..7
    uint32_t mode;         // 0 raster and vector, 1 raster, 2 vector, 3 skip
    uint32_t modeNormal;   // mode last chosen for print modes 0 and 5
    uint32_t modeSpecial;  // mode last chosen for print modes 2 and 3
    uint32_t airAssist;    // above 0xFFFF the run waits for air pressure
    uint32_t commandByte;  // sent with the pen command, 0..2
};
#pragma pack(pop)
KLV_ASSERT_SIZE(PenParam, 40);
KLV_ASSERT_OFFSET(PenParam, colorIndex, 16);
KLV_ASSERT_OFFSET(PenParam, commandByte, 36);

constexpr uint32_t kPenCountPerJob = 8;
constexpr uint32_t kPenScaleMax = 1000;    // speed, power and rate are per mille (rate: pulses per inch)
constexpr uint32_t kPenModeMax = 3;        // skip
constexpr uint32_t kAirAssistWaitMax = 2;  // upper half of the air-assist word
constexpr uint32_t kPenCommandByteMax = 2;

// The rules a pen must keep to be stored (MaxZMils bounds its Z).
bool PenParamIsValid(const PenParam& pen, int32_t maxZMils);

// The colour a pen is drawn in (COLORREF); 0 above pen 7.
uint32_t PenDisplayColor(uint32_t pen);

}  // namespace klv
