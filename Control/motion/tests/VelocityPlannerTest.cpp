#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Control/motion/EdgeAngleMemo.h"
#include "Control/motion/VectorPathSplitter.h"
#include "Control/motion/VectorVelocityPlanner.h"
#include "Control/motion/tests/PlannerFixture.h"

namespace klv {

// Reads the walk's state between vertices.
class WalkProbe {
public:
    explicit WalkProbe(const VectorVelocityPlanner& planner) : planner_(planner) {}
    // Degrees turned at the vertex before and at the vertex after the current one.
    std::pair<double, double> NeighbouringTurns() const {
        return {planner_.walk_.prevVertexTurn, planner_.walk_.nextVertexTurn};
    }

private:
    const VectorVelocityPlanner& planner_;
};

namespace {

class VelocityPlannerTest : public PlannerFixture {
protected:
    // Plans the velocities of a polyline given in steps, starting at start.
    RampSegmentList Segments(PlanPoint start, const std::vector<PlanPoint>& points, double velocity,
                             WalkCsv* csv = nullptr, VectorPathSplitter* splitter = nullptr) {
        std::vector<PathVertex> vertices(points.size() + 1);
        vertices[0].x = start.x;
        vertices[0].y = start.y;
        for (size_t k = 0; k < points.size(); ++k) {
            vertices[k + 1].x = points[k].x;
            vertices[k + 1].y = points[k].y;
        }
        compute_segment_geometry(vertices);
        std::vector<PlanPoint> positions;
        path_positions(vertices, positions);
        double factor = 1.0;
        RampSegmentList list;
        const VelocityPlanInput input{&params_, params_.StepsPerMil, velocity, false, false, splitter};
        plan_velocities(input, vertices, positions, uint32_t(positions.size() - 1), factor, list, csv);
        return list;
    }
};

TEST_F(VelocityPlannerTest, InterpolatedVelocities) {
    struct Case {
        int32_t set;
        double length;
        bool edge;
        double velocity;
    };
    const Case cases[] = {
        {3, 0, false, 0.05},
        {3, 50, false, 1.2},
        {3, 60, false, 1.2},
        {3, 10000, false, 19.0},
        {3, 10001, false, 20},
        {3, 5, false, 15},
        {1, 300, false, 5.0},
        {2, 300, false, 2.0},
        {2, 20000, false, 10},
        {3, 25, true, 0.3},
        {3, 299, true, 7.5},
        {3, 301, true, 20},
        {3, 12, true, 15},
        // Set 2 halves every velocity, also the cruise velocity that a length
        // below the first breakpoint leaves as it was.
        {2, 5, false, 7.5},
        {2, 12, true, 7.5},
    };
    for (const Case& c : cases) {
        WalkSettings settings;
        settings.maxVelocity = 20;
        settings.tableSet = c.set;
        VectorVelocityPlanner planner(settings);
        EXPECT_DOUBLE_EQ(planner.InterpolateVelocity(c.length, c.edge), c.velocity)
            << "set " << c.set << " length " << c.length << (c.edge ? " edge" : "");
    }
}

TEST_F(VelocityPlannerTest, PenUpMoveAndSpeedLimit) {
    // 400 mils of pen-up travel at PenUpSpeedVect 400: 40 % of 20 in/s.
    RampSegmentList list = Segments({0, 0}, {{3200, 0}, {3200, 400}}, 20);
    ASSERT_GE(list.size(), 3u);
    EXPECT_DOUBLE_EQ(list[0].TargetVelocity, 8.0);
    EXPECT_DOUBLE_EQ(list[0].PreviousVelocity, 0.05);
    // A two-point path takes its edges' velocities from the edge table: 50
    // mils give 0.9 in/s; 225 mils give 4.0, which at 30 % speed is halved
    // and bounded by 6 in/s.
    EXPECT_DOUBLE_EQ(list[1].TargetVelocity, 0.9);
    list = Segments({0, 0}, {{3200, 0}, {3200, 1800}}, 6);
    EXPECT_DOUBLE_EQ(list[1].TargetVelocity, 4.0 / 2);
    const RampSegment& terminal = list.back();
    EXPECT_EQ(terminal.NumofMoves, 0);
    EXPECT_EQ(terminal.TargetVelocity, 0);
    EXPECT_DOUBLE_EQ(terminal.PreviousVelocity, 0.05);
}

TEST_F(VelocityPlannerTest, SquareCornersAreFullStops) {
    const std::vector<PlanPoint> square = {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}, {4000, 0}};
    const RampSegmentList list = Segments({0, 0}, square, 20);
    ASSERT_GE(list.size(), 5u);
    int64_t moves = 0;
    for (size_t k = 0; k + 1 < list.size(); ++k) {
        moves += list[k].NumofMoves;
        EXPECT_DOUBLE_EQ(list[k + 1].PreviousVelocity, 0.05) << k;
    }
    EXPECT_EQ(moves, 5 * 4000);
    EXPECT_EQ(list[0].LastIndex, int32_t(list.size() - 1));
}

// The walk's diagnostic rows, as the sink it is given receives them.
class RecordingCsv final : public WalkCsv {
public:
    void Row(const char* label, double, double) override { labels.push_back(label); }
    void Row(const char* label, double, double, double) override { labels.push_back(label); }
    std::vector<std::string> labels;
};

TEST_F(VelocityPlannerTest, DiagnosticRowsGoToTheSinkItIsGiven) {
    RecordingCsv csv;
    const std::vector<PlanPoint> square = {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}};
    const RampSegmentList withRows = Segments({0, 0}, square, 20, &csv);
    // The walk says where it starts, why it stops at each corner, and every
    // segment's velocities; the rows change nothing in the plan.
    const auto count = [&](const char* label) {
        return std::count(csv.labels.begin(), csv.labels.end(), label);
    };
    EXPECT_GE(count("Vector Location"), 4);
    EXPECT_GE(count("LargeAngle"), 3);
    EXPECT_EQ(count("Segment"), count("VectorVelocity"));
    const RampSegmentList withoutRows = Segments({0, 0}, square, 20);
    ASSERT_EQ(withRows.size(), withoutRows.size());
    for (size_t k = 0; k < withRows.size(); ++k) {
        EXPECT_EQ(withRows[k].NumofMoves, withoutRows[k].NumofMoves) << k;
        EXPECT_DOUBLE_EQ(withRows[k].TargetVelocity, withoutRows[k].TargetVelocity) << k;
    }
}

