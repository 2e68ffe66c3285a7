#pragma once
// The engraver's state as the user interface shows it, filled by
// MachineSession::GetDisplayStatus.
#include <cstdint>

#include "common/base/StorageLayout.h"

namespace klv {

#pragma pack(push, 4)
struct DisplayStatus {
    uint16_t statusWord;
    uint8_t valueC, valueN, infoByte1, valueD, infoByte2, valueE, panelType, valueL, valueF;
    uint8_t valueG, valueH, valueI, valueJ, valueK;
    uint8_t infoByte0, valueM;
    uint16_t infoByte4, valueO, reserved;
    uint8_t displayFlags;
    uint8_t pad25[3];
    int32_t reservedValues[2];
    int32_t autoFocusOffset;  // / 128
    int32_t focalReference;   // / 128
    uint8_t reservedBytes[2];
    uint8_t flags1, flags2, flags3, flags4;
    uint8_t valueA, valueB, sensor1, sensor2;
    uint8_t pad54[2];
};
#pragma pack(pop)

KLV_ASSERT_SIZE(DisplayStatus, 56);
KLV_ASSERT_OFFSET(DisplayStatus, infoByte4, 18);
KLV_ASSERT_OFFSET(DisplayStatus, displayFlags, 24);
KLV_ASSERT_OFFSET(DisplayStatus, reservedValues, 28);
KLV_ASSERT_OFFSET(DisplayStatus, autoFocusOffset, 36);
KLV_ASSERT_OFFSET(DisplayStatus, flags1, 46);
KLV_ASSERT_OFFSET(DisplayStatus, valueA, 50);
KLV_ASSERT_OFFSET(DisplayStatus, sensor2, 53);

// Bits of the flag bytes.
constexpr uint8_t kDs1OverTemperature = 0x01, kDs1LowBattery = 0x02, kDs1PressureLow = 0x04,
                  kDs1SideOverride = 0x08, kDs1TopDoor = 0x20, kDs1FrontDoor = 0x40, kDs1RearDoor = 0x80;
constexpr uint8_t kDs2RightDoor = 0x01, kDs2LeftDoor = 0x02, kDs2StatusB5 = 0x20, kDs2ExhaustA = 0x40,
                  kDs2ExhaustB = 0x80;
constexpr uint8_t kDs3TableProbe = 0x02, kDs3ZUpper = 0x04, kDs3ZLower = 0x08, kDs3Report33Bit0 = 0x10,
                  kDs3Report33Bit1 = 0x20, kDs3SideDoor1 = 0x40, kDs3SideDoor2 = 0x80;
constexpr uint8_t kDs4MotionIdle = 0x02;

}  // namespace klv
