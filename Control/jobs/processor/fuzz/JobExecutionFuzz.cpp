// Fuzz target of job execution: any bytes as a job file, whose SCAN records
// are decoded, shaped and planned and whose polylines are planned into
// chunks, the way the job runner executes them. Geometry is kept to a small
// field so that every input plans quickly; the bytes themselves are not
// cleaned up. The same bytes also go through the "Boost.txt" reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "common/jobstream/JobStreamReader.h"

namespace {

constexpr int32_t kField = 16 * 3000;  // 3 inches, 1/16 mil
constexpr uint32_t kRecordBuffer = 1 << 16;
constexpr uint32_t kLongestLine = 3000;  // pixels
constexpr uint32_t kMostPoints = 64;
constexpr int64_t kLongestPath = 60000;  // steps
constexpr int kMostPlans = 24;           // per input
// Steps all the paths of one input may plan: one longest path. Each path
// planned costs in proportion to its steps, and 24 longest paths made one
// input cost as much as hundreds of others.
constexpr int64_t kPathStepsPerInput = kLongestPath;

const std::string& FuzzFile() {
    static const std::string name = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr ? folder : "/tmp") + "/job_execution_fuzz." +
               std::to_string(getpid()) + ".job";
    }();
    return name;
}

struct Planning {
    klv::MotionParameters params;
    klv::RampTable ramps;
    Planning() {
        klv::set_planner_traces(false);
        klv::build_all_ramps(ramps, params);
    }
};

bool InField(int64_t v) { return v >= 0 && v <= kField; }

void RunLine(klv::PJP& job, std::vector<uint8_t>& buffer) {
    klv::ScanLine line;
    if (!job.GetScanLine(buffer.data(), kRecordBuffer, line)) return;
    if (line.pixelCount > kLongestLine || !InField(line.x) || !InField(line.y)) return;
    job.PrepareRasterLine(line, static_cast<int8_t>(line.pixelCount), 0, kField);
    if (job.NumMoves() > 0) job.ClearBeam2Pulses();
    job.FreeStepArrays();
}

void RunPath(klv::PJP& job, const uint8_t* record, uint32_t length, int64_t& stepsLeft) {
    uint32_t count = 0;
    if (!klv::PolylinePointCount(record, length, count) || count == 0 || count > kMostPoints) return;
    std::vector<klv::PolylinePoint> points(count);
    int64_t steps = 0;
    klv::PolylinePoint at{job.HeadX16(), job.HeadY16()};
    for (uint32_t i = 0; i < count; ++i) {
        points[i] = klv::PolylinePointAt(record, i);
        if (!InField(points[i].x) || !InField(points[i].y)) return;
        steps += (std::llabs(int64_t{points[i].x} - at.x) + std::llabs(int64_t{points[i].y} - at.y)) / 2;
        at = points[i];
    }
    if (steps > kLongestPath || steps > stepsLeft) return;
    stepsLeft -= steps;
    for (int piece = 0; piece < 8; ++piece) {
        job.BufferVectorData(points.data(), count, true);
        while (job.VectorBuffered() && job.HeadChunk() != nullptr) {
            job.SetChunkAdvance();
            if (!job.NextChunk()) break;
        }
        if (job.SplitterDone()) break;
    }
    job.FreeVectorState(true);
}

void Execute(klv::PJP& job) {
    // The runner's record buffer, made once rather than zeroed for every input.
    static std::vector<uint8_t> buffer(kRecordBuffer);
    int64_t stepsLeft = kPathStepsPerInput;
    uint32_t length = 0;
    int plans = 0;
    job.SetHead(0, 0);
    while (plans < kMostPlans) {
        const int kind = job.ReadNextToken(buffer.data(), kRecordBuffer, &length);
        if (kind == klv::TokenPenColor) {
            const char* text = reinterpret_cast<const char*>(buffer.data()) + 12;
            const int index = job.FindKeyword(text, length - 12);
            if (index >= 0) job.ApplyKeyword(index, text, length - 12);
            job.BuildPowerLevels();
        } else if (kind == klv::TokenScan) {
            RunLine(job, buffer);
            ++plans;
        } else if (kind == klv::TokenVector) {
            RunPath(job, buffer.data(), length, stepsLeft);
            ++plans;
        } else if (kind != klv::TokenOther) {
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Planning planning;
    klv::BoostSettings boost;
    klv::ParseBoostText(std::string_view(reinterpret_cast<const char*>(data), size), boost);

    FILE* file = std::fopen(FuzzFile().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    klv::PJP job(FuzzFile(), nullptr, 0);
    job.UsePlanContext(&planning.params, &planning.ramps);
    job.UseBoostFile(FuzzFile() + ".no-boost");
    if (job.MapJobFile(0, 0)) {
        if (job.ParseHeader()) Execute(job);
        job.UnmapJobFile();
    }
    return 0;
}
