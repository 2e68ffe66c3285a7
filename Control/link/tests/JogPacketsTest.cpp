/*
 * Checks the packets for manual moves: single jog steps, continuous moves along a ramp of dwells,
 * and Z steps. The encoders turn nanoseconds into units, spread a long dwell over several packets
 * of which the first alone steps, and end with a 0xC1 packet. A continuous move also returns the
 * ramp index, which the caller passes to its next call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Control/link/ByteOrder.h"
#include "Control/link/JogPackets.h"

namespace klv {
namespace {

constexpr MotorPowers kJogPowers{2, 3, 7};

uint16_t Dwell(const MovePacket& p) { return GetBe16(p.dwell); }

class JogPacketsTest : public ::testing::Test {
protected:
    std::vector<MovePacket> out = std::vector<MovePacket>(4000);
};

// The default step dwell of 20,000,000 ns is 960000 units: fourteen full
// packets and 42510, only the first making the step; fifteen packets need
// no filler.
TEST_F(JogPacketsTest, LongJogStepMovesOnceAndIsNotPadded) {
    const JogBatch b =
        EncodeJogStep(kStepNone, kStepMinus, 20000000, true, kJogPowers, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.packets, 16u);
    EXPECT_EQ(b.steps, 1u);
    // 0x20 is a step of minus one on Y, while X stays still.
    EXPECT_EQ(out[0].steps, 0x20);
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(Dwell(out[i]), 65535) << i;
        if (i > 0) {
            EXPECT_EQ(out[i].steps, 0) << i;
        }
        EXPECT_EQ(out[i].powerX, 2);
        EXPECT_EQ(out[i].powerY, 3);
        EXPECT_EQ(out[i].powerZ, 7);
    }
    EXPECT_EQ(Dwell(out[14]), 42510);
    EXPECT_EQ(out[14].steps, 0);
    // Unlike a job's closing packet, this one has no dwell and does not repeat the powers.
    EXPECT_EQ(out[15].steps, 0xC1);
    EXPECT_EQ(Dwell(out[15]), 0);
    EXPECT_EQ(out[15].powerX, 0);
}

TEST_F(JogPacketsTest, ShortJogStepIsPaddedToTenPackets) {
    const JogBatch b = EncodeJogStep(kStepPlus, kStepNone, 1000000, true, kJogPowers, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    // The step is one packet of 48000 units. Nine fillers of 0x01E0 (480) units, which move
    // nothing but keep the powers, bring it to ten, and the closing packet makes eleven.
    ASSERT_EQ(b.packets, 11u);
    EXPECT_EQ(out[0].steps, 0x40);
    EXPECT_EQ(Dwell(out[0]), 48000);
    for (size_t i = 1; i < 10; ++i) {
        EXPECT_EQ(out[i].steps, 0) << i;
        EXPECT_EQ(out[i].dwell[0], 0x01);
        EXPECT_EQ(out[i].dwell[1], 0xE0);
        EXPECT_EQ(out[i].powerZ, 7);
    }
    EXPECT_EQ(out[10].steps, 0xC1);

    const JogBatch unpadded =
        EncodeJogStep(kStepPlus, kStepNone, 1000000, false, kJogPowers, out.data(), out.size());
    EXPECT_EQ(unpadded.packets, 2u);
}

// The start of every jog ramp is 2,500,000 ns (120000 units): one step of
// 65535 + 54465 units, the second packet only waiting.
TEST_F(JogPacketsTest, ContinuousMoveSplitsALongDwellIntoOneStep) {
    // One dwell is enough for the whole batch, because the last entry is held for the remaining
    // steps.
    const uint32_t dwells[] = {2500000};
    const JogBatch b = EncodeContinuousMove(kStepNone, kStepPlus, kStepNone, dwells, 1, 0, kJogPowers,
                                            out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.steps, kContinuousMoveSteps);
    ASSERT_EQ(b.packets, 2 * kContinuousMoveSteps + 1);
    int stepping = 0;
    // The loop ends before the closing packet, whose code is not zero and would be counted as a
    // step.
    for (size_t i = 0; i + 1 < b.packets; ++i) stepping += out[i].steps != 0;
    EXPECT_EQ(stepping, 800);
    EXPECT_EQ(out[0].steps, 0x10);
    EXPECT_EQ(Dwell(out[0]), 65535);
    EXPECT_EQ(out[1].steps, 0);
    EXPECT_EQ(Dwell(out[1]), 54465);
    EXPECT_EQ(out[b.packets - 1].steps, 0xC1);
}

TEST_F(JogPacketsTest, ContinuousMoveWalksTheRampThenHoldsItsLastDwell) {
    std::vector<uint32_t> ramp(1000);
    // Each entry is under 65535 units, so packet i belongs to step i. Entry 799 is 600500 ns, or
    // 28824 units.
    for (uint32_t i = 0; i < ramp.size(); ++i) ramp[i] = 1000000 - i * 500;
    JogBatch b =
        EncodeContinuousMove(0, 0, kStepMinus, ramp.data(), 1000, 0, kJogPowers, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.index, 800u);
    EXPECT_EQ(out[0].steps, 0x08);
    EXPECT_EQ(Dwell(out[799]), DwellUnits(ramp[799]));
    b = EncodeContinuousMove(0, 0, kStepMinus, ramp.data(), 1000, b.index, kJogPowers, out.data(),
                             out.size());
    EXPECT_EQ(b.index, 1000u);
    // The second batch starts at entry 800, so packet 199 uses entry 999, the last. The 600
    // packets after it repeat that dwell of 24024 units, and the index stays at 1000.
    EXPECT_EQ(Dwell(out[199]), DwellUnits(ramp[999]));
    EXPECT_EQ(Dwell(out[799]), DwellUnits(ramp[999]));
}

TEST_F(JogPacketsTest, ZStepsAreEqualPacketsThenTheClosingPacket) {
    const JogBatch b = EncodeZSteps(kStepPlus, kZJogStepDwellNs, 3, kJogPowers, out.data(), out.size());
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.packets, 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].steps, 0x04);
        EXPECT_EQ(Dwell(out[i]), 9600);
    }
    EXPECT_EQ(out[3].steps, 0xC1);
}

TEST_F(JogPacketsTest, TooSmallABufferOrNoDwellsFails) {
    // This step needs 15 packets and the closing one, so room for 15 is one too few. The 800 and 3
    // below also fall one short.
    EXPECT_FALSE(EncodeJogStep(1, 0, 20000000, true, kJogPowers, out.data(), 15).ok);
    EXPECT_FALSE(EncodeContinuousMove(1, 0, 0, nullptr, 1, 0, kJogPowers, out.data(), out.size()).ok);
    const uint32_t dwells[] = {1000000};
    EXPECT_FALSE(EncodeContinuousMove(1, 0, 0, dwells, 1, 0, kJogPowers, out.data(), 800).ok);
    EXPECT_FALSE(EncodeZSteps(1, kZJogStepDwellNs, 3, kJogPowers, out.data(), 3).ok);
}

}  // namespace
}  // namespace klv
