/*
 * Checks how raw status and connect reports are decoded into flags, numbers and front panel
 * messages. Packets start zeroed, get single bits or fields set by offset, and go through the same
 * read functions the session uses. Numbers in reports are little-endian, unlike those in the
 * packets sent to the engraver. Several flags are stored inverted, so the tests look at both
 * states of a bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Control/link/ByteOrder.h"
#include "Control/link/Reports.h"

namespace klv {
namespace {

// One set bit, and what it means once read.
TEST(StatusReportTest, EachBitReadsInTheSenseThePanelUses) {
    // Offset and bit locate the flag in the raw packet, and whenSet is the value it must have once
    // that bit is 1. It is false where the bit reports something missing or bad.
    struct Case {
        const char* name;
        size_t offset;
        uint8_t bit;
        std::function<bool(const StatusReport&)> flag;
        bool whenSet;
    };
    const Case cases[] = {
        {"over-temperature", 4, 0, [](auto& r) { return r.overTemperature; }, true},
        {"low battery", 4, 1, [](auto& r) { return r.lowBattery; }, true},
        {"air pressure bad", 4, 2, [](auto& r) { return r.pressureOk; }, false},
        {"exhaust sensor A missing", 4, 5, [](auto& r) { return r.exhaustSensorA; }, false},
        {"cutting table missing", 4, 7, [](auto& r) { return r.cuttingTable; }, false},
        {"motion idle", 6, 2, [](auto& r) { return r.motionIdle; }, true},
        {"side door 2 open", 6, 7, [](auto& r) { return r.sideDoor2Open; }, true},
        {"status word bit 3: exhaust", 2, 3, [](auto& r) { return r.word.exhaustPresent; }, true},
        {"status word bit 9: automation port", 3, 1, [](auto& r) { return r.word.autoPortPresent; }, true},
        {"status word bit 13: side door 1 sensor", 3, 5, [](auto& r) { return r.word.sideDoor1Fitted; },
         true},
        {"rotary missing", 27, 3, [](auto& r) { return r.rotaryAttached; }, false},
        {"activated", 27, 6, [](auto& r) { return r.activated; }, true},
        {"engraving table missing", 27, 7, [](auto& r) { return r.engravingTable; }, false},
        {"display flag 1", 33, 1, [](auto& r) { return r.displayFlags[1]; }, true},
    };
    for (const Case& c : cases) {
        StatusPacket packet{};
        // The zeroed packet is decoded first and must give the opposite value. Without this a flag
        // stuck at its expected value would pass. It also means that an all-zero report reads as
        // tables, rotary and sensor A present.
        const bool clear = c.flag(ReadStatusReport(packet));
        reinterpret_cast<uint8_t*>(&packet)[c.offset] = static_cast<uint8_t>(1u << c.bit);
        EXPECT_EQ(c.flag(ReadStatusReport(packet)), c.whenSet) << c.name;
        EXPECT_EQ(clear, !c.whenSet) << c.name;
    }
}

// The request byte (32) carries the engraver's request code above its three
// low bits, which say nothing of the request.
TEST(StatusReportTest, TheRequestCodeIsBitsThreeToSevenOfTheRequestByte) {
    const struct {
        uint8_t byte;
        uint8_t code;
    } cases[] = {{0x00, 0}, {0x07, 0}, {0x08, 1}, {0x10, 2}, {0x17, 2}, {0xF8, 31}};
    for (const auto& c : cases) {
        StatusPacket packet{};
        reinterpret_cast<uint8_t*>(&packet)[32] = c.byte;
        EXPECT_EQ(ReadStatusReport(packet).requestCode, c.code) << int(c.byte);
    }
}

TEST(StatusReportTest, NumbersAreLittleEndianAndTheMessageIsClassified) {
    StatusPacket packet{};
    packet.replyCode = 32;
    PutLe32(packet.replyValue, 0x04030201);
    // The top bit is set to show that the Z count stays unsigned, whereas the head position below
    // is signed and turns 0xFFFFFFFE into -2.
    PutLe32(packet.posZ, 0x80000001);
    PutLe32(packet.headX, 0xFFFFFFFE);
    packet.message[0] = 'Q';
    // The message is one code byte followed by a 16-bit value, low byte first.
    PutLe16(packet.message + 1, 0x1234);
    const StatusReport r = ReadStatusReport(packet);
    EXPECT_EQ(r.replyValue, 0x04030201u);
    EXPECT_EQ(r.replyBytes[0], 1);
    EXPECT_EQ(r.replyBytes[3], 4);
    EXPECT_EQ(r.posZ, 0x80000001u);
    // The session's own reads between decodes give the same numbers.
    EXPECT_EQ(ReadReplyValue(packet), 0x04030201u);
    EXPECT_EQ(ReadZCount(packet), 0x80000001u);
    EXPECT_EQ(r.headX, -2);
    EXPECT_EQ(r.message.code, 'Q');
    EXPECT_EQ(r.message.value, 0x1234);

    const struct {
        uint8_t code;
        DeviceMessageKind kind;
    } kinds[] = {{0, DeviceMessageKind::None},      {16, DeviceMessageKind::Key},
                 {40, DeviceMessageKind::Key},      {41, DeviceMessageKind::Unknown},
                 {'0', DeviceMessageKind::Request}, {'A', DeviceMessageKind::Unknown},
                 {'E', DeviceMessageKind::Request}, {'P', DeviceMessageKind::Unknown},
                 {'Y', DeviceMessageKind::Request}, {'_', DeviceMessageKind::Ignored}};
    for (const auto& k : kinds) EXPECT_EQ((DeviceMessage{k.code, 0}.Kind()), k.kind) << int(k.code);
}

TEST(ConnectReportTest, FlagsAndSignedNumbersReadAsSent) {
    // Large values of both signs must come through unchanged, so the decoder neither clamps the
    // offset nor loses its sign.
    const int32_t offsets[] = {-2560001, 0, 256001};
    for (const int32_t offset : offsets) {
        ConnectReport report{};
        // 0x24 sets bits 2 and 5 alone; the metric check below shows that they do not spill into
        // another flag.
        report.flags = 0x24;  // Z must be homed, skip homing
        // Bit 9 means the automation port here too, as in the status report's word.
        PutLe16(report.statusWord, 1u << 9);
        PutLe32(report.autofocusOffset, static_cast<uint32_t>(offset));
        PutLe32(report.manualFocusX, static_cast<uint32_t>(-7));
        const ConnectInfo info = ReadConnectReport(report);
        EXPECT_EQ(info.autoFocusOffset, offset);
        EXPECT_TRUE(info.zMustHome);
        EXPECT_TRUE(info.skipHoming);
        EXPECT_FALSE(info.metric);
        EXPECT_TRUE(info.word.autoPortPresent);
        EXPECT_EQ(info.manualFocusX, -7);
    }
}

}  // namespace
}  // namespace klv
