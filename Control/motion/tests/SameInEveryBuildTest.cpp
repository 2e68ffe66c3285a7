#include <cstdint>
#include <cstring>
#include <vector>

#include "Control/motion/RasterLinePlanner.h"
#include "Control/motion/tests/PlannerFixture.h"

namespace klv {
namespace {

// Plans pinned by a checksum of every move and dwell: the native, win32 and
// win64 builds must plan exactly these. A build that rounds one intermediate
// differently (x87 registers, another C runtime's pow or atan) plans another
// dwell somewhere and fails here. The inputs are made with integers only, so
// the test itself uses no runtime function that could differ.
class Checksum {
public:
    template <typename T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;  // FNV-1a
    }
    void Add(const StepPlan& steps) {
        for (size_t i = 0; i < steps.dwell.size(); ++i) {
            Add(steps.moveX[i]);
            Add(steps.moveY[i]);
            Add(steps.dwell[i]);
        }
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

class SameInEveryBuild : public PlannerFixture {};

TEST_F(SameInEveryBuild, RampTables) {
    Checksum sum;
    for (const RampProfile& p : ramps_.slots) {
        for (double s : p.samples) sum.Add(s);
        sum.Add(p.sampleSum);
        for (int32_t n : p.stepCounts) sum.Add(n);
    }
    EXPECT_EQ(sum.value(), 0x950e255ea9d037e3ull);
}

// A parabola (gently turning) and a star (sharp corners), in job units.
std::vector<PlanPoint> curved_path() {
    std::vector<PlanPoint> points;
    for (int32_t k = -40; k <= 40; ++k) points.push_back({(k + 40) * 160, k * k * 12});
    const PlanPoint star[] = {{14000, 9000}, {15500, 14000}, {17000, 9000}, {12500, 12500}, {18500, 12500}};
    for (const PlanPoint& p : star) points.push_back(p);
    return points;
}

TEST_F(SameInEveryBuild, VectorPaths) {
    const std::vector<PlanPoint> points = curved_path();
    Checksum sum;
    uint32_t steps = 0;
    for (double velocity : {2.0, 15.0, 40.0}) {
        for (bool positioning : {false, true}) {
            PathPlanRequest request;
            request.points = points.data();
            request.pointCount = int32_t(points.size());
            request.velocity = velocity;
            request.positioning = positioning;
            PathPlan plan;
            steps += PathPlanner(context_, request, plan, nullptr);
            sum.Add(plan.steps);
        }
    }
    EXPECT_EQ(steps, 150810u);
    // The star's last corners keep the neighbouring turns measured before
    // them (near a path's end they are not measured anew).
    EXPECT_EQ(sum.value(), 0x4661390cb1a17116ull);
}

TEST_F(SameInEveryBuild, RasterLinesAndZMoves) {
    Checksum sum;
    for (double velocity : {5.0, 40.0, 100.0}) {
        const PlanPoint points[] = {{16 * 250, 16 * 3}, {16 * 4250, 16 * 3}};
        RasterLineRequest request;
        request.points = points;
        request.pointCount = 2;
        request.velocity = velocity;
        RasterLinePlan plan;
        sum.Add(RasterLinePlanner(context_, request, plan, nullptr));
        sum.Add(plan.steps);
        for (uint8_t b : plan.powerBytes) sum.Add(b);
    }
    for (int32_t speed : {0, 40, 300}) {
        ZMovePlan plan;
        sum.Add(plan_z_move(context_, 1200, 0, plan, speed));
        for (uint32_t d : plan.dwells) sum.Add(d);
    }
    EXPECT_EQ(sum.value(), 0x6847105afd8eecb2ull);
}

}  // namespace
}  // namespace klv
