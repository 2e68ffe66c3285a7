/*
 * Checks ramp slots from building to use. A builder fills a slot with a profile, numsteps_for_ramp
 * counts the steps between two velocities, and apply_ramp writes that many dwells between a first
 * and a last pointer, so callers count, size the buffer and then write. The velocity searches
 * invert the count to find what a given number of steps can reach. Refusals return 0 or false,
 * many with a message that the fixture collects through the debug sink. The closing tests cover
 * dwell clamping and the step table without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"

namespace klv {
namespace {

std::vector<std::string> gRampMessages;
void CaptureRampMessage(const char* message) { gRampMessages.emplace_back(message); }

class RampTableTest : public ::testing::Test {
protected:
    // The sink goes in before the build, so build messages are collected as well. It is also saved
    // before the assertion, which lets TearDown restore the right one even if the build fails.
    void SetUp() override {
        gRampMessages.clear();
        previous_ = set_motion_debug_sink(CaptureRampMessage);
        ASSERT_TRUE(build_all_ramps(table_, params_));
    }
    void TearDown() override { set_motion_debug_sink(previous_); }

    bool said(const std::string& text) const {
        for (const std::string& m : gRampMessages)
            if (m == text) return true;
        return false;
    }

    MotionParameters params_;
    RampTable table_;
    MotionDebugSink previous_ = nullptr;
};

TEST_F(RampTableTest, HomingSlotEndsAtTheTargetDwell) {
    // The buffers have exactly n entries and the last pointer names the final one. With n = 1 both
    // pointers would coincide, which apply_ramp refuses, hence the check for more than one step.
    const uint32_t n = numsteps_for_ramp(table_, 7, 0.05, 0.8);
    ASSERT_GT(n, 1u);
    std::vector<uint32_t> up(n), down(n);
    EXPECT_EQ(apply_ramp(table_, 7, 0.05, 0.8, up.data(), &up.back()), n);
    // At 0.8 in/s and 8000 steps per inch a step takes 1e9 / (0.8 * 8000) = 156250 ns. The ramp
    // down is the ramp up read backwards, so it starts on that dwell.
    EXPECT_EQ(up.back(), 156250u);
    EXPECT_EQ(apply_ramp(table_, 7, 0.8, 0.05, down.data(), &down.back()), n);
    EXPECT_EQ(down.front(), 156250u);
    EXPECT_EQ(std::vector<uint32_t>(up.rbegin(), up.rend()), down);
}

TEST_F(RampTableTest, WritersWriteExactlyTheCountedDwells) {
    // Every built slot, over starts and ends across its range: the writer
    // writes what the count says, all dwells positive, no entry past them.
    for (int32_t slot = 0; slot <= 8; ++slot) {
        const double lo = ramp_min_velocity(table_, slot), hi = ramp_max_velocity(table_, slot);
        const double fractions[] = {0.0, 0.01, 0.3, 0.77, 1.0};
        for (double a : fractions)
            for (double b : fractions) {
                const double vs = lo + (hi - lo) * a, ve = lo + (hi - lo) * b;
                // Equal velocities are not a ramp and are refused; another test covers that.
                if (vs == ve) continue;
                SCOPED_TRACE(testing::Message() << "slot " << slot << " " << vs << " -> " << ve);
                const uint32_t n = numsteps_for_ramp(table_, slot, vs, ve);
                // The spare entry is a guard, and it also puts the last pointer beyond the first
                // entry when n is 1. If n is 0 the pointers coincide and the refusal returns 0,
                // which still equals n.
                std::vector<uint32_t> dwells(n + 1, 0);
                ASSERT_EQ(apply_ramp(table_, slot, vs, ve, dwells.data(), &dwells.back()), n);
                EXPECT_EQ(dwells[n], 0u);
                for (uint32_t i = 0; i < n; ++i) ASSERT_GT(dwells[i], 0u) << i;
                if (n > 0) {
                    const uint32_t base = table_.slots[slot].sampleBase;
                    // The fastest dwell is the last one of a rising ramp and the first one of a
                    // falling ramp. It comes from the exact velocity, truncated: 20 in/s with a
                    // base of 8000 gives 6250.
                    EXPECT_EQ(dwells[vs < ve ? n - 1 : 0], uint32_t(1e9 / (std::max(vs, ve) * base)));
                }
            }
    }
}

TEST_F(RampTableTest, RefusalsWriteNothing) {
    uint32_t dwells[4] = {};
    EXPECT_EQ(numsteps_for_ramp(table_, 0, 2.0, 2.0), 0u);
    EXPECT_EQ(apply_ramp(table_, 0, 2.0, 2.0, dwells, dwells + 3), 0u);
    EXPECT_TRUE(said("apply_ramp: FATAL, CONST VELOCITY, NO RAMP\r\n"));
    // 0.01 lies below the slot's minimum of 0.05, so it is refused rather than clamped.
    EXPECT_EQ(numsteps_for_ramp(table_, 0, 0.01, 2.0), 0u);
    EXPECT_EQ(apply_ramp(table_, 0, 0.01, 2.0, dwells, dwells + 3), 0u);
    EXPECT_EQ(apply_ramp(table_, 0, 0.05, 20.0, dwells, dwells + 3), 0u);
    EXPECT_TRUE(said("apply_ramp: Destination too small, abort\r\n"));
    // The last pointer is inclusive: dwells + 3 gives room for four entries, so five steps are
    // refused and four fit exactly.
    EXPECT_EQ(apply_const_vel(table_, 0, 1.0, 5, dwells, dwells + 3), 0u);
    EXPECT_EQ(apply_const_vel(table_, 0, 0.0, 2, dwells, dwells + 3), 0u);
    // This has to come before the one successful call, which fills the whole buffer.
    for (uint32_t d : dwells) EXPECT_EQ(d, 0u);
    EXPECT_EQ(apply_const_vel(table_, 0, 1.0, 4, dwells, dwells + 3), 4u);
    EXPECT_EQ(dwells[3], 125000u);
}

TEST_F(RampTableTest, DestinationEndingOnItsFirstEntryIsRefused) {
    // A 1 ms ramp from 0.05 in/s at one step per mil moves one step; its
    // destination must still end beyond its first entry.
    RampTable t;
    ASSERT_TRUE(build_ramp_linear(t, 4, 1000000, 1000000, 1.0, 1000, 0.05, 0.1, 100.0));
    ASSERT_EQ(numsteps_for_ramp(t, 4, 0.05, 0.1), 1u);
    uint32_t dwell[2] = {0, 0};
    EXPECT_EQ(apply_ramp(t, 4, 0.05, 0.1, dwell, dwell), 0u);
    EXPECT_TRUE(said("apply_ramp: ABORT: null or bad pDwell args\r\n"));
    EXPECT_EQ(dwell[0], 0u);
    EXPECT_EQ(apply_ramp(t, 4, 0.05, 0.1, dwell, dwell + 1), 1u);
    // The single dwell belongs to the end velocity: 1e9 / (0.1 * 1000) = 10000000, longer than the
    // 1 ms ramp itself.
    EXPECT_EQ(dwell[0], 10000000u);
    EXPECT_EQ(dwell[1], 0u);
}

TEST_F(RampTableTest, DurationIsScaledAndBounded) {
    const RampProfile& p = table_.slots[3];  // factor 1, T = Tmin = 500 ms
    EXPECT_EQ(ramp_duration(table_, 3, 0.05, 20.0), p.longestTime);
    EXPECT_EQ(ramp_duration(table_, 3, 1.0, 1.0), 0u);
    RampTable t;
    ASSERT_TRUE(build_ramp_linear(t, 4, 100000000, 5000000, 1.0, 1000, 0.0, 10.0, 100.0));
    // The time scales with the share of the velocity range: 1 of 10 in/s takes a tenth of 100 ms,
    // which is 10 ms. For 0.1 in/s the share would be 1 ms, so the minimum of 5 ms applies.
    EXPECT_EQ(ramp_duration(t, 4, 0.0, 1.0), 10000000u);
    EXPECT_EQ(ramp_duration(t, 4, 0.0, 0.1), 5000000u);
}

TEST_F(RampTableTest, BuildersRefuseBadArguments) {
    RampTable t;
    // One argument is bad in each call: first the 0.0 where the valid calls pass 2.0, then a top
    // velocity of 120 above the limit of 100.
    EXPECT_FALSE(build_sramp_parabolic(t, 0, 80000000, 40000000, 1.0, 1000, 0.05, 20.0, 0.0, 100.0));
    EXPECT_FALSE(build_sramp_parabolic(t, 0, 80000000, 40000000, 1.0, 1000, 0.05, 120.0, 2.0, 100.0));
    EXPECT_TRUE(said("build_sramp_parabolic:  bad arg, abort\n"));
    // Refused in turn: a time that is too short, a minimum time longer than the full time, and a
    // base of 999 where 1000 is accepted.
    EXPECT_FALSE(build_ramp_linear(t, 0, 1000, 1000, 1.0, 1000, 0.05, 20.0, 100.0));
    EXPECT_FALSE(build_ramp_linear(t, 0, 1000000, 2000000, 1.0, 1000, 0.05, 20.0, 100.0));
    EXPECT_FALSE(build_ramp_linear(t, 0, 1000000, 1000000, 1.0, 999, 0.05, 20.0, 100.0));
    EXPECT_TRUE(said("build_ramp_linear:  bad arg, abort\n"));
    EXPECT_FALSE(t.slots[0].ready);
    // A refused rebuild keeps a ready slot's profile.
    const RampProfile before = table_.slots[0];
    EXPECT_FALSE(build_sramp_parabolic(table_, 0, 0, 0, 1.0, 1000, 0.05, 20.0, 2.0, 100.0));
    EXPECT_TRUE(table_.slots[0].ready);
    EXPECT_EQ(table_.slots[0].longestTime, before.longestTime);
    // The shortest time the sample grid allows still builds.
    EXPECT_TRUE(build_sramp_parabolic(t, 1, 1001, 1001, 1.0, 1000, 0.05, 20.0, 2.0, 100.0));
    EXPECT_TRUE(build_sramp_parabolic(t, 2, 2001, 2001, 1.0, 1000, 0.05, 20.0, 2.0, 100.0));
    // Even at this short time the sampled curve has to end on its full value.
    EXPECT_DOUBLE_EQ(t.slots[2].samples[kRampSamples - 1], 1.0);
}

TEST_F(RampTableTest, ZeroDwellLimitLeavesSlotUnbuilt) {
    MotionParameters p;
    p.DmaxZ = 0;
    RampTable t;
    // A false result does not mean an empty table: the zero limit keeps slot 3 from being built
    // while slot 0 is ready, so readiness is a matter for each slot.
    EXPECT_FALSE(build_all_ramps(t, p));
    EXPECT_FALSE(t.slots[3].ready);
    EXPECT_TRUE(t.slots[0].ready);
}

TEST_F(RampTableTest, SlotNineNeverBecomesReady) {
    RampTable t;
    // The slot number alone causes the refusal. The array does have an entry 9, so the queries
    // below can look at it, find it not ready and return 0 with a message.
    EXPECT_FALSE(build_ramp_linear(t, 9, 1000000, 1000000, 1.0, 1000, 0.05, 20.0, 100.0));
    EXPECT_FALSE(t.slots[9].ready);
    EXPECT_EQ(numsteps_for_ramp(t, 9, 0.05, 1.0), 0u);
    EXPECT_TRUE(said("numsteps_for_ramp: uninitialized ramp, abort\n"));
    EXPECT_EQ(maxvel_based_on_numsteps(t, 9, 0.05, 10), 0.0);
    EXPECT_TRUE(said("maxvel_based_on_numsteps: uninitialized ramp, abort\n"));
}

TEST_F(RampTableTest, SearchesFindTheReachableVelocity) {
    EXPECT_DOUBLE_EQ(maxvel_based_on_numsteps(table_, 0, 0.05, 0), 0.05);
    EXPECT_DOUBLE_EQ(minvel_based_on_numsteps(table_, 0, 5.0, 0), 0.05);
    const uint32_t full = numsteps_for_ramp(table_, 0, 0.05, 20.0);
    // Steps beyond a full ramp gain nothing; the result stops at the slot's maximum.
    EXPECT_DOUBLE_EQ(maxvel_based_on_numsteps(table_, 0, 0.05, full + 10), 20.0);
    for (uint32_t n : {5u, 40u, full / 3}) {
        const double v = maxvel_based_on_numsteps(table_, 0, 0.05, n);
        EXPECT_LE(numsteps_for_ramp(table_, 0, 0.05, v), n);
        // Fitting into n steps is not enough, because a much too low velocity would fit as well.
        // Going 5 percent faster must need more than n steps, which shows the result is close to
        // the highest one reachable. The minimum keeps the probe inside the slot's range.
        EXPECT_GT(numsteps_for_ramp(table_, 0, 0.05, std::min(20.0, v * 1.05)), n);
        const double low = minvel_based_on_numsteps(table_, 0, 20.0, n);
        EXPECT_LE(numsteps_for_ramp(table_, 0, low, 20.0), n);
    }
    EXPECT_EQ(maxvel_based_on_numsteps(table_, 0, -1.0, 5), 0.0);
    EXPECT_TRUE(said("maxvel_based_on_numsteps:  velocity<0, abort\n"));
}

TEST_F(RampTableTest, ApproximateCountsStayInsideTheTable) {
    const uint32_t exact = numsteps_for_ramp(table_, 0, 0.05, 20.0);
    const uint32_t approx = approx_numsteps_for_ramp(table_, 0, 0.05, 20.0);
    EXPECT_NEAR(double(approx), double(exact), exact * 0.05);
    // A slot whose minimum is most of its range.
    RampTable t;
    ASSERT_TRUE(build_ramp_linear(t, 4, 100000000, 100000000, 1.0, 1000, 15.0, 20.0, 100.0));
    // 15 to 20 in/s is the slot's whole range, so the estimate may reach stepCounts[99] but not
    // exceed it.
    EXPECT_LE(approx_numsteps_for_ramp(t, 4, 15.0, 20.0), uint32_t(t.slots[4].stepCounts[99]));
}

TEST(ClampVelocity, ReportsAChange) {
    double v = 5;
    EXPECT_FALSE(clamp_velocity(1, 10, v));
    // The velocity is changed in place, and true means that it was: 5 lies within 1 to 10 but is
    // raised to 6 by the second range.
    EXPECT_TRUE(clamp_velocity(6, 10, v));
    EXPECT_EQ(v, 6);
}

}  // namespace
}  // namespace klv

namespace klv {
namespace {

TEST(RampDwellTables, CheckClampsIntoTheVectorRange) {
    MotionParameters p;  // 8 steps per mil, 20 in/s: dwells 6250 .. 12500000 ns
    struct Case {
        std::vector<uint32_t> dwells;
        bool clean;
        std::vector<uint32_t> after;
    };
    const Case cases[] = {
        {{12500000, 7000, 12500000}, true, {12500000, 7000, 12500000}},
        {{12500000, 100, 12500000}, false, {12500000, 6250, 12500000}},
        {{12500000, 7000, 7000}, false, {12500000, 7000, 7000}},
        {{20000000, 7000, 12500000}, false, {12500000, 7000, 12500000}},
    };
    // Each case is copied because check_dwell_array corrects the dwells in place.
    for (Case c : cases) {
        EXPECT_EQ(check_dwell_array(p, uint32_t(c.dwells.size()), c.dwells.data()), c.clean);
        EXPECT_EQ(c.dwells, c.after);
    }
}

TEST(RampDwellTables, StepTableSlowsDownToTheSpeed) {
    MotionParameters p;
    p.StepsPerMil = 2;
    p.KSH = 0.5;
    uint32_t count = 0;
    // 7.5 ms halves to 3.75 ms, then 1.875 ms falls below 1e6 / 0.4 = 2.5 ms.
    const std::vector<uint32_t> table = build_step_dwell_table(p, 1.0, 0.4, count);
    // Twelve rows of StepsPerMil = 2 entries make 24. A row's dwell is split over its steps while
    // sliding towards the next row: 20 ms followed by 10 ms gives 20 / 2 = 10 ms, then (20 + 10) /
    // 2 / 2 = 7.5 ms. The last row slides towards 0, so 2.5 ms gives 1.25 and 0.625 ms.
    EXPECT_EQ(count, 12u);
    ASSERT_EQ(table.size(), 24u);
    EXPECT_EQ(table[0], 10000000u);
    EXPECT_EQ(table[1], 7500000u);   // halfway to 10 ms, divided by 2
    EXPECT_EQ(table[20], 1875000u);  // 3.75 ms
    EXPECT_EQ(table[22], 1250000u);  // the fastest, 2.5 ms
    EXPECT_EQ(table[23], 625000u);   // halfway to 0
    // A zero in either speed argument yields an empty table, so callers have to check for that
    // before indexing.
    EXPECT_TRUE(build_step_dwell_table(p, 0.0, 400, count).empty());
    EXPECT_TRUE(build_step_dwell_table(p, 1.0, 0.0, count).empty());
}

}  // namespace
}  // namespace klv
