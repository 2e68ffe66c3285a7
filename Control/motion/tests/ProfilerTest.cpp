/*
 * Checks how VelocityProfiler turns a list of velocity segments into one dwell per step. A list
 * ends with a record that has no moves of its own, so S records describe S - 1 segments. The
 * profiler edits the list in place, lowering targets that cannot be reached and repairing odd
 * records, then fills the dwell range and one summary per segment. Its messages go through the
 * debug sink into gMessages, which the fixture clears for each test.
 */
#include <string>
#include <vector>

#include "Control/motion/VelocityProfiler.h"
#include "Control/motion/tests/PlannerFixture.h"

namespace klv {
namespace {

// The sink is a plain function with no object to store into, so the messages are collected in a
// global.
std::vector<std::string> gMessages;
void capture(const char* message) { gMessages.emplace_back(message); }

RampSegment segment(double start, double target, int32_t moves) {
    RampSegment s;
    s.PreviousVelocity = start;
    s.TargetVelocity = target;
    s.NumofMoves = moves;
    return s;
}

class ProfilerTest : public PlannerFixture {
protected:
    // The sink is installed last, so messages from building the ramps do not reach gMessages.
    void SetUp() override {
        PlannerFixture::SetUp();
        gMessages.clear();
        previous_ = set_motion_debug_sink(capture);
    }
    void TearDown() override {
        set_motion_debug_sink(previous_);
        PlannerFixture::TearDown();
    }
    // Compares whole messages, including spaces and the line end, against everything collected
    // since SetUp.
    bool Said(const std::string& text) const {
        for (const std::string& m : gMessages)
            if (m == text) return true;
        return false;
    }
    MotionDebugSink previous_ = nullptr;
};

TEST_F(ProfilerTest, WritesExactlyTheCountedDwells) {
    struct Case {
        std::vector<RampSegment> list;
    };
    const Case cases[] = {
        {{segment(0.05, 20, 300), segment(0.05, 0, 0)}},    // ramps lowered to fit
        {{segment(0.05, 20, 50000), segment(0.05, 0, 0)}},  // full ramps
        {{segment(2, 2, 40), segment(2, 0, 0)}},            // constant throughout
        {{segment(0.05, 5, 500), segment(3, 8, 0), segment(0.05, 0, 0)}},
        {{segment(0.05, 6, 700), segment(1, 1, 0), segment(1, 4, 600), segment(0.05, 0, 5)}},
    };
    for (const Case& c : cases) {
        std::vector<RampSegment> list = c.list;
        int64_t total = 0;
        // The final record is left out: in the last case its 5 moves are dropped, and the total is
        // 700 + 0 + 600 = 1300.
        for (size_t k = 0; k + 1 < list.size(); ++k) total += list[k].NumofMoves;
        // The extra entry is a guard; it must still be 0 afterwards. The summaries start at -1 so
        // that one the profiler never filled cannot pass.
        std::vector<uint32_t> dwells(size_t(total) + 1, 0);
        std::vector<RampSummary> summary(list.size() - 1, RampSummary{-1, -1, -1, -1});
        const int32_t S = int32_t(list.size());
        ASSERT_TRUE(VelocityProfiler(ramps_, 0, S, list.data(), dwells.data(), dwells.data() + total,
                                     summary.data()));
        EXPECT_EQ(dwells[size_t(total)], 0u) << "past the end";
        for (int64_t i = 0; i < total; ++i) ASSERT_GT(dwells[size_t(i)], 0u) << i;
        for (size_t k = 0; k < summary.size(); ++k) {
            EXPECT_EQ(summary[k].segmentCount, S - 1);
            // Compared with c.list, the untouched input, because the profiler may change its
            // working copy. A segment without moves must report three zeros.
            EXPECT_EQ(summary[k].rampUp + summary[k].constant + summary[k].rampDown, c.list[k].NumofMoves)
                << k;
        }
        EXPECT_EQ(list.back().NumofMoves, 0);
    }
}

TEST_F(ProfilerTest, OneSegmentRampsBackDown) {
    std::vector<RampSegment> list = {segment(0.05, 20, 300), segment(0.05, 0, 0)};
    std::vector<uint32_t> dwells(300);
    RampSummary summary{};
    ASSERT_TRUE(VelocityProfiler(ramps_, 0, 2, list.data(), dwells.data(), dwells.data() + 300, &summary));
    // Going from 0.05 to 20 in/s and back does not fit in 300 steps, so the profiler lowers the
    // target in the caller's list. Equal ramps at both ends make the first and last dwell the
    // same: 1e9 / (0.05 * 8000) = 2500000.
    EXPECT_LT(list[0].TargetVelocity, 20);
    EXPECT_GT(summary.rampUp, 0);
    EXPECT_EQ(summary.rampUp, summary.rampDown);
    EXPECT_EQ(dwells.front(), dwells.back());
    EXPECT_EQ(dwells.front(), 2500000u);  // 0.05 in/s at 8000 steps per inch
}

TEST_F(ProfilerTest, RepairsTheList) {
    std::vector<RampSegment> list = {segment(0.05, 4, 100), segment(3, 6, 0), segment(2, 1, 100),
                                     segment(0.05, 0, 5)};
    // Repairs are reported but still count as success. The record without moves gets 2 for both
    // velocities, equal to the start of the record after it, so it no longer asks for a change of
    // speed.
    EXPECT_TRUE(check_ramp_segments(4, list.data()));
    EXPECT_TRUE(Said("VelocityProfiler: unexpected NumofMoves<=0 in middle of list \n"));
    EXPECT_TRUE(Said("VelocityProfiler: Last record nummoves != 0\n"));
    EXPECT_EQ(list[1].PreviousVelocity, 2);
    EXPECT_EQ(list[1].TargetVelocity, 2);
    EXPECT_EQ(list[3].NumofMoves, 0);
    // The last segment is not looked at: its start stays above its target.
    EXPECT_EQ(list[2].PreviousVelocity, 2);
}

TEST_F(ProfilerTest, RefusesBadArguments) {
    std::vector<RampSegment> list = {segment(0.05, 1, 10), segment(0.05, 0, 0)};
    uint32_t dwells[10] = {};
    // The end pointer equals the start, which leaves no room at all. The next call has a single
    // record, which is not enough for a segment and its closing record.
    EXPECT_FALSE(VelocityProfiler(ramps_, 0, 2, list.data(), dwells, dwells, nullptr));
    EXPECT_TRUE(Said("VelocityProfiler: bad pDwell pointer, abort\n"));
    EXPECT_FALSE(VelocityProfiler(ramps_, 0, 1, list.data(), dwells, dwells + 10, nullptr));
    EXPECT_TRUE(Said("VelocityProfiler: RSILength<2, abort\n"));
    // Too little room for the counted steps is a failure, not a short plan.
    EXPECT_FALSE(VelocityProfiler(ramps_, 0, 2, list.data(), dwells, dwells + 5, nullptr));
    EXPECT_EQ(ramp_velocity_factor(0), 1.0);
    EXPECT_EQ(ramp_velocity_factor(200), 0.98);
    // The upper bound of this band is inclusive: 4000 still gives 0.93, and 4001 drops to 0.9.
    EXPECT_EQ(ramp_velocity_factor(4000), 0.93);
    EXPECT_EQ(ramp_velocity_factor(4001), 0.9);
}

}  // namespace
}  // namespace klv