TEST_F(VelocityPlannerTest, GentleArcClosesOnItsAccumulatedTurn) {
    std::vector<PlanPoint> arc;
    const double radius = 40000;
    for (int k = 0; k <= 120; ++k) {
        const double a = k * 0.01;
        arc.push_back({int32_t(radius * std::sin(a)), int32_t(radius - radius * std::cos(a))});
    }
    const RampSegmentList list = Segments({0, 0}, arc, 20);
    // The arc turns about 69 degrees: segments close on turn or length, never
    // at a full stop inside it.
    ASSERT_GE(list.size(), 3u);
    for (size_t k = 1; k + 2 < list.size(); ++k) EXPECT_GT(list[k + 1].PreviousVelocity, 0.05) << k;
}

TEST_F(VelocityPlannerTest, NeighbouringTurnsKeepTheirValuesNearThePathsEnd) {
    // A zigzag whose turns differ from vertex to vertex (steps).
    const int32_t xs[] = {0, 800, 1600, 2400, 3200, 4000, 4800, 5600};
    const int32_t ys[] = {0, 0, 80, 0, 160, 0, 240, 0};
    const int32_t n = 8;
    WalkSettings settings;
    settings.vertexCount = n;
    VectorVelocityPlanner planner(settings);
    const WalkProbe probe(planner);
    std::vector<std::pair<double, double>> turns;
    for (int32_t i = 0; i < n; ++i) {
        planner.ProcessVertex(xs, ys, i, n, 0, false);
        turns.push_back(probe.NeighbouringTurns());
    }
    // Measured at vertices 3..5; vertices 6 and 7 lie too near the end and
    // keep what vertex 5 measured.
    EXPECT_GT(turns[5].first, 0);
    EXPECT_GT(turns[5].second, 0);
    EXPECT_NE(turns[5], turns[4]);
    EXPECT_EQ(turns[6], turns[5]);
    EXPECT_EQ(turns[7], turns[5]);
    EXPECT_EQ(turns[2], std::make_pair(0.0, 0.0));
}

