#include "driver/render/PathLinearizer.h"

#include <gtest/gtest.h>

#include "driver/render/VectorBand.h"
#include "driver/render/tests/VectorTestSupport.h"

namespace klv::test {
namespace {

class PathLinearizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pdev = MakeVectorDevice(host, u"BRX6.60", [](EngraverDevMode& dm) {
            dm.LinearizePolylines = 1;
            dm.LinearDeviationSteps = 1.0;
        });
    }
    RecordingHost host;
    PdevPtr pdev;
};

TEST_F(PathLinearizerTest, PointsOnTheWayFromTheirAnchorToTheirSuccessorGo) {
    AddPath(*pdev, 2, {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 100}, {300, 300}});
    AddPath(*pdev, 2, {{0, 0}, {100, 101}, {200, 200}});  // one sixteenth of a mil off the diagonal
    AddPath(*pdev, 2, {{0, 0}, {100, 102}, {200, 200}});  // two: a corner of its own
    EXPECT_EQ(KLVPathLinearize(*pdev), 1);
    EXPECT_EQ(CachedGroups(*pdev), (std::vector<Group>{{2, {{0, 0}, {300, 0}, {300, 300}}},
                                                       {2, {{0, 0}, {200, 200}}},
                                                       {2, {{0, 0}, {100, 102}, {200, 200}}}}));
}

// The corner of an L lies far off the line from its start to its end: it stays.
TEST_F(PathLinearizerTest, AnLShapedPathKeepsItsCorner) {
    AddPath(*pdev, 2, {{0, 0}, {1000, 0}, {1000, 1000}});
    EXPECT_EQ(KLVPathLinearize(*pdev), 1);
    EXPECT_EQ(CachedGroups(*pdev), (std::vector<Group>{{2, {{0, 0}, {1000, 0}, {1000, 1000}}}}));
}

TEST_F(PathLinearizerTest, APointOutsideTheBoxOfItsNeighboursStays) {
    AddPath(*pdev, 2, {{0, 0}, {1500, 0}, {1000, 0}});  // runs past its end and back
    EXPECT_EQ(KLVPathLinearize(*pdev), 1);
    EXPECT_EQ(CachedGroups(*pdev), (std::vector<Group>{{2, {{0, 0}, {1500, 0}, {1000, 0}}}}));
}

TEST_F(PathLinearizerTest, TwoPointsComeBackUnchangedAndSeventyKeptPointsFillThirtyTwoThirtyTwoAndSix) {
    std::vector<Point> zigzag;
    for (int32_t i = 0; i < 70; ++i) zigzag.push_back({i * 100, (i % 2) * 100});
    AddPath(*pdev, 3, zigzag);
    AddPath(*pdev, 2, {{5, 5}, {6, 6}});
    EXPECT_EQ(KLVPathLinearize(*pdev), 1);
    // Rebuilt pen by pen.
    EXPECT_EQ(CachedGroups(*pdev), (std::vector<Group>{{2, {{5, 5}, {6, 6}}}, {3, zigzag}}));
    const int32_t counts[] = {2, 32, 32, 6}, links[] = {0, 0, 1, 1};
    ASSERT_EQ(pdev->cPaths, 5);
    for (int32_t r = 1; r <= 4; ++r) {
        EXPECT_EQ(PathAt(*pdev, r).iPathCount, counts[r - 1]);
        EXPECT_EQ(PathAt(*pdev, r).bLinkWithPrevious, links[r - 1]);
    }
}

// Running out of memory for one group fails the whole pass before the cache
// is touched: no group loses its points.
TEST_F(PathLinearizerTest, RunningOutOfMemoryForOneGroupLeavesTheCacheAsItWas) {
    for (int i = 0; i < 4; ++i) AddPath(*pdev, 2, {{0, i * 100}, {50, i * 100}, {100, i * 100}});
    const auto before = CacheBytes(*pdev);
    for (int failAt = 0; failAt < 8; ++failAt) {
        FailingMemory memory(failAt);
        EXPECT_EQ(KLVPathLinearize(*pdev, memory), 0) << failAt;
        EXPECT_EQ(CacheBytes(*pdev), before) << failAt;
    }
}

// In the vector band the linearizer runs only when the job asks for it.
TEST_F(PathLinearizerTest, WithTheLinearizerOffTheVectorBandLeavesTheCacheByteForByte) {
    pdev->DevMode.VectorOptimizer = 0;
    pdev->DevMode.LinearizePolylines = 0;
    AddPath(*pdev, 2, {{0, 0}, {100, 0}, {200, 0}, {300, 0}});
    const auto before = CacheBytes(*pdev);
    EXPECT_EQ(SpoolVectorBand(*pdev), 1);
    EXPECT_EQ(CacheBytes(*pdev), before);

    pdev->DevMode.LinearizePolylines = 1;
    EXPECT_EQ(SpoolVectorBand(*pdev), 1);
    EXPECT_NE(CacheBytes(*pdev), before);
}

}  // namespace
}  // namespace klv::test
