#include <algorithm>
#include <cmath>

#include "Control/motion/VectorPathSplitter.h"
#include "Control/motion/tests/PlannerFixture.h"
#include "common/base/Thread.h"

namespace klv {
namespace {

// Job units are 1/16 mil: with 8 steps per mil one step is 2 units.
struct PolylineCase {
    const char* name;
    PlanPoint start;
    std::vector<PlanPoint> points;
};

std::vector<PlanPoint> arc(int32_t radius, int count) {
    std::vector<PlanPoint> points;
    for (int k = 0; k <= count; ++k) {
        const double a = 3.0 * k / count;
        points.push_back({int32_t(radius * std::cos(a)) * 2, int32_t(radius * std::sin(a)) * 2});
    }
    return points;
}

void expect_sound_plan(const PathPlan& plan, uint32_t n, PlanPoint startSteps, PlanPoint endSteps) {
    ASSERT_GT(n, 0u);
    ASSERT_EQ(plan.steps.dwell.size(), n);
    int64_t x = startSteps.x, y = startSteps.y;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t dx = plan.steps.moveX[i], dy = plan.steps.moveY[i];
        ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy)) << "step " << i;
        ASSERT_GT(plan.steps.dwell[i], 0u) << "step " << i;
        x += dx;
        y += dy;
    }
    EXPECT_EQ(x, endSteps.x);
    EXPECT_EQ(y, endSteps.y);
}

class PathPlannerTest : public PlannerFixture {};

TEST_F(PathPlannerTest, PolylinesBecomeUnitStepsToTheEnd) {
    const PolylineCase cases[] = {
        {"home move", {2000, 1000}, {{0, 0}}},
        {"start on path", {0, 0}, {{0, 0}, {2000, 0}, {2000, 1600}}},
        {"square", {-200, -200}, {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}}},
        {"diagonal", {0, 0}, {{600, 200}, {6000, 4200}}},
        {"long line", {0, 0}, {{0, 0}, {320000, 0}}},
        {"arc", {4000, 0}, arc(2000, 200)},
    };
    for (const PolylineCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathPlanRequest request;
        request.startX = c.start.x;
        request.startY = c.start.y;
        request.points = c.points.data();
        request.pointCount = int32_t(c.points.size());
        request.velocity = 20;
        request.wantRampSummary = true;
        PathPlan plan;
        const uint32_t n = PathPlanner(context_, request, plan, nullptr);
        expect_sound_plan(plan, n, {c.start.x / 2, c.start.y / 2},
                          {c.points.back().x / 2, c.points.back().y / 2});
        EXPECT_EQ(params_.gHAP, 1);
        int64_t summarised = 0;
        for (const RampSummary& r : plan.rampSummary) {
            EXPECT_EQ(r.segmentCount, int32_t(plan.rampSummary.size()));
            summarised += r.rampUp + r.constant + r.rampDown;
        }
        EXPECT_EQ(summarised, n);
    }
}

TEST_F(PathPlannerTest, PenUpIndexMarksTheFirstPoint) {
    const PlanPoint home[] = {{0, 0}};
    PathPlanRequest request;
    request.startX = 200;
    request.points = home;
    request.pointCount = 1;
    request.velocity = 0.2;
    PathPlan plan;
    const uint32_t n = PathPlanner(context_, request, plan, nullptr);
    EXPECT_EQ(plan.penUpIndex, n - 1);

    const PlanPoint square[] = {{200, 0}, {200, 200}, {0, 200}};
    request.points = square;
    request.pointCount = 3;
    request.startX = 0;
    ASSERT_GT(PathPlanner(context_, request, plan, nullptr), 0u);
    EXPECT_EQ(plan.penUpIndex, 100u);
    request.startX = 200;
    ASSERT_GT(PathPlanner(context_, request, plan, nullptr), 0u);
    EXPECT_EQ(plan.penUpIndex, 0u);
}

TEST_F(PathPlannerTest, PositioningCountsOneStepPerMil) {
    const PlanPoint to[] = {{1600, 0}};
    PathPlanRequest request;
    request.points = to;
    request.pointCount = 1;
    request.velocity = 10;
    request.positioning = true;
    PathPlan plan;
    expect_sound_plan(plan, PathPlanner(context_, request, plan, nullptr), {0, 0}, {100, 0});
    EXPECT_EQ(params_.gHAP, 8);
    EXPECT_EQ(params_.StepsPerMil, 8);
}

