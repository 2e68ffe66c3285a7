#include "driver/render/VectorOptimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "driver/render/SegmentOptimizer.h"
#include "driver/render/tests/VectorTestSupport.h"

namespace klv::test {
namespace {

// BRX6.60: the head starts at the field's top right corner, (32000 x 16, 0).
class VectorOptimizerTest : public ::testing::Test {
protected:
    void SetUp() override { pdev = MakeVectorDevice(host, u"BRX6.60", NoChange); }
    std::vector<Group> Optimised() {
        EXPECT_EQ(OptimizeVectors(*pdev), 1);
        return CachedGroups(*pdev);
    }
    RecordingHost host;
    PdevPtr pdev;
};

TEST_F(VectorOptimizerTest, EndsNineTenthsOfAMilApartAreJoinedElevenTenthsAreNot) {
    AddPath(*pdev, 2, {{1000, 1000}, {2000, 1000}});
    AddPath(*pdev, 2, {{2014, 1000}, {2014, 2000}});  // 14 sixteenths: 0.9 mil
    EXPECT_EQ(Optimised(), (std::vector<Group>{{2, {{2014, 2000}, {2000, 1000}, {1000, 1000}}}}));

    ClearPathCache(*pdev);
    AddPath(*pdev, 2, {{1000, 1000}, {2000, 1000}});
    AddPath(*pdev, 2, {{2018, 1000}, {2018, 2000}});  // 18 sixteenths: 1.1 mil
    EXPECT_EQ(Optimised(),
              (std::vector<Group>{{2, {{2018, 1000}, {2018, 2000}}}, {2, {{2000, 1000}, {1000, 1000}}}}));
}

TEST_F(VectorOptimizerTest, TenCollinearSegmentsBecomeOne) {
    std::vector<Point> line;
    for (int32_t i = 0; i <= 10; ++i) line.push_back({1000 + 100 * i, 5000});
    AddPath(*pdev, 2, line);
    EXPECT_EQ(Optimised(), (std::vector<Group>{{2, {{2000, 5000}, {1000, 5000}}}}));
}

TEST_F(VectorOptimizerTest, AZigZagOfOneMilIsKept) {
    std::vector<Point> zigzag;
    for (int32_t i = 0; i <= 10; ++i) zigzag.push_back({1000 + 200 * i, 5000 + 16 * (i % 2)});
    AddPath(*pdev, 2, zigzag);
    const std::vector<Point> reversed(zigzag.rbegin(), zigzag.rend());
    EXPECT_EQ(Optimised(), (std::vector<Group>{{2, reversed}}));
}

// Drawn from a vertical side whose far end lies nearer the head: the square
// is entered at that end, on that vertical side.
TEST_F(VectorOptimizerTest, AClosedSquareIsEnteredOnAVerticalSide) {
    AddPath(*pdev, 2, {{1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}}, true);
    EXPECT_EQ(
        Optimised(),
        (std::vector<Group>{{2, {{2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}, {2000, 1000}}}}));
}

TEST_F(VectorOptimizerTest, ASmallCircleInsideARectangleIsCutFirst) {
    AddPath(*pdev, 2, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, true);
    std::vector<Point> circle;
    for (int i = 0; i < 16; ++i) {
        const double a = 6.283185307179586 * i / 16;
        circle.push_back({5000 + static_cast<int32_t>(std::lround(500 * std::cos(a))),
                          5000 + static_cast<int32_t>(std::lround(500 * std::sin(a)))});
    }
    AddPath(*pdev, 2, circle, true);
    const auto groups = Optimised();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].points.size(), 17u);
    EXPECT_EQ(groups[1].points.size(), 5u);
    EXPECT_EQ(groups[0].points.front(), groups[0].points.back());
}

TEST_F(VectorOptimizerTest, OpenPathsAreVisitedNearestFirstFromTheTopRightCorner) {
    AddPath(*pdev, 2, {{100000, 10000}, {110000, 10000}});
    AddPath(*pdev, 2, {{400000, 5000}, {410000, 5000}});
    AddPath(*pdev, 2, {{300000, 20000}, {290000, 20000}});
    EXPECT_EQ(Optimised(), (std::vector<Group>{{2, {{410000, 5000}, {400000, 5000}}},
                                               {2, {{300000, 20000}, {290000, 20000}}},
                                               {2, {{110000, 10000}, {100000, 10000}}}}));
}

TEST_F(VectorOptimizerTest, APageOfSinglePointPathsIsLeftAsItIs) {
    AddPath(*pdev, 2, {{100, 100}});
    AddPath(*pdev, 3, {{200, 100}});
    const auto before = CacheBytes(*pdev);
    EXPECT_EQ(OptimizeVectors(*pdev), 1);
    EXPECT_EQ(CacheBytes(*pdev), before);
}

TEST_F(VectorOptimizerTest, RunningOutOfMemoryLeavesTheCacheAsItWas) {
    AddPath(*pdev, 2, {{1000, 1000}, {2000, 1000}, {2000, 3000}});
    AddPath(*pdev, 3, {{1000, 1000}, {5000, 1000}});
    const auto before = CacheBytes(*pdev);
    for (int failAt = 0; failAt < 12; ++failAt) {
        FailingMemory memory(failAt);
        EXPECT_EQ(OptimizeVectors(*pdev, memory), 0) << failAt;
        EXPECT_EQ(CacheBytes(*pdev), before) << failAt;
    }
}

