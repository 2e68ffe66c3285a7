/*
 * Checks how a motion held in parallel arrays becomes batches of 14-byte move packets. The encoder
 * starts at a given step, fills the buffer and reports where the next call must start, until a
 * batch marked last ends with the closing packet. The Motion helper supplies the arrays in either
 * power layout, and the expected packets are written out byte by byte, so a change of field order,
 * unit or rounding shows up here.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Control/link/ByteOrder.h"
#include "Control/link/JobPackets.h"

namespace klv {
namespace {

using PacketBytes = std::array<uint8_t, 14>;

// Copies the raw memory of the packet, so the comparison covers layout and byte order as well as
// field values.
PacketBytes BytesOf(const MovePacket& p) {
    PacketBytes b;
    std::memcpy(b.data(), &p, b.size());
    return b;
}

// A motion of n steps to the right, each 10 us (480 units) with a 2 us
// pulse (96 units), X power 2 and Y power 3.
struct Motion {
    explicit Motion(uint32_t n)
        : moveX(n, 1)
        , moveY(n, 0)
        , dwell(n, 10000)
        , pulses(n, 2000)
        , pairs(2 * size_t{n})
        , x(n, 2)
        , y(n, 3) {
        for (uint32_t i = 0; i < n; ++i) {
            // Pairs are interleaved, X at even and Y at odd indexes, with the same powers as the
            // separate x and y arrays, so both layouts describe one motion.
            pairs[2 * size_t{i}] = 2;
            pairs[2 * size_t{i} + 1] = 3;
        }
    }
    // The source only borrows pointers into this Motion, so the Motion must outlive it and its
    // vectors must not be resized or reassigned afterwards. Without a second pulse array the
    // pointer is null, and beam two then fires the same pulses as beam one.
    JobStepSource Raster() const {
        JobStepSource s;
        s.moveX = moveX.data();
        s.moveY = moveY.data();
        s.dwell = dwell.data();
        s.pulses = pulses.data();
        s.pulses2 = pulses2.empty() ? nullptr : pulses2.data();
        s.powerPairs = pairs.data();
        s.count = static_cast<uint32_t>(moveX.size());
        return s;
    }
    // Clears the pair pointer so that the powers have to come from the two separate arrays.
    JobStepSource Chunk() const {
        JobStepSource s = Raster();
        s.powerPairs = nullptr;
        s.xPower = x.data();
        s.yPower = y.data();
        return s;
    }
    std::vector<int32_t> moveX, moveY;
    std::vector<uint32_t> dwell;
    std::vector<int32_t> pulses, pulses2;
    std::vector<uint8_t> pairs, x, y;
};

class JobPacketsTest : public ::testing::Test {
protected:
    std::vector<MovePacket> out = std::vector<MovePacket>(kMoveBufferPackets);
};

TEST_F(JobPacketsTest, HundredStepLineIsOneBatchOf101Packets) {
    const Motion m(100);
    const JobBatch b = EncodeJobBatch(m.Raster(), 0, {}, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.last);
    EXPECT_EQ(b.packets, 101u);
    EXPECT_EQ(b.nextStep, 100u);
    EXPECT_EQ(b.stepsCounted, 100u);
    // 0x40 is a step right, 0x01E0 the 480-unit dwell, then powers 2, 3 and 0, and 0x60 (96 units)
    // for both beams. The closing packet below repeats the powers with a dwell of 0x01F4 (500) and
    // no pulse.
    const PacketBytes step = {0x40, 0x01, 0xE0, 2, 3, 0, 0, 0, 0, 0x60, 0, 0, 0, 0x60};
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(BytesOf(out[i]), step) << i;
    const PacketBytes closing = {0xC0, 0x01, 0xF4, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BytesOf(out[100]), closing);
}

TEST_F(JobPacketsTest, DwellOf66014UnitsIsTwoPacketsOnlyTheFirstMoving) {
    Motion m(1);
    m.dwell[0] = 1375292;  // 66014 units
    m.moveY[0] = -1;
    const JobBatch b = EncodeJobBatch(m.Raster(), 0, {}, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.packets, 3u);
    // A full first packet of 65535 would leave 479 units, one below the minimum of 480, so it
    // gives up one and carries 65534 (0xFFFE). The steps and pulses go with that packet alone; the
    // second just waits with the same powers.
    EXPECT_EQ(BytesOf(out[0]), (PacketBytes{0x60, 0xFF, 0xFE, 2, 3, 0, 0, 0, 0, 0x60, 0, 0, 0, 0x60}));
    EXPECT_EQ(BytesOf(out[1]), (PacketBytes{0x00, 0x01, 0xE0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(out[2].steps, kClosingCode);
}

// 3570 one-packet steps fill a batch exactly: the closing packet has no room
// beside the last step, so that step and the closing packet go second.
TEST_F(JobPacketsTest, ChunkWhoseLastStepFillsTheBatchSpillsIntoASecond) {
    const Motion m(kJobBatchPackets);
    const JobBatchOptions vector{kClosingCodeTwoBeam, false, false, BatchRules::kJob, {}};
    const JobBatch first = EncodeJobBatch(m.Chunk(), 0, vector, out.data(), out.size());
    ASSERT_TRUE(first.ok);
    EXPECT_FALSE(first.last);
    EXPECT_EQ(first.packets, kJobBatchPackets - 1);
    EXPECT_EQ(first.nextStep, kJobBatchPackets - 1);
    const JobBatch second = EncodeJobBatch(m.Chunk(), first.nextStep, vector, out.data(), out.size());
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.last);
    ASSERT_EQ(second.packets, 2u);
    EXPECT_EQ(out[0].steps, 0x40);
    EXPECT_EQ(BytesOf(out[1]), (PacketBytes{0xC1, 0x01, 0xF4, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Once the last batch has been made, its nextStep is no valid start, so a caller has to stop
    // on the last flag rather than on a failed call.
    EXPECT_FALSE(EncodeJobBatch(m.Chunk(), second.nextStep, vector, out.data(), out.size()).ok);
}

TEST_F(JobPacketsTest, RotaryTakesTheYCodeWithYPowerSeven) {
    Motion m(2);
    m.moveX = {0, 1};
    m.moveY = {1, -1};
    const JobBatchOptions rotary{kClosingCode, true, false, BatchRules::kJob, {}};
    const JobBatch b = EncodeJobBatch(m.Raster(), 0, rotary, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    // With the rotary, Y goes into the two low bits, 1 for plus and 2 for minus, instead of 0x10
    // or 0x20. The second packet is therefore 0x40 + 2 = 0x42. Power 7 replaces the motion's 3, in
    // the closing packet too.
    EXPECT_EQ(BytesOf(out[0]), (PacketBytes{0x01, 0x01, 0xE0, 2, 7, 0, 0, 0, 0, 0x60, 0, 0, 0, 0x60}));
    EXPECT_EQ(BytesOf(out[1]), (PacketBytes{0x42, 0x01, 0xE0, 2, 7, 0, 0, 0, 0, 0x60, 0, 0, 0, 0x60}));
    EXPECT_EQ(BytesOf(out[2]), (PacketBytes{0xC0, 0x01, 0xF4, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(JobPacketsTest, BeamTwoTakesItsOwnPulses) {
    Motion m(2);
    // A zero in the second array means no pulse for that step; it does not fall back to beam one's
    // 96 units. 4000 ns gives 192.
    m.pulses2 = {0, 4000};
    const JobBatch b = EncodeJobBatch(m.Raster(), 0, {}, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(GetBe32(out[0].pulse1), 96u);
    EXPECT_EQ(GetBe32(out[0].pulse2), 0u);
    EXPECT_EQ(GetBe32(out[1].pulse2), 192u);
}

// A step that moves neither axis is encoded once, in order, although it does
// not count as sent: the next batch starts after it, not on it.
TEST_F(JobPacketsTest, StepMovingNeitherAxisIsNeitherDuplicatedNorSkipped) {
    Motion m(kJobBatchPackets + 30);
    // 21 ns is 1.008 units, so no two steps share a dwell and a repeated or lost step would show.
    // The longest, 85579 ns, is 4107 units and still fits one packet.
    for (uint32_t i = 0; i < m.dwell.size(); ++i) m.dwell[i] = 10000 + 21 * i;  // one unit apart
    // Steps 3568 and 3569 lie at the end of the first batch's 3570 packets, where resuming after
    // the last counted step would send them again.
    for (uint32_t i : {5u, 3568u, 3569u, 3580u}) m.moveX[i] = 0;
    std::vector<uint16_t> dwells;
    uint32_t next = 0, counted = 0;
    for (int batches = 0; batches < 3; ++batches) {
        const JobBatch b = EncodeJobBatch(m.Raster(), next, {}, out.data(), out.size());
        ASSERT_TRUE(b.ok);
        // The closing packet is left out, since it belongs to no step.
        for (size_t k = 0; k < b.packets - (b.last ? 1 : 0); ++k) dwells.push_back(GetBe16(out[k].dwell));
        next = b.nextStep;
        counted += b.stepsCounted;
        if (b.last) break;
    }
    EXPECT_EQ(next, m.dwell.size());
    EXPECT_EQ(counted, m.dwell.size() - 4);
    ASSERT_EQ(dwells.size(), m.dwell.size());
    for (uint32_t i = 0; i < dwells.size(); ++i) ASSERT_EQ(dwells[i], DwellUnits(m.dwell[i])) << i;
}

TEST_F(JobPacketsTest, RefusesMissingArraysAndASmallBuffer) {
    const Motion m(10);
    JobStepSource noPulses = m.Raster();
    noPulses.pulses = nullptr;
    EXPECT_FALSE(EncodeJobBatch(noPulses, 0, {}, out.data(), out.size()).ok);
    JobStepSource noPower = m.Chunk();
    noPower.yPower = nullptr;
    EXPECT_FALSE(EncodeJobBatch(noPower, 0, {}, out.data(), out.size()).ok);
    // Ten one-packet steps and the closing packet need 11 places, so 10 fails and 11 is just
    // enough.
    EXPECT_FALSE(EncodeJobBatch(m.Raster(), 0, {}, out.data(), 10).ok);
    EXPECT_TRUE(EncodeJobBatch(m.Raster(), 0, {}, out.data(), 11).ok);
}

}  // namespace
}  // namespace klv
