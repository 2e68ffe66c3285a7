// Fuzz target of the move packet encoders: the bytes become a plan of steps
// (each step five bytes: its moves and a dwell) that the step batch encoder
// cuts into batches, and a jog ramp that the continuous jog encoder walks.
// Every batch must stay within the packet limit and the buffer, cover the
// plan's steps once in order, carry each step's codes in exactly one packet
// and close the plan exactly once.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Control/link/ByteOrder.h"
#include "Control/link/JogPackets.h"
#include "Control/link/JobPackets.h"

namespace {

constexpr size_t kStepBytes = 5;
constexpr uint32_t kMaxSteps = 20000;

int32_t Move(uint8_t bits) { return bits == 1 ? 1 : bits == 2 ? -1 : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t n = static_cast<uint32_t>(size / kStepBytes < kMaxSteps ? size / kStepBytes : kMaxSteps);
    if (n == 0) return 0;
    std::vector<int32_t> moveX(n), moveY(n);
    std::vector<uint32_t> dwells(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* step = data + size_t(i) * kStepBytes;
        moveX[i] = Move(step[0] & 3);
        moveY[i] = Move((step[0] >> 2) & 3);
        uint32_t dwell = 0;
        std::memcpy(&dwell, step + 1, sizeof dwell);
        dwells[i] = dwell;
    }
    klv::JobStepSource steps;
    steps.moveX = moveX.data();
    steps.moveY = moveY.data();
    steps.dwell = dwells.data();
    steps.pulseNs = dwells.data();
    steps.count = n;
    klv::JobBatchOptions how;
    how.rules = klv::BatchRules::kMachineMove;
    how.rotary = (data[0] & 0x80) != 0;
    std::vector<klv::MovePacket> out(klv::kMoveBufferPackets);

    uint32_t next = 0, moving = 0, closings = 0;
    bool last = false;
    while (!last) {
        const klv::JobBatch batch = klv::EncodeJobBatch(steps, next, how, out.data(), out.size());
        if (!batch.ok || batch.nextStep <= next || batch.nextStep > n) std::abort();
        if (batch.packets > klv::kJobBatchPacketLimit + 1) std::abort();
        for (size_t p = 0; p < batch.packets; ++p) {
            const uint8_t code = out[p].steps;
            if (code == klv::kClosingCode) {
                ++closings;
            } else if (code != 0) {
                ++moving;
            }
        }
        next = batch.nextStep;
        last = batch.last;
    }
    uint32_t expectedMoving = 0;
    for (uint32_t i = 0; i < n; ++i) expectedMoving += moveX[i] != 0 || moveY[i] != 0;
    if (next != n || closings != 1 || moving != expectedMoving) std::abort();

    // The same dwells as a jog ramp: 800 steps per batch, one step code each.
    uint32_t index = 0;
    for (int batch = 0; batch < 3; ++batch) {
        const klv::JogBatch jog =
            klv::EncodeContinuousMove(klv::kStepPlus, klv::kStepNone, klv::kStepNone, dwells.data(), n, index,
                                      {2, 2, 7}, out.data(), out.size());
        if (!jog.ok) break;  // a ramp of very long dwells does not fit one buffer
        uint32_t stepped = 0;
        for (size_t p = 0; p + 1 < jog.packets; ++p) stepped += out[p].steps != 0;
        if (stepped != klv::kContinuousMoveSteps || jog.index < index || jog.index > n) std::abort();
        index = jog.index;
    }
    return 0;
}
