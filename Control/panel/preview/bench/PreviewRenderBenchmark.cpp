// Speed of the preview's render path over a whole 24 x 12 inch page at 1000
// pixels per inch written by the codec (12000 run-length coded SCAN lines of
// 24000 pixels, a pattern of runs of 16 levels, and a frame of polylines):
//
//   - BM_RenderWholePage: a full render of the page with the whole field
//     shown on a 600 x 300 pixel plot (map, header, every record read, one
//     line decoded per screen row, measuring the extents);
//   - BM_RenderZoomed: the same page zoomed to a quarter of the field on the
//     same plot;
//   - BM_ProgressNothingNew: a progress drawing whose offset the display
//     reader has reached already (it must read no record).
//
// The page is written once into the temporary folder and removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "Control/jobs/processor/PJP.h"
#include "Control/panel/preview/PreviewRender.h"
#include "Control/panel/preview/tests/PreviewPages.h"

namespace klv {
namespace {

constexpr int32_t kPagePixelsX = 24000;  // 24 inches at 1000 pixels per inch
constexpr int32_t kPageLinesY = 12000;   // 12 inches
constexpr int32_t kRunPixels = 16;       // the pattern's runs
constexpr int kPatternLevels = 16;
constexpr JobPoint kField = {24000, 12000};
constexpr int32_t kControlWidth = 630, kControlHeight = 330;

const std::string& PageFile() {
    static const std::string file = [] {
        const std::string name = (std::filesystem::temp_directory_path() / "klv-preview-bench.job").string();
        test::PageWriter page;
        page.Header().Pen(0);
        std::vector<uint8_t> levels(kPagePixelsX);
        for (int32_t y = 0; y < kPageLinesY; ++y) {
            for (int32_t x = 0; x < kPagePixelsX; ++x)
                levels[x] = static_cast<uint8_t>(1 + (x / kRunPixels + y / kRunPixels) % kPatternLevels);
            page.Scan(0, y, levels, true);
        }
        page.Pen(1).Polyline({{0, 0},
                              {kPagePixelsX - 1, 0},
                              {kPagePixelsX - 1, kPageLinesY - 1},
                              {0, kPageLinesY - 1},
                              {0, 0}});
        page.End();
        page.WriteFile(name);
        std::atexit([] { std::remove(PageFile().c_str()); });
        return name;
    }();
    return file;
}

void Render(benchmark::State& state, const JobRect& shown) {
    const std::string& file = PageFile();
    CriticalSection lock;
    auto job = test::DrawableJob(lock);
    test::OwnCanvas canvas(kControlWidth, kControlHeight, 0x707072);
    const JobRect plot = PreviewPlotRect(kControlWidth, kControlHeight, kField);
    PreviewRenderer renderer;
    for (auto _ : state) {
        job->SetDisplayTransform(plot, shown, kField);
        ContentExtents extents;
        if (renderer.RenderPage(canvas.Canvas(), file, *job, nullptr, -1, &extents) != PageRender::Drawn)
            state.SkipWithError("the page was not drawn");
        benchmark::DoNotOptimize(extents);
    }
    state.counters["records"] = renderer.LastCounts().records;
    state.counters["decoded"] = renderer.LastCounts().linesDecoded;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(file)));
}

void BM_RenderWholePage(benchmark::State& state) { Render(state, WholeField(kField)); }
void BM_RenderZoomed(benchmark::State& state) { Render(state, {6000, 3000, 18000, 9000}); }

void BM_ProgressNothingNew(benchmark::State& state) {
    const std::string& file = PageFile();
    CriticalSection lock;
    auto job = test::DrawableJob(lock);
    test::OwnCanvas canvas(kControlWidth, kControlHeight, 0xFFFFFF);
    job->SetDisplayTransform(PreviewPlotRect(kControlWidth, kControlHeight, kField), WholeField(kField),
                             kField);
    PJP display(file, nullptr, 0);
    if (!display.MapJobFile(0, 0)) state.SkipWithError("not mapped");
    uint32_t table[kRasterLevels] = {};
    table[1] = 1000;
    PreviewRenderer renderer;
    const int64_t offset = display.MappedLength() / 2;
    renderer.DrawProgress(canvas.Canvas(), display, *job, table, offset);  // up to the offset once
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.DrawProgress(canvas.Canvas(), display, *job, table, offset));
    state.counters["records"] = renderer.LastCounts().records;
    display.UnmapJobFile();
}

BENCHMARK(BM_RenderWholePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderZoomed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProgressNothingNew)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace klv

BENCHMARK_MAIN();
