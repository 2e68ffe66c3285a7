#pragma once
// Executes a mapped job page record by record the way the job runner does:
// pen changes applied with their power levels, every SCAN line decoded and
// planned, every polyline planned (a long one's first piece on the worker)
// and its chunks walked. Each line and path must execute; the head must end
// where it ends.
#include <gtest/gtest.h>

#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv::test {

constexpr uint32_t kRecordBuffer = 2000000;  // the machine session's transfer buffer

struct Executed {
    int lines = 0;
    int paths = 0;
    int pieces = 0;
};

class RecordRunner {
public:
    explicit RecordRunner(int32_t fieldWidth) : fieldWidth_(fieldWidth) {}

    Executed Run(PJP& job) {
        Executed done;
        std::vector<uint8_t> buffer(kRecordBuffer);
        job.SetHead(0, 0);
        for (;;) {
            uint32_t length = 0;
            const int kind = job.ReadNextToken(buffer.data(), kRecordBuffer, &length);
            if (kind == TokenEndOfData) break;
            EXPECT_GE(kind, 0) << "a record that cannot be read";
            if (kind < 0) break;
            job.SetLastRecordKind(kind);
            if (kind == TokenPenColor) {
                const char* text = reinterpret_cast<const char*>(buffer.data()) + 12;
                job.ApplyKeyword(job.FindKeyword(text, length - 12), text, length - 12);
                job.BuildPowerLevels();
            } else if (kind == TokenScan) {
                RunLine(job, buffer);
                ++done.lines;
            } else if (kind == TokenVector) {
                done.pieces += RunPath(job, buffer.data(), length);
                ++done.paths;
            }
        }
        return done;
    }

private:
    void RunLine(PJP& job, std::vector<uint8_t>& buffer) {
        ScanLine line;
        ASSERT_TRUE(job.GetScanLine(buffer.data(), kRecordBuffer, line));
        job.OffsetLine(line);
        const int64_t start = job.HeadX16() / 16;
        const uint32_t n = job.PrepareRasterLine(line, 0, 0, fieldWidth_);
        ASSERT_GT(n, 0u);
        const StepArrays& s = job.Steps();
        ASSERT_EQ(s.pulses.size(), n);
        ASSERT_EQ(s.motorPower.size(), 2 * size_t(n));
        int64_t x = start;
        size_t burning = 0;
        for (uint32_t i = 0; i < n; ++i) {
            x += s.moveX[i];
            ASSERT_GE(s.pulses[i], 0);
            ASSERT_LE(uint32_t(s.pulses[i]), s.dwell[i]) << "step " << i;
            burning += s.pulses[i] > 0;
        }
        EXPECT_EQ(x * 16, job.HeadX16());
        EXPECT_GT(burning, 0u);
        job.FreeStepArrays();
    }

    // Returns the number of pieces the path was planned in.
    int RunPath(PJP& job, const uint8_t* record, uint32_t length) {
        uint32_t count = 0;
        EXPECT_TRUE(PolylinePointCount(record, length, count));
        std::vector<PolylinePoint> points(count);
        for (uint32_t i = 0; i < count; ++i) points[i] = PolylinePointAt(record, i);
        job.OffsetPoints(points.data(), count);
        // Steps at 8 per mil, or one per mil on the rotary fixture.
        const int32_t unitsPerStep = job.Settings().fixtureType == 1 ? 16 : 2;
        int64_t x = job.HeadX16() / unitsPerStep, y = job.HeadY16() / unitsPerStep;
        int pieces = 0;
        do {
            EXPECT_TRUE(job.BufferVectorData(points.data(), count, false));
            job.WaitWorker();
            EXPECT_FALSE(job.WorkerFailed());
            while (job.VectorBuffered() && job.HeadChunk() != nullptr) {
                const VectorChunk& chunk = *job.HeadChunk();
                for (int32_t i = 0; i < chunk.count; ++i) {
                    x += chunk.moveX[i];
                    y += chunk.moveY[i];
                    EXPECT_LE(uint32_t(chunk.pulses[i]), chunk.dwell[i]);
                }
                ++pieces;
                job.SetChunkAdvance();
                if (!job.NextChunk()) break;
            }
        } while (!job.SplitterDone() && pieces < 50);
        EXPECT_EQ(x, points[count - 1].x / unitsPerStep);
        EXPECT_EQ(y, points[count - 1].y / unitsPerStep);
        EXPECT_GE(pieces, 1);
        return pieces;
    }

    int32_t fieldWidth_;
};

}  // namespace klv::test
