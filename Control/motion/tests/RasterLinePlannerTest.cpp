/*
 * Plans raster lines and Z moves for fixed inputs and checks the per-step arrays against known
 * counts, positions and dwells. A raster plan holds the travel to the line's start and then the
 * line itself in the same arrays, with travelSteps as the boundary. The planners take their
 * settings through context_, so a test changes params_ before the call and reads gHAP back from it
 * afterwards.
 */
#include "Control/motion/RasterLinePlanner.h"
#include "Control/motion/tests/PlannerFixture.h"

namespace klv {
namespace {

class RasterLinePlannerTest : public PlannerFixture {};

// Raster coordinates: one step is 16 job units.
TEST_F(RasterLinePlannerTest, TravelAndLine) {
    // Points are in job units, travel and steps in raster steps, and steps counts travel and line
    // together. For the short travel, 480 / 16 = 30 in X and 160 / 16 = 10 in Y: the longer axis
    // decides, so 30 + 2000 = 2030.
    struct Case {
        const char* name;
        PlanPoint start, from, to;
        int32_t penUpSpeedRast;
        uint32_t travel, steps;
    };
    const Case cases[] = {
        {"line from the current position", {0, 0}, {0, 0}, {16 * 2000, 0}, 200, 0, 2000},
        {"short travel", {0, 0}, {16 * 30, 16 * 10}, {16 * 2030, 16 * 10}, 200, 30, 2030},
        {"long travel", {0, 0}, {16 * 400, 0}, {16 * 2400, 0}, 200, 400, 2400},
        {"travel without a ramp", {0, 0}, {16 * 60, 0}, {16 * 560, 0}, 0, 60, 560},
        {"one-step line", {0, 0}, {16 * 100, 0}, {16 * 101, 0}, 200, 100, 101},
        {"line right to left", {16 * 3000, 0}, {16 * 2999, 0}, {0, 0}, 200, 1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params_.PenUpSpeedRast = c.penUpSpeedRast;
        const PlanPoint points[] = {c.from, c.to};
        RasterLineRequest request;
        request.start = c.start;
        request.points = points;
        request.pointCount = 2;
        request.velocity = 40;
        RasterLinePlan plan;
        const uint32_t n = RasterLinePlanner(context_, request, plan, nullptr);
        ASSERT_EQ(n, c.steps);
        EXPECT_EQ(plan.travelSteps, c.travel);
        EXPECT_EQ(params_.gHAP, 8);
        int64_t x = c.start.x / 16, y = c.start.y / 16;
        for (uint32_t i = 0; i < n; ++i) {
            ASSERT_GT(plan.steps.dwell[i], 0u) << i;
            x += plan.steps.moveX[i];
            y += plan.steps.moveY[i];
            // The last travel step must land on the line's start. Without travel this never
            // matches, as i + 1 is at least 1.
            if (i + 1 == plan.travelSteps) {
                EXPECT_EQ(x, c.from.x / 16);
            }
            if (i >= plan.travelSteps) {
                EXPECT_EQ(plan.powerBytes[2 * i + 1], 5);
            }
        }
        EXPECT_EQ(x, c.to.x / 16);
        EXPECT_EQ(y, c.to.y / 16);
        // Travel under 50 steps keeps one dwell, DmaxRP. Longer travel is flat, at DmaxVX, only
        // with PenUpSpeedRast 0, as in the 60-step case; the 100- and 400-step travels are not
        // compared here.
        const uint32_t travelDwell = c.travel < 50 ? uint32_t(params_.DmaxRP) : uint32_t(params_.DmaxVX);
        if (c.travel < 50 || c.penUpSpeedRast == 0) {
            for (uint32_t i = 0; i < c.travel; ++i) {
                EXPECT_EQ(plan.steps.dwell[i], travelDwell);
            }
        }
        // The line is ramped symmetrically.
        const uint32_t line = n - plan.travelSteps;
        // An odd line leaves its middle step uncompared: 2999 steps make 1499 pairs.
        for (uint32_t j = 0; j < line / 2; ++j)
            ASSERT_EQ(plan.steps.dwell[plan.travelSteps + j], plan.steps.dwell[n - 1 - j]) << j;
    }
}

TEST_F(RasterLinePlannerTest, StoredLineRecord) {
    const PlanPoint points[] = {{160, 320}, {1600, 320}};
    RasterLineRequest request;
    request.points = points;
    request.pointCount = 2;
    request.velocity = 10;
    request.storePath = true;
    request.penColor = 2;
    PathRecordList paths;
    RasterLinePlan plan;
    ASSERT_GT(RasterLinePlanner(context_, request, plan, &paths), 0u);
    ASSERT_NE(paths.head, nullptr);
    EXPECT_EQ(paths.head->kind, kPathRecordLine);
    // The record's end is in steps, not job units: 1600 / 16 = 100 and 320 / 16 = 20.
    EXPECT_EQ(paths.head->endX, 100);
    EXPECT_EQ(paths.head->endY, 20);
    EXPECT_EQ(paths.head->vertexCount, 2u);
    paths.Free();
}

TEST_F(RasterLinePlannerTest, ZMoves) {
    ZMovePlan plan;
    EXPECT_EQ(plan_z_move(context_, 100, 100, plan, 300), 0u);
    EXPECT_TRUE(plan.dwells.empty());
    EXPECT_EQ(params_.gHAP, 1);

    const uint32_t rampLength = numsteps_for_ramp(ramps_, 3, 0.05, 6.0);
    std::vector<uint32_t> ramp(rampLength);
    // The last argument points at the final entry, not one past it.
    ASSERT_EQ(apply_ramp(ramps_, 3, 0.05, 6.0, ramp.data(), &ramp.back()), rampLength);
    struct Case {
        int32_t target, current, speed;
        uint8_t direction;
    };
    // Direction 1 goes with a rising position, 2 with a falling one.
    const Case cases[] = {{0, 7, 300, 2}, {9000, 0, 300, 1}, {0, 40, 0, 2}};
    for (const Case& c : cases) {
        const uint32_t steps = uint32_t(std::abs(c.target - c.current));
        ASSERT_EQ(plan_z_move(context_, c.target, c.current, plan, c.speed), steps);
        for (uint32_t j = 0; j < steps; ++j) {
            EXPECT_EQ(plan.directions[j], c.direction);
            ASSERT_GT(plan.dwells[j], 0u);
        }
        if (c.speed == 0) {
            // No ramp at all: the slowest Z dwell throughout.
            for (uint32_t d : plan.dwells) EXPECT_EQ(d, 2500000u);
            continue;
        }
        for (uint32_t j = 0; j < steps / 2; ++j) {
            // Beyond the ramp its last dwell holds until the mirrored ramp down begins; a 7-step
            // move uses just the first three entries at each end.
            const uint32_t expected = ramp[std::min<size_t>(j, rampLength - 1)];
            EXPECT_EQ(plan.dwells[j], expected) << j;
            EXPECT_EQ(plan.dwells[steps - 1 - j], expected) << j;
        }
    }
}

TEST_F(RasterLinePlannerTest, ZSpeedAboveFullRunsAtFullSpeed) {
    ZMovePlan full, above;
    ASSERT_EQ(plan_z_move(context_, 5000, 0, full, 1000), 5000u);
    ASSERT_EQ(plan_z_move(context_, 5000, 0, above, 1500), 5000u);
    EXPECT_EQ(above.dwells, full.dwells);
}

}  // namespace
}  // namespace klv
