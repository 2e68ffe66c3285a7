#include <gtest/gtest.h>

#include <vector>

#include "Control/motion/MotionParameters.h"
#include "Control/motion/OneSegmentProfile.h"
#include "Control/motion/RampTable.h"

namespace klv {
namespace {

class OneSegmentProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(build_all_ramps(table_, params_)); }
    MotionParameters params_;  // MaxVelVect 20 in/s
    RampTable table_;
    std::vector<uint8_t> directions_;
    std::vector<uint32_t> dwells_;
};

// 1600 steps toward a smaller count: every direction 2, every dwell set, the
// ends slower than the middle.
TEST_F(OneSegmentProfileTest, BackOffClimbsAndComesDownAgain) {
    const uint32_t n = BuildOneSegmentProfile(table_, params_, 286400, 288000, directions_, dwells_, 150);
    ASSERT_EQ(n, 1600u);
    ASSERT_EQ(directions_.size(), 1600u);
    for (uint8_t d : directions_) ASSERT_EQ(d, 2);
    for (uint32_t d : dwells_) ASSERT_GT(d, 0u);
    EXPECT_GT(dwells_.front(), dwells_[800]);
    EXPECT_GT(dwells_.back(), dwells_[800]);
}

TEST_F(OneSegmentProfileTest, ForwardMovesAndSpeedZeroCrawl) {
    ASSERT_EQ(BuildOneSegmentProfile(table_, params_, 100, 0, directions_, dwells_, 0), 100u);
    for (uint8_t d : directions_) EXPECT_EQ(d, 1);
    // 0.1 % of 20 in/s is below the crawl: no dwell is shorter than the crawl's.
    const std::vector<uint32_t> slow = dwells_;
    ASSERT_EQ(BuildOneSegmentProfile(table_, params_, 100, 0, directions_, dwells_, 1000), 100u);
    EXPECT_GE(slow[50], dwells_[50]);
}

TEST_F(OneSegmentProfileTest, NoMoveGivesNothing) {
    EXPECT_EQ(BuildOneSegmentProfile(table_, params_, 5, 5, directions_, dwells_, 150), 0u);
    EXPECT_TRUE(directions_.empty());
    EXPECT_TRUE(dwells_.empty());
}

}  // namespace
}  // namespace klv
