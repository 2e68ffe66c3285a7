/*
 * Turns the engraver's two raw reports into plain structs and sorts device message codes into
 * kinds. Both decoders read multi-byte numbers through the little-endian helpers and pass their
 * status word through the same function, so a fitted part reads alike in either. Decoding keeps no
 * state and rejects nothing. Combining flags, such as a door being open with its sensor being
 * fitted, is left to the caller.
 */
#include "Control/link/Reports.h"

#include <cstring>

#include "Control/link/ByteOrder.h"

namespace klv {
namespace {

// Bits of the status word.
enum StatusWordBit : int {
    // Positions for Bit(), not masks: 3 selects 0x0008.
    kWordExhaustPresent = 3,
    kWordAirAssistInstalled = 4,
    kWordSideDoor2Fitted = 7,
    kWordDensityFocusTable = 8,
    kWordAutomationPort = 9,
    kWordSideDoor1Fitted = 13,
};

// Bits of status byte A; a bit that is set when a part is missing says so.
enum StatusABit : int {
    kAOverTemperature = 0,
    kALowBattery = 1,
    kAPressureBad = 2,
    kAExhaustSensorAMissing = 5,
    kAExhaustSensorBMissing = 6,
    kACuttingTableMissing = 7,
};

// Bits of status byte B.
enum StatusBBit : int {
    kBMotionIdle = 2,
    kBSideDoor1Open = 4,
    kBShownByDisplay = 5,
    kBSideDoor2Open = 7,
};

// Bits of status byte C.
enum StatusCBit : int {
    kCZUpperLimit = 0,
    kCZLowerLimit = 1,
    kCTableProbe = 2,
    kCRotaryMissing = 3,
    kCActivated = 6,
    kCEngravingTableMissing = 7,
};

// Bits of the display flags byte (status report) and of the connect report's
// flags byte.
constexpr int kDisplayFlagBits[2] = {0, 1};
// The request byte keeps its code above three bits of its own.
constexpr int kRequestCodeShift = 3;
enum ConnectFlagBit : int {
    kConnectLowBattery = 0,
    kConnectOverTemperature = 1,
    kConnectZMustHome = 2,
    kConnectFullHoming = 3,
    kConnectMetric = 4,
    kConnectSkipHoming = 5,
    kConnectDisplayFlag0 = 6,
    kConnectDisplayFlag1 = 7,
};

// The device message: a code byte, then its value.
constexpr size_t kMessageValueOffset = 1;

// Bytes and words widen to 32 bits first, so one helper serves both; bit must stay within 0 to 31
// or the shift is undefined.
bool Bit(uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }

// The gaps matter: 'F' to 'I', 'P' and 'X' are not requests and end up as Unknown.
bool IsPanelRequest(uint8_t c) {
    return c == '0' || c == '6' || (c >= 'B' && c <= 'E') || (c >= 'J' && c <= 'O') ||
           (c >= 'Q' && c <= 'W') || c == 'Y';
}

}  // namespace

// The tests do not overlap: keys 16 to 40 lie below '0', which is 48, and '_' lies above 'Y'. A
// new code that breaks this makes their order matter.
DeviceMessageKind DeviceMessage::Kind() const {
    if (code == 0) return DeviceMessageKind::None;
    if (code >= kFirstPanelKey && code <= kLastPanelKey) return DeviceMessageKind::Key;
    if (IsPanelRequest(code)) return DeviceMessageKind::Request;
    if (code == '_') return DeviceMessageKind::Ignored;
    return DeviceMessageKind::Unknown;
}

StatusWord ReadStatusWord(uint16_t w) {
    StatusWord word;
    // Keeps the bits not decoded below as well. For 0x2008, bits 13 and 3 are set, so only
    // exhaustPresent and sideDoor1Fitted become true.
    word.raw = w;
    word.exhaustPresent = Bit(w, kWordExhaustPresent);
    word.airAssistInstalled = Bit(w, kWordAirAssistInstalled);
    word.sideDoor2Fitted = Bit(w, kWordSideDoor2Fitted);
    word.densityFocusPresent = Bit(w, kWordDensityFocusTable);
    word.autoPortPresent = Bit(w, kWordAutomationPort);
    word.sideDoor1Fitted = Bit(w, kWordSideDoor1Fitted);
    return word;
}

uint32_t ReadReplyValue(const StatusPacket& s) { return GetLe32(s.replyValue); }

uint32_t ReadZCount(const StatusPacket& s) { return GetLe32(s.posZ); }

StatusReport ReadStatusReport(const StatusPacket& s) {
    StatusReport r;
    r.replyCode = s.replyCode;
    r.replyValue = ReadReplyValue(s);
    // Takes the same four bytes undecoded: 01 02 00 00 gives replyValue 513, while replyBytes
    // holds 1, 2, 0, 0.
    std::memcpy(r.replyBytes, s.replyValue, sizeof r.replyBytes);
    r.word = ReadStatusWord(GetLe16(s.statusWord));
    r.overTemperature = Bit(s.statusA, kAOverTemperature);
    r.lowBattery = Bit(s.statusA, kALowBattery);
    // Inverted because a set bit reports trouble: 0x04 in status byte A gives pressureOk false,
    // while its clear bits 5 to 7 read as both sensors and the cutting table present.
    r.pressureOk = !Bit(s.statusA, kAPressureBad);
    r.exhaustSensorA = !Bit(s.statusA, kAExhaustSensorAMissing);
    r.exhaustSensorB = !Bit(s.statusA, kAExhaustSensorBMissing);
    r.cuttingTable = !Bit(s.statusA, kACuttingTableMissing);
    r.doorByte = s.doors;
    r.motionIdle = Bit(s.statusB, kBMotionIdle);
    r.statusB5 = Bit(s.statusB, kBShownByDisplay);
    r.sideDoor1Open = Bit(s.statusB, kBSideDoor1Open);
    r.sideDoor2Open = Bit(s.statusB, kBSideDoor2Open);
    r.posX = GetLe32(s.posX);
    r.posY = GetLe32(s.posY);
    r.posZ = ReadZCount(s);
    r.posR = GetLe32(s.posR);
    r.zUpperLimit = Bit(s.statusC, kCZUpperLimit);
    r.zLowerLimit = Bit(s.statusC, kCZLowerLimit);
    r.tableProbe = Bit(s.statusC, kCTableProbe);
    r.rotaryAttached = !Bit(s.statusC, kCRotaryMissing);
    r.activated = Bit(s.statusC, kCActivated);
    r.engravingTable = !Bit(s.statusC, kCEngravingTableMissing);
    r.message.code = s.message[0];
    // Starts right after the code, so the bytes 42 10 00 in hex give code 'B', a request, with
    // value 16.
    r.message.value = GetLe16(s.message + kMessageValueOffset);
    r.autoInputs = s.autoInputs;
    r.displayFlags[0] = Bit(s.displayFlags, kDisplayFlagBits[0]);
    r.displayFlags[1] = Bit(s.displayFlags, kDisplayFlagBits[1]);
    // Drops the three low bits: a request byte of 0x2B gives code 5, and anything below 8 gives 0.
    r.requestCode = static_cast<uint8_t>(s.requestByte >> kRequestCodeShift);
    // Head positions can be negative, unlike the unsigned axis counts: FF FF FF FF becomes -1.
    r.headX = static_cast<int32_t>(GetLe32(s.headX));
    r.headY = static_cast<int32_t>(GetLe32(s.headY));
    r.headZ = static_cast<int32_t>(GetLe32(s.headZ));
    r.displayA = s.displayA;
    r.displayB = s.displayB;
    r.sensor1 = s.sensor1;
    r.sensor2 = s.sensor2;
    return r;
}

ConnectInfo ReadConnectReport(const ConnectReport& c) {
    ConnectInfo r;
    // These flags are set when true, so none is inverted as in the status report.
    r.lowBattery = Bit(c.flags, kConnectLowBattery);
    r.overTemperature = Bit(c.flags, kConnectOverTemperature);
    r.zMustHome = Bit(c.flags, kConnectZMustHome);
    r.fullHoming = Bit(c.flags, kConnectFullHoming);
    r.metric = Bit(c.flags, kConnectMetric);
    r.skipHoming = Bit(c.flags, kConnectSkipHoming);
    r.displayFlags[0] = Bit(c.flags, kConnectDisplayFlag0);
    r.displayFlags[1] = Bit(c.flags, kConnectDisplayFlag1);
    r.modelCode = c.modelCode;
    r.word = ReadStatusWord(GetLe16(c.statusWord));
    r.displayC = c.displayC;
    r.infoByte1 = c.info1;
    r.displayD = c.displayD;
    r.infoByte2 = c.info2;
    r.displayE = c.displayE;
    r.panelType = c.panelType;
    r.displayF = c.displayF;
    // The size comes from the five-byte destination, so the packet's field must hold at least that
    // much.
    std::memcpy(r.displayGK, c.displayGK, sizeof r.displayGK);
    r.posX = GetLe32(c.posX);
    r.posY = GetLe32(c.posY);
    r.posZ = GetLe32(c.posZ);
    r.displayL = c.displayL;
    r.displayM = c.displayM;
    r.displayB = c.displayB;
    r.displayA = c.displayA;
    r.rotaryYOffset = GetLe32(c.rotaryYOffset);
    r.focalReference = GetLe32(c.focalReference);
    r.machineTweak = static_cast<int32_t>(GetLe32(c.machineTweak));
    r.autoFocusOffset = static_cast<int32_t>(GetLe32(c.autofocusOffset));
    r.displayN = c.displayN;
    r.infoByte4 = c.info4;
    r.displayO = c.displayO;
    r.manualFocusX = static_cast<int32_t>(GetLe32(c.manualFocusX));
    r.manualFocusY = static_cast<int32_t>(GetLe32(c.manualFocusY));
    r.infoWord = GetLe32(c.infoWord);
    return r;
}

}  // namespace klv