TEST_F(PathPlannerTest, StoredPathsAndFailuresHandOverNothingHalfDone) {
    const PlanPoint line[] = {{400, 0}, {400, 400}};
    PathPlanRequest request;
    request.points = line;
    request.pointCount = 2;
    request.velocity = 5;
    request.storePath = true;
    request.penColor = 3;
    request.callerValue = 42;
    PathRecordList paths;
    PathPlan plan;
    ASSERT_GT(PathPlanner(context_, request, plan, &paths), 0u);
    ASSERT_NE(paths.head, nullptr);
    EXPECT_EQ(paths.head, paths.tail);
    EXPECT_EQ(paths.head->kind, kPathRecordPolyline);
    EXPECT_EQ(paths.head->penColor, 3);
    EXPECT_EQ(paths.head->callerValue, 42);
    EXPECT_EQ(paths.head->vertexCount, 3u);
    EXPECT_EQ(paths.head->stepCount, 401);

    // Every point at the start: no move, nothing stored.
    const PlanPoint still[] = {{0, 0}};
    request.points = still;
    request.pointCount = 1;
    EXPECT_EQ(PathPlanner(context_, request, plan, &paths), 0u);
    EXPECT_EQ(paths.head, paths.tail);

    // Ramps that cannot be written: the plan fails instead of leaving zero dwells.
    RampTable empty;
    PlanContext broken{&params_, &empty, nullptr};
    request.points = line;
    request.pointCount = 2;
    EXPECT_EQ(PathPlanner(broken, request, plan, &paths), 0u);
    EXPECT_TRUE(plan.steps.dwell.empty());
    EXPECT_EQ(paths.head, paths.tail);
    paths.Free();
    EXPECT_EQ(paths.head, nullptr);
}

TEST_F(PathPlannerTest, StartOnThePathWithTwoMorePointsPlansEveryStep) {
    // Three vertices are walked: the first point (the start), a corner and
    // the last point. The last one closes its segment, so no step of the last
    // edge is left out.
    const PlanPoint points[] = {{0, 0}, {4000, 0}, {4000, 3000}};
    PathPlanRequest request;
    request.points = points;
    request.pointCount = 3;
    request.velocity = 20;
    request.wantRampSummary = true;
    PathPlan plan;
    const uint32_t n = PathPlanner(context_, request, plan, nullptr);
    EXPECT_EQ(n, 2000u + 1500u);
    expect_sound_plan(plan, n, {0, 0}, {2000, 1500});
    EXPECT_EQ(plan.penUpIndex, 0u);
}

TEST_F(PathPlannerTest, KeepPieceDrawsAResumedPathAtItsOwnSpeed) {
    // A resumed path starts where the head stands. Its first edge is drawn,
    // not travelled: keepPiece changes nothing about its velocities.
    const PlanPoint points[] = {{0, 0}, {6000, 0}, {6000, 6000}, {0, 6000}};
    PathPlanRequest request;
    request.points = points;
    request.pointCount = 4;
    request.velocity = 4;
    request.usePiece = true;
    request.wantRampSummary = true;
    PathPlan fresh, resumed;
    const uint32_t n = PathPlanner(context_, request, fresh, nullptr);
    request.keepPiece = true;
    ASSERT_EQ(PathPlanner(context_, request, resumed, nullptr), n);
    EXPECT_EQ(resumed.steps.dwell, fresh.steps.dwell);
    // At 4 in/s the first edge is far slower than the pen-up speed (8 in/s).
    const uint32_t penUpDwell = uint32_t(1e9 / (8.0 * 8000));
    EXPECT_GT(*std::min_element(resumed.steps.dwell.begin(), resumed.steps.dwell.begin() + 3000), penUpDwell);
}

TEST_F(PathPlannerTest, WorkStorageIsKeptFromPlanToPlanUntilReleased) {
    // A long path first (more than 2^20 steps), then a short one: the short
    // plan finds the long one's storage and fetches none of its own.
    const PlanPoint longLine[] = {{0, 0}, {3000000, 0}};
    const PlanPoint shortLine[] = {{0, 0}, {4000, 0}};
    PathPlanRequest request;
    request.points = longLine;
    request.pointCount = 2;
    request.velocity = 20;
    PathPlan plan;
    ASSERT_EQ(PathPlanner(context_, request, plan, nullptr), 1500000u);
    const PlanPoint* kept = context_.positions.data();
    EXPECT_GE(context_.positions.capacity(), 1500001u) << "a long path keeps its storage too";
    request.points = shortLine;
    ASSERT_EQ(PathPlanner(context_, request, plan, nullptr), 2000u);
    EXPECT_EQ(context_.positions.data(), kept);
    EXPECT_GE(context_.positions.capacity(), 1500001u);
    release_work_storage(context_);
    EXPECT_EQ(context_.positions.capacity(), 0u);
    ASSERT_EQ(PathPlanner(context_, request, plan, nullptr), 2000u) << "a released context plans again";
}