// Older engravers cut a run where segments change between short and long.
// A page whose cut runs would need more records than the cache holds is left
// whole and unoptimised instead of losing the runs past the last record.
TEST(VectorOptimizerOlderEngravers, RunsTooLongForTheCacheAreLeftWhole) {
    RecordingHost host;
    PdevPtr pdev = MakeVectorDevice(host, u"Model 39", NoChange);
    const auto zigzag = [](int32_t points) {
        std::vector<Point> out{{0, 0}};
        for (int32_t i = 1; i < points; ++i) {
            const Point& last = out.back();
            out.push_back(i % 2 ? Point{last.x + 16000, last.y + 3000} : Point{last.x + 200, last.y - 3000});
        }
        return out;
    };
    AddPath(*pdev, 2, zigzag(7));
    EXPECT_EQ(OptimizeVectors(*pdev), 1);
    ASSERT_EQ(pdev->cPaths, 7);  // six pieces, one segment each
    for (int32_t r = 1; r < 7; ++r) {
        EXPECT_EQ(PathAt(*pdev, r).iPathCount, 2);
        EXPECT_EQ(PathAt(*pdev, r).bPartialStopOnly, r < 6 ? 1 : 0);
        EXPECT_EQ(PathAt(*pdev, r).bLinkWithPrevious, 0);
    }

    ClearPathCache(*pdev);
    AddPath(*pdev, 2, zigzag(2000 * kPathRecordPoints));  // 2000 records; cut, 63999
    const auto before = CacheBytes(*pdev);
    EXPECT_EQ(OptimizeVectors(*pdev), 0);
    EXPECT_EQ(CacheBytes(*pdev), before);
}

// Older engravers join more at speed: from JoinToleranceSlow (80) at a
// standstill to JoinToleranceFast (256) at the model's top speed.
TEST(VectorOptimizerJoinTolerance, FixedForNewEngraversFromThePensSpeedForOlderOnes) {
    RecordingHost host;
    PdevPtr recent = MakeVectorDevice(host, u"BRX6.60", NoChange);
    EXPECT_EQ(GetJoinTolerance(2, *recent), 32.0);
    PdevPtr older = MakeVectorDevice(host, u"Model 39", [](EngraverDevMode& dm) {
        dm.Pens[1].Speed = 0;
        dm.Pens[2].Speed = 5000;  // half of the model's 10000
        dm.Pens[3].Speed = 10000;
        dm.Pens[4].Speed = 0;
    });
    EXPECT_EQ(GetJoinTolerance(2, *older), 80.0);
    EXPECT_EQ(GetJoinTolerance(3, *older), 168.0);
    EXPECT_EQ(GetJoinTolerance(4, *older), 256.0);
    older->DevMode.JoinToleranceSlow = 10.0;  // held at two mils
    EXPECT_EQ(GetJoinTolerance(5, *older), 32.0);
}

// Every original segment still lies along the optimised paths of its pen:
// snapping moves an end by a mil at most, straight merging keeps points
// within half a mil of their line (a mil along it), short merging within the
// join tolerance of the merged segment's start. Detail below the join
// tolerance may go altogether (a run that merges down to one segment coming
// back to its start is closed onto a point), so segments of two mils and
// less are not looked at.
double DistanceToSegment(double px, double py, const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

std::vector<Point> RandomPath(std::mt19937& random, bool closedish) {
    const auto draw = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    std::vector<Point> path{{draw(20000), draw(20000)}};
    const int32_t n = 1 + draw(12);
    for (int32_t i = 0; i < n; ++i) {
        const Point& last = path.back();
        const int32_t step = draw(4) == 0 ? 12 : 400;  // some tiny segments
        path.push_back({last.x + draw(2 * step + 1) - step, last.y + draw(2 * step + 1) - step});
    }
    if (closedish) path.push_back({path[0].x + draw(33) - 16, path[0].y + draw(33) - 16});
    return path;
}

TEST(VectorOptimizerProperty, EveryOriginalSegmentIsStillCoveredWithinTolerance) {
    constexpr double kTolerance = 64.0;  // four mils: snap, straight merge and join together
    RecordingHost host;
    PdevPtr pdev = MakeVectorDevice(host, u"BRX6.60", NoChange);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        ClearPathCache(*pdev);
        std::mt19937 random(seed);
        std::vector<std::pair<int32_t, std::vector<Point>>> drawn;
        for (int i = 0; i < 60; ++i) {
            const int32_t pen = 1 + static_cast<int32_t>(random() % 3);
            auto path = RandomPath(random, random() % 3 == 0);
            // Some paths start near where another ended: material for chaining.
            if (!drawn.empty() && random() % 2) {
                const Point end = drawn.back().second.back();
                path[0] = {end.x + static_cast<int32_t>(random() % 21) - 10, end.y};
            }
            AddPath(*pdev, pen, path);
            drawn.emplace_back(pen, path);
        }
        const auto groups = [&] {
            EXPECT_EQ(OptimizeVectors(*pdev), 1);
            return CachedGroups(*pdev);
        }();
        for (const auto& [pen, path] : drawn) {
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                const Point a = path[i], b = path[i + 1];
                if (std::hypot(b.x - a.x, b.y - a.y) <= 32.0) continue;
                const double probes[3][2] = {{double(a.x), double(a.y)},
                                             {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0},
                                             {double(b.x), double(b.y)}};
                for (const auto& probe : probes) {
                    double nearest = 1e300;
                    for (const Group& g : groups) {
                        if (g.pen != pen) continue;
                        for (size_t k = 0; k + 1 < g.points.size(); ++k)
                            nearest = std::min(
                                nearest, DistanceToSegment(probe[0], probe[1], g.points[k], g.points[k + 1]));
                        if (g.points.size() == 1)
                            nearest = std::min(
                                nearest, DistanceToSegment(probe[0], probe[1], g.points[0], g.points[0]));
                    }
                    EXPECT_LE(nearest, kTolerance)
                        << "seed " << seed << " pen " << pen << " at " << probe[0] << "," << probe[1];
                }
            }
        }
    }
}

}  // namespace
}  // namespace klv::test
