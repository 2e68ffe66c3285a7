// Planning speed on representative jobs, in motor steps planned per second.
// The engraver runs at most 100,000 steps per second; planning has to stay
// far ahead of it on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/PathPlanner.h"
#include "Control/motion/RampTable.h"
#include "Control/motion/RasterLinePlanner.h"

namespace klv {
namespace {

struct Planning {
    MotionParameters params;
    RampTable ramps;
    PlanContext context{&params, &ramps, nullptr};
    Planning() {
        set_planner_traces(false);
        build_all_ramps(ramps, params);
    }
};

// Job units are 1/16 mil.
constexpr int32_t kInch = 16000;

// A spiral of many short chords: long, gently curved vector paths.
std::vector<PlanPoint> spiral(int points) {
    std::vector<PlanPoint> path;
    for (int k = 0; k < points; ++k) {
        const double a = k * 0.01;
        const double r = kInch * (1.0 + 0.05 * a);
        path.push_back({int32_t(6 * kInch + r * std::cos(a)), int32_t(6 * kInch + r * std::sin(a))});
    }
    return path;
}

// Text-like outlines: many segments a few hundredths of an inch long, with
// sharp turns.
std::vector<PlanPoint> short_segments(int points) {
    std::vector<PlanPoint> path;
    int32_t x = kInch, y = kInch;
    for (int k = 0; k < points; ++k) {
        x += (k % 3 == 0 ? 300 : 120);
        y += (k % 2 == 0 ? 500 : -450);
        path.push_back({x, y});
    }
    return path;
}

void run_vector(benchmark::State& state, const std::vector<PlanPoint>& path) {
    Planning planning;
    PathPlanRequest request;
    request.points = path.data();
    request.pointCount = int32_t(path.size());
    request.velocity = 20;
    request.wantRampSummary = true;
    int64_t steps = 0;
    // Path after path into one plan, as a caller that keeps its plan does.
    PathPlan plan;
    for (auto _ : state) {
        const uint32_t n = PathPlanner(planning.context, request, plan, nullptr);
        if (n == 0) {
            state.SkipWithError("plan failed");
            break;
        }
        steps += n;
        benchmark::DoNotOptimize(plan.steps.dwell.data());
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void BM_CurvedVectorPath(benchmark::State& state) { run_vector(state, spiral(3000)); }

void BM_ManyShortSegments(benchmark::State& state) { run_vector(state, short_segments(5000)); }

// Full-width raster lines; with dumps on, each line also writes
// "Moves-Dwells-CurrentIndexes.txt" into the current folder.
void run_raster(benchmark::State& state, bool dumps) {
    Planning planning;
    planning.params.PrintToFile = dumps;
    int64_t steps = 0;
    int32_t row = 0;
    for (auto _ : state) {
        // Alternate directions as a raster job does, a 24-inch line each.
        const bool back = (row & 1) != 0;
        const PlanPoint line[] = {{back ? 24 * kInch : 0, row * 16}, {back ? 0 : 24 * kInch, row * 16}};
        RasterLineRequest request;
        request.start = {back ? 24 * kInch + 3200 : -3200, row * 16};
        request.points = line;
        request.pointCount = 2;
        request.velocity = 60;
        RasterLinePlan plan;
        const uint32_t n = RasterLinePlanner(planning.context, request, plan, nullptr);
        if (n == 0) {
            state.SkipWithError("plan failed");
            break;
        }
        steps += n;
        ++row;
        benchmark::DoNotOptimize(plan.steps.dwell.data());
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void BM_FullWidthRasterLines(benchmark::State& state) { run_raster(state, false); }
void BM_FullWidthRasterLinesDumped(benchmark::State& state) { run_raster(state, true); }

// The reference for the dump: the same lines of one full-width raster line,
// each written with fprintf and flushed at once.
void BM_DumpFlushedLineByLine(benchmark::State& state) {
    Planning planning;
    const PlanPoint line[] = {{0, 0}, {24 * kInch, 0}};
    RasterLineRequest request;
    request.start = {-3200, 0};
    request.points = line;
    request.pointCount = 2;
    request.velocity = 60;
    RasterLinePlan plan;
    const uint32_t n = RasterLinePlanner(planning.context, request, plan, nullptr);
    int64_t steps = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen("Moves-Dwells-CurrentIndexes.txt", "wb");
        if (!file) {
            state.SkipWithError("cannot write the dump");
            break;
        }
        for (uint32_t i = 0; i < n; ++i) {
            std::fprintf(file, "%d\t%d\t%u\t%u\t%u\n", plan.steps.moveX[i], plan.steps.moveY[i],
                         plan.steps.dwell[i], unsigned(plan.powerBytes[2 * i]),
                         unsigned(plan.powerBytes[2 * i + 1]));
            std::fflush(file);
        }
        std::fclose(file);
        steps += n;
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CurvedVectorPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyShortSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWidthRasterLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWidthRasterLinesDumped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpFlushedLineByLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace klv

BENCHMARK_MAIN();