TEST_F(PathPlannerTest, VelocityFactorsOnlyForPiecePlans) {
    const PlanPoint line[] = {{0, 0}, {3000, 1000}, {3000, 5000}};
    PathPlanRequest request;
    request.points = line;
    request.pointCount = 3;
    request.velocity = 10;
    request.wantVelocityFactors = true;
    PathPlan plan;
    ASSERT_GT(PathPlanner(context_, request, plan, nullptr), 0u);
    EXPECT_TRUE(plan.velocityFactors.empty());
    request.usePiece = true;
    ASSERT_GT(PathPlanner(context_, request, plan, nullptr), 0u);
    ASSERT_FALSE(plan.velocityFactors.empty());
    EXPECT_EQ(plan.velocityFactors[0], double(plan.velocityFactors.size()));
    // The axis-parallel last edge runs at factor 1.
    const size_t segments = (plan.velocityFactors.size() - 1) / 2;
    EXPECT_EQ(plan.velocityFactors[1 + 2 * (segments - 2)], 1.0);
}

// A zigzag whose corners are full stops; each edge is straight, so its steps
// do not depend on how the path is cut.
std::vector<PlanPoint> zigzag(int edges, int32_t width) {
    std::vector<PlanPoint> points;
    for (int k = 0; k <= edges; ++k) points.push_back({(k % 2) ? width : 0, k * 200});
    return points;
}

std::vector<int32_t> plan_all_pieces(PlanContext& context, VectorPathSplitter& splitter,
                                     const std::vector<PlanPoint>& points, int& pieces) {
    std::vector<int32_t> moves;
    PathPlanRequest request;
    request.points = points.data();
    request.pointCount = int32_t(points.size());
    request.velocity = 20;
    request.usePiece = true;
    pieces = 0;
    PlanPoint at{0, 0};
    do {
        request.startX = at.x;
        request.startY = at.y;
        PathPlan plan;
        const uint32_t n = PathPlanner(context, request, plan, nullptr);
        if (n == 0) break;
        ++pieces;
        for (uint32_t i = 0; i < n; ++i) {
            moves.push_back(plan.steps.moveX[i]);
            moves.push_back(plan.steps.moveY[i]);
            at.x += 2 * plan.steps.moveX[i];
            at.y += 2 * plan.steps.moveY[i];
        }
    } while (!splitter.IsDone() && pieces < 100);
    return moves;
}

