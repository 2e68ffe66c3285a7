#include "driver/render/PathCache.h"

#include <gtest/gtest.h>

#include "driver/render/VectorBand.h"
#include "driver/render/VectorCache.h"
#include "driver/render/VectorOutput.h"
#include "driver/render/tests/VectorTestSupport.h"

namespace klv::test {
namespace {

class PathCacheTest : public ::testing::Test {
protected:
    void SetUp() override { pdev = MakeVectorDevice(host, u"BRX6.60", NoChange); }
    std::vector<Group> Spooled() {
        FlushSpoolBuffer(pdev.get());
        return SpooledPolylines(host.spooled);
    }
    RecordingHost host;
    PdevPtr pdev;
};

std::vector<Point> Line(int32_t n, int32_t x0 = 100, int32_t step = 50) {
    std::vector<Point> points;
    for (int32_t i = 0; i < n; ++i) points.push_back({x0 + i * step, 1000 + (i % 2) * 70});
    return points;
}

TEST_F(PathCacheTest, SeventyPointsFillThreeLinkedRecordsAndGoOutAsOnePolyline) {
    AddPath(*pdev, 2, Line(70));
    ASSERT_EQ(pdev->cPaths, 4);
    const int32_t counts[] = {32, 32, 6}, links[] = {0, 1, 1};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(PathAt(*pdev, r).iPathCount, counts[r - 1]);
        EXPECT_EQ(PathAt(*pdev, r).bLinkWithPrevious, links[r - 1]);
    }
    EXPECT_EQ(SpoolPolylineVectors(*pdev), 1);
    EXPECT_EQ(Spooled(), (std::vector<Group>{{2, Line(70)}}));
}

TEST_F(PathCacheTest, APathStartingExactlyWhereThePensLastEndedContinuesIt) {
    AddPath(*pdev, 2, {{0, 0}, {100, 0}});
    AddPath(*pdev, 2, {{100, 0}, {100, 100}});  // continues
    AddPath(*pdev, 2, {{100, 101}, {0, 0}});    // one unit off: a path of its own
    AddPath(*pdev, 3, {{0, 0}, {50, 50}});      // another pen: a path of its own
    EXPECT_EQ(CachedGroups(*pdev),
              (std::vector<Group>{
                  {2, {{0, 0}, {100, 0}, {100, 100}}}, {2, {{100, 101}, {0, 0}}}, {3, {{0, 0}, {50, 50}}}}));
}

TEST_F(PathCacheTest, ClosingAddsTheFirstPointOnlyWhenThePathIsNotBackThere) {
    AddPath(*pdev, 2, {{0, 0}, {100, 0}, {100, 100}}, true);
    AddPath(*pdev, 2, {{500, 0}, {600, 0}, {600, 100}, {500, 0}}, true);
    EXPECT_EQ(CachedGroups(*pdev), (std::vector<Group>{{2, {{0, 0}, {100, 0}, {100, 100}, {0, 0}}},
                                                       {2, {{500, 0}, {600, 0}, {600, 100}, {500, 0}}}}));
    NewPath(*pdev);
    EXPECT_EQ(ClosePath(*pdev, 2), 0);  // nothing open to close
}

TEST_F(PathCacheTest, AColourChangeInsideAPathStartsTheNewPensPathAtTheLastPoint) {
    AddPath(*pdev, 3, {{500, 500}, {600, 600}});
    NewPath(*pdev);
    AddPathVertex(*pdev, 2, 0, 0);
    AddPathVertex(*pdev, 2, 100, 0);
    AddPathVertex(*pdev, 5, 100, 100);
    AddPathVertex(*pdev, 5, 0, 100);
    NewPath(*pdev);
    EXPECT_EQ(CachedGroups(*pdev), (std::vector<Group>{{3, {{500, 500}, {600, 600}}},
                                                       {2, {{0, 0}, {100, 0}}},
                                                       {5, {{100, 0}, {100, 100}, {0, 100}}}}));
}

// The engine's figures: a closed figure that begins where an open one of the
// same pen ended carries that path on, and still closes on its own start.
TEST_F(PathCacheTest, EngineFiguresAreTransformedResumedAndClosedOnTheirOwnStart) {
    FigurePath path;
    path.Add({{10, 10}, {20, 10}});
    path.Add({{20, 10}, {20, 20}, {30, 20}}, true);
    EXPECT_EQ(VectorCache(*pdev, path, 2), 1);
    NewPath(*pdev);
    // 100 DPI: pixel n lies at (n + 1) x 10 mils.
    const auto at = [](int32_t px, int32_t py) { return Point{(px + 1) * 160, (py + 1) * 160}; };
    EXPECT_EQ(CachedGroups(*pdev),
              (std::vector<Group>{{2, {at(10, 10), at(20, 10), at(20, 20), at(30, 20), at(20, 10)}}}));
}

// Filled to its last record the cache refuses the next path and the page is
// failed with a message: part of a page's vectors is never sent.
TEST_F(PathCacheTest, AFullCacheFailsThePageWithAMessageInsteadOfDroppingPaths) {
    int32_t stored = 0;
    while (stored <= kLastPathRecord && NewPath(*pdev)) {
        ASSERT_EQ(AppendPathVertex(*pdev, 2, stored, 0), 1);
        ASSERT_EQ(AppendPathVertex(*pdev, 2, stored, 10), 1);
        ++stored;
    }
    EXPECT_EQ(stored, kLastPathRecord);  // records 1 .. 49999, the last one still open
    EXPECT_EQ(pdev->cPaths, kLastPathRecord);
    EXPECT_EQ(AppendPathVertex(*pdev, 2, 0, 20), 0);  // nor is it joined to the open path
    EXPECT_EQ(PathAt(*pdev, kLastPathRecord).iPathCount, 2);

    EXPECT_EQ(SpoolVectorBand(*pdev), 0);
    EXPECT_TRUE(Spooled().empty());
    EXPECT_NE(pdev->flAbort & kAbortVectorsLost, 0u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find(u"more vector paths than the printer driver can hold"),
              std::u16string::npos);

    // The band after it ends the page; the following bands of the job
    // produce nothing more.
    CheckBandAbort(*pdev);
    EXPECT_TRUE(pdev->bs.bPageDone);
}

TEST_F(PathCacheTest, PensGoOutInTheirOrderEachWithItsSettingsBeforeItsFirstPath) {
    AddPath(*pdev, 5, {{0, 0}, {1000, 0}});
    AddPath(*pdev, 2, {{0, 1000}, {1000, 1000}});
    AddPath(*pdev, 5, {{0, 2000}, {1000, 2000}});
    EXPECT_EQ(SpoolVectorBand(*pdev), 1);
    FlushSpoolBuffer(pdev.get());
    const auto records = Keywords(ListRecords(host.spooled));
    EXPECT_EQ(records, (std::vector<std::string>{"MECHTWEAK", "LLTWEAK", "PENCOLOR", "POLYLINE", "MECHTWEAK",
                                                 "LLTWEAK", "PENCOLOR", "POLYLINE", "POLYLINE"}));
    EXPECT_EQ(pdev->bVectorSent, 1u);
}

TEST_F(PathCacheTest, MarkAndCutSendsTheMarkingPenThenTheCuttingPenOnly) {
    pdev->DevMode.PrintMode = PrintModeMaterialDatabase;
    pdev->DevMode.VectorOptimizer = 0;
    AddPath(*pdev, 2, {{0, 0}, {10, 0}});
    AddPath(*pdev, 3, {{0, 10}, {10, 10}});
    AddPath(*pdev, 5, {{0, 20}, {10, 20}});
    EXPECT_EQ(SpoolVectorBand(*pdev), 1);
    const auto groups = Spooled();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].pen, 5);
    EXPECT_EQ(groups[1].pen, 2);
}

TEST_F(PathCacheTest, AnAbortedJobSpoolsNoVectors) {
    AddPath(*pdev, 2, {{0, 0}, {10, 0}});
    pdev->flAbort = kAbortRequested;
    EXPECT_EQ(SpoolVectorBand(*pdev), 1);
    EXPECT_TRUE(Spooled().empty());
}

}  // namespace
}  // namespace klv::test
