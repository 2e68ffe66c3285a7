#pragma once
// What the model families' diagnostics pages show of the engraver's devices:
// the laser rows, air assist and compressor rows, door interlocks and, on
// the ZRV family, the peripheral list with its detail rows. Texts that are
// localised come back as string ids (0: nothing), the rest as text. Portable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Control/session/DisplayStatus.h"

namespace klv {

// The engraver's status word as the family pages read it.
inline constexpr uint16_t kDevTopLaser = 1u << 0, kDevBottomLaser = 1u << 1, kDevKeypad = 1u << 2,
                          kDevAirAssist = 1u << 3, kDevCompressor = 1u << 4, kDevZHome = 1u << 5,
                          kDevRightExhaust = 1u << 7, kDevTwinbeam = 1u << 8, kDevAutoPort = 1u << 9,
                          kDevCarriage = 1u << 10, kDevYHome = 1u << 11, kDevClass4 = 1u << 12,
                          kDevLeftExhaust = 1u << 13;
// The laser fault bits of faultFlags.
inline constexpr uint8_t kDevFaultTopLaser = 1u << 2, kDevFaultBottomLaser = 1u << 3;
// The ZRV family (3) keeps its lens code in bits 14 and 15; the other
// families keep it in bits 12 to 15, so there bits 12 and 13 are no devices.
inline constexpr int32_t kZrvFamily = 3;
bool HasLeftExhaustSensor(int32_t family, uint16_t presence);
bool HasExhaustSensor(int32_t family, uint16_t presence);

// A mark control: empty, "√" or "×".
enum class Mark { kNone, kYes, kNo };

struct LaserRowView {
    Mark mark = Mark::kNone;
    std::u16string power;    // "%u W"
    std::u16string version;  // "v %u"
    bool labelEnabled = false;
};
LaserRowView LaserRow(bool connected, bool present, bool fault, uint32_t watts, uint32_t version);

// The air assist and compressor rows of the BRX page (the TBR and GXA pages'
// compressor rows are the same without the air assist and with "External"
// never showing its state).
struct AirRowsView {
    Mark airMark = Mark::kNone;  // 1081
    uint32_t airState = 0;       // 1090
    std::u16string airVersion;   // 1092
    Mark compressorMark = Mark::kNone;
    uint32_t compressorState = 0;  // 1165
    std::u16string compressorVersion;
    Mark externalMark = Mark::kNone;
    uint32_t externalState = 0;  // 1137
    bool airLabel = false, compressorLabel = false, externalLabel = false;
};
AirRowsView BrxAirRows(bool connected, const DisplayStatus& status);
AirRowsView CompressorRows(bool connected, const DisplayStatus& status);

// String ids of the states.
inline constexpr uint32_t kStrOpen = 2105, kStrClosed = 2106, kStrNo48V = 2258, kStrLow = 2126, kStrOk = 2046,
                          kStrFault = 2103, kStrOn = 2104, kStrOff = 2189;

// Door states (0 while not connected).
struct BrxDoorsView {
    uint32_t top = 0, front = 0, rear = 0;
};
BrxDoorsView BrxDoors(bool connected, uint8_t alarmFlags);
uint32_t TbrInterlock(bool connected, uint8_t alarmFlags);
uint32_t ZrvInterlock(bool connected, uint8_t alarmFlags, uint8_t faultFlags);

// The ZRV peripheral list's devices, in the order they are listed.
enum class ZrvDevice {
    kKeypad,
    kCarriage,
    kXHome,
    kYHome,
    kZHome,
    kClass4,
    kAirAssist,
    kCompressor,
    kTwinbeam,
    kAutoPort,
    kExhaust,
};
inline constexpr size_t kZrvDevices = 11;
inline constexpr size_t kZrvDetailRows = 11;
// The device's list name (string id), and whether the status reports it.
uint32_t ZrvDeviceNameId(ZrvDevice device);
bool ZrvDevicePresent(ZrvDevice device, uint16_t presence);

// One detail row: a label and a value, each either a string id or a text;
// the label is followed by `labelTail` (":" or " 3:" or nothing).
struct DetailRow {
    uint32_t labelId = 0;
    std::u16string labelTail;
    uint32_t valueId = 0;
    std::u16string valueText;
};
struct DetailFacts {
    bool jobRunning = false;  // the queue's mode is 1
    int32_t lensType = 0;     // of the status, for the current model
    bool metric = false;
};
std::vector<DetailRow> ZrvDetailRows(ZrvDevice device, const DisplayStatus& status, const DetailFacts& facts);

// "stopBit = %d\nxHome = %d\nyHome = %d".
std::u16string HomingText(const DisplayStatus& status);

}  // namespace klv
