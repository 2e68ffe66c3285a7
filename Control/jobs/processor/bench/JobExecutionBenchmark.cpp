// Job execution speed: SCAN lines decoded, shaped and planned with their
// pulses, and vector paths planned with pulses and power bytes. References in
// the same run: memcpy of the line's bytes for the decoder, and the engraver's
// real-time rate (100,000 steps per second; a raster line at full speed is
// 70 in/s at 1000 dpi, 70,000 pixels per second) for the rest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/RunLength.h"

namespace klv {
namespace {

constexpr uint32_t kPixels = 24000;          // a 24-inch line at 1000 dpi
constexpr uint32_t kRecordBuffer = 2000000;  // the machine session's transfer buffer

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
    for (uint32_t i = 0; i < kPixels; ++i) pixels[i] = ((i / 150) % 3 == 0) ? 0 : uint8_t(160 + (i / 40) % 4);
    return pixels;
}

std::vector<uint8_t> ScanRecord(bool coded) {
    const std::vector<uint8_t> pixels = Artwork();
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    std::vector<uint8_t> code(RunLengthBound(pixels.size()));
    WriteScanRecord(sink, {16 * 500, 160, 'E'}, pixels.data(), kPixels, coded ? code.data() : nullptr);
    return bytes;
}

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
    job.UseBoostFile("no-such-folder/Boost.txt");
    PenSettings pens[PJP::kPenCount] = {};
    for (PenSettings& pen : pens) {
        pen.Speed = 1000;
        pen.Power = 600;
        pen.Rate = 500;
    }
    ApplyText(job, "PENS(8)", pens, sizeof pens);
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = (i * 1000 + 127) / 255;
    ApplyText(job, "POWERTABLE()", table, sizeof table);
    ApplyText(job, "STEPDPI(1)");
    ApplyText(job, enhanced ? "RASTERENHANCED(1)" : "RASTERENHANCED(0)");
    ApplyText(job, "ENHANCECONTRAST(300)");
    ApplyText(job, "ENHANCEDEFINITION(450)");
    ApplyText(job, "ENHANCEDENSITY(700)");
    job.ChangePen(0);
    job.BuildPowerLevels();
}

void BM_DecodeScanLine(benchmark::State& state) {
    const std::vector<uint8_t> record = ScanRecord(true);
    std::vector<uint8_t> buffer(kRecordBuffer);
    PJP job("bench", nullptr, 0);
    for (auto _ : state) {
        std::memcpy(buffer.data(), record.data(), record.size());
        ScanLine line;
        if (!job.GetScanLine(buffer.data(), kRecordBuffer, line)) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(line.data);
    }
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
        line.y = 16 * ++row;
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
        const double r = 16000 * (1.0 + 0.05 * a);
        spiral.push_back({int32_t(96000 + r * std::cos(a)), int32_t(96000 + r * std::sin(a))});
    }
    int64_t steps = 0;
    for (auto _ : state) {
        job.SetHead(spiral.front().x, spiral.front().y);
        if (!job.BufferVectorData(spiral.data(), uint32_t(spiral.size()), true)) {
            state.SkipWithError("path not planned");
            break;
        }
        steps += job.NumMoves();
        job.FreeVectorState(true);
        job.FreePathList();
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DecodeScanLine);
BENCHMARK(BM_MemcpyScanLine);
BENCHMARK(BM_ShapeScanLine);
BENCHMARK(BM_ExecuteScanLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecuteVectorPath)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace klv

int main(int argc, char** argv) {
    klv::set_planner_traces(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
