#include <gtest/gtest.h>

#include <vector>

#include "Control/jobs/processor/PJP.h"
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
    // Lines printed downwards (to the south): end Y grows.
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
    job.SetPrintDir('D');
    Append(job, kPathRecordLine, 40, {{0, 40, 0}}, 1);
    Append(job, kPathRecordLine, 30, {{0, 30, 0}}, 2);
    Append(job, kPathRecordLine, 20, {{0, 20, 0}}, 3);
    job.DropDonePaths(10, 0, 30, true);
    ASSERT_EQ(Count(job), 1u);
    EXPECT_EQ(job.SavedRecordOffset(), 3);
}

}  // namespace
}  // namespace klv
