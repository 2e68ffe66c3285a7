// Every allocation of a plan refused in turn: the operation fails in order
// (nothing half handed over, nothing leaked) and the process goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/processor/tests/ExecutionFixture.h"
#include "Control/jobs/processor/tests/FailingAllocator.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/motion/RasterLinePlanner.h"
#include "Control/motion/VectorPathSplitter.h"

namespace klv {
namespace {

using test::RefuseEachAllocation;

// Returns count + 1 points, since both ends of the loop are included, spread over 2 radians of a
// circle of radius 4000 around (6000, 6000). Arc(40) gives 41 points, from (10000, 6000) at k = 0
// to (4336, 9637) at k = 40; the casts cut fractions towards zero.
std::vector<PlanPoint> Arc(int count) {
    std::vector<PlanPoint> points;
    for (int k = 0; k <= count; ++k) {
        const double a = 2.0 * k / count;
        points.push_back({int32_t(4000 * std::cos(a)) + 6000, int32_t(4000 * std::sin(a)) + 6000});
    }
    return points;
}

class AllocationFailure : public test::ExecutionFixture {
protected:
    // Hands over the addresses of the fixture's tables, so a context must not be used after the
    // fixture is gone.
    PlanContext Context() { return PlanContext(&params_, &ramps_, nullptr); }
};

TEST_F(AllocationFailure, PathPlansFailInOrder) {
    const std::vector<PlanPoint> points = Arc(40);
    PlanContext context = Context();
    VectorPathSplitter splitter;
    PathPlanRequest request;
    request.points = points.data();
    request.pointCount = int32_t(points.size());
    request.velocity = 12;
    request.storePath = true;
    request.usePiece = true;
    request.wantRampSummary = true;
    request.wantVelocityFactors = true;
    PathRecordList paths;
    // The body runs again for each refused allocation. Splitter, context and path list outlive a
    // pass, so each pass repeats the analysis and sets the active splitter again before planning;
    // the plan itself starts fresh.
    const long tried = RefuseEachAllocation([&] {
        splitter.minimumLength = 6000;
        splitter.Analyse(0, 0, points.data(), request.pointCount);
        set_active_splitter(context, &splitter);
        PathPlan plan;
        const uint32_t n = PathPlanner(context, request, plan, &paths);
        // A count of zero is how a refused plan shows: steps, ramp summary and path list must then
        // all be empty, not just some of them.
        if (n == 0) {
            EXPECT_TRUE(plan.steps.dwell.empty());
            EXPECT_TRUE(plan.rampSummary.empty());
            EXPECT_EQ(paths.head, nullptr);
        } else {
            EXPECT_EQ(plan.steps.dwell.size(), n);
            EXPECT_NE(paths.head, nullptr);
        }
        // Records left from a pass that succeeded would break the null head check of a later pass
        // that fails.
        paths.Free();
    });
    // A lower bound only: it catches a run that hardly refused anything, without fixing the exact
    // number of allocations.
    EXPECT_GT(tried, 10);
}

TEST_F(AllocationFailure, SplitterAnalysisFailsInOrder) {
    std::vector<PlanPoint> points;
    // A zigzag: (0, 0), (40000, 400), (0, 800) and so on, with x crossing the full width at every
    // point.
    for (int k = 0; k < 40; ++k) points.push_back({(k % 2) ? 40000 : 0, k * 400});
    VectorPathSplitter splitter;
    splitter.minimumLength = 6000;
    splitter.baseSplitLength = 20000;  // a path to cut: the analysis walks it
    const long tried = RefuseEachAllocation([&] {
        const bool cut = splitter.Analyse(0, 0, points.data(), int32_t(points.size()));
        if (!cut) {
            EXPECT_TRUE(splitter.IsDone());
        }
    });
    EXPECT_GT(tried, 3);
}

TEST_F(AllocationFailure, RasterAndZPlansFailInOrder) {
    PlanContext context = Context();
    const PlanPoint line[] = {{16 * 300, 160}, {16 * 900, 160}};
    RasterLineRequest request;
    request.points = line;
    request.pointCount = 2;
    request.velocity = 40;
    request.storePath = true;
    PathRecordList paths;
    long tried = RefuseEachAllocation([&] {
        RasterLinePlan plan;
        const uint32_t n = RasterLinePlanner(context, request, plan, &paths);
        // These two checks need no branch: with n = 0 they demand no dwells and a null head,
        // otherwise n dwells and a stored path.
        EXPECT_EQ(plan.steps.dwell.size(), n);
        EXPECT_EQ(paths.head != nullptr, n > 0);
        paths.Free();
    });
    EXPECT_GT(tried, 5);
    tried = RefuseEachAllocation([&] {
        ZMovePlan plan;
        const uint32_t n = plan_z_move(context, 3000, 0, plan, 300);
        EXPECT_EQ(plan.dwells.size(), n);
    });
    EXPECT_GT(tried, 1);
}

TEST_F(AllocationFailure, PaginationKeepsThePagesFoundSoFar) {
    const std::string file = test::WriteTestFile(
        "allocation-pages.job", test::WriteSampleJob({test::MakeSamplePage(0), test::MakeSamplePage(1),
                                                      test::MakeSamplePage(2), test::MakeSamplePage(3)}));
    PJP reader(file, nullptr, 0);
    std::vector<JobPageStart> all;
    ASSERT_TRUE(reader.PaginateMetaFile(all));
    // Four pages give three starts, because the first page, at offset 0, is not listed.
    ASSERT_EQ(all.size(), 3u);
    const long tried = RefuseEachAllocation([&] {
        std::vector<JobPageStart> pages;
        if (reader.PaginateMetaFile(pages)) {
            // A pass may succeed with fewer pages, but those it has must be the first ones of the
            // full list. The size check also keeps the index into that list in range.
            ASSERT_LE(pages.size(), all.size());
            for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].offset, all[i].offset);
        } else {
            EXPECT_TRUE(pages.empty());
        }
        // The overload without arguments returns an object the caller owns; deleting a null result
        // does nothing.
        delete reader.PaginateMetaFile();
    });
    EXPECT_GT(tried, 2);
}

