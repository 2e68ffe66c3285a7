#pragma once
// Wire formats on the engraver's three USB pipes: command packets (PIPE02),
// move packets (PIPE01), and the status and connect reports (PIPE00).
// Every multi-byte field is a byte array so that its byte order is explicit
// and no compiler can pad or align it.
#include <cstddef>
#include <cstdint>

#include "Control/link/ByteOrder.h"
#include "common/base/StorageLayout.h"

namespace klv {

// The device's three pipes by number: the n of "PIPE0n".
enum PipeNumber : int { kStatusPipe = 0, kMovePipe = 1, kCommandPipe = 2 };

// The 2-bit step code of one axis in MovePacket::steps; the jog and step
// operations take their direction on each axis in the same code.
enum StepCode : uint8_t {
    kStepNone = 0,   // the axis stays
    kStepPlus = 1,   // one step up the axis' count: X right, Y south (to the front), Z up
    kStepMinus = 2,  // one step down the count: X left, Y north, Z down
};

#pragma pack(push, 4)

struct CommandPacket {
    uint8_t opcode;
    uint8_t length;     // parameter form: width of parameter 1; data form: data byte count
    uint8_t param1[4];  // big-endian
    uint8_t param2[4];  // big-endian (device parameter number of 22 and 151)
    uint8_t data[28];   // data form only
};

struct MovePacket {
    uint8_t steps;     // 2 bits per axis: X 7-6, Y 5-4, Z 3-2, rotary 1-0
    uint8_t dwell[2];  // big-endian, units of 1/48,000,000 s
    uint8_t powerX;
    uint8_t powerY;
    uint8_t powerZ;
    uint8_t pulse1[4];  // big-endian, same units as the dwell
    uint8_t pulse2[4];
};

struct StatusPacket {
    uint8_t replyCode;  // opcode this report answers, 0 for a plain report
    uint8_t unused1;
    uint8_t statusWord[2];
    uint8_t statusA;
    uint8_t doors;
    uint8_t statusB;
    uint8_t posX[4];
    uint8_t posY[4];
    uint8_t posZ[4];
    uint8_t posR[4];
    uint8_t replyValue[4];  // reply value, or executed step count
    uint8_t statusC;
    uint8_t message[3];  // device message: code, 16-bit value
    uint8_t autoInputs;
    uint8_t requestByte;  // bits 3-7: what the engraver asks of the control panel
    uint8_t displayFlags;
    uint8_t headX[4];
    uint8_t headY[4];
    uint8_t headZ[4];
    uint8_t displayB;
    uint8_t displayA;
    uint8_t sensor1;
    uint8_t sensor2;
    uint8_t unused50[14];
};

struct ConnectReport {
    uint8_t flags;
    uint8_t modelCode;
    uint8_t statusWord[2];
    uint8_t displayC;
    uint8_t info1;
    uint8_t displayD;
    uint8_t info2;
    uint8_t displayE;
    uint8_t panelType;
    uint8_t displayF;
    uint8_t displayGK[5];
    uint8_t posX[4];
    uint8_t posY[4];
    uint8_t posZ[4];
    uint8_t displayL;
    uint8_t displayM;
    uint8_t displayB;
    uint8_t displayA;
    uint8_t rotaryYOffset[4];
    uint8_t unused36;
    uint8_t focalReference[4];
    uint8_t machineTweak[4];
    uint8_t autofocusOffset[4];
    uint8_t displayN;
    uint8_t info4;
    uint8_t displayO;
    uint8_t manualFocusX[4];
    uint8_t manualFocusY[4];
    uint8_t infoWord[4];
};

#pragma pack(pop)

KLV_ASSERT_SIZE(CommandPacket, 38);
KLV_ASSERT_OFFSET(CommandPacket, param1, 2);
KLV_ASSERT_OFFSET(CommandPacket, param2, 6);
KLV_ASSERT_OFFSET(CommandPacket, data, 10);

KLV_ASSERT_SIZE(MovePacket, 14);
KLV_ASSERT_OFFSET(MovePacket, dwell, 1);
KLV_ASSERT_OFFSET(MovePacket, powerX, 3);
KLV_ASSERT_OFFSET(MovePacket, powerZ, 5);
KLV_ASSERT_OFFSET(MovePacket, pulse1, 6);
KLV_ASSERT_OFFSET(MovePacket, pulse2, 10);

KLV_ASSERT_SIZE(StatusPacket, 64);
KLV_ASSERT_OFFSET(StatusPacket, statusWord, 2);
KLV_ASSERT_OFFSET(StatusPacket, posX, 7);
KLV_ASSERT_OFFSET(StatusPacket, posR, 19);
KLV_ASSERT_OFFSET(StatusPacket, replyValue, 23);
KLV_ASSERT_OFFSET(StatusPacket, statusC, 27);
KLV_ASSERT_OFFSET(StatusPacket, message, 28);
KLV_ASSERT_OFFSET(StatusPacket, autoInputs, 31);
KLV_ASSERT_OFFSET(StatusPacket, displayFlags, 33);
KLV_ASSERT_OFFSET(StatusPacket, headX, 34);
KLV_ASSERT_OFFSET(StatusPacket, headZ, 42);
KLV_ASSERT_OFFSET(StatusPacket, displayB, 46);
KLV_ASSERT_OFFSET(StatusPacket, sensor2, 49);
KLV_ASSERT_OFFSET(StatusPacket, unused50, 50);

KLV_ASSERT_SIZE(ConnectReport, 64);
KLV_ASSERT_OFFSET(ConnectReport, panelType, 9);
KLV_ASSERT_OFFSET(ConnectReport, posX, 16);
KLV_ASSERT_OFFSET(ConnectReport, displayL, 28);
KLV_ASSERT_OFFSET(ConnectReport, rotaryYOffset, 32);
KLV_ASSERT_OFFSET(ConnectReport, focalReference, 37);
KLV_ASSERT_OFFSET(ConnectReport, machineTweak, 41);
KLV_ASSERT_OFFSET(ConnectReport, autofocusOffset, 45);
KLV_ASSERT_OFFSET(ConnectReport, displayN, 49);
KLV_ASSERT_OFFSET(ConnectReport, manualFocusX, 52);
KLV_ASSERT_OFFSET(ConnectReport, manualFocusY, 56);
KLV_ASSERT_OFFSET(ConnectReport, infoWord, 60);

constexpr size_t kCommandHeaderBytes = 10;
constexpr size_t kCommandMaxData = 28;
constexpr size_t kStatusReportBytes = 64;
constexpr size_t kShortStatusReportBytes = 33;  // engravers of model family 5
constexpr uint8_t kFrontPanelOpcode = 136;

// Fills a command packet and returns how many bytes to write: 10 in the
// parameter form, 10 + n in the data form. More than 28 data bytes do not
// fit the packet and give 0 (nothing to write).
size_t EncodeCommand(CommandPacket& packet, uint8_t opcode, uint8_t length, uint32_t param1, uint32_t param2,
                     const uint8_t* data, size_t n);

struct DecodedCommand {
    uint8_t opcode = 0;
    uint8_t length = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
    const uint8_t* data = nullptr;  // data form only, `length` bytes
    size_t dataBytes = 0;
};

// Reads a command as it arrives at the engraver; false for fewer than 10
// bytes or a data length that disagrees with the byte count.
bool DecodeCommand(const uint8_t* bytes, size_t count, DecodedCommand& out);

// Clears what every status report must refresh, before the read that fills
// it: bytes 0, 1, 7-26, bits 0-1 of byte 27 and bytes 34-45.
void ClearStatusForRead(StatusPacket& packet);

}  // namespace klv