TEST_F(PathPlannerTest, SplitPiecesJoinExactly) {
    const std::vector<PlanPoint> points = zigzag(40, 4000);  // ~40 x 2000 analysis steps
    PathPlanRequest whole;
    whole.points = points.data();
    whole.pointCount = int32_t(points.size());
    whole.velocity = 20;
    PathPlan reference;
    const uint32_t n = PathPlanner(context_, whole, reference, nullptr);
    ASSERT_GT(n, 0u);
    std::vector<int32_t> expected;
    for (uint32_t i = 0; i < n; ++i) {
        expected.push_back(reference.steps.moveX[i]);
        expected.push_back(reference.steps.moveY[i]);
    }
    // Below, between and above one and two split lengths.
    struct Case {
        int32_t base;
        int minPieces;
    };
    const Case cases[] = {{200000, 1}, {60000, 2}, {45000, 2}, {30000, 6}, {10000, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        VectorPathSplitter splitter;
        splitter.baseSplitLength = c.base;
        splitter.minimumLength = 6000;
        EXPECT_TRUE(splitter.Analyse(0, 0, points.data(), int32_t(points.size())));
        set_active_splitter(context_, &splitter);
        int pieces = 0;
        const std::vector<int32_t> joined = plan_all_pieces(context_, splitter, points, pieces);
        set_active_splitter(context_, nullptr);
        EXPECT_GE(pieces, c.minPieces);
        EXPECT_EQ(pieces, int(splitter.Pieces().size()));
        EXPECT_EQ(joined, expected);
        EXPECT_TRUE(splitter.IsDone());
    }
}

TEST(VectorPathSplitter, OnlyAPathAsLongAsTheSplitLengthIsCut) {
    // 30000 analysis steps east, then 30000 south: 60000 drawn, with a full
    // stop at the corner. As long as the split length it is cut there; a
    // step shorter, it stays whole (and is not walked).
    const PlanPoint corner[] = {{0, 0}, {60000, 0}, {60000, 60000}};
    const struct {
        int32_t base;
        size_t pieces;
    } cases[] = {{60000, 2}, {60001, 1}, {10000000, 1}};
    for (const auto& c : cases) {
        VectorPathSplitter splitter;
        splitter.baseSplitLength = c.base;
        splitter.minimumLength = 60000;
        EXPECT_TRUE(splitter.Analyse(0, 0, corner, 3)) << c.base;
        EXPECT_EQ(splitter.Pieces().size(), c.pieces) << c.base;
        EXPECT_EQ(splitter.IsDone(), c.pieces == 1) << c.base;
        splitter.minimumLength = 60001;
        EXPECT_FALSE(splitter.Analyse(0, 0, corner, 3)) << c.base;
    }
}

TEST(VectorPathSplitter, PiecesCoverEveryEdgeOnce) {
    std::vector<PlanPoint> points;
    for (int k = 0; k < 30; ++k) points.push_back({(k % 2) ? 2000000 : 0, k * 100});
    VectorPathSplitter splitter;
    EXPECT_TRUE(splitter.Analyse(0, 0, points.data(), int32_t(points.size())));
    EXPECT_NEAR(splitter.splitLength, 29e6 / 6, 10);  // 29 edges of about 10^6: T / 6
    const auto& pieces = splitter.Pieces();
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().first, 0);
    for (size_t k = 1; k < pieces.size(); ++k) EXPECT_EQ(pieces[k].first, pieces[k - 1].last);
    EXPECT_EQ(pieces.back().last, int32_t(points.size()));
    EXPECT_TRUE(pieces.back().isLast);

    // The pen-up travel to the first point is no drawn length, and the last
    // edge counts once.
    splitter.minimumLength = 6000;
    const PlanPoint farAway[] = {{32000, 0}, {33600, 0}};  // 2000 mils away, 100 mils drawn
    EXPECT_FALSE(splitter.Analyse(0, 0, farAway, 2));
    const PlanPoint fromHere[] = {{0, 0}, {8000, 0}};  // 4000 analysis steps
    EXPECT_FALSE(splitter.Analyse(0, 0, fromHere, 2));
    const PlanPoint longer[] = {{0, 0}, {12000, 0}};  // 6000
    EXPECT_TRUE(splitter.Analyse(0, 0, longer, 2));

    // A short path is one piece, done from the start.
    const PlanPoint few[] = {{100, 0}, {200, 0}};
    EXPECT_FALSE(splitter.Analyse(0, 0, few, 2));
    EXPECT_EQ(splitter.PieceStart(), 0);
    EXPECT_EQ(splitter.PieceLength(3, 0), 3);
    EXPECT_TRUE(splitter.IsDone());
}

TEST_F(PathPlannerTest, PlansDoNotOverlap) {
    // Two threads planning at once through the same parameters.
    const std::vector<PlanPoint> points = arc(3000, 300);
    auto run = [&](uint32_t& total) {
        for (int k = 0; k < 5; ++k) {
            PathPlanRequest request;
            request.points = points.data();
            request.pointCount = int32_t(points.size());
            request.velocity = 15;
            request.positioning = (k % 2) == 1;
            PathPlan plan;
            total += PathPlanner(context_, request, plan, nullptr);
        }
    };
    uint32_t a = 0, b = 0;
    Thread other([&] { run(b); });
    run(a);
    other.Join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(params_.StepsPerMil, 8);
}

// Ramps kept from plan to plan are the table's ramps: a plan after the table
// changed is the plan a fresh context makes of the changed table.
TEST_F(PathPlannerTest, KeptRampsFollowTheRampTable) {
    const std::vector<PlanPoint> points = arc(3000, 40);
    PathPlanRequest request;
    request.points = points.data();
    request.pointCount = int32_t(points.size());
    request.velocity = 20;
    const auto plan_with = [&](PlanContext& context) {
        PathPlan plan;
        EXPECT_GT(PathPlanner(context, request, plan, nullptr), 0u);
        return plan.steps.dwell;
    };
    const std::vector<uint32_t> first = plan_with(context_);
    EXPECT_EQ(plan_with(context_), first) << "a plan from kept ramps";
    // A slower start of the vector ramp, its sum kept consistent.
    RampProfile& ramp = ramps_.slots[params_.VectorRampSlot];
    ramp.sampleSum = 0;
    for (int i = 0; i < kRampSamples - 1; ++i) {
        ramp.samples[i] *= ramp.samples[i];
        ramp.sampleSum += ramp.samples[i];
    }
    PlanContext fresh{&params_, &ramps_, nullptr};
    const std::vector<uint32_t> changed = plan_with(fresh);
    ASSERT_NE(changed, first);
    EXPECT_EQ(plan_with(context_), changed);
}

}  // namespace
}  // namespace klv