TEST_F(AllocationFailure, RasterLinesFailInOrder) {
    Apply("STEPDPI(1)");
    UsePen(0, 800, 600, 500);
    std::vector<uint8_t> pixels(400);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 5 ? 200 : 0);
    const std::vector<uint8_t> record = test::ScanRecordBytes(16 * 500, 320, 'E', pixels, true);
    // Made outside the passes, with room for the 400 pixel bytes on top of the record, so the copy
    // below allocates nothing.
    std::vector<uint8_t> buffer(record.size() + pixels.size());
    const long tried = RefuseEachAllocation([&] {
        // The reader gets a writable buffer, so each pass starts from a new copy of the record.
        std::copy(record.begin(), record.end(), buffer.begin());
        ScanLine line;
        if (!job_.GetScanLine(buffer.data(), uint32_t(buffer.size()), line)) return;
        const uint32_t n = job_.PrepareRasterLine(line, 0, 0, 16 * 20000);
        EXPECT_EQ(job_.NumMoves(), n);
        EXPECT_EQ(job_.Steps().pulses.size(), n);
        EXPECT_EQ(job_.Steps().dwell.size(), n);
        job_.FreePathList();
        // Puts the head back to the origin so that the next pass plans the same move to the line.
        job_.SetHead(0, 0);
    });
    EXPECT_GT(tried, 5);
}

TEST_F(AllocationFailure, VectorPathsFailInOrder) {
    UsePen(0, 600, 500, 400);
    std::vector<PolylinePoint> path;
    for (const PlanPoint& p : Arc(30)) path.push_back({p.x, p.y});
    const long tried = RefuseEachAllocation([&] {
        const bool buffered = job_.BufferVectorData(path.data(), uint32_t(path.size()), true);
        if (buffered) {
            // Also guards the dereference of the head chunk below.
            ASSERT_EQ(job_.Chunks().Count(), 1u);
            const VectorChunk& chunk = *job_.HeadChunk();
            EXPECT_EQ(chunk.dwell.size(), size_t(chunk.count));
            EXPECT_EQ(chunk.pulses.size(), size_t(chunk.count));
            // Powers have one entry more than steps: a chunk of 100 steps carries 100 dwells, 100
            // pulses and 101 powers.
            EXPECT_EQ(chunk.xPower.size(), size_t(chunk.count) + 1);
        } else {
            EXPECT_TRUE(job_.Chunks().Empty());
        }
        // Holds for both outcomes: a refused path leaves no further piece waiting, and a buffered
        // one fits in its single chunk.
        EXPECT_TRUE(job_.SplitterDone());
        job_.FreeVectorState(true);
        job_.FreePathList();
        job_.SetHead(0, 0);
    });
    EXPECT_GT(tried, 10);
}

}  // namespace
}  // namespace klv
