/*
 * Walks one page's records from the mapped byte range to the end-of-data token and tallies what
 * they yield. One PJP object carries the state through the loop, so order matters: the plan
 * context goes in before the header is parsed, the header's step DPI decides whether scan lines
 * are planned, and keyword records are applied as they come. The first record that fails ends the
 * loop, and the counts gathered until then stay in the result.
 */
#include "harness/e2e/PageExecution.h"

#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv::e2e {
namespace {

constexpr uint32_t kRecordBuffer = 2000000;  // the machine session's transfer buffer
// At 1/16 mil a unit this is 384000 units for 24000 mil, or 24 inches.
constexpr int32_t kFieldWidth = 16 * 24000;  // 1/16 mil: wider than any sample page

bool PlannedStepsPerPixel(int32_t stepDpi) { return stepDpi == 1 || stepDpi == 2; }

}  // namespace

bool ExecutePage(const std::string& fileName, uint64_t offset, uint64_t length, PageExecution& result,
                 std::string& error) {
    result = PageExecution{};
    // The program-start motion parameters with their ramps, as the machine
    // session has them before it knows the engraver's model.
    MotionParameters params;
    RampTable ramps;
    set_planner_traces(false);
    if (!build_all_ramps(ramps, params)) {
        error = "the ramps cannot be built";
        return false;
    }
    PJP job(fileName, nullptr, 0);
    job.UsePlanContext(&params, &ramps);
    if (!job.MapJobFile(length, offset) || !job.ParseHeader()) {
        error = "the page at offset " + std::to_string(offset) + " does not map";
        return false;
    }
    result.stepsPerPixel = job.Settings().stepDpi;
    std::vector<uint8_t> buffer(kRecordBuffer);
    bool ok = true;
    for (;;) {
        uint32_t size = 0;
        const int kind = job.ReadNextToken(buffer.data(), kRecordBuffer, &size);
        if (kind == TokenEndOfData) break;
        if (kind < 0) {
            error = "a record at page offset " + std::to_string(job.CursorOffset()) + " cannot be read";
            ok = false;
            break;
        }
        if (kind == TokenPenColor) {
            // The keyword's text starts right after the record head, so the head's size comes off
            // the record's length.
            const char* text = reinterpret_cast<const char*>(buffer.data()) + sizeof(TokenRecordHead);
            job.ApplyKeyword(job.FindKeyword(text, size - sizeof(TokenRecordHead)), text,
                             size - sizeof(TokenRecordHead));
            job.BuildPowerLevels();
        } else if (kind == TokenScan) {
            ScanLine line;
            if (!job.GetScanLine(buffer.data(), kRecordBuffer, line)) {
                error = "the SCAN record at page offset " + std::to_string(job.LastRecordOffset()) +
                        " does not decode";
                ok = false;
                break;
            }
            ++result.linesDecoded;
            // The line stays counted as decoded. The value is fixed for the page, so linesPlanned
            // then ends at 0 without an error.
            if (!PlannedStepsPerPixel(result.stepsPerPixel)) continue;
            const uint32_t n = job.PrepareRasterLine(line, 0, 0, kFieldWidth);
            if (n == 0) {
                error = "the SCAN line at page offset " + std::to_string(job.LastRecordOffset()) +
                        " plans no steps";
                ok = false;
                break;
            }
            ++result.linesPlanned;
            result.steps += n;
            // Only the step count is kept, so the arrays are given back before the next line is
            // planned.
            job.FreeStepArrays();
        } else if (kind == TokenVector) {
            uint32_t count = 0;
            if (!PolylinePointCount(buffer.data(), size, count) || count == 0) continue;
            std::vector<PolylinePoint> points(count);
            for (uint32_t i = 0; i < count; ++i) points[i] = PolylinePointAt(buffer.data(), i);
            // One round may not cover the whole polyline: the same points are handed over again
            // until the splitter reports done, and each round's chunks are counted before the
            // next.
            do {
                if (!job.BufferVectorData(points.data(), count, false)) {
                    error = "the polyline at page offset " + std::to_string(job.LastRecordOffset()) +
                            " plans no steps";
                    ok = false;
                    // This leaves only the inner loop; the test of ok after it ends the record
                    // loop.
                    break;
                }
                job.WaitWorker();
                while (job.VectorBuffered() && job.HeadChunk() != nullptr) {
                    result.steps += static_cast<uint32_t>(job.HeadChunk()->count);
                    job.SetChunkAdvance();
                    if (!job.NextChunk()) break;
                }
            } while (ok && !job.SplitterDone());
            if (!ok) break;
            ++result.paths;
        }
    }
    // Failures inside the record loop break rather than return, so they reach this release too.
    job.FreeVectorState(true);
    job.UnmapJobFile();
    return ok;
}

}  // namespace klv::e2e
