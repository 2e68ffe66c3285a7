// Raster band processing at the engraver's finest resolution: full-width
// bands of a 32-inch field at 1000 DPI (32,000 pixels x 250 lines) through
// grey conversion, error diffusion, halftone and threshold, against a plain
// memcpy and a textbook Floyd-Steinberg pass over the same pixels in the same
// run; and a whole 32 x 18 inch field band by band through the raster pass
// of the black pen, up to its SCAN records.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "driver/render/BandLoop.h"
#include "driver/render/BandPixels.h"
#include "driver/render/DriverStages.h"
#include "driver/render/PenMapping.h"
#include "driver/render/RasterBand.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace {

using namespace klv;

constexpr int32_t kFieldWidth = 32000;  // pixels: 32 inches at 1000 DPI
constexpr int32_t kBandLines = 250;

// A photograph-like grey: smooth ramps with detail, every level present.
uint8_t GreyAt(int32_t x, int32_t y) { return static_cast<uint8_t>((x * 7 + y * 3 + ((x ^ y) & 63)) & 0xFF); }

std::vector<uint8_t> GreyBand() {
    std::vector<uint8_t> band(static_cast<size_t>(kFieldWidth) * kBandLines);
    for (int32_t y = 0; y < kBandLines; ++y)
        for (int32_t x = 0; x < kFieldWidth; ++x)
            band[static_cast<size_t>(y) * kFieldWidth + x] = GreyAt(x, y);
    return band;
}

BandBuffer Buffer(std::vector<uint8_t>& band, int32_t bytesPerPixel = 1) {
    return {band.data(), kFieldWidth, kBandLines, kFieldWidth * bytesPerPixel};
}

void Throughput(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * int64_t{kFieldWidth} * kBandLines);
}

// Runs `pass` on a fresh copy of the grey band each time: dithering changes
// its input, and a band of 0 and 255 would dither faster than artwork.
template <typename Pass>
void OnFreshBand(benchmark::State& state, Pass pass) {
    const std::vector<uint8_t> original = GreyBand();
    std::vector<uint8_t> band = original;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(band.data(), original.data(), band.size());
        state.ResumeTiming();
        pass(band);
        benchmark::ClobberMemory();
    }
    Throughput(state);
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t> source = GreyBand();
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    Throughput(state);
}

void BM_GreyConversion(benchmark::State& state) {
    std::vector<uint8_t> band(static_cast<size_t>(kFieldWidth) * 3 * kBandLines);
    for (size_t i = 0; i < band.size(); ++i) band[i] = static_cast<uint8_t>(i * 13);
    for (auto _ : state) {
        ConvertBandToGray(Buffer(band, 3));
        benchmark::ClobberMemory();
    }
    Throughput(state);
}

// The textbook pass: 7/16 right, 3/16, 5/16 and 1/16 below, in integers.
void FloydSteinberg(std::vector<uint8_t>& band, std::vector<int32_t>& errors) {
    int32_t* current = errors.data() + 1;
    int32_t* next = errors.data() + kFieldWidth + 3;
    for (int32_t y = 0; y < kBandLines; ++y) {
        uint8_t* p = band.data() + static_cast<size_t>(y) * kFieldWidth;
        std::fill(next - 1, next + kFieldWidth + 1, 0);
        for (int32_t x = 0; x < kFieldWidth; ++x) {
            const int32_t value = p[x] + current[x] / 16;
            const int32_t out = value >= 128 ? 255 : 0;
            p[x] = static_cast<uint8_t>(out);
            const int32_t err = value - out;
            current[x + 1] += err * 7;
            next[x - 1] += err * 3;
            next[x] += err * 5;
            next[x + 1] += err;
        }
        std::swap(current, next);
    }
}

void BM_TextbookFloydSteinberg(benchmark::State& state) {
    std::vector<int32_t> errors(2 * (kFieldWidth + 2), 0);
    OnFreshBand(state, [&](std::vector<uint8_t>& band) { FloydSteinberg(band, errors); });
}

void BM_ErrorDiffusion(benchmark::State& state) {
    std::vector<int32_t> rows(DitherRowCells(kFieldWidth));
    CrtRandom random;
    SeedDitherNoise(rows.data(), kFieldWidth, random);
    OnFreshBand(state, [&](std::vector<uint8_t>& band) {
        ErrorDiffuseBand(Buffer(band), kTwoLevels, rows.data(), random);
    });
}

void BM_Halftone(benchmark::State& state) {
    OnFreshBand(state, [](std::vector<uint8_t>& band) { HalftoneBand(Buffer(band), 0); });
}

void BM_Threshold(benchmark::State& state) {
    OnFreshBand(state, [](std::vector<uint8_t>& band) { ThresholdBand(Buffer(band), kThresholdLevel); });
}

// The whole 32 x 18 inch field at 1000 DPI (72 bands) through the black
// pen's raster pass: grey conversion, inversion, error diffusion, line
// extents and directions, and the run-length coded SCAN records.
void BM_WholeFieldRasterPass(benchmark::State& state) {
    test::CountingHost host;
    std::vector<uint8_t> bits;
    test::PdevPtr pdev = test::MakeDevice(
        host, &DefaultDriverStages(), u"BRX6.60",
        [](EngraverDevMode& dm) {
            dm.dm.dmPaperLength = 8128;  // 32 inches
            dm.dm.dmPaperWidth = 4572;   // 18 inches
            dm.DPI = dm.LPI = 1000;
            dm.MaterialCode = 0;
            dm.DitherType = DitherErrorDiffusion;
        },
        &bits);
    const int32_t width = PageWidthPixels(pdev->DevMode);
    const int32_t lines = PageHeightLines(pdev->DevMode);
    const int32_t bands = (lines + kBandLines - 1) / kBandLines;
    StartPage(*pdev);
    for (auto _ : state) {
        for (int32_t band = 0; band < bands; ++band) {
            state.PauseTiming();
            SetupBand(*pdev, 1000 + band);
            for (int32_t y = 0; y < kBandLines; ++y) {
                uint8_t* line = bits.data() + static_cast<size_t>(y) * pdev->band.lStride;
                for (int32_t x = 0; x < width; ++x)
                    std::memset(line + 3 * x, GreyAt(x, y + band * kBandLines), 3);
                pdev->plLeftPixelStart[y] = 0;
                pdev->plRightPixelStart[y] = width - 1;
                pdev->piScanDir[y] = 0;
            }
            state.ResumeTiming();
            pdev->pStages->RasterBandDone(*pdev);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * lines);
    state.counters["field_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["spooled_MB"] = static_cast<double>(host.bytes) / state.iterations() / 1e6;
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorDiffusion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Threshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFieldRasterPass)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
