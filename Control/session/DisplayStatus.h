#pragma once
// The engraver's state as the control panel's windows show it, filled by
// MachineSession::GetDisplayStatus in each status exchange. The field names
// are the control panel's; each field carries the report value that sits in
// its place, and the flag bytes mean what the status report's bits mean
// (the constants below), whatever older notes say of the same bits.
#include <cstdint>

#include "common/base/StorageLayout.h"

namespace klv {

#pragma pack(push, 4)
struct DisplayStatus {
    uint16_t presenceFlags;  // the report's status word, kept whole (kPresence* bits)
    // Versions in tenths, as the engraver's display values report them.
    uint8_t firmwareVersion;      // display value C
    uint8_t fpgaVersion;          // display value N
    uint8_t laser1Version;        // engraver info byte 1
    uint8_t laser2Version;        // display value D
    uint8_t compressorVersion;    // engraver info byte 2
    uint8_t airAssistVersion;     // display value E
    uint8_t keypadVersion;        // the front panel's type byte
    uint8_t leftExhaustVersion;   // display value L
    uint8_t rightExhaustVersion;  // display value F
    uint8_t twinbeamVersion;      // display value G
    uint8_t autoPortVersion;      // display value H
    uint8_t carriageVersion;      // display value I
    uint8_t yHomeVersion;         // display value J
    uint8_t zHomeVersion;         // display value K
    uint8_t filterVersion;        // engraver info byte 0
    uint8_t class4Version;        // display value M
    uint16_t laser1Watts;         // engraver info byte 4
    uint16_t laser2Watts;         // display value O
    uint16_t twinbeamDeflection;  // steps; no report carries it yet (0)
    uint8_t filterState;          // no report carries it yet (0)
    uint8_t pad25[3];
    uint32_t filterCounters[2];  // no report carries them yet (0)
    int32_t autofocusOffset;     // Z counts / 128
    int32_t focusLengthOffset;   // the focal plane's Z count / 128
    uint8_t autoInputs;          // automation port pins; carried by the automation port, not here (0)
    uint8_t autoOutputs;         // (0)
    uint8_t alarmFlags;          // kAlarm* bits
    uint8_t faultFlags;          // kFault* bits
    uint8_t sensorFlags;         // kSensor* bits
    uint8_t miscFlags;           // kMisc* bits
    uint8_t xHome;               // display value A
    uint8_t yHome;               // display value B
    uint8_t conePsi;             // sensor reading 1
    uint8_t opticsPsi;           // sensor reading 2
    uint8_t pad54[2];
};
#pragma pack(pop)

KLV_ASSERT_SIZE(DisplayStatus, 56);
KLV_ASSERT_OFFSET(DisplayStatus, firmwareVersion, 2);
KLV_ASSERT_OFFSET(DisplayStatus, laser1Watts, 18);
KLV_ASSERT_OFFSET(DisplayStatus, filterState, 24);
KLV_ASSERT_OFFSET(DisplayStatus, filterCounters, 28);
KLV_ASSERT_OFFSET(DisplayStatus, autofocusOffset, 36);
KLV_ASSERT_OFFSET(DisplayStatus, autoInputs, 44);
KLV_ASSERT_OFFSET(DisplayStatus, alarmFlags, 46);
KLV_ASSERT_OFFSET(DisplayStatus, xHome, 50);
KLV_ASSERT_OFFSET(DisplayStatus, opticsPsi, 53);

// presenceFlags: the status word's bits as the engraver sends them.
constexpr uint16_t kPresenceLaser1 = 0x0001;        // the first (top) laser is fitted
constexpr uint16_t kPresenceLaser2 = 0x0002;        // the second (bottom) laser is fitted
constexpr uint16_t kPresenceKeypad = 0x0004;        // keypad and display
constexpr uint16_t kPresenceExhaust = 0x0008;       // an exhaust device is connected
constexpr uint16_t kPresenceAirAssist = 0x0010;     // the air assist is installed
constexpr uint16_t kPresenceSideDoor2 = 0x0080;     // side door 2 has a sensor
constexpr uint16_t kPresenceDensityFocus = 0x0100;  // the engraver holds density focus corrections
constexpr uint16_t kPresenceAutoPort = 0x0200;      // automation port
constexpr uint16_t kPresenceSideOverride = 0x1000;  // the side door override is allowed
constexpr uint16_t kPresenceSideDoor1 = 0x2000;     // side door 1 has a sensor

// alarmFlags.
constexpr uint8_t kAlarmOverTemperature = 0x01, kAlarmLowBattery = 0x02, kAlarmPressureLow = 0x04,
                  kAlarmSideOverride = 0x08, kAlarmTopDoor = 0x20, kAlarmFrontDoor = 0x40,
                  kAlarmRearDoor = 0x80;
// faultFlags: the right and left doors, the two laser faults (no report sets
// them yet), status byte B bit 5 and the two exhaust sensors.
constexpr uint8_t kFaultRightDoor = 0x01, kFaultLeftDoor = 0x02, kFaultLaser1 = 0x04, kFaultLaser2 = 0x08,
                  kFaultStatusB5 = 0x20, kFaultExhaustA = 0x40, kFaultExhaustB = 0x80;
// sensorFlags.
constexpr uint8_t kSensorTableProbe = 0x02, kSensorZUpper = 0x04, kSensorZLower = 0x08,
                  kSensorReport33Bit0 = 0x10, kSensorReport33Bit1 = 0x20, kSensorSideDoor1 = 0x40,
                  kSensorSideDoor2 = 0x80;
// miscFlags: bit 1 motion idle; bits 3 to 7 hold the engraver's request code
// (the request byte's code, 0 when it asks nothing).
constexpr uint8_t kMiscMotionIdle = 0x02;
constexpr int kMiscRequestShift = 3;
constexpr uint8_t kMiscRequestMask = 0xF8;
// The request code with which the engraver asks for its autofocus height to be taught.
constexpr int32_t kRequestTeachAutofocusHeight = 2;

constexpr uint8_t MiscRequestBits(uint8_t requestCode) {
    return static_cast<uint8_t>((requestCode << kMiscRequestShift) & kMiscRequestMask);
}
constexpr int32_t DisplayRequestCode(const DisplayStatus& status) {
    return (status.miscFlags & kMiscRequestMask) >> kMiscRequestShift;
}

}  // namespace klv
