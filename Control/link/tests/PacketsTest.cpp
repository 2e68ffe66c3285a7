/*
 * Checks the byte layout of command and move packets, which status bytes are cleared before a
 * read, and how dwells are converted and split. Expected bytes are spelled out because the numbers
 * are sent big-endian. The later Z step tests build on the earlier rules: dwells become units,
 * long ones are split, and chunks of 800 steps are encoded until one reports that no more follow.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Control/link/MovePackets.h"
#include "Control/link/Packets.h"

namespace klv {
namespace {

std::vector<uint8_t> Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    return {b, b + n};
}

TEST(CommandPacketTest, ParameterAndDataFormsAreByteExact) {
    CommandPacket packet{};
    ASSERT_EQ(EncodeCommand(packet, 160, 1, 50, 0, nullptr, 0), 10u);
    // The ten bytes are the opcode, one small argument and two 32-bit numbers with the high byte
    // first, so 50 ends up as 0x32 in the sixth byte.
    EXPECT_EQ(Bytes(&packet, 10), (std::vector<uint8_t>{160, 1, 0, 0, 0, 0x32, 0, 0, 0, 0}));

    ASSERT_EQ(EncodeCommand(packet, 151, 4, 0x01020304, 180, nullptr, 0), 10u);
    EXPECT_EQ(Bytes(&packet, 10), (std::vector<uint8_t>{151, 4, 1, 2, 3, 4, 0, 0, 0, 180}));

    uint8_t record[28];
    for (int i = 0; i < 28; ++i) record[i] = uint8_t(0xA0 + i);
    // When data is given, the second byte holds its length and the two numbers are dropped: 7 and
    // 9 are passed in, but zeros are sent. The size is 10 + 28 = 38.
    ASSERT_EQ(EncodeCommand(packet, 136, 0, 7, 9, record, 28), 38u);
    EXPECT_EQ(packet.length, 28);
    EXPECT_EQ(Bytes(packet.param1, 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(0, std::memcmp(packet.data, record, 28));

    DecodedCommand decoded;
    ASSERT_TRUE(DecodeCommand(reinterpret_cast<uint8_t*>(&packet), 38, decoded));
    EXPECT_EQ(decoded.opcode, 136);
    EXPECT_EQ(decoded.dataBytes, 28u);
}

TEST(CommandPacketTest, RefusesWhatDoesNotFit) {
    CommandPacket packet{};
    // The data part holds 28 bytes at most; one more makes the encoder return 0.
    uint8_t big[29] = {};
    EXPECT_EQ(EncodeCommand(packet, 136, 0, 0, 0, big, 29), 0u);
    DecodedCommand decoded;
    const uint8_t shortPacket[9] = {};
    EXPECT_FALSE(DecodeCommand(shortPacket, 9, decoded));
    // The second byte claims 5 data bytes, but only 2 follow the ten-byte header.
    const uint8_t lying[12] = {136, 5};
    EXPECT_FALSE(DecodeCommand(lying, 12, decoded));
}

TEST(MovePacketTest, FieldsAreBigEndianAtTheirOffsets) {
    const MovePacket packet = MakeMovePacket(0x64, 0x1234, 3, 7, 1, 0xA1B2C3D4, 0x01020304);
    EXPECT_EQ(Bytes(&packet, 14),
              (std::vector<uint8_t>{0x64, 0x12, 0x34, 3, 7, 1, 0xA1, 0xB2, 0xC3, 0xD4, 1, 2, 3, 4}));
    const MovePacket closing = JobClosingPacket(kClosingCode, 5, 6);
    EXPECT_EQ(Bytes(&closing, 14), (std::vector<uint8_t>{0xC0, 0x01, 0xF4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(StatusPacketTest, ClearingBeforeAReadKeepsUnrefreshedFields) {
    StatusPacket packet;
    // Filling with 0xFF makes each cleared bit visible against those that are kept.
    std::memset(&packet, 0xFF, sizeof packet);
    ClearStatusForRead(packet);
    const auto* b = reinterpret_cast<const uint8_t*>(&packet);
    for (size_t i = 0; i < sizeof packet; ++i) {
        const bool cleared = i <= 1 || (i >= 7 && i <= 26) || (i >= 34 && i <= 45);
        // Byte 27 is cleared in part: its two low bits go and the upper six keep their last value,
        // giving 0xFC.
        if (i == 27)
            EXPECT_EQ(b[i], 0xFC);
        else
            EXPECT_EQ(b[i], cleared ? 0 : 0xFF) << "byte " << i;
    }
}

TEST(DwellTest, ConversionTruncates) {
    struct Case {
        uint32_t ns;
        uint32_t units;
    };
    // A unit is 1/48 of a microsecond: 20 ns is 0.96 units and becomes 0, 21 ns is 1.008 and
    // becomes 1. For the largest input, ns times 48 does not fit in 32 bits, so the conversion
    // must not multiply in that width.
    const Case cases[] = {{0, 0}, {20, 0}, {21, 1}, {1000, 48}, {2500000, 120000}, {4294967295u, 206158430}};
    for (const Case& c : cases) EXPECT_EQ(DwellUnits(c.ns), c.units) << c.ns;
}

TEST(DwellTest, SplittingKeepsEveryRemainderAtLeast480Units) {
    struct Case {
        uint32_t units;
        std::vector<uint16_t> job;
        std::vector<uint16_t> jog;
    };
    const Case cases[] = {
        {65535, {65535}, {65535}},
        {65536, {65056, 480}, {65535, 1}},
        {66014, {65534, 480}, {65535, 479}},
        {66015, {65535, 480}, {65535, 480}},
        {131071, {65535, 65056, 480}, {65535, 65535, 1}},
    };
    for (const Case& c : cases) {
        uint16_t pieces[4] = {};
        size_t n = SplitJobDwell(c.units, pieces, 4);
        EXPECT_EQ(std::vector<uint16_t>(pieces, pieces + n), c.job) << c.units;
        n = SplitJogDwell(c.units, pieces, 4);
        EXPECT_EQ(std::vector<uint16_t>(pieces, pieces + n), c.jog) << c.units;
    }
    EXPECT_EQ(JobStepPacketCount(65535), 1u);
    EXPECT_EQ(JobStepPacketCount(65536), 2u);
    EXPECT_EQ(JobStepPacketCount(131070), 3u);
}

class ZStepTest : public ::testing::Test {
protected:
    // The second argument is a chunk number, not a step: chunk 1 starts at step 800. The end is
    // counted in steps over the whole plan.
    ZStepBatch Encode(uint32_t chunk, uint32_t end) {
        return EncodeZStepPackets(data.data(), dwells.data(), chunk, end, {2, 3, 4}, out.data(), out.size());
    }
    std::vector<uint8_t> data = std::vector<uint8_t>(1600, 0x05);  // Z code 1, other bits ignored
    std::vector<uint32_t> dwells = std::vector<uint32_t>(1600, 1000);
    std::vector<MovePacket> out = std::vector<MovePacket>(1601);
};

TEST_F(ZStepTest, FullChunkAsksForMoreAndTheNextEmitsOnlyTheClosingPacket) {
    ZStepBatch batch = Encode(0, 800);
    ASSERT_TRUE(batch.ok);
    // A full chunk reports more even when the plan ends exactly there, so the caller has to ask
    // once more and gets the closing packet alone. The full chunk carries a closing packet as
    // well, hence 801.
    EXPECT_TRUE(batch.more);
    EXPECT_EQ(batch.steps, 800u);
    ASSERT_EQ(batch.packets, 801u);
    EXPECT_EQ(Bytes(&out[0], 14), (std::vector<uint8_t>{0x04, 0, 48, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(&out[800], 14), (std::vector<uint8_t>{0xC1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    batch = Encode(1, 800);
    EXPECT_TRUE(batch.ok);
    EXPECT_FALSE(batch.more);
    EXPECT_EQ(batch.packets, 1u);
    EXPECT_EQ(out[0].steps, 0xC1);
}

TEST_F(ZStepTest, LongDwellSplitsOnceAndClampsTheRemainder) {
    // A Z step takes at most two packets. After the first 65535 units 134465 remain, and the
    // second is held at 65535, so the wait is shorter than asked. The 66014-unit step splits as in
    // a job, into 65534 and 480.
    dwells[0] = 4166667;  // 200000 units
    dwells[1] = 1375292;  // 66014 units
    const ZStepBatch batch = Encode(0, 2);
    ASSERT_TRUE(batch.ok);
    EXPECT_FALSE(batch.more);
    ASSERT_EQ(batch.packets, 5u);
    EXPECT_EQ(GetBe16(out[0].dwell), 65535);
    EXPECT_EQ(GetBe16(out[1].dwell), 65535);
    EXPECT_EQ(out[1].steps, 0);
    EXPECT_EQ(out[1].powerZ, 4);
    EXPECT_EQ(GetBe16(out[2].dwell), 65534);
    EXPECT_EQ(out[2].steps, 0x04);
    EXPECT_EQ(GetBe16(out[3].dwell), 480);
}

TEST_F(ZStepTest, MissingInputOrSmallBufferFails) {
    EXPECT_FALSE(EncodeZStepPackets(nullptr, dwells.data(), 0, 1, {}, out.data(), 3).ok);
    EXPECT_FALSE(EncodeZStepPackets(data.data(), nullptr, 0, 1, {}, out.data(), 3).ok);
    // These two short steps would fill three packets, yet room for four is refused. That fits a
    // limit of two packets for each step plus the closing one, so the buffer must be sized for
    // split steps.
    EXPECT_FALSE(EncodeZStepPackets(data.data(), dwells.data(), 0, 2, {}, out.data(), 4).ok);
}

}  // namespace
}  // namespace klv
