// Move packet encoding speed: a 24-inch raster line (beam 2 of its own) and
// a vector chunk encoded batch by batch into the session's packet buffer, as
// the job streamer does. Reference: the engraver's fastest consumption,
// 100,000 steps per second; the counter "x_engraver" is how many times
// faster than that the encoder runs (goal: at least 100).
#include <benchmark/benchmark.h>

#include <vector>

#include "Control/link/JobPackets.h"

namespace klv {
namespace {

constexpr uint32_t kSteps = 24000;                  // a 24-inch line at 1000 dpi
constexpr double kEngraverStepsPerSecond = 100000;  // the engraver's fastest pace

struct Motion {
    std::vector<int32_t> moveX = std::vector<int32_t>(kSteps, 1);
    std::vector<int32_t> moveY = std::vector<int32_t>(kSteps, 0);
    std::vector<uint32_t> dwell = std::vector<uint32_t>(kSteps);
    std::vector<int32_t> pulses = std::vector<int32_t>(kSteps);
    std::vector<int32_t> pulses2 = std::vector<int32_t>(kSteps);
    std::vector<uint8_t> pairs = std::vector<uint8_t>(2 * kSteps, 3);
    std::vector<uint8_t> x = std::vector<uint8_t>(kSteps, 2), y = std::vector<uint8_t>(kSteps, 3);
    Motion() {
        for (uint32_t i = 0; i < kSteps; ++i) {
            dwell[i] = 10000 + (i % 500) * 40;  // ramps and cruise, 10 to 30 us
            pulses[i] = (i / 150) % 3 ? 4000 : 0;
            pulses2[i] = (i / 120) % 3 ? 3000 : 0;
        }
        dwell[100] = 3000000;  // a pen-up delay: a split step
    }
};

void Encode(benchmark::State& state, bool vector) {
    const Motion m;
    JobStepSource s;
    s.moveX = m.moveX.data();
    s.moveY = m.moveY.data();
    s.dwell = m.dwell.data();
    s.pulses = m.pulses.data();
    if (vector) {
        s.xPower = m.x.data();
        s.yPower = m.y.data();
    } else {
        s.pulses2 = m.pulses2.data();
        s.powerPairs = m.pairs.data();
    }
    s.count = kSteps;
    JobBatchOptions options;
    options.closingCode = vector ? kClosingCodeTwoBeam : kClosingCode;
    std::vector<MovePacket> buffer(kMoveBufferPackets);
    size_t packets = 0;
    for (auto _ : state) {
        uint32_t next = 0;
        for (;;) {
            const JobBatch b = EncodeJobBatch(s, next, options, buffer.data(), buffer.size());
            packets += b.packets;
            next = b.nextStep;
            if (!b.ok || b.last) break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    const double steps = double(kSteps) * double(state.iterations());
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["packets"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
    state.counters["x_engraver"] =
        benchmark::Counter(steps / kEngraverStepsPerSecond, benchmark::Counter::kIsRate);
}

void BM_EncodeRasterLine(benchmark::State& state) { Encode(state, false); }
void BM_EncodeVectorChunk(benchmark::State& state) { Encode(state, true); }

BENCHMARK(BM_EncodeRasterLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeVectorChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace klv

BENCHMARK_MAIN();
