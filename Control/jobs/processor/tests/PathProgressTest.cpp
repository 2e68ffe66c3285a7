#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/ExecutionFixture.h"
#include "Control/motion/MotionParameters.h"

namespace klv {
namespace {

struct Vertex {
    int32_t x, y, steps;
};

// Appends a record of `kind` ending at line `endY` with the given vertices.
PathRecord* Append(PJP& job, int16_t kind, int32_t endY, const std::vector<Vertex>& vertices,
                   int32_t callerValue = 0) {
    auto* record = new PathRecord;
    record->kind = kind;
    record->endY = endY;
    record->callerValue = callerValue;
    PathRecordVertex** link = &record->vertices;
    for (const Vertex& v : vertices) {
        *link = new PathRecordVertex{v.x, v.y, v.steps, nullptr};
        link = &(*link)->next;
        ++record->vertexCount;
    }
    job.Paths().Append(record);
    return record;
}

size_t Count(PJP& job) {
    size_t n = 0;
    for (PathRecord* r = job.Paths().head; r != nullptr; r = r->next) ++n;
    return n;
}

TEST(PathProgress, PositionWalksTheVerticesPassed) {
    PJP job("job", nullptr, 0);
    const int32_t stepsPerMil = motion_parameters().StepsPerMil;
    // A vector path: start, then 100 steps to the second vertex and 50 more to the third.
    Append(job, kPathRecordPolyline, 0, {{0, 0, 0}, {800, 0, 100}, {800, 400, 50}});
    Append(job, kPathRecordPolyline, 0, {{1600, 0, 0}, {1600, 800, 80}});
    struct Step {
        uint32_t executed;
        double x, y;
    };
    const Step steps[] = {
        {0, 0, 0},                                         // nothing executed: nothing to show
        {60, 800.0 / stepsPerMil, 0},                      // on the way to the second vertex
        {60, 0, 0},                                        // no news
        {120, 800.0 / stepsPerMil, 400.0 / stepsPerMil},   // past the second
        {200, 0, 0},                                       // past the end: the record is used up
        {220, 1600.0 / stepsPerMil, 800.0 / stepsPerMil},  // into the next record (the count runs on)
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.executed);
        const PathPoint at = job.PathPosition(s.executed);
        EXPECT_DOUBLE_EQ(at.x, s.x);
        EXPECT_DOUBLE_EQ(at.y, s.y);
    }
    EXPECT_EQ(Count(job), 1u);
    EXPECT_EQ(job.PathMoveCount(), 220u);
}

TEST(PathProgress, RasterRecordsDropAsTheHeadPassesThem) {
    PJP job("job", nullptr, 0);
    // Lines printed from the top down (PRINTDIR "D"): end Y grows.
    job.SetPrintDir('D');
    Append(job, kPathRecordLine, 10, {{0, 10, 0}, {500, 10, 40}}, 1000);
    Append(job, kPathRecordLine, 20, {{0, 20, 0}, {500, 20, 40}}, 2000);
    Append(job, kPathRecordLine, 30, {{0, 30, 0}, {500, 30, 40}}, 3000);
    Append(job, kPathRecordLine, 40, {{0, 40, 0}, {500, 40, 40}}, 4000);
    job.SetPenUpIndex(5);
    job.DropDonePaths(3, 0, 10, false);  // progress below the pen-up index: nothing
    EXPECT_EQ(Count(job), 4u);
    job.DropDonePaths(50, 0, 20, false);  // the head is not on the first record's line yet
    EXPECT_EQ(Count(job), 4u);
    job.DropDonePaths(50, 0, 10, false);
    EXPECT_EQ(Count(job), 3u);
    // The engraver halted on line 30: lines 20 and 30 are done; a resume starts at 40.
    job.DropDonePaths(60, 0, 30, true);
    ASSERT_EQ(Count(job), 1u);
    EXPECT_EQ(job.SavedRecordOffset(), 4000);
    EXPECT_EQ(job.Paths().tail, job.Paths().head);
    job.DropDonePaths(60, 0, 40, false);  // the last record stays during a run
    EXPECT_EQ(Count(job), 1u);
}

TEST(PathProgress, UpwardJobsDropTheLinesSouthOfTheHead) {
    PJP job("job", nullptr, 0);
    job.SetPrintDir('U');  // bottom up
    Append(job, kPathRecordLine, 40, {{0, 40, 0}}, 1);
    Append(job, kPathRecordLine, 30, {{0, 30, 0}}, 2);
    Append(job, kPathRecordLine, 20, {{0, 20, 0}}, 3);
    job.DropDonePaths(10, 0, 30, true);
    ASSERT_EQ(Count(job), 1u);
    EXPECT_EQ(job.SavedRecordOffset(), 3);
}

// The records that planned lines and paths leave, walked as the engraver reports progress.

class PlannedPaths : public test::ExecutionFixture {
protected:
    void SetUp() override {
        ExecutionFixture::SetUp();
        Apply("STEPDPI(1)");
        pens_[3].Laser = 9;
        UsePen(3, 1000, 500, 500);
    }
    // A raster line of 20 pixels on y (mils).
    void PlanLine(int32_t yMils) {
        std::vector<uint8_t> pixels(20, 255);
        ScanLine line;
        line.x = 16 * 1000;
        line.y = 16 * yMils;
        line.direction = 'E';
        line.pixelCount = 20;
        line.codedLength = 20;
        line.data = pixels.data();
        ASSERT_GT(job_.PrepareRasterLine(line, 0, 0, 16 * 20000), 0u);
    }
    std::vector<int32_t> EndsY() const {
        std::vector<int32_t> ends;
        for (const PathRecord* r = job_.Paths().head; r != nullptr; r = r->next) ends.push_back(r->endY);
        return ends;
    }
};

TEST_F(PlannedPaths, CurrentPenIsThePenOfThePathBeingExecuted) {
    job_.SetDefaultPen(-1);
    EXPECT_EQ(job_.CurrentPen(), -1);
    EXPECT_EQ(job_.CurrentPenSettings().Speed, pens_[0].Speed);
    PlanLine(10);
    EXPECT_EQ(job_.CurrentPen(), 3);
    EXPECT_EQ(job_.CurrentPenSettings().Laser, 9);
    job_.FreePathList();
    job_.SetDefaultPen(5);
    EXPECT_EQ(job_.CurrentPen(), 5);
}

TEST_F(PlannedPaths, DoneLinesAreDroppedButTheLastStays) {
    // Executed steps beyond the last plan's travel: its line is under way.
    const uint32_t kProgress = 100000;
    Apply("PRINTDIR(U)");
    for (int32_t y : {30, 20, 10}) PlanLine(y);
    ASSERT_EQ(EndsY(), (std::vector<int32_t>{30, 20, 10}));
    // A report while the line at 30 runs: nothing done before it.
    job_.DropDonePaths(kProgress, 0, 25, false);
    EXPECT_EQ(EndsY(), (std::vector<int32_t>{30, 20, 10}));
    job_.DropDonePaths(job_.PenUpIndex() - 1, 0, 30, false);
    EXPECT_EQ(EndsY(), (std::vector<int32_t>{30, 20, 10})) << "still travelling";
    job_.DropDonePaths(kProgress, 0, 30, false);
    EXPECT_EQ(EndsY(), (std::vector<int32_t>{20, 10}));
    // The halt answer with the head on 20: 20 is done, 10 is where to resume.
    job_.SetSavedRecordOffset(-1);
    job_.DropDonePaths(kProgress, 0, 20, true);
    EXPECT_EQ(EndsY(), (std::vector<int32_t>{10}));
    EXPECT_EQ(job_.SavedRecordOffset(), job_.Paths().head->callerValue);
    // The record being executed is never dropped.
    job_.DropDonePaths(kProgress, 0, 10, true);
    job_.DropDonePaths(kProgress, 0, 10, false);
    EXPECT_EQ(EndsY(), (std::vector<int32_t>{10}));
}

TEST_F(PlannedPaths, PositionsFollowTheVerticesOfAPath) {
    const PolylinePoint path[] = {{0, 0}, {16 * 100, 0}, {16 * 100, 16 * 50}};
    ASSERT_TRUE(job_.BufferVectorData(path, 3, true));
    const PathRecord* record = job_.Paths().head;
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->kind, kPathRecordPolyline);
    // Vertices: the start, then the two corners 800 and 400 steps on.
    const auto at = [&](uint32_t executed) {
        const PathPoint p = job_.PathPosition(executed);
        return std::make_pair(p.x, p.y);
    };
    EXPECT_EQ(at(0), std::make_pair(0.0, 0.0));
    EXPECT_EQ(at(1), std::make_pair(100.0, 0.0));
    EXPECT_EQ(at(500), std::make_pair(100.0, 0.0));
    EXPECT_EQ(at(900), std::make_pair(100.0, 50.0));
    // Past the last vertex: the record is used up and leaves the list.
    EXPECT_EQ(at(5000), std::make_pair(0.0, 0.0));
    EXPECT_EQ(job_.Paths().head, nullptr);
}

