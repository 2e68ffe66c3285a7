// Raster lines of the legacy command stream at the finest resolution an
// older engraver takes: full-width bands of a 32-inch field at 1000 DPI
// (32,000 pixels x 250 lines) packed and run-length coded into ESC l
// commands, at 1 bit, at 4 bits and as two-beam pairs, against a plain memcpy
// of the same pixels in the same run and the engraver's own pace.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "driver/render/BandLoop.h"
#include "driver/render/DriverStages.h"
#include "driver/render/LegacyRaster.h"
#include "driver/render/RasterBand.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace {

using namespace klv;

constexpr int32_t kFieldWidth = 32000;  // pixels: 32 inches at 1000 DPI
constexpr int32_t kBandLines = 250;
// The engraver's pace: a 32-inch line at 100 inches per second is 0.32 s,
// so a band of 250 lines takes 80 s to burn.
constexpr double kEngraverBandSeconds = 250 * 32.0 / 100.0;

// Artwork as the raster pass leaves it: runs of burnt and dark pixels
// (levels 0..15 for the grey-level modes), every line with content.
uint8_t LevelAt(int32_t x, int32_t y, bool fourBits) {
    const int32_t v = (x / 37 + y / 5 + ((x * 7) ^ y) % 11) % 16;
    return fourBits ? static_cast<uint8_t>(v) : (v > 7 ? 255 : 0);
}

void Throughput(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * int64_t{kFieldWidth} * kBandLines);
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> source(static_cast<size_t>(kFieldWidth) * kBandLines, 7), target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    Throughput(state);
}

// One band's lines through SpoolLegacyScanLines; state.range(0): 0 one bit,
// 1 four bits, 2 two-beam pairs.
void BM_LegacyBand(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    test::CountingHost host;
    std::vector<uint8_t> bits;
    DriverStages stages;
    test::PdevPtr pdev = test::MakeDevice(
        host, &stages, mode == 2 ? u"Model 48" : u"Model 47",
        [&](EngraverDevMode& dm) {
            dm.dm.dmPaperLength = 8128;  // 32 inches
            dm.dm.dmPaperWidth = 1270;   // 5 inches
            dm.DPI = dm.LPI = 1000;
            dm.Compress = 1;
            dm.Enhanced = mode == 1;
            dm.SuperMode = mode == 2;
        },
        &bits);
    StartPage(*pdev);
    SetupBand(*pdev, 1000);
    const bool fourBits = mode == 1;
    const BandBuffer band = BandPixels8(*pdev);
    for (int32_t y = 0; y < band.lines; ++y) {
        uint8_t* line = band.bits + static_cast<size_t>(y) * band.stride;
        for (int32_t x = 0; x < band.width; ++x) line[x] = LevelAt(x, y, fourBits);
        pdev->plLeftPixelStart[y] = 0;
        pdev->plRightPixelStart[y] = band.width - 1;
        pdev->piScanDir[y] = y % 2 ? 'W' : 'E';
    }
    pdev->bs.iFirstLine = 0;
    pdev->bs.iEndLine = band.lines;
    host.bytes = 0;
    for (auto _ : state) {
        SpoolLegacyScanLines(*pdev, band);
        FlushSpoolBuffer(pdev.get());
    }
    Throughput(state);
    state.counters["spooled_MB"] = static_cast<double>(host.bytes) / state.iterations() / 1e6;
    state.counters["engraver_x"] =
        benchmark::Counter(kEngraverBandSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyBand)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
