// Move packet encoding speed: planned steps into batches of move packets, and
// the jog encoder's 800-step batches. References in the same run: memcpy of
// the batches' bytes, and the engraver's real-time rate of 100,000 steps per
// second, which the encoders must stay far ahead of.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Control/link/JogPackets.h"
#include "Control/link/JobPackets.h"

namespace klv {
namespace {

constexpr uint32_t kSteps = 100000;  // one second of the engraver at full rate

struct Plan {
    std::vector<int32_t> moveX = std::vector<int32_t>(kSteps);
    std::vector<int32_t> moveY = std::vector<int32_t>(kSteps);
    std::vector<uint32_t> dwells = std::vector<uint32_t>(kSteps);
    std::vector<uint32_t> pulses = std::vector<uint32_t>(kSteps);
    Plan() {
        for (uint32_t i = 0; i < kSteps; ++i) {
            moveX[i] = (i % 3 == 0) ? 1 : 0;
            moveY[i] = (i % 5 == 0) ? -1 : 1;
            dwells[i] = 10000 + (i % 200) * 50;  // 10 to 20 us: a vector at speed
            pulses[i] = dwells[i] / 2;
        }
    }
};

void BM_EncodeStepBatches(benchmark::State& state) {
    const Plan plan;
    JobStepSource steps;
    steps.moveX = plan.moveX.data();
    steps.moveY = plan.moveY.data();
    steps.dwell = plan.dwells.data();
    steps.pulseNs = plan.pulses.data();
    steps.count = kSteps;
    const JobBatchOptions how{kClosingCode, false, false, BatchRules::kMachineMove, {6, 6, 0}};
    std::vector<MovePacket> out(kMoveBufferPackets);
    for (auto _ : state) {
        uint32_t next = 0;
        bool last = false;
        while (!last) {
            const JobBatch batch = EncodeJobBatch(steps, next, how, out.data(), out.size());
            if (!batch.ok) {
                state.SkipWithError("encoding failed");
                return;
            }
            next = batch.nextStep;
            last = batch.last;
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(BM_EncodeStepBatches);

void BM_EncodeJogBatches(benchmark::State& state) {
    std::vector<uint32_t> ramp(kSteps / 2);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 2500000 - uint32_t(i) * 40;
    std::vector<MovePacket> out(kMoveBufferPackets);
    for (auto _ : state) {
        uint32_t index = 0;
        for (uint32_t done = 0; done < kSteps; done += kContinuousMoveSteps) {
            const JogBatch batch =
                EncodeContinuousMove(kStepPlus, kStepNone, kStepNone, ramp.data(), uint32_t(ramp.size()),
                                     index, {2, 2, 7}, out.data(), out.size());
            index = batch.index;
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(BM_EncodeJogBatches);

// The bytes of one second's packets, copied.
void BM_MemcpyPackets(benchmark::State& state) {
    std::vector<MovePacket> from(kSteps), to(kSteps);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kSteps * sizeof(MovePacket));
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(BM_MemcpyPackets);

}  // namespace
}  // namespace klv

BENCHMARK_MAIN();