TEST_F(PlannedPaths, APausedPathResumesFromWhereTheHeadStopped) {
    const PolylinePoint path[] = {{0, 0}, {16 * 100, 0}, {16 * 100, 16 * 50}, {16 * 40, 16 * 50}};
    ASSERT_TRUE(job_.BufferVectorData(path, 4, true));
    job_.FreeVectorState(true);
    // The engraver stopped 300 steps into the first edge: the walk is on the
    // edge's end vertex.
    const PathPoint walked = job_.PathPosition(300);
    EXPECT_EQ(std::make_pair(walked.x, walked.y), std::make_pair(100.0, 0.0));
    const PolylinePoint stopped{16 * 300 / 8, 0};
    job_.SetHead(stopped.x, stopped.y);
    ASSERT_TRUE(job_.ResumePath(true, stopped.x, stopped.y));
    ASSERT_EQ(job_.Chunks().Count(), 1u);
    const VectorChunk& chunk = *job_.HeadChunk();
    int64_t x = stopped.x / 2, y = stopped.y / 2;
    for (int32_t i = 0; i < chunk.count; ++i) {
        x += chunk.moveX[i];
        y += chunk.moveY[i];
    }
    EXPECT_EQ(x, path[3].x / 2);
    EXPECT_EQ(y, path[3].y / 2);
    // The rest of the path is drawn: no pen-up travel, and the resumed plan's
    // record replaces the paused one.
    EXPECT_EQ(job_.PenUpIndex(), 0u);
    ASSERT_NE(job_.Paths().head, nullptr);
    EXPECT_EQ(job_.Paths().head, job_.Paths().tail);
    EXPECT_EQ(job_.Paths().head->vertexCount, 5u);  // the head, where it stopped, three vertices left
}

}  // namespace
}  // namespace klv