TEST(EdgeAngleMemo, KeepsFindsAndRefuses) {
    EdgeAngleMemo memo;
    EXPECT_EQ(memo.Find(1, 2), nullptr);  // unprepared: every look misses
    memo.Keep(1, 2, {1, 2});
    EXPECT_EQ(memo.Find(1, 2), nullptr);
    ASSERT_TRUE(memo.Prepare(8));  // 16 slots, 8 kept at most
    const int64_t kFar = int64_t{1} << 40;
    const struct {
        int64_t dx, dy;
        bool kept;
    } cases[] = {
        {0, 0, true},   {3, -4, true},         {-3, 4, true},    {4, 3, true},
        {-4, -3, true}, {INT32_MIN, 0, false}, {0, kFar, false}, {INT32_MAX, INT32_MAX, true},
    };
    for (const auto& c : cases) memo.Keep(c.dx, c.dy, {double(c.dx), double(c.dy) + 0.5});
    for (const auto& c : cases) {
        const EdgeAngleMemo::Angles* found = memo.Find(c.dx, c.dy);
        ASSERT_EQ(found != nullptr, c.kept) << c.dx << "," << c.dy;
        if (found != nullptr) {
            EXPECT_EQ(found->xAngle, double(c.dx));
            EXPECT_EQ(found->yAngle, double(c.dy) + 0.5);
        }
    }
    // Half full: nothing more is kept, and a look for what is not there ends.
    for (int k = 0; k < 40; ++k) memo.Keep(100 + k, 7, {});
    int kept = 0;
    for (int k = 0; k < 40; ++k) kept += memo.Find(100 + k, 7) != nullptr;
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(memo.Find(5, 5), nullptr);
    // A new path's preparation forgets the old angles.
    ASSERT_TRUE(memo.Prepare(8));
    EXPECT_EQ(memo.Find(3, -4), nullptr);
}

TEST_F(VelocityPlannerTest, APieceWalkTakesTheSplittersAnglesAndPlansAlike) {
    // A wobbling path in steps (8 to the mil, as the splitter counts).
    std::vector<PlanPoint> path;
    for (int k = 1; k <= 400; ++k)
        path.push_back({k * 90, int32_t(3000 * std::sin(k * 0.07) + 400 * std::sin(k * 0.9))});
    const RampSegmentList alone = Segments({0, 0}, path, 20);

    // The splitter takes job units (1/16 mil): its walk measures the same edges.
    std::vector<PlanPoint> jobUnits;
    for (const PlanPoint& p : path) jobUnits.push_back({p.x * 2, p.y * 2});
    VectorPathSplitter splitter;
    splitter.baseSplitLength = 1000;  // walked: only a path to be cut is
    splitter.Analyse(0, 0, jobUnits.data(), int32_t(jobUnits.size()));
    ASSERT_NE(splitter.Angles().Find(path[1].x - path[0].x, path[1].y - path[0].y), nullptr);
    const RampSegmentList shared = Segments({0, 0}, path, 20, nullptr, &splitter);
    ASSERT_EQ(shared.size(), alone.size());
    for (size_t k = 0; k < alone.size(); ++k) {
        EXPECT_EQ(shared[k].NumofMoves, alone[k].NumofMoves) << k;
        EXPECT_EQ(shared[k].TargetVelocity, alone[k].TargetVelocity) << k;
        EXPECT_EQ(shared[k].PreviousVelocity, alone[k].PreviousVelocity) << k;
    }

    // And the walk does read them: angles that are not the edges' own (every
    // edge straight along X) plan differently.
    VectorPathSplitter wrong;
    wrong.Angles().Prepare(path.size() + 1);
    for (size_t k = 0; k + 1 < path.size(); ++k)
        wrong.Angles().Keep(path[k + 1].x - path[k].x, path[k + 1].y - path[k].y, {90, 0});
    const RampSegmentList misled = Segments({0, 0}, path, 20, nullptr, &wrong);
    bool differs = misled.size() != alone.size();
    for (size_t k = 0; !differs && k < alone.size(); ++k)
        differs = misled[k].NumofMoves != alone[k].NumofMoves ||
                  misled[k].TargetVelocity != alone[k].TargetVelocity;
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace klv
