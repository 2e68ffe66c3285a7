// Job execution speed: SCAN lines decoded, shaped and planned with their
// pulses, and vector paths planned with pulses and power bytes. References in
// the same run: memcpy of the line's bytes for the decoder, and the engraver's
// real-time rate (100,000 steps per second; a raster line at full speed is
// 70 in/s at 1000 dpi, 70,000 pixels per second) for the rest. And a whole
// job's estimate against the engraver's own time for the same job.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"

namespace klv {
namespace {

// Length of the full raster line and of Artwork(). The byte and pixel rates multiply iterations by
// it, and kEstimateLinePixels must not exceed it, because EstimatePage reads its pixels from the
// same vector.
constexpr uint32_t kPixels = 24000;          // a 24-inch line at 1000 dpi
constexpr uint32_t kRecordBuffer = 2000000;  // the machine session's transfer buffer

// PJP is given pointers to both members, so a Planning must outlive the jobs that use it. The
// benchmarks declare it before the job, which makes it the later one destroyed. Building the ramps
// happens in the constructor, outside the timed loops.
struct Planning {
    MotionParameters params;
    RampTable ramps;
    Planning() {
        set_planner_traces(false);
        build_all_ramps(ramps, params);
    }
};

// Artwork-like pixels: stretches of burn and dark with a little grey.
std::vector<uint8_t> Artwork() {
    std::vector<uint8_t> pixels(kPixels);
    // The pattern repeats every 450 pixels: 150 zeros, then 300 pixels of 160 to 163 that change
    // value every 40 pixels. At i = 200, 200 / 150 is 1, so the pixel is not zero, and (200 / 40)
    // % 4 = 1 gives 161.
    for (uint32_t i = 0; i < kPixels; ++i) pixels[i] = ((i / 150) % 3 == 0) ? 0 : uint8_t(160 + (i / 40) % 4);
    return pixels;
}

std::vector<uint8_t> ScanRecord(bool coded) {
    const std::vector<uint8_t> pixels = Artwork();
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    std::vector<uint8_t> code(RunLengthBound(pixels.size()));
    // Positions are in sixteenths of a mil, so 16 * 500 is half an inch. The null pointer stands
    // for an uncoded record; otherwise the scratch buffer, sized by RunLengthBound for the whole
    // line, receives the coded bytes.
    WriteScanRecord(sink, {16 * 500, 160, 'E'}, pixels.data(), kPixels, coded ? code.data() : nullptr);
    return bytes;
}

// Lays a keyword out as text, a terminating zero, then the payload bytes. For "PENS(8)" the text
// is 7 characters and the payload starts at offset 8. FindKeyword gets the text length alone,
// while ApplyKeyword gets the size of the whole record.
void ApplyText(PJP& job, const std::string& text, const void* payload = nullptr, size_t length = 0) {
    std::vector<char> record(text.begin(), text.end());
    record.push_back('\0');
    if (payload != nullptr)
        record.insert(record.end(), static_cast<const char*>(payload),
                      static_cast<const char*>(payload) + length);
    job.ApplyKeyword(job.FindKeyword(record.data(), text.size()), record.data(), record.size());
}

void SetUpJob(PJP& job, Planning& planning, bool enhanced) {
    job.UsePlanContext(&planning.params, &planning.ramps);
    // ReadBoostFile returns false when the file cannot be opened and leaves the boost settings as
    // they were, so a Boost.txt on the machine does not alter the figures.
    job.UseBoostFile("no-such-folder/Boost.txt");
    PenSettings pens[PJP::kPenCount] = {};
    // The pens are all alike, so the choice of pen does not change the load.
    for (PenSettings& pen : pens) {
        pen.Speed = 1000;
        pen.Power = 600;
        pen.Rate = 500;
    }
    ApplyText(job, "PENS(8)", pens, sizeof pens);
    uint32_t table[256];
    // Scales 0..255 to 0..1000, rounding to nearest by adding about half the divisor: for i = 1,
    // 1127 / 255 gives 4, where plain truncation of 1000 / 255 would give 3.
    for (uint32_t i = 0; i < 256; ++i) table[i] = (i * 1000 + 127) / 255;
    ApplyText(job, "POWERTABLE()", table, sizeof table);
    ApplyText(job, "STEPDPI(1)");
    ApplyText(job, enhanced ? "RASTERENHANCED(1)" : "RASTERENHANCED(0)");
    ApplyText(job, "ENHANCECONTRAST(300)");
    ApplyText(job, "ENHANCEDEFINITION(450)");
    ApplyText(job, "ENHANCEDENSITY(700)");
    // The pen is chosen after the pens and the power table are in place, and the power levels are
    // built last. EstimateJob likewise builds them again after a pen change.
    job.ChangePen(0);
    job.BuildPowerLevels();
}

void BM_DecodeScanLine(benchmark::State& state) {
    const std::vector<uint8_t> record = ScanRecord(true);
    std::vector<uint8_t> buffer(kRecordBuffer);
    PJP job("bench", nullptr, 0);
    for (auto _ : state) {
        // Each pass decodes a fresh copy of the record. This copy is inside the timed loop, so it
        // is part of the decoder's figure.
        std::memcpy(buffer.data(), record.data(), record.size());
        ScanLine line;
        if (!job.GetScanLine(buffer.data(), kRecordBuffer, line)) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(line.data);
    }
    // Counts decoded pixels rather than coded bytes, which makes the rate directly comparable with
    // BM_MemcpyScanLine.
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}

// The reference: copying the decoded line's bytes once.
void BM_MemcpyScanLine(benchmark::State& state) {
    const std::vector<uint8_t> pixels = Artwork();
    std::vector<uint8_t> buffer(kRecordBuffer);
    for (auto _ : state) {
        std::memcpy(buffer.data(), pixels.data(), kPixels);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}

void BM_ShapeScanLine(benchmark::State& state) {
    Planning planning;
    PJP job("bench", nullptr, 0);
    SetUpJob(job, planning, true);
    const std::vector<uint8_t> pixels = Artwork();
    std::vector<uint8_t> work(kPixels);
    for (auto _ : state) {
        // Restores the pixels so that no pass shapes the result of an earlier one. The copy is
        // timed along with the shaping.
        std::memcpy(work.data(), pixels.data(), kPixels);
        ScanLine line;
        line.direction = 'E';
        line.pixelCount = kPixels;
        line.data = work.data();
        job.ShapeRasterLine(&line);
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["pixels"] =
        benchmark::Counter(double(state.iterations()) * kPixels, benchmark::Counter::kIsRate);
}

void BM_ExecuteScanLine(benchmark::State& state) {
    Planning planning;
    PJP job("bench", nullptr, 0);
    SetUpJob(job, planning, state.range(0) != 0);
    const std::vector<uint8_t> record = ScanRecord(true);
    std::vector<uint8_t> buffer(kRecordBuffer);
    int64_t steps = 0;
    int32_t row = 0;
    for (auto _ : state) {
        std::memcpy(buffer.data(), record.data(), record.size());
        ScanLine line;
        job.GetScanLine(buffer.data(), kRecordBuffer, line);
        // Replaces the decoded y, moving each pass one mil further down: 16, 32, 48 and so on.
        line.y = 16 * ++row;
        // The 30-inch field leaves room for the line, which starts at half an inch and is 24
        // inches long. A result of 0 steps is treated as a failure, so an unplanned line cannot
        // pass for a fast one.
        const uint32_t n = job.PrepareRasterLine(line, 0, 0, 16 * 30000);
        if (n == 0) {
            state.SkipWithError("line not planned");
            break;
        }
        steps += n;
        job.FreePathList();
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void BM_ExecuteVectorPath(benchmark::State& state) {
    Planning planning;
    PJP job("bench", nullptr, 0);
    SetUpJob(job, planning, false);
    std::vector<PolylinePoint> spiral;
    for (int k = 0; k < 3000; ++k) {
        const double a = k * 0.01;
        // The radius grows from 16000 (one inch) by 5% of that per radian. The last point, at a =
        // 29.99, has a radius of about 39992, so around the centre at 96000 the coordinates stay
        // positive through nearly five turns.
        const double r = 16000 * (1.0 + 0.05 * a);
        spiral.push_back({int32_t(96000 + r * std::cos(a)), int32_t(96000 + r * std::sin(a))});
    }
    int64_t steps = 0;
    for (auto _ : state) {
        // Puts the head back on the first point, so every pass plans the same path from the same
        // place.
        job.SetHead(spiral.front().x, spiral.front().y);
        if (!job.BufferVectorData(spiral.data(), uint32_t(spiral.size()), true)) {
            state.SkipWithError("path not planned");
            break;
        }
        // The step count is read before the two calls below release the path.
        steps += job.NumMoves();
        job.FreeVectorState(true);
        job.FreePathList();
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

// The estimate's page: letter-like outlines (small loops of chords about a
// hundredth of an inch long) in one pen, then artwork raster lines in
// another, written with the job stream codec.
constexpr int kOutlines = 400;
constexpr int kOutlineChords = 40;
// With 40 chords to a circle, a chord is about 2 * pi * 80 / 40 = 12.6 mils long.
constexpr double kOutlineRadiusMils = 80;
constexpr int kEstimateLines = 150;
constexpr uint32_t kEstimateLinePixels = 8000;  // 8 inches at 1000 dpi
constexpr int32_t kFieldWidth = 16 * 24000;     // 24 inches, 1/16 mil
constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kTwoPi = 6.283185307179586;
constexpr char kEstimateJobFile[] = "estimate-benchmark.job";

bool Token(JobStreamSink& sink, const std::string& text, const void* payload = nullptr, size_t length = 0) {
    return WriteTokenRecord(sink, text, payload, length);
}

// Builds the whole job in memory. The settings come before the geometry, and each PENCOLOR
// precedes the records meant for that pen. Pens and power table hold the same values as in
// SetUpJob, but here they reach the job through the file.
std::vector<uint8_t> EstimatePage() {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    Token(sink, "COMMENT(JOBHEADER)");
    PenSettings pens[PJP::kPenCount] = {};
    for (PenSettings& pen : pens) {
        pen.Speed = 1000;
        pen.Power = 600;
        pen.Rate = 500;
    }
    Token(sink, "PENS(8)", pens, sizeof pens);
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = (i * 1000 + 127) / 255;
    Token(sink, "POWERTABLE()", table, sizeof table);
    Token(sink, "STEPDPI(1)");
    Token(sink, "RASTERENHANCED(0)");
    Token(sink, "PENCOLOR(1)");
    for (int k = 0; k < kOutlines; ++k) {
        // Twenty outlines to a row, a quarter of an inch apart.
        const double cx = 500 + 250 * (k % 20), cy = 500 + 250 * (k / 20);
        std::vector<PolylinePoint> outline;
        // The bound is inclusive: 41 points make 40 chords, and the last point comes back to the
        // angle of the first, closing the loop.
        for (int c = 0; c <= kOutlineChords; ++c) {
            const double a = kTwoPi * c / kOutlineChords;
            outline.push_back({static_cast<int32_t>(16 * (cx + kOutlineRadiusMils * std::cos(a))),
                               static_cast<int32_t>(16 * (cy + kOutlineRadiusMils * std::sin(a)))});
        }
        WritePolylineRecord(sink, outline.data(), static_cast<uint32_t>(outline.size()));
    }
    Token(sink, "PENCOLOR(2)");
    const std::vector<uint8_t> pixels = Artwork();
    std::vector<uint8_t> code(RunLengthBound(kEstimateLinePixels));
    // The lines start at y = 6000 mils, clear of the outlines, whose lowest edge is 500 + 250 * 19
    // + 80 = 5330. One code buffer, sized for a single line, serves every row.
    for (int row = 0; row < kEstimateLines; ++row)
        WriteScanRecord(sink, PlaceScanLine(16 * 1000, 16 * (6000 + row), row % 2 == 0, true, 24000),
                        pixels.data(), kEstimateLinePixels, code.data());
    WriteEndRecord(sink);
    return bytes;
}

// Every record planned as the estimate plans it (nothing sent); the steps
// and the engraver's time (the sum of the planned dwells, ns) are added up.
bool EstimateJob(Planning& planning, int64_t& steps, double& engraverNs) {
    PJP job(kEstimateJobFile, nullptr, 0);
    job.UsePlanContext(&planning.params, &planning.ramps);
    job.UseBoostFile("no-such-folder/Boost.txt");
    // The file must be mapped before its header can be parsed; the short circuit keeps that order.
    if (!job.MapJobFile(0, 0) || !job.ParseHeader()) return false;
    std::vector<uint8_t> buffer(kRecordBuffer);
    std::vector<PolylinePoint> points;
    // Runs after each planned record: it adds up the dwells first and only then frees the arrays
    // that hold them. The smaller of the move count and the array size bounds the loop, so it
    // cannot read past the dwells.
    const auto planned = [&] {
        const std::vector<uint32_t>& dwell = job.Steps().dwell;
        const size_t n = std::min<size_t>(job.NumMoves(), dwell.size());
        for (size_t i = 0; i < n; ++i) engraverNs += dwell[i];
        steps += int64_t(n);
        job.FreeStepArrays();
        job.FreePathList();
    };
    bool ok = true;
    for (;;) {
        uint32_t size = 0;
        const int kind = job.ReadNextToken(buffer.data(), kRecordBuffer, &size);
        if (kind == TokenEndOfData) {
            // The closing home move is planned and counted too, so its steps and time are part of
            // the totals.
            job.processHomeVector(0, 0);
            planned();
            break;
        }
        // Tested after TokenEndOfData, so the normal end is never mistaken for an error. Kinds
        // that no branch below handles are passed over.
        if (kind < 0) {
            ok = false;
            break;
        }
        if (kind == TokenPenColor) {
            // The keyword text follows the record head, so the head's size is taken off both the
            // pointer and the lengths.
            const char* text = reinterpret_cast<const char*>(buffer.data()) + sizeof(TokenRecordHead);
            job.ApplyKeyword(job.FindKeyword(text, size - sizeof(TokenRecordHead)), text,
                             size - sizeof(TokenRecordHead));
            job.BuildPowerLevels();
        } else if (kind == TokenScan) {
            ScanLine line;
            if (!job.GetScanLine(buffer.data(), kRecordBuffer, line)) {
                ok = false;
                break;
            }
            line.presetSteps = 0;
            job.OffsetLine(line);
            job.PrepareRasterLine(line, 0, 0, kFieldWidth);
            planned();
        } else if (kind == TokenVector) {
            uint32_t count = 0;
            // The point count is checked against the record's size before the vector is resized
            // and the points are read.
            if (!PolylinePointCount(buffer.data(), size, count)) {
                ok = false;
                break;
            }
            points.resize(count);
            for (uint32_t i = 0; i < count; ++i) points[i] = PolylinePointAt(buffer.data(), i);
            job.OffsetPoints(points.data(), count);
            job.PlanVectorPath(points.data(), count);
            planned();
        }
    }
    // Every break above, on success or failure, leads here, so the file is unmapped before the
    // function returns.
    job.UnmapJobFile();
    return ok;
}

// The estimate's steps per second and wall time (estimate_s), the engraver's
// own time for the same job (engraver_s: what the estimate estimates) and how
// many times faster than the engraver the estimate is (x_engraver).
void BM_EstimateJob(benchmark::State& state) {
    const std::vector<uint8_t> page = EstimatePage();
    std::FILE* file = std::fopen(kEstimateJobFile, "wb");
    // A file that did not open skips the write, and a short write counts as a failure, so a
    // truncated job is never measured.
    const bool written = file != nullptr && std::fwrite(page.data(), 1, page.size(), file) == page.size();
    if (file != nullptr) std::fclose(file);
    if (!written) {
        state.SkipWithError("cannot write the job");
        return;
    }
    Planning planning;
    int64_t steps = 0;
    double engraverNs = 0;
    // A wall clock of its own, started after the page is written and the ramps are built. The
    // "steps" rate instead uses the time the benchmark library measures, which is CPU time by
    // default.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!EstimateJob(planning, steps, engraverNs)) {
            state.SkipWithError("the job does not estimate");
            break;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(kEstimateJobFile);
    const double runs = double(state.iterations());
    // Guards the divisions below when no pass ran or no time was measured.
    if (runs == 0 || wall <= 0) return;
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    state.counters["estimate_s"] = wall / runs;
    state.counters["engraver_s"] = engraverNs / kNanosecondsPerSecond / runs;
    // Both sums span all the runs, so the run count cancels out. With 3 runs, 60 s of dwells and
    // 0.3 s of wall time, engraver_s is 20, estimate_s is 0.1 and x_engraver is 200.
    state.counters["x_engraver"] = engraverNs / kNanosecondsPerSecond / wall;
}

BENCHMARK(BM_DecodeScanLine);
BENCHMARK(BM_MemcpyScanLine);
BENCHMARK(BM_ShapeScanLine);
// The argument selects RASTERENHANCED: 0 plans the line plain, 1 enhanced.
BENCHMARK(BM_ExecuteScanLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecuteVectorPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateJob)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace klv

int main(int argc, char** argv) {
    // Planning turns the traces off as well, but BM_DecodeScanLine creates a job without one.
    klv::set_planner_traces(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
