// The vector optimiser on one pen's segments: 50,000 segments scattered over
// a 24 x 12 inch field, and 50,000 pieces of a drawing cut up and shuffled
// (most of them chain and merge), through the driver's chaining, merging and
// ordering; the same work by the plain rules (every candidate compared with
// every other) in the same run; and a full path cache through the whole
// optimiser up to its rebuilt records. Goal: 50,000 segments of one pen in
// under a second on one core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "driver/render/PathCache.h"
#include "driver/render/SegmentOptimizer.h"
#include "driver/render/VectorOptimizer.h"
#include "driver/render/tests/OptimizerReference.h"
#include "driver/render/tests/RenderTestSupport.h"
#include "driver/render/tests/SegmentDrawings.h"

namespace {

using namespace klv;

constexpr int32_t kSegments = 50000;
constexpr int32_t kFieldRight = 24 * 16000;  // the head starts at the top right corner

enum Drawing : int64_t { kScattered = 0, kShuffled = 1 };

std::vector<Segment> Input(int64_t drawing, int32_t count) {
    std::mt19937 random(7);
    return drawing == kScattered ? test::ScatteredSegments(random, count)
                                 : test::ShuffledDrawing(random, count, 160, 2400);
}

template <typename Optimise>
void OnePen(benchmark::State& state, Optimise optimise) {
    const int32_t count = static_cast<int32_t>(state.range(1));
    const std::vector<Segment> input = Input(state.range(0), count);
    std::vector<Segment> segments(input.size());
    std::vector<SegmentRun> runs(input.size());
    int32_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(segments.data(), input.data(), input.size() * sizeof(Segment));
        OptimizerParameters parameters;
        parameters.x = kFieldRight;
        state.ResumeTiming();
        made = optimise(segments.data(), count, parameters, runs.data());
        benchmark::ClobberMemory();
    }
    state.counters["runs"] = made;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_OptimisePen(benchmark::State& state) {
    OnePen(state, [](Segment* s, int32_t n, OptimizerParameters& q, SegmentRun* runs) {
        return ChainSegments(s, n, q, HeapWorkMemory()) ? MergeSegments(s, n, q, runs, n, HeapWorkMemory())
                                                        : -1;
    });
}

void BM_OptimisePenByThePlainRules(benchmark::State& state) {
    OnePen(state, [](Segment* s, int32_t n, OptimizerParameters& q, SegmentRun* runs) {
        return test::ReferenceOptimizePen(s, n, q, runs, n);
    });
}

// 49,998 two-point paths of the red pen: a full cache through OptimizeVectors.
void BM_OptimiseFullCache(benchmark::State& state) {
    test::RecordingHost host;
    test::PdevPtr pdev = test::MakeDevice(host, nullptr, u"BRX6.60", test::NoChange);
    const std::vector<Segment> input = Input(kScattered, kLastPathRecord - 1);
    for (auto _ : state) {
        state.PauseTiming();
        ClearPathCache(*pdev);
        for (const Segment& s : input) {
            NewPath(*pdev);
            AppendPathVertex(*pdev, 2, s.x0, s.y0);
            AppendPathVertex(*pdev, 2, s.x1, s.y1);
        }
        NewPath(*pdev);
        state.ResumeTiming();
        if (!OptimizeVectors(*pdev)) state.SkipWithError("the optimiser gave up");
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kLastPathRecord - 1});
}

}  // namespace

BENCHMARK(BM_OptimisePen)
    ->ArgNames({"shuffled", "segments"})
    ->Args({kScattered, kSegments})
    ->Args({kShuffled, kSegments})
    ->Args({kScattered, 5000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimisePenByThePlainRules)
    ->ArgNames({"shuffled", "segments"})
    ->Args({kScattered, 5000})
    ->Args({kScattered, kSegments})
    ->Args({kShuffled, kSegments})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OptimiseFullCache)->Unit(benchmark::kMillisecond);
