/*
 * Checks the dwell arrays built for manual movement against step counts taken directly from the
 * same ramp table. Each test gets a freshly built table and empty arrays from the fixture, then
 * calls BuildJogRamps with an XY speed and a Z speed in per mille and a mode that selects the
 * arrays.
 */
#include <gtest/gtest.h>

#include "Control/motion/JogRamps.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"

namespace klv {
namespace {

class JogRampsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(build_all_ramps(table_, params_)); }
    MotionParameters params_;  // MaxVelVect 20 in/s
    RampTable table_;
    JogRamps ramps_;
};

// 0.4 in/s times 1000 steps per inch is 400 steps per second, or 2,500,000 ns for each step.
constexpr uint32_t kCrawlDwellNs = 2500000;  // 0.4 in/s at 1000 steps per inch

// Manual speed 200 per mille: 1000 crawl dwells, then the ramp up to 4.0 in/s.
TEST_F(JogRampsTest, XYRampCrawlsThenClimbsToTheManualSpeed) {
    ASSERT_TRUE(BuildJogRamps(table_, params_, 200, 300, kJogRampsXY, ramps_));
    const uint32_t ramp = numsteps_for_ramp(table_, kJogXYRampSlot, 0.4, 4.0);
    ASSERT_GT(ramp, 0u);
    ASSERT_EQ(ramps_.xy.count, kJogCrawlSteps + ramp);
    for (uint32_t i = 0; i < kJogCrawlSteps; ++i) ASSERT_EQ(ramps_.xy.dwells[i], kCrawlDwellNs) << i;
    // A shorter dwell means a faster step, so the ramp must end above the crawl speed.
    EXPECT_LT(ramps_.xy.dwells[ramps_.xy.count - 1], kCrawlDwellNs);
    EXPECT_FALSE(ramps_.z.Present());
}

// Manual speed 25 per mille is 2 per cent of 20 in/s, the crawl itself.
TEST_F(JogRampsTest, ManualSpeedAtTheCrawlGivesTwoThousandCrawlDwells) {
    // An exact 25 per mille would be 0.5 in/s; the expected dwells hold because only whole per
    // cents count here.
    ASSERT_TRUE(BuildJogRamps(table_, params_, 25, 300, kJogRampsXY, ramps_));
    ASSERT_EQ(ramps_.xy.count, 2 * kJogCrawlSteps);
    for (uint32_t i = 0; i < ramps_.xy.count; ++i) ASSERT_EQ(ramps_.xy.dwells[i], kCrawlDwellNs) << i;
}

TEST_F(JogRampsTest, ModesChooseTheArraysAndABuildFreesTheOthers) {
    ASSERT_TRUE(BuildJogRamps(table_, params_, 200, 300, kJogRampsBoth, ramps_));
    EXPECT_TRUE(ramps_.xy.Present());
    ASSERT_TRUE(ramps_.z.Present());
    EXPECT_EQ(ramps_.z.count, numsteps_for_ramp(table_, kJogZRampSlot, 0.05, 6.0));
    // Builds into the same object again, so the XY array from the first call has to disappear.
    ASSERT_TRUE(BuildJogRamps(table_, params_, 200, 300, kJogRampsZ, ramps_));
    EXPECT_FALSE(ramps_.xy.Present());
    EXPECT_TRUE(ramps_.z.Present());
}

TEST_F(JogRampsTest, ZTargetOfAnUnsetSpeedIsTheSlowest) {
    // A speed of 0 is taken as 0.1 per cent of 20 in/s, which is 0.02 in/s.
    EXPECT_DOUBLE_EQ(ZJogTargetVelocity(params_, 0), 0.1 * 20 / 100);
    EXPECT_DOUBLE_EQ(ZJogTargetVelocity(params_, 300), 6.0);
}

TEST_F(JogRampsTest, AnUnbuiltTableLeavesTheArraysMissing) {
    RampTable empty;
    EXPECT_FALSE(BuildJogRamps(empty, params_, 200, 300, kJogRampsBoth, ramps_));
    EXPECT_FALSE(ramps_.xy.Present());
    EXPECT_FALSE(ramps_.z.Present());
}

}  // namespace
}  // namespace klv
