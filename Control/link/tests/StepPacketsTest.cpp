#include <gtest/gtest.h>

#include <vector>

#include "Control/link/ByteOrder.h"
#include "Control/link/JobPackets.h"

namespace klv {
namespace {

uint16_t StepDwell(const MovePacket& p) { return GetBe16(p.dwell); }

class MachineMovePacketsTest : public ::testing::Test {
protected:
    void Plan(size_t n, uint32_t dwellNs) {
        moveX.assign(n, 1);
        moveY.assign(n, -1);
        dwells.assign(n, dwellNs);
        steps.moveX = moveX.data();
        steps.moveY = moveY.data();
        steps.dwell = dwells.data();
        steps.count = static_cast<uint32_t>(n);
    }
    std::vector<int32_t> moveX, moveY;
    std::vector<uint32_t> dwells;
    JobStepSource steps;
    JobBatchOptions how{kClosingCode, false, false, BatchRules::kMachineMove, {6, 5, 0}};
    std::vector<MovePacket> out = std::vector<MovePacket>(kMoveBufferPackets);
};

// 100 short steps: one batch of 101 packets, the closing one repeating the
// last packet's powers with a dwell of 500 units.
TEST_F(MachineMovePacketsTest, ShortPlanIsOneBatchWithItsClosingPacket) {
    Plan(100, 100000);
    const JobBatch b = EncodeJobBatch(steps, 0, how, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.last);
    EXPECT_EQ(b.nextStep, 100u);
    ASSERT_EQ(b.packets, 101u);
    EXPECT_EQ(out[0].steps, 0x60);  // X right, Y north
    EXPECT_EQ(StepDwell(out[0]), 4800);
    EXPECT_EQ(out[0].powerX, 6);
    EXPECT_EQ(out[0].powerY, 5);
    EXPECT_EQ(out[100].steps, kClosingCode);
    EXPECT_EQ(StepDwell(out[100]), kJobClosingDwell);
    EXPECT_EQ(out[100].powerX, 6);
    EXPECT_EQ(out[100].powerY, 5);
}

// A dwell of 66,014 units is 65,534 and 480: only the first moves.
TEST_F(MachineMovePacketsTest, SplitStepMovesOnlyInItsFirstPacket) {
    Plan(1, 0);
    dwells[0] = 1375292;  // 66,014 units
    ASSERT_EQ(DwellUnits(dwells[0]), 66014u);
    const JobBatch b = EncodeJobBatch(steps, 0, how, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.packets, 3u);
    EXPECT_EQ(StepDwell(out[0]), 65534);
    EXPECT_EQ(out[0].steps, 0x60);
    EXPECT_EQ(StepDwell(out[1]), 480);
    EXPECT_EQ(out[1].steps, 0);
    EXPECT_EQ(out[1].powerX, 6);
}

// Batches stop at 3570 packets; the next batch picks up where this one ended
// and the closing packet comes only with the last.
TEST_F(MachineMovePacketsTest, LongPlanIsCutIntoBatchesOfAtMost3570Packets) {
    Plan(8000, 100000);
    uint32_t next = 0;
    std::vector<size_t> sizes;
    bool last = false;
    while (!last) {
        const JobBatch b = EncodeJobBatch(steps, next, how, out.data(), out.size());
        ASSERT_TRUE(b.ok);
        sizes.push_back(b.packets);
        next = b.nextStep;
        last = b.last;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{3570, 3570, 861}));
    EXPECT_EQ(next, 8000u);
}

// With the rotary fixture the Y steps drive the rotary axis at power 7.
TEST_F(MachineMovePacketsTest, RotaryTakesTheYSteps) {
    Plan(2, 100000);
    how.rotary = true;
    const JobBatch b = EncodeJobBatch(steps, 0, how, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(out[0].steps, 0x40 | kStepMinus);
    EXPECT_EQ(out[0].powerY, kRotaryYPower);
}

TEST_F(MachineMovePacketsTest, MissingArraysOrSmallBuffersEncodeNothing) {
    Plan(10, 100000);
    EXPECT_FALSE(EncodeJobBatch(steps, 0, how, out.data(), 10).ok);  // 11 packets needed
    EXPECT_FALSE(EncodeJobBatch(steps, 10, how, out.data(), out.size()).ok);
    steps.dwell = nullptr;
    EXPECT_FALSE(EncodeJobBatch(steps, 0, how, out.data(), out.size()).ok);
}

// A machine move's closing packet does not count towards the limit: 3570
// one-packet steps and the closing packet go as one batch of 3571 (a job's
// motion sends its last step and the closing packet in a second batch).
TEST_F(MachineMovePacketsTest, ClosingPacketMayFollowAFullBatch) {
    Plan(kJobBatchPackets, 100000);
    const JobBatch b = EncodeJobBatch(steps, 0, how, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.last);
    EXPECT_EQ(b.nextStep, kJobBatchPackets);
    ASSERT_EQ(b.packets, kJobBatchPackets + 1);
    EXPECT_EQ(out[kJobBatchPackets].steps, kClosingCode);
}

// The fire test's pulses are unsigned: a pulse beyond 2^31 ns still fires.
// Moves step by their sign; without pulse arrays the laser stays off.
TEST_F(MachineMovePacketsTest, UnsignedPulsesAndSignedMoves) {
    Plan(2, 100000);
    moveX = {2, 0};
    moveY = {0, -3};
    steps.moveX = moveX.data();
    steps.moveY = moveY.data();
    const std::vector<uint32_t> pulses = {3000000000u, 2000};
    JobBatch b = EncodeJobBatch(steps, 0, how, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(GetBe32(out[0].pulse1), 0u);
    steps.pulseNs = pulses.data();
    b = EncodeJobBatch(steps, 0, how, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(out[0].steps, 0x40);
    EXPECT_EQ(out[1].steps, 0x20);
    EXPECT_EQ(GetBe32(out[0].pulse1), DwellUnits(3000000000u));
    EXPECT_EQ(GetBe32(out[0].pulse2), DwellUnits(3000000000u));
    EXPECT_EQ(GetBe32(out[1].pulse1), 96u);
}

}  // namespace
}  // namespace klv
